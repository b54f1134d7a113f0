// talent.arrogant_soul: the soul's growth across bodies. The possession
// controller writes the record, arrogance and scorn when bodies change; the
// talent turns them into terms, counts the wins in one body, doubles the
// damage dealt to a stronger foe and makes a dying body burst back into the soul.
#include "battle/possession_controller.h"
#include "content/arrogant_soul/arrogant_soul.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/talent_rows.h"

namespace wf::content::arrogant_soul_talent {

namespace {

using Row = TalentRow;

constexpr Name BODY_RECORD = "body_record";
constexpr Name ARROGANCE = "arrogance";
constexpr Name SCORN_BONUS = "scorn_bonus";
constexpr Name AFFINITY = "affinity";
// Looked up in the data of the battle fact, while the four keys above belong to the talent's
// progress.
constexpr Name WINNER = "winner";
// Keys of the terms the talent makes.
constexpr Name ARROGANCE_TERM = "arrogance";
constexpr Name SCORN_TERM = "scorn";
constexpr Name AFFINITY_TERM = "body_affinity";
constexpr Name CHALLENGE_TERM = "challenging_body";

// At 0.1 per win, ten wins add 1.0, the same 100% that n.f holds in the row.
constexpr int64_t AFFINITY_CAP = 10;     // wins counted in one body
constexpr double AFFINITY_STEP = 0.1;    // primaries per win
constexpr double CHALLENGE_BONUS = 1.0;  // final damage against a higher level
constexpr int64_t BODY_REVIVAL_PRIORITY = 20;

// A missing or non-numeric entry reads as 1.0, the neutral factor. A default of 0 would make
// growth_terms subtract the whole original value of each primary.
double arrogance_of(const ContentContext& context) {
  const Value* value = context.progress().find(ARROGANCE.id());
  return value != nullptr && value->is_number() ? value->as_real() : 1.0;
}

// Runs when the talent is acquired, so the record starts from the level of the body at that
// moment.
EffectList record_body(const Row&, const RuleContext& context) {
  return {RuleEffect::progress(context.source_uid, BODY_RECORD.id(), context.build->body_level)};
}

// Builds up to three separately keyed terms for each primary and leaves out those that would
// change nothing.
std::vector<ValueModifier> growth_terms(const Row& row, const ModifierContext& context) {
  std::vector<ValueModifier> out;
  const double arrogance = arrogance_of(context);
  const double scorn = progress_real(context, SCORN_BONUS);
  const int64_t affinity = progress_count(context, AFFINITY);
  for (const Stat& primary : stat::PRIMARY) {
    const Id id = primary.id();
    // Arrogance is a factor turned into a flat term: an original 20 at arrogance 1.5 gives 20 *
    // 0.5 = +10. Working from the original values keeps it from compounding with the other terms.
    if (arrogance != 1.0)
      out.push_back(ValueModifier::flat(
          id, Numeric::product(context.original_values().get(id, 0.0), arrogance - 1.0), ARROGANCE_TERM.id()));
    if (scorn != 0) out.push_back(ValueModifier::flat(id, scorn, SCORN_TERM.id()));
    // Three wins give 0.1 * 3 = 0.3 in the attribute pool, where the increase is a share and not a
    // flat amount like the two above.
    if (affinity > 0)
      out.push_back(ValueModifier::pool_increase(id, row.n.e(context) * static_cast<double>(affinity),
                                                 pool::ATTRIBUTE.id(), AFFINITY_TERM.id()));
  }
  return out;
}

// Damage of the body against an opponent of a higher level.
bool challenges(const AdjustmentContext& context) {
  const FactSubject subject = context.subject();
  if (!context.battle_active || !subject.is_from(context.actor_id) || !subject.is_to(context.opponent_id))
    return false;
  // The comparison is strict: against a body of level 12, an opponent of level 12 gives no bonus
  // and one of level 13 does.
  return entry_real(context, context.opponent_id, "level") > static_cast<double>(context.build->body_level);
}

// The soul form leaves first, so a soul that dies gets no revival from here and its blows no
// challenge bonus. A phase handled here must also stand in the row's phases.
void body_rules(const Row& row, Phase phase, const AdjustmentContext& context, RuleAdjustments& out) {
  if (in_soul_form(context)) return;
  if (phase == Phase::DAMAGE && challenges(context)) {
    out.push_back(RuleAdjustment::term(ValueModifier::pool_increase(
        stat::DAMAGE.id(), row.n.d(context), pool::FINAL_DAMAGE.id(), CHALLENGE_TERM.id())));
  } else if (phase == Phase::DEATH && aimed_at_owner(context)) {
    RuleAdjustment burst =
        RuleAdjustment::resurrect(false, 1.0, 0.0, false).with_priority(BODY_REVIVAL_PRIORITY);
    // Marks the revival as one that gives up the body. It must be set before burst is moved into
    // the list.
    burst.edit_details().discard_body = true;
    out.push_back(std::move(burst));
  }
}

// The winner is checked for presence and type before it is read as an id, so a battle that ends
// without a named winner counts for nobody. Wins in soul form are not counted either.
EffectList count_win(const Row&, const GameFact& fact, const RuleContext& context) {
  if (fact.kind != GameFact::BATTLE_ENDED || in_soul_form(context)) return {};
  const Value* winner = fact.data.find(WINNER.id());
  if (winner == nullptr || !winner->is_string() || winner->as_id() != context.actor_id) return {};
  // Checked before counting: at 9 wins the next one still counts and makes 10, after which the
  // number stays.
  if (progress_count(context, AFFINITY) >= AFFINITY_CAP) return {};
  return {count_up(context, AFFINITY)};
}

// The values a to c come straight from PossessionController, so the row's numbers follow the
// controller's constants. The steps here are fractions, hence the * 100 before pct: 0.1 becomes
// 10%.
constexpr Row ROWS[] = {
    // talent.arrogant_soul
    {.id = "talent.arrogant_soul",
     .quality = Row::Quality::EX,
     .tags = {tag::LOST},
     .icon = "eye",
     .n = {.a = num(PossessionController::SCORN_BONUS_PER_LEVEL),
           .b = num(PossessionController::PRIMARY_CARRYOVER),
           .c = num(PossessionController::ARROGANCE_GROWTH),
           .d = pct(CHALLENGE_BONUS * 100),
           .e = pct(AFFINITY_STEP * 100),
           .f = pct(AFFINITY_STEP * AFFINITY_CAP * 100)},
     .occupies_slot = false,
     .drawable = false,
     .removal = Row::RemovalPolicy::COMBINATION_ONLY,
     .facts = {fact::BATTLE_ENDED},
     .phases = {Phase::DEATH, Phase::DAMAGE},
     .acquired = record_body,
     .react = count_win,
     .before = body_rules,
     .modifiers = growth_terms},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::arrogant_soul_talent
