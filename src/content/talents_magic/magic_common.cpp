// Magic talents of the lower qualities: the family's search entry, mana
// recovered by attacks, spells and overflow, mana spent that charges a
// status, and the standing terms of magic actions and their growth.
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_magic/talents_magic.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/records/game_fact.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "model/values/numeric.h"

namespace wf::content::talents_magic {

namespace common {
namespace {

using Quality = TalentRow::Quality;

constexpr Name MP = "mp";
constexpr Name HP = "hp";
constexpr Name MAGIC_ACTIONS = "magic";
constexpr Name ADVANCE_SEARCH = "advance_search";
constexpr Name MANA_SEARCH = "mana_search";
constexpr Name OVERFLOW_MP = "overflow_mp";
constexpr Name QUANTITY = "quantity";
constexpr Name CHARGES = "charges";
constexpr Name MAGIC_SWORD_KEY = "magic_sword";
constexpr Name BOILING_MAGIC_KEY = "boiling_magic";
constexpr Name STARDUST = "stardust";
constexpr Threshold SEARCH{"search"};
constexpr Threshold SPENT{"spent"};
constexpr StatusId MAGIC_SWORD = "status.talent.magic_sword";
constexpr StatusId BOILING_MAGIC = "status.talent.boiling_magic";

// T79's attack weight, and T77's growth term that its knowledge tier adds.
enum GatedTerm : size_t { WEIGHT_LOW = 0, WEIGHT_HIGH = 1, KNOWLEDGE_GROWTH = 0 };
// T81's growths: the MP maximum per item consumed, intelligence growth per fill.
enum Growth : size_t { PER_ITEM = 0, PER_FILL = 1 };

// MP a payment of the owner's own magic action took; payments of other
// actions, and those without an action (a repeat's extra price, events), say
// nothing.
bool own_magic_payment(const GameFact& fact, const RuleContext& c) {
  return own_action_of(fact, c, MAGIC_ACTIONS);
}

// The MP the owner's magic action paid counted toward the row's threshold
// (its first number): the remainder written first, then the crossings.
Crossings spent_on_magic(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  return SPENT.add(c, fact.resource_spent(c.actor_id, MP.id()), row.n.a(c));
}

// One of the row's growths for the owner, its amount times factor.
EffectList grow_one(const TalentRow& row, Growth which, const RuleContext& c, double factor = 1.0) {
  return grow_effects(std::span<const TermRow>(row.grows.begin(), row.grows.size()).subspan(which, 1), c, factor);
}

constexpr TermRow T77_GATED[] = {flat(stat::INTELLIGENCE_GROWTH, 1.5)};
constexpr TermRow T79_GATED[] = {
    increase(stat::ACTION_WEIGHT, -0.2, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS).shown_as("weight"),
    increase(stat::ACTION_WEIGHT, -0.1, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS).shown_as("echo_weight")};

constexpr TermRow T285_GROWS[] = {flat(stat::MP_MAX, tag::KNOWLEDGE * 1.0)};
constexpr TermRow T81_GROWS[] = {flat(stat::MP_MAX, tag::ARTIFACT * 15.0),
                                 flat(stat::INTELLIGENCE_GROWTH, 1).shown_as("fill_growth")};

constexpr TalentRow ROWS[] = {
    // T13: the family's search entry, on every step and on every MP the owner spends
    {.id = "T13",
     .tags = {tag::MAGIC},
     .icon = "staff",
     .n = {.a = num(1) + tag::MAGIC * 1.0,
           .b = num(18),
           .c = num(3) + tag::KNOWLEDGE * 0.3,
           .d = num(3) + tag::MAGIC * 0.5,
           .e = pct(1) + tag::MAGIC * 0.005},
     .search_source = true,
     .facts = {fact::COST_PAID, fact::RESOURCE_LOST, fact::ADVANCED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ADVANCED) {
         Crossings crossings = SEARCH.add(c, row.n.a(c), row.n.b(c));
         const double chance = Numeric::product(row.n.c(c), row.n.d(c)) / 100.0;
         for (int64_t i = 0; i < crossings.count; ++i)
           crossings.effects.push_back(RuleEffect::search(tag::MAGIC.id(), chance, ADVANCE_SEARCH.id()));
         return std::move(crossings.effects);
       }
       // However much was spent, and whatever paid it.
       if (!(f.resource_spent(c.actor_id, MP.id()) > 0)) return {};
       return row.search(row, c);
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       return {RuleEffect::search(tag::MAGIC.id(), row.n.e(c), MANA_SEARCH.id())};
     }},
    // T76: MP for every attack of the owner's with normal-attack effects, hit or evaded
    {.id = "T76",
     .tags = {tag::MAGIC},
     .icon = "staff",
     .n = {.a = num(2) + tag::MAGIC * 1.0},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id) || !f.has_normal_attack_effects()) return {};
       return {recover(c, MP, row.n.a(c))};
     }},
    // T80: less intelligence growth for magical damage and MP maximum growth
    {.id = "T80",
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, -0.9),
               increase(stat::DAMAGE, 0.18, pool::DAMAGE_TYPE).when(scope::MAGICAL),
               flat(stat::MP_MAX_GROWTH, tag::MAGIC * 9.0)}},
    // T280: every 30 MP the owner's magic actions pay charges the magic sword
    {.id = "T280",
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 0.5)},
     .n = {.a = num(30)},
     .facts = {fact::COST_PAID},
     .references = {MAGIC_SWORD},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_magic_payment(f, c)) return {};
       Crossings crossings = spent_on_magic(row, f, c);
       if (crossings.count > 0)
         crossings.effects.push_back(RuleEffect::status(MAGIC_SWORD, c.actor_id, MAGIC_SWORD_KEY.id(),
                                                        Dict{{CHARGES.id(), static_cast<double>(crossings.count)}}));
       return std::move(crossings.effects);
     }},
    // T285: MP maximum growth, and MP maximum by the knowledge count on every level
    {.id = "T285",
     .tags = {tag::MAGIC, tag::KNOWLEDGE},
     .icon = "staff",
     .terms = {flat(stat::MP_MAX_GROWTH, 5)},
     .grows = T285_GROWS,
     .facts = {fact::LEVELED},
     // Also a grow of 0 while no knowledge talent is held.
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       return grow_effects(row, c);
     }},
    // T14: MP maximum; each direct attack of a magic action scaled by a fresh random factor
    {.id = "T14",
     .quality = Quality::SR,
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms = {flat(stat::MP_MAX, 200)},
     .n = {.a = num(1.0), .b = num(1.5)},
     .phases = {phase::ATTACK},
     // Asked of the owner as target too, where a damage term takes no part.
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.subject().category() != MAGIC_ACTIONS.id() || !c.subject().is_direct()) return;
           const double ratio = c.random_real(row.n.a(c), row.n.b(c));
           out.push_back(RuleAdjustment::term(ValueModifier::multiply(stat::DAMAGE.id(), ratio, STARDUST.id())));
         }},
    // T77: magic actions cost more MP and deal more damage; growth, more from a knowledge tier
    {.id = "T77",
     .quality = Quality::SR,
     .tags = {tag::MAGIC, tag::KNOWLEDGE},
     .icon = "staff",
     .terms = {multiply(stat::MP_COST, 1.5).keyed("overload").when(scope::MAGIC_ACTIONS),
               increase(stat::DAMAGE, 0.5, pool::DAMAGE_DELIVERY).when(scope::MAGIC_ACTIONS),
               flat(stat::MP_MAX_GROWTH, 30)},
     .gated = T77_GATED,
     .n = {.a = num(3)},
     // The growth term is left out below the tier, not kept at 0.
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       if (tag_count(c, tag::KNOWLEDGE) < row.n.a(c)) return {};
       return {gated_term(row, KNOWLEDGE_GROWTH, c, 1.0)};
     }},
    // T78: MP maximum growth; MP at the end of every magic action of the owner's
    {.id = "T78",
     .quality = Quality::SR,
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms = {flat(stat::MP_MAX_GROWTH, 14)},
     .n = {.a = num(3) + tag::MAGIC * 1.0},
     .facts = {fact::ACTION_FINISHED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_action_of(f, c, MAGIC_ACTIONS)) return {};
       return {recover(c, MP, row.n.a(c))};
     }},
    // T79: magical damage, intelligence growth and MP maximum; attack actions
    // weigh less, a little less so from an echo tier
    {.id = "T79",
     .quality = Quality::SR,
     .tags = {tag::MAGIC, tag::ECHO},
     .icon = "staff",
     .terms = {increase(stat::DAMAGE, 0.25, pool::DAMAGE_TYPE).when(scope::MAGICAL),
               increase(stat::INTELLIGENCE_GROWTH, 0.3, pool::GROWTH), flat(stat::MP_MAX, 300)},
     .gated = T79_GATED,
     .n = {.a = num(4)},
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const bool tier = tag_count(c, tag::ECHO) >= row.n.a(c);
       return {gated_term(row, tier ? WEIGHT_HIGH : WEIGHT_LOW, c, 1.0)};
     }},
    // T81: intelligence growth; MP maximum for every item consumed, and
    // intelligence growth whenever a recovery fills the owner's MP
    {.id = "T81",
     .quality = Quality::SR,
     .tags = {tag::MAGIC, tag::ARTIFACT},
     .icon = "staff",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 1)},
     .grows = T81_GROWS,
     .facts = {fact::RESOURCE_RECOVERED, fact::ITEM_CONSUMED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ITEM_CONSUMED) {
         if (!f.subject.is_from(c.actor_id)) return {};
         const int64_t items = count_of(real_in(f.data, QUANTITY), 0, std::numeric_limits<int64_t>::max());
         return grow_one(row, PER_ITEM, c, static_cast<double>(items));
       }
       const ResourceFactView& recovery = f.resource_result();
       if (!f.subject.is_to(c.actor_id) || recovery.resource() != MP.id() || !recovery.filled()) return {};
       return grow_one(row, PER_FILL, c);
     }},
    // T281: intelligence growth and critical multiplier; every 80 MP the
    // owner's magic actions pay is a charge of boiling magic
    {.id = "T281",
     .quality = Quality::SR,
     .tags = {tag::MAGIC, tag::CRITICAL},
     .icon = "staff",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 1), flat(stat::CRIT_MULTIPLIER, 0.3)},
     .n = {.a = num(80)},
     .facts = {fact::COST_PAID},
     .references = {BOILING_MAGIC},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_magic_payment(f, c)) return {};
       Crossings crossings = spent_on_magic(row, f, c);
       if (crossings.count > 0)
         crossings.effects.push_back(
             RuleEffect::status(BOILING_MAGIC, c.actor_id, BOILING_MAGIC_KEY.id(), {}, crossings.count));
       return std::move(crossings.effects);
     }},
    // T282: MP recovery and HP maximum growth; the MP recovered beyond the
    // maximum during the owner's spin heals at its end
    {.id = "T282",
     .quality = Quality::SR,
     .tags = {tag::MAGIC, tag::BLOOD},
     .icon = "staff",
     .terms = {increase(stat::MANA_RECOVERY, 0.25, pool::RECOVERY), flat(stat::HP_MAX_GROWTH, 30)},
     .n = {.a = pct(30) + tag::MAGIC * 0.03},
     .facts = {fact::SPIN_ENDED},
     // Also a request of 0 HP when nothing overflowed.
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       return {recover(c, HP, Numeric::product(real_in(f.data, OVERFLOW_MP), row.n.a(c)))};
     }},
};

}  // namespace
}  // namespace common

void add_common(DefinitionTable& table) {
  add_rows<common::ROWS>(table);
}

}  // namespace wf::content::talents_magic
