// The critical talents of the common qualities: which criticals each answers
// and what it gains, the longest cooldown cut on the owner's own table, the
// sure hits and sure criticals they arrange, the one-shot growth, the terms
// computed from other stats, and the lines they show.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/rigged_rolls.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Category = ActionDefinition::Category;

// The talent under test counts towards its own tag, so a case that speaks of C, B or G = 2 asks
// for one filler of that tag here, and a case without fillers runs at a count of 1.
const Id CRITICAL_TAG("critical"), BLOOD_TAG("blood"), GUARD_TAG("guard"), EVASION_TAG("evasion");

// Plain talents of a tag, which only raise its count.
struct Fillers {
  // The tag given to every filler of the group; T103's case passes two groups, one for each tag it
  // counts.
  Id tag;
  // Converted to size_t when the fillers are made, so it must not be negative; 0 makes none.
  int count = 0;
};

// The owner in battle holding the talents, with plain talents beside them.
struct Critic {
  using Prepare = std::function<void(ContentHarness&)>;
  // prepare sets up the harness's actions before the battle begins.
  explicit Critic(std::vector<Id> talents, std::vector<Fillers> fillers = {}, StatMap stats = {},
                  Id owner = PLAYER, const Prepare& prepare = {})
      : owner(owner) {
    // Room for the talent and its fillers together, set before the battle begins. T103's case goes
    // up to four fillers and the talent itself.
    h.player_stats.set("talent_slots", 99);
    // The values go to the table of the side that holds the talents, so a rival's case changes the
    // enemy's stats and leaves the player's alone. This too has to come before the battle is made
    // from the tables.
    for (const auto& [stat, value] : stats)
      (owner == PLAYER ? h.player_stats : h.enemy_stats).set(stat, value);
    // Counts the fillers made so far and is handed to the next h.fillers call, since the groups
    // share the one base id. With 2 critical and 2 evasion fillers the second call gets 2.
    size_t made = 0;
    for (const Fillers& group : fillers) {
      const std::vector<Id> ids = h.fillers(group.tag, size_t(group.count), "test.filler", made);
      // Fillers go in front, so the loop below acquires them ahead of the talent under test.
      // Groups a0, a1 and b0, b1 end up as b1, b0, a1, a0, talent.
      talents.insert(talents.begin(), ids.rbegin(), ids.rend());
      made += ids.size();
    }
    // A default prepare is an empty std::function, which is false here; calling it would throw
    // std::bad_function_call.
    if (prepare) prepare(h);
    h.battle();
    // Acquired once the battle is running, when both sides are there to own a talent, and one by
    // one, so that the last talent already meets the counts of those before it.
    for (Id talent : talents) h.acquire(talent, owner);
  }
  // Removal goes by the instance's uid, not by the talent's id, and held() is dereferenced, so the
  // talent must still be owned. T103, which is gone right after its acquisition, cannot be passed.
  void lose(Id talent) { h.run({RuleEffect::remove(held(talent)->uid)}); }
  InstanceRef held(Id talent) { return h.engine().state.find_owned(owner, talent); }
  Id opponent() const { return owner == PLAYER ? ENEMY : PLAYER; }
  // A critical of the owner's attack action, with some of its data changed.
  void critical(Dict changes = {}) {
    // The base case is a critical that an attack critical talent answers. Callers name only what
    // differs from it.
    Dict data{
        {"actor_id", owner}, {"target_id", opponent()}, {"critical", true}, {"action_category", "attack"}};
    // Set key by key over the base case: changing "critical" alone keeps the actor, the target and
    // the attack category. A null Value() leaves the key there without a category.
    for (const auto& [key, value] : changes) data.set(key, value);
    // The fact is told directly in place of making a hit, so a case can choose its data freely,
    // even a critical of the opponent's, without arranging stats and rolls for it.
    h.tell(GameFact::CRITICAL_RESOLVED, data);
  }
  double stat(const char* name) { return h.stat(owner, Id(name)); }
  ContentHarness h;
  Id owner;
};

// What a case reads of the owner after its criticals.
using Reading = std::function<double(Critic&)>;
// The lambda keeps the pointer, not a copy of the text, so the name must outlive the Reading; the
// callers pass string literals.
Reading stat_reading(const char* name) {
  return [name](Critic& c) { return c.stat(name); };
}

// One row serves two tests: the first checks the reading after one and after three criticals, the
// second that the same reading stays where it was when the critical is not the owner's to answer.
struct Answer {
  const char* name;
  Id talent;
  std::vector<Fillers> fillers;
  StatMap stats;
  Reading read;
  // These are readings, not gains. T304 starts from 90 luck and its own +1, reads 92 after one
  // critical and 94 after three.
  double after_one, after_three;  // a chain of three criticals
};

// Worked rows: T104 at 400 of 1000 HP recovers 6% of the missing 600, so 436; then 6% of 564 is
// 33.84, for 469.84, and the third takes 6% of what is missing from there. T304 at 91 luck has a
// chance of 10% + 91%, above certainty, so its row needs no arranged roll.
std::vector<Answer> answers() {
  return {
      {"T71 agility by C = 2",
       Id("T71"),
       {{CRITICAL_TAG, 1}},
       {{"agility", 0}},
       stat_reading("agility"),
       2,
       6},
      {"T297 gold by C = 2",
       Id("T297"),
       {{CRITICAL_TAG, 1}},
       {},
       [](Critic& c) { return c.h.engine().state.gold(); },
       2,
       6},
      // The searches of the last critical alone.
      {"T296 a search each",
       Id("T296"),
       {},
       {},
       [](Critic& c) { return static_cast<double>(c.h.searches().size()); },
       1,
       1},
      {"T104 a share of the missing HP, B = 1",
       Id("T104"),
       {},
       {{"hp", 400}},
       [](Critic& c) { return c.h.hp(c.owner); },
       436,
       436 + 33.84 + 0.06 * (1000 - 469.84)},
      {"T104 at full HP recovers nothing",
       Id("T104"),
       {},
       {},
       [](Critic& c) { return c.h.hp(c.owner); },
       1000,
       1000},
      {"T105 strength by B = 2 at exactly half HP",
       Id("T105"),
       {{BLOOD_TAG, 1}},
       {{"hp", 500}, {"strength", 0}},
       stat_reading("strength"),
       2,
       6},
      {"T105 nothing above half HP",
       Id("T105"),
       {{BLOOD_TAG, 1}},
       {{"hp", 501}, {"strength", 0}},
       stat_reading("strength"),
       0,
       0},
      {"T299 block by G = 2, summed",
       Id("T299"),
       {{GUARD_TAG, 1}},
       {{"physical_block_flat", 0}},
       stat_reading("physical_block_flat"),
       2,
       6},
      {"T304 luck on a sure roll", Id("T304"), {}, {{"luck", 90}}, stat_reading("luck"), 92, 94},
  };
}

// The harness's player starts at full HP; a case may start it lower.
void set_hp(Critic& c, const StatMap& stats) {
  // Written into the living actor after construction, because the hp entry that the constructor
  // puts into the stat table does not lower the HP the battle starts with. Without the entry the
  // HP stays full, which the T104 row expecting 1000 relies on.
  if (stats.contains(Id("hp"))) c.h.engine().state.actor(c.owner).hp = stats.get("hp");
}

TEST(CriticalCommon, EachAnswersEveryCriticalOfItsOwnersAttackActions) {
  // Each row gets a Critic of its own, as the growth is permanent and would otherwise carry into
  // the next row.
  for (Answer& a : answers()) {
    SCOPED_TRACE(a.name);
    Critic c({a.talent}, a.fillers, a.stats);
    set_hp(c, a.stats);
    c.critical();
    EXPECT_NEAR(a.read(c), a.after_one, 1e-9);
    // Taken between the first critical and the others, when the talent has already changed the
    // state, so what one critical leaves behind must survive saving and loading.
    EXPECT_TRUE(checkpoint_round_trips(c.h.engine()));
    c.critical();
    c.critical();
    EXPECT_NEAR(a.read(c), a.after_three, 1e-9);
  }
}

// Counters, damage outside an execution and the other categories carry no
// attack category: none of these criticals is answered, nor rolled for.
TEST(CriticalCommon, NoneAnswersAnotherCategoryAnotherActorOrAHitThatWasNotCritical) {
  // Every entry spoils one condition of the base critical. The opponent's also swaps the target,
  // so that it stays a hit of one side on the other.
  const std::pair<const char*, Dict> others[] = {
      {"a magic action's", Dict{{"action_category", "magic"}}},
      {"a counter's, of no category", Dict{{"action_category", Value()}, {"counter", true}}},
      {"the opponent's", Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}}},
      {"not critical", Dict{{"critical", false}}},
  };
  for (Answer& a : answers()) {
    for (const auto& [name, changes] : others) {
      SCOPED_TRACE(std::string(a.name) + ", " + name);
      Critic c({a.talent}, a.fillers, a.stats);
      set_hp(c, a.stats);
      // Read after set_hp, since the rows start from different values: 400 HP for one, 0 agility
      // for another.
      const double before = a.read(c);
      // A talent that rolled first and threw the result away afterwards would leave the reading
      // alone but move the generator. Comparing its state catches that for the talents that act by
      // chance, T296 and T304.
      const int64_t generator = c.h.engine().rng.state();
      c.critical(changes);
      EXPECT_NEAR(a.read(c), before, 1e-9);
      EXPECT_EQ(c.h.engine().rng.state(), generator);
    }
  }
}

// The search is reached by two ways, a critical and an effect that invokes the talent's search.
// Both must publish the same key.
TEST(CriticalCommon, T296SearchesAtItsChanceAndItsSearchIsTheSame) {
  Critic c({Id("T296")}, {{CRITICAL_TAG, 1}});
  c.critical();
  std::vector<FactRef> searches = c.h.searches();
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0]->data.at("key").as_id(), Id("critical_search"));
  EXPECT_EQ(searches[0]->data.at("tag").as_id(), CRITICAL_TAG);
  // (3 + 0.5 × 2)%.
  EXPECT_DOUBLE_EQ(searches[0]->data.at("probability").as_real(), 0.04);
  EXPECT_TRUE(checkpoint_round_trips(c.h.engine()));
  EffectRef invoked = RuleEffect::invoke_search(Id("T296"));
  // The effect is made from the talent's id alone, so the one who searches is filled in by hand
  // before it runs.
  invoked->actor_id = PLAYER;
  c.h.run({invoked});
  // The searches read are those of the last command, so one is expected again and not two.
  searches = c.h.searches();
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0]->data.at("key").as_id(), Id("critical_search"));
}

// T101 answers a critical that carries normal-attack effects, of any category.
TEST(CriticalCommon, T101GrowsOnCriticalsWithNormalAttackEffects) {
  // ATK starts at 100 and an answered critical adds 2 × C, with C = 2 from T101 and its filler,
  // hence 104. Either flag is enough: the first row sets only normal_attack, the second only
  // normal_attack_effects and has no category at all.
  const struct {
    const char* name;
    Dict changes;
    double atk;
  } cases[] = {
      {"a normal attack of an attack action", Dict{{"normal_attack", true}}, 104},
      {"a counter with normal-attack effects",
       Dict{{"action_category", Value()}, {"normal_attack_effects", true}}, 104},
      {"an attack action's without them", Dict{}, 100},
      {"not critical", Dict{{"normal_attack", true}, {"critical", false}}, 100},
      {"the opponent's", Dict{{"normal_attack", true}, {"actor_id", ENEMY}, {"target_id", PLAYER}}, 100},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Critic c({Id("T101")}, {{CRITICAL_TAG, 1}});
    c.critical(k.changes);
    EXPECT_DOUBLE_EQ(c.stat("atk"), k.atk);
  }
}

struct Cooling {
  Id id;
  Category category;
  // The cooldown to start with; cool() passes over an entry of 0.
  int64_t spins;
};

// The actions on the side, each cooling down for its spins.
void cool(Critic& c, Id side, const std::vector<Cooling>& actions) {
  // The effects are gathered and run as one command, so all the cooldowns are in place together
  // before the critical comes. With nothing cooling down beforehand, a cooldown of at least 3
  // reads back as exactly 3.
  EffectList effects;
  for (const Cooling& action : actions)
    if (action.spins > 0) effects.push_back(RuleEffect::cooldown_at_least(action.id, action.spins, side));
  c.h.run(effects);
}

int64_t cooldown(Critic& c, Id side, Id action) {
  const BattleState& battle = c.h.engine().state.battle;
  // Each side keeps a table of its own, keyed by action id, so the same action can cool down
  // separately for both. An action that is not cooling down reads as 0.
  return (side == PLAYER ? battle.cooldowns : battle.enemy_cooldowns).get(action);
}

// Each critical cuts the then-longest cooldown of an attack action, the first
// of equals in loadout order; others' cooldowns and other categories stay.
TEST(CriticalCommon, T298CutsTheLongestCooldownOfAnAttackActionEachTime) {
  const std::vector<Cooling> actions = {{Id("test.first"), Category::ATTACK, 2},
                                        {Id("test.spell"), Category::MAGIC, 5},
                                        {Id("test.second"), Category::ATTACK, 3},
                                        {Id("test.third"), Category::ATTACK, 3}};
  // From 2, 5, 3, 3: the second and third tie at 3 and the second goes first; then the third alone
  // is longest; then all three attacks stand at 2 and the first in the loadout is cut; then the
  // second. The spell's 5 is the longest throughout and never moves.
  const std::vector<std::vector<int64_t>> after = {{2, 5, 2, 3}, {2, 5, 2, 2}, {1, 5, 2, 2}, {1, 5, 1, 2}};
  Critic c({Id("T298")}, {}, {}, PLAYER, [&actions](ContentHarness& h) {
    // Cleared first, so that the loadout holds these four in exactly this order, on which the
    // outcome of a tie depends.
    h.loadout.clear();
    for (const Cooling& action : actions) {
      h.action(action.id).category = action.category;
      h.loadout.push_back(action.id);
    }
  });
  cool(c, PLAYER, actions);
  for (const std::vector<int64_t>& expected : after) {
    c.critical();
    for (size_t i = 0; i < actions.size(); ++i)
      EXPECT_EQ(cooldown(c, PLAYER, actions[i].id), expected[i]) << i;
  }
  EXPECT_TRUE(checkpoint_round_trips(c.h.engine()));
}

TEST(CriticalCommon, T298WithNoAttackActionCoolingDownDoesNothing) {
  Critic c({Id("T298")}, {}, {}, PLAYER, [](ContentHarness& h) {
    h.action(Id("test.spell")).category = Category::MAGIC;
    // Strike is an attack action but has no cooldown running, and the one action that cools down
    // is a spell, so there is nothing for the critical to cut.
    h.loadout = {ContentHarness::STRIKE, Id("test.spell")};
  });
  cool(c, PLAYER, {{Id("test.spell"), Category::MAGIC, 4}});
  c.critical();
  EXPECT_EQ(cooldown(c, PLAYER, Id("test.spell")), 4);
  // Still 0: having no candidate must not push a ready action below zero.
  EXPECT_EQ(cooldown(c, PLAYER, ContentHarness::STRIKE), 0);
}

// A rival holding T298 cuts its own table; the player's action of the same
// id keeps its cooldown.
TEST(CriticalCommon, T298OfTheEnemyCutsTheEnemysCooldownNeverThePlayers) {
  const Id blade("test.blade");
  Critic c({Id("T298")}, {}, {}, ENEMY, [&blade](ContentHarness& h) {
    h.action(blade);
    h.loadout = {blade};
    h.enemy_actions = {blade};
  });
  // Both tables start at 3 for the same id, so a cut in the wrong one, or in both, would show.
  cool(c, PLAYER, {{blade, Category::ATTACK, 3}});
  cool(c, ENEMY, {{blade, Category::ATTACK, 3}});
  c.critical();
  EXPECT_EQ(cooldown(c, ENEMY, blade), 2);
  EXPECT_EQ(cooldown(c, PLAYER, blade), 3);
}

// The action whose hit was critical started its cooldown when it was
// executed, so it is the one cut.
TEST(CriticalCommon, T298CutsTheCooldownTheCriticalActionJustStarted) {
  const Id blade("test.blade");
  auto cooling_blade = [&blade](ContentHarness& h) {
    // With sure off, the action's hit takes part in critical rolls, and the crit chance of 1 given
    // below makes it critical.
    fixtures::SureHitAction& action = h.action(blade, 10);
    action.sure = false;
    action.cooldown_turns = 3;
    h.loadout = {blade};
  };
  Critic c({Id("T298")}, {}, {{"crit_chance", 1.0}}, PLAYER, cooling_blade);
  // The same battle without T298 is the yardstick. Comparing the two after one spin isolates the
  // single turn T298 cuts, whatever the spin itself does to a fresh cooldown of 3.
  Critic plain({}, {}, {{"crit_chance", 1.0}}, PLAYER, cooling_blade);
  c.h.spin();
  plain.h.spin();
  ASSERT_FALSE(c.h.facts(GameFact::CRITICAL_RESOLVED).empty());
  // The blade must still be cooling down without the talent; at 0 there would be no turn left for
  // the comparison below to miss.
  EXPECT_GT(cooldown(plain, PLAYER, blade), 0);
  EXPECT_EQ(cooldown(c, PLAYER, blade), cooldown(plain, PLAYER, blade) - 1);
}

TEST(CriticalCommon, EachStandingTermComesWithItsTalentAndGoesWithIt) {
  const struct {
    Id talent;
    const char* stat;
    double term;
  } cases[] = {
      {Id("T71"), "crit_chance", 0.05},         {Id("T296"), "crit_chance", 0.03},
      {Id("T297"), "purchase_discount", 0.05},  {Id("T298"), "crit_multiplier", 0.2},
      {Id("T101"), "crit_chance", 0.07},        {Id("T102"), "crit_multiplier", 0.3},
      {Id("T104"), "crit_chance", 0.06},        {Id("T105"), "crit_chance", 0.10},
      {Id("T105"), "physical_lifesteal", 0.03}, {Id("T105"), "magical_lifesteal", 0.03},
      {Id("T299"), "hp_max_growth", 30},        {Id("T304"), "luck", 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.talent.str()) + " " + k.stat);
    // Begins without talents, so the first reading is the harness's own value and the difference
    // after the acquisition is the talent's term alone. T105 appears three times because it
    // carries three such terms.
    Critic c({});
    const double before = c.stat(k.stat);
    c.h.acquire(k.talent);
    EXPECT_NEAR(c.stat(k.stat) - before, k.term, 1e-12);
    c.lose(k.talent);
    // The value must come back after the removal, which tells a term that stands while the talent
    // is held from a permanent growth.
    EXPECT_NEAR(c.stat(k.stat), before, 1e-12);
  }
}

// The sure criticals of T100 and T102 are statuses of one charge each.
TEST(CriticalCommon, T100MarksADodgeOfAnothersAttackOnly) {
  // The mark is read from the status that T100 puts on its owner, so no critical has to be rolled
  // to see whether a dodge counted.
  const Id dodged_critical("status.talent.after_dodge_critical");
  const struct {
    const char* name;
    Dict data;
    bool marked;
  } cases[] = {
      {"the enemy's attack dodged", Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"evaded", true}}, true},
      {"the enemy's attack that hit", Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"evaded", false}},
       false},
      {"the enemy's attack cancelled",
       Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"evaded", false}, {"cancelled", true}}, false},
      {"its own attack on itself dodged", Dict{{"actor_id", PLAYER}, {"target_id", PLAYER}, {"evaded", true}},
       false},
      {"the enemy dodging the owner", Dict{{"actor_id", PLAYER}, {"target_id", ENEMY}, {"evaded", true}},
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Critic c({Id("T100")});
    c.h.tell(GameFact::ATTACK_RESOLVED, k.data);
    // Told a second time on purpose: a second dodge must leave one status, not two, and the
    // unmarked rows must stay at none.
    c.h.tell(GameFact::ATTACK_RESOLVED, k.data);
    EXPECT_EQ(c.h.statuses(PLAYER, dodged_critical).size(), k.marked ? 1u : 0u);
  }
}

// Across a battle's end, until the owner's next attack action, whose first
// attack is then critical.
TEST(CriticalCommon, T100SureCriticalWaitsForTheNextAttackAction) {
  const Id dodged_critical("status.talent.after_dodge_critical");
  // A crit chance of 0 leaves the sure critical as the only one possible, and a loadout of the
  // idle action alone gives a first spin without an attack.
  Critic c({Id("T100")}, {}, {{"crit_chance", 0}}, PLAYER,
           [](ContentHarness& h) { h.loadout = {ContentHarness::IDLE}; });
  c.h.tell(GameFact::ATTACK_RESOLVED, Dict{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"evaded", true}});
  EXPECT_TRUE(checkpoint_round_trips(c.h.engine()));
  c.h.win();
  c.h.put_away_draw();
  c.h.rematch();
  // The first spin of the new battle lands on the idle action. The status has come through the
  // victory and must come through this spin as well, since only an attack action spends it.
  c.h.spin();
  ASSERT_NE(c.h.status(PLAYER, dodged_critical), nullptr);
  c.h.land(ContentHarness::SWING);
  // The swing spends the charge: one critical in this spin, no status after it, and none in the
  // spin that follows.
  c.h.spin();
  EXPECT_EQ(c.h.facts(GameFact::CRITICAL_RESOLVED).size(), 1u);
  EXPECT_EQ(c.h.status(PLAYER, dodged_critical), nullptr);
  c.h.spin();
  EXPECT_TRUE(c.h.facts(GameFact::CRITICAL_RESOLVED).empty());
}

TEST(CriticalCommon, T102GrowsByEachItemUsedUpAndKeepsOneSureCritical) {
  const Id drink_critical("status.talent.test_potion_critical");
  Critic c({Id("T102")}, {{CRITICAL_TAG, 1}});
  const double mp_max = c.stat("mp_max");
  // The enemy's item must neither grow the owner nor mark it; mp_max was read before this, so
  // growth from it would upset the sums below.
  c.h.tell(GameFact::ITEM_CONSUMED, Dict{{"actor_id", ENEMY}, {"quantity", 1}});
  EXPECT_EQ(c.h.status(PLAYER, drink_critical), nullptr);
  // 10 × C = 2 for each of two, then one more.
  c.h.tell(GameFact::ITEM_CONSUMED, Dict{{"actor_id", PLAYER}, {"quantity", 2}});
  EXPECT_DOUBLE_EQ(c.stat("mp_max"), mp_max + 40);
  EXPECT_TRUE(checkpoint_round_trips(c.h.engine()));
  c.h.tell(GameFact::ITEM_CONSUMED, Dict{{"actor_id", PLAYER}, {"quantity", 1}});
  EXPECT_DOUBLE_EQ(c.stat("mp_max"), mp_max + 60);
  // The growth follows the quantity, three items for 60, while the sure critical stays a single
  // status over both facts.
  EXPECT_EQ(c.h.statuses(PLAYER, drink_critical).size(), 1u);
}

// Any next action spends it; only an attack or a spell gets the critical.
TEST(CriticalCommon, T102SureCriticalIsSpentByTheNextActionOfAnyCategory) {
  const Id drink_critical("status.talent.test_potion_critical");
  // The defense row tells spending apart from profiting: its action hits too, yet no critical
  // follows and the status is gone all the same.
  const struct {
    Category category;
    bool critical;
  } cases[] = {{Category::ATTACK, true}, {Category::MAGIC, true}, {Category::DEFENSE, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(ActionDefinition::category_name(k.category).str());
    const Id next("test.next");
    Critic c({Id("T102")}, {}, {{"crit_chance", 0}}, PLAYER, [&](ContentHarness& h) {
      fixtures::SureHitAction& action = h.action(next, 10);
      action.category = k.category;
      // Off, so that the hit may be critical at all. With a crit chance of 0, a critical in the
      // attack and magic rows can come only from the status.
      action.sure = false;
    });
    c.h.tell(GameFact::ITEM_CONSUMED, Dict{{"actor_id", PLAYER}, {"quantity", 1}});
    c.h.land(next);
    c.h.spin();
    EXPECT_EQ(c.h.facts(GameFact::CRITICAL_RESOLVED).size(), k.critical ? 1u : 0u);
    EXPECT_EQ(c.h.status(PLAYER, drink_critical), nullptr);
  }
}

// Hits of an action that may be dodged, out of forty, against an actor that always dodges.
int hits_through_dodges(bool holds, bool owners_attack, bool normal) {
  const Id attack("test.attack");
  const Id attacker = owners_attack ? PLAYER : ENEMY;
  // The player's evade chance is 0 when it attacks and 1 when it is attacked. Together with the
  // side set up below, the target dodges whatever can be dodged, so each hit counted was made
  // unavoidable.
  Critic c({}, {}, {{"evade_chance", owners_attack ? 0.0 : 1.0}}, PLAYER, [&](ContentHarness& h) {
    fixtures::SureHitAction& action = h.action(attack, 1);
    action.sure = false;
    action.normal_attack = normal;
    (owners_attack ? h.loadout : h.enemy_actions) = {attack};
    (owners_attack ? h.enemy_stats : h.player_stats).set(Id("evade_chance"), 1.0);
  });
  // T101 is always the player's, also when the enemy attacks, because it works on normal attacks
  // in both directions.
  if (holds) c.h.acquire(Id("T101"));
  int hits = 0;
  for (int spin = 0; spin < 40; ++spin) {
    c.h.spin();
    // The facts are those of the last spin, so they are added up spin by spin; filtering by
    // attacker leaves out what the other side does meanwhile.
    for (const FactRef& fact : c.h.facts(GameFact::ATTACK_RESOLVED))
      if (fact->subject.is_from(attacker) && fact->attack().hit()) ++hits;
  }
  return hits;
}

TEST(CriticalCommon, T101MakesHalfOfAllNormalAttacksUnavoidable) {
  const struct {
    const char* name;
    bool holds, owners_attack, normal;
    // Half of forty is 20 with a standard deviation of about 3.2, so 10 to 30 leaves some three
    // deviations on either side. Where nothing makes the attack unavoidable, not one hit may land.
    int least, most;
  } cases[] = {
      {"the owner's normal attacks", true, true, true, 10, 30},
      {"the opponent's normal attacks on the owner", true, false, true, 10, 30},
      {"the owner's other attacks", true, true, false, 0, 0},
      {"normal attacks without it", false, true, true, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const int hits = hits_through_dodges(k.holds, k.owners_attack, k.normal);
    EXPECT_GE(hits, k.least);
    EXPECT_LE(hits, k.most);
  }
}

// Counted after its own acquisition, so it counts once in each tag.
TEST(CriticalCommon, T103GrowsOnceAndLeaves) {
  // The threshold is 3 in both tags, T103 included: 2 and 2 others make 3 and 3 and earn the extra
  // 6%, while 1 and 2 make 2 and 3 and earn nothing more.
  const struct {
    int critical, evasion;
    double crit_chance;
  } cases[] = {{2, 2, 0.06}, {1, 2, 0}, {2, 1, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.critical) + " other critical, " + std::to_string(k.evasion) +
                 " other evasion");
    Critic c({}, {{CRITICAL_TAG, k.critical}, {EVASION_TAG, k.evasion}});
    const double agility_growth = c.stat("agility_growth");
    const double evade_chance = c.stat("evade_chance");
    const double crit_chance = c.stat("crit_chance");
    c.h.acquire(Id("T103"));
    // The instance is already gone, so the gains checked below are permanent ones and not terms of
    // a talent still held.
    EXPECT_EQ(c.held(Id("T103")), nullptr);
    EXPECT_NEAR(c.stat("agility_growth") - agility_growth, 1, 1e-12);
    EXPECT_NEAR(c.stat("evade_chance") - evade_chance, 0.06, 1e-12);
    EXPECT_NEAR(c.stat("crit_chance") - crit_chance, k.crit_chance, 1e-12);
    EXPECT_TRUE(checkpoint_round_trips(c.h.engine()));
  }
  // The limit and the free slot are properties of the definition, read from the registry without
  // acquiring the talent.
  Critic holder({});
  const ContentDefinition* row = holder.h.engine().registry.find(Id("T103"));
  EXPECT_EQ(row->acquisition_limit, 1);
  EXPECT_FALSE(row->occupies_talent_slot);
}

TEST(CriticalCommon, T299BlockGrowsTheCriticalMultiplierUntilTheBattleEnds) {
  const Id ironheart("status.talent.ironheart_block");
  Critic c({Id("T299")}, {{GUARD_TAG, 1}}, {{"physical_block_flat", 0}});
  // Read at a block of 0, when the term from block adds nothing, so the later difference is that
  // term alone: two criticals give 2 × 2 = 4 block, and 4 × 0.5% is 2%.
  const double multiplier = c.stat("crit_multiplier");
  c.critical();
  c.critical();
  EXPECT_EQ(c.h.statuses(PLAYER, ironheart).size(), 1u);
  EXPECT_DOUBLE_EQ(c.stat("physical_block_flat"), 4);
  EXPECT_NEAR(c.stat("crit_multiplier") - multiplier, 0.005 * 4, 1e-12);
  // The block lives in the status, so the battle's end takes it away, and the multiplier that was
  // computed from it falls back too.
  c.h.win();
  EXPECT_EQ(c.h.status(PLAYER, ironheart), nullptr);
  EXPECT_NEAR(c.stat("crit_multiplier"), multiplier, 1e-12);
}

TEST(CriticalCommon, T300AddsExperienceOnlyForKillsByHitsThatWereNotCritical) {
  // A kill can be described in two ways, by kill with kill_critical or by killed with critical,
  // and both must be understood. Without either, a quarter is not added, though nothing there says
  // critical.
  const struct {
    const char* name;
    Dict causal;
    double gained;
  } cases[] = {
      {"a kill by a hit that was not critical", Dict{{"kill", true}, {"kill_critical", false}}, 12.5},
      {"a kill by a critical hit", Dict{{"kill", true}, {"kill_critical", true}}, 10},
      {"an answer to a fact of a kill, not critical", Dict{{"killed", true}, {"critical", false}}, 12.5},
      {"experience of another origin", Dict{}, 10},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Critic c({Id("T300")});
    const double before = c.h.engine().state.experience;
    EffectRef experience = RuleEffect::experience(10);
    experience->actor_id = PLAYER;
    // The cause is written into the effect by hand, standing for the kill that would have led to
    // this experience. Ten points then become 10 × 1.25 = 12.5.
    experience->causal = k.causal;
    c.h.run({experience});
    EXPECT_DOUBLE_EQ(c.h.engine().state.experience - before, k.gained);
  }
}

TEST(CriticalCommon, T300RaisesGrowthWhileTheCriticalChanceIsBelowAQuarter) {
  // The tag count includes T300: 10 × (1 + 20% + 2% × 1) = 12.2, and with one more knowledge
  // talent 12.4. The limit is strict, so 0.2499 still counts as below and exactly 0.25 does not.
  const struct {
    double crit_chance;
    int knowledge;  // besides its own
    double growth;
  } cases[] = {{0.2, 0, 12.2}, {0.2, 1, 12.4}, {0.2499, 0, 12.2}, {0.25, 0, 10}, {0.4, 0, 10}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.crit_chance);
    Critic c({Id("T300")}, {{Id("knowledge"), k.knowledge}},
             {{"crit_chance", k.crit_chance},
              {"strength_growth", 10},
              {"agility_growth", 10},
              {"intelligence_growth", 10}});
    for (const char* growth : {"strength_growth", "agility_growth", "intelligence_growth"})
      EXPECT_NEAR(c.stat(growth), k.growth, 1e-9) << growth;
  }
}

TEST(CriticalCommon, T304LuckRaisesTheCriticalMultiplierAndTheChanceOfMore) {
  // T304 adds one luck itself, so 4 becomes 5 and gives 5 × 4% = 0.2. At -4 the term stops at 0
  // and does not lower the multiplier.
  const struct {
    const char* name;
    double luck;  // beside its own
    double multiplier;
  } terms[] = {{"luck 5", 4, 0.2}, {"luck 0", -1, 0}, {"luck -4", -5, 0}};
  for (const auto& k : terms) {
    SCOPED_TRACE(k.name);
    Critic c({}, {}, {{"luck", k.luck}});
    const double multiplier = c.stat("crit_multiplier");
    c.h.acquire(Id("T304"));
    EXPECT_NEAR(c.stat("crit_multiplier") - multiplier, k.multiplier, 1e-12);
  }
  const struct {
    const char* name;
    double luck;  // beside its own
    // The chance at which the rigged draw is to win or lose. At luck 0 it equals the talent's own
    // 10%; at luck -10 that chance is 0, and even a draw that would win at 0.001 must fail.
    double chance;
    bool won;
  } rolls[] = {{"luck 0, won", -1, 0.10, true},
               {"luck 0, lost", -1, 0.10, false},
               {"luck -10 never grows, the lowest draw", -11, 0.001, true}};
  for (const auto& k : rolls) {
    SCOPED_TRACE(k.name);
    Critic c({Id("T304")}, {}, {{"luck", k.luck}});
    // Read with the talent held, so this is the luck including its +1, the value that enters the
    // chance.
    const double luck = c.stat("luck");
    // Replaced after the setup, so that the critical's roll is the one that takes the rigged draw.
    c.h.engine().rng = fixtures::rigged_rolls({{k.chance, k.won}});
    c.critical();
    EXPECT_DOUBLE_EQ(c.stat("luck"), luck + (k.won && luck > -10 ? 1 : 0));
  }
}

TEST(CriticalCommon, EachShowsItsNumbersInItsLines) {
  Critic c({});
  // The lines belong to the definitions, so they show the formulas and not values worked out for
  // an owner, and no talent has to be held.
  const ContentRegistry& registry = c.h.engine().registry;
  const std::pair<const char*, std::vector<std::string>> expected[] = {
      {"T71", {"1. 暴击率+5%。", "2. 攻击行动每次暴击，敏捷永久+会心天赋数。"}},
      {"T296", {"1. 暴击率+3%。", "2. 攻击行动每次暴击，触发一次会心检定，几率（3%+0.5%×会心天赋数）。"}},
      {"T297", {"1. 购买折扣+5%。", "2. 攻击行动每次暴击，获得金币，数量为会心天赋数。"}},
      {"T298",
       {"1. 暴击倍率+20%。",
        "2. 攻击行动每次暴击，自己剩余冷却最长的攻击行动冷却减少1转；一样长时取轮盘上靠前的一个。"}},
      {"T101",
       {"1. 暴击率+7%。", "2. 带有普通攻击效果的一击每次暴击，ATK永久+（2×会心天赋数）。",
        "3. 自己的普通攻击，以及对手打向自己的普通攻击，每次有50%几率无法闪避。"}},
      {"T102",
       {"1. 暴击倍率+30%。", "2. 每用完一件物品，MP上限永久+（10×会心天赋数）。",
        "3. "
        "用完物品后，下一次行动若是攻击或魔法，其第一击若命中，必定暴击；别的行动也会用掉它。跨越战斗保留，"
        "不叠加。"}},
      {"T103",
       {"1. 获得时，敏捷成长永久+1，闪避率永久+6%。",
        "2. 获得时会心天赋数与闪避天赋数都达到3（含本天赋），暴击率再永久+6%。",
        "3. 随后本天赋消失，不占天赋栏位，每次旅途只能获得一次。"}},
      {"T104", {"1. 暴击率+6%。", "2. 攻击行动每次暴击，回复已损失HP的（5%+1%×鲜血天赋数）。"}},
      {"T105",
       {"1. 暴击率+10%，物理吸血与魔法吸血各+3%。",
        "2. HP不高于HP上限的50%时，攻击行动每次暴击，力量永久+鲜血天赋数。"}},
      {"T299",
       {"1. HP上限成长+30。", "2. 攻击行动每次暴击，获得「铁心」：物理固定格挡+守护天赋数，本场战斗内叠加。",
        "3. 每点物理固定格挡使暴击倍率+0.5%。"}},
      {"T300",
       {"1. 由非暴击的一击击杀敌人时，获得的经验+25%；暴击击杀与其他来源的经验不加。",
        "2. 暴击率低于25%时，力量成长、敏捷成长与智力成长各提高（20%+2%×求知天赋数）。"}},
      {"T304",
       {"1. 幸运+1。", "2. 攻击行动每次暴击，有（10%+1%幸运）几率使幸运永久+1。",
        "3. 每点正的幸运使暴击倍率+4%。"}},
  };
  // Whole lists are compared, so a line too many, too few or out of order fails as well as a
  // changed number.
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
}

}  // namespace
}  // namespace wf
