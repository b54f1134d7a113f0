// The growth talents: each one taken from a draw grows its stats for the run
// and leaves the build in the same command, with its facts in order; it needs
// no free slot, no later draw or search offers it, growth factors scale what
// it stores, like gains merge, and T385 gives a draw chance instead, which
// waits while nothing is left to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/engine_fixture.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "model/values/stat_map.h"
#include "platform/rng.h"
#include "run/draw_controller.h"
#include "session/game_command.h"
#include "stats/stat_sheet.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf::growth_talents_test {
namespace {

using namespace fixtures::harness;
using Operation = ValueModifier::Operation;

constexpr Operation FLAT = Operation::ADD;
constexpr Operation INCREASE = Operation::INCREASE;

struct Gain {
  const char* stat;
  Operation operation;
  double amount;
  const char* pool = "";  // of an increase
};

struct Case {
  const char* id;
  const char* icon;
  std::vector<Gain> gains;
};

const std::vector<Case>& all_growth_talents() {
  static const std::vector<Case> cases = {
      {"T359", "wolf", {{"strength", INCREASE, 0.1, "attribute"}}},
      {"T360", "boots", {{"agility", INCREASE, 0.1, "attribute"}}},
      {"T361", "book", {{"intelligence", INCREASE, 0.1, "attribute"}}},
      {"T362",
       "star",
       {{"strength", INCREASE, 0.1, "attribute"},
        {"agility", INCREASE, 0.1, "attribute"},
        {"intelligence", INCREASE, 0.1, "attribute"}}},
      {"T363", "heart", {{"hp_max", INCREASE, 0.2, "attribute"}}},
      {"T364", "vial_blue", {{"mp_max", INCREASE, 0.2, "attribute"}}},
      {"T365", "sword", {{"atk", INCREASE, 0.1, "attribute"}}},
      {"T366", "armor", {{"armor", INCREASE, 0.15, "attribute"}}},
      {"T367", "eye", {{"crit_chance", FLAT, 0.05}}},
      {"T368", "blades", {{"crit_multiplier", FLAT, 0.2}}},
      {"T369", "wind", {{"evade_chance", FLAT, 0.05}}},
      {"T370", "dice", {{"luck", FLAT, 1}}},
      {"T371", "sword", {{"physical_penetration_ratio", FLAT, 0.05}}},
      {"T372", "star", {{"magical_penetration_ratio", FLAT, 0.05}}},
      {"T373", "blood", {{"physical_lifesteal", FLAT, 0.02}}},
      {"T374", "moon", {{"magical_lifesteal", FLAT, 0.02}}},
      {"T375", "leaf", {{"healing", INCREASE, 0.15, "recovery"}}},
      {"T376", "vial_blue", {{"mana_recovery", INCREASE, 0.15, "recovery"}}},
      {"T377", "hourglass", {{"cooldown_reduction", FLAT, 0.05}}},
      {"T378", "book", {{"experience", INCREASE, 0.15, "attribute"}}},
      {"T379", "coin", {{"gold_income", INCREASE, 0.15, "attribute"}}},
      {"T380", "chest", {{"purchase_discount", FLAT, 0.05}}},
      {"T381", "ring", {{"equipment_amplification", FLAT, 0.1}}},
      {"T382", "wagon", {{"inventory_slots", FLAT, 1}}},
      {"T383", "compass", {{"roulette_capacity", FLAT, 1}}},
      {"T384", "star", {{"talent_slots", FLAT, 1}}},
      {"T385", "dice", {}},
  };
  return cases;
}

// The permanent term of the actor on the target and pool, or null.
const ValueModifier* permanent_term(const StatSheet& sheet, Id target, Id pool) {
  for (const ValueModifier& term : sheet.permanent_modifiers())
    if (term.target == target && term.operation == Operation::INCREASE && term.pool == pool) return &term;
  return nullptr;
}

// The player at their journey, outside battle, every talent slot taken by a
// watcher that notes each fact of a taking and whether the taken talent was
// still owned when the fact arrived.
struct Taker {
  static inline const Id WATCHER{"test.watcher"};

  explicit Taker(double growth_factor = 1.0) {
    for (const auto& [stat, value] : StatMap{{"strength", 50},
                                             {"agility", 40},
                                             {"intelligence", 30},
                                             {"armor", 40},
                                             {"talent_slots", 1},
                                             {"inventory_slots", 4},
                                             {"luck", 0}})
      h.player_stats.set(stat, value);
    fixtures::Scripted& watcher = h.fixture().scripted(
        WATCHER, {GameFact::ACQUIRED, GameFact::STAT_GAINED, GameFact::REMOVED, GameFact::TALENT_SELECTED},
        growth_factor == 1.0 ? std::vector<AdjustmentPhase>{}
                             : std::vector<AdjustmentPhase>{AdjustmentPhase::GROWTH});
    watcher.drawable = false;
    watcher.on_react = [this](const GameFact& fact, const RuleContext&) -> EffectList {
      if (!taking.empty()) seen.emplace_back(fact.kind, held(taking) != nullptr);
      return {};
    };
    watcher.on_before = [growth_factor](AdjustmentPhase, const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::growth_factor(growth_factor)};
    };
    h.start();
    h.fixture().own(WATCHER);
    h.engine().rebuild();
  }

  // The talent offered alone and taken, with no owned talent given up for it.
  void take(Id talent) {
    taking = talent;
    seen.clear();
    h.engine().state.draw.candidates = {talent};
    h.command(GameCommand::make("select", {int64_t{0}, std::string()}));
  }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  const StatSheet& sheet() { return h.engine().state.player().stats; }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  bool offered(Id talent) {
    const std::vector<Id> pool = DrawController::pool(h.engine());
    return std::find(pool.begin(), pool.end(), talent) != pool.end();
  }

  ContentHarness h;
  Id taking;
  std::vector<std::pair<Id, bool>> seen;  // fact kind, the taken talent owned then
};

// Each also under a growth factor of another source, which scales what it stores.
TEST(GrowthTalents, EachTakenFromADrawGrowsForTheRunAndLeaves) {
  for (const Case& k : all_growth_talents())
    for (double factor : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(k.id) + " at a growth factor of " + std::to_string(factor));
      const Id id(k.id);
      Taker t(factor);
      const ContentDefinition* row = t.h.engine().registry.find(id);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->quality, ContentDefinition::Quality::R);
      EXPECT_TRUE(row->tags.empty());
      EXPECT_FALSE(row->occupies_talent_slot);
      EXPECT_EQ(row->icon_path, std::string("assets/ui/icons/") + k.icon + ".png");
      EXPECT_EQ(row->acquisition_limit, 1);
      EXPECT_FALSE(row->reselectable);
      EXPECT_EQ(row->removal_policy, ContentDefinition::RemovalPolicy::UNRESTRICTED);
      EXPECT_TRUE(row->listened_facts.empty() && row->listened_phases.empty()) << "it answers nothing later";
      ASSERT_TRUE(t.offered(id));
      ASSERT_TRUE(DrawController::needs_replacement(t.h.engine(), Taker::WATCHER)) << "every slot is taken";
      EXPECT_FALSE(DrawController::needs_replacement(t.h.engine(), id));
      std::vector<double> before;
      for (const Gain& gain : k.gains) before.push_back(t.stat(gain.stat));

      t.take(id);  // the one slot is taken: the command fails if a replacement were needed

      EXPECT_EQ(t.held(id), nullptr);
      EXPECT_FALSE(t.offered(id)) << "a second draw cannot offer it";
      for (size_t i = 0; i < k.gains.size(); ++i) {
        const Gain& gain = k.gains[i];
        SCOPED_TRACE(gain.stat);
        if (gain.operation == INCREASE) {
          EXPECT_NEAR(t.stat(gain.stat), before[i] * (1 + gain.amount * factor), 1e-9);
          const ValueModifier* term = permanent_term(t.sheet(), Id(gain.stat), Id(gain.pool));
          ASSERT_NE(term, nullptr);
          EXPECT_DOUBLE_EQ(term->amount, gain.amount * factor);
        } else {
          EXPECT_NEAR(t.stat(gain.stat), before[i] + gain.amount * factor, 1e-9);
          EXPECT_DOUBLE_EQ(t.sheet().permanent.get(Id(gain.stat)), gain.amount * factor);
        }
      }
      // Acquired while owned, each gain before the one removal, the selection after it.
      std::vector<std::pair<Id, bool>> expected = {{GameFact::ACQUIRED, true}};
      for (size_t i = 0; i < k.gains.size(); ++i) expected.emplace_back(GameFact::STAT_GAINED, true);
      expected.emplace_back(GameFact::REMOVED, false);
      expected.emplace_back(GameFact::TALENT_SELECTED, false);
      EXPECT_EQ(t.seen, expected);
      const std::vector<FactRef> removed = t.h.facts(GameFact::REMOVED);
      ASSERT_EQ(removed.size(), 1u);
      EXPECT_EQ(removed[0]->data.at("reason"), Value("reward"));
      const std::vector<FactRef> selected = t.h.facts(GameFact::TALENT_SELECTED);
      ASSERT_EQ(selected.size(), 1u);
      EXPECT_EQ(selected[0]->data.at("tags"), Value(Array()));
      EXPECT_EQ(selected[0]->data.at("quality"), Value(int64_t{0}));
      EXPECT_EQ(selected[0]->data.at("is_search_source"), Value(false));

      // The gains travel with the saved run; nothing of the talent does.
      EXPECT_TRUE(checkpoint_round_trips(t.h.engine()));
      GameEngine loaded(t.h.engine().registry, 1, t.h.engine().shared_rules());
      ASSERT_EQ(loaded.load_checkpoint(t.h.engine().capture_checkpoint()), Err::OK);
      for (const Gain& gain : k.gains)
        EXPECT_DOUBLE_EQ(loaded.state.player().stats.value(Id(gain.stat)), t.stat(gain.stat)) << gain.stat;
      EXPECT_EQ(loaded.state.find_owned(PLAYER, id), nullptr);
    }
}

// The acquisition counts, not only the selection: one given by a reward is
// not offered afterwards either.
TEST(GrowthTalents, OneAcquiredOutsideADrawIsNotOfferedAgain) {
  Taker t;
  t.h.acquire(Id("T370"));
  EXPECT_EQ(t.held(Id("T370")), nullptr);
  EXPECT_DOUBLE_EQ(t.stat("luck"), 1);
  EXPECT_FALSE(t.h.engine().state.history.selected_talents.contains(Id("T370")));
  EXPECT_FALSE(t.offered(Id("T370")));
}

// Without a tag, no search finds them and no opening draw offers them; only
// the random places of a draw do.
TEST(GrowthTalents, NoSearchAndNoOpeningDrawOffersThem) {
  Taker t;
  const GameEngine& engine = t.h.engine();
  const std::vector<Id> openers = DrawController::pool(engine, true);
  std::vector<std::vector<Id>> by_tag;
  for (const char* tag : {"travel", "martial", "magic", "guard", "evasion", "critical", "blood", "echo",
                          "rotation", "knowledge", "trade", "artifact", "luck", "curse"})
    by_tag.push_back(DrawController::pool(engine, false, Id(tag)));
  for (const Case& k : all_growth_talents()) {
    SCOPED_TRACE(k.id);
    EXPECT_TRUE(t.offered(Id(k.id)));
    EXPECT_EQ(std::find(openers.begin(), openers.end(), Id(k.id)), openers.end());
    for (const std::vector<Id>& pool : by_tag)
      EXPECT_EQ(std::find(pool.begin(), pool.end(), Id(k.id)), pool.end());
  }
}

// A gain merges into the permanent term of the same target and pool, the
// growth factor scaling only what is added; the other primaries of T362 get
// terms of their own.
TEST(GrowthTalents, GainsMergeIntoLikePermanentTerms) {
  const struct {
    const char* name;
    double factor;
    const char* talent;
    double strength_term, agility_term;
  } cases[] = {
      {"T359", 1, "T359", 0.35, 0},
      {"T359 doubled", 2, "T359", 0.45, 0},
      {"T362", 1, "T362", 0.35, 0.1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Taker t(k.factor);
    // Grown past the growth adjustments, so the factor scales the taking alone.
    t.h.engine().state.player().stats.grow_modifier(
        ValueModifier::pool_increase("strength", 0.25, "attribute"));
    t.take(Id(k.talent));
    size_t strength_terms = 0;
    for (const ValueModifier& term : t.sheet().permanent_modifiers())
      strength_terms += term.target == Id("strength") ? 1 : 0;
    EXPECT_EQ(strength_terms, 1u);
    const ValueModifier* strength = permanent_term(t.sheet(), Id("strength"), Id("attribute"));
    const ValueModifier* agility = permanent_term(t.sheet(), Id("agility"), Id("attribute"));
    ASSERT_NE(strength, nullptr);
    EXPECT_NEAR(strength->amount, k.strength_term, 1e-12);
    EXPECT_NEAR(agility ? agility->amount : 0, k.agility_term, 1e-12);
  }
}

// T385: its chance first, then its removal; a round opens at once while
// something is left to draw, and the chance waits unspent while nothing is.
TEST(GrowthTalents, T385GivesADrawChanceThatWaitsForAPool) {
  for (bool empty_pool : {false, true}) {
    SCOPED_TRACE(empty_pool ? "nothing left to draw" : "talents left to draw");
    Taker t;
    GameEngine& engine = t.h.engine();
    if (empty_pool)
      for (const ContentDefinition* talent : engine.registry.by_kind(ContentDefinition::Kind::TALENT))
        if (talent->id != Id("T385")) engine.state.history.selected_talents.set(talent->id, true);
    ASSERT_EQ(DrawController::pool(engine).size() == 1, empty_pool);
    const int64_t chances = engine.state.draw.chances;

    // What the rival's planner reads, with a context of its own.
    const ContentInstance scratch;
    Rng rng;
    const EffectList effects =
        engine.registry.find(Id("T385"))->on_acquired(RuleContext(scratch, nullptr, StatMap(), rng));
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->kind, RuleEffect::Kind::DRAW_CHANCES);
    EXPECT_EQ(effects[0]->count, 1);
    EXPECT_EQ(effects[1]->kind, RuleEffect::Kind::REMOVE);

    t.take(Id("T385"));
    EXPECT_EQ(t.held(Id("T385")), nullptr);
    EXPECT_FALSE(t.offered(Id("T385")));
    if (empty_pool) {
      EXPECT_TRUE(engine.state.draw.candidates.empty());
      EXPECT_EQ(engine.state.draw.chances, chances + 1);
      EXPECT_EQ(engine.state.draw.requests, 0) << "the request lapses";
    } else {
      EXPECT_FALSE(engine.state.draw.candidates.empty()) << "another round opens";
    }
    EXPECT_TRUE(checkpoint_round_trips(engine));
  }
}

TEST(GrowthTalents, LinesShowTheGainAndThatItStays) {
  const std::vector<std::pair<const char*, const char*>> gains = {
      {"T359", "力量永久+10%"},        {"T360", "敏捷永久+10%"},        {"T361", "智力永久+10%"},
      {"T362", "三围永久各+10%"},      {"T363", "HP上限永久+20%"},      {"T364", "MP上限永久+20%"},
      {"T365", "ATK永久+10%"},         {"T366", "护甲永久+15%"},        {"T367", "暴击率永久+5%"},
      {"T368", "暴击倍率永久+20%"},    {"T369", "闪避率永久+5%"},       {"T370", "幸运永久+1"},
      {"T371", "物理比例穿透永久+5%"}, {"T372", "魔法比例穿透永久+5%"}, {"T373", "物理吸血永久+2%"},
      {"T374", "魔法吸血永久+2%"},     {"T375", "HP恢复量永久+15%"},    {"T376", "MP恢复量永久+15%"},
      {"T377", "冷却缩减永久+5%"},     {"T378", "经验获取永久+15%"},    {"T379", "金币收入永久+15%"},
      {"T380", "购买折扣永久+5%"},     {"T381", "装备增幅永久+10%"},    {"T382", "物品栏永久+1"},
      {"T383", "轮盘容量永久+1"},      {"T384", "天赋栏位永久+1"},
  };
  ContentHarness h;
  h.start();
  const ContentRegistry& registry = h.engine().registry;
  for (const auto& [id, gain] : gains)
    EXPECT_EQ(registry.find(Id(id))->description_text,
              (std::vector<std::string>{std::string("1. 获得时，") + gain + "。",
                                        "2. 不占栏位，随即消失，加成保留。"}))
        << id;
  EXPECT_EQ(registry.find(Id("T385"))->description_text,
            (std::vector<std::string>{"1. 获得时，抽卡机会+1次。", "2. 不占栏位，随即消失。"}));
}

}  // namespace
}  // namespace wf::growth_talents_test
