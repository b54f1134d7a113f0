// The knowledge talents of draws, refreshes and standing growth terms: the
// terms each gives at its owner's counts, the chances and growth the draws
// and refreshes bring, and the lines they show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/records/content_instance.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// A reader of the talents, with plain talents of the tags beside them (one
// filler talent per entry) to set the counts.
struct Reader {
  explicit Reader(std::vector<Id> talents, std::vector<std::vector<Id>> fillers = {}, StatMap stats = {}) {
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    for (size_t i = 0; i < fillers.size(); ++i) {
      const Id id("test.filler." + std::to_string(i));
      h.fixture().scripted(id).tags = fillers[i];
      talents.push_back(id);
    }
    h.start();
    for (Id talent : talents) gain(talent);
  }
  void gain(Id talent) {
    EffectRef acquisition = RuleEffect::acquire(talent);
    acquisition->actor_id = PLAYER;
    h.run({acquisition});
  }
  void lose(Id talent) { h.run({RuleEffect::remove(h.engine().state.find_owned(PLAYER, talent)->uid)}); }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  int64_t count(const char* tag) { return h.engine().build(PLAYER)->tag_counts.get(Id(tag)); }
  // The experience a gain of 100 adds at the owner's rate.
  double experience_of_hundred() {
    EffectRef gain = RuleEffect::experience(100);
    gain->actor_id = PLAYER;
    h.run({gain});
    const std::vector<FactRef> gained = h.facts(Id("experience_gained"));
    return gained.empty() ? 0.0 : gained.front()->data.at("amount").as_real();
  }
  ContentHarness h;
};

const Id KNOWLEDGE("knowledge"), MAGIC("magic"), ECHO("echo"), GUARD("guard"), LUCK("luck");

// Growth stats at 10, HP growth at 100 and critical chance at 10% before the talents.
const StatMap READER_BASE = {{"strength_growth", 10}, {"agility_growth", 10}, {"intelligence_growth", 10},
                             {"hp_max_growth", 100},  {"armor_growth", 0},    {"crit_chance", 0.1}};

TEST(KnowledgeStandingTerms, EachGivesItsTermsAtTheCounts) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    std::vector<std::vector<Id>> fillers;
    const char* stat;
    double value;
  };
  const Case cases[] = {
      {"T58 physical penetration", {Id("T58")}, {}, "physical_penetration_flat", 20},
      {"T58 magical penetration", {Id("T58")}, {}, "magical_penetration_flat", 20},
      {"T58 growth: knowledge 1, magic 1", {Id("T58")}, {}, "strength_growth", 10 * 1.3},
      {"T58 growth: knowledge 3, magic 1, echo 1",
       {Id("T58")},
       {{KNOWLEDGE}, {KNOWLEDGE, ECHO}},
       "agility_growth",
       10 * 1.45},
      {"T118 flat and increase", {Id("T118")}, {}, "intelligence_growth", 12 * 1.3},
      {"T119 armour growth", {Id("T119")}, {}, "armor_growth", 0.5},
      {"T119 knowledge 3: no HP growth", {Id("T119")}, {{KNOWLEDGE}, {KNOWLEDGE}}, "hp_max_growth", 100},
      {"T119 knowledge 4, guard 1",
       {Id("T119")},
       {{KNOWLEDGE}, {KNOWLEDGE}, {KNOWLEDGE}},
       "hp_max_growth",
       130},
      {"T119 knowledge 4, guard 2",
       {Id("T119")},
       {{KNOWLEDGE}, {KNOWLEDGE}, {KNOWLEDGE, GUARD}},
       "hp_max_growth",
       135},
      {"T120 intelligence growth", {Id("T120")}, {}, "intelligence_growth", 11 * 1.15},
      {"T120 leaves strength", {Id("T120")}, {}, "strength_growth", 10},
      {"T121 growth", {Id("T121")}, {}, "agility_growth", 12.5},
      {"T312 critical chance", {Id("T312")}, {}, "crit_chance", 0.05},
      {"T312 intelligence growth, knowledge 2", {Id("T312")}, {{KNOWLEDGE}}, "intelligence_growth", 10.9},
      {"T313 knowledge, guard and luck: three tags",
       {Id("T313")},
       {{GUARD}, {LUCK, GUARD}},
       "strength_growth",
       13 * 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader(c.held, c.fillers, READER_BASE);
    EXPECT_NEAR(reader.stat(c.stat), c.value, 1e-9);
  }
}

TEST(KnowledgeStandingTerms, ExperienceRates) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    std::vector<std::vector<Id>> fillers;
    double gained;
  };
  const Case cases[] = {
      {"none", {}, {}, 100},
      {"T119", {Id("T119")}, {}, 125},
      {"T121", {Id("T121")}, {}, 120},
      {"T313 one tag", {Id("T313")}, {}, 122},
      {"T313 knowledge, guard and luck", {Id("T313")}, {{GUARD}, {LUCK}}, 126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader(c.held, c.fillers);
    EXPECT_NEAR(reader.experience_of_hundred(), c.gained, 1e-9);
  }
}

TEST(KnowledgeStandingTerms, T118TakesFromPhysicalAndMagicalDamageOnly) {
  using Type = AttackRequest::DamageType;
  for (Type type : {Type::PHYSICAL, Type::MAGICAL, Type::TRUE_DAMAGE}) {
    SCOPED_TRACE(static_cast<int>(type));
    ContentHarness h;
    h.battle();
    EffectRef acquisition = RuleEffect::acquire(Id("T118"));
    acquisition->actor_id = PLAYER;
    h.run({acquisition});
    AttackRequest request = sure_attack(100);
    request.damage_type = type;
    h.attack(PLAYER, ENEMY, request);
    EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), type == Type::TRUE_DAMAGE ? 100 : 80);
  }
}

TEST(KnowledgeStandingTerms, T121CountsOneMoreKnowledgeWhileT67IsHeld) {
  Reader reader({Id("T121"), Id("T313")}, {}, READER_BASE);
  EXPECT_EQ(reader.count("knowledge"), 2);
  const double flat_growth = reader.stat("strength_growth");
  reader.gain(Id("T67"));
  EXPECT_EQ(reader.count("knowledge"), 3);
  // T313 counts the tags the talents bear: knowledge, travel and guard.
  EXPECT_NEAR(reader.stat("strength_growth"), (10 + 3) * (1 + 0.25 + 0.2), 1e-9);
  EXPECT_TRUE(checkpoint_round_trips(reader.h.engine()));
  reader.lose(Id("T67"));
  EXPECT_EQ(reader.count("knowledge"), 2);
  EXPECT_DOUBLE_EQ(reader.stat("strength_growth"), flat_growth);
}

TEST(KnowledgeStandingTerms, RemovalTakesEveryTermAway) {
  const char* const stats[] = {"strength_growth", "intelligence_growth", "hp_max_growth",
                               "armor_growth",    "crit_chance",         "physical_penetration_flat"};
  for (const char* talent : {"T58", "T118", "T119", "T120", "T121", "T312", "T313"}) {
    SCOPED_TRACE(talent);
    Reader reader({}, {{KNOWLEDGE}, {KNOWLEDGE}, {KNOWLEDGE, GUARD}}, READER_BASE);
    std::vector<double> before;
    for (const char* stat : stats) before.push_back(reader.stat(stat));
    reader.gain(Id(talent));
    reader.lose(Id(talent));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_DOUBLE_EQ(reader.stat(stats[i]), before[i]) << stats[i];
    EXPECT_DOUBLE_EQ(reader.experience_of_hundred(), 100);
  }
}

TEST(KnowledgeStandingTerms, LinesComeFromTheNumbers) {
  ContentHarness h;
  h.start();
  const ContentRegistry& registry = h.engine().registry;
  using Lines = std::vector<std::string>;
  const std::pair<const char*, Lines> expected[] = {
      {"T58",
       {"1. 物理固定穿透+20，魔法固定穿透+20。",
        "2. 力量、敏捷、智力成长各+20%+5%×求知天赋数+5%×魔法天赋数+5%×余响天赋数。"}},
      {"T118", {"1. 物理伤害与魔法伤害降低20%。", "2. 力量、敏捷、智力成长各+2，再各+30%。"}},
      {"T119",
       {"1. 经验获取+25%。", "2. 护甲成长+0.5。", "3. 求知天赋数至少4时，HP上限成长+25+5×守护天赋数。"}},
      {"T120", {"1. 智力成长+1，再+15%。"}},
      {"T121",
       {"1. 力量、敏捷、智力成长各+25%。", "2. 经验获取+20%。", "3. 持有「负重远行」时，求知天赋数+1。"}},
      {"T312", {"1. 暴击率降低5%。", "2. 智力成长+0.5+0.2×求知天赋数。"}},
      {"T313", {"1. 经验获取+20%+2%×天赋系别数。", "2. 力量、敏捷、智力成长各+20%，再各+1×天赋系别数。"}},
  };
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
}

}  // namespace
}  // namespace wf
