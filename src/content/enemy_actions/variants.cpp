// Shared enemy actions under the names and icons of the enemies that use
// them. Each runs its base's row: the same numbers, hooks and effect keys
// (a status it applies is the base's, keyed as the base keys it), but its own
// instances, cooldown and id in every fact.
#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"

namespace wf::content::enemy_actions_variants {

void add(DefinitionTable& table) {
  const auto attack = [](std::string_view id) -> const ActionRow& { return enemy_actions_attacks::row(id); };
  const auto passive = [](std::string_view id) -> const ActionRow& {
    return enemy_actions_passives::row(id);
  };
  const auto common = [](std::string_view id) -> const ActionRow& { return enemy_actions_common::row(id); };
  const ActionRow rows[] = {
      // enemy_action.ogre_club
      variant(attack("enemy_action.crushing_blow"), "enemy_action.ogre_club", "weapon"),
      // enemy_action.golem_slam
      variant(attack("enemy_action.crushing_blow"), "enemy_action.golem_slam", "weapon"),
      // enemy_action.twin_axes
      variant(attack("enemy_action.sweeping_blows"), "enemy_action.twin_axes", "blades"),
      // enemy_action.vine_lashes
      variant(attack("enemy_action.sweeping_blows"), "enemy_action.vine_lashes", "blades"),
      // enemy_action.black_shield_thrust
      variant(attack("enemy_action.shield_thrust"), "enemy_action.black_shield_thrust", "shield"),
      // enemy_action.cleaving_axe
      variant(attack("enemy_action.armor_breaker"), "enemy_action.cleaving_axe", "weapon"),
      // enemy_action.frost_lance
      variant(attack("enemy_action.shadow_bolt"), "enemy_action.frost_lance"),
      // enemy_action.harden_shell
      variant(passive("enemy_action.raise_guard"), "enemy_action.harden_shell", "armor"),
      // enemy_action.divine_might: kept although nothing lists it
      variant(passive("enemy_action.abyssal_might"), "enemy_action.divine_might"),
      // enemy_action.tidal_burst
      variant(common("enemy_action.arcane_discharge"), "enemy_action.tidal_burst"),
      // enemy_action.heavy_warplate
      variant(common("enemy_action.veteran_drill"), "enemy_action.heavy_warplate", "armor"),
      // enemy_action.thorn_body
      variant(common("enemy_action.barbed_armor"), "enemy_action.thorn_body", "armor"),
  };
  add_rows(table, rows);
}

}  // namespace wf::content::enemy_actions_variants
