// The abyss lord's silver actions and its mist form's: stars that wind up and
// break into an opening, a sword rain that pierces deeper with every slash
// that lands, the throne's verdict, the divinity that breaks at half HP, the
// shield reforged from each chain's losses; the mist's three rings, its
// devouring of shields, its renewal, its echo of long chains, its charged
// zero-star and the adaptation to blows of one kind.
#include <cstdio>
#include <string>

#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"
#include "model/records/action_results.h"
#include "model/records/action_step.h"

namespace wf::content::enemy_actions_silver {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;
constexpr Category AUXILIARY = Category::AUXILIARY;

constexpr Name SHIELD = "shield";
constexpr Name LOST_HP = "lost_hp";
constexpr Name CHAIN_ACTIVE = "chain_active";
constexpr Name REMAINING = "remaining";
constexpr Name REBUILDS = "rebuilds";
constexpr Name EXPOSED_ACTIONS = "exposed_actions";
constexpr Name LAST_TYPE = "last_type";
constexpr Name SAME_TYPE_HITS = "same_type_hits";

// The slash's result key: "silver_slash_0" for the first.
Id slash_key(int64_t index) {
  return Id("silver_slash_" + std::to_string(index));
}

// Slashes of this execution before the index that hit; none in a preview.
int64_t slashes_hit(const ActionContext& c, int64_t index) {
  if (c.results->preview) return 0;
  int64_t hit = 0;
  for (int64_t i = 0; i < index; ++i) {
    auto found = c.results->attacks.find(slash_key(i));
    if (found != c.results->attacks.end() && found->second && found->second->hit) ++hit;
  }
  return hit;
}

// A request that only wears down shields and barriers and is not an attack.
AttackRequest shield_breaker(double amount, Name key) {
  AttackRequest request(AttackRequest::clamp_amount(amount), TRUE_DAMAGE);
  request.as_additional(key.id());
  request.shield_only = true;
  return request;
}

bool protected_by_shield(const AttackResult& result) {
  for (const Dict& protection : result.protections) {
    const Value* kind = protection.find("kind");
    if (kind && kind->is_string() && (kind->as_string() == "shield" || kind->as_string() == "hit_barrier"))
      return true;
  }
  return false;
}

// One of the owner's turns ended: an enemy action slot, executed or idle, or
// an action a player owner finished.
bool turn_end(const GameFact& fact, const RuleContext& c) {
  return fact.is_turn_end() && action_end_of_owner(fact, c);
}

// The shown balance; an "unshielded" owner's shields are disabled besides.
RuleAdjustments reforged_shield(const ActionRow&, const ContentContext& c) {
  if (progress_real(c, SHIELD) <= 0) return {};
  return {RuleAdjustment::shield(SHIELD.id())};
}

RuleAdjustments rings(const ActionRow&, const ContentContext& c) {
  if (progress_real(c, REMAINING) <= 0) return {};
  return {RuleAdjustment::shield(REMAINING.id(), true)};
}

// The type name of a fact's or a query's damage: "physical", "magical", "true".
Id type_name(Id type) {
  return type.empty() ? Id("physical") : type;
}

constexpr ActionRow ROWS[] = {
    // enemy_action.falling_stars: HP lost while it winds up, up to a share of
    // the HP maximum, breaks it into an opening
    {.id = "enemy_action.falling_stars",
     .cooldown = 4,
     .icon = "weapon",
     .sound_profile = "heavy",
     .windup = {.clock = clock::ENEMY_ACTION,
                .ticks = 1,
                .share = pct(10),
                .interrupted = [](const ActionRow&, const RuleContext& c) -> EffectList {
                  return {RuleEffect::status("status.silver.exposed", c.actor_id, "interrupted_opening")};
                }},
     .steps =
         {attack(PHYSICAL, stat::ATK * 12.0 + target(stat::HP_MAX) * 0.2).keyed("damage").never_evaded()},
     .references = {StatusId("status.silver.exposed")}},
    // enemy_action.silver_sword_rain: c slashes of a, each landed one adds b
    // physical penetration to the slashes after it
    {.id = "enemy_action.silver_sword_rain",
     .cooldown = 1,
     .icon = "blades",
     .n = {.a = stat::ATK * 1.0, .b = pct(15), .c = num(6)},
     .build = [](const ActionRow& s, const ActionContext&) -> ActionSteps {
       ActionSteps steps;
       const ActionRow* row = &s;
       for (int64_t i = 0; i < count_of(s.n.c.value(), 0, MOST_STEP_REPEATS); ++i)
         steps.push_back(
             ActionStep::attack([row, i](const ActionContext& c) {
               AttackRequest slash(AttackRequest::clamp_amount(row->n.a.evaluate(ActionInputs(c))), PHYSICAL);
               const double pierce =
                   Numeric::product(row->n.b.value(), static_cast<double>(slashes_hit(c, i)));
               slash.modifiers.push_back(ValueModifier::flat(stat::PHYSICAL_PENETRATION_RATIO.id(), pierce));
               return slash;
             })->keyed(slash_key(i)));
       return steps;
     }},
    // enemy_action.throne_verdict: the shields first, then the blow
    {.id = "enemy_action.throne_verdict",
     .category = Category::MAGIC,
     .cooldown = 3,
     .icon = "star",
     .sound_profile = "heavy",
     .steps =
         {attack(TRUE_DAMAGE, stat::ATK * 6.0)
              .keyed("shield")
              .adjusted([](const ActionRow&, const ActionContext&, AttackRequest& request) {
                request = shield_breaker(request.amount, "throne_shatter");
              }),
          attack(TRUE_DAMAGE, stat::ATK * 3.0 + target(stat::HP_MAX) * 0.12).keyed("damage").never_evaded()}},
    // enemy_action.broken_divinity: once a battle, at a of its HP maximum or
    // less, it sheds what weakens it and its actions cool b faster
    {.id = "enemy_action.broken_divinity",
     .category = AUXILIARY,
     .icon = "flame",
     .n = {.a = pct(50), .b = num(2)},
     .facts = {fact::DAMAGE_DEALT, fact::RESOURCE_LOST},
     .references = {StatusId("status.silver.broken_divinity")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_to(c.actor_id) || !owner_alive(c) || progress_flag(c, "awakened")) return {};
       if (c.hp > Numeric::product(stat_of(c, stat::HP_MAX), s.n.a.value())) return {};
       if (fact.kind == GameFact::RESOURCE_LOST && fact.resource_result().resource() != names::HP) return {};
       EffectList effects = {
           RuleEffect::progress(c.source_uid, Id("awakened"), true), RuleEffect::clear_shields(c.actor_id),
           RuleEffect::cleanse(c.actor_id, "debuff"), RuleEffect::cleanse(c.actor_id, "periodic_damage"),
           RuleEffect::status("status.silver.broken_divinity", c.actor_id, "broken_divinity")};
       const int64_t faster = count_of(s.n.b.value(), 0, 1'000'000);
       for (const Value& entry : c.actions.get()) {
         const Dict& action = entry.as_dict();
         if (action.at("category").as_string() == "auxiliary") continue;
         effects.push_back(RuleEffect::change_cooldown(Id(action.at("id").as_string()), -faster, c.actor_id));
       }
       return effects;
     }},
    // enemy_action.silver_reforging: a of what a chain took from its HP
    // becomes shield, kept until broken; a break costs b of its MP maximum
    {.id = "enemy_action.silver_reforging",
     .category = AUXILIARY,
     .icon = "shield",
     .n = {.a = pct(50), .b = pct(20)},
     .facts = {fact::PLAYER_CHAIN_STARTED, fact::PLAYER_CHAIN_ENDED, fact::DAMAGE_DEALT, fact::SHIELD_BROKEN},
     .phases = {phase::DAMAGE},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind == GameFact::SHIELD_BROKEN) {
         const Value* uid = fact.data.find("shield_uid");
         if (!uid || !uid->is_string() || uid->as_string() != c.source_uid) return {};
         ResourceRequest cost = ResourceRequest::fraction_of_max(s.n.b.value(), names::MP, c.actor_id);
         cost.operation = ResourceRequest::Operation::LOSE;
         cost.reason = Id("shield_broken");
         return {RuleEffect::resource_change(cost)};
       }
       if (fact.kind == GameFact::PLAYER_CHAIN_STARTED)
         return {RuleEffect::progress(c.source_uid, LOST_HP.id(), 0.0),
                 RuleEffect::progress(c.source_uid, CHAIN_ACTIVE.id(), true)};
       if (!owner_alive(c) || holds_status_category(c, c.actor_id, category::UNSHIELDED)) return {};
       if (fact.kind == GameFact::DAMAGE_DEALT) {
         if (!fact.subject.is_to(c.actor_id) || !progress_flag(c, CHAIN_ACTIVE)) return {};
         const double lost = Numeric::sum(progress_real(c, LOST_HP), fact.attack().effective_hp_loss());
         return {RuleEffect::progress(c.source_uid, LOST_HP.id(), lost)};
       }
       const double grown =
           Numeric::sum(progress_real(c, SHIELD), Numeric::product(s.n.a.value(), progress_real(c, LOST_HP)));
       return {RuleEffect::progress(c.source_uid, SHIELD.id(), grown),
               RuleEffect::progress(c.source_uid, LOST_HP.id(), 0.0),
               RuleEffect::progress(c.source_uid, CHAIN_ACTIVE.id(), false)};
     },
     .before =
         [](const ActionRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!aimed_at_owner(c) || holds_status_category(c, c.actor_id, category::UNSHIELDED)) return;
           for (RuleAdjustment& budget : reforged_shield(s, c)) out.push_back(std::move(budget));
         },
     .acquired = [](const ActionRow&, const RuleContext& c) -> EffectList {
       return {RuleEffect::progress(c.source_uid, SHIELD.id(), 0.0)};
     },
     .shields = reforged_shield},
    // enemy_action.axis_shift: a hit curses the target and lengthens the
    // cooldown of its last action by b
    {.id = "enemy_action.axis_shift",
     .category = Category::MAGIC,
     .mp = 30000,
     .cooldown = 2,
     .listens_while_slotted = true,
     .icon = "hourglass",
     .steps = {attack(MAGICAL, stat::ATK * 6.0)
                   .keyed("damage")
                   .then([](const ActionRow& s, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (!result.hit || result.cancelled) return {};
                     EffectList effects = {
                         RuleEffect::status("status.silver.mist_curse", c.target_id, "axis_shift")};
                     const Value* last = c.source_progress.find("last_action");
                     if (last && last->is_string() && !last->as_string().empty() && c.target_id != c.actor_id)
                       effects.push_back(RuleEffect::change_cooldown(
                           Id(last->as_string()), count_of(s.n.b.value(), 0, 1'000'000), c.target_id));
                     return effects;
                   })},
     .n = {.b = num(2)},
     .facts = {fact::ACTION_USED},
     .references = {StatusId("status.silver.mist_curse")},
     .react = [](const ActionRow&, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.opponent_id) || c.opponent_id.empty()) return {};
       return {RuleEffect::progress(c.source_uid, Id("last_action"), fact.subject.action_id().str())};
     }},
    // enemy_action.stars_zero: five direct hits while it charges break it,
    // and its rings with it
    {.id = "enemy_action.stars_zero",
     .category = Category::MAGIC,
     .mp = 100000,
     .cooldown = 3,
     .icon = "star",
     .windup = {.clock = clock::CHAIN,
                .ticks = 1,
                .hits = num(5),
                .interrupted = [](const ActionRow&, const RuleContext& c) -> EffectList {
                  return {RuleEffect::clear_shields(c.actor_id)};
                }},
     .steps =
         {attack(TRUE_DAMAGE, stat::ATK * 16.0 + target(stat::HP_MAX) * 0.3).keyed("damage").never_evaded()}},
    // enemy_action.mist_rings: each ring stops one hit whole; with rings a
    // reduction, without them b and more ATK for each ring lost; c turn ends
    // without rings bring all three back and one more action a turn (at most d)
    {.id = "enemy_action.mist_rings",
     .category = AUXILIARY,
     .icon = "shield",
     .counter = progress_counter("remaining"),
     .n = {.a = pct(95), .b = pct(60), .c = num(2), .d = num(2), .e = num(3), .f = pct(50)},
     .facts = {fact::BATTLE_STARTED, fact::ENEMY_ACTION_ENDED, fact::ACTION_FINISHED},
     .phases = {phase::DAMAGE},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (fact.kind == GameFact::BATTLE_STARTED)
         return {RuleEffect::progress(c.source_uid, REMAINING.id(), s.n.e.value()),
                 RuleEffect::progress(c.source_uid, REBUILDS.id(), 0),
                 RuleEffect::progress(c.source_uid, EXPOSED_ACTIONS.id(), 0.0)};
       if (!turn_end(fact, c) || progress_real(c, REMAINING) > 0) return {};
       ProgressAccumulation counted = c.accumulate_progress(EXPOSED_ACTIONS.id(), 1.0, s.n.c.value());
       EffectList effects = std::move(counted.effects);
       if (counted.count() > 0) {
         effects.push_back(RuleEffect::progress(c.source_uid, REMAINING.id(), s.n.e.value()));
         effects.push_back(count_up(c, REBUILDS));
       }
       return effects;
     },
     .before =
         [](const ActionRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!aimed_at_owner(c)) return;
           for (RuleAdjustment& budget : rings(s, c)) out.push_back(std::move(budget));
           const double reduction = progress_real(c, REMAINING) > 0 ? s.n.a.value() : s.n.b.value();
           out.push_back(
               RuleAdjustment::term(ValueModifier::flat(stat::ABSOLUTE_DAMAGE_REDUCTION.id(), reduction)));
         },
     .modifiers = [](const ActionRow& s, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double lost = Numeric::difference(s.n.e.value(), std::fmax(0.0, progress_real(c, REMAINING)));
       const double extra =
           static_cast<double>(std::min(progress_count(c, REBUILDS), count_of(s.n.d.value(), 0, 128)));
       const Stat actions = c.actor_id == Id("player") ? stat::PLAYER_CHAIN_SPINS : stat::TURN_ACTION_COUNT;
       return {ValueModifier::multiply(stat::ATK.id(), 1.0 + Numeric::product(lost, s.n.f.value()),
                                       "broken_rings"),
               ValueModifier::flat(actions.id(), extra)};
     },
     .acquired = [](const ActionRow& s, const RuleContext& c) -> EffectList {
       return {RuleEffect::progress(c.source_uid, REMAINING.id(), s.n.e.value())};
     },
     .shields = rings},
    // enemy_action.mist_devour: it eats only shields and barriers, and what
    // it eats heals it by a of its HP maximum
    {.id = "enemy_action.mist_devour",
     .category = Category::MAGIC,
     .mp = 60000,
     .cooldown = 2,
     .icon = "moon",
     .sound_profile = "arcane",
     .steps = {attack(TRUE_DAMAGE, stat::ATK * 8.0 + target(stat::HP_MAX) * 0.15)
                   .keyed("damage")
                   .adjusted([](const ActionRow&, const ActionContext&, AttackRequest& request) {
                     request = shield_breaker(request.amount, "mist_devour");
                   })
                   .then([](const ActionRow& s, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (!protected_by_shield(result)) return {};
                     return {RuleEffect::resource_change(
                         ResourceRequest::fraction_of_max(s.n.a.value(), names::HP, c.actor_id))};
                   })},
     .n = {.a = pct(12)}},
    // enemy_action.mist_renewal: every a-th turn end it cleanses itself, heals
    // b of its HP and c of its MP maximum and blesses its next action
    {.id = "enemy_action.mist_renewal",
     .category = AUXILIARY,
     .icon = "staff",
     .counter = progress_counter("actions", &Numbers::a),
     .n = {.a = num(3), .b = pct(20), .c = pct(30)},
     .facts = {fact::ENEMY_ACTION_ENDED, fact::ACTION_FINISHED},
     .references = {StatusId("status.silver.mist_blessing")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!turn_end(fact, c)) return {};
       ProgressAccumulation counted = c.accumulate_progress(Id("actions"), 1.0, s.n.a.value());
       EffectList effects = std::move(counted.effects);
       if (counted.count() == 0) return effects;
       for (EffectRef effect :
            {RuleEffect::cleanse(c.actor_id, "debuff"), RuleEffect::cleanse(c.actor_id, "periodic_damage"),
             RuleEffect::resource_change(
                 ResourceRequest::fraction_of_max(s.n.b.value(), names::HP, c.actor_id)),
             RuleEffect::resource_change(
                 ResourceRequest::fraction_of_max(s.n.c.value(), names::MP, c.actor_id)),
             RuleEffect::status("status.silver.mist_blessing", c.actor_id, "mist_renewal")})
         effects.push_back(std::move(effect));
       return effects;
     }},
    // enemy_action.mist_echo: a chain of a spins or more of the opponent is answered
    {.id = "enemy_action.mist_echo",
     .category = AUXILIARY,
     .icon = "echo",
     .n = {.a = num(4), .b = stat::ATK * 3.0 + target(stat::HP_MAX) * 0.04},
     .facts = {fact::PLAYER_CHAIN_ENDED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       const Value* spins = fact.data.find("spins");
       if (!fact.subject.is_from(c.opponent_id) || c.opponent_id.empty() || !owner_alive(c)) return {};
       if (!spins || !spins->is_number() || spins->as_real() < s.n.a.value()) return {};
       return {additional_damage(c, c.opponent_id, s.n.b(c), MAGICAL, "mist_echo")};
     }},
    // enemy_action.orbit_cut: a physical, a magical and an unevadable true cut
    {.id = "enemy_action.orbit_cut",
     .mp = 20000,
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 4.0).keyed("damage"),
               attack(MAGICAL, stat::ATK * 4.0).keyed("damage"),
               attack(TRUE_DAMAGE, stat::ATK * 4.0).keyed("damage").never_evaded()}},
    // enemy_action.mist_siphon: the target loses a share of its MP maximum, at
    // most what it has, and the mist regains what was lost
    {.id = "enemy_action.mist_siphon",
     .category = Category::MAGIC,
     .cooldown = 3,
     .icon = "vial_blue",
     .steps = {drain("mp", target(stat::MP_MAX) * 0.15).keyed("mist_siphon")}},
    // enemy_action.mist_tide: a share of the HP it misses, then the mist that hides it
    {.id = "enemy_action.mist_tide",
     .category = Category::DEFENSE,
     .mp = 160000,
     .cooldown = 4,
     .icon = "wind",
     .steps = {recover("hp", quantity::MISSING_HP * 0.35).keyed("mist_tide"),
               apply("status.silver.mist_hidden", Who::SELF, "mist_tide")}},
    // enemy_action.mist_adaptation: from the a-th direct hit of one type in a
    // row on, hits of that type are halved; the count is judged before it grows
    {.id = "enemy_action.mist_adaptation",
     .category = AUXILIARY,
     .icon = "cloak",
     .counter = progress_counter("same_type_hits"),
     .n = {.a = num(3), .b = pct(50)},
     .facts = {fact::ATTACK_RESOLVED},
     .phases = {phase::DAMAGE},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_to(c.actor_id) || !fact.subject.is_direct() || !fact.attack().hit()) return {};
       const Id type = type_name(fact.subject.damage_type());
       const Value* last = c.progress().find(LAST_TYPE.id());
       if (!last || !last->is_string() || Id(last->as_string()) != type)
         return {RuleEffect::progress(c.source_uid, LAST_TYPE.id(), type.str()),
                 RuleEffect::progress(c.source_uid, SAME_TYPE_HITS.id(), 1)};
       if (progress_count(c, SAME_TYPE_HITS) >= count_of(s.n.a.value(), 1, 1'000'000)) return {};
       return {count_up(c, SAME_TYPE_HITS)};
     },
     .before =
         [](const ActionRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!aimed_at_owner(c) || !c.subject().is_direct()) return;
           if (progress_count(c, SAME_TYPE_HITS) < count_of(s.n.a.value(), 1, 1'000'000)) return;
           const Value* last = c.progress().find(LAST_TYPE.id());
           if (!last || !last->is_string() || Id(last->as_string()) != type_name(c.subject().damage_type()))
             return;
           out.push_back(RuleAdjustment::term(
               ValueModifier::multiply(stat::DAMAGE_TAKEN.id(), s.n.b.value(), "mist_adaptation")));
         }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
  // enemy_action.silver_shell
  const ActionRow variants[] = {
      variant(enemy_actions_growth::row("enemy_action.growing_carapace"), "enemy_action.silver_shell")};
  add_rows(table, variants);
}

}  // namespace wf::content::enemy_actions_silver
