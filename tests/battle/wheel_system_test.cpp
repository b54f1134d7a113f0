#include "battle/wheel_system.h"

#include <gtest/gtest.h>

#include "model/records/attack_request.h"

namespace wf {
namespace {

TEST(WheelSystem, InvertingSwapsTheRecipientsOfATreeAndLeavesOtherIds) {
  ResourceRequest drain;
  drain.target_id = "enemy";
  drain.operation = ResourceRequest::Operation::DRAIN;
  EffectRef resource = RuleEffect::resource_change(drain);
  EffectRef status = RuleEffect::status("S", "player", "k");
  EffectRef damage = RuleEffect::damage(AttackRequest(10), "player", "enemy");
  EffectRef elsewhere = RuleEffect::damage(AttackRequest(10), "player", "rival");
  EffectRef transfer = RuleEffect::transfer_attributes("enemy", "player", 0.5);
  EffectRef execute = RuleEffect::execute("A", "player", "enemy");
  damage->children = {transfer, execute};
  resource->children = {status, damage, elsewhere};
  WheelSystem::invert_effect(resource, "player", "enemy");

  EXPECT_EQ(resource->resource_request->target_id, Id("player"));
  EXPECT_EQ(resource->resource_request->drain_recipient_id, Id("enemy"));
  EXPECT_EQ(drain.target_id, Id("enemy"));  // the request was copied, not changed in place
  EXPECT_EQ(status->actor_id, Id("enemy"));
  EXPECT_EQ(damage->target_actor_id, Id("player"));
  EXPECT_EQ(elsewhere->target_actor_id, Id("rival"));
  EXPECT_EQ(transfer->actor_id, Id("enemy"));  // the receiver
  EXPECT_EQ(transfer->target_actor_id, Id("player"));
  EXPECT_EQ(execute->target_actor_id, Id("enemy"));
  EXPECT_EQ(execute->parameters.at("invert_recipients"), Value(true));
}

}  // namespace
}  // namespace wf
