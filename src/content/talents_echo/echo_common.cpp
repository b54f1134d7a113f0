// The common echo talents: they answer their owner's idle spins with
// recoveries, growths, searches, statuses and extra spins, and several of
// them pay for it with attack weight or experience.
#include <cstdint>
#include <memory>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/talent_rows.h"
#include "content/talents_echo/talents_echo.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/records/build_snapshot.h"
#include "model/records/cost_plan.h"
#include "model/records/game_fact.h"
#include "model/records/payment_record.h"
#include "model/records/rule_effect.h"
#include "model/values/item_category.h"
#include "model/values/numeric.h"

namespace wf::content::talents_echo {

namespace {

using Quality = TalentRow::Quality;

constexpr Name HP = "hp";
constexpr Name MP = "mp";

// T49: idle spins of the owner in a row.
constexpr Name CONSECUTIVE = "consecutive";
// T112: idle spins of the current battle, and those of the last one that ended.
constexpr Name BATTLE_IDLES = "battle_idles";
constexpr Name STORED = "stored";
constexpr Threshold T113_IDLES{"idles"};
constexpr Threshold SEARCH_IDLES{"idle"};  // T202
constexpr Threshold SPINS{"spins"};        // T50
constexpr Threshold T309_IDLES{"idles"};

constexpr Name ECHO_SEARCH = "echo";
constexpr Name FAILURE_INCREMENT = "failure_increment";

constexpr StatusId IDLE_MEDICINE = "status.talent.idle_medicine";
constexpr StatusId IDLE_COOLDOWN = "status.talent.idle_cooldown";

bool own(const GameFact& fact, const ContentContext& context) {
  return fact.subject.is_from(context.actor_id);
}

// An event that ended without any of its fight choices taken; a fact that
// does not say counts as a fight.
bool without_combat(const GameFact& fact) {
  const Value* combat = fact.data.find(Id("combat"));
  return combat != nullptr && combat->is_bool() && !combat->as_bool();
}

EffectRef set_count(const RuleContext& context, Name key, int64_t value) {
  return RuleEffect::progress(context.source_uid, key.id(), value);
}

// Both resources by the same share of their maxima.
EffectList recover_shares(const RuleContext& context, double share) {
  return {recover(context, HP, Numeric::product(stat_of(context, stat::HP_MAX), share)),
          recover(context, MP, Numeric::product(stat_of(context, stat::MP_MAX), share))};
}

void append(EffectList& to, EffectList more) {
  for (EffectRef& effect : more) to.push_back(std::move(effect));
}

// T49: a small recovery on every idle spin, a larger one from the third in a
// row, which may also grow the primary attributes.
EffectList idle_streak(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  if (fact.kind != GameFact::IDLED) return reset(c, CONSECUTIVE, int64_t{0});
  const int64_t n = progress_count(c, CONSECUTIVE) + 1;
  const bool long_streak = static_cast<double>(n) >= row.n.c(c);
  EffectList effects{set_count(c, CONSECUTIVE, n)};
  append(effects, recover_shares(c, long_streak ? row.n.b(c) : row.n.a(c)));
  if (long_streak && c.roll(row.n.d(c))) append(effects, grow_effects(row, c));
  return effects;
}

// T112: a battle's idle spins, paid out at the next event without a fight.
EffectList stored_idles(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  if (fact.kind == GameFact::BATTLE_STARTED) return reset(c, BATTLE_IDLES, int64_t{0});
  if (fact.kind == GameFact::IDLED)
    return own(fact, c) ? EffectList{count_up(c, BATTLE_IDLES)} : EffectList();
  if (fact.kind == GameFact::BATTLE_ENDED) return reset(c, STORED, progress_count(c, BATTLE_IDLES));
  if (fact.kind != GameFact::EVENT_COMPLETED || !without_combat(fact)) return {};
  const double idles = static_cast<double>(progress_count(c, STORED));
  return {recover(c, HP, Numeric::product(idles, row.n.a(c))), recover(c, MP, Numeric::product(idles, row.n.b(c))),
          set_count(c, STORED, 0)};
}

// The same asked before a context is made: the counts at a battle's edges
// mostly stand as they would be written already.
bool stores_idles(const TalentRow&, const GameFact& fact, const FactQuestion& q) {
  if (fact.kind == GameFact::BATTLE_STARTED) return rewrites(q.progress, BATTLE_IDLES, int64_t{0});
  if (fact.kind == GameFact::IDLED) return fact.subject.is_from(q.actor_id);
  if (fact.kind == GameFact::BATTLE_ENDED) return rewrites(q.progress, STORED, progress_count(q, BATTLE_IDLES));
  return fact.kind == GameFact::EVENT_COMPLETED && without_combat(fact);
}

// T117: above half of the HP maximum a paid blow, at or below it a recovery.
EffectList sleeping_giant(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  if (!own(fact, c)) return {};
  const double hp_max = stat_of(c, stat::HP_MAX);
  if (!(c.hp > Numeric::product(hp_max, row.n.a(c)))) return {recover(c, HP, row.n.d(c))};
  if (c.opponent_id.empty()) return {};
  auto plan = std::make_shared<CostPlan>();
  plan->add(HP.id(), row.n.b(c));
  const TalentRow* giant = &row;
  const Id opponent = c.opponent_id;
  return {RuleEffect::pay_then(plan, [giant, opponent](RuleContext& paid, const PaymentRecord& payment) {
    const double damage = Numeric::product(paid_amount(payment, HP), giant->n.c(paid));
    return EffectList{additional_damage(paid, opponent, damage, DamageType::TRUE_DAMAGE, "sleeping_giant")};
  })};
}

// T50: every second spin a primary attribute, while the experience rate is low.
EffectList spin_growth(const TalentRow& row, const GameFact& fact, const RuleContext& c) {
  if (!own(fact, c)) return {};
  Crossings crossings = SPINS.add(c, 1, row.n.a(c));
  if (crossings.count < 1 || !rate_below(c.rates->get(stat::EXPERIENCE.id(), 1.0), row.n.b(c)))
    return std::move(crossings.effects);
  for (int64_t i = 0; i < crossings.count; ++i) {
    const Stat grown = stat::PRIMARY[static_cast<size_t>(c.random_int(0, 2))];
    crossings.effects.push_back(RuleEffect::grow(grown.id(), row.n.c(c)));
  }
  return std::move(crossings.effects);
}

constexpr TermRow T116_GATED[] = {
    increase(stat::ACTION_WEIGHT, -0.1, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS)};

constexpr TermRow T49_GROWS[] = {flat(stat::STRENGTH, 3).shown_as("primary"),
                                 flat(stat::AGILITY, 3).shown_as("primary"),
                                 flat(stat::INTELLIGENCE, 3).shown_as("primary")};
constexpr TermRow T53_GROWS[] = {flat(stat::STRENGTH, 10)};

constexpr TalentRow ROWS[] = {
    // T49: recoveries on idle spins, larger from the third in a row
    {.id = "T49",
     .tags = {tag::ECHO},
     .icon = "moon",
     .grows = T49_GROWS,
     .n = {.a = pct(1), .b = pct(5), .c = num(3), .d = pct(10)},
     .facts = {fact::IDLED, fact::ACTION_USED, fact::BATTLE_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind != GameFact::BATTLE_ENDED && !own(f, c)) return {};
       return idle_streak(row, f, c);
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           if (f.kind == GameFact::IDLED) return f.subject.is_from(q.actor_id);
           // Anything else ends the streak, which mostly stands at 0 already.
           return (f.kind == GameFact::BATTLE_ENDED || f.subject.is_from(q.actor_id)) &&
                  rewrites(q.progress, CONSECUTIVE, int64_t{0});
         },
     // Its recoveries read the owner's maxima.
     .react_reads_owner = true},
    // T112: a battle's idle spins recover HP and MP at the next quiet event
    {.id = "T112",
     .tags = {tag::ECHO, tag::TRAVEL},
     .icon = "moon",
     .n = {.a = tag::TRAVEL * 10.0, .b = tag::TRAVEL * 2.0},
     .facts = {fact::BATTLE_STARTED, fact::IDLED, fact::BATTLE_ENDED, fact::EVENT_COMPLETED},
     .react = stored_idles,
     .hears = stores_idles,
     // Its counts are its own progress; its recoveries read the build's tags.
     .react_reads_fact = true},
    // T113: HP maximum growth, and more of it every twelve idle spins
    {.id = "T113",
     .tags = {tag::ECHO},
     .icon = "moon",
     .terms = {flat(stat::HP_MAX_GROWTH, 15)},
     .n = {.a = num(10), .b = num(12)},
     .facts = {fact::IDLED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c)) return {};
       Crossings crossings = T113_IDLES.add(c, 1, row.n.b(c));
       if (crossings.count > 0)
         crossings.effects.push_back(RuleEffect::grow(
             stat::HP_MAX_GROWTH.id(), Numeric::product(row.n.a(c), static_cast<double>(crossings.count))));
       return std::move(crossings.effects);
     }},
    // T116: ATK growth, less attack weight per weapon worn; MP on idle spins
    {.id = "T116",
     .tags = {tag::ECHO, tag::ARTIFACT},
     .icon = "moon",
     .terms = {flat(stat::ATK_GROWTH, 4)},
     .gated = T116_GATED,
     .n = {.a = tag::ARTIFACT * 1.0},
     .facts = {fact::IDLED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return own(f, c) ? EffectList{recover(c, MP, row.n.a(c))} : EffectList();
     },
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       const double weapons = static_cast<double>(c.build->count_equipped(ItemCategory::WEAPON));
       return {gated_term(row, 0, c, weapons)};
     },
     .hook_reads = reads_only_worn()},
    // T202: the family's search entry, on idle spins counted by the echo count
    {.id = "T202",
     .tags = {tag::ECHO, tag::MAGIC},
     .icon = "moon",
     .n = {.a = num(1) + tag::ECHO * 1.0,
           .b = num(24),
           .c = num(4) + stat::INTELLIGENCE * 0.0005,
           .d = num(3) + tag::ECHO * 0.5,
           .e = pct(1)},
     .search_source = true,
     .facts = {fact::IDLED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c)) return {};
       Crossings crossings = SEARCH_IDLES.add(c, row.n.a(c), row.n.b(c));
       for (int64_t i = 0; i < crossings.count; ++i) append(crossings.effects, row.search(row, c));
       return std::move(crossings.effects);
     },
     .search = [](const TalentRow& row, const RuleContext& c) -> EffectList {
       const double chance = Numeric::product(row.n.c(c), row.n.d(c)) / 100.0;
       EffectRef search = RuleEffect::search(tag::ECHO.id(), chance, ECHO_SEARCH.id());
       search->parameters.set(FAILURE_INCREMENT.id(), row.n.e(c));
       return {search};
     }},
    // T50: MP maximum and primary growths, less experience; a primary
    // attribute every second spin while experience comes slowly
    {.id = "T50",
     .quality = Quality::SR,
     .tags = {tag::ECHO},
     .icon = "moon",
     .terms = {flat(stat::MP_MAX_GROWTH, 25), increase(stat::EXPERIENCE, -0.33, pool::ATTRIBUTE),
               flat(stat::STRENGTH_GROWTH, 1.5).shown_as("growth"),
               flat(stat::AGILITY_GROWTH, 1.5).shown_as("growth"),
               flat(stat::INTELLIGENCE_GROWTH, 1.5).shown_as("growth")},
     .n = {.a = num(2), .b = pct(40), .c = num(10)},
     .facts = {fact::SPIN_ENDED},
     .react = spin_growth,
     // It reads the owner's experience rate.
     .react_reads_sides = true},
    // T53: less attack weight and experience, primary growths; strength now
    // and then on a spin after an idle one
    {.id = "T53",
     .quality = Quality::SR,
     .tags = {tag::ECHO, tag::GUARD},
     .icon = "moon",
     .terms = {increase(stat::ACTION_WEIGHT, -0.1, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS),
               increase(stat::EXPERIENCE, -0.2, pool::ATTRIBUTE),
               flat(stat::STRENGTH_GROWTH, 1.5).shown_as("growth"),
               flat(stat::AGILITY_GROWTH, 1.5).shown_as("growth"),
               flat(stat::INTELLIGENCE_GROWTH, 1.5).shown_as("growth")},
     .grows = T53_GROWS,
     .n = {.a = (tag::ECHO * 0.05 + tag::GUARD * 0.05).as_percent()},
     .facts = {fact::SPIN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c) || !c.previous_spin_idle || !c.roll(row.n.a(c))) return {};
       return grow_effects(row, c);
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return q.previous_spin_idle && f.subject.is_from(q.actor_id); },
     .react_reads_owner = true},
    // T114: MP maximum growth, less experience; a stronger next potion after idle spins
    {.id = "T114",
     .quality = Quality::SR,
     .tags = {tag::ECHO, tag::ARTIFACT},
     .icon = "moon",
     .terms = {flat(stat::MP_MAX_GROWTH, 20), increase(stat::EXPERIENCE, -0.33, pool::ATTRIBUTE)},
     .facts = {fact::IDLED},
     .references = {IDLE_MEDICINE},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       return own(f, c) ? status_on_owner(IDLE_MEDICINE.id(), c, "idle_medicine") : EffectList();
     }},
    // T115: cooldown reduction; a shorter next cooldown after idle spins, and
    // armour lost at every stage clear by the rotation count
    {.id = "T115",
     .quality = Quality::SR,
     .tags = {tag::ECHO, tag::ROTATION},
     .icon = "moon",
     .terms = {flat(stat::COOLDOWN_REDUCTION, 0.1)},
     .n = {.a = tag::ROTATION * 3.0},
     .facts = {fact::IDLED, fact::STAGE_CLEARED},
     .references = {IDLE_COOLDOWN},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::STAGE_CLEARED) return {RuleEffect::grow(stat::ARMOR.id(), -row.n.a(c))};
       return own(f, c) ? status_on_owner(IDLE_COOLDOWN.id(), c, "idle_cooldown") : EffectList();
     }},
    // T117: HP maximum growth; idle spins pay HP for a true blow above half
    // of the maximum and heal at or below it
    {.id = "T117",
     .quality = Quality::SR,
     .tags = {tag::ECHO, tag::BLOOD},
     .icon = "moon",
     .terms = {flat(stat::HP_MAX_GROWTH, 40)},
     .n = {.a = pct(50), .b = stat::HP_MAX * 0.1, .c = num(5), .d = stat::HP_MAX * 0.08},
     .facts = {fact::IDLED},
     .react = sleeping_giant},
    // T309: more MP maximum, intelligence growth; every second idle spin one
    // more spin for the next chain
    {.id = "T309",
     .quality = Quality::SR,
     .tags = {tag::ECHO, tag::MAGIC},
     .icon = "moon",
     .terms = {increase(stat::MP_MAX, 0.2, pool::ATTRIBUTE), flat(stat::INTELLIGENCE_GROWTH, 1.5)},
     .n = {.a = num(2)},
     .facts = {fact::IDLED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c)) return {};
       Crossings crossings = T309_IDLES.add(c, 1, row.n.a(c));
       if (crossings.count > 0) crossings.effects.push_back(RuleEffect::next_chain_spins(crossings.count));
       return std::move(crossings.effects);
     }},
};

}  // namespace

void add_common(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::talents_echo
