// The rare magic talents: mana spent and regained turned into growth and
// charged statuses, the damage and cost of magic actions reshaped, spells
// repeated, and two spells granted. Cooldowns they cut are their owner's own,
// so a rival holding them shortens the rival's actions, never the player's.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/names.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_magic/talents_magic.h"
#include "engine/game_state.h"
#include "model/contexts/stat_reader.h"
#include "model/records/build_snapshot.h"
#include "model/records/fact_subject.h"
#include "model/records/rule_adjustment.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/item_category.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/value.h"

namespace wf::content::talents_magic {

namespace {

using Quality = TalentRow::Quality;

const Id MAGIC_CATEGORY("magic"), ATTACK_CATEGORY("attack"), DEFENSE_CATEGORY("defense");
// Asked of nearly every fact the hooks hear: made once.
const Id DAMAGE_RATIO("execution_damage_ratio");

// Progress keys, part of the save format.
constexpr Threshold T18_SPENT{"spent"};
constexpr Threshold T147_RESTORED{"restored"};
constexpr Timer T147_BURST{"burst", clock::SPIN};
constexpr Threshold T211_SPINS{"spins"};
constexpr Timer T213_PURSUIT{"pursuit", clock::SPIN};
constexpr Name T284_MANA_SPENT{"mana_spent"};
constexpr Threshold T171_RESTORED{"restored"};
constexpr Threshold T15_CASTS{"casts"};

constexpr int64_t BURST_SPINS = 6;
constexpr int64_t PURSUIT_SPINS = 5;
// Long spells: a base cooldown of at least this many turns.
constexpr double LONG_COOLDOWN = 3;

constexpr StatusId FLOWER_BURST = "status.talent.flower_burst";
constexpr StatusId BOOK_SPELL = "status.talent.book_spell";
constexpr StatusId GREED_FIXED = "status.talent.greed_fixed";
constexpr StatusId SEVEN_CIRCLES = "status.talent.seven_circles";
constexpr StatusId CRYSTAL_CHARGE = "status.talent.crystal_charge";
constexpr StatusId WEAKEN_NEXT_HIT = "status.talent.weaken_next_hit";
constexpr StatusId SWORD_TO_MAGIC = "status.talent.sword_to_magic";
constexpr StatusId MAGIC_TO_SWORD = "status.talent.magic_to_sword";

// MP the owner paid or lost in the fact.
double mana_spent(const GameFact& fact, Id owner) {
  return fact.resource_spent(owner, names::MP);
}
double mana_spent(const GameFact& fact, const RuleContext& c) {
  return mana_spent(fact, c.actor_id);
}

// MP the owner regained in the fact; 0 for any other recovery.
double mana_restored(const GameFact& fact, Id owner) {
  if (!fact.subject.is_to(owner)) return 0.0;
  const ResourceFactView& recovery = fact.resource_result();
  return recovery.resource() == names::MP ? recovery.actual() : 0.0;
}
double mana_restored(const GameFact& fact, const RuleContext& c) {
  return mana_restored(fact, c.actor_id);
}

// A magic action of the owner's, of a subject as a fact keeps it for its listeners.
bool own_magic(const FactSubject& subject, Id owner) {
  return subject.is_from(owner) && subject.category() == MAGIC_CATEGORY;
}
// The same, in an action fact.
bool own_spell(const GameFact& fact, Id owner) {
  return own_magic(fact.subject, owner);
}
bool own_spell(const GameFact& fact, const RuleContext& c) {
  return own_spell(fact, c.actor_id);
}

// A magic action of the owner's with a long base cooldown, in an action fact.
bool own_long_spell(const GameFact& fact, const RuleContext& c, const Formula& floor) {
  return own_spell(fact, c) && static_cast<double>(fact.subject.base_cooldown()) >= floor(c);
}
// Asked before a context is made: a floor that reads the run is judged by the hook alone.
bool may_be_long(const FactSubject& subject, const Formula& floor) {
  return !floor.constant_only() || static_cast<double>(subject.base_cooldown()) >= floor.value();
}
// The same of a subject, as a fact keeps the owner's keys for its listeners.
bool may_be_own_long_spell(const FactSubject& subject, Id owner, const Formula& floor) {
  return own_magic(subject, owner) && may_be_long(subject, floor);
}
// The same of a question, which keeps none of its keys: the floor first, as
// most of the owner's spells are short.
bool may_be_own_long_spell(const AdjustmentQuestion& question, const Formula& floor) {
  const FactSubject subject = question.subject();
  return may_be_long(subject, floor) && own_magic(subject, question.actor_id);
}

// The MP an action fact says its action paid, read in place: no copy of
// the whole payment.
double mana_paid(const GameFact& fact) {
  static const Key MP("mp");
  return Numeric::normalized(fact.action().paid(MP));
}

// T212's: the spell's drawn damage ratio fell below the bound.
bool drew_below(const GameFact& fact, double bound) {
  const Value* ratio = fact.data.find(DAMAGE_RATIO);
  return ratio && ratio->is_number() && ratio->as_real() < bound;
}

// T263's: an attack or a spell of the owner's, whose damage the next action of the other kind carries.
bool carries_damage(const FactSubject& subject, Id owner) {
  return subject.is_from(owner) &&
         (subject.category() == ATTACK_CATEGORY || subject.category() == MAGIC_CATEGORY);
}

// A direct hit the owner dealt.
bool own_direct_damage(const GameFact& fact, Id owner) {
  return fact.subject.is_from(owner) && fact.subject.is_direct();
}
bool own_direct_damage(const GameFact& fact, const RuleContext& c) {
  return own_direct_damage(fact, c.actor_id);
}

// The question is about an action of the owner's of the category.
bool own_question_of(const AdjustmentQuestion& q, Id category) {
  return q.subject().is_from(q.actor_id) && q.subject().category() == category;
}
bool own_query_of(const AdjustmentContext& c, Id category) {
  return own_question_of(c.question(), category);
}

// T17's, asked of nearly every spell's bolt: a direct action of the owner's
// of the category. Its keys sit deep in the attack query, so one walk finds
// them all where the subject's readers walk it once each; a key held as
// anything but text is left to the readers. Checked, the readers must agree.
bool own_direct_of(const Query& query, Id owner, Id category) {
  static const Id CATEGORY_KEY("action_category"), DELIVERY_KEY("delivery");
  enum { ACTOR, CATEGORY, DELIVERY, KEYS };
  const Value* found[KEYS] = {};
  int left = KEYS;
  for (const auto& [key, value] : query) {
    const int slot = key == names::ACTOR_ID ? ACTOR
                     : key == CATEGORY_KEY  ? CATEGORY
                     : key == DELIVERY_KEY  ? DELIVERY
                                            : KEYS;
    if (slot == KEYS || found[slot] != nullptr) continue;
    found[slot] = &value;
    if (--left == 0) break;
  }
  const FactSubject subject(query);
  auto by_readers = [&] {
    return subject.is_from(owner) && subject.category() == category && subject.is_direct();
  };
  bool textual = true;
  for (const Value* value : found)
    textual = textual && (value == nullptr || value->is_null() || value->is_string());
  if (!textual) return by_readers();
  auto id_of = [](const Value* value) {
    return value == nullptr || value->is_null() ? Id() : value->as_id();
  };
  const bool own = id_of(found[ACTOR]) == owner && id_of(found[CATEGORY]) == category &&
                   id_of(found[DELIVERY]) == names::DIRECT;
  WF_CHECK(!GameState::verify_holdings || own == by_readers(), "A bolt's one walk misread its query");
  return own;
}

// The query's list under key holds the name.
bool query_lists(const Query& query, Name key, Name wanted) {
  const Value* listed = query.find(key.id());
  if (!listed || !listed->is_array()) return false;
  for (const Value& entry : listed->as_array())
    if (entry.is_string() && entry.as_string() == wanted.text) return true;
  return false;
}
bool query_lists(const AdjustmentContext& c, Name key, Name wanted) {
  return query_lists(c.query(), key, wanted);
}

// A question about a defense of the fixed-block feature, the only one T284's proposals answer.
bool fixed_block_question(const AdjustmentQuestion& q) {
  return q.subject().category() == DEFENSE_CATEGORY && query_lists(q.query, "action_features", "fixed_block");
}

// Each running cooldown of a magic action of the owner's loadout, in loadout
// order, cut by spins on the owner's own table (but that of the action the
// used subject names). The used action is read only once a running cooldown
// is found: most casts find none.
EffectList cut_magic_cooldowns(const RuleContext& c, int64_t spins, const FactSubject* used = nullptr) {
  EffectList effects;
  if (!c.build || spins <= 0) return effects;
  std::optional<Id> except;
  for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout) {
    if (entry.category != MAGIC_CATEGORY || !(remaining_cooldown(*c.cooldowns, entry.id) > 0)) continue;
    if (used != nullptr && !except) except = used->action_id();
    if (except && entry.id == *except) continue;
    effects.push_back(RuleEffect::change_cooldown(entry.id, -spins, c.actor_id));
  }
  return effects;
}

// The progress write, then, when a threshold was crossed, one growth of the
// stat by per for each crossing.
EffectList grown_per_crossing(Crossings crossed, Stat stat, double per) {
  if (crossed.count > 0)
    crossed.effects.push_back(
        RuleEffect::grow(stat.id(), Numeric::product(per, static_cast<double>(crossed.count))));
  return std::move(crossed.effects);
}

// The owner's loadout holds an action of the category.
bool loadout_holds(const ModifierContext& c, Id category) {
  if (!c.build) return false;
  for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout)
    if (entry.category == category) return true;
  return false;
}

constexpr TalentRow ROWS[] = {
    // T18: intelligence for every long spell and for mana spent, by a
    // threshold read anew at every payment
    {.id = "T18",
     .quality = Quality::SSR,
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 3).shown_as("growth"),
               increase(stat::INTELLIGENCE_GROWTH, 0.35, pool::GROWTH).shown_as("growth_rate"),
               increase(stat::DAMAGE, 0.35, pool::DAMAGE_TYPE).when(scope::MAGICAL)},
     .n = {.a = num(LONG_COOLDOWN),
           .b = num(1),
           .c = stat::STRENGTH * 1.0 + stat::INTELLIGENCE * 1.0,
           .d = tag::MAGIC * 3.0},
     .facts = {fact::COST_PAID, fact::RESOURCE_LOST, fact::ACTION_USED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::ACTION_USED) {
         if (!own_long_spell(f, c, row.n.a)) return {};
         return {RuleEffect::grow(stat::INTELLIGENCE.id(), row.n.b(c))};
       }
       const double spent = mana_spent(f, c);
       const double threshold = row.n.c(c);
       if (!(spent > 0) || !(threshold > 0)) return {};
       return grown_per_crossing(T18_SPENT.add(c, spent, threshold), stat::INTELLIGENCE, row.n.d(c));
     },
     .hears =
         [](const TalentRow& row, const GameFact& f, const FactQuestion& q) {
           if (f.kind == GameFact::ACTION_USED) return may_be_own_long_spell(f.subject, q.actor_id, row.n.a);
           return mana_spent(f, q.actor_id) > 0;
         },
     .react_reads_owner = true},
    // T147: attributes and experience; a burst after a direct hit now and
    // then, and MP maximum for mana regained
    {.id = "T147",
     .quality = Quality::SSR,
     .tags = {tag::MAGIC, tag::KNOWLEDGE},
     .icon = "staff",
     .terms = term_list(List<TermRow, 2>{increase(stat::EXPERIENCE, 0.55, pool::ATTRIBUTE),
                                         flat(stat::INTELLIGENCE_GROWTH, 3)},
                        on_each(stat::PRIMARY, increase(stat::STRENGTH, 0.3, pool::ATTRIBUTE), "attributes")),
     .n = {.a = num(BURST_SPINS), .b = num(500), .c = num(10) + tag::MAGIC * 1.0},
     .facts = {fact::RESOURCE_RECOVERED, fact::DAMAGE_DEALT},
     .references = {FLOWER_BURST},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::DAMAGE_DEALT) {
         if (!own_direct_damage(f, c) || !T147_BURST.ready(c)) return {};
         return {T147_BURST.start(c, BURST_SPINS),
                 RuleEffect::status(FLOWER_BURST, c.actor_id, Id("flower_burst"))};
       }
       if (!f.subject.is_to(c.actor_id) || f.resource_result().resource() != names::MP) return {};
       return grown_per_crossing(T147_RESTORED.add(c, mana_restored(f, c), row.n.b(c)), stat::MP_MAX,
                                 row.n.c(c));
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           // The timer reads the instance's own progress, dearer fact keys only while it is ready.
           if (f.kind == GameFact::DAMAGE_DEALT) return T147_BURST.ready(q) && own_direct_damage(f, q.actor_id);
           return f.subject.is_to(q.actor_id) && f.resource_result().resource() == names::MP;
         },
     .react_reads_fact = true},
    // T166: the primaries and their growths; mana regained charges the next spell
    {.id = "T166",
     .quality = Quality::SSR,
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms =
         term_list(on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, 2), "growth"),
                   on_each(stat::PRIMARY, increase(stat::STRENGTH, 0.35, pool::ATTRIBUTE), "attributes")),
     .facts = {fact::RESOURCE_RECOVERED},
     .references = {CRYSTAL_CHARGE},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       const double restored = mana_restored(f, c);
       if (!(restored > 0)) return {};
       return {
           RuleEffect::status(CRYSTAL_CHARGE, c.actor_id, Id("crystal_charge"), Dict{{"mana", restored}})};
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return mana_restored(f, q.actor_id) > 0; },
     .react_reads_fact = true},
    // T211: intelligence by the magic count; a spell in the book every few spins
    {.id = "T211",
     .quality = Quality::SSR,
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms = {increase(stat::INTELLIGENCE, pct(30) + tag::MAGIC * 0.02, pool::ATTRIBUTE),
               flat(stat::INTELLIGENCE_GROWTH, 3).shown_as("growth"),
               increase(stat::INTELLIGENCE_GROWTH, 0.35, pool::GROWTH).shown_as("growth_rate")},
     .n = {.a = num(4)},
     .facts = {fact::SPIN_ENDED},
     .references = {BOOK_SPELL},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_from(c.actor_id)) return {};
       Crossings crossed = T211_SPINS.add(c, 1, row.n.a(c));
       // One spell waits at a time: another crossing refreshes it.
       if (crossed.count > 0)
         crossed.effects.push_back(RuleEffect::status(BOOK_SPELL, c.actor_id, Id("book_spell")));
       return std::move(crossed.effects);
     },
     .react_reads_fact = true},
    // T212: a drawn damage ratio for every spell; a weak one pays back its MP
    // and fixes the next spell's ratio
    {.id = "T212",
     .quality = Quality::SSR,
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms = {flat(stat::MP_MAX_GROWTH, 40), flat(stat::MAGICAL_PENETRATION_FLAT, 20)},
     .n = {.a = pct(50), .b = pct(188), .c = pct(100)},
     .facts = {fact::ACTION_FINISHED},
     .phases = {phase::EXECUTION},
     .references = {GREED_FIXED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_spell(f, c) || !drew_below(f, row.n.c(c))) return {};
       EffectList effects;
       // A repeat that paid no MP has nothing to pay back: no recovery of 0.
       const double paid = mana_paid(f);
       if (paid > 0) effects.push_back(recover(c, "mp", paid));
       effects.push_back(RuleEffect::status(GREED_FIXED, c.actor_id, Id("greed_fixed")));
       return effects;
     },
     // A bound that reads the run is judged by the hook alone.
     .hears =
         [](const TalentRow& row, const GameFact& f, const FactQuestion& q) {
           return own_spell(f, q.actor_id) && (!row.n.c.constant_only() || drew_below(f, row.n.c.value()));
         },
     .react_reads_fact = true,
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!own_query_of(c, MAGIC_CATEGORY)) return;
           out.push_back(RuleAdjustment::execution_damage(c.random_real(row.n.a(c), row.n.b(c))));
         },
     .before_reads_question = true},
    // T213: magical damage and experience; a magical pursuit after a direct
    // hit every few spins
    {.id = "T213",
     .quality = Quality::SSR,
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms = {increase(stat::DAMAGE, 0.35, pool::DAMAGE_TYPE).when(scope::MAGICAL),
               increase(stat::EXPERIENCE, 0.35, pool::ATTRIBUTE), flat(stat::INTELLIGENCE_GROWTH, 2),
               increase(stat::INTELLIGENCE, 0.3, pool::ATTRIBUTE)},
     .n = {.a = num(PURSUIT_SPINS), .b = stat::INTELLIGENCE * 5.0},
     .facts = {fact::DAMAGE_DEALT},
     // The pursuit is additional damage, so it never answers itself.
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_direct_damage(f, c) || !T213_PURSUIT.ready(c)) return {};
       return {T213_PURSUIT.start(c, PURSUIT_SPINS),
               additional_damage(c, f.subject.target_id(), row.n.b(c), DamageType::MAGICAL, "pursuit")};
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           return T213_PURSUIT.ready(q) && own_direct_damage(f, q.actor_id);
         },
     // The pursuit reads the owner's intelligence.
     .react_reads_owner = true},
    // T283: magical damage and intelligence growth; every spell cuts the
    // cooldowns of the owner's other spells
    {.id = "T283",
     .quality = Quality::SSR,
     .tags = {tag::MAGIC, tag::ROTATION},
     .icon = "staff",
     .terms = {increase(stat::DAMAGE, 0.35, pool::DAMAGE_TYPE).when(scope::MAGICAL),
               increase(stat::INTELLIGENCE_GROWTH, 0.35, pool::GROWTH)},
     .n = {.a = num(1)},
     .facts = {fact::ACTION_USED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_spell(f, c)) return {};
       return cut_magic_cooldowns(c, count_of(row.n.a.value(), 0, 1000), &f.subject);
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return own_spell(f, q.actor_id); },
     .react_reads_owner = true},
    // T284: MP maximum; block for mana spent in the battle, and fixed-block
    // defense costs MP and blocks more
    {.id = "T284",
     .quality = Quality::SSR,
     .tags = {tag::MAGIC, tag::GUARD},
     .icon = "staff",
     .terms = {increase(stat::MP_MAX, 0.35, pool::ATTRIBUTE), flat(stat::MP_MAX_GROWTH, 30)},
     .n = {.a = num(100), .b = tag::MAGIC * 1.0, .c = num(20) + tag::MAGIC * 2.0},
     .facts = {fact::COST_PAID, fact::RESOURCE_LOST, fact::BATTLE_STARTED},
     .phases = {phase::COST, phase::STATUS_APPLY},
     .references = {SEVEN_CIRCLES},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::BATTLE_STARTED)
         return {RuleEffect::progress(c.source_uid, T284_MANA_SPENT.id(), 0.0)};
       const double spent = mana_spent(f, c);
       if (!(spent > 0)) return {};
       Crossings crossed = Threshold{T284_MANA_SPENT}.add(c, spent, row.n.a(c));
       if (crossed.count > 0) {
         const double block = Numeric::product(row.n.b(c), static_cast<double>(crossed.count));
         crossed.effects.push_back(
             RuleEffect::status(SEVEN_CIRCLES, c.actor_id, Id("seven_circles"), Dict{{"block", block}}));
       }
       return std::move(crossed.effects);
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           return f.kind == GameFact::BATTLE_STARTED || mana_spent(f, q.actor_id) > 0;
         },
     .react_reads_fact = true,
     .before =
         [](const TalentRow& row, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!fixed_block_question(c.question())) return;
           if (phase == phase::COST) {
             if (prices(c, "mp")) out.push_back(term_for(c, flat(stat::MP_COST, row.n.b(c))));
             return;
           }
           if (!query_lists(c, "status_categories", "fixed_block")) return;
           const double block = row.n.c(c);
           out.push_back(term_for(c, flat(stat::PHYSICAL_BLOCK_FLAT, block)));
           out.push_back(term_for(c, flat(stat::MAGICAL_BLOCK_FLAT, block)));
         },
     .asks = [](const TalentRow&, Phase, const AdjustmentQuestion& q) { return fixed_block_question(q); }},
};

// The recipe products: no draw offers a talent above SSR.
constexpr TermRow T263_GATED[] = {increase(stat::DAMAGE, 0.99, pool::FINAL_DAMAGE)};

constexpr TermRow T171_DERIVED[] = {flat(stat::HP_MAX_GROWTH, stat::INTELLIGENCE * 0.1)};

constexpr TalentRow RECIPE_PRODUCTS[] = {
    // T171: the primary growths by both counts, HP maximum growth from
    // intelligence; mana regained cuts every spell's cooldown
    {.id = "T171",
     .quality = Quality::UR,
     .tags = {tag::MAGIC, tag::MARTIAL},
     .icon = "staff",
     .terms = term_list(
         List<TermRow, 1>{flat(stat::INTELLIGENCE_GROWTH, 4).shown_as("growth")},
         on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, 5.2, pool::GROWTH), "growth_rate"),
         on_each(stat::PRIMARY_GROWTH,
                 flat(stat::STRENGTH_GROWTH, num(13 * 33) + tag::MAGIC * 13.0 + tag::MARTIAL * 13.0),
                 "growth_bonus")),
     .derived = T171_DERIVED,
     .n = {.a = num(100), .b = num(1)},
     .facts = {fact::RESOURCE_RECOVERED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!f.subject.is_to(c.actor_id) || f.resource_result().resource() != names::MP) return {};
       Crossings crossed = T171_RESTORED.add(c, mana_restored(f, c), row.n.a(c));
       const int64_t spins =
           count_of(Numeric::product(row.n.b.value(), static_cast<double>(crossed.count)), 0, 1000000);
       for (EffectRef& cut : cut_magic_cooldowns(c, spins)) crossed.effects.push_back(std::move(cut));
       return std::move(crossed.effects);
     },
     .react_reads_owner = true},
    // T16: the primary growths by the magic count; long spells grow
    // intelligence and hit harder by the owner's growths
    {.id = "T16",
     .quality = Quality::UR_PLUS,
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms =
         term_list(on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, tag::MAGIC * 4.0), "growth")),
     .n = {.a = num(LONG_COOLDOWN),
           .b = stat::INTELLIGENCE * 0.01,
           .c =
               stat::STRENGTH_GROWTH * 0.15 + stat::AGILITY_GROWTH * 0.15 + stat::INTELLIGENCE_GROWTH * 0.15},
     .grants = {"A07"},
     .facts = {fact::ACTION_USED},
     .phases = {phase::DAMAGE},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_long_spell(f, c, row.n.a)) return {};
       return {RuleEffect::grow(stat::INTELLIGENCE.id(), row.n.b(c))};
     },
     .hears =
         [](const TalentRow& row, const GameFact& f, const FactQuestion& q) {
           return may_be_own_long_spell(f.subject, q.actor_id, row.n.a);
         },
     // Its growth reads the owner's intelligence.
     .react_reads_owner = true,
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           // Only the attacker's term takes part in its damage.
           if (!own_query_of(c, MAGIC_CATEGORY) ||
               static_cast<double>(c.subject().base_cooldown()) < row.n.a(c))
             return;
           out.push_back(RuleAdjustment::term(
               ValueModifier::pool_increase(stat::DAMAGE.id(), row.n.c(c), pool::DAMAGE_DELIVERY.id())));
         },
     .asks =
         [](const TalentRow& row, Phase, const AdjustmentQuestion& q) {
           return may_be_own_long_spell(q, row.n.a);
         }},
    // T15: every spell repeated once per UR talent held, without MP; now and
    // then a dragon's pursuit, and a weakening every few spells
    {.id = "T15",
     .quality = Quality::UR,
     .tags = {tag::MAGIC, tag::ROTATION},
     .icon = "staff",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 4), flat(stat::COOLDOWN_REDUCTION, 0.4)},
     .n = {.a = pct(10), .b = stat::INTELLIGENCE * 1.0, .c = num(7)},
     .grants = {"A06"},
     .facts = {fact::ACTION_USED},
     .phases = {phase::EXECUTION},
     .references = {WEAKEN_NEXT_HIT},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own_spell(f, c)) return {};
       EffectList effects;
       if (c.roll(row.n.a(c))) {
         const double amount = Numeric::product(tag_count(c, tag::MAGIC), row.n.b(c));
         effects.push_back(
             additional_damage(c, f.subject.target_id(), amount, DamageType::MAGICAL, "dragon_pursuit"));
       }
       Crossings crossed = T15_CASTS.add(c, 1, row.n.c(c));
       for (EffectRef& write : crossed.effects) effects.push_back(std::move(write));
       if (crossed.count > 0)
         effects.push_back(RuleEffect::status(WEAKEN_NEXT_HIT, c.actor_id, Id("weaken_next_hit")));
       return effects;
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return own_spell(f, q.actor_id); },
     // Repeats are not repeated again; the engine runs each after the last has finished.
     .react_reads_owner = true,
     .before =
         [](const TalentRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!own_query_of(c, MAGIC_CATEGORY) || c.subject().extra_execution() || !c.build) return;
           const int64_t repeats = c.build->quality_counts[static_cast<size_t>(Quality::UR)];
           if (repeats > 0) out.push_back(RuleAdjustment::repeat_execution(repeats).waive({names::MP}));
         },
     .before_reads_question = true},
    // T263: final damage while attacks and spells share the loadout; each
    // kind's damage carried into the next action of the other kind
    {.id = "T263",
     .quality = Quality::UR,
     .tags = {tag::MAGIC, tag::MARTIAL},
     .icon = "staff",
     .gated = T263_GATED,
     .facts = {fact::ACTION_FINISHED},
     .references = {SWORD_TO_MAGIC, MAGIC_TO_SWORD},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!carries_damage(f.subject, c.actor_id)) return {};
       // After every spell and attack of the owner's: the ids are made once.
       static const Id TO_MAGIC("sword_to_magic"), TO_SWORD("magic_to_sword");
       const Dict stored{{names::DAMAGE, f.action().damage()}};
       if (f.subject.category() == ATTACK_CATEGORY)
         return {RuleEffect::status(SWORD_TO_MAGIC, c.actor_id, TO_MAGIC, stored)};
       return {RuleEffect::status(MAGIC_TO_SWORD, c.actor_id, TO_SWORD, stored)};
     },
     .hears = [](const TalentRow&, const GameFact& f,
                 const FactQuestion& q) { return carries_damage(f.subject, q.actor_id); },
     .react_reads_fact = true,
     .modifiers = [](const TalentRow& row, const ModifierContext& c) -> std::vector<ValueModifier> {
       if (!loadout_holds(c, ATTACK_CATEGORY) || !loadout_holds(c, MAGIC_CATEGORY)) return {};
       return {gated_term(row, 0, c, 1.0)};
     },
     .hook_reads = reads_only_loadout()},
    // T17: experience and MP maximum growth; spells hit harder by the MP
    // maximum, and their direct attacks by the MP held
    {.id = "T17",
     .quality = Quality::UR_PLUS,
     .tags = {tag::MAGIC},
     .icon = "staff",
     .terms = {increase(stat::EXPERIENCE, 2.0, pool::ATTRIBUTE), flat(stat::MP_MAX_GROWTH, tag::MAGIC * 40.0),
               flat(stat::INTELLIGENCE_GROWTH, tag::MAGIC * 1.0)},
     .n = {.a = pct(15), .b = num(1000), .c = quantity::MP * 0.1},
     .phases = {phase::ATTACK},
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!own_direct_of(c.query(), c.actor_id, MAGIC_CATEGORY)) return;
           // Asked of nearly every spell's bolt: the ids are made once.
           static const Id MAGIC_TAG = tag::MAGIC.id(), DAMAGE = stat::DAMAGE.id();
           out.push_back(flat_term(DAMAGE, Numeric::product(row.n.c(c), tag_count(c, MAGIC_TAG))));
         },
     // Its MP, not its stats.
     .before_reads_question = true,
     .conversions = [](const TalentRow& row, const ModifierContext&) -> std::vector<AttributeConversion> {
       const ValueModifier damage = increase(stat::DAMAGE, 0.0, pool::DAMAGE_DELIVERY)
                                        .when(scope::MAGIC_ACTIONS)
                                        .make(FormulaInputs());
       const TalentRow* r = &row;
       return {AttributeConversion(damage, {stat::MP_MAX.id()}, [r](const StatReader& reader) {
         const double thousands =
             std::floor(Numeric::normalized(reader.value(stat::MP_MAX.id())) / r->n.b.value());
         return Numeric::product(thousands, r->n.a.value());
       })};
     },
     // Its numbers in context are the attack hook's.
     .hook_reads = reads_row_alone()},
};

// T16 of T171, itself made of two SSR talents with a weapon worn; the other
// products of one or two rare magic talents at the magic count.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T15", .materials = {"T157"}, .product = "T15", .tag_counts = {{tag::MAGIC, 10}}},
    {.id = "recipe.T17", .materials = {"T77", "T147"}, .product = "T17", .tag_counts = {{tag::MAGIC, 9}}},
    {.id = "recipe.T263", .materials = {"T213", "T281"}, .product = "T263", .tag_counts = {{tag::MAGIC, 4}}},
    {.id = "recipe.T16", .materials = {"T211", "T171"}, .product = "T16"},
    {.id = "recipe.T171",
     .materials = {"T283", "T166"},
     .product = "T171",
     .equipped = {{ItemCategory::WEAPON, 1}}},
};

}  // namespace

void add_rare(DefinitionTable& table) {
  add_rows<ROWS>(table);
  add_rows<RECIPE_PRODUCTS>(table);
  add_rows<RECIPES>(table);
}

}  // namespace wf::content::talents_magic
