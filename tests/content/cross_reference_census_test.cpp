// The census of cross-references. The table holds every item, status,
// action and story that the game's design gives to the player, or applies,
// through another definition: dropped by an enemy, handed out by an event's
// page, worn from the start, stocked by a merchant, set by a story's page,
// granted or applied. Each row is held against what its source declares, so
// a drop or a grant that goes missing from a definition fails here by name;
// and every reference of the shipped catalog is held against its target.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "content/content_catalog.h"
#include "fixtures/content_fixture.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/enemy_definition.h"
#include "platform/printf_format.h"
#include "platform/resource_root.h"

namespace wf {
namespace {

using K = TypedReference::Kind;
using H = TypedReference::How;

// Ties one definition to another that names it, by kind and by way, as plain data that
// census_problems compares with what the definitions declare. The check runs from row to
// definition only: a row without a matching reference gives a message, while a reference that no
// row lists goes unnoticed, so a new drop or grant is covered only once its row is added. The rows
// are filled by position, and target and source are both strings, so swapping those two still
// compiles and shows up only when the test runs.
struct CensusRow {
  // Id of the definition that is given or applied. It is a plain pointer to a literal, which lets
  // the whole table be constexpr; census_problems turns it into an Id for each lookup and
  // comparison.
  const char* target;
  // Checked twice: against the target definition itself, and against the kind that the source's
  // reference states. A row with the wrong kind therefore gives two messages when its target
  // exists and its source names it by another kind.
  K kind;
  // Id of the definition whose declared references are searched. It also opens each message, so a
  // failure points at the definition to look at rather than at the row.
  const char* source;
  // The way in which the source must name the target. The same target may stand in several rows
  // with different ways or sources: action.white_glove is a GRANT of character.white_rabbit and is
  // listed under NAMES for recipe.heart_crown.
  H how;
};

// Talents and the rival add their rows here as they come into the game.
constexpr CensusRow CENSUS[] = {
    // Drops on defeat.
    {"item.mechanism.watchmans_lantern", K::ITEM, "enemy.candle_keeper", H::DROP},
    {"P005", K::ITEM, "enemy.candle_keeper", H::DROP},
    {"item.mechanism.true_damage_relic", K::ITEM, "enemy.three_faced_idol", H::DROP},
    {"item.special.sprite_gift", K::ITEM, "enemy.treasure_sprite", H::DROP},
    {"item.mechanism.witch_glass_eye", K::ITEM, "enemy.profanation", H::DROP},
    {"item.mechanism.world_tree_amber", K::ITEM, "enemy.profanation", H::DROP},
    {"item.mechanism.wordless_grimoire", K::ITEM, "enemy.panis", H::DROP},
    {"P027", K::ITEM, "enemy.panis", H::DROP},
    {"P010", K::ITEM, "enemy.panis", H::DROP},
    {"item.mechanism.reverse_hourglass", K::ITEM, "enemy.discord", H::DROP},
    {"item.mechanism.philosophers_stone", K::ITEM, "enemy.glass_saint", H::DROP},
    {"P014", K::ITEM, "enemy.glass_saint", H::DROP},
    {"item.mechanism.merchants_seal", K::ITEM, "enemy.greedy_grave", H::DROP},
    {"item.mechanism.alchemical_heart", K::ITEM, "enemy.corpse_stitcher", H::DROP},
    {"item.mechanism.funeral_silver_bell", K::ITEM, "enemy.banshee", H::DROP},
    {"P023", K::ITEM, "enemy.banshee", H::DROP},
    {"item.mechanism.dead_mans_shroud", K::ITEM, "enemy.life_borrower", H::DROP},
    {"item.mechanism.joshuas_watch", K::ITEM, "enemy.clock_eater", H::DROP},
    {"P029", K::ITEM, "enemy.clock_eater", H::DROP},
    {"item.mechanism.profane_vestments", K::ITEM, "enemy.curse_eater", H::DROP},
    {"P030", K::ITEM, "enemy.curse_eater", H::DROP},
    {"item.mechanism.aether_robe", K::ITEM, "enemy.deep_water_elemental", H::DROP},
    {"item.mechanism.sleeping_dragon_fang", K::ITEM, "enemy.roadside.mutant_hatchling", H::DROP},
    {"P028", K::ITEM, "enemy.roadside.mutant_hatchling", H::DROP},
    {"P002", K::ITEM, "enemy.roadside.frozen_captain", H::DROP},
    {"item.cursed_knight_hand", K::ITEM, "enemy.bridge_centurion", H::DROP},
    // Handed out by the pages of events.
    {"item.roadside.deer_boots", K::ITEM, "event.roadside.boots", H::EVENT_REWARD},
    {"P001", K::ITEM, "event.roadside.box", H::EVENT_REWARD},
    {"P006", K::ITEM, "event.roadside.scholar", H::EVENT_REWARD},
    {"item.roadside.star_ring", K::ITEM, "event.roadside.cage", H::EVENT_REWARD},
    {"action.roadside.gale_cut", K::ACTION, "event.roadside.wind", H::EVENT_REWARD},
    {"item.roadside.ruby_greatsword", K::ITEM, "event.roadside.s2_sword", H::EVENT_REWARD},
    {"action.roadside.gale_cut", K::ACTION, "event.roadside.s2_sword", H::EVENT_REWARD},
    {"item.mechanism.silent_gear", K::ITEM, "event.roadside.s2_camel", H::EVENT_REWARD},
    {"P026", K::ITEM, "event.roadside.s2_camel", H::EVENT_REWARD},
    {"P002", K::ITEM, "event.roadside.s2_camel", H::EVENT_REWARD},
    {"P007", K::ITEM, "event.roadside.s2_camel", H::EVENT_REWARD},
    {"item.roadside.mithril_pearl", K::ITEM, "event.roadside.s2_clam", H::EVENT_REWARD},
    {"action.roadside.polar_shards", K::ACTION, "event.roadside.s2_vortex", H::EVENT_REWARD},
    {"P007", K::ITEM, "event.roadside.s2_vortex", H::EVENT_REWARD},
    {"item.roadside.silver_lantern", K::ITEM, "event.roadside.s2_keeper", H::EVENT_REWARD},
    {"P003", K::ITEM, "event.roadside.s2_cabinet", H::EVENT_REWARD},
    {"P008", K::ITEM, "event.roadside.s2_cabinet", H::EVENT_REWARD},
    {"action.roadside.gale_cut", K::ACTION, "event.roadside.s3_swordsman", H::EVENT_REWARD},
    {"item.roadside.swordsman_ring", K::ITEM, "event.roadside.s3_swordsman", H::EVENT_REWARD},
    {"item.roadside.dried_fruit", K::ITEM, "event.roadside.s3_tooth", H::EVENT_REWARD},
    {"item.roadside.abyss_reliquary", K::ITEM, "event.roadside.s3_merchant", H::EVENT_REWARD},
    {"P003", K::ITEM, "event.roadside.s3_cocoon", H::EVENT_REWARD},
    {"P008", K::ITEM, "event.roadside.s3_cocoon", H::EVENT_REWARD},
    {"item.mechanism.night_hunting_garb", K::ITEM, "event.roadside.s3_cocoon", H::EVENT_REWARD},
    {"P050", K::ITEM, "event.roadside.s3_cocoon", H::EVENT_REWARD},
    {"P048", K::ITEM, "event.roadside.s3_obelisk", H::EVENT_REWARD},
    {"P051", K::ITEM, "event.roadside.s3_obelisk", H::EVENT_REWARD},
    {"item.mechanism.dragon_nest_mirror", K::ITEM, "event.roadside.s3_vein", H::EVENT_REWARD},
    {"P049", K::ITEM, "event.roadside.s3_vein", H::EVENT_REWARD},
    {"item.roadside.inheritance_crystal", K::ITEM, "event.roadside.s3_coffin", H::EVENT_REWARD},
    {"item.mechanism.two_faced_coin", K::ITEM, "event.roadside.s4_chess", H::EVENT_REWARD},
    {"item.mechanism.lost_decade", K::ITEM, "event.roadside.s4_chess", H::EVENT_REWARD},
    {"item.roadside.divine_manastone", K::ITEM, "event.roadside.s4_statue", H::EVENT_REWARD},
    {"item.roadside.valkyrie_mail", K::ITEM, "event.roadside.s4_valkyrie", H::EVENT_REWARD},
    {"P003", K::ITEM, "event.roadside.s4_valkyrie", H::EVENT_REWARD},
    {"item.mechanism.edgeless", K::ITEM, "event.roadside.s4_brokensword", H::EVENT_REWARD},
    {"action.roadside.regicide", K::ACTION, "event.roadside.s4_brokensword", H::EVENT_REWARD},
    {"item.roadside.divine_manastone", K::ITEM, "event.roadside.s4_brokensword", H::EVENT_REWARD},
    {"item.roadside.star_core", K::ITEM, "event.roadside.s4_meteor", H::EVENT_REWARD},
    {"P004", K::ITEM, "event.roadside.s4_zero_g", H::EVENT_REWARD},
    {"P009", K::ITEM, "event.roadside.s4_zero_g", H::EVENT_REWARD},
    {"item.mechanism.bottomless_pocket", K::ITEM, "event.roadside.s4_zero_g", H::EVENT_REWARD},
    {"item.mechanism.lone_kings_crown", K::ITEM, "event.roadside.s4_altar", H::EVENT_REWARD},
    {"P036", K::ITEM, "event.roadside.s4_altar", H::EVENT_REWARD},
    {"item.silver_cross", K::ITEM, "event.prologue", H::EVENT_REWARD},
    {"P001", K::ITEM, "event.kingroad_supplies", H::EVENT_REWARD},
    {"P006", K::ITEM, "event.kingroad_supplies", H::EVENT_REWARD},
    {"scroll.SP007", K::ITEM, "courtyard.unknown", H::EVENT_REWARD},
    {"scroll.SP015", K::ITEM, "courtyard.unknown", H::EVENT_REWARD},
    {"scroll.SP016", K::ITEM, "courtyard.unknown", H::EVENT_REWARD},
    // What characters start with.
    {"item.clockmaker_watch", K::ITEM, "character.clockmaker", H::KIT},
    {"P006", K::ITEM, "character.clockmaker", H::KIT},
    {"item.living_armor_shell", K::ITEM, "character.living_armor", H::KIT},
    {"item.travel_short_bow", K::ITEM, "character.ranger", H::KIT},
    {"P001", K::ITEM, "character.ranger", H::KIT},
    {"item.apprentice_staff", K::ITEM, "character.apprentice", H::KIT},
    {"P006", K::ITEM, "character.apprentice", H::KIT},
    {"item.travel_iron_sword", K::ITEM, "character.gambler", H::KIT},
    {"P001", K::ITEM, "character.gambler", H::KIT},
    {"item.travel_iron_sword", K::ITEM, "character.fate_usurper", H::KIT},
    {"item.travel_iron_sword", K::ITEM, "character.traveler", H::KIT},
    {"item.travel_iron_sword", K::ITEM, "character.ghoul", H::KIT},
    {"action.rabbit_bite", K::ACTION, "character.white_rabbit", H::KIT},
    {"action.rabbit_tremble", K::ACTION, "character.white_rabbit", H::KIT},
    {"action.rabbit_trip", K::ACTION, "character.white_rabbit", H::KIT},
    {"action.white_rose", K::ACTION, "character.white_rabbit", H::KIT},
    {"action.rabbit_flee", K::ACTION, "character.white_rabbit", H::KIT},
    {"talent.white_rabbit_notice", K::TALENT, "character.white_rabbit", H::KIT},
    // A merchant's stock.
    {"P001", K::ITEM, "merchant.apothecary", H::STOCK},
    {"P006", K::ITEM, "merchant.apothecary", H::STOCK},
    {"P002", K::ITEM, "merchant.apothecary", H::STOCK},
    {"P007", K::ITEM, "merchant.apothecary", H::STOCK},
    {"P003", K::ITEM, "merchant.apothecary", H::STOCK},
    {"P008", K::ITEM, "merchant.apothecary", H::STOCK},
    // Set by a story's pages.
    {"status.miracle_undying", K::STATUS, "story.white_night", H::STORY_PAGE},
    {"status.miracle_blood", K::STATUS, "story.white_night", H::STORY_PAGE},
    {"status.miracle_chains", K::STATUS, "story.white_night", H::STORY_PAGE},
    {"status.miracle_eternal", K::STATUS, "story.white_night", H::STORY_PAGE},
    // Granted while the source is held.
    {"enemy_action.witch_evasion", K::ACTION, "enemy.white_night_witch", H::GRANT},
    {"enemy_action.witch_absolute", K::ACTION, "enemy.white_night_witch", H::GRANT},
    {"enemy_action.odd_round_sanctuary", K::ACTION, "enemy.white_night_witch", H::GRANT},
    {"enemy_action.double_turn", K::ACTION, "enemy.white_night_witch", H::GRANT},
    {"enemy_action.inexhaustible_mana", K::ACTION, "enemy.white_night_witch", H::GRANT},
    {"enemy_action.unbound_actions", K::ACTION, "enemy.white_night_witch", H::GRANT},
    {"action.white_glove", K::ACTION, "character.white_rabbit", H::GRANT},
    {"action.heart_pistol", K::ACTION, "character.white_rabbit", H::GRANT},
    {"action.alice_bite", K::ACTION, "character.white_rabbit", H::GRANT},
    {"action.mirror_self", K::ACTION, "character.white_rabbit", H::GRANT},
    {"action.queen_verdict", K::ACTION, "character.white_rabbit", H::GRANT},
    {"action.cookie_scepter", K::ACTION, "character.white_rabbit", H::GRANT},
    {"action.rabbit_frenzy", K::ACTION, "character.white_rabbit", H::GRANT},
    {"action.rabbit_snicker", K::ACTION, "character.white_rabbit", H::GRANT},
    {"action.red_rose", K::ACTION, "character.white_rabbit", H::GRANT},
    {"talent.lost_soul", K::TALENT, "character.white_rabbit", H::GRANT},
    {"recipe.heart_crown", K::RECIPE, "character.white_rabbit", H::GRANT},
    {"talent.heart_crown", K::TALENT, "recipe.heart_crown", H::GRANT},
    // Statuses that the sources apply.
    {"status.roadside.clouded_memory", K::STATUS, "event.roadside.s2_aurora", H::APPLIES},
    {"status.roadside.dazed", K::STATUS, "event.roadside.s3_tooth", H::APPLIES},
    {"status.roadside.dazed", K::STATUS, "event.roadside.s3_cocoon", H::APPLIES},
    {"status.roadside.clouded_memory", K::STATUS, "event.roadside.s3_obelisk", H::APPLIES},
    {"status.roadside.clouded_memory", K::STATUS, "event.roadside.s4_chess", H::APPLIES},
    {"status.roadside.dazed", K::STATUS, "event.roadside.s4_altar", H::APPLIES},
    {"status.action.next_direct_guard", K::STATUS, "A02", H::APPLIES},
    {"status.action.bleeding", K::STATUS, "A05", H::APPLIES},
    {"status.action.guard", K::STATUS, "A08", H::APPLIES},
    {"status.action.revenge", K::STATUS, "A09", H::APPLIES},
    {"status.action.ratio_guard", K::STATUS, "A09", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "A13", H::APPLIES},
    {"status.rabbit_frenzy", K::STATUS, "action.rabbit_frenzy", H::APPLIES},
    {"status.rabbit_snicker", K::STATUS, "action.rabbit_snicker", H::APPLIES},
    {"status.mirror_self", K::STATUS, "action.mirror_self", H::APPLIES},
    {"status.spade_lock", K::STATUS, "enemy_action.spade_suppression", H::APPLIES},
    {"status.death.skip_turn", K::STATUS, "enemy.death_hourglass", H::APPLIES},
    {"status.death.drain_trait", K::STATUS, "enemy.death_lantern", H::APPLIES},
    {"status.death.lamp_lock", K::STATUS, "enemy_action.death_lantern_gaze", H::APPLIES},
    {"status.death.dead_silence", K::STATUS, "enemy_action.death_sever_soul", H::APPLIES},
    {"status.death.seal_action", K::STATUS, "enemy_action.death_sever_soul", H::APPLIES},
    {"status.silver.exposed", K::STATUS, "enemy_action.sovereign_veil", H::APPLIES},
    {"status.silver.mist_hidden", K::STATUS, "enemy_action.mist_tide", H::APPLIES},
    {"status.mechanism.borrowed_action", K::STATUS, "item.mechanism.wordless_grimoire", H::APPLIES},
    {"status.mechanism.battle_block", K::STATUS, "item.mechanism.dragon_nest_mirror", H::APPLIES},
    {"status.mechanism.next_attack_critical", K::STATUS, "item.mechanism.reverse_scale", H::APPLIES},
    {"status.mechanism.accumulating_shield", K::STATUS, "item.mechanism.martyr_vestment", H::APPLIES},
    {"status.mechanism.rusted_armor", K::STATUS, "item.mechanism.rust_king_armor", H::APPLIES},
    {"status.mechanism.accumulating_shield", K::STATUS, "item.mechanism.philosophers_stone", H::APPLIES},
    {"status.stunned", K::STATUS, "item.cursed_knight_hand", H::APPLIES},
    {"status.roadside.valkyrie_ward", K::STATUS, "item.roadside.valkyrie_mail", H::APPLIES},
    {"status.mechanism.next_attack_critical", K::STATUS, "item.roadside.swordsman_ring", H::APPLIES},
    {"status.mechanism.soul_exchange", K::STATUS, "item.mechanism.soul_exchange", H::APPLIES},
    {"status.ingested_attack", K::STATUS, "enemy.curse_eater", H::APPLIES},
    {"status.ingested_guard", K::STATUS, "enemy.curse_eater", H::APPLIES},
    {"status.ingested_armor", K::STATUS, "enemy.curse_eater", H::APPLIES},
    {"status.ingestion_vulnerable", K::STATUS, "enemy.curse_eater", H::APPLIES},
    {"status.enemy.glass_molt", K::STATUS, "enemy_action.glass_molt", H::APPLIES},
    {"status.enemy.molt_exposed", K::STATUS, "enemy_action.glass_molt", H::APPLIES},
    {"status.enemy.duel_oath", K::STATUS, "enemy_action.duel_oath", H::APPLIES},
    {"status.enemy.nest_bastion", K::STATUS, "enemy_action.nest_bastion", H::APPLIES},
    {"status.enemy.death_edict", K::STATUS, "enemy_action.death_edict", H::APPLIES},
    {"status.death.cold_mana", K::STATUS, "enemy.death", H::APPLIES},
    {"status.death.revival_limit", K::STATUS, "enemy.death", H::APPLIES},
    {"status.death.health_cut", K::STATUS, "enemy.death", H::APPLIES},
    {"status.death.single_spin", K::STATUS, "enemy.death", H::APPLIES},
    {"status.death.health_cut", K::STATUS, "enemy_action.pale_reaping", H::APPLIES},
    {"status.death.frailty", K::STATUS, "enemy_action.death_ghost_threads", H::APPLIES},
    {"status.death.pressure", K::STATUS, "enemy.death_shears", H::APPLIES},
    {"status.common.damage_shield", K::STATUS, "enemy_action.mana_shell", H::APPLIES},
    {"status.common.hit_barrier", K::STATUS, "enemy_action.crystal_barrier", H::APPLIES},
    {"status.common.hit_barrier", K::STATUS, "enemy_action.ancient_scales", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "RT023", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "RT004", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "GUW005", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "GR001", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "WD036", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "CB051", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "RT022", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "RT020", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "CB048", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "GR004", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "RT014", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "RT028", H::APPLIES},
    {"status.action.prep_attack", K::STATUS, "CB040", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "RT023", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "RT019", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "WD007", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "WD022", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "RT017", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "RT030", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "RT029", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "RT057", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "GUW008", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "CB049", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "SP013", H::APPLIES},
    {"status.action.prep_magic", K::STATUS, "RT051", H::APPLIES},
    {"status.action.prep_attack_hit", K::STATUS, "GC025", H::APPLIES},
    {"status.action.prep_any", K::STATUS, "CB047", H::APPLIES},
    {"status.action.next_attack", K::STATUS, "CB012", H::APPLIES},
    {"status.action.next_defense", K::STATUS, "CB030", H::APPLIES},
    {"status.action.next_magic", K::STATUS, "CB004", H::APPLIES},
    {"status.action.next_normal", K::STATUS, "CB017", H::APPLIES},
    {"status.action.next_normal", K::STATUS, "CB018", H::APPLIES},
    {"status.action.next_normal", K::STATUS, "GC005", H::APPLIES},
    {"status.action.next_normal", K::STATUS, "GW011", H::APPLIES},
    {"status.action.rt002", K::STATUS, "RT002", H::APPLIES},
    {"status.action.rt015", K::STATUS, "RT015", H::APPLIES},
    {"status.action.rt026", K::STATUS, "RT026", H::APPLIES},
    {"status.action.cb033", K::STATUS, "CB033", H::APPLIES},
    {"status.action.cb043", K::STATUS, "CB043", H::APPLIES},
    {"status.action.magic_damage_stack", K::STATUS, "RT006", H::APPLIES},
    {"status.action.returning_strike", K::STATUS, "WD012", H::APPLIES},
    {"status.action.spell_study", K::STATUS, "RT044", H::APPLIES},
    {"status.action.guard", K::STATUS, "CB021", H::APPLIES},
    {"status.action.guard", K::STATUS, "CB027", H::APPLIES},
    {"status.action.guard", K::STATUS, "WD014", H::APPLIES},
    {"status.action.guard", K::STATUS, "WD026", H::APPLIES},
    {"status.action.guard", K::STATUS, "RT032", H::APPLIES},
    {"status.action.guard", K::STATUS, "WD005", H::APPLIES},
    {"status.action.guard", K::STATUS, "CB032", H::APPLIES},
    {"status.action.guard", K::STATUS, "RT016", H::APPLIES},
    {"status.action.guard", K::STATUS, "RT022", H::APPLIES},
    {"status.action.guard", K::STATUS, "GC011", H::APPLIES},
    {"status.action.guard", K::STATUS, "GW016", H::APPLIES},
    {"status.action.guard", K::STATUS, "RT048", H::APPLIES},
    {"status.action.guard", K::STATUS, "WD029", H::APPLIES},
    {"status.action.guard", K::STATUS, "WD038", H::APPLIES},
    {"status.action.guard", K::STATUS, "WD043", H::APPLIES},
    {"status.action.ratio_guard", K::STATUS, "CB006", H::APPLIES},
    {"status.action.ratio_guard", K::STATUS, "CB028", H::APPLIES},
    {"status.action.ratio_guard", K::STATUS, "RT040", H::APPLIES},
    {"status.action.ratio_guard", K::STATUS, "WD019", H::APPLIES},
    {"status.action.ratio_guard", K::STATUS, "WD031", H::APPLIES},
    {"status.action.ratio_guard_two", K::STATUS, "RT056", H::APPLIES},
    {"status.action.guard_two", K::STATUS, "WD010", H::APPLIES},
    {"status.action.guard_stack", K::STATUS, "GR011", H::APPLIES},
    {"status.action.guard_stack", K::STATUS, "GR021", H::APPLIES},
    {"status.action.guard_stack", K::STATUS, "GUA008", H::APPLIES},
    {"status.action.guard_stack", K::STATUS, "GW015", H::APPLIES},
    {"status.action.guard_stack", K::STATUS, "RT034", H::APPLIES},
    {"status.action.battle_guard", K::STATUS, "RT037", H::APPLIES},
    {"status.action.rt046", K::STATUS, "RT046", H::APPLIES},
    {"status.action.frost_armor", K::STATUS, "SP020", H::APPLIES},
    {"status.action.next_direct_guard", K::STATUS, "enemy_action.veteran_drill", H::APPLIES},
    {"status.action.next_direct_guard", K::STATUS, "enemy_action.raise_guard", H::APPLIES},
    {"status.action.next_direct_guard", K::STATUS, "enemy_action.shield_thrust", H::APPLIES},
    {"status.action.evasion", K::STATUS, "RT001", H::APPLIES},
    {"status.action.evasion", K::STATUS, "RT016", H::APPLIES},
    {"status.action.rt012", K::STATUS, "RT012", H::APPLIES},
    {"status.action.cb006", K::STATUS, "CB006", H::APPLIES},
    {"status.action.spell_burning", K::STATUS, "SP011", H::APPLIES},
    {"status.action.spell_burning", K::STATUS, "SP016", H::APPLIES},
    {"status.action.broken_armor", K::STATUS, "CB014", H::APPLIES},
    {"status.action.broken_armor", K::STATUS, "enemy_action.armor_breaker", H::APPLIES},
    {"status.action.desert_armor_break", K::STATUS, "WD006", H::APPLIES},
    {"status.action.spell_armor_break", K::STATUS, "SP019", H::APPLIES},
    {"status.action.spell_weaken", K::STATUS, "SP002", H::APPLIES},
    {"status.action.spell_weaken", K::STATUS, "SP006", H::APPLIES},
    {"status.action.mana_suppression", K::STATUS, "GC008", H::APPLIES},
    {"status.action.mana_suppression", K::STATUS, "CB026", H::APPLIES},
    {"status.equipment.armor", K::STATUS, "GC015", H::APPLIES},
    {"status.equipment.attack_guard", K::STATUS, "GC003", H::APPLIES},
    {"status.equipment.bleeding", K::STATUS, "GC023", H::APPLIES},
    {"status.equipment.current_enemy", K::STATUS, "GR005", H::APPLIES},
    {"status.equipment.current_enemy", K::STATUS, "GW005", H::APPLIES},
    {"status.equipment.current_enemy", K::STATUS, "GR002", H::APPLIES},
    {"status.equipment.current_enemy", K::STATUS, "GW018", H::APPLIES},
    {"status.equipment.debuff", K::STATUS, "GUW007", H::APPLIES},
    {"status.equipment.debuff", K::STATUS, "GC024", H::APPLIES},
    {"status.equipment.debuff", K::STATUS, "GUA007", H::APPLIES},
    {"status.equipment.moonlight", K::STATUS, "GR003", H::APPLIES},
    {"status.equipment.next_attack_crit", K::STATUS, "GW017", H::APPLIES},
    {"status.equipment.next_normal_cost", K::STATUS, "GC002", H::APPLIES},
    {"status.equipment.periodic_protection", K::STATUS, "GW015", H::APPLIES},
    {"status.equipment.temporary", K::STATUS, "GUD005", H::APPLIES},
    {"status.equipment.temporary", K::STATUS, "GUD004", H::APPLIES},
    {"status.equipment.temporary", K::STATUS, "GC022", H::APPLIES},
    {"status.equipment.temporary", K::STATUS, "WD043", H::APPLIES},
    {"status.equipment.two_actions", K::STATUS, "GUD010", H::APPLIES},
    {"status.mechanism.accumulating_shield", K::STATUS, "WD007", H::APPLIES},
    {"status.enemy.poison", K::STATUS, "enemy_action.poison_cut", H::APPLIES},
    {"status.enemy.poison", K::STATUS, "enemy_action.black_miasma", H::APPLIES},
    {"status.enemy.poison", K::STATUS, "enemy_action.dragon_miasma", H::APPLIES},
    {"status.enemy.burning", K::STATUS, "enemy_action.flame_breath", H::APPLIES},
    {"status.enemy.corrosion", K::STATUS, "enemy_action.acid_spit", H::APPLIES},
    {"status.enemy.death_guard", K::STATUS, "enemy_action.death_guard", H::APPLIES},
    {"status.silver.mist_blessing", K::STATUS, "enemy_action.mist_renewal", H::APPLIES},
    {"status.silver.broken_divinity", K::STATUS, "enemy_action.broken_divinity", H::APPLIES},
    {"status.silver.exposed", K::STATUS, "enemy_action.falling_stars", H::APPLIES},
    {"status.silver.mist_curse", K::STATUS, "enemy_action.axis_shift", H::APPLIES},
    {"status.spade_guard", K::STATUS, "enemy_action.spade_thrust", H::APPLIES},
    {"status.spade_mark", K::STATUS, "enemy_action.spade_execution_instinct", H::APPLIES},
    {"status.hunter_pressure", K::STATUS, "enemy_action.hunter_pressure", H::APPLIES},
    {"status.hunter_mark", K::STATUS, "enemy_action.hunter_noose", H::APPLIES},
    {"status.hunter_panic", K::STATUS, "enemy_action.hunter_hounds", H::APPLIES},
    {"status.action.cb037", K::STATUS, "CB037", H::APPLIES},
    {"status.action.equipment_burst", K::STATUS, "WD035", H::APPLIES},
    {"status.action.penetration_stack", K::STATUS, "CB002", H::APPLIES},
    {"status.action.rt008", K::STATUS, "RT008", H::APPLIES},
    {"status.action.mana_shortfall", K::STATUS, "RT039", H::APPLIES},
    // Named by the sources for their hooks.
    {"enemy_action.lantern_scythe", K::ACTION, "enemy_action.death_lantern_gaze", H::NAMES},
    {"talent.white_rabbit_notice", K::TALENT, "recipe.heart_crown", H::NAMES},
    {"action.white_glove", K::ACTION, "recipe.heart_crown", H::NAMES},
    {"talent.heart_crown", K::TALENT, "talent.white_rabbit_notice", H::NAMES},
};

// What fails of the rows, one message per row, named by the row's source.
std::vector<std::string> census_problems(const ContentRegistry& registry, std::span<const CensusRow> rows) {
  // Collects messages instead of asserting, so that one run lists all failing rows and so that the
  // tests below can feed in bad rows and compare the exact text. An empty result means that the
  // rows hold.
  std::vector<std::string> problems;
  // Messages come out in the order of the rows, and for one row the message about the target
  // precedes the one about the reference. The expected lists in the tests rely on that order.
  for (const CensusRow& row : rows) {
    // Both lookups give null for an id that the registry does not hold. The two nulls are treated
    // differently below: without a source there is nothing left to check, without a target there
    // still is.
    const ContentDefinition* source = registry.find(Id(row.source));
    const ContentDefinition* target = registry.find(Id(row.target));
    const char* how = reference_how_name(row.how);
    // A missing source ends the row here, because its references are read through this pointer
    // further down. If the target is missing too, only the source is reported; the target shows up
    // once the source is back.
    if (source == nullptr) {
      problems.push_back(printf_format("%s: no such source for %s", row.source, row.target));
      continue;
    }
    // There is no continue here, on purpose of the result: the search below needs only the
    // target's id, not its definition. A row whose target is gone can thus give two messages, as
    // item.mechanism.lost_lantern does in the test below, once for the catalog and once for the
    // source that does not name it.
    if (target == nullptr) {
      problems.push_back(printf_format("%s: %s is not in the catalog", row.source, row.target));
    } else if (!ContentRegistry::of_kind(*target, row.kind)) {
      // Reached only with a target that exists, since the null case is taken first; of_kind
      // receives a dereferenced pointer. This looks at what the target is, whatever the source
      // says about it.
      problems.push_back(
          printf_format("%s: %s is not a %s", row.source, row.target, reference_kind_name(row.kind)));
    }
    // Set once a single reference matches in both kind and way. Further references to the same
    // target cannot clear it again.
    bool named = false;
    // Gathers a fragment for each reference to this target, a matching one included, but is
    // printed only when none matched. It stays empty when the source does not mention the target
    // at all, so the end of the message tells a reference of the wrong sort from one that is
    // absent.
    std::string otherwise;  // how it names the target instead, if at all
    // Asks the source definition what it declares, so the result follows the definition's present
    // state. The test with the cleared drops depends on this.
    for (const TypedReference& reference : source->declared_references()) {
      // References to other targets are skipped before anything is recorded. For the lantern row
      // of enemy.candle_keeper, its P005 drop must neither match nor appear in the message.
      if (reference.id != Id(row.target)) continue;
      // Kind and way have to agree on the same reference; the right kind on one and the right way
      // on another do not add up to a match. For example, a row that asks for ITEM and STOCK
      // against a reference of ITEM and DROP gives true and false, so named stays false.
      named = named || (reference.kind == row.kind && reference.how == row.how);
      // The leading semicolon lets fragments follow one another and be joined straight to the
      // message. A single wrong reference reads "; names it as a item (drop)"; the article is
      // fixed text, and the expected strings in the tests repeat it as it is.
      otherwise += printf_format("; names it as a %s (%s)", reference_kind_name(reference.kind),
                                 reference_how_name(reference.how));
    }
    // One message at most for this part of a row, however many references were looked at. It
    // states the kind and way that the row wanted, then those that were found.
    if (!named)
      problems.push_back(printf_format("%s does not name %s as a %s (%s)%s", row.source, row.target,
                                       reference_kind_name(row.kind), how, otherwise));
  }
  return problems;
}

// Runs the full table against the catalog shared by these tests. When it fails, either the
// definition lost or changed a reference, or the design changed and the row has to follow.
TEST(CrossReferenceCensus, EverySourceNamesWhatItGivesOrApplies) {
  // Comparing with an empty list, rather than testing for emptiness, makes the failure print the
  // messages themselves.
  EXPECT_EQ(census_problems(fixtures::shipped_catalog(), CENSUS), std::vector<std::string>{});
}

// The census reads the definitions themselves: an enemy that no longer drops
// its item, a target of the wrong kind or by the wrong way, and a source or a
// target that is gone each fail by name.
TEST(CrossReferenceCensus, AMissingOrMisnamedReferenceFailsTheCensus) {
  // The rows below start from one that holds and then change one thing at a time: the way, the
  // kind, the target and the source. The first row must stay silent, which shows that the other
  // messages come from the change and not from the keeper itself.
  const ContentRegistry& shipped = fixtures::shipped_catalog();
  const CensusRow rows[] = {
      {"item.mechanism.watchmans_lantern", K::ITEM, "enemy.candle_keeper", H::DROP},
      {"item.mechanism.watchmans_lantern", K::ITEM, "enemy.candle_keeper", H::STOCK},
      {"item.mechanism.watchmans_lantern", K::STATUS, "enemy.candle_keeper", H::DROP},
      {"item.mechanism.lost_lantern", K::ITEM, "enemy.candle_keeper", H::DROP},
      {"item.mechanism.watchmans_lantern", K::ITEM, "enemy.candle_sleeper", H::DROP},
  };
  // Five rows give six messages: none for the correct one, one for STOCK, two for STATUS, two for
  // the missing target and one for the missing source. The STATUS row fails both on the item
  // itself and on the reference, which says item (drop). The exact text also requires the keeper
  // to name the lantern once only, as a second reference would lengthen the tail.
  EXPECT_EQ(
      census_problems(shipped, rows),
      (std::vector<std::string>{
          "enemy.candle_keeper does not name item.mechanism.watchmans_lantern as a item (stock); names it "
          "as a item (drop)",
          "enemy.candle_keeper: item.mechanism.watchmans_lantern is not a status",
          "enemy.candle_keeper does not name item.mechanism.watchmans_lantern as a status (drop); names it "
          "as a item (drop)",
          "enemy.candle_keeper: item.mechanism.lost_lantern is not in the catalog",
          "enemy.candle_keeper does not name item.mechanism.lost_lantern as a item (drop)",
          "enemy.candle_sleeper: no such source for item.mechanism.watchmans_lantern"}));

  // A copy of the keeper without its drops, beside the items it dropped:
  // the census's own rows for it fail.
  DefinitionTable table;
  // Fills the table from which definitions are made by name. The test builds its own objects here
  // because the shipped catalog is handed out as const and is shared, so its keeper cannot be
  // altered.
  register_content(table);
  // Holds a small registry of its own with just the three definitions added below. Only rows about
  // the keeper may be checked against it; rows of other sources would fail for want of their
  // source.
  fixtures::ContentFixture copy;
  // A newly made keeper, owned by this test until it is moved into the fixture. Changing it leaves
  // the one in the shipped catalog as it was.
  std::unique_ptr<ContentDefinition> made = table.make("enemy.candle_keeper", nullptr);
  // A borrowed pointer to the same object, needed because the drops belong to EnemyDefinition and
  // not to the base class. Ownership stays with made.
  auto* keeper = dynamic_cast<EnemyDefinition*>(made.get());
  // Stops the test before the next line would go through a null pointer, which is what the cast
  // gives if nothing was made or if the keeper is not an EnemyDefinition.
  ASSERT_NE(keeper, nullptr);
  // Takes away the drops while made still owns the keeper. The definition keeps its id and stays a
  // valid source, so the rows fail on the missing references and not on a missing source.
  keeper->reward_items.clear();
  copy.add(std::move(made));
  // The dropped items have to be in this registry as well. Without them each row would also report
  // that its target is not in the catalog, giving four messages instead of the two expected.
  for (const char* item : {"item.mechanism.watchmans_lantern", "P005"}) copy.add(table.make(item, nullptr));
  std::vector<CensusRow> keepers;
  // Picks the real rows instead of repeating them, so this shows that the table itself would catch
  // the loss. A further row for this enemy needs its item in the list above and its message below.
  // The string_view compares the characters; comparing the bare pointers would compare addresses.
  for (const CensusRow& row : CENSUS)
    if (std::string_view(row.source) == "enemy.candle_keeper") keepers.push_back(row);
  // Neither message has a "names it as" tail, which shows that no reference to these items is left
  // in any form. The order, lantern and then P005, is that of the table.
  EXPECT_EQ(census_problems(copy.registry(), keepers),
            (std::vector<std::string>{
                "enemy.candle_keeper does not name item.mechanism.watchmans_lantern as a item (drop)",
                "enemy.candle_keeper does not name P005 as a item (drop)"}));
}

// Every reference that a shipped definition makes finds a target of its kind.
TEST(CrossReferenceCensus, EveryShippedReferenceFindsATargetOfItsKind) {
  // Unlike the census, this starts from the definitions, so it also covers references that have no
  // row. It checks only that the target exists and is of the stated kind, not that the design
  // wants the reference.
  const ContentRegistry& registry = fixtures::shipped_catalog();
  std::vector<std::string> problems;
  // Counts the references looked at, so that the test cannot pass by finding none.
  size_t references = 0;
  // The ids come from the registry itself, which is why the result of find is used on the next
  // line without a test for null.
  for (Id id : registry.ids()) {
    for (const TypedReference& reference : registry.find(id)->declared_references()) {
      // A reference with an empty id points at nothing and has no target to find. It is skipped
      // before the count, so such entries do not help to reach the minimum at the end.
      if (reference.id.empty()) continue;
      ++references;
      // A missing target and one of the wrong kind share a single message, "is not a ...". The
      // null test stands first in the condition and keeps of_kind from being handed a null target.
      const ContentDefinition* target = registry.find(reference.id);
      if (target == nullptr || !ContentRegistry::of_kind(*target, reference.kind))
        problems.push_back(printf_format("%s: %s is not a %s", id.str(), reference.id.str(),
                                         reference_kind_name(reference.kind)));
    }
  }
  EXPECT_EQ(problems, std::vector<std::string>{});
  // The count must exceed the number of rows, so the limit rises by itself as the table grows. It
  // is a check on quantity alone: two definitions that name the same target count twice, and
  // matching rows to references is left to the census test.
  EXPECT_GT(references, std::size(CENSUS));
}

// The shipped catalog without one of its items: the load stops and names the
// enemy that drops it.
TEST(CrossReferenceCensus, ACatalogWithoutADroppedItemStopsNamingItsEnemy) {
  // Reads the manifest as raw bytes, with no conversion of line ends. A file that cannot be opened
  // gives an empty text here, and the assertion on the position below then ends the test.
  std::ifstream file(resource_path("content/catalog.json"), std::ios::binary);
  std::stringstream read;
  read << file.rdbuf();
  std::string text = read.str();
  // The quotes make the match cover the whole id and not a part of a longer one. The comma goes
  // with the entry, so that the list remains well formed after the cut. The search therefore needs
  // the item to be followed by another entry, with the comma directly after the closing quote.
  const std::string entry = "\"item.mechanism.watchmans_lantern\",";
  const size_t at = text.find(entry);
  // Has to come before the cut: erase with npos as its start throws std::out_of_range. It also
  // fails clearly when the item is renamed, moved to the end of the list or written with other
  // spacing.
  ASSERT_NE(at, std::string::npos);
  // Changes only the text in memory; the catalog file on disk is left alone for the other tests.
  text.erase(at, entry.size());
  DefinitionTable table;
  // The table still knows how to make the lantern. It is absent only from the manifest text, so
  // the message expected below is about an entry that is not listed and not about an unknown
  // class.
  register_content(table);
  ContentRegistry registry;
  const std::vector<std::string> messages = registry.load_manifest_text(text, "catalog.json", table);
  // Searches for the one message instead of comparing the whole list, so other complaints caused
  // by the same missing item do not break the test. The wording must match to the letter,
  // including the enemy's id given twice.
  EXPECT_NE(
      std::find(
          messages.begin(), messages.end(),
          "enemy.candle_keeper [enemy.candle_keeper]: missing reference item.mechanism.watchmans_lantern"),
      messages.end());
  // One missing reference leaves the registry with nothing at all, not with the definitions that
  // were in order. Code that loads a manifest can therefore not count on a partial catalog after
  // messages like this one.
  EXPECT_EQ(registry.size(), 0u);
}

}  // namespace
}  // namespace wf
