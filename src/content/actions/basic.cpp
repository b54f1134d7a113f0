// The four actions nearly every run starts with.
#include "content/actions/actions.h"
#include "content/kit/action_row.h"

namespace wf::content::actions_basic {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

constexpr ActionRow ROWS[] = {
    // A00: a breath of HP and MP
    {.id = "A00",
     .category = Category::TRICK,
     .icon = "moon",
     .steps = {recover("hp", num(10)).keyed("rest_hp"), recover("mp", num(5)).keyed("rest_mp")}},
    // A01: the normal attack
    {.id = "A01",
     .capacity = 2,
     .weight = 4,
     .normal_attack = true,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.0).keyed("value").as_normal_attack()}},
    // A02: a guard against the next direct hit
    {.id = "A02",
     .category = Category::DEFENSE,
     .weight = 2,
     .cooldown = 1,
     .features = {"fixed_block"},
     .icon = "shield",
     .steps = {apply("status.action.next_direct_guard", Who::SELF, "next_direct_guard",
                     {{"amount", num(15)}})}},
    // A03
    {.id = "A03",
     .category = Category::MAGIC,
     .capacity = 2,
     .weight = 3,
     .mp = 30,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::INTELLIGENCE * 5.0).keyed("value")}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::actions_basic
