// The echo family's rare talents: growth, recovery and statuses on idle spins
// and on spins in general, the sleeper and the dreamer who wake and fall
// asleep, the dragon that waits, a gamble on every spell's cooldown. The UR
// and UR+ talents are recipe products, never drawn.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/recipe_rows.h"
#include "content/kit/talent_rows.h"
#include "content/talents_echo/talents_echo.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/records/fact_subject.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "model/records/rule_adjustment.h"
#include "model/values/numeric.h"
#include "platform/value.h"

namespace wf::content::talents_echo {

// Its own namespace: the family's other files share the one above in a unity batch.
namespace rare {
namespace {

using Quality = TalentRow::Quality;

constexpr Name MAGIC = "magic";
constexpr Name TRICK = "trick";
constexpr Name AWAKE = "awake";
constexpr Name IDLES = "idles";
constexpr Name DREAM = "dream";
constexpr Name ENEMY_DREAM = "enemy_dream";
constexpr Threshold IDLE_COUNT{"idles"};
constexpr Threshold SPIN_COUNT{"spins"};
constexpr Threshold INSIGHT{"intelligence"};   // T198
constexpr Threshold EFFICIENCY{"efficiency"};  // T198

constexpr StatusId AWAKENED = "status.talent.awakened_197";
constexpr StatusId TRUTH_COOLDOWN = "status.talent.truth_cooldown";
constexpr StatusId DRAGON_WAIT = "status.talent.dragon_wait";
constexpr StatusId DRAGON_DREAD = "status.talent.dragon_dread";
constexpr StatusId IDLE_CHAIN_GUARD = "status.talent.idle_chain_guard";
constexpr StatusId DREAM_ENEMY = "status.talent.dream_enemy";
constexpr StatusId DREAM_NEXT_DIRECT = "status.talent.dream_next_direct";
// The keys the statuses are applied under.
constexpr Name AWAKENED_KEY = "awakened";
constexpr Name DRAGON_WAIT_KEY = "dragon_wait";
constexpr Name DRAGON_DREAD_KEY = "dragon_dread";
constexpr Name TRUTH_COOLDOWN_KEY = "truth_cooldown";
constexpr Name DREAM_ENEMY_KEY = "dream_enemy";
constexpr Name DREAM_NEXT_DIRECT_KEY = "dream_next_direct";

// The fact is about the owner: its idle spin, its spin's end, its action.
bool own(const GameFact& fact, const RuleContext& c) {
  return fact.subject.is_from(c.actor_id);
}

bool spell_or_trick(Id category) {
  return category == MAGIC.id() || category == TRICK.id();
}

// T54's gamble: the owner's spell or trick with a cooldown.
bool own_timed_spell(const FactSubject& subject, Id owner) {
  return subject.is_from(owner) && spell_or_trick(subject.category()) && subject.base_cooldown() > 0;
}

// T164's: the owner's direct spell.
bool own_direct_spell(const FactSubject& subject, Id owner) {
  return subject.is_from(owner) && subject.is_direct() && subject.category() == MAGIC.id();
}

// A selected talent bears the tag.
bool selected_with_tag(const GameFact& fact, Tag tag) {
  static const Id TAGS("tags");
  const Value* tags = fact.data.find(TAGS);
  if (tags == nullptr || !tags->is_array()) return false;
  for (const Value& entry : tags->as_array())
    if (entry.is_string() && entry.as_id() == tag.id()) return true;
  return false;
}

// The row's grows from first, count of them, each times factor.
EffectList grow_part(const TalentRow& row, size_t first, size_t count, const RuleContext& c, double factor) {
  return grow_effects(std::span<const TermRow>(row.grows.begin() + first, count), c, factor);
}

void append(EffectList& to, EffectList more) {
  for (EffectRef& effect : more) to.push_back(std::move(effect));
}

// The chance of changing state: the row's {a} awake, {a} × {b} asleep.
double turn_chance(const TalentRow& row, const RuleContext& c, bool awake) {
  return awake ? row.n.a(c) : Numeric::product(row.n.a(c), row.n.b(c));
}

EffectRef lose(const RuleContext& c, const Name& resource, double amount) {
  ResourceRequest request(amount, resource.id(), c.actor_id);
  request.operation = ResourceRequest::Operation::LOSE;
  return RuleEffect::resource_change(request);
}

// T197: every {c}th idle spin a roll to wake or fall asleep.
EffectList sleeper_turns(const TalentRow& row, const RuleContext& c) {
  Crossings crossed = IDLE_COUNT.add(c, 1, row.n.c(c));
  if (crossed.count == 0) return std::move(crossed.effects);
  const bool awake = progress_flag(c, AWAKE);
  if (!c.roll(turn_chance(row, c, awake))) return std::move(crossed.effects);
  EffectList effects = std::move(crossed.effects);
  effects.push_back(RuleEffect::progress(c.source_uid, AWAKE.id(), !awake));
  if (awake) {
    effects.push_back(RuleEffect::cleanse(c.actor_id, category::AWAKE_197.id()));
    effects.push_back(recover(c, resource::MP, row.n.d(c)));
  } else {
    effects.push_back(RuleEffect::status(AWAKENED.id(), c.actor_id, AWAKENED_KEY.id()));
    effects.push_back(RuleEffect::next_chain_spins(count_of(row.n.e(c), 0, 1000)));
  }
  return effects;
}

// T228: the idle spins in a row; from the {b}th on it waits and grows.
EffectList dragon_idles(const TalentRow& row, const RuleContext& c) {
  const int64_t idles = progress_count(c, IDLES) + 1;
  EffectList effects{count_up(c, IDLES)};
  if (static_cast<double>(idles) >= row.n.b(c)) {
    effects.push_back(RuleEffect::status(DRAGON_WAIT.id(), c.actor_id, DRAGON_WAIT_KEY.id()));
    append(effects, grow_effects(row, c));
  }
  return effects;
}

// T228's direct hit: a roll to dread both fighters.
EffectList dragon_dread(const TalentRow& row, const GameFact& f, const RuleContext& c) {
  if (f.kind != GameFact::DAMAGE_DEALT || !f.subject.is_direct() || !c.roll(row.n.c(c))) return {};
  EffectList effects{RuleEffect::status(DRAGON_DREAD.id(), c.actor_id, DRAGON_DREAD_KEY.id())};
  if (!c.opponent_id.empty())
    effects.push_back(RuleEffect::status(DRAGON_DREAD.id(), c.opponent_id, DRAGON_DREAD_KEY.id()));
  return effects;
}

// T240: every {c}th spin HP and then MP are each won or lost by half.
EffectList coin_spins(const TalentRow& row, const RuleContext& c) {
  Crossings crossed = SPIN_COUNT.add(c, 1, row.n.c(c));
  EffectList effects = std::move(crossed.effects);
  if (crossed.count == 0) return effects;
  const double hp = row.n.d(c), mp = row.n.e(c);
  for (int64_t crossing = 0; crossing < crossed.count; ++crossing) {
    effects.push_back(c.roll(row.n.f(c)) ? recover(c, resource::HP, hp) : lose(c, resource::HP, hp));
    effects.push_back(c.roll(row.n.f(c)) ? recover(c, resource::MP, mp) : lose(c, resource::MP, mp));
  }
  return effects;
}

// T170: each primary stat grows by its growth as it stands.
EffectList own_growth(const TalentRow& row, const RuleContext& c) {
  return {RuleEffect::grow(stat::STRENGTH.id(), row.n.a(c)), RuleEffect::grow(stat::AGILITY.id(), row.n.b(c)),
          RuleEffect::grow(stat::INTELLIGENCE.id(), row.n.c(c))};
}

// T198: the two counts in turn, each acted on before the next is written.
EffectList truth_idles(const TalentRow& row, const RuleContext& c) {
  Crossings insight = INSIGHT.add(c, 1, row.n.a(c));
  EffectList effects = std::move(insight.effects);
  if (insight.count > 0) append(effects, grow_part(row, 0, 1, c, static_cast<double>(insight.count)));
  Crossings efficiency = EFFICIENCY.add(c, 1, row.n.b(c));
  append(effects, std::move(efficiency.effects));
  if (efficiency.count > 0) {
    append(effects, grow_part(row, 1, 4, c, static_cast<double>(efficiency.count)));
    effects.push_back(RuleEffect::status(TRUTH_COOLDOWN.id(), c.actor_id, TRUTH_COOLDOWN_KEY.id()));
  }
  return effects;
}

// T52's depths, read once for both dreams of a spin.
struct DreamDepths {
  double deep, full;
};

// T52's own dream on an awake spin: a step up or down, then what its depth gives.
void dream_own(const TalentRow& row, const RuleContext& c, const DreamDepths& depths, EffectList& effects) {
  const auto step = static_cast<double>(c.random_int(1, count_of(row.number("dream_step")(c), 1, 1000)));
  const double sign = c.roll(row.n.h(c)) ? 1.0 : -1.0;
  double dream = Numeric::sum(static_cast<double>(progress_count(c, DREAM)), Numeric::product(step, sign));
  const auto primary = static_cast<size_t>(c.random_int(0, 2));
  if (dream > row.number("dream_shallow")(c)) {
    TermRow share = row.grows[0];
    share.target = stat::PRIMARY[primary];
    append(effects, grow_effects(std::span<const TermRow>(&share, 1), c, sign));
  }
  if (dream > depths.deep) {
    TermRow growth = row.grows[1];
    growth.target = stat::PRIMARY_GROWTH[primary];
    append(effects, grow_effects(std::span<const TermRow>(&growth, 1), c, sign));
  }
  if (dream >= depths.full) {
    append(effects, grow_part(row, 2, 3, c, 1.0));
    effects.push_back(RuleEffect::status(DREAM_NEXT_DIRECT.id(), c.actor_id, DREAM_NEXT_DIRECT_KEY.id()));
    dream = 0;
  }
  effects.push_back(RuleEffect::progress(c.source_uid, DREAM.id(), count_of(dream, INT32_MIN, INT32_MAX)));
}

// T52's hold on the opponent's dream, which sinks toward the depths that hurt it.
void dream_enemy(const TalentRow& row, const RuleContext& c, const DreamDepths& depths, EffectList& effects) {
  const int64_t swing = count_of(row.number("enemy_swing")(c), 0, 1000);
  double dream = static_cast<double>(progress_count(c, ENEMY_DREAM) + c.random_int(-swing, swing));
  const bool has_opponent = !c.opponent_id.empty();
  if (has_opponent && dream < -depths.deep)
    effects.push_back(additional_damage(
        c, c.opponent_id, Numeric::product(row.number("dream_damage")(c), tag_count(c, tag::ECHO)),
        DamageType::TRUE_DAMAGE, "dream_damage"));
  if (dream <= -depths.full) {
    if (has_opponent)
      effects.push_back(additional_damage(c, c.opponent_id, row.number("dream_collapse")(c),
                                          DamageType::TRUE_DAMAGE, "dream_collapse"));
    dream = 0;
  }
  const int64_t stored = count_of(dream, INT32_MIN, INT32_MAX);
  reset(effects, c, ENEMY_DREAM, stored);  // a dream that held still is not written again
  if (has_opponent)
    effects.push_back(
        RuleEffect::status(DREAM_ENEMY.id(), c.opponent_id, DREAM_ENEMY_KEY.id(), Dict{{DREAM.id(), stored}}));
}

// T52 on the owner's spin: the turn (on every {c}th spin), then both dreams while awake.
EffectList dreamer_spin(const TalentRow& row, const RuleContext& c) {
  bool awake = progress_flag(c, AWAKE);
  Crossings crossed = SPIN_COUNT.add(c, 1, row.n.c(c));
  EffectList effects = std::move(crossed.effects);
  if (crossed.count > 0 && c.roll(turn_chance(row, c, awake))) {
    awake = !awake;
    effects.push_back(RuleEffect::progress(c.source_uid, AWAKE.id(), awake));
  }
  if (!awake) return effects;
  const DreamDepths depths{row.number("dream_deep")(c), row.number("dream_full")(c)};
  dream_own(row, c, depths, effects);
  dream_enemy(row, c, depths, effects);
  return effects;
}

// T52's terms, all at 0 while it sleeps; the share grows with the dream.
// Its numbers are plain ones, read as such: the terms follow the progress alone.
std::vector<ValueModifier> dreamer_terms(const TalentRow& row, const ModifierContext& c) {
  const double on = progress_flag(c, AWAKE) ? 1.0 : 0.0;
  // Up to the second depth only the depth counts, not the dream itself: a
  // step that keeps it there keeps the build.
  const double depths[] = {row.n.d.value(), row.n.f.value()};
  const size_t depth = progress_band(c, DREAM, depths);
  double deeper = 0;
  if (depth >= 1) deeper = Numeric::sum(deeper, row.n.e.value());
  if (depth >= 2) deeper = Numeric::sum(deeper, Numeric::product(row.n.g.value(), progress_real(c, DREAM)));
  std::vector<ValueModifier> terms;
  terms.reserve(row.gated.size());
  for (size_t index = 0; index < row.gated.size(); ++index) {
    ValueModifier& term = terms.emplace_back(gated_term(row, index, c, on));
    if (term.operation == ValueModifier::Operation::INCREASE)
      term.amount = Numeric::sum(term.amount, Numeric::product(deeper, on));
  }
  return terms;
}

constexpr TermRow T51_GROWS[] = {flat(stat::INTELLIGENCE, 10)};
constexpr TermRow T54_GROWS[] = {flat(stat::HP_MAX_GROWTH, 60), flat(stat::MP_MAX_GROWTH, 25)};
constexpr auto T167_GROWS = term_list(on_each(stat::PRIMARY, flat(stat::STRENGTH, 20), "gain"));
constexpr TermRow T228_GROWS[] = {flat(stat::HP_MAX, 60)};

constexpr TalentRow ROWS[] = {
    // T51: intelligence growth; long spells, tricks and consumables grow intelligence
    {.id = "T51",
     .quality = Quality::SSR,
     .tags = {tag::ECHO, tag::ARTIFACT},
     .icon = "moon",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 3),
               increase(stat::INTELLIGENCE_GROWTH, 0.3, pool::GROWTH).shown_as("growth_share")},
     .grows = T51_GROWS,
     .n = {.a = num(3)},
     .facts = {fact::ACTION_USED, fact::ITEM_USED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c)) return {};
       const double base = f.kind == GameFact::ITEM_USED ? real_in(f.data, "base_cooldown")
                                                         : static_cast<double>(f.subject.base_cooldown());
       if (f.kind == GameFact::ACTION_USED && !spell_or_trick(f.subject.category())) return {};
       if (!(base >= row.n.a(c))) return {};
       return grow_effects(row, c);
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           return f.subject.is_from(q.actor_id) &&
                  (f.kind == GameFact::ITEM_USED || spell_or_trick(f.subject.category()));
         }},
    // T54: armor growth; an echo talent chosen gambles the maxima, a spell's
    // or trick's cooldown is gambled by a turn
    {.id = "T54",
     .quality = Quality::SSR,
     .tags = {tag::ECHO, tag::ROTATION},
     .icon = "moon",
     .terms = {flat(stat::ARMOR_GROWTH, 1)},
     .grows = T54_GROWS,
     .n = {.a = pct(50), .b = pct(50), .c = num(1)},
     .grants = {"A14"},
     .facts = {fact::TALENT_SELECTED},
     .phases = {phase::COOLDOWN},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!selected_with_tag(f, tag::ECHO)) return {};
       return grow_effects(row, c, c.roll(row.n.a(c)) ? 1.0 : -1.0);
     },
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!own_timed_spell(c.subject(), c.actor_id)) return;
           RuleAdjustment turn = term_for(c, flat(stat::ACTION_COOLDOWN, row.n.c));
           if (!c.roll(row.n.b(c))) turn.modifier.amount = -turn.modifier.amount;
           out.push_back(turn);
         },
     .asks = [](const TalentRow&, Phase,
                const AdjustmentQuestion& q) { return own_timed_spell(q.subject(), q.actor_id); }},
    // T163: strength growth by the echo count; idle spins heal
    {.id = "T163",
     .quality = Quality::SSR,
     .tags = {tag::ECHO, tag::BLOOD},
     .icon = "moon",
     .terms = {flat(stat::STRENGTH_GROWTH, num(2) + tag::ECHO * 1.0)},
     .n = {.a = tag::ECHO * 30.0},
     .facts = {fact::IDLED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c)) return {};
       return {recover(c, resource::HP, row.n.a(c))};
     }},
    // T164: intelligence growth; a direct spell after an idle spin hits harder critically
    {.id = "T164",
     .quality = Quality::SSR,
     .tags = {tag::ECHO, tag::MAGIC},
     .icon = "moon",
     .terms = {flat(stat::INTELLIGENCE_GROWTH, 4),
               increase(stat::INTELLIGENCE_GROWTH, 0.3, pool::GROWTH).shown_as("growth_share")},
     .n = {.a = num(0.2) + tag::ECHO * 0.08},
     .phases = {phase::ATTACK},
     .before =
         [](const TalentRow& row, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (!c.previous_spin_idle || !own_direct_spell(c.subject(), c.actor_id)) return;
           out.push_back(term_for(c, flat(stat::CRIT_MULTIPLIER, row.n.a)));
         },
     .asks = [](const TalentRow&, Phase,
                const AdjustmentQuestion& q) { return own_direct_spell(q.subject(), q.actor_id); }},
    // T167: attack actions come up less, experience more; every sixth idle
    // spin grows the primary stats
    {.id = "T167",
     .quality = Quality::SSR,
     .tags = {tag::ECHO, tag::KNOWLEDGE},
     .icon = "star",
     .terms = {increase(stat::ACTION_WEIGHT, -0.3, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS),
               increase(stat::EXPERIENCE, 0.66, pool::ATTRIBUTE)},
     .grows = T167_GROWS,
     .n = {.a = num(6)},
     .facts = {fact::IDLED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c)) return {};
       Crossings crossed = IDLE_COUNT.add(c, 1, row.n.a(c));
       if (crossed.count > 0)
         append(crossed.effects, grow_effects(row, c, static_cast<double>(crossed.count)));
       return std::move(crossed.effects);
     }},
    // T197: a sleeper that every second idle spin may wake (and later sleep again)
    {.id = "T197",
     .quality = Quality::SSR,
     .tags = {tag::ECHO},
     .icon = "moon",
     .n = {.a = (tag::ECHO * 0.01).as_percent(),
           .b = num(2),
           .c = num(2),
           .d = stat::MP_MAX * 0.2,
           .e = num(2)},
     .facts = {fact::BATTLE_STARTED, fact::IDLED},
     .references = {AWAKENED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::BATTLE_STARTED) {
         EffectList effects = reset(c, AWAKE, false);
         reset(effects, c, IDLE_COUNT.key, 0.0);
         return effects;
       }
       if (f.kind != GameFact::IDLED || !own(f, c)) return {};
       return sleeper_turns(row, c);
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           if (f.kind == GameFact::BATTLE_STARTED)
             return rewrites(q.progress, AWAKE, false) || rewrites(q.progress, IDLE_COUNT.key, 0.0);
           return f.kind == GameFact::IDLED && f.subject.is_from(q.actor_id);
         }},
    // T228: armor growth and block; the dragon waits from the second idle spin
    // in a row, heals every spin and its direct hits may dread both fighters
    {.id = "T228",
     .quality = Quality::SSR,
     .tags = {tag::ECHO, tag::GUARD},
     .icon = "moon",
     .terms = {flat(stat::ARMOR_GROWTH, 1), flat(stat::PHYSICAL_BLOCK_RATIO, 0.15).shown_as("block_ratio"),
               flat(stat::MAGICAL_BLOCK_RATIO, 0.15).shown_as("block_ratio")},
     .grows = T228_GROWS,
     .n = {.a = stat::HP_MAX * 0.03, .b = num(2), .c = pct(10)},
     .facts = {fact::SPIN_ENDED, fact::IDLED, fact::ACTION_USED, fact::BATTLE_ENDED, fact::DAMAGE_DEALT},
     .references = {DRAGON_WAIT, DRAGON_DREAD},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c) && f.kind != GameFact::BATTLE_ENDED) return {};
       if (f.kind == GameFact::SPIN_ENDED) return {recover(c, resource::HP, row.n.a(c))};
       if (f.kind == GameFact::IDLED) return dragon_idles(row, c);
       if (f.kind == GameFact::ACTION_USED) {
         EffectList effects = reset(c, IDLES, int64_t{0});
         effects.push_back(RuleEffect::cleanse(c.actor_id, category::DRAGON_WAIT.id()));
         return effects;
       }
       if (f.kind == GameFact::BATTLE_ENDED) return reset(c, IDLES, int64_t{0});
       return dragon_dread(row, f, c);
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           if (f.kind == GameFact::BATTLE_ENDED) return rewrites(q.progress, IDLES, int64_t{0});
           return f.subject.is_from(q.actor_id) &&
                  (f.kind != GameFact::DAMAGE_DEALT || f.subject.is_direct());
         },
     // Its heal reads the HP maximum.
     .reads_only_facts = {fact::IDLED, fact::ACTION_USED, fact::BATTLE_ENDED, fact::DAMAGE_DEALT},
     .react_reads_owner = true},
    // T240: equipment and cooldowns; idle spins heal a little, every tenth spin
    // stakes half the HP and half the MP on a coin each
    {.id = "T240",
     .quality = Quality::SSR,
     .tags = {tag::ECHO, tag::ARTIFACT},
     .icon = "moon",
     .terms = {flat(stat::EQUIPMENT_AMPLIFICATION, 0.25), flat(stat::COOLDOWN_REDUCTION, 0.15)},
     .n = {.a = stat::HP_MAX * 0.03,
           .b = stat::MP_MAX * 0.03,
           .c = num(10),
           .d = quantity::HP * 0.5,
           .e = quantity::MP * 0.5,
           .f = pct(50)},
     .facts = {fact::IDLED, fact::SPIN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c)) return {};
       if (f.kind == GameFact::IDLED) return {recover(c, resource::HP, row.n.a(c)), recover(c, resource::MP, row.n.b(c))};
       return coin_spins(row, c);
     },
     .react_reads_owner = true},
    // T310: HP growth; the idle spins of a chain guard against the next enemy action
    {.id = "T310",
     .quality = Quality::SSR,
     .tags = {tag::ECHO, tag::GUARD},
     .icon = "moon",
     .terms = {flat(stat::HP_MAX_GROWTH, 100)},
     .facts = {fact::PLAYER_CHAIN_STARTED, fact::IDLED, fact::PLAYER_CHAIN_ENDED},
     .references = {IDLE_CHAIN_GUARD},
     .react = [](const TalentRow&, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::PLAYER_CHAIN_STARTED) return reset(c, IDLES, int64_t{0});
       if (f.kind == GameFact::IDLED) return own(f, c) ? EffectList{count_up(c, IDLES)} : EffectList{};
       const int64_t idles = progress_count(c, IDLES);
       if (f.kind != GameFact::PLAYER_CHAIN_ENDED || idles <= 0) return {};
       return status_on_owner(IDLE_CHAIN_GUARD.id(), c, "idle_chain_guard", Dict{{"idles", idles}});
     },
     .hears =
         [](const TalentRow&, const GameFact& f, const FactQuestion& q) {
           if (f.kind == GameFact::PLAYER_CHAIN_STARTED) return rewrites(q.progress, IDLES, int64_t{0});
           if (f.kind == GameFact::IDLED) return f.subject.is_from(q.actor_id);
           return f.kind == GameFact::PLAYER_CHAIN_ENDED && progress_count(q, IDLES) > 0;
         },
     .react_reads_fact = true},
};

// The recipe products: no draw offers a talent above SSR.
constexpr NamedNumber T52_NAMED[] = {{"dream_step", num(5)},
                                     {"dream_shallow", num(60)},
                                     {"dream_deep", num(80)},
                                     {"dream_full", num(100)},
                                     {"enemy_swing", num(5)},
                                     {"dream_damage", stat::ATK * 1.0},
                                     {"dream_collapse", target(stat::HP_MAX) * 0.2}};

constexpr auto T52_GATED =
    term_list(List<TermRow, 1>{flat(stat::COOLDOWN_REDUCTION, 0.5)},
              on_each(stat::PRIMARY, flat(stat::STRENGTH, 3000), "attributes"),
              on_each(stat::PRIMARY, increase(stat::STRENGTH, 1.5, pool::ATTRIBUTE), "attribute_share"));

constexpr auto T198_GROWS =
    term_list(List<TermRow, 1>{flat(stat::INTELLIGENCE, tag::ECHO * 15.0).shown_as("insight")},
              on_each(stat::PRIMARY_GROWTH, flat(stat::STRENGTH_GROWTH, -1), "growth_loss"),
              List<TermRow, 1>{increase(stat::MP_COST, -0.05, pool::COST).when(scope::MAGIC_ACTIONS)});
constexpr TermRow T199_GROWS[] = {flat(stat::STRENGTH, tag::ECHO * 10.0).shown_as("strength_gain"),
                                  flat(stat::HP_MAX, tag::ECHO * 50.0)};
constexpr auto T52_GROWS =
    term_list(List<TermRow, 2>{increase(stat::STRENGTH, 0.05, pool::ATTRIBUTE).shown_as("dream_share"),
                               flat(stat::STRENGTH_GROWTH, 6).shown_as("dream_growth")},
              on_each(stat::PRIMARY, increase(stat::STRENGTH, 0.2, pool::ATTRIBUTE), "dream_peak"));

constexpr TalentRow RECIPE_PRODUCTS[] = {
    // T170, a recipe product: attack actions come up less; experience and the
    // primary growths; every idle spin and every quiet event grow the primary stats
    {.id = "T170",
     .quality = Quality::UR,
     .tags = {tag::ECHO, tag::TRAVEL, tag::KNOWLEDGE},
     .icon = "star",
     .terms = term_list(
         List<TermRow, 2>{increase(stat::ACTION_WEIGHT, -0.3, pool::ATTRIBUTE).when(scope::ATTACK_ACTIONS),
                          increase(stat::EXPERIENCE, 1.0, pool::ATTRIBUTE)},
         on_each(stat::PRIMARY_GROWTH, increase(stat::STRENGTH_GROWTH, 0.99, pool::GROWTH), "growth")),
     .n = {.a = stat::STRENGTH_GROWTH * 1.0,
           .b = stat::AGILITY_GROWTH * 1.0,
           .c = stat::INTELLIGENCE_GROWTH * 1.0,
           .d = stat::MP_MAX * 0.1},
     .facts = {fact::IDLED, fact::EVENT_COMPLETED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::IDLED) return own(f, c) ? own_growth(row, c) : EffectList{};
       const Value* combat = f.data.find(Id("combat"));
       if (f.kind != GameFact::EVENT_COMPLETED || combat == nullptr || !combat->is_bool() ||
           combat->as_bool())
         return {};
       EffectList effects = own_growth(row, c);
       effects.push_back(recover(c, resource::MP, row.n.d(c)));
       return effects;
     }},
    // T198, a recipe product: intelligence and penetration; idle spins grow
    // intelligence, and trade the primary growths for cheaper, faster spells
    {.id = "T198",
     .quality = Quality::UR,
     .tags = {tag::ECHO, tag::MAGIC},
     .icon = "moon",
     .terms = {flat(stat::INTELLIGENCE, num(400) + tag::ECHO * 20.0),
               flat(stat::PHYSICAL_PENETRATION_RATIO, 0.25).shown_as("penetration"),
               flat(stat::MAGICAL_PENETRATION_RATIO, 0.25).shown_as("penetration")},
     .grows = T198_GROWS,
     .n = {.a = num(6), .b = num(12)},
     .facts = {fact::IDLED},
     .references = {TRUTH_COOLDOWN},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       return own(f, c) ? truth_idles(row, c) : EffectList{};
     }},
    // T199, a recipe product: strength and block by the echo count; every
    // third idle spin grows strength and HP, every spin heals
    {.id = "T199",
     .quality = Quality::UR,
     .tags = {tag::ECHO, tag::BLOOD},
     .icon = "moon",
     .terms = {flat(stat::STRENGTH, num(300) + tag::ECHO * 15.0),
               flat(stat::PHYSICAL_BLOCK_RATIO, pct(10) + tag::ECHO * 0.03).shown_as("block_ratio"),
               flat(stat::MAGICAL_BLOCK_RATIO, pct(10) + tag::ECHO * 0.03).shown_as("block_ratio")},
     .grows = T199_GROWS,
     .n = {.a = num(3), .b = tag::ECHO * 50.0, .c = stat::HP_MAX * 0.005},
     .facts = {fact::IDLED, fact::SPIN_ENDED},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (!own(f, c)) return {};
       if (f.kind == GameFact::SPIN_ENDED)
         return {recover(c, resource::HP, Numeric::product(row.n.c(c), tag_count(c, tag::ECHO)))};
       Crossings crossed = IDLE_COUNT.add(c, 1, row.n.a(c));
       if (crossed.count == 0) return std::move(crossed.effects);
       const auto k = static_cast<double>(crossed.count);
       append(crossed.effects, grow_effects(row, c, k));
       crossed.effects.push_back(recover(c, resource::HP, Numeric::product(row.n.b(c), k)));
       return std::move(crossed.effects);
     },
     .react_reads_owner = true},
    // T52, a recipe product: the dreamer, who wakes and sleeps on every second
    // spin, gains greatly while awake and drags the opponent into its dream
    {.id = "T52",
     .quality = Quality::UR_PLUS,
     .tags = {tag::ECHO},
     .icon = "moon",
     .grows = T52_GROWS,
     .gated = T52_GATED,
     .n = {.a = (tag::ECHO * 0.01).as_percent(),
           .b = num(2),
           .c = num(2),
           .d = num(20),
           .e = pct(99),
           .f = num(40),
           .g = pct(2),
           .h = pct(80)},
     .named = T52_NAMED,
     .facts = {fact::SPIN_ENDED, fact::BATTLE_STARTED},
     .references = {DREAM_ENEMY, DREAM_NEXT_DIRECT},
     .react = [](const TalentRow& row, const GameFact& f, const RuleContext& c) -> EffectList {
       if (f.kind == GameFact::BATTLE_STARTED) return reset(c, ENEMY_DREAM, int64_t{0});
       return own(f, c) ? dreamer_spin(row, c) : EffectList{};
     },
     // Its dreams read the owner's attack and the opponent's HP maximum.
     .react_reads_sides = true,
     .modifiers = dreamer_terms,
     .hook_reads = reads_row_alone()},
};

// T52 of three recipe products among others; T170 and T54 share T115, and
// T170 comes first in the combination order.
constexpr RecipeRow RECIPES[] = {
    {.id = "recipe.T52",
     .materials = {"T202", "T199", "T170", "T198", "T197"},
     .product = "T52",
     .tag_counts = {{tag::ECHO, 12}}},
    {.id = "recipe.T54", .materials = {"T115", "T50", "T113"}, .product = "T54"},
    {.id = "recipe.T170", .materials = {"T51", "T114", "T115", "T117", "T240", "T167"}, .product = "T170"},
    {.id = "recipe.T198", .materials = {"T164"}, .product = "T198", .tag_counts = {{tag::ECHO, 7}}},
    {.id = "recipe.T199", .materials = {"T163"}, .product = "T199", .tag_counts = {{tag::ECHO, 7}}},
};

}  // namespace
}  // namespace rare

void add_rare(DefinitionTable& table) {
  add_rows<rare::ROWS>(table);
  add_rows<rare::RECIPE_PRODUCTS>(table);
  add_rows<rare::RECIPES>(table);
}

}  // namespace wf::content::talents_echo
