// Defensive statuses that actions and items give their own actor: blocks,
// armour and evasion as stat terms, a guard for the next direct hit, and three
// answers to being attacked.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_guard {

namespace {

using Consume = StatusRow::Consume;
using Stacking = StatusRow::Stacking;

// A direct attack by another actor on the owner, which hit (or not).
bool direct_attack_on_owner(const GameFact& fact, const RuleContext& c, bool hit) {
  // The flag is compared, not just tested, so one attack can satisfy a caller passing false or one
  // passing true, but not both: rt012 answers the attacks that missed, cb006 and revenge the ones
  // that landed.
  return attacked_by_other(fact, c) && fact.subject.is_direct() && fact.attack().hit() == hit;
}

// Shared by six rows below, so a category added or removed here changes all of them. The list has
// room for five and holds three.
constexpr List<Category, 5> FIXED_GUARD = {category::TEMPORARY_BUFF, category::DEFENSIVE, category::FIXED_BLOCK};
// This term and the next read the same "amount", so a status passed 30 blocks 30 physical and 30
// magical. A row that uses either must name "amount" in its params, as rt046, frost_armor and
// next_direct_guard do.
constexpr TermRow PHYSICAL_BLOCK = flat(stat::PHYSICAL_BLOCK_FLAT, param("amount"));
constexpr TermRow MAGICAL_BLOCK = flat(stat::MAGICAL_BLOCK_FLAT, param("amount"));
// The keyed pair is for next_direct_guard alone, which offers it from its damage hook instead of
// listing it as standing terms.
constexpr TermRow PREPARED_PHYSICAL = PHYSICAL_BLOCK.keyed("prepared_guard");
constexpr TermRow PREPARED_MAGICAL = MAGICAL_BLOCK.keyed("prepared_guard");

// Designated initialisers must follow the order in which StatusRow declares its members, or the
// table does not compile. The hooks capture nothing: what they need comes from the row and the
// context passed in.
constexpr StatusRow ROWS[] = {
    // status.action.guard
    {.id = "status.action.guard",
     .categories = FIXED_GUARD,
     .clock = clock::ENEMY_ACTION,
     .from_progress = progress_terms("guard")},
    // status.action.ratio_guard
    {.id = "status.action.ratio_guard",
     .categories = {category::TEMPORARY_BUFF, category::DEFENSIVE, category::RATIO_BLOCK},
     .clock = clock::ENEMY_ACTION,
     .from_progress = progress_terms("guard")},
    // status.action.ratio_guard_two
    {.id = "status.action.ratio_guard_two",
     .categories = {category::TEMPORARY_BUFF, category::DEFENSIVE, category::ARMOR, category::RATIO_BLOCK},
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .from_progress = progress_terms()},
    // status.action.guard_two
    {.id = "status.action.guard_two",
     .categories = FIXED_GUARD,
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .from_progress = progress_terms()},
    // status.action.guard_stack
    {.id = "status.action.guard_stack",
     .categories = FIXED_GUARD,
     .clock = clock::ENEMY_ACTION,
     .stacking = Stacking::ACCUMULATE,
     .accumulated_keys = {"physical_block_flat", "magical_block_flat"},
     .from_progress = progress_terms()},
    // status.action.battle_guard
    {.id = "status.action.battle_guard",
     .categories = FIXED_GUARD,
     .stacking = Stacking::ACCUMULATE,
     .accumulated_keys = {"physical_block_flat", "magical_block_flat"},
     .params = {"physical_block_flat", "magical_block_flat"},
     .terms = {flat(stat::PHYSICAL_BLOCK_FLAT, param("physical_block_flat")),
               flat(stat::MAGICAL_BLOCK_FLAT, param("magical_block_flat"))},
     .n = {.a = pct(5)},
     .facts = {fact::IDLED},
     // Heals a share of all the owner's flat block, whatever gives it.
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       // Without this check the owner would also heal when its opponent idles.
       if (!fact.subject.is_from(c.actor_id)) return {};
       // Both blocks are added up, this status's own share included. With 60 physical and 40
       // magical block the sum is 100, and 5% of it restores 5 HP.
       const double blocks = Numeric::sum(stat_of(c, stat::PHYSICAL_BLOCK_FLAT), stat_of(c, stat::MAGICAL_BLOCK_FLAT));
       return {recover(c, resource::HP, Numeric::product(blocks, s.n.a.value()))};
     }},
    // status.action.rt046
    {.id = "status.action.rt046",
     .categories = FIXED_GUARD,
     .stacking = Stacking::ACCUMULATE,
     .accumulated_keys = {"amount"},
     .params = {"amount"},
     .terms = {PHYSICAL_BLOCK, MAGICAL_BLOCK}},
    // status.action.frost_armor
    {.id = "status.action.frost_armor",
     .categories = {category::BUFF, category::BLOCK},
     .clock = clock::SPIN,
     .duration = 3,
     .params = {"amount"},
     .terms = {PHYSICAL_BLOCK, MAGICAL_BLOCK}},
    // status.action.next_direct_guard
    {.id = "status.action.next_direct_guard",
     .categories = FIXED_GUARD,
     .consume = Consume::NEXT_DIRECT_DAMAGE,
     .params = {"amount"},
     .phases = {phase::DAMAGE},
     // Asked only for the attack it was prepared for: the hit that spends it still gets it.
     .before = [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       // Both blocks are offered without looking at the damage type here.
       out.push_back(term_for(c, PREPARED_PHYSICAL));
       out.push_back(term_for(c, PREPARED_MAGICAL));
     }},
    // status.action.evasion
    {.id = "status.action.evasion",
     .categories = {category::TEMPORARY_BUFF},
     .clock = clock::ENEMY_ACTION,
     .params = {percent_param("amount")},
     .terms = {flat(stat::EVADE_CHANCE, param("amount"))}},
    // status.action.rt012
    {.id = "status.action.rt012",
     .categories = {category::TEMPORARY_BUFF},
     .clock = clock::ENEMY_ACTION,
     .terms = {flat(stat::EVADE_CHANCE, 0.12)},
     .n = {.a = num(10) + stat::MP_MAX * 0.01},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!direct_attack_on_owner(fact, c, false)) return {};
       // Ten mana plus a hundredth of maximum MP, worked out when the attack is answered: an owner
       // with 500 maximum MP gets 15.
       return {recover(c, resource::MP, s.n.a(c))};
     }},
    // status.action.cb006
    {.id = "status.action.cb006",
     .clock = clock::ENEMY_ACTION,
     .n = {.a = pct(300)},
     .facts = {fact::ATTACK_RESOLVED},
     // Returns what was blocked, even when nothing was.
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!direct_attack_on_owner(fact, c, true)) return {};
       // Scales with the blocked part of the hit, not with the damage that came through: 40
       // blocked returns 120.
       const double amount = Numeric::product(fact.attack().blocked(), s.n.a.value());
       return {additional_damage(c, fact.subject.actor_id(), amount, DamageType::PHYSICAL, "arrow_return")};
     }},
    // status.action.revenge
    {.id = "status.action.revenge",
     .clock = clock::ENEMY_ACTION,
     .n = {.a = stat::STRENGTH * 0.8 + quantity::MISSING_HP * 0.15},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       // The reaction does not remove the status, so it answers every such hit for as long as the
       // status stands.
       if (!direct_attack_on_owner(fact, c, true)) return {};
       // The formula is evaluated at the time of the answer, so it grows as the owner loses HP: 50
       // strength and 200 missing HP give 40 + 30 = 70.
       return {additional_damage(c, fact.subject.actor_id(), s.n.a(c), DamageType::PHYSICAL, "revenge")};
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  // The table is a template argument, so it has to stay a compile-time constant. A new status
  // needs only its row in ROWS to be registered.
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_guard
