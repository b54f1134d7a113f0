// What the curse eater gains from the statuses it swallows: a buff for each
// kind, stacking for the battle, and the vulnerability after every fourth
// different one.
#include <cmath>

#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_ingestion {

namespace {

const Id INGESTION("ingestion");
// The progress key the applier passes the stacks under.
constexpr const char STACKS_KEY[] = "stacks";
const Id STACKS(STACKS_KEY);

// The stacks the applier passed; one when it passed none.
double stacks_of(const ContentContext& c) {
  const Value* stacks = c.progress().find(STACKS);
  return stacks != nullptr && stacks->is_number() ? Numeric::normalized(stacks->as_real()) : 1.0;
}

// The attribute increase of a buff: its share per stack, times the stacks.
std::vector<ValueModifier> attribute_share(Stat stat, const StatusRow& s, const ModifierContext& c) {
  const double share = Numeric::product(s.n.a.value(), stacks_of(c));
  return {ValueModifier::pool_increase(stat.id(), share, pool::ATTRIBUTE.id(), INGESTION)};
}

// A buff the eater stacks by one for each swallowed status of its kind.
constexpr StatusRow buff(StatusId id, Numbers n, status_hooks::Modifiers modifiers) {
  return {.id = id,
          .categories = {category::POSITIVE, category::TEMPORARY_BUFF, category::INGESTION},
          .stacking = StatusRow::Stacking::ACCUMULATE,
          .accumulated_keys = {STACKS_KEY},
          .params = {STACKS_KEY},
          .n = n,
          .modifiers = modifiers,
          .modifiers_read_only_progress = true};
}

constexpr StatusRow ROWS[] = {
    // status.ingested_attack
    buff("status.ingested_attack", {.a = pct(30)},
         [](const StatusRow& s, const ModifierContext& c) { return attribute_share(stat::ATK, s, c); }),
    // status.ingested_guard: the factor of each stack multiplies
    buff("status.ingested_guard", {.a = pct(85)},
         [](const StatusRow& s, const ModifierContext& c) -> std::vector<ValueModifier> {
           const double factor = std::pow(s.n.a.value(), stacks_of(c));
           return {ValueModifier::multiply(stat::DAMAGE_TAKEN.id(), factor, INGESTION)};
         }),
    // status.ingested_armor
    buff("status.ingested_armor", {.a = pct(50)},
         [](const StatusRow& s, const ModifierContext& c) { return attribute_share(stat::ARMOR, s, c); }),
    // status.ingestion_vulnerable
    {.id = "status.ingestion_vulnerable",
     .categories = {category::DEBUFF, category::VULNERABLE},
     .clock = clock::ENEMY_ACTION,
     .duration = 2,
     .terms = {increase(stat::DAMAGE_TAKEN, 1.0, pool::DAMAGE_TAKEN).keyed("indigestion")}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_ingestion
