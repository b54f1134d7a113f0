// The ordinary characters' mechanisms in real battles: each character a
// standing rule source of the player beside the harness's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/characters/character_fixture.h"
#include "engine/luck_rules.h"
#include "model/definitions/enemy_definition.h"
#include "session/game_command.h"
#include "support/content_ids.h"

namespace wf {
namespace {

using characters_test::CharacterBattle;
using namespace fixtures::harness;
using items_test::publish;

using content_ids::TRAVELER;

const Id APPRENTICE("character.apprentice"), RANGER("character.ranger"), GHOUL("character.ghoul"),
    LIVING_ARMOR("character.living_armor"), CLOCKMAKER("character.clockmaker"), GAMBLER("character.gambler"),
    FATE_USURPER("character.fate_usurper");

// What the last command's recoveries of the resource with that reason gave the actor.
double recovered(const ContentHarness& h, Id actor, const char* resource, const char* reason) {
  // The sum stays 0 when no recovery matches, so a missing recovery shows as a plain mismatch in
  // the caller's expectation. All three of actor, resource and reason must agree for an amount to
  // count.
  double sum = 0;
  for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED)) {
    const ResourceFactView& got = fact->resource_result();
    if (got.is_to(actor) && got.resource() == Id(resource) && got.reason() == Id(reason)) sum += got.actual();
  }
  return sum;
}

// --- traveler ---

TEST(TravelerMechanics, EveryStepGivesExperienceAndEveryClearedStageRoom) {
  // Experience is compared as a difference because the run may already hold some. Two steps give
  // 60, so one step is worth 30.
  CharacterBattle c(TRAVELER);
  const double before = c.h.engine().state.total_experience;
  publish(c.h, GameFact::ADVANCED);
  publish(c.h, GameFact::ADVANCED);
  EXPECT_DOUBLE_EQ(c.h.engine().state.total_experience - before, 60);

  // The slot baselines are read after the steps, just before the clears. Two cleared stages add 2
  // to each stat, one per clear, which also shows that the growth adds up instead of being granted
  // once.
  const double slots = c.value("inventory_slots"), talents = c.value("talent_slots");
  publish(c.h, GameFact::STAGE_CLEARED);
  publish(c.h, GameFact::STAGE_CLEARED);
  EXPECT_DOUBLE_EQ(c.value("inventory_slots") - slots, 2);
  EXPECT_DOUBLE_EQ(c.value("talent_slots") - talents, 2);
}

// The step's experience is a reward, not a kill: the ranger's kill bonus leaves it alone.
TEST(TravelerMechanics, StepExperienceTakesNoKillBonus) {
  CharacterBattle c(TRAVELER);
  // The ranger joins after the battle has begun, so the rebuild is needed for its rules to count.
  // One step still gives the traveler's 30; with half again on top it would be 45.
  c.h.fixture().own(RANGER);
  c.h.engine().rebuild();
  const double before = c.h.engine().state.total_experience;
  publish(c.h, GameFact::ADVANCED);
  EXPECT_DOUBLE_EQ(c.h.engine().state.total_experience - before, 30);
}

// --- apprentice ---

TEST(ApprenticeMechanics, EachOwnSpinRecoversOnePercentOfMaximumMp) {
  CharacterBattle c(APPRENTICE, {{"mp_max", 1000}});
  // The enemy gets an idle action so that the MP read below changes through the player's own spin
  // alone.
  c.h.enemy_actions = {ContentHarness::WAIT};
  c.player().mp = 0;
  c.use(ContentHarness::WAIT);  // the enemy's action follows: it gives nothing
  EXPECT_DOUBLE_EQ(recovered(c.h, PLAYER, "mp", "spin_regeneration"), 10);
  // One recovery fact in the whole command proves that the enemy's action brought no second one.
  // The sum above could not show this, since it skips facts with another actor or reason.
  EXPECT_EQ(c.h.facts(GameFact::RESOURCE_RECOVERED).size(), 1u);
  EXPECT_DOUBLE_EQ(c.player().mp, 10);
}

// The doubling covers magic alone. The spell's 40 MP becomes 80 and its hit of 100 becomes 200,
// while the ordinary attack used afterwards still lands for 100.
TEST(ApprenticeMechanics, MagicCostsAndDealsTwice) {
  CharacterBattle c(APPRENTICE, {{"mp_max", 1000}});
  c.player().mp = 1000;
  c.use(Id("test.magic"));  // 40 MP, a magical hit of the ATK
  EXPECT_EQ(c.h.hits_on(ENEMY), std::vector<double>{200});
  EXPECT_DOUBLE_EQ(c.player().mp, 1000 - 80 + 10);  // the spin's 1 % of 1000 after the payment
  c.use(Id("test.attack"));
  EXPECT_EQ(c.h.hits_on(ENEMY), std::vector<double>{100});
}

// Growth is one percent of the enemy's maximum MP, not the player's: 500 gives 5. Winning is not
// enough, as the subdued enemy shows; the kill flag must be set too.
TEST(ApprenticeMechanics, OnlyAKillGrowsMaximumMpByOnePercentOfTheEnemys) {
  struct Case {
    const char* name;
    Dict ended;
    double growth;
  };
  for (const Case& t : {Case{"a kill", {{"winner", "player"}, {"kill", true}}, 5},
                        Case{"a subdued enemy", {{"winner", "player"}, {"kill", false}}, 0},
                        Case{"a defeat", {{"winner", "enemy"}, {"kill", false}}, 0}}) {
    SCOPED_TRACE(t.name);
    // A fresh battle for each case keeps the growth of one from reaching the next.
    CharacterBattle c(APPRENTICE);
    c.set_base(ENEMY, "mp_max", 500);
    const double before = c.value("mp_max");
    publish(c.h, GameFact::BATTLE_ENDED, t.ended);
    EXPECT_DOUBLE_EQ(c.value("mp_max") - before, t.growth);
  }
  // The cases above publish a handmade battle end. Here the harness wins a battle, so the fact
  // comes from the engine itself and must carry the kill flag for 1 % of 300, which is 3, to
  // arrive.
  CharacterBattle won(APPRENTICE);
  won.set_base(ENEMY, "mp_max", 300);
  const double before = won.value("mp_max");
  won.h.win();
  EXPECT_DOUBLE_EQ(won.value("mp_max") - before, 3);
}

// --- ranger ---

// The hits of a sequence of the ranger's attacks: 'C' a critical hit, 'N' a
// plain hit, 'M' a miss.
std::vector<double> ranger_hits(const std::string& sequence) {
  CharacterBattle c(RANGER, {{"crit_multiplier", 1.5}});
  std::vector<double> hits;
  for (char attack : sequence) {
    // Chances of exactly 0 or 1 take luck out of the sequence. A miss keeps the critical chance at
    // 1 and lets the enemy evade, so 'M' is an attack that would have been critical had it landed.
    c.set_base(PLAYER, "crit_chance", attack == 'N' ? 0.0 : 1.0);
    c.set_base(ENEMY, "evade_chance", attack == 'M' ? 1.0 : 0.0);
    c.use(Id("test.attack_crit"));
    const std::vector<double> landed = c.h.hits_on(ENEMY);
    // A miss leaves no hit to read, so it is recorded as 0. That keeps the results in step with
    // the letters: "CMC" gives three entries, not two.
    hits.push_back(landed.empty() ? 0 : landed.front());
  }
  return hits;
}

// A critical hit is 100 x 1.5 = 150, and 300 right after another critical. The third hit of "CCC"
// is again 300, not 600, so the doubling does not compound. A plain hit and a miss both break the
// chain.
TEST(RangerMechanics, ACriticalRightAfterACriticalDoubles) {
  struct Case {
    const char* sequence;
    std::vector<double> hits;
  };
  for (const Case& t : {Case{"CCC", {150, 300, 300}}, Case{"CNC", {150, 100, 150}},
                        Case{"CMC", {150, 0, 150}}, Case{"NCC", {100, 150, 300}}}) {
    SCOPED_TRACE(t.sequence);
    EXPECT_EQ(ranger_hits(t.sequence), t.hits);
  }
}

// The first battle ends on a critical hit. If that were remembered, the first critical of the
// rematch would land for 300 instead of 150.
TEST(RangerMechanics, TheChainStartsAgainWithEveryBattle) {
  CharacterBattle c(RANGER, {{"crit_multiplier", 1.5}, {"crit_chance", 1.0}});
  c.use(Id("test.attack_crit"));
  c.h.win();
  c.h.rematch();
  c.use(Id("test.attack_crit"));
  EXPECT_EQ(c.h.hits_on(ENEMY), std::vector<double>{150});
}

TEST(RangerMechanics, KillRewardsPayHalfAgainOtherGainsDoNot) {
  // The prey is defined through the fixture's setup hook because it must exist before the battle
  // against it begins. It borrows the harness enemy's stats and adds a known reward of 100 gold.
  auto prey = [](ContentHarness& h) {
    auto& enemy = h.fixture().content.define<EnemyDefinition>("test.prey");
    enemy.base_stats = h.enemy_stats;
    enemy.actions = {ContentHarness::WAIT};
    enemy.reward_gold = 100;
  };
  CharacterBattle c(RANGER, {}, Id("test.prey"), prey);
  const double before = c.h.engine().state.gold();
  c.h.win();
  // The reward may be waiting to be claimed, so it is collected before the gold is compared. The
  // command is sent only when something is pending.
  if (!c.h.engine().state.battle.pending_rewards.empty()) c.h.command(GameCommand::make("claim_battle"));
  EXPECT_DOUBLE_EQ(c.h.engine().state.gold() - before, 150);
  // This baseline is taken after the victory so that the kill's own experience stays out of it.
  // The gold below is still measured from before the battle: 150 from the kill plus a plain 100
  // makes 250.
  const double experience = c.h.engine().state.total_experience;
  c.run_as_player({RuleEffect::gold(100), RuleEffect::experience(100)});
  EXPECT_DOUBLE_EQ(c.h.engine().state.gold() - before, 250);
  EXPECT_DOUBLE_EQ(c.h.engine().state.total_experience - experience, 100);
}

// --- ghoul ---

void lose_hp(ContentHarness& h, double amount) {
  // A LOSE request lowers HP without being an attack. The ghoul's rules tell the two apart: this
  // loss is neither doubled nor able to kill.
  ResourceRequest loss(amount, Id("hp"), PLAYER);
  loss.operation = ResourceRequest::Operation::LOSE;
  h.run({RuleEffect::resource_change(loss)});
}

TEST(GhoulMechanics, DeathWaitsForTheNextRound) {
  CharacterBattle c(GHOUL);
  // From 70 HP the doubled hit leads to -30 and opens the grace. In the same round another hit
  // takes 20 and the loss takes its bare 500, ending at -550 with the ghoul still alive.
  c.player().hp = 70;
  c.h.attack(ENEMY, PLAYER, sure_attack(50));  // doubled: 100
  EXPECT_DOUBLE_EQ(c.player().hp, -30);
  EXPECT_TRUE(c.player().alive);
  c.h.attack(ENEMY, PLAYER, sure_attack(10));  // the same round
  lose_hp(c.h, 500);                           // not damage: never kills
  EXPECT_TRUE(c.player().alive);
  EXPECT_DOUBLE_EQ(c.player().hp, -30 - 20 - 500);

  // Beginning a new chain on the clock is what makes the next round here. The small loss comes
  // first to show that the new round alone does not kill; the next damage does, however slight.
  c.h.engine().state.clock.begin(GameClock::Unit::CHAIN);
  lose_hp(c.h, 5);
  EXPECT_TRUE(c.player().alive) << "a loss that is not damage never kills";
  c.h.attack(ENEMY, PLAYER, sure_attack(1));
  EXPECT_FALSE(c.player().alive);
}

// The hit takes 40 and leaves -30, then the recovery of 100 brings HP to 70. The grace must be
// cleared as well, not merely hidden behind positive HP.
TEST(GhoulMechanics, ARecoveryAboveZeroEndsTheGrace) {
  CharacterBattle c(GHOUL);
  c.player().hp = 10;
  c.h.attack(ENEMY, PLAYER, sure_attack(20));
  c.h.run({RuleEffect::resource_change(ResourceRequest(100, Id("hp"), PLAYER))});
  EXPECT_DOUBLE_EQ(c.player().hp, 70);
  EXPECT_TRUE(c.player().death_grace.empty());
}

TEST(GhoulMechanics, AVictoryBelowZeroFeedsItBackToOneHp) {
  struct Case {
    double hp_before;
    double hp_after;
  };
  // Zero counts as fallen and is raised to 1 like -30 is, while 40 is left untouched, so the
  // feeding is no general healing after a victory.
  for (const Case& t : {Case{-30, 1}, Case{0, 1}, Case{40, 40}}) {
    SCOPED_TRACE(t.hp_before);
    CharacterBattle c(GHOUL);
    // The HP is reached by a real hit, not set directly, so the ghoul enters its grace the way it
    // does in play. The hit of 50 is doubled, hence the 100 added beforehand.
    c.player().hp = t.hp_before + 100;
    c.h.attack(ENEMY, PLAYER, sure_attack(50));
    ASSERT_DOUBLE_EQ(c.player().hp, t.hp_before);
    c.h.win();
    EXPECT_DOUBLE_EQ(c.player().hp, t.hp_after);
    EXPECT_TRUE(c.player().alive);
  }
}

TEST(GhoulMechanics, ItDealsAndTakesDoubleDamage) {
  CharacterBattle c(GHOUL);
  c.use(Id("test.attack"));
  EXPECT_EQ(c.h.hits_on(ENEMY), std::vector<double>{200});
  c.h.attack(ENEMY, PLAYER, sure_attack(30));
  EXPECT_EQ(c.h.hits_on(PLAYER), std::vector<double>{60});
}

// --- living armor ---

// The living armor outside battle, with the item in its inventory.
struct ArmorAtRest {
  ContentHarness h;
  std::shared_ptr<CommandTable> commands = CommandTable::standard();
  // The short bow takes one slot, so 1 leaves the armor no free slot and 2 leaves it one. The
  // stats and the bow must be set before start; the character is added afterwards and needs its
  // own rebuild.
  explicit ArmorAtRest(double equipment_slots) {
    characters_test::add_characters(h.fixture().content);
    h.player_stats.set("inventory_slots", 6);
    h.player_stats.set("equipment_slots", equipment_slots);
    h.equipment = {Id("item.travel_short_bow")};  // one slot taken
    h.start();
    h.fixture().own(LIVING_ARMOR);
    h.engine().rebuild();
  }
  // Owning the item is not enough: its uid must also enter the inventory order. As the state is
  // edited by hand, the holdings are renewed and then rebuilt before the uid is returned.
  std::string carry(Id item) {
    InstanceRef carried = h.fixture().own(item);
    h.engine().state.item_order.push_back(carried->uid);
    h.engine().state.renew_holdings(PLAYER);
    h.engine().rebuild();
    return carried->uid;
  }
  Err equip(const std::string& uid) {
    const Err code =
        GameCommand::execute(h.engine(), GameCommand::make("equip", {uid, true}), *commands).error;
    // The command's error is kept first, then the fixture runs, so that whatever the command set
    // going is finished before the test looks at the item or the stats.
    h.fixture().run();
    return code;
  }
  // The pointer is borrowed from the state and is null once the item is gone. The test of eaten
  // armour relies on that null.
  const ContentInstance* find(const std::string& uid) {
    for (const InstanceRef& instance : h.engine().state.instances)
      if (instance->uid == uid) return instance.get();
    return nullptr;
  }
};

TEST(LivingArmorMechanics, WeaponsAreRefusedArmourIsEatenAccessoriesNeedASlot) {
  ArmorAtRest full(1);
  const std::string sword = full.carry(Id("item.travel_iron_sword"));
  EXPECT_EQ(full.equip(sword), Err::NO_ROOM);
  EXPECT_FALSE(full.find(sword)->equipped);

  // Both stats are read before the shell is carried. Its 8 armor and 20 maximum HP must remain
  // after the item itself has left the inventory.
  const double armor = full.h.stat(PLAYER, Id("armor"));
  const double hp_max = full.h.stat(PLAYER, Id("hp_max"));
  const std::string shell = full.carry(Id("item.living_armor_shell"));
  EXPECT_EQ(full.equip(shell), Err::OK);  // no free slot needed
  EXPECT_EQ(full.find(shell), nullptr);
  EXPECT_DOUBLE_EQ(full.h.stat(PLAYER, Id("armor")), armor + 8);
  EXPECT_DOUBLE_EQ(full.h.stat(PLAYER, Id("hp_max")), hp_max + 20);

  const std::string watch = full.carry(Id("item.clockmaker_watch"));
  EXPECT_EQ(full.equip(watch), Err::NO_ROOM);
  // The same accessory is tried again with one slot free, which separates the lack of room from a
  // refusal of accessories as such.
  ArmorAtRest room(2);
  const std::string worn = room.carry(Id("item.clockmaker_watch"));
  EXPECT_EQ(room.equip(worn), Err::OK);
  EXPECT_TRUE(room.find(worn)->equipped);
}

TEST(LivingArmorMechanics, EveryPointOfArmourIsAPointOfAtk) {
  CharacterBattle c(LIVING_ARMOR, {{"armor", 4}});
  const double atk = c.h.stat(PLAYER, Id("atk"));
  EXPECT_DOUBLE_EQ(atk, 100 + 4);
  // ATK follows the present armour and is not a sum of past changes: replacing 4 with 10 gives
  // 110, not 114.
  c.set_base(PLAYER, "armor", 10);
  EXPECT_DOUBLE_EQ(c.h.stat(PLAYER, Id("atk")), 100 + 10);
}

// --- clockmaker ---

const Id MAGIC_SLOW("test.magic_slow");  // 40 MP, three spins of cooldown

// The clockmaker with 500 MP, its slow spell used once and wound by a landing
// in its cooldown; the chain goes on throughout.
struct WoundClock : CharacterBattle {
  // The first use pays 40 MP and starts the cooldown. The second lands in it, costs nothing and
  // leaves the mark, so tests begin with the next use due to run twice.
  WoundClock() : CharacterBattle(CLOCKMAKER, {{"mp_max", 500}}) {
    player().mp = 500;
    use(MAGIC_SLOW, true);
    use(MAGIC_SLOW, true);
  }
};

TEST(ClockmakerMechanics, ALandingInCooldownWindsTheActionForTwoPaidRuns) {
  CharacterBattle c(CLOCKMAKER, {{"mp_max", 500}});
  c.player().mp = 500;
  const Id slow = MAGIC_SLOW;
  c.use(slow, true);
  EXPECT_EQ(c.h.hits_on(ENEMY).size(), 1u);
  EXPECT_GT(c.h.engine().state.battle.cooldowns.get(slow), 0);

  c.use(slow, true);  // in cooldown: nothing runs, the cooldown is gone
  EXPECT_TRUE(c.h.hits_on(ENEMY).empty());
  EXPECT_EQ(c.h.engine().state.battle.cooldowns.get(slow), 0);
  EXPECT_DOUBLE_EQ(c.player().mp, 500 - 40);

  c.use(slow, true);  // two runs, two payments, then the cooldown
  EXPECT_EQ(c.h.hits_on(ENEMY), (std::vector<double>{100, 100}));
  EXPECT_DOUBLE_EQ(c.player().mp, 500 - 40 - 80);
  EXPECT_GT(c.h.engine().state.battle.cooldowns.get(slow), 0);

  c.use(slow, true);  // the mark was spent: in cooldown again, wound again
  c.use(slow, true);
  EXPECT_EQ(c.h.hits_on(ENEMY).size(), 2u);
}

// A source that would run another action on an idle landing is kept out.
TEST(ClockmakerMechanics, NoOtherSourceTakesOverTheLandingInCooldown) {
  auto substitute = [](ContentHarness& h) {
    h.fixture().scripted("test.substitute", {}, {AdjustmentPhase::SPIN_RESULT}).on_before =
        [](AdjustmentPhase, const AdjustmentContext&) {
          return RuleAdjustments{RuleAdjustment::substitute_action(Id("test.attack"))};
        };
  };
  // The traveler is the control: there the substitute attack does land, once. That proves the
  // source works, so the 0 hits with the clockmaker come from its hold on the landing.
  for (bool clockmaker : {false, true}) {
    SCOPED_TRACE(clockmaker ? "the clockmaker" : "without it");
    CharacterBattle c(clockmaker ? CLOCKMAKER : TRAVELER, {{"mp_max", 500}}, ContentHarness::FOE, substitute);
    c.h.fixture().own(Id("test.attack"));
    c.h.fixture().own(Id("test.substitute"));
    c.h.engine().rebuild();
    c.player().mp = 500;
    c.use(MAGIC_SLOW, true);
    c.use(MAGIC_SLOW, true);
    EXPECT_EQ(c.h.hits_on(ENEMY).size(), clockmaker ? 0u : 1u);
  }
}

TEST(ClockmakerMechanics, WithoutTheSecondPaymentOnlyTheFirstRunHappens) {
  WoundClock c;
  const Id slow = MAGIC_SLOW;
  // 50 MP covers one payment of 40 and leaves 10, too little for the second. The first run stands
  // and the cooldown still begins.
  c.player().mp = 50;
  c.use(slow, true);
  EXPECT_EQ(c.h.hits_on(ENEMY).size(), 1u);
  EXPECT_DOUBLE_EQ(c.player().mp, 10);
  EXPECT_GT(c.h.engine().state.battle.cooldowns.get(slow), 0);
}

// A landing that fails to pay keeps the mark for the next successful use.
TEST(ClockmakerMechanics, AFailedAttemptKeepsTheMarkTheBattleEndDropsIt) {
  WoundClock c;
  const Id slow = MAGIC_SLOW;
  c.player().mp = 0;
  c.use(slow, true);
  EXPECT_TRUE(c.h.hits_on(ENEMY).empty());
  c.player().mp = 500;
  c.use(slow, true);
  EXPECT_EQ(c.h.hits_on(ENEMY).size(), 2u);

  c.use(slow, true);  // wound once more, then the battle ends
  c.h.win();
  c.h.rematch();
  // MP is refilled so that a single hit can only mean the mark is gone, not that the second
  // payment failed.
  c.player().mp = 500;
  c.use(slow, true);
  EXPECT_EQ(c.h.hits_on(ENEMY).size(), 1u);
}

// --- gambler ---

TEST(GamblerMechanics, ACheckMustSucceedTwice) {
  // Luck 4 lifts the base 30 to 34 for a single draw. Needing two successes makes it 0.34 x 0.34,
  // about 11.56 percent.
  CharacterBattle c(GAMBLER, {{"luck", 1}});  // with the innate 3: luck 4
  const LuckResult result = LuckRules::preview(30, Id("test"), c.h.engine(), PLAYER);
  EXPECT_DOUBLE_EQ(result.single_probability, 34);
  EXPECT_NEAR(result.probability, 0.34 * 0.34 * 100, 1e-9);
  EXPECT_EQ(result.required_successes, 2);
}

TEST(GamblerMechanics, LuckGrowsWithWinsMostWithLongShotsAndShrinksWithLosses) {
  struct Case {
    const char* name;
    bool success;
    double single;
    double growth;
  };
  // The long shot starts strictly below 50: exactly 50 grows luck by 1, while 49.5 grows it by 8.
  // A loss costs 1 whatever the odds were.
  for (const Case& t : {Case{"a win", true, 50, 1}, Case{"a long shot", true, 49.5, 8},
                        Case{"a loss", false, 20, -1}, Case{"a likely loss", false, 90, -1}}) {
    SCOPED_TRACE(t.name);
    CharacterBattle c(GAMBLER);
    const double before = c.value("luck");
    publish(c.h, GameFact::LUCK_CHECKED, {{"success", t.success}, {"single_probability", t.single}});
    EXPECT_DOUBLE_EQ(c.value("luck") - before, t.growth);
  }
  // A check by the enemy, won at 10 percent, would be worth 8 to the player's luck if the actor
  // were ignored.
  CharacterBattle other(GAMBLER);
  const double before = other.value("luck");
  publish(other.h, GameFact::LUCK_CHECKED,
          {{"actor_id", "enemy"}, {"success", true}, {"single_probability", 10.0}});
  EXPECT_DOUBLE_EQ(other.value("luck"), before);
}

// The outcome of checks run as effects: a win grants gold, a loss takes HP.
// A long shot needs the luck of the draw: checks run until one lands.
TEST(GamblerMechanics, WinsAndLossesPayDoubleLongShotsTriple) {
  struct Case {
    const char* name;
    double base_percent;
    bool wanted;
    double gold;
  };
  // With luck 4 the base 40 gives a single chance of 44, under the long-shot limit of 50, and
  // losses only lower it. The unwanted outcomes on the way are still checked for their payment.
  for (const Case& t : {Case{"a sure win", 100, true, 2 * 10}, Case{"a sure loss", -200, false, 0},
                        Case{"a long shot that lands", 40, true, 3 * 10}}) {
    SCOPED_TRACE(t.name);
    // The large HP pool outlasts the loop: a hundred losses at 20 each take no more than 2000.
    CharacterBattle c(GAMBLER, {{"luck", 1}, {"hp_max", 100000}});
    c.player().hp = 100000;
    bool landed = false;
    for (int tries = 0; tries < 100 && !landed; ++tries) {
      const double gold = c.h.engine().state.gold(), hp = c.player().hp;
      ResourceRequest loss(10, Id("hp"), PLAYER);
      loss.operation = ResourceRequest::Operation::LOSE;
      c.run_as_player({RuleEffect::luck_check(t.base_percent, Id("test"), {RuleEffect::gold(10, false)},
                                              {RuleEffect::resource_change(loss)})});
      const auto checked = c.h.facts(GameFact::LUCK_CHECKED);
      ASSERT_EQ(checked.size(), 1u);
      const bool success = checked[0]->data.at("success").as_bool();
      EXPECT_DOUBLE_EQ(c.h.engine().state.gold() - gold, success ? t.gold : 0);
      EXPECT_DOUBLE_EQ(hp - c.player().hp, success ? 0 : 2 * 10) << "a loss takes twice";
      // For the sure loss the wanted outcome is failure, so the first failed check ends the loop
      // just as a win does in the other cases.
      landed = success == t.wanted;
    }
    EXPECT_TRUE(landed);
  }
}

// --- fate usurper ---

TEST(FateUsurperMechanics, SlotsNeverLimitTalentsAndDrawsOfferFour) {
  CharacterBattle c(FATE_USURPER);
  // The lifted limit is held as a stat, with 1 meaning on, so it is read the same way as the
  // number of candidates.
  EXPECT_DOUBLE_EQ(c.h.stat(PLAYER, Id("unlimited_talents")), 1);
  EXPECT_DOUBLE_EQ(c.h.stat(PLAYER, Id("draw_candidate_count")), 4);
}

}  // namespace
}  // namespace wf
