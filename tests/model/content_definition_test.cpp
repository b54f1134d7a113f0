/*
 * Checks how definitions report which hooks they override, what base validation says about them,
 * and how a registry finds and casts them. Small structs each override a hook or two, and a
 * DefinitionTable makes them by name. An object made by a table knows its class, while one built
 * directly answers true to the override questions put to it here, so the tests compare the two.
 * Data rows pass through the same tables under a row class, where the fields a row fills decide
 * the answer. The registry tests hand over owned definitions with commit() and compare the
 * pointers returned with addresses noted beforehand.
 */
#include "model/definitions/content_definition.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "content/kit/enemy_row.h"
#include "content/kit/formula.h"
#include "content/kit/status_row.h"
#include "content/kit/talent_rows.h"
#include "content/kit/terms.h"
#include "content/kit/vocabulary.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/status_definition.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/build_tags.h"
#include "stats/attribute_exchange.h"
#include "stats/equipment_scale.h"

namespace wf {
namespace {

using DefinitionKind = ContentDefinition::Kind;
using Quality = ContentDefinition::Quality;

// The valid baseline for the structs below: these three fields are enough for validate() to return
// no messages. The id T01 is what the expected validation messages end with.
struct Talent : ContentDefinition {
  Talent() {
    id = "T01";
    display_name = "试炼";
    kind = DefinitionKind::TALENT;
  }
};

// Overrides before() but leaves listened_phases empty, the combination that validation reports.
struct Proposing : Talent {
  void before(AdjustmentPhase, const AdjustmentContext&, RuleAdjustments&) const override {}
};
struct ProposingChild : Proposing {};  // inherits the override from an intermediate class
// The reverse of Proposing: a phase is listened to without an override of before(), which
// validation accepts.
struct Listening : Talent {
  Listening() { listened_phases = {AdjustmentPhase::DAMAGE}; }
};

// Checked at compile time, so a wrong trait stops the build. ProposingChild declares nothing
// itself, hence the trait has to count inherited overrides and not just the class's own members.
static_assert(!overrides_before_v<Talent>);
static_assert(overrides_before_v<Proposing>);
static_assert(overrides_before_v<ProposingChild>);

// The tests ask only whether on_acquired() is overridden and never run it, so an empty list is
// enough.
struct GrantingOnAcquire : Talent {
  EffectList on_acquired(const RuleContext&) const override { return {}; }
};
// Repeats the inherited case for the question asked of an object at run time.
struct GrantingOnAcquireChild : GrantingOnAcquire {};

// Registers each struct under its own class name, which the tests then pass to make(). The name
// "Unknown" has to stay out of this table, because the validation test expects null for it.
DefinitionTable definition_hook_table() {
  DefinitionTable table;
  table.add<Talent>("Talent");
  table.add<Proposing>("Proposing");
  table.add<ProposingChild>("ProposingChild");
  table.add<Listening>("Listening");
  table.add<GrantingOnAcquire>("GrantingOnAcquire");
  table.add<GrantingOnAcquireChild>("GrantingOnAcquireChild");
  return table;
}

// Overriding modifiers() counts as a build hook but not as a hook beyond modifiers, so this struct
// is what tells the two questions apart.
struct Modifying : Talent {
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override { return {}; }
};
// on_tick() is no build hook. A Ticking object that claims to override one can do so only because
// its class is unknown.
struct Ticking : StatusDefinition {
  EffectList on_tick(const RuleContext&) const override { return {}; }
};
// Used for two questions: suspended_uids() makes a class count both for build hooks and for
// suspension.
struct Suspending : StatusDefinition {
  std::vector<std::string> suspended_uids(const Dict&) const override { return {}; }
};
// The trait follows the particular hook: before() and on_tick() leave it false, modifiers() and
// suspended_uids() make it true. StatusDefinition alone is false, so being a status is not enough.
static_assert(!overrides_build_hooks_v<Talent>);
static_assert(!overrides_build_hooks_v<Proposing>);
static_assert(overrides_build_hooks_v<Modifying>);
static_assert(!overrides_build_hooks_v<StatusDefinition>);
static_assert(!overrides_build_hooks_v<Ticking>);
static_assert(overrides_build_hooks_v<Suspending>);

// The same class gives two answers: Ticking made by the table says false, Ticking built directly
// says true. A needless true only costs a call to a hook that does nothing, while a wrong false
// would skip a hook that matters.
TEST(ContentDefinition, BuildHookOverridesKnownOnlyFromTheTable) {
  DefinitionTable table;
  table.add<Ticking>("Ticking");
  table.add<Modifying>("Modifying");
  EXPECT_FALSE(table.make("Ticking")->overrides_build_hooks());
  EXPECT_TRUE(table.make("Modifying")->overrides_build_hooks());
  // Made by hand, the class is unknown: the build must ask it.
  EXPECT_TRUE(Ticking().overrides_build_hooks());
}

struct Converting : Talent {
  std::vector<AttributeConversion> conversions(const ModifierContext&) const override { return {}; }
};
struct ExchangingStatus : StatusDefinition {
  std::vector<AttributeExchange> attribute_exchanges(const ModifierContext&) const override { return {}; }
};
// Inherits modifiers() and adds tag_contributions(), so its answer on hooks beyond modifiers turns
// true although its parent's is false.
struct ModifyingChild : Modifying {
  std::vector<TagContribution> tag_contributions(const ContentContext&) const override { return {}; }
};

// The hooks past modifiers() that the stat assembly and the build snapshot
// may leave unasked: a class's, or a row's; unknown counts as overriding.
TEST(ContentDefinition, HooksBeyondModifiersFromTheClassOrTheRow) {
  DefinitionTable table;
  table.add<Modifying>("Modifying");
  table.add<Converting>("Converting");
  table.add<ExchangingStatus>("ExchangingStatus");
  table.add<ModifyingChild>("ModifyingChild");
  table.add<Ticking>("Ticking");
  // RowStatus is registered three times with different rows. The class is the same each time, so
  // the differing answers expected below can come only from the row.
  table.add<content::RowStatus>("status.plain", content::StatusRow{.id = "status.test.plain"});
  table.add<content::RowStatus>(
      "status.swapping", content::StatusRow{.id = "status.test.swapping", .swaps = {{"strength", "atk"}}});
  // The callback returns an empty vector and still counts: what matters is that the field is
  // filled, not what it yields.
  table.add<content::RowStatus>(
      "status.tagging", content::StatusRow{.id = "status.test.tagging",
                                           .tags = [](const content::StatusRow&, const ContentContext&) {
                                             return std::vector<TagContribution>();
                                           }});
  // A definition with a hook beyond modifiers also has a build hook, so beyond never stands true
  // beside a false build. Modifying is the one case where the two differ.
  const struct {
    const char* name;
    bool beyond, build;
  } CASES[] = {
      {"Modifying", false, true},      {"Converting", true, true},     {"ExchangingStatus", true, true},
      {"ModifyingChild", true, true},  {"Ticking", false, false},      {"status.plain", false, false},
      {"status.swapping", true, true}, {"status.tagging", true, true},
  };
  for (const auto& c : CASES) {
    const std::unique_ptr<ContentDefinition> made = table.make(c.name);
    EXPECT_EQ(made->overrides_hooks_beyond_modifiers(), c.beyond) << c.name;
    // A status whose swaps or tags reach the build is never one it cannot see.
    EXPECT_EQ(made->overrides_build_hooks(), c.build) << c.name;
  }
  // The table's Modifying answers false to this question. The same class built directly answers
  // true, because nothing has told it what it overrides.
  EXPECT_TRUE(Modifying().overrides_hooks_beyond_modifiers());
}

// Inherits the constructors of RowTalent so that the table can build it from a row, as it does the
// plain class.
struct ContributingTalent : content::RowTalent {
  using RowTalent::RowTalent;
  std::vector<TagContribution> tag_contributions(const ContentContext&) const override { return {}; }
};

// A talent row is asked past modifiers() only for the hooks it fills: its
// derived terms and conversions, scales, luck and tag contributions; a
// subclass's own hook counts whatever its row leaves empty.
TEST(ContentDefinition, TalentRowsPastModifiersByTheHooksTheyFill) {
  // Static storage keeps this array and the next alive to the end of the program, so rows may
  // refer to them without holding copies.
  static constexpr content::TermRow DERIVED[] = {
      content::flat(content::stat::HP_MAX, content::stat::STRENGTH * 0.5)};
  // One fluctuation between 0 and 2 whose term has the amount 0.0. The case using it still expects
  // true, so a filled list counts whatever its amounts are.
  static constexpr content::FluctuationRow ROLLED[] = {{.key = "k",
                                                        .low = content::num(0),
                                                        .high = content::num(2),
                                                        .term = content::flat(content::stat::LUCK, 0.0)}};
  // The first two rows fill terms and the modifiers callback, both of which modifiers() itself
  // covers, so they expect false. Each of the other five fills one field that reaches further.
  const struct {
    content::TalentRow row;
    bool beyond;
  } CASES[] = {
      {{.id = "talent.test.plain", .terms = {content::flat(content::stat::ATK, 3.0)}}, false},
      {{.id = "talent.test.modifying",
        .modifiers = [](const content::TalentRow&,
                        const ModifierContext&) { return std::vector<ValueModifier>(); }},
       false},
      {{.id = "talent.test.derived", .derived = DERIVED}, true},
      {{.id = "talent.test.rolled", .fluctuations = ROLLED}, true},
      {{.id = "talent.test.tagging", .contributions = {{.tag = content::tag::GUARD}}}, true},
      {{.id = "talent.test.converting",
        .conversions = [](const content::TalentRow&,
                          const ModifierContext&) { return std::vector<AttributeConversion>(); }},
       true},
      {{.id = "talent.test.scaling",
        .equipment_scales = [](const content::TalentRow&,
                               const ModifierContext&) { return std::vector<EquipmentScale>(); }},
       true},
  };
  for (const auto& c : CASES) {
    // The expectations in this loop carry no message of their own, so the trace names the row that
    // failed.
    SCOPED_TRACE(c.row.id.text);
    // A fresh table for each row lets the names "row" and "subclass" be used again.
    DefinitionTable table;
    table.add<content::RowTalent>("row", c.row);
    // The same row under a class with its own tag_contributions(). This one must answer true even
    // for talent.test.plain, where the row by itself gives false.
    table.add<ContributingTalent>("subclass", c.row);
    EXPECT_EQ(table.make("row")->overrides_hooks_beyond_modifiers(), c.beyond);
    EXPECT_TRUE(table.make("subclass")->overrides_hooks_beyond_modifiers());
  }
}

// Overrides action_grants() alone, so it should count for grants and not for suspension.
struct GrantHooked : Talent {
  std::vector<Id> action_grants(const ContentContext&) const override { return {}; }
};
struct Locking : CharacterDefinition {  // its fixed actions only: the grant sync asks it too
  bool locks_fixed_actions(const ContentContext&) const override { return true; }
};

// What the grant sync and the rule index may skip: a class's hooks, or a
// row's where its class has them; unknown counts as overriding.
TEST(ContentDefinition, GrantAndSuspensionOverridesFromTheClassOrTheRow) {
  DefinitionTable table;
  table.add<Talent>("Talent");
  table.add<GrantHooked>("GrantHooked");
  table.add<Suspending>("Suspending");
  table.add<CharacterDefinition>("CharacterDefinition");
  table.add<Locking>("Locking");
  table.add<content::RowStatus>("status.plain", content::StatusRow{.id = "status.test.plain"});
  // Differs from status.plain, apart from its id, only in the filled grants callback. The callback
  // is never run here, so the empty vector it returns plays no part.
  table.add<content::RowStatus>(
      "status.granting", content::StatusRow{.id = "status.test.granting",
                                            .grants = [](const content::StatusRow&, const ContentContext&) {
                                              return std::vector<Id>();
                                            }});
  // Enemy rows go through the same pair of cases, plain and granting, because RowEnemy is a
  // separate class from RowStatus and has to consult its own row.
  table.add<content::RowEnemy>("enemy.plain", content::EnemyRow{.id = "enemy.test.plain"});
  table.add<content::RowEnemy>(
      "enemy.granting", content::EnemyRow{.id = "enemy.test.granting",
                                          .grants = [](const content::EnemyRow&, const ContentContext&) {
                                            return std::vector<Id>();
                                          }});
  // Locking expects grants to be true although it does not override action_grants():
  // locks_fixed_actions() alone is enough. No case has both flags set, so an answer given to the
  // wrong question would show.
  const struct {
    const char* name;
    bool grants, suspends;
  } CASES[] = {
      {"Talent", false, false},         {"GrantHooked", true, false},
      {"Suspending", false, true},      {"CharacterDefinition", false, false},
      {"Locking", true, false},         {"status.plain", false, false},
      {"status.granting", true, false}, {"enemy.plain", false, false},
      {"enemy.granting", true, false},
  };
  for (const auto& c : CASES) {
    const std::unique_ptr<ContentDefinition> made = table.make(c.name);
    EXPECT_EQ(made->overrides_action_grants(), c.grants) << c.name;
    EXPECT_EQ(made->overrides_suspension(), c.suspends) << c.name;
  }
  // The table's Talent answered false to both questions in the loop above. Built directly, the
  // same class has to answer true.
  EXPECT_TRUE(Talent().overrides_action_grants());
  EXPECT_TRUE(Talent().overrides_suspension());
}

// Each hook is tracked on its own: Proposing answers false for on_acquired() and true for
// before(). The child struct shows that an inherited on_acquired() counts too.
TEST(ContentDefinition, AcquisitionHookOverrideKnownOnlyFromTheTable) {
  const DefinitionTable table = definition_hook_table();
  EXPECT_FALSE(table.make("Talent")->overrides_on_acquired());
  EXPECT_FALSE(table.make("Proposing")->overrides_on_acquired());
  EXPECT_TRUE(table.make("GrantingOnAcquire")->overrides_on_acquired());
  EXPECT_TRUE(table.make("GrantingOnAcquireChild")->overrides_on_acquired());
  EXPECT_TRUE(table.make("Proposing")->overrides_before());
  // Made by hand, the class is unknown: its hook must still run.
  EXPECT_TRUE(Talent().overrides_on_acquired());
}

// Makes the definition through the table so that its overrides are known, applies the edit if
// there is one, then validates. The name must be registered, since make() gives null for others
// and the result is dereferenced. The default nullptr becomes an empty std::function, which tests
// false and is skipped.
std::vector<std::string> validate_made(const DefinitionTable& table, const char* name,
                                       const std::function<void(ContentDefinition&)>& edit = nullptr) {
  std::unique_ptr<ContentDefinition> d = table.make(name);
  if (edit) edit(*d);
  return d->validate();
}

// Declared at namespace scope because add_rows takes the array as a template argument, which needs
// an object with static storage. Its addresses also stay fixed, so the test can compare them.
constexpr content::StatusRow KEPT_STATUSES[] = {{.id = "test.status.kept_a"}, {.id = "test.status.kept_b"}};

// A table's own rows are shared in place; a row made at run time, or added
// once the table's turn is over, is copied.
TEST(ContentDefinition, RowsOfAProgramTableAreSharedInPlaceAndOthersCopied) {
  // Returns the address of the row behind a made definition, or null if it is no RowStatus. The
  // definition is destroyed on return, so the row must live in storage that outlasts it; reading
  // the copied id further down depends on this.
  const auto row_of = [](const DefinitionTable& table, const char* id) -> const content::StatusRow* {
    const std::unique_ptr<ContentDefinition> made = table.make(id);
    const auto* status = dynamic_cast<const content::RowStatus*>(made.get());
    return status ? &status->row() : nullptr;
  };
  DefinitionTable table;
  content::add_rows<KEPT_STATUSES>(table);
  // A local array that lives only as long as this test. A table that kept pointers into it could
  // be left dangling, so its row has to be copied.
  const content::StatusRow made_now[] = {{.id = "test.status.made_now"}};
  content::add_rows(table, made_now);
  // The row comes from the shared array but enters through add(), so it is copied and its address
  // must differ from KEPT_STATUSES[0].
  table.add<content::RowStatus>("test.status.after", KEPT_STATUSES[0]);
  EXPECT_EQ(row_of(table, "test.status.kept_a"), &KEPT_STATUSES[0]);
  EXPECT_EQ(row_of(table, "test.status.kept_b"), &KEPT_STATUSES[1]);
  const content::StatusRow* copied = row_of(table, "test.status.made_now");
  // Stops the test on null, because the id is read through this pointer below.
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, &made_now[0]);
  EXPECT_EQ(copied->id.text, "test.status.made_now");
  EXPECT_NE(row_of(table, "test.status.after"), &KEPT_STATUSES[0]);
}

// Whole vectors are compared, so the wording, the number and the order of the messages are all
// fixed. Adding or moving a rule in validate() changes what is expected here.
TEST(ContentDefinition, BaseValidationRulesInOrder) {
  const DefinitionTable table = definition_hook_table();
  EXPECT_TRUE(validate_made(table, "Talent").empty());
  EXPECT_TRUE(validate_made(table, "Listening").empty());  // phases without an override are fine
  EXPECT_EQ(validate_made(table, "Proposing"),
            std::vector<std::string>{"before requires listened_phases: T01"});
  EXPECT_EQ(validate_made(table, "ProposingChild"),
            std::vector<std::string>{"before requires listened_phases: T01"});
  EXPECT_EQ(
      validate_made(
          table, "Talent",
          [](ContentDefinition& d) {
            // With the id cleared, the later messages have nothing to print where it belongs,
            // hence the bare colon and the double space in the expected texts.
            d.id = Id();
            d.display_name.clear();
            d.is_search_source = true;
            d.quality = Quality::SR;
            // Three cycles share the key "steps". The first is accepted and the second and third
            // are reported once each, which gives two identical messages; the differing numbers 6,
            // 3 and 2 do not make them distinct.
            d.journey_cycles = {JourneyCycle("steps", 6), JourneyCycle("steps", 3), JourneyCycle("steps", 2)};
          }),
      (std::vector<std::string>{"Missing content ID", "Search entry must be an R talent: ",
                                "Missing display name: ", "Duplicate journey cycle key:  / steps",
                                "Duplicate journey cycle key:  / steps"}));
  EXPECT_EQ(validate_made(table, "Talent",
                          [](ContentDefinition& d) {
                            // The other way to break the search rule: an ACTION is no talent, so
                            // the message appears whatever the quality is.
                            d.kind = DefinitionKind::ACTION;
                            d.is_search_source = true;
                          }),
            std::vector<std::string>{"Search entry must be an R talent: T01"});
  EXPECT_EQ(table.make("Unknown"), nullptr);
}

TEST(ContentDefinition, BaseHookBehaviour) {
  Talent t;
  t.references = {"A1"};
  t.granted_actions = {"A1"};
  t.journey_entries = {"E1"};
  t.material_for = {"T99"};
  // The four lists are joined in the order references, granted_actions, journey_entries,
  // material_for. A1 stands in the first two and comes out twice, so duplicates are kept.
  EXPECT_EQ(t.referenced_ids(), (std::vector<Id>{"A1", "A1", "E1", "T99"}));
  EXPECT_TRUE(t.can_consume_into("T99"));
  EXPECT_FALSE(t.can_consume_into("T98"));
  // An empty material_for means no restriction. T98 was refused while the list held only T99, and
  // is accepted once the list is cleared.
  t.material_for.clear();
  EXPECT_TRUE(t.can_consume_into("T98"));
  t.description_text = {"1. 一"};
  // The caller gets its own list: adding a second line to it must leave description_text with one.
  std::vector<std::string> copy = t.describe_content();
  copy.push_back("2. 二");
  EXPECT_EQ(t.description_text.size(), 1u);
  t.listened_phases = {AdjustmentPhase::DAMAGE};
  t.observed_phases = {AdjustmentPhase::DAMAGE, AdjustmentPhase::DEATH};
  EXPECT_TRUE(t.observes_phase(AdjustmentPhase::DAMAGE));
  EXPECT_FALSE(t.observes_phase(AdjustmentPhase::DEATH));  // observed but not listened: never asked
  EXPECT_EQ(ContentDefinition().kind, DefinitionKind::CHARACTER);
  EXPECT_STREQ(quality_name(Quality::UR_PLUS), "UR+");
  // Stored numbers must keep their meaning, so a new kind placed before COURTYARD would shift it
  // from 12 and change how saved values read.
  EXPECT_EQ(static_cast<int>(DefinitionKind::COURTYARD), 12);  // stored ordinals
  EXPECT_EQ(static_cast<int>(Quality::EX), 5);
}

// Ids sort as text, character by character: A1 comes first, and T10 precedes T2 because '1' is
// less than '2'. They are committed as T2, A1, T10, so the order cannot simply be that of arrival.
TEST(ContentRegistry, ListsInAscendingTextOrder) {
  std::vector<std::unique_ptr<ContentDefinition>> defs;
  for (const char* id : {"T2", "A1", "T10"}) {
    auto d = std::make_unique<Talent>();
    d->id = id;
    // Only A1 becomes an action, which leaves T10 and T2 as the talents that by_kind() should
    // list, in the same text order.
    if (id[0] == 'A') d->kind = DefinitionKind::ACTION;
    defs.push_back(std::move(d));
  }
  ContentRegistry registry;
  registry.commit(std::move(defs));
  EXPECT_EQ(registry.ids(), (std::vector<Id>{"A1", "T10", "T2"}));
  // An ASSERT, since the next line indexes the list.
  ASSERT_EQ(registry.by_kind(DefinitionKind::TALENT).size(), 2u);
  EXPECT_EQ(registry.by_kind(DefinitionKind::TALENT)[0]->id, Id("T10"));
  EXPECT_TRUE(registry.by_kind(DefinitionKind::ENEMY).empty());
  EXPECT_EQ(registry.find("nope"), nullptr);
  EXPECT_NE(registry.find_as<Talent>("T2"), nullptr);
}

// The casts kept at commit answer as dynamic_cast does: by the object's type,
// not its kind, and a definition of another registry is cast on the spot.
TEST(ContentRegistry, KeptCastsAnswerAsTheDynamicType) {
  std::vector<std::unique_ptr<ContentDefinition>> defs;
  auto action = std::make_unique<ActionDefinition>();
  action->id = "real_action";
  auto labelled = std::make_unique<Talent>();  // an action by kind only
  labelled->id = "labelled_action";
  labelled->kind = DefinitionKind::ACTION;
  auto character = std::make_unique<CharacterDefinition>();
  character->id = "hero";
  // Addresses are taken before the owners are moved away. Moving a unique_ptr leaves the object
  // where it is, so they can still be compared after commit().
  const ContentDefinition* action_at = action.get();
  const ContentDefinition* character_at = character.get();
  defs.push_back(std::move(action));
  defs.push_back(std::move(labelled));
  defs.push_back(std::move(character));
  ContentRegistry registry;
  registry.commit(std::move(defs));

  EXPECT_EQ(registry.find_as<ActionDefinition>("real_action"), action_at);
  // Its kind says ACTION but the object is a Talent, so the cast must fail. An answer based on
  // kind would hand out a pointer of the wrong type.
  EXPECT_EQ(registry.find_as<ActionDefinition>("labelled_action"), nullptr);
  EXPECT_EQ(registry.find_as<ActionDefinition>("hero"), nullptr);
  EXPECT_EQ(registry.find_as<ActionDefinition>("nope"), nullptr);
  EXPECT_EQ(registry.find_as<CharacterDefinition>("hero"), character_at);
  // The character is also found through its base ActorDefinition, while EnemyDefinition, which it
  // is not, gives null.
  EXPECT_EQ(registry.find_as<ActorDefinition>("hero"), character_at);
  EXPECT_EQ(registry.find_as<EnemyDefinition>("hero"), nullptr);
  EXPECT_NE(registry.find_as<Talent>("labelled_action"), nullptr);  // not kept: cast on the spot
  EXPECT_EQ(registry.find_as<Talent>("hero"), nullptr);

  const ContentRegistry::Entry* entry = registry.find_entry("hero");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(&entry->definition(), character_at);
  EXPECT_EQ(registry.cast<CharacterDefinition>(*character_at), character_at);
  ActionDefinition stranger;  // same id as a registered character, another object
  stranger.id = "hero";
  // The cast has to go by the object and not by its id. Answers looked up under "hero" would be
  // those of the registered character: null here and non-null on the next line.
  EXPECT_EQ(registry.cast<ActionDefinition>(stranger), &stranger);
  EXPECT_EQ(registry.cast<CharacterDefinition>(stranger), nullptr);
}

// Every id answers the last definition committed for it, and nothing else
// answers: through a catalog large enough that ids share slots, a recommit
// that drops ids, and an empty registry.
TEST(ContentRegistry, FindsTheLastDefinitionOfEachIdAndNothingForOthers) {
  // Builds one Talent for each string, in the order given, and keeps duplicates and the empty id.
  // Each id replaces the T01 set by the constructor.
  auto talents = [](std::vector<std::string> ids) {
    std::vector<std::unique_ptr<ContentDefinition>> defs;
    for (const std::string& id : ids) {
      defs.push_back(std::make_unique<Talent>());
      defs.back()->id = id;
    }
    return defs;
  };
  std::vector<std::string> many;
  for (int i = 0; i < 700; ++i) many.push_back("registry_probe_" + std::to_string(i));
  many.push_back("registry_probe_7");  // a second definition of an id replaces the first
  many.push_back("");                  // as does one without id, which still answers

  ContentRegistry registry;
  EXPECT_EQ(registry.find_entry("registry_probe_1"), nullptr);  // nothing committed yet
  std::vector<std::unique_ptr<ContentDefinition>> defs = talents(many);
  // Works out the expected answers independently: assigning by id lets a later definition
  // overwrite an earlier one. The 702 definitions give 701 ids, as registry_probe_7 occurs twice.
  // The map must be filled before the move, which gives the definitions away.
  std::map<Id, const ContentDefinition*> last;
  for (const auto& d : defs) last[d->id] = d.get();
  registry.commit(std::move(defs));
  for (const auto& [id, definition] : last) {
    ASSERT_NE(registry.find_entry(id), nullptr) << id.str();
    EXPECT_EQ(&registry.find_entry(id)->definition(), definition) << id.str();
    EXPECT_EQ(registry.find(id), definition) << id.str();
  }
  // Near misses: one number past the last probe (699), the bare prefix, the constructor's id that
  // talents() overwrites, and a stored id with spaces for underscores.
  for (const char* unknown : {"registry_probe_700", "registry_probe_", "T01", "registry probe 1"})
    EXPECT_EQ(registry.find_entry(unknown), nullptr) << unknown;

  // A second commit replaces the contents and does not add to them. registry_probe_3 is there
  // because it was committed again, while 4, 7 and the empty id are gone.
  registry.commit(talents({"registry_probe_3", "kept_alone"}));
  for (const auto& [id, found] : std::vector<std::pair<Id, bool>>{{"registry_probe_3", true},
                                                                  {"kept_alone", true},
                                                                  {"registry_probe_4", false},
                                                                  {"registry_probe_7", false},
                                                                  {Id(), false}})
    EXPECT_EQ(registry.find(id) != nullptr, found) << id.str();
  EXPECT_EQ(registry.size(), 2u);
}

}  // namespace
}  // namespace wf
