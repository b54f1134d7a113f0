// The martial family's rare talents: their terms at the owner's counts, the
// rolls each draws only when its conditions hold and in their order, the
// follow-up hits and their timers across battles, the counts toward their
// statuses, the cooldowns they end on the owner's own table, and removal.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/battle_state.h"
#include "content/kit/item_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_martial/talents_martial.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/definition_table.h"
#include "model/records/adjustment_phase.h"
#include "model/records/content_instance.h"
#include "model/records/cost_plan.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "platform/rng.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/rigged_rolls.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using content::EquipmentRow;
using content::TalentRow;
using Category = ActionDefinition::Category;

// Talents of the test's own that raise a tag count by two.
constexpr TalentRow MARTIAL_TWO{
    .id = "test.talent.martial_two", .contributions = {{content::tag::MARTIAL, 2}}, .drawable = false};
constexpr TalentRow KNOWLEDGE_TWO{
    .id = "test.talent.knowledge_two", .contributions = {{content::tag::KNOWLEDGE, 2}}, .drawable = false};
constexpr TalentRow ROTATION_TWO{
    .id = "test.talent.rotation_two", .contributions = {{content::tag::ROTATION, 2}}, .drawable = false};
// Left out of random grants and sales, so a fighter wears it only when a test puts it on. Its 40
// ATK is the figure that T38 multiplies.
constexpr EquipmentRow BLADE{.id = "test.item.blade",
                             .terms = {content::flat(content::stat::ATK, 40)},
                             .random_grant = false,
                             .random_sale = false};
// Taken from the rows themselves, so an id changed there cannot drift apart from the one the tests
// acquire.
const Id MARTIAL_PLUS(MARTIAL_TWO.id.text), KNOWLEDGE_PLUS(KNOWLEDGE_TWO.id.text),
    ROTATION_PLUS(ROTATION_TWO.id.text), BLADE_ID(BLADE.id.text);

const Id T08("T08"), T154("T154"), T208("T208"), T209("T209"), T210("T210"), T279("T279"), T352("T352"),
    T38("T38"), T253("T253"), T254("T254"), T11("T11");
const Id RAGE_DEALT("status.talent.rage_dealt"), RAGE_TAKEN("status.talent.rage_taken"),
    ONE_SPIN_CRIT("status.talent.one_spin_crit"), SEVENTH_SWORD("status.talent.seventh_sword");
// Actions of the test's own: attacks with a cooldown, a defense, a normal attack.
const Id BLOW("test.martial.blow"), CHOP("test.martial.chop"), STAND("test.martial.stand"),
    JAB("test.martial.jab"), SLASH("test.martial.slash");

// An attack action that costs HP.
struct BloodBlow : fixtures::SureHitAction {
  // The plan is built from nothing, so 50 HP is the whole price whatever the context.
  CostPlan costs(const ActionContext&) const override {
    CostPlan plan;
    plan.add(Id("hp"), 50);
    return plan;
  }
};
const Id BLOOD_BLOW("test.martial.blood_blow");

// A player who holds talents in a battle, to whom facts are told one by one.
struct Fighter {
  // Content, stats and worn items are in place before battle() starts; the talents follow in the
  // order given, which decides who answers a fact first in the T11 and T38 test. The base map is
  // applied last and overrides the three attributes.
  explicit Fighter(std::vector<Id> talents = {}, std::vector<Id> worn = {}, StatMap base = {}) {
    for (const TalentRow* row : {&MARTIAL_TWO, &KNOWLEDGE_TWO, &ROTATION_TWO})
      h.fixture().content.add(DefinitionTable::make_row<content::RowTalent>(*row, nullptr));
    h.fixture().content.add(DefinitionTable::make_row<content::RowEquipment>(BLADE, nullptr));
    // BLOW and CHOP share a base cooldown of 4, so in the T279 cases only their running cooldowns
    // and their loadout order can tell them apart.
    define(BLOW, Category::ATTACK, 4, 100);
    define(CHOP, Category::ATTACK, 4, 100);
    define(STAND, Category::DEFENSE, 0, 0);
    define(JAB, Category::ATTACK, 0, 100).normal_attack = true;
    define(SLASH, Category::ATTACK, 0, 100);
    BloodBlow& blood = h.fixture().content.define<BloodBlow>(BLOOD_BLOW);
    blood.damage = 100;
    blood.category = Category::ATTACK;
    // Three different values, so a result shows which attribute was used. Together they are 60
    // points, which at half a point each account for 30 of the 130 ATK in the cases below.
    h.player_stats.set(Id("strength"), 10);
    h.player_stats.set(Id("agility"), 20);
    h.player_stats.set(Id("intelligence"), 30);
    for (const auto& [stat, value] : base) h.player_stats.set(stat, value);
    h.equipment = std::move(worn);
    h.battle();
    for (Id talent : talents) h.acquire(talent);
  }
  // Returns the definition so that a caller can set further flags on it, as JAB does with
  // normal_attack.
  fixtures::SureHitAction& define(Id id, Category category, int64_t cooldown, double damage) {
    fixtures::SureHitAction& made = h.action(id, damage);
    made.category = category;
    made.cooldown_turns = cooldown;
    return made;
  }
  // The next draws of the run fall below their chances, or not, in order.
  void next_rolls(const std::vector<std::pair<double, bool>>& rolls) {
    // Replaces the generator of the whole run. Call it right before the fact under test, and read
    // the state for draws_since after it, not before.
    h.engine().rng = fixtures::rigged_rolls(rolls);
  }
  // How many draws the run made since the state was read.
  int64_t draws_since(int64_t state) {
    // Sets a second generator to the old state and steps it until it meets the run's present
    // state; the number of steps is the number of draws. The comparison comes before the step, so
    // 0 is a possible answer. From 16 draws on it gives up and returns -1.
    Rng probe(0);
    probe.set_state(state);
    for (int64_t n = 0; n < 16; ++n) {
      if (probe.state() == h.engine().rng.state()) return n;
      probe.random_real();
    }
    return -1;
  }
  void tell(Id kind, Dict data) { h.tell(kind, std::move(data)); }
  const ContentInstance* held(Id talent, Id owner = PLAYER) {
    return h.engine().state.find_owned(owner, talent).get();
  }
  // The talent must be held, since the instance is used without a null check. A key that was never
  // written reads as 0; has_progress tells the two apart.
  double progress(Id talent, const char* key, Id owner = PLAYER) {
    const Value* value = held(talent, owner)->progress.find(Id(key));
    return value && value->is_number() ? value->as_real() : 0.0;
  }
  bool has_progress(Id talent, const char* key) { return held(talent)->progress.find(Id(key)) != nullptr; }
  void remove(Id talent) { h.run({RuleEffect::remove(held(talent)->uid)}); }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  ContentHarness h;
};

// The delivery matters to the callers: the follow-up talents answer "direct" damage, while
// "additional" is used to show what they must ignore.
Dict damage_dealt(Id from, Id to, const char* delivery = "direct", bool normal = false) {
  return Dict{
      {"actor_id", from}, {"target_id", to}, {"delivery", delivery}, {"normal_attack_effects", normal}};
}
Dict attack_resolved(Id from, Id to, bool normal = true, const char* key = "") {
  Dict data{{"actor_id", from}, {"target_id", to}, {"normal_attack_effects", normal}, {"attack_index", 0}};
  // The effect key is set only when one is given, so an ordinary attack carries no such entry. T11
  // uses the key to tell its own swords from other normal attacks.
  if (*key) data.set(Id("effect_key"), key);
  return data;
}

TEST(MartialRare, TermsFollowTheCountsAndRemovalTakesThemAway) {
  struct Case {
    const char* name;
    Id talent;
    bool more_martial;
    const char* stat;
    double value;
  };
  // Player base: strength 10, agility 20, intelligence 30, so ATK 130 (half a
  // point per attribute point), HP maximum 1100, armor 2 and physical penetration 0.4.
  const Case cases[] = {
      {"T08 ATK growth", T08, false, "atk_growth", 13},
      {"T08 primary growth at C 1", T08, false, "agility_growth", 2.5},
      {"T08 primary growth at C 3", T08, true, "intelligence_growth", 3.5},
      {"T154 ATK growth at C 3", T154, true, "atk_growth", 16},
      {"T154 penetration", T154, false, "magical_penetration_ratio", 0.15},
      {"T279 ATK and its share", T279, false, "atk", 130 * 1.35},
      {"T279 penetration at C 3", T279, true, "physical_penetration_flat", 23.4},
      {"T11 ATK growth at C 3", T11, true, "atk_growth", 260},
      {"T352 ATK from the base attributes at C 1", T352, false, "atk", 130 + 200 + 30},
      {"T253 agility", T253, false, "agility", 741},
      {"T254 HP from agility", T254, false, "hp_max", 1100 + 200},
      {"T254 ATK from HP", T254, false, "atk", 130 + 600 + 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fighter fighter;
    // Read before the helper talent comes in, and compared again while that helper is still held.
    // The helper thus has to change nothing but the count.
    const double before = fighter.stat(c.stat);
    if (c.more_martial) fighter.h.acquire(MARTIAL_PLUS);
    fighter.h.acquire(c.talent);
    EXPECT_DOUBLE_EQ(fighter.stat(c.stat), c.value);
    fighter.remove(c.talent);
    EXPECT_DOUBLE_EQ(fighter.stat(c.stat), before);
  }
}

TEST(MartialRare, T254SetsArmorToZeroAndTurnsTheArmorItTookIntoFinalDamage) {
  Fighter fighter({}, {}, {{"armor", 30}});
  // The armor has to be noted before it is set to 0: if the bonus were worked out from the
  // finished stat, the hit below would land as 100.
  fighter.h.acquire(T254);
  EXPECT_DOUBLE_EQ(fighter.stat("armor"), 0);
  // 1% final damage per point of the armor before it was set to 0 (30 and 2
  // from agility): a hit of 100 lands as 132.
  fighter.h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_DOUBLE_EQ(fighter.h.hp_lost(ENEMY), 132);
}

TEST(MartialRare, T254StrikesHarderWithAttacksPaidInHp) {
  struct Case {
    const char* name;
    Id action;
    double damage;
  };
  // A hit of 100, +2% final damage for the armor of 2 that agility gave.
  const Case cases[] = {{"paid with HP: +300%", BLOOD_BLOW, 100 * 4 * 1.02},
                        {"nothing paid", SLASH, 100 * 1.02}};
  // BLOOD_BLOW and SLASH both strike for 100 and differ in the payment, so the factor of 4 can
  // come only from the HP spent: 408 against 102.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fighter fighter({T254});
    fighter.h.land(c.action);
    fighter.h.spin();
    ASSERT_EQ(fighter.h.hits_on(ENEMY).size(), 1u);
    EXPECT_NEAR(fighter.h.hits_on(ENEMY).front(), c.damage, 1e-9);
  }
}

TEST(MartialRare, T254PiercesHalfTheArmorOfAnArmoredOpponentOnly) {
  struct Case {
    const char* name;
    double armor;
    size_t terms;
  };
  const Case cases[] = {
      {"armor 40: both penetrations +20", 40, 2}, {"armor 0: none", 0, 0}, {"armor -5: none", -5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fighter fighter({T254});
    // Written straight into the enemy's base stats, which is why the rebuild on the next line has
    // to follow before the armor counts.
    fighter.h.engine().state.actor(ENEMY).stats.base.set(Id("armor"), c.armor);
    fighter.h.engine().rebuild();
    // The category is deliberately not "attack", so the piercing is shown not to depend on an
    // attack action.
    const Query hit{
        {"actor_id", PLAYER}, {"target_id", ENEMY}, {"action_category", "trick"}, {"delivery", "direct"}};
    // Asks for the proposals alone, without dealing a hit. Armor 40 yields two of 20, one per
    // penetration; at 0 or below there is none, so negative armor is not turned into negative
    // penetration.
    const RuleAdjustments proposals = fighter.h.engine().before(PLAYER, AdjustmentPhase::DAMAGE, hit, 100);
    ASSERT_EQ(proposals.size(), c.terms);
    for (const RuleAdjustment& proposal : proposals) EXPECT_DOUBLE_EQ(proposal.modifier.amount, c.armor / 2);
    // Attacked, the owner proposes nothing of its own.
    const Query taken{{"actor_id", ENEMY}, {"target_id", PLAYER}, {"action_category", "attack"}};
    EXPECT_TRUE(fighter.h.engine().before(PLAYER, AdjustmentPhase::DAMAGE, taken, 100).empty());
  }
}

// Strength and agility start at 10 + 20 = 30 and count three times at C(rotation) = 3. A finished
// cooldown of base 1 adds 1 × 3 to each, making 36: the ATK goes from 130 + 200 + 90 = 420 to 133
// + 200 + 108 = 441.
TEST(MartialRare, T352ConvertsAtTheRotationCountOfTheBuild) {
  Fighter fighter({T352, ROTATION_PLUS});
  EXPECT_DOUBLE_EQ(fighter.stat("atk"), 130 + 200 + 30 * 3);
  // Its own yield of half a point, and three times the grown base.
  fighter.tell(GameFact::COOLDOWN_ENDED,
               Dict{{"actor_id", PLAYER}, {"action_category", "attack"}, {"base_cooldown", 1}});
  EXPECT_DOUBLE_EQ(fighter.stat("atk"), 130 + 3 + 200 + 36 * 3);
}

TEST(MartialRare, T208RollsForDealtDamageFirstAndForTakenDamageOnlyAfter) {
  struct Case {
    const char* name;
    Dict fact;
    std::vector<std::pair<double, bool>> rolls;
    int64_t draws;
    Id status;  // on both fighters; none when empty
  };
  // The second roll is reached only when the first was not won and the owner is also the target.
  // The draw counts matter as much as the statuses, since an extra draw would shift the later
  // rolls of the run.
  const Case cases[] = {
      {"dealt, the roll succeeds", damage_dealt(PLAYER, ENEMY), {{0.25, true}}, 1, RAGE_DEALT},
      {"dealt, the roll fails: the owner is not the target",
       damage_dealt(PLAYER, ENEMY),
       {{0.25, false}},
       1,
       Id()},
      {"taken, the roll succeeds", damage_dealt(ENEMY, PLAYER), {{0.25, true}}, 1, RAGE_TAKEN},
      {"taken, the roll fails", damage_dealt(ENEMY, PLAYER), {{0.25, false}}, 1, Id()},
      {"to itself: the first roll fails, the second succeeds",
       damage_dealt(PLAYER, PLAYER),
       {{0.25, false}, {0.25, true}},
       2,
       RAGE_TAKEN},
      {"to itself: the first roll succeeds, no second",
       damage_dealt(PLAYER, PLAYER),
       {{0.25, true}},
       1,
       RAGE_DEALT},
      {"not direct: no roll", damage_dealt(PLAYER, ENEMY, "additional"), {{0.25, true}}, 0, Id()},
      {"between others: no roll", damage_dealt(ENEMY, ENEMY), {{0.25, true}}, 0, Id()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fighter fighter({T208});
    fighter.next_rolls(c.rolls);
    const int64_t state = fighter.h.engine().rng.state();
    fighter.tell(GameFact::DAMAGE_DEALT, c.fact);
    EXPECT_EQ(fighter.draws_since(state), c.draws);
    // Both statuses are looked up on both fighters, so a status on the wrong side, or the other
    // one beside the right one, fails the case as well.
    for (Id status : {RAGE_DEALT, RAGE_TAKEN})
      for (Id actor : {PLAYER, ENEMY})
        EXPECT_EQ(fighter.h.statuses(actor, status).size(), status == c.status ? 1u : 0u) << status.str();
  }
  // A second application refreshes the running copy.
  Fighter fighter({T208});
  for (int i = 0; i < 2; ++i) {
    // Rigged anew in each round, because the first round has used up the prepared draw.
    fighter.next_rolls({{0.25, true}});
    fighter.tell(GameFact::DAMAGE_DEALT, damage_dealt(PLAYER, ENEMY));
  }
  EXPECT_EQ(fighter.h.statuses(PLAYER, RAGE_DEALT).size(), 1u);
  EXPECT_EQ(fighter.h.statuses(ENEMY, RAGE_DEALT).size(), 1u);
}

TEST(MartialRare, T209GrowsItsRatioOnEverySelectionAndStrikesAfterASuccessfulRoll) {
  Fighter fighter({T209, KNOWLEDGE_PLUS});
  // Two selections at 0.1 each give 0.2. Acquiring T209 through the harness was not a selection
  // and added nothing.
  for (int i = 0; i < 2; ++i) fighter.tell(GameFact::TALENT_SELECTED, Dict{{"id", Id("T01")}});
  EXPECT_NEAR(fighter.progress(T209, "extra_ratio"), 0.2, 1e-12);

  struct Step {
    const char* name;
    Dict fact;
    std::vector<std::pair<double, bool>> rolls;
    int64_t draws;
    double damage;
  };
  // C 3 × intelligence 30 × (5 + 0.2).
  const Step steps[] = {
      {"not a normal attack: no roll", attack_resolved(PLAYER, ENEMY, false), {{0.1, true}}, 0, 0},
      {"the enemy's normal attack: no roll", attack_resolved(ENEMY, PLAYER), {{0.1, true}}, 0, 0},
      {"a failed roll starts no timer", attack_resolved(PLAYER, ENEMY), {{0.1, false}}, 1, 0},
      {"the next normal attack rolls again", attack_resolved(PLAYER, ENEMY), {{0.1, true}}, 1, 468},
      {"while the timer runs: no roll", attack_resolved(PLAYER, ENEMY), {{0.1, true}}, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    fighter.next_rolls(s.rolls);
    const int64_t state = fighter.h.engine().rng.state();
    fighter.tell(GameFact::ATTACK_RESOLVED, s.fact);
    EXPECT_EQ(fighter.draws_since(state), s.draws);
    EXPECT_NEAR(fighter.h.hp_lost(ENEMY), s.damage, 1e-9);
  }
  EXPECT_TRUE(fighter.has_progress(T209, "pursuit"));
  // After seven spins the talent has to be ready again; the roll is then rigged afresh so that the
  // spins cannot have used it up.
  for (int spin = 0; spin < 7; ++spin) fighter.h.spin();
  fighter.next_rolls({{0.1, true}});
  fighter.tell(GameFact::ATTACK_RESOLVED, attack_resolved(PLAYER, ENEMY));
  EXPECT_NEAR(fighter.h.hp_lost(ENEMY), 468, 1e-9);
}

// Goes through the real select command instead of telling the fact, to show that the instance
// already exists when its own selection is counted.
TEST(MartialRare, T209CountsItsOwnSelectionFromADrawAndEveryOneAfter) {
  ContentHarness h;
  h.player_stats.set(Id("talent_slots"), 4);
  h.start();
  auto pick = [&h](Id talent) {
    // The draw is filled with a single candidate, so index 0 in the command is sure to pick it.
    h.engine().state.draw.candidates = {talent};
    h.command(GameCommand::make("select", {int64_t{0}, std::string()}));
  };
  pick(T209);
  const auto ratio = [&h] {
    const Value* value = h.engine().state.find_owned(PLAYER, T209)->progress.find(Id("extra_ratio"));
    // Gives -1 when nothing is stored, a value no ratio here takes, so a missing entry cannot pass
    // for a count of 0.
    return value && value->is_number() ? value->as_real() : -1.0;
  };
  EXPECT_NEAR(ratio(), 0.1, 1e-12);
  pick(T08);
  EXPECT_NEAR(ratio(), 0.2, 1e-12);
}

TEST(MartialRare, T210PursuesTheFirstDirectDamageAndNotAgainForFiveSpinsAcrossBattles) {
  Fighter fighter({T210});
  // Neither the enemy's damage nor the owner's additional damage may start the timer; if one did,
  // the direct damage told next would go unanswered.
  fighter.tell(GameFact::DAMAGE_DEALT, damage_dealt(ENEMY, PLAYER));
  EXPECT_FALSE(fighter.has_progress(T210, "pursuit"));
  fighter.tell(GameFact::DAMAGE_DEALT, damage_dealt(PLAYER, ENEMY, "additional"));
  EXPECT_FALSE(fighter.has_progress(T210, "pursuit"));
  fighter.tell(GameFact::DAMAGE_DEALT, damage_dealt(PLAYER, ENEMY));
  // One pursuit of 5 × ATK 130: its own damage is not direct, so it pursues nothing.
  EXPECT_EQ(fighter.h.hits_on(ENEMY), std::vector<double>{650});
  // Taken while the timer is running, so the pending wait has to survive the checkpoint.
  EXPECT_TRUE(checkpoint_round_trips(fighter.h.engine()));
  for (int spin = 0; spin < 4; ++spin) fighter.h.spin();
  fighter.h.win();
  // Four spins are spent in the first battle and the fifth in the next. The wait belongs to the
  // talent's progress, so a new battle neither clears it nor starts it over.
  fighter.h.rematch();
  fighter.tell(GameFact::DAMAGE_DEALT, damage_dealt(PLAYER, ENEMY));
  EXPECT_TRUE(fighter.h.hits_on(ENEMY).empty()) << "four spins later, in the next battle";
  fighter.h.spin();
  fighter.tell(GameFact::DAMAGE_DEALT, damage_dealt(PLAYER, ENEMY));
  EXPECT_EQ(fighter.h.hits_on(ENEMY), std::vector<double>{650}) << "five spins later";
}

TEST(MartialRare, T279EndsTheLongestAttackCooldownOfItsOwnersTable) {
  struct Case {
    const char* name;
    Id actor;
    const char* category;
    int64_t blow, chop;              // cooldowns before
    int64_t blow_after, chop_after;  // after
  };
  const Case cases[] = {
      {"the longer one ends", PLAYER, "defense", 2, 3, 2, 0},
      {"equal ones: the first in the loadout", PLAYER, "defense", 3, 3, 0, 3},
      {"nothing cooling: nothing", PLAYER, "defense", 0, 0, 0, 0},
      {"an attack action: nothing", PLAYER, "attack", 2, 3, 2, 3},
      {"the enemy's defense: nothing", ENEMY, "defense", 2, 3, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fighter fighter;
    // The order here decides ties: with BLOW and CHOP both at 3, BLOW stands first and is the one
    // that ends.
    fighter.h.engine().state.loadout = {BLOW, CHOP, STAND};
    // The actions are given to the player as owned instances as well as listed in the loadout.
    for (Id action : {BLOW, CHOP, STAND}) fighter.h.fixture().own(action);
    fighter.h.acquire(T279);
    CountMap& cooldowns = fighter.h.engine().state.battle.cooldowns;
    cooldowns.add(BLOW, c.blow);
    cooldowns.add(CHOP, c.chop);
    fighter.tell(GameFact::ACTION_USED, Dict{{"actor_id", c.actor}, {"action_category", c.category}});
    EXPECT_EQ(cooldowns.get(BLOW), c.blow_after);
    EXPECT_EQ(cooldowns.get(CHOP), c.chop_after);
  }
}

TEST(MartialRare, T279OfTheEnemyEndsTheEnemysCooldownNeverThePlayers) {
  Fighter fighter;
  fighter.h.engine().state.loadout = {BLOW};
  fighter.h.fixture().own(BLOW);
  fighter.h.fixture().own(BLOW, ENEMY);
  fighter.h.acquire(T279, ENEMY);
  BattleState& battle = fighter.h.engine().state.battle;
  // The player's cooldown is the longer of the two, so picking the longest across both tables
  // would end the wrong one and show up here.
  battle.cooldowns.add(BLOW, 3);
  battle.enemy_cooldowns.add(BLOW, 2);
  fighter.tell(GameFact::ACTION_USED, Dict{{"actor_id", ENEMY}, {"action_category", "defense"}});
  EXPECT_EQ(battle.cooldowns.get(BLOW), 3);
  EXPECT_EQ(battle.enemy_cooldowns.get(BLOW), 0);
}

TEST(MartialRare, T352GrowsByEveryEndedAttackCooldownOfItsOwn) {
  struct Case {
    const char* name;
    Id actor;
    const char* category;
    int64_t base;
    double growth;  // of strength and of agility
  };
  // C(rotation) = 3.
  const Case cases[] = {
      {"a three-spin attack cooldown", PLAYER, "attack", 3, 9},
      {"a base cooldown of 0", PLAYER, "attack", 0, 0},
      {"a magic cooldown", PLAYER, "magic", 3, 0},
      {"the enemy's attack cooldown", ENEMY, "attack", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fighter fighter({T352, ROTATION_PLUS});
    const double strength = fighter.stat("strength"), agility = fighter.stat("agility");
    fighter.tell(GameFact::COOLDOWN_ENDED,
                 Dict{{"actor_id", c.actor}, {"action_category", c.category}, {"base_cooldown", c.base}});
    EXPECT_DOUBLE_EQ(fighter.stat("strength") - strength, c.growth);
    EXPECT_DOUBLE_EQ(fighter.stat("agility") - agility, c.growth);
  }
}

// Follows a chain through two talents: the defense action makes T279 end BLOW's cooldown, and that
// ending is what T352 answers. The growth goes by the base cooldown of 4, not by the 2 spins that
// were left.
TEST(MartialRare, T352CountsACooldownEndedByAnotherTalent) {
  Fighter fighter({T352, T279});
  fighter.h.engine().state.loadout = {BLOW, STAND};
  for (Id action : {BLOW, STAND}) fighter.h.fixture().own(action);
  fighter.h.engine().state.battle.cooldowns.add(BLOW, 2);
  const double strength = fighter.stat("strength");
  fighter.tell(GameFact::ACTION_USED, Dict{{"actor_id", PLAYER}, {"action_category", "defense"}});
  // BLOW's base cooldown is 4, C(rotation) 1.
  EXPECT_DOUBLE_EQ(fighter.stat("strength") - strength, 4);
}

TEST(MartialRare, T38StrikesAgainOnlyWithTwoWeaponsAndNeverFromItsOwnStrike) {
  struct Case {
    const char* name;
    std::vector<Id> worn;
    Dict fact;
    int64_t draws;
    std::vector<double> hits;
  };
  // ATK: 130 + each blade's 40 counted 2.5 times; a strike of 2 × ATK.
  const Case cases[] = {
      {"one weapon: no roll", {BLADE_ID}, attack_resolved(PLAYER, ENEMY), 0, {}},
      {"two weapons", {BLADE_ID, BLADE_ID}, attack_resolved(PLAYER, ENEMY), 1, {660}},
      {"not a normal attack", {BLADE_ID, BLADE_ID}, attack_resolved(PLAYER, ENEMY, false), 0, {}},
      {"the enemy's", {BLADE_ID, BLADE_ID}, attack_resolved(ENEMY, PLAYER), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fighter fighter({T38}, c.worn);
    EXPECT_DOUBLE_EQ(fighter.stat("atk"), 130 + 100 * static_cast<double>(c.worn.size()));
    // Two winning draws are prepared although one is expected. A strike that rolled for another
    // strike would take the second and show as two draws and a further hit.
    fighter.next_rolls({{0.35, true}, {0.35, true}});
    const int64_t state = fighter.h.engine().rng.state();
    fighter.tell(GameFact::ATTACK_RESOLVED, c.fact);
    EXPECT_EQ(fighter.draws_since(state), c.draws);
    EXPECT_EQ(fighter.h.hits_on(ENEMY), c.hits);
  }
}

TEST(MartialRare, T38sStrikeIsANormalAttackForOtherTalents) {
  // T11 first: its count of the told attack is written before the strike resolves.
  Fighter fighter({T11, T38}, {BLADE_ID, BLADE_ID});
  fighter.next_rolls({{0.35, true}});
  fighter.tell(GameFact::ATTACK_RESOLVED, attack_resolved(PLAYER, ENEMY));
  const std::vector<FactRef> attacks = fighter.h.facts(GameFact::ATTACK_RESOLVED);
  // One attack was told and one came from T38. The size is asserted first because the checks below
  // read the last entry.
  ASSERT_EQ(attacks.size(), 2u);
  EXPECT_TRUE(attacks.back()->has_normal_attack_effects());
  EXPECT_EQ(attacks.back()->subject.effect_key(), Id("dual_blade"));
  // The told attack and the strike both count toward the seventh sword.
  EXPECT_DOUBLE_EQ(fighter.progress(T11, "normals"), 2);
}

TEST(MartialRare, T253GrowsAgilityOnSelectionsAndReadiesCriticalsEveryThirdNormalDamage) {
  // T253 counts 1 and the helper 2, so a selected talent grows agility by 3.
  Fighter fighter({T253, MARTIAL_PLUS});
  const double agility = fighter.stat("agility");
  fighter.tell(GameFact::TALENT_SELECTED, Dict{{"id", Id("T01")}});
  EXPECT_DOUBLE_EQ(fighter.stat("agility") - agility, 3);

  const std::pair<Dict, size_t> steps[] = {
      {damage_dealt(PLAYER, ENEMY, "direct", true), 0},
      {damage_dealt(PLAYER, ENEMY, "direct", false), 0},  // not counted
      {damage_dealt(ENEMY, PLAYER, "direct", true), 0},   // not the owner's
      {damage_dealt(PLAYER, ENEMY, "direct", true), 0},
      {damage_dealt(PLAYER, ENEMY, "direct", true), 1},
      {damage_dealt(PLAYER, ENEMY, "direct", true), 1},  // refreshed, not stacked
  };
  for (const auto& [fact, statuses] : steps) {
    fighter.tell(GameFact::DAMAGE_DEALT, fact);
    EXPECT_EQ(fighter.h.statuses(PLAYER, ONE_SPIN_CRIT).size(), statuses);
  }
  // Four of the six facts counted. Three were spent on the status, and the fourth already stands
  // toward the next one.
  EXPECT_DOUBLE_EQ(fighter.progress(T253, "normal_damage"), 1);
  EXPECT_GE(fighter.stat("crit_chance"), 1.0);
}

TEST(MartialRare, T253GivesAttackActionsNormalAttackEffectsButNotItsNormalAttackDamage) {
  struct Case {
    const char* name;
    Id action;
    double damage;
  };
  // Agility 20 + 721; a normal attack: (100 + 741) × (1 + 1.5).
  const Case cases[] = {{"an attack action", SLASH, 100}, {"a normal attack", JAB, (100 + 741) * 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fighter fighter({T253});
    fighter.h.land(c.action);
    fighter.h.spin();
    EXPECT_EQ(fighter.h.hits_on(ENEMY), std::vector<double>{c.damage});
    const std::vector<FactRef> attacks = fighter.h.facts(GameFact::ATTACK_RESOLVED);
    ASSERT_FALSE(attacks.empty());
    EXPECT_TRUE(attacks.front()->has_normal_attack_effects());
    EXPECT_DOUBLE_EQ(fighter.progress(T253, "normal_damage"), 1);
  }
}

TEST(MartialRare, T11ReadiesSevenSwordsEverySeventhNormalAttackAndTheSwordsDoNotCount) {
  Fighter fighter({T11});
  // Six count. The three facts after them are one of the talent's own swords, an attack by the
  // enemy and an attack without normal attack effects, and none of these may become the seventh.
  for (int i = 0; i < 6; ++i) fighter.tell(GameFact::ATTACK_RESOLVED, attack_resolved(PLAYER, ENEMY));
  fighter.tell(GameFact::ATTACK_RESOLVED, attack_resolved(PLAYER, ENEMY, true, "seventh_sword"));
  fighter.tell(GameFact::ATTACK_RESOLVED, attack_resolved(ENEMY, PLAYER));
  fighter.tell(GameFact::ATTACK_RESOLVED, attack_resolved(PLAYER, ENEMY, false));
  EXPECT_DOUBLE_EQ(fighter.progress(T11, "normals"), 6);
  EXPECT_TRUE(fighter.h.statuses(PLAYER, SEVENTH_SWORD).empty());
  EXPECT_TRUE(checkpoint_round_trips(fighter.h.engine()));
  fighter.tell(GameFact::ATTACK_RESOLVED, attack_resolved(PLAYER, ENEMY));
  // The seventh attack clears the counter and leaves the status waiting; the swords themselves
  // come with the next normal attack.
  EXPECT_DOUBLE_EQ(fighter.progress(T11, "normals"), 0);
  EXPECT_EQ(fighter.h.statuses(PLAYER, SEVENTH_SWORD).size(), 1u);

  // The next normal attack: its first hit, then seven swords that leave the count at 1.
  fighter.h.land(JAB);
  fighter.h.spin();
  // One hit of JAB and seven swords make eight. JAB counts as the first attack of the new round,
  // and the status is used up by it, so the following attack brings no swords.
  EXPECT_EQ(fighter.h.hits_on(ENEMY).size(), 8u);
  EXPECT_DOUBLE_EQ(fighter.progress(T11, "normals"), 1);
  EXPECT_TRUE(fighter.h.statuses(PLAYER, SEVENTH_SWORD).empty());
}

}  // namespace
}  // namespace wf
