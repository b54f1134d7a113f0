#include "battle/kept_damage.h"

#include <gtest/gtest.h>

#include <string>

#include "model/records/query.h"
#include "platform/value.h"

namespace wf {
namespace {

// The answers are taken from a query whose keys sit in known places; a later
// query answers alike exactly when each noted key has the same answer, or
// none again, wherever it sits now and whatever sits where it was.
TEST(ScopeAnswers, AQueryAnswersAlikeByItsKeysWhereverTheySit) {
  ScopeAnswers answers;
  answers.note(Id("damage_type"));  // notes "damage_types" too
  answers.note(Id("action_category"));
  answers.note(Id("reduction_ignored"));
  const Query taken{{"damage_type", "magical"},
                    {"damage_types", Array{"magical"}},
                    {"action_category", "magic"},
                    {"delivery", "direct"}};
  answers.take(taken);

  struct Case {
    std::string name;
    Query query;
    bool same;
  };
  const Case cases[] = {
      {"the query taken", taken, true},
      {"its keys moved along by one",
       Query{{"actor_id", "player"},
             {"damage_type", "magical"},
             {"damage_types", Array{"magical"}},
             {"action_category", "magic"},
             {"delivery", "direct"}},
       true},
      // Where the category was, another key with another value: the category
      // itself still answers as it did.
      {"another key where a kept one was",
       Query{{"damage_type", "magical"},
             {"damage_types", Array{"magical"}},
             {"delivery", "direct"},
             {"action_category", "magic"}},
       true},
      // Where the category was, another key with the category's old value:
      // the category itself answers otherwise.
      {"the old answer under another key",
       Query{{"damage_type", "magical"},
             {"damage_types", Array{"magical"}},
             {"kind", "magic"},
             {"action_category", "attack"}},
       false},
      {"a key answered otherwise in its place",
       Query{{"damage_type", "physical"},
             {"damage_types", Array{"magical"}},
             {"action_category", "magic"},
             {"delivery", "direct"}},
       false},
      {"a key that was missing now answered",
       Query{{"damage_type", "magical"},
             {"damage_types", Array{"magical"}},
             {"action_category", "magic"},
             {"delivery", "direct"},
             {"reduction_ignored", 0.5}},
       false},
      {"a key that answered now missing",
       Query{{"damage_type", "magical"}, {"damage_types", Array{"magical"}}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(answers.same(c.query), c.same) << c.name;
}

}  // namespace
}  // namespace wf
