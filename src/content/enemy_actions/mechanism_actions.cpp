// The actions of the elites that each carry one mechanism of their own, and
// of the glass scorpion. Most of their passives only tell the mechanism on
// the enemy's panel: the enemy's own hooks carry it out, and the passive's
// counter reads the enemy's progress.
#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"
#include "model/records/build_snapshot.h"
#include "model/records/cost_plan.h"

namespace wf::content::enemy_actions_mechanisms {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

constexpr StatusId GLASS_MOLT = "status.enemy.glass_molt";
constexpr StatusId MOLT_EXPOSED = "status.enemy.molt_exposed";
constexpr StatusId SILVER_EXPOSED = "status.silver.exposed";
const Id DEPLETED("depleted"), SOVEREIGN_OPENING("sovereign_opening");

// A passive without hooks whose text tells what its enemy does; a possessed
// body lends none of them, since they need their enemy's own hooks.
constexpr ActionRow told(ActionId id, Name icon, CounterRow counter = {}, Formula maximum = {}) {
  return {.id = id,
          .category = Category::AUXILIARY,
          .possession_disabled = true,
          .icon = icon,
          .counter = counter,
          .n = {.a = maximum}};
}

constexpr ActionRow ROWS[] = {
    // enemy_action.glass_ray
    {.id = "enemy_action.glass_ray",
     .category = Category::MAGIC,
     .mp = 25,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::ATK * 1.5).keyed("value")}},
    // enemy_action.glass_body
    told("enemy_action.glass_body", "star"),
    // enemy_action.slumber: nothing to do
    {.id = "enemy_action.slumber", .category = Category::DEFENSE, .icon = "shield"},
    // enemy_action.grave_execution
    {.id = "enemy_action.grave_execution",
     .icon = "blood",
     .steps = {attack(TRUE_DAMAGE, num(999999)).sure_hit()}},
    // enemy_action.grave_treasure
    told("enemy_action.grave_treasure", "chest"),
    // enemy_action.stitched_arms
    told("enemy_action.stitched_arms", "blood", progress_counter("arms").from("enemy.corpse_stitcher")),
    // enemy_action.borrowed_life
    {.id = "enemy_action.borrowed_life",
     .icon = "blades",
     .steps = {attack(TRUE_DAMAGE, stat::ATK * 1.0 + stat::HP_MAX * 0.05).keyed("value")}},
    // enemy_action.life_on_credit
    told("enemy_action.life_on_credit", "heart"),
    // enemy_action.curse_fang
    {.id = "enemy_action.curse_fang",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.3).keyed("value")}},
    // enemy_action.curse_ingestion
    told("enemy_action.curse_ingestion", "book",
         collection_counter("eaten", &Numbers::a).from("enemy.curse_eater"), num(4)),
    // enemy_action.glass_molt: a shield refreshed rather than added; only its
    // own shield breaking exposes the scorpion
    {.id = "enemy_action.glass_molt",
     .category = Category::DEFENSE,
     .cooldown = 3,
     .listens_while_slotted = true,
     .icon = "shield",
     .steps = {effects_step([](const ActionRow&, const ActionContext& c) {
                 return EffectList{RuleEffect::cleanse(c.actor_id, category::DEBUFF.id())};
               }),
               apply(GLASS_MOLT, Who::SELF, "glass_molt", {{"shield", stat::HP_MAX * 0.2}})},
     .facts = {fact::SHIELD_BROKEN},
     .references = {GLASS_MOLT, MOLT_EXPOSED},
     .react = [](const ActionRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       const Value* shield = fact.data.find("shield_id");
       if (!fact.subject.is_to(c.actor_id) || !shield || !shield->is_string() ||
           Id(shield->as_string()) != GLASS_MOLT.id())
         return {};
       return {RuleEffect::status(MOLT_EXPOSED, c.actor_id, Id("molt_exposed"))};
     }},
    // enemy_action.candle_smite
    {.id = "enemy_action.candle_smite",
     .category = Category::MAGIC,
     .mp = 40,
     .icon = "fire",
     .steps = {attack(MAGICAL, stat::ATK * 1.5).keyed("value")}},
    // enemy_action.three_holy_candles
    told("enemy_action.three_holy_candles", "fire"),
    // enemy_action.threefold_judgment
    {.id = "enemy_action.threefold_judgment",
     .category = Category::MAGIC,
     .mp = 40,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::ATK * 1.6).keyed("value")}},
    // enemy_action.turning_faces
    told("enemy_action.turning_faces", "shield"),
    // enemy_action.fleeting_treasure
    told("enemy_action.fleeting_treasure", "star",
         progress_counter("actions_used", &Numbers::a).from("enemy.treasure_sprite"), num(3)),
    // enemy_action.polluted_wheel
    told("enemy_action.polluted_wheel", "blood"),
    // enemy_action.discordant_pair
    told("enemy_action.discordant_pair", "echo"),
    // enemy_action.funeral_bells
    told("enemy_action.funeral_bells", "bell", progress_counter("bells", &Numbers::a).from("enemy.banshee"),
         num(7)),
    // enemy_action.clock_bite
    {.id = "enemy_action.clock_bite",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.2).keyed("value")}},
    // enemy_action.borrowed_clockhands
    told("enemy_action.borrowed_clockhands", "hourglass", progress_counter("hands").from("enemy.clock_eater")),
    // enemy_action.devoured_weapon
    told("enemy_action.devoured_weapon", "weapon",
         progress_counter("hits", &Numbers::a).from("enemy.sword_devourer"), num(6)),
    // enemy_action.sovereign_veil: open for one action after every third, and
    // for good once paying or losing MP has left its owner with none
    {.id = "enemy_action.sovereign_veil",
     .category = Category::AUXILIARY,
     .icon = "shield",
     .counter = progress_counter("actions", &Numbers::a),
     .n = {.a = num(3), .b = pct(90), .c = num(2)},
     .facts = {fact::ENEMY_ACTION_ENDED, fact::ACTION_FINISHED, fact::COST_PAID, fact::RESOURCE_LOST},
     .references = {SILVER_EXPOSED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.is_turn_end()) {
         if (c.mp <= 0 && fact.resource_spent(c.actor_id, names::MP) > 0)
           return {RuleEffect::progress(c.source_uid, DEPLETED, true)};
         return {};
       }
       if (!fact.subject.is_from(c.actor_id)) return {};
       ProgressAccumulation counted = c.accumulate_progress(Id("actions"), 1.0, s.n.a.value());
       EffectList effects = std::move(counted.effects);
       if (counted.count() > 0)
         effects.push_back(RuleEffect::status(SILVER_EXPOSED, c.actor_id, SOVEREIGN_OPENING));
       return effects;
     },
     .modifiers = [](const ActionRow& s, const ModifierContext& c) -> std::vector<ValueModifier> {
       if (c.mp() <= 0 || progress_flag(c, "depleted") || c.build->has_status(category::EXPOSED.id()))
         return {ValueModifier::multiply(stat::DAMAGE_TAKEN.id(), s.n.c.value(), SOVEREIGN_OPENING)};
       return {
           ValueModifier::flat(stat::ABSOLUTE_DAMAGE_REDUCTION.id(), s.n.b.value(), Id("sovereign_veil"))};
     }},
    // enemy_action.throne_power: an extra execution is never doubled again
    {.id = "enemy_action.throne_power",
     .category = Category::AUXILIARY,
     .icon = "star",
     .n = {.a = stat::MP_MAX * 0.1},
     .phases = {phase::EXECUTION},
     .before =
         [](const ActionRow& s, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase != phase::EXECUTION || !c.subject().is_from(c.actor_id) || c.subject().extra_execution())
             return;
           auto payment = std::make_shared<CostPlan>();
           payment->add(names::MP, std::fmax(0.0, s.n.a(c)));
           out.push_back(RuleAdjustment::repeat_execution(1, std::move(payment)));
         }},
    // enemy_action.profaned_mirror
    told("enemy_action.profaned_mirror", "eye"),
    // enemy_action.golden_hoard
    told("enemy_action.golden_hoard", "coin"),
    // enemy_action.golden_breath: the gold after the tenth its use costs
    {.id = "enemy_action.golden_breath",
     .category = Category::MAGIC,
     .mp = 80,
     .icon = "coin",
     .steps = {attack(MAGICAL, stat::ATK * 2.0 + quantity::GOLD * 0.02).keyed("value")}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
  const ActionRow variants[] = {
      // enemy_action.venom_sting
      variant(enemy_actions_attacks::row("enemy_action.poison_cut"), "enemy_action.venom_sting"),
  };
  add_rows(table, variants);
}

}  // namespace wf::content::enemy_actions_mechanisms
