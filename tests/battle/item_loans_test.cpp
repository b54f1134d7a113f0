/*
 * Lends the player's items to the enemy through effects run as commands, then ends the loans one
 * by one, all at once or with the battle. The rig begins with the sword in the bag and the charm
 * worn, so a return has to bring back both the owner and the worn state. The loan records in the
 * battle state tie the steps together and must be gone once a loan ends, even when its item no
 * longer exists.
 */
#include "battle/item_loans.h"

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "support/command_check.h"

namespace wf {
namespace {

// The player's sword and charm, the charm worn, in a READY battle.
struct LoanRig {
  LoanRig() { fixtures::add_item_fixtures(f.content); }
  GameEngine& start() {
    GameEngine& engine = f.start();
    fixtures::EngineFixture::stand(engine.state.player(), 100, 40);
    engine.state.player().stats.base.set("equipment_slots", 6);
    fixtures::EngineFixture::stand(f.add_enemy(), 100, 10);
    engine.state.actor("enemy").stats.base.set("equipment_slots", 6);
    sword = f.own(fixtures::SWORD);
    charm = f.own(fixtures::CHARM);
    charm->equipped = true;
    engine.state.item_order = {sword->uid, charm->uid};
    f.start_battle();
    engine.rebuild();
    return engine;
  }
  void command(const EffectList& effects) { expect_settled_command(f, effects); }
  fixtures::EngineFixture f;
  InstanceRef sword, charm;
};

TEST(ItemLoans, ALentItemIsWornByTheBorrowerAndComesBackAsItWas) {
  LoanRig rig;
  GameEngine& engine = rig.start();
  // Asks the borrower's build instead of the item's own flag; an item absent from the build counts
  // as not worn.
  auto worn_by_enemy = [&engine](const InstanceRef& item) {
    for (const auto& entry : engine.build("enemy")->equipment)
      if (entry.uid == item->uid) return entry.equipped;
    return false;
  };
  rig.command({RuleEffect::borrow_equipment(rig.sword->uid, "enemy"),
               RuleEffect::borrow_equipment(rig.charm->uid, "enemy")});
  EXPECT_EQ(rig.sword->owner_id, Id("enemy"));
  EXPECT_TRUE(rig.sword->equipped);
  EXPECT_TRUE(worn_by_enemy(rig.sword));  // it counts for the borrower's build
  EXPECT_EQ(engine.state.battle.item_loans.size(), 2u);

  // The second return in the same command finds no loan left and must do no harm.
  rig.command({RuleEffect::return_equipment(rig.sword->uid), RuleEffect::return_equipment(rig.sword->uid)});
  EXPECT_EQ(rig.sword->owner_id, Id("player"));
  EXPECT_FALSE(rig.sword->equipped);  // it was in the bag
  EXPECT_FALSE(worn_by_enemy(rig.sword));

  ItemLoans::restore_all(engine);
  EXPECT_EQ(rig.charm->owner_id, Id("player"));
  EXPECT_TRUE(rig.charm->equipped);
  EXPECT_TRUE(engine.state.battle.item_loans.empty());
}

TEST(ItemLoans, ALoanWhoseItemIsGoneEndsQuietly) {
  LoanRig rig;
  GameEngine& engine = rig.start();
  rig.command({RuleEffect::borrow_equipment(rig.sword->uid, "enemy")});
  // Takes the item out of the run while it is still lent; the rig's reference keeps its uid at
  // hand for the return.
  std::erase(engine.state.instances.edit(), rig.sword);
  engine.rebuild();
  rig.command({RuleEffect::return_equipment(rig.sword->uid)});
  EXPECT_TRUE(engine.state.battle.item_loans.empty());

  // The same at the battle's end, with the record read back from a save.
  rig.command({RuleEffect::borrow_equipment(rig.charm->uid, "enemy")});
  std::erase(engine.state.instances.edit(), rig.charm);
  engine.rebuild();
  EXPECT_TRUE(checkpoint_round_trips(engine));
  rig.command({RuleEffect::enemy_departure()});
  EXPECT_EQ(engine.state.battle.outcome, BattleOutcome::ENEMY_ESCAPED);
  EXPECT_TRUE(engine.state.battle.item_loans.empty());
}

TEST(ItemLoans, ASecondLoanOfALentItemIsPassedOverAndTheFirstComesBackToItsOwner) {
  LoanRig rig;
  rig.start();
  // The second request names the owner as borrower while the enemy holds the charm. Had it
  // replaced the first record, the return would lead to the enemy instead of the player.
  rig.command({RuleEffect::borrow_equipment(rig.charm->uid, "enemy"),
               RuleEffect::borrow_equipment(rig.charm->uid, "player")});
  EXPECT_EQ(rig.charm->owner_id, Id("enemy"));
  ASSERT_EQ(rig.f.passed_over.size(), 1u);
  EXPECT_EQ(rig.f.passed_over[0],
            "Passed over (fixture.item.charm): Lending an item already lent: " + rig.charm->uid);
  rig.command({RuleEffect::return_equipment(rig.charm->uid)});
  EXPECT_EQ(rig.charm->owner_id, Id("player"));
  EXPECT_TRUE(rig.charm->equipped);
}

}  // namespace
}  // namespace wf
