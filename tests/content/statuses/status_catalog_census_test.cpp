// The statuses of the whole game, against the shipped catalog: every status
// that any definition names must exist, and every status id the game's
// content names is listed here and registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "content/content_catalog.h"
#include "fixtures/fixture_texts.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/status_definition.h"

namespace wf {
namespace {

// Every status id that the game's actions, talents, items, events and enemies name.
constexpr std::string_view GAME_STATUSES[] = {
    "status.action.battle_guard", "status.action.bleeding", "status.action.broken_armor",
    "status.action.cb006", "status.action.cb033", "status.action.cb037", "status.action.cb043",
    "status.action.desert_armor_break", "status.action.equipment_burst", "status.action.evasion",
    "status.action.frost_armor", "status.action.guard", "status.action.guard_stack",
    "status.action.guard_two", "status.action.magic_damage_stack", "status.action.mana_shortfall",
    "status.action.mana_suppression", "status.action.next_attack", "status.action.next_defense",
    "status.action.next_direct_guard", "status.action.next_magic", "status.action.next_normal",
    "status.action.penetration_stack", "status.action.prep_any", "status.action.prep_attack",
    "status.action.prep_attack_hit", "status.action.prep_magic", "status.action.ratio_guard",
    "status.action.ratio_guard_two", "status.action.returning_strike", "status.action.revenge",
    "status.action.rt002", "status.action.rt008", "status.action.rt012", "status.action.rt015",
    "status.action.rt026", "status.action.rt046", "status.action.spell_armor_break",
    "status.action.spell_burning", "status.action.spell_study", "status.action.spell_weaken",
    "status.boss.dragon_wound", "status.boss.shattered_armor", "status.boss.solar_overheat",
    "status.common.critical_guarantee", "status.common.damage_shield", "status.common.hit_barrier",
    "status.consumable.free_magic", "status.consumable.p015", "status.consumable.p016",
    "status.consumable.p017", "status.consumable.p018", "status.consumable.p019", "status.consumable.p020",
    "status.consumable.p021", "status.consumable.p022", "status.consumable.p023", "status.consumable.p024",
    "status.consumable.p027", "status.consumable.p028", "status.consumable.p030", "status.consumable.p035",
    "status.consumable.p036",
    "status.death.cold_mana", "status.death.dead_silence", "status.death.drain_trait",
    "status.death.frailty", "status.death.health_cut", "status.death.lamp_lock", "status.death.pressure",
    "status.death.revival_limit", "status.death.seal_action", "status.death.sever_build",
    "status.death.single_spin", "status.death.skip_turn",
    "status.enemy.burning", "status.enemy.charge_exposed", "status.enemy.corrosion",
    "status.enemy.death_edict", "status.enemy.death_guard", "status.enemy.duel_oath",
    "status.enemy.frost_relief", "status.enemy.frost_trial", "status.enemy.glass_molt",
    "status.enemy.molt_exposed", "status.enemy.nest_bastion", "status.enemy.poison",
    "status.equipment.armor", "status.equipment.attack_guard", "status.equipment.bleeding",
    "status.equipment.current_enemy", "status.equipment.debuff", "status.equipment.moonlight",
    "status.equipment.next_attack_crit", "status.equipment.next_normal_cost",
    "status.equipment.periodic_protection", "status.equipment.temporary", "status.equipment.two_actions",
    "status.hunter_mark", "status.hunter_panic", "status.hunter_pressure", "status.ingested_armor",
    "status.ingested_attack", "status.ingested_guard", "status.ingestion_vulnerable", "status.miracle_blood",
    "status.miracle_chains", "status.miracle_eternal", "status.miracle_undying", "status.mirror_self",
    "status.rabbit_frenzy", "status.rabbit_snicker", "status.spade_guard", "status.spade_lock",
    "status.spade_mark", "status.stunned",
    "status.mechanism.accumulating_shield", "status.mechanism.battle_block",
    "status.mechanism.borrowed_action", "status.mechanism.next_attack_critical",
    "status.mechanism.rusted_armor", "status.mechanism.soul_exchange",
    "status.roadside.clouded_memory", "status.roadside.dazed", "status.roadside.valkyrie_ward",
    "status.silver.broken_divinity", "status.silver.exposed", "status.silver.mist_blessing",
    "status.silver.mist_curse", "status.silver.mist_hidden",
    "status.talent.after_dodge_critical", "status.talent.awakened_197", "status.talent.boiling_magic",
    "status.talent.book_spell", "status.talent.boss_travel_block", "status.talent.boundary_count",
    "status.talent.boundary_target", "status.talent.boundary_true", "status.talent.consumable_armor",
    "status.talent.counter_block_charge", "status.talent.crystal_charge", "status.talent.dragon_dread",
    "status.talent.dragon_wait", "status.talent.dream_enemy", "status.talent.dream_next_direct",
    "status.talent.enemy_weakness", "status.talent.evade_attack_penetration",
    "status.talent.evade_chain_weight", "status.talent.evade_next_enemy",
    "status.talent.evasion_penetration", "status.talent.event_medicine", "status.talent.fate_countercrit",
    "status.talent.first_medicine_261", "status.talent.flower_burst", "status.talent.greed_fixed",
    "status.talent.idle_chain_guard", "status.talent.idle_cooldown", "status.talent.idle_medicine",
    "status.talent.idle_spin_cdr", "status.talent.ironheart_block", "status.talent.lion_armor",
    "status.talent.magic_sword", "status.talent.magic_to_sword", "status.talent.medicine_overflow",
    "status.talent.odin_attack", "status.talent.one_spin_crit", "status.talent.overflow_blood_charge",
    "status.talent.paid_magic_free", "status.talent.purchased_equipment", "status.talent.rage_dealt",
    "status.talent.rage_taken", "status.talent.raphael_regeneration", "status.talent.replacement_doll",
    "status.talent.route_boss_chain", "status.talent.route_growth", "status.talent.seven_circles",
    "status.talent.seventh_sword", "status.talent.sword_to_magic", "status.talent.test_potion_critical",
    "status.talent.titan_growth", "status.talent.travel_magic_cost", "status.talent.truth_cooldown",
    "status.talent.void_spell", "status.talent.weaken_next_hit", "status.talent.wind_guard",
    "status.talent.wounded_beast_atk", "status.talent.wounded_beast_hp",
};

// The test is a plain prefix match with the dot included, so "status.stunned" passes while an id
// such as "statuses.stunned" would not. It tells what an id claims to be by its spelling; whether
// a status definition stands behind it is checked separately in the tests below.
bool is_status_id(const std::string& id) {
  return id.starts_with("status.");
}

// A linear search by exact, case-sensitive text, so an id that differs in one character counts as
// unlisted. The order of the list does not matter here, which is why it can stay grouped by
// family.
bool in_census(const std::string& id) {
  return std::find(std::begin(GAME_STATUSES), std::end(GAME_STATUSES), id) != std::end(GAME_STATUSES);
}

// Fills a fresh table through the same register_content call the tests use and keeps the names
// with the status prefix, in the order the table gives them. No definition is made at this point,
// so a status that fails to load is still returned and is caught by the test that makes it.
std::vector<std::string> registered_statuses() {
  DefinitionTable table;
  register_content(table);
  std::vector<std::string> found;
  for (const std::string& name : table.names())
    if (is_status_id(name)) found.push_back(name);
  return found;
}

TEST(StatusCatalogCensus, TheListHoldsEachIdOnce) {
  // The sort needs a copy because the list is constexpr. Copying views is cheap, and the
  // characters they point to are string literals that outlive the test.
  std::vector<std::string_view> ids(std::begin(GAME_STATUSES), std::end(GAME_STATUSES));
  std::sort(ids.begin(), ids.end());
  // After the sort equal ids stand next to each other, so one pass over neighbours finds any
  // repeat; reaching the end means there is none.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  // The size is checked along with uniqueness because neither is enough alone: a list of 187
  // entries with one id written twice would name 186 statuses. Adding or dropping a status of the
  // game means changing this number too.
  EXPECT_EQ(ids.size(), 187u);
}

// A status named by a definition's references, typed or not, is in the
// catalog and is a status.
TEST(StatusCatalogCensus, EveryStatusTheCatalogNamesResolves) {
  DefinitionTable table;
  register_content(table);
  ContentRegistry registry;
  // Loading reports its problems as a list of texts, and an empty list is success. The assertion
  // ends the test on any problem, since the loop below would otherwise walk a registry that did
  // not load fully.
  ASSERT_EQ(registry.load_manifest("content/catalog.json", table), std::vector<std::string>{});
  size_t named = 0;
  for (Id id : registry.ids()) {
    const ContentDefinition& definition = *registry.find(id);
    // The definition is const, so its plain references are copied before the typed ones are
    // appended. From here on both sorts go through the same check; an id present in both is
    // checked twice, which does no harm.
    std::vector<Id> references = definition.references;
    for (const TypedReference& typed : definition.typed_references) references.push_back(typed.id);
    for (Id reference : references) {
      // References to other kinds of content are passed over by their prefix and do not add to the
      // count.
      if (!is_status_id(reference.str())) continue;
      // Counts references, not distinct statuses: two definitions naming the same status add two.
      ++named;
      // The lookup asks for a StatusDefinition, so an id with a status prefix that belongs to
      // another kind is meant to fail as well as an absent one. The check does not stop the loop,
      // so one run reports each broken reference together with the definition that names it.
      EXPECT_NE(registry.find_as<StatusDefinition>(reference), nullptr)
          << id.str() << " names " << reference.str();
    }
  }
  // Guards against an empty pass: if no reference had been collected, the loop would have checked
  // nothing and still succeeded.
  EXPECT_GT(named, 0u);
}

// Each registered status is one of the game's, loads cleanly and has its
// name and description.
TEST(StatusCatalogCensus, EveryRegisteredStatusIsListedAndHasItsText) {
  DefinitionTable table;
  register_content(table);
  // The names come from a separate table filled by the same registration, so each of them can be
  // made from the table above. Together with the last test, which looks the other way, this holds
  // the registered statuses and the list to the same set of ids.
  for (const std::string& id : registered_statuses()) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(in_census(id)) << "a status the game's content does not name";
    std::unique_ptr<ContentDefinition> made = table.make(id, &fixtures::shipped_texts());
    // The cast gives null both when nothing was made and when the result is of another type.
    // Either way the test ends here, because the lines below dereference the pointer; the statuses
    // after it are then not examined in that run.
    ASSERT_NE(dynamic_cast<const StatusDefinition*>(made.get()), nullptr);
    EXPECT_EQ(made->validate(), std::vector<std::string>{});
    EXPECT_FALSE(made->display_name.empty());
    EXPECT_FALSE(made->describe_content().empty());
  }
}

// A status of the game left unwritten fails here, with the list of those missing.
TEST(StatusCatalogCensus, EveryStatusOfTheGameIsRegistered) {
  // Taken once before the loop, as each call registers the whole content again.
  const std::vector<std::string> registered = registered_statuses();
  std::string missing;
  size_t count = 0;
  // The ids not found are gathered into one message, four to a line. The counter is read before it
  // is increased, so a line break comes before the first, fifth and ninth missing id: with six
  // missing, four stand on the first line and two on the second.
  for (std::string_view id : GAME_STATUSES)
    if (std::find(registered.begin(), registered.end(), id) == registered.end())
      missing += std::string(count++ % 4 == 0 ? "\n  " : " ") + std::string(id);
  EXPECT_EQ(count, 0u) << "not registered:" << missing;
}

}  // namespace
}  // namespace wf
