// The curse family: penalties that strike their owner and search for further
// curses when they do, held for good until their combination; and the
// combination's product.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/kit/action_row.h"
#include "engine/game_engine.h"
#include "model/definitions/definition_table.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "run/draw_controller.h"
#include "run/inventory_controller.h"
#include "run/item_use_controller.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// Compared in two places: with the tags of each curse's definition, and with the tag carried by
// every search fact that searched() reads.
const Id CURSE_TAG("curse");
// Scripted with no adjustments, so it can sit beside a curse as a talent that may be removed or
// exchanged.
const Id FILLER("test.talent.plain");
const Id OFFERED("test.talent.offered");
const Id SURE_DODGE("test.talent.sure_dodge");  // every attack aimed at its owner is evaded
const Id SPENT_REVIVAL("test.talent.revival");  // a revival of priority 0, consumed when used

// Attack actions costing 30 and 31 MP, with no steps of their own.
constexpr content::ActionRow COSTLY_ROWS[] = {{.id = "test.action.mp30", .mp = 30},
                                              {.id = "test.action.mp31", .mp = 31}};

// Builds a fresh run for one case: registers the test content, sets the player's stats, enters a
// battle or a plain start, then acquires the talents. A test then issues commands through h and
// reads the facts they left. Each case builds its own, so a revival used up or a talent lost in
// one does not reach the next.
struct Cursed {
  explicit Cursed(std::vector<Id> talents, StatMap stats = {}, bool in_battle = true) {
    for (const content::ActionRow& row : COSTLY_ROWS)
      h.fixture().content.add(DefinitionTable::make_row<content::RowAction>(row, nullptr));
    h.fixture().scripted(FILLER);
    h.fixture().scripted(OFFERED);
    // Answers only a death aimed at its owner, so the enemy's death gets an empty adjustment list
    // from it.
    h.fixture().scripted(SPENT_REVIVAL, {}, {AdjustmentPhase::DEATH}).on_before =
        [](AdjustmentPhase, const AdjustmentContext& c) {
          return c.subject().is_to(c.actor_id) ? RuleAdjustments{RuleAdjustment::resurrect()}
                                               : RuleAdjustments{};
        };
    h.fixture().scripted(SURE_DODGE, {}, {AdjustmentPhase::ATTACK}).on_before =
        [](AdjustmentPhase, const AdjustmentContext& c) {
          return c.subject().is_to(c.actor_id) ? RuleAdjustments{RuleAdjustment::guarantee_evade()}
                                               : RuleAdjustments{};
        };
    // Curses occupy talent slots, so the limit is raised well beyond what any test acquires. It is
    // set before the loop over stats, which lets a test override it.
    h.player_stats.set("talent_slots", 99);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    if (in_battle)
      h.battle();
    else
      h.start();
    // Acquired one by one in the order given, after the battle or run has begun. A test that cares
    // which talent came first relies on this order.
    for (Id talent : talents) h.acquire(talent);
  }
  // Null when the player does not own the talent. Tests use that to check for a loss, so
  // held(...)->uid is only valid while the talent is owned.
  InstanceRef held(Id talent) { return h.engine().state.find_owned(PLAYER, talent); }
  // The keys of the last command's searches, in order.
  std::vector<std::string> searched() {
    // Also checks that each search is for curses. A search for another tag fails the test, but its
    // key is still collected, so the list stays complete.
    std::vector<std::string> keys;
    for (const FactRef& fact : h.searches()) {
      EXPECT_EQ(fact->data.at("tag").as_id(), CURSE_TAG);
      keys.push_back(fact->data.at("key").as_string());
    }
    return keys;
  }
  ContentHarness h;
};

// A named empty list, because a bare {} can be neither a macro-compared operand nor one arm of a
// conditional expression.
const std::vector<std::string> NONE;

TEST(Curses, EachCurseIsABoundSearchSourceTheOpeningDrawNeverOffers) {
  // key is the name a curse's search carries in its fact, and chance the probability recorded
  // there.
  const struct {
    const char* id;
    const char* key;
    double chance;
  } cases[] = {{"T264", "consumable", 0.05}, {"T265", "injury", 0.02},    {"T266", "hit", 0.01},
               {"T267", "limited", 0.01},    {"T268", "sacrifice", 0.02}, {"T269", "level", 1.0},
               {"T270", "revival", 0.05}};
  for (const auto& t : cases) {
    // A curse of its own each: a search with no curse left to find is not made.
    Cursed c({});
    const ContentDefinition* curse = c.h.engine().registry.find(Id(t.id));
    // The lines below dereference the definition, so a missing one ends the test here instead of
    // crashing it.
    ASSERT_NE(curse, nullptr) << t.id;
    EXPECT_EQ(curse->quality, ContentDefinition::Quality::R) << t.id;
    EXPECT_EQ(curse->tags, std::vector<Id>{CURSE_TAG}) << t.id;
    EXPECT_TRUE(curse->is_search_source && !curse->search_enabled && curse->drawable) << t.id;
    EXPECT_EQ(curse->removal_policy, ContentDefinition::RemovalPolicy::COMBINATION_ONLY) << t.id;
    EXPECT_TRUE(curse->occupies_talent_slot) << t.id;
    EXPECT_EQ(curse->acquisition_limit, 0) << t.id;
    // The search every other source invokes through it is its own.
    EffectRef invoked = RuleEffect::invoke_search(Id(t.id));
    // The effect is built from the talent's id alone, so the actor is filled in by hand.
    invoked->actor_id = PLAYER;
    c.h.acquire(Id(t.id));
    c.h.run({invoked});
    // Comparing with a one-element list demands exactly one search, which also makes the [0] on
    // the next line valid.
    ASSERT_EQ(c.searched(), std::vector<std::string>{t.key}) << t.id;
    EXPECT_DOUBLE_EQ(c.h.searches()[0]->data.at("probability").as_real(), t.chance) << t.id;
  }
}

// Every path that removes a talent with a curse held: the curse stays and
// the run goes on; what may be removed still is.
TEST(Curses, NoRemovalPathTakesACurseOrFailsTheRun) {
  // Each path is a captureless lambda, so it converts to a plain function pointer. The two that
  // run an effect return OK themselves; for them the real checks are the error message, the facts
  // and the talents still held.
  const struct {
    const char* name;
    Err (*remove)(Cursed& c, const std::string& uid);
    Err expected;
    bool plain_removed;
  } paths[] = {
      {"content names it",
       [](Cursed& c, const std::string& uid) {
         c.h.run({RuleEffect::remove(uid)});
         return Err::OK;
       },
       Err::OK, false},
      {"random removal of talents",
       [](Cursed& c, const std::string&) {
         EffectRef removal = RuleEffect::remove_random(static_cast<int>(ContentDefinition::Kind::TALENT), {});
         // More removals than the two talents this case acquires, so the curse cannot be missed by
         // mere chance: the filler goes and the curse stays.
         removal->parameters.set("removals", 5);
         removal->actor_id = PLAYER;
         c.h.run({removal});
         return Err::OK;
       },
       Err::OK, true},
      {"the discard command",
       [](Cursed& c, const std::string& uid) { return InventoryController::discard(c.h.engine(), uid); },
       Err::INVALID_PARAMETER, false},
      {"a draw's exchange",
       [](Cursed& c, const std::string& uid) {
         // The candidate is written straight into the draw state, which gives index 0 something to
         // select in exchange for the talent named by uid.
         c.h.engine().state.draw.candidates = {OFFERED};
         return DrawController::select(c.h.engine(), 0, uid);
       },
       Err::UNAVAILABLE, false},
  };
  for (const auto& path : paths) {
    Cursed c({Id("T265"), FILLER}, {}, false);
    // Copied before the removal, since the instance might be gone afterwards and the fact check
    // below still needs its uid.
    const std::string uid = c.held(Id("T265"))->uid;
    EXPECT_EQ(path.remove(c, uid), path.expected) << path.name;
    // A refusal is reported by the returned code alone. A message left on the engine would mean
    // the run itself had failed.
    EXPECT_TRUE(c.h.engine().error_message.empty()) << path.name << ": " << c.h.engine().error_message;
    EXPECT_NE(c.held(Id("T265")), nullptr) << path.name;
    // Looking the curse up by id would not notice one that was removed and then acquired anew; a
    // REMOVED fact with the old uid would.
    for (const FactRef& removed : c.h.facts(GameFact::REMOVED))
      EXPECT_NE(removed->data.at("uid").as_string(), uid) << path.name;
    // What may be removed beside it still is.
    EXPECT_EQ(c.held(FILLER) == nullptr, path.plain_removed) << path.name;
  }
  // A draw may still exchange an ordinary talent.
  Cursed c({Id("T265"), FILLER}, {}, false);
  c.h.engine().state.draw.candidates = {OFFERED};
  // The same call that is refused with UNAVAILABLE for the curse's uid succeeds for the filler's.
  // pump() runs before the talents are compared.
  EXPECT_EQ(DrawController::select(c.h.engine(), 0, c.held(FILLER)->uid), Err::OK);
  c.h.engine().pump();
  EXPECT_EQ(c.held(FILLER), nullptr);
  EXPECT_NE(c.held(OFFERED), nullptr);
}

TEST(Curses, T266LeavesNoRolledEvasionAndSearchesOnDirectHits) {
  // The owner's evade chance is 1.0 in every row, so the first row always dodges. With the curse
  // that chance no longer helps, while a guaranteed evasion still does. An additional hit lands
  // but starts no search.
  const struct {
    const char* name;
    std::vector<Id> talents;
    const char* delivery;
    bool hit;
    std::vector<std::string> searched;
  } cases[] = {{"without the curse the owner dodges", {}, "direct", false, {}},
               {"a direct hit", {Id("T266")}, "direct", true, {"hit"}},
               {"an additional hit", {Id("T266")}, "additional", true, {}},
               {"a guaranteed evasion", {Id("T266"), SURE_DODGE}, "direct", false, {}}};
  for (const auto& t : cases) {
    Cursed c(t.talents, {{"evade_chance", 1.0}});
    AttackRequest request = sure_attack(10, t.delivery);
    request.can_evade = true;
    c.h.attack(ENEMY, PLAYER, request);
    // A hit is judged by HP lost, so an evaded attack must cost nothing.
    EXPECT_EQ(c.h.hp_lost(PLAYER) > 0, t.hit) << t.name;
    EXPECT_EQ(c.searched(), t.searched) << t.name;
  }
}

TEST(Curses, T268PaysMpCostsInHpAndLeavesAtLeastOne) {
  // With 31 HP, a cost of 30 leaves 1 and is paid; a cost of 31 would leave 0, so the action is
  // not executed and HP stays at 31.
  const struct {
    const char* action;
    bool executed;
  } cases[] = {{"test.action.mp30", true}, {"test.action.mp31", false}};
  for (const auto& t : cases) {
    Cursed c({Id("T268")});
    c.h.engine().state.actor(PLAYER).hp = 31;
    // Enough MP for either action, so the refusal cannot come from a lack of it. MP must still
    // read 100 afterwards in both cases.
    c.h.engine().state.actor(PLAYER).mp = 100;
    c.h.land(Id(t.action));
    c.h.spin();
    bool paid = false;
    // Only costs paid by the player count, since the enemy may pay for actions of its own during
    // the same spin.
    for (const FactRef& fact : c.h.facts(GameFact::COST_PAID)) paid = paid || fact->subject.is_from(PLAYER);
    EXPECT_EQ(paid, t.executed) << t.action;
    EXPECT_EQ(c.searched(), t.executed ? std::vector<std::string>{"sacrifice"} : NONE) << t.action;
    EXPECT_DOUBLE_EQ(c.h.mp(PLAYER), 100) << t.action;
    EXPECT_DOUBLE_EQ(c.h.hp(PLAYER), t.executed ? 1 : 31) << t.action;
  }
}

TEST(Curses, T265MultipliesTheOpponentsDamageAndSearchesOnlyOnHpLost) {
  Cursed c({Id("T265")});
  c.h.attack(ENEMY, PLAYER, sure_attack(10));
  // The curse multiplies by five: 10 becomes 50.
  EXPECT_DOUBLE_EQ(c.h.hp_lost(PLAYER), 50);
  EXPECT_EQ(c.searched(), std::vector<std::string>{"injury"});
  // The owner's own damage to itself is not the opponent's.
  c.h.attack(PLAYER, PLAYER, sure_attack(10));
  EXPECT_DOUBLE_EQ(c.h.hp_lost(PLAYER), 10);
  EXPECT_EQ(c.searched(), NONE);
  EXPECT_TRUE(checkpoint_round_trips(c.h.engine()));
}

TEST(Curses, T267CutsEveryHitToTheGoldHeldAndSearchesOnlyWhenItCuts) {
  // Damage is the smaller of 10 and the gold held. With 4 gold, 4 is dealt and a search follows;
  // with exactly 10 nothing is cut, so there is none. Zero gold lets no damage through, yet still
  // counts as a cut.
  const struct {
    double gold;
    double dealt;
    std::vector<std::string> searched;
  } cases[] = {{0, 0, {"limited"}}, {4, 4, {"limited"}}, {10, 10, {}}, {100, 10, {}}};
  for (const auto& t : cases) {
    Cursed c({Id("T267")});
    c.h.engine().state.player().gold = t.gold;
    // Gold was written directly into the state, so the engine is rebuilt before the attack depends
    // on it.
    c.h.engine().rebuild();
    c.h.attack(PLAYER, ENEMY, sure_attack(10));
    EXPECT_DOUBLE_EQ(c.h.hp_lost(ENEMY), t.dealt) << t.gold;
    EXPECT_EQ(c.searched(), t.searched) << t.gold;
  }
}

TEST(Curses, T264SpendsTheConsumableWithoutItsEffectAndSearchesOnce) {
  const struct {
    std::vector<Id> talents;
    bool healed;
    std::vector<std::string> searched;
  } cases[] = {{{}, true, {}}, {{Id("T264")}, false, {"consumable"}}};
  for (const auto& t : cases) {
    Cursed c(t.talents, {}, false);
    // Low HP leaves room for the potion to heal, so a missing heal is the curse's doing.
    c.h.engine().state.actor(PLAYER).hp = 10;
    InstanceRef potion = c.h.fixture().own(Id("P001"));  // a healing potion
    // Two, so that using one leaves an instance with quantity 1 to look up afterwards.
    potion->quantity = 2;
    c.h.engine().state.item_order.push_back(potion->uid);
    c.h.engine().rebuild();
    ASSERT_EQ(ItemUseController::use(c.h.engine(), potion->uid, {}), Err::OK);
    c.h.fixture().run();
    EXPECT_EQ(c.h.hp(PLAYER) > 10, t.healed);
    EXPECT_EQ(c.h.engine().state.find_instance(potion->uid)->quantity, 1);
    EXPECT_EQ(c.h.facts(GameFact::ITEM_USED).size(), 1u);
    EXPECT_EQ(c.searched(), t.searched);
  }
}

TEST(Curses, T264AndT269SearchOnTheOwnersFactsOnly) {
  const struct {
    const char* talent;
    Id fact;
    Id actor;
    std::vector<std::string> searched;
  } cases[] = {{"T264", GameFact::ITEM_USED, PLAYER, {"consumable"}},
               {"T264", GameFact::ITEM_USED, ENEMY, {}},
               {"T269", GameFact::LEVELED, PLAYER, {"level"}},
               {"T269", GameFact::LEVELED, ENEMY, {}}};
  for (const auto& t : cases) {
    Cursed c({Id(t.talent)});
    // The fact is published by hand, with no item used or level gained, so only its kind and its
    // actor decide whether a search follows. The level entry is passed in all rows.
    c.h.tell(t.fact, {{"actor_id", t.actor}, {"level", 2}});
    EXPECT_EQ(c.searched(), t.searched) << t.talent << " " << t.actor.str();
  }
}

TEST(Curses, T269NeedsTenTimesTheExperience) {
  // Two separate runs, differing only in the curse, so the ratio holds whatever the base
  // requirement is.
  Cursed plain({});
  Cursed slow({Id("T269")});
  EXPECT_DOUBLE_EQ(slow.h.stat(PLAYER, Id("experience_requirement")),
                   10 * plain.h.stat(PLAYER, Id("experience_requirement")));
}

TEST(Curses, T270RevivesTheOpponentDoubledOncePerBattle) {
  Cursed c({Id("T270")});
  // Read before the kill, because the revived enemy's attack is compared with twice this value.
  const double atk = c.h.stat(ENEMY, Id("atk"));
  c.h.attack(PLAYER, ENEMY, sure_attack(1e6));
  ASSERT_EQ(c.h.facts(GameFact::REVIVED).size(), 1u);
  EXPECT_EQ(c.searched(), std::vector<std::string>{"revival"});
  EXPECT_DOUBLE_EQ(c.h.hp(ENEMY), c.h.stat(ENEMY, Id("hp_max")));
  EXPECT_DOUBLE_EQ(c.h.stat(ENEMY, Id("atk")), 2 * atk);
  EXPECT_TRUE(checkpoint_round_trips(c.h.engine()));
  // The second blow is a thousand times the first, to fell the strengthened enemy as well. With
  // the revival already used in this battle, neither a REVIVED fact nor a search may follow.
  c.h.attack(PLAYER, ENEMY, sure_attack(1e9));
  EXPECT_TRUE(c.h.facts(GameFact::REVIVED).empty());
  EXPECT_EQ(c.searched(), NONE);
  // The next battle's opponent is revived again.
  c.h.rematch();
  c.h.attack(PLAYER, ENEMY, sure_attack(1e6));
  EXPECT_EQ(c.h.facts(GameFact::REVIVED).size(), 1u);
}

TEST(Curses, T271WaitsForItsRecipeAndTurnsThePenaltiesAround) {
  Cursed c({Id("T271")});
  const ContentDefinition* bound = c.h.engine().registry.find(Id("T271"));
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->quality, ContentDefinition::Quality::UR);
  EXPECT_FALSE(bound->is_search_source);
  // Income is measured as a difference, so the starting gold does not matter: 3 gained becomes 30.
  const double gold = c.h.engine().state.player().gold;
  EffectRef income = RuleEffect::gold(3);
  income->actor_id = PLAYER;
  c.h.run({income});
  EXPECT_DOUBLE_EQ(c.h.engine().state.player().gold - gold, 30);
  // No action used yet in this battle: an enemy action triggers nothing.
  c.h.tell(GameFact::ENEMY_ACTION_ENDED, {{"actor_id", ENEMY}, {"player_alive", true}});
  EXPECT_TRUE(c.h.facts(GameFact::ACTION_USED).empty());
  // The owner's last action of the battle, again after each enemy action it lives through.
  c.h.land(ContentHarness::STRIKE);
  c.h.tell(GameFact::ACTION_USED, {{"actor_id", PLAYER},
                                   {"action_id", ContentHarness::STRIKE},
                                   {"action_category", "attack"},
                                   {"inverted", false}});
  // The dead case comes first and must repeat nothing; the living one then shows that the
  // remembered action was not lost in between.
  for (bool alive : {false, true}) {
    c.h.tell(GameFact::ENEMY_ACTION_ENDED, {{"actor_id", ENEMY}, {"player_alive", alive}});
    const std::vector<FactRef> used = c.h.facts(GameFact::ACTION_USED);
    ASSERT_EQ(used.size(), alive ? 1u : 0u);
    if (alive) {
      EXPECT_EQ(used[0]->subject.action_id(), ContentHarness::STRIKE);
    }
  }
  // The owner's first death of the battle revives it; the second does not.
  c.h.attack(ENEMY, PLAYER, sure_attack(1e6));
  EXPECT_EQ(c.h.facts(GameFact::REVIVED).size(), 1u);
  EXPECT_TRUE(checkpoint_round_trips(c.h.engine()));
  // Struck after the checkpoint check, in the same battle, so the revival is already used up.
  c.h.attack(ENEMY, PLAYER, sure_attack(1e9));
  EXPECT_TRUE(c.h.facts(GameFact::REVIVED).empty());
}

TEST(Curses, T271MultipliesOnlyTheDamageToTheOpponent) {
  Cursed c({Id("T271")});
  // 10 becomes 50 against the enemy, while the same attack on the owner itself stays at 10.
  c.h.attack(PLAYER, ENEMY, sure_attack(10));
  EXPECT_DOUBLE_EQ(c.h.hp_lost(ENEMY), 50);
  c.h.attack(PLAYER, PLAYER, sure_attack(10));
  EXPECT_DOUBLE_EQ(c.h.hp_lost(PLAYER), 10);
}

TEST(Curses, T271sRevivalWinsOverOthersAndLeavesThemUnspent) {
  // The other revival is acquired first, so T271 does not win by having come earlier.
  Cursed c({SPENT_REVIVAL, Id("T271")});
  c.h.attack(ENEMY, PLAYER, sure_attack(1e6));
  const std::vector<FactRef> revived = c.h.facts(GameFact::REVIVED);
  ASSERT_EQ(revived.size(), 1u);
  EXPECT_EQ(revived[0]->data.at("source_uid").as_string(), c.held(Id("T271"))->uid);
  // That revival is consumed when used, so still holding it proves it was not spent on this death.
  EXPECT_NE(c.held(SPENT_REVIVAL), nullptr);
  // The second death of the battle falls to the other one.
  c.h.attack(ENEMY, PLAYER, sure_attack(1e6));
  ASSERT_EQ(c.h.facts(GameFact::REVIVED).size(), 1u);
  // T271 is still held after its own revival, so its uid can be compared with the source of the
  // second one.
  EXPECT_NE(c.h.facts(GameFact::REVIVED)[0]->data.at("source_uid").as_string(), c.held(Id("T271"))->uid);
}

TEST(Curses, T271KeepsTheSlainEnemysAttributesOnlyAfterAKill) {
  // Both rows report the same defeated attributes and differ only in kill. The value is negative,
  // so a loss must carry over as well: attack changes by -3 after a kill and by 0 otherwise.
  const struct {
    bool kill;
    double atk_change;
  } cases[] = {{true, -3}, {false, 0}};
  for (const auto& t : cases) {
    Cursed c({Id("T271")});
    const double atk = c.h.stat(PLAYER, Id("atk"));
    c.h.tell(GameFact::BATTLE_ENDED, {{"kill", t.kill}, {"defeated_attributes", Dict{{"atk", -3.0}}}});
    EXPECT_DOUBLE_EQ(c.h.stat(PLAYER, Id("atk")) - atk, t.atk_change) << t.kill;
  }
}

}  // namespace
}  // namespace wf
