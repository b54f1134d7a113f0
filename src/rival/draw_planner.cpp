// The draw planner's construction and its appraisal of one card: rewards on
// acquisition, stat gains against the current explanations, damage worth
// through the loadout's attack samples, growth fit and the benefit class.
#include "rival/draw_planner.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

#include "battle/action_execution.h"
#include "battle/action_metrics.h"
#include "battle/action_preview.h"
#include "battle/attack_resolver.h"
#include "content/kit/names.h"
#include "engine/context_snapshot.h"
#include "engine/game_engine.h"
#include "engine/world_capture.h"
#include "model/contexts/action_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/contexts/stat_reader.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/actor_definition.h"
#include "model/definitions/content_definition.h"
#include "model/records/action_results.h"
#include "model/records/action_step.h"
#include "model/records/build_snapshot.h"
#include "model/values/action_invocation.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "platform/printf_format.h"
#include "platform/rng.h"
#include "rival/battle_advisor.h"
#include "stats/primary_attributes.h"
#include "stats/stat_calculator.h"
#include "stats/stat_sheet.h"
#include "stats/term_range.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;
using Operation = ValueModifier::Operation;

// These ids must stay above GROWTH_TALENTS: namespace-scope objects in one file initialise in the
// order they are written, and the vector copies them while it is being built.
const Id T18("T18"), T147("T147"), T140("T140"), T251("T251"), T350("T350"), T351("T351"), T352("T352"),
    T353("T353"), T354("T354"), T356("T356"), T357("T357"), T358("T358");
// Talents that grow with play, in this order.
const std::vector<Id> GROWTH_TALENTS = {T18,  T147, T140, T251, T350, T351,
                                        T352, T353, T354, T358, T356, T357};
// A stat missing from this list earns nothing in stat_gains, whether a term targets it directly or
// a conversion feeds it. The list order is also the order in which gains are recorded and summed.
const std::vector<Id> VALUED_STATS = {Id("strength"), Id("agility"), Id("intelligence"),
                                      Id("atk"),      Id("hp_max"),  Id("armor")};
const Id DAMAGE("damage"), ABSOLUTE_BONUS("absolute_damage_bonus"), CRIT_MULTIPLIER("crit_multiplier"),
    CRIT_CHANCE("crit_chance"), HP_MAX("hp_max"), ATK("atk");
const Id TALENT_SLOTS("talent_slots"), INVENTORY_SLOTS("inventory_slots"), EXPERIENCE("experience"),
    EXPERIENCE_REQUIREMENT("experience_requirement");
const Id COLLECTOR("T275"), GRAIL("T241"), T57("T57"), T192("T192"), T186("T186"), T149("T149");
const Id CURSE("curse");

// Gains up to these are noise, not value.
constexpr double HP_GAIN_FLOOR = 300.0;
// The test is strict, so a gain of exactly 10 is dropped. The two floors are worth the same: 300
// hp divided by HP_PER_POINT, 30, is also 10 points.
constexpr double GAIN_FLOOR = 10.0;

bool has_tag(const ContentDefinition& definition, Id tag) {
  return contains(definition.tags, tag);
}

// The weight multiplies the finished value in appraise, damage worth included, so a card worth 100
// becomes 130 as SR and 150 as SSR.
double quality_weight(ContentDefinition::Quality quality) {
  switch (quality) {
    case ContentDefinition::Quality::SR:
      return 1.3;
    case ContentDefinition::Quality::SSR:
      return 1.5;
    default:
      return 1.0;
  }
}

// What a term adds to a slot-like stat: its amount, less one for a factor.
double term_amount(const ValueModifier& term) {
  // A factor of 1.25 counts as 0.25, a factor of 1 as nothing and a factor of 0.8 as -0.2.
  // Operations not listed count as 0, so they can't earn a slot benefit.
  switch (term.operation) {
    case Operation::ADD:
    case Operation::FINAL_ADD:
    case Operation::INCREASE:
      return term.amount;
    case Operation::FACTOR:
      return Numeric::difference(term.amount, 1.0);
    default:
      return 0.0;
  }
}

}  // namespace

// The build has to come first, because the tag search, the growth count and the loadout reading
// all go through build_. Damage samples are left until damage_worth first needs them.
DrawPlanner::DrawPlanner(GameEngine& engine) : engine_(engine) {
  build_ = engine_.build(names::PLAYER);
  // preview_build reads the engine and not build_, so it can stand in here while build_ is still
  // null. With no candidate and no replaced uid it covers just the instances the run holds.
  if (!build_) build_ = preview_build(nullptr);
  find_first_pick_tags();
  world_ = world_context(engine_);
  captured_ = std::make_unique<const ContextSnapshot>(engine_);
  // Ids are counted, not copies, so owning the same growth talent twice still adds one.
  for (Id id : GROWTH_TALENTS) growth_owned_ += build_->has(id) ? 1 : 0;
  read_loadout();
  track_recipes();
}

// Defaulted here and not in the header, where ContextSnapshot is only declared: the unique_ptr in
// captured_ needs the complete type to delete it.
DrawPlanner::~DrawPlanner() = default;

// Keeps the tags of the first selected talent that are still its deepest ones in the current
// build. The list stays empty when nothing was selected or the talent is not in the registry.
void DrawPlanner::find_first_pick_tags() {
  const Dict& selected = engine_.state.history.selected_talents;
  if (selected.empty()) return;
  const ContentDefinition* first =
      engine_.registry.find(selected.begin()->first.is_string() ? selected.begin()->first.as_id() : Id());
  if (!first) return;
  const int64_t depth = tag_depth(*first);
  int64_t top = 0;
  for (const auto& [tag, count] : build_->tag_counts) top = std::max(top, count);
  // The first pick stops steering once another tag leads by two. With a depth of 3 and a top count
  // of 4, its tags with a count of 3 are kept; with a top count of 5, none are.
  if (depth == 0 || top >= depth + 2) return;
  for (Id tag : first->tags)
    if (build_->tag_counts.get(tag) == depth) first_pick_tags_.push_back(tag);
}

// Gathers the loadout facts that growth_fit_of asks for later. An action with no positive weight
// is skipped before any fact is noted, so it can't make a growth talent look fitting.
void DrawPlanner::read_loadout() {
  static const Id ATTACK("attack"), MAGIC("magic"), CB051("CB051"), A00("A00"), T301("T301"), T305("T305");
  for (const BuildSnapshot::LoadoutEntry& entry : build_->loadout) {
    const auto* action = engine_.registry.find_as<ActionDefinition>(entry.id);
    if (!action || ActionMetrics::weight(engine_, *action) <= 0) continue;
    if (entry.category == ATTACK) {
      ++attack_count_;
      if (entry.base_cooldown > 0) has_cooldown_attack_ = true;
    } else if (entry.category == MAGIC) {
      has_magic_ = true;
    }
    // CB051 is enough alone, while A00 counts only when the build also has T301 or T305.
    if (entry.id == CB051 || (entry.id == A00 && (build_->has(T301) || build_->has(T305))))
      critical_recovery_ = true;
  }
}

// The greatest count that the current build holds for any one of the definition's tags, not their
// sum; 0 for a definition without tags. A drawn card's own tags are not added in.
int64_t DrawPlanner::tag_depth(const ContentDefinition& definition) const {
  int64_t depth = 0;
  for (Id tag : definition.tags) depth = std::max(depth, build_->tag_counts.get(tag));
  return depth;
}

bool DrawPlanner::is_avoided(const ContentDefinition& definition) {
  return definition.id == T149 || has_tag(definition, CURSE);
}

// next_instance is read but not advanced, so instances made from the same engine state share order
// and uid. A next number of 42 gives the uid i00000042.
std::shared_ptr<ContentInstance> DrawPlanner::fresh_instance(Id definition) const {
  auto made = std::make_shared<ContentInstance>();
  made->order = engine_.state.next_instance;
  made->uid = wf::printf_format("i%08lld", static_cast<long long>(engine_.state.next_instance));
  made->definition_id = definition;
  made->owner_id = names::PLAYER;
  made->location = ContentInstance::Location::OWNED;
  return made;
}

std::shared_ptr<const BuildSnapshot> DrawPlanner::preview_build(const ContentInstance* candidate,
                                                                const std::string& replaced_uid) const {
  // The construction counts a hand-made instance list itself; the engine's own
  // list is never changed.
  BuildSnapshot::Input input = engine_.build_input(names::PLAYER);
  input.owned_counts = CountMap();
  input.talents.clear();
  input.instances.clear();
  input.instances.reserve(engine_.state.instances.size() + 1);
  // The input takes plain pointers, so the engine's instances and the candidate must stay alive
  // while the build is made.
  for (const InstanceRef& held : engine_.state.instances)
    if (replaced_uid.empty() || held->uid != replaced_uid) input.instances.push_back(held.get());
  // The replaced instance has to leave the active sources as well as the instance list, or it
  // would still be listed as a source after being given up. Sources without an instance are kept.
  if (!replaced_uid.empty())
    std::erase_if(input.active_sources, [&](const BuildSnapshot::Source& source) {
      return source.instance && source.instance->uid == replaced_uid;
    });
  if (candidate) {
    input.instances.push_back(candidate);
    // A candidate with an unregistered definition still joins the instance list but brings no
    // active source.
    if (const ContentDefinition* definition = engine_.registry.find(candidate->definition_id))
      input.active_sources.push_back({candidate, definition});
  }
  return BuildSnapshot::make(input, engine_.registry);
}

// One path serves both uses: a candidate is measured as what it would add, an owned talent as what
// would be lost without it. The definition must be registered, since the lookup is dereferenced at
// once. Index, rank, uid and discard class keep their defaults for the caller to fill.
DrawPlanner::Card DrawPlanner::appraise(const ContentInstance& instance,
                                        const std::shared_ptr<const BuildSnapshot>& build, bool candidate) {
  const ContentDefinition& definition = *engine_.registry.find(instance.definition_id);
  const ActorState& actor = engine_.state.player();
  const ModifierContext context(instance, build, Frozen<StatMap>(actor.stats.originals()), actor.hp, actor.mp,
                                actor.gold, build->level);
  // A candidate is not on the stat sheet yet, so its terms come from the definition; an owned
  // talent's terms are looked up on the sheet by uid.
  std::vector<ValueModifier> terms =
      candidate ? definition.modifiers(context) : actor.stats.source_terms(instance.uid);
  Reward reward;
  {
    Rng generator(0);
    RuleContext rules(instance, build, world_.stats, generator);
    captured_->fill(rules, instance);
    // This must run before the slot totals and stat gains, because growth rewards are appended to
    // terms and measured there. For an owned talent the last argument is true, so only had_draws
    // can change.
    collect_rewards(definition.on_acquired(rules), reward, terms, !candidate);
  }
  const bool future = expects_draws(definition.id, *build);

  double talent_slots = 0, inventory_slots = 0, experience = 0;
  for (const ValueModifier& term : terms) {
    if (!term.scope.empty()) continue;
    if (term.target == TALENT_SLOTS) talent_slots += term_amount(term);
    if (term.target == INVENTORY_SLOTS) inventory_slots += term_amount(term);
    if (term.target == EXPERIENCE) experience += term_amount(term);
  }

  const Gains gains = stat_gains(actor, definition, context, terms, instance.uid, candidate);
  double value = gain_score(actor, gains.gains) + damage_worth(actor.stats, instance.uid, terms, candidate);
  // Rate gains are already inside the first score, so adding half of them again brings them to
  // RATE_FACTOR, 1.5. An attack gain of 70 with a rate part of 20 gives 70 + 10 = 80, before
  // damage worth and quality.
  value = Numeric::sum(value, Numeric::product(gain_score(actor, gains.rate_parts), RATE_FACTOR - 1.0));
  value = Numeric::product(value, quality_weight(definition.quality));

  Card card;
  card.definition = &definition;
  // A single draw is recorded as 0 and can't earn the DRAW class, but had_draws still remembers
  // it.
  card.draws = reward.draws >= MIN_DRAWS ? reward.draws : 0;
  card.had_draws = reward.had_draws || definition.id == T192;
  card.future_draws = future;
  card.value = value;
  card.xp = reward.xp;
  card.xp_rate = experience >= MIN_EXPERIENCE_RATE ? experience : 0.0;
  card.experience_penalty = definition.id == T186 || slows_experience(terms);
  card.growth_fit = growth_fit_of(definition);
  // The limit on owned growth talents is 5 for one that fits or shares a tag with a count of at
  // least 2, and 3 otherwise. With 3 owned, a fitting talent is still kept and an unfitting one is
  // not.
  const int64_t need = card.growth_fit > 0 || tag_depth(definition) >= 2 ? 5 : 3;
  card.keep_growth = contains(GROWTH_TALENTS, definition.id) && growth_owned_ < need;

  // The raw stat gain is compared, not its score. An hp_max gain is listed only above 300, so one
  // that is listed always counts as large.
  const bool large = std::any_of(gains.gains.begin(), gains.gains.end(),
                                 [](const auto& gain) { return gain.second >= LARGE_GAIN; });
  static const Id T158("T158"), T300("T300"), T321("T321");
  // The first match wins and the tests run from the highest class down, so a card with several
  // merits gets its best one. Reordering them would lower some cards. A card that matches nothing,
  // for instance with a value of 0, stays OTHER.
  if (talent_slots > 0)
    card.benefit = Benefit::TALENT_SLOT;
  else if (inventory_slots > 0 && world_stat(INVENTORY_SLOTS) < 8.0)
    card.benefit = Benefit::INVENTORY;
  else if (candidate && definition.id == GRAIL && first_stage())
    card.benefit = Benefit::FIRST_STAGE_GRAIL;
  else if (candidate && definition.id == COLLECTOR && first_stage())
    card.benefit = Benefit::FIRST_STAGE_COLLECTOR;
  else if (large)
    card.benefit = Benefit::LARGE_POWER;
  else if (card.draws > 0 || future)
    card.benefit = Benefit::DRAW;
  else if (card.xp > 0 || card.xp_rate > 0 || definition.id == T158 || definition.id == T300 ||
           definition.id == T321)
    card.benefit = Benefit::EXPERIENCE;
  else if (card.keep_growth)
    card.benefit = Benefit::GROWTH;
  else if (value > 0)
    card.benefit = Benefit::BASE;
  return card;
}

// Walks the effects, entering ONCE groups recursively. The owned flag means already paid out: it
// is also set for a group whose key is claimed and holds for everything nested inside. Draw
// effects still set had_draws then, but no amounts or terms are added.
void DrawPlanner::collect_rewards(const EffectList& effects, Reward& reward,
                                  std::vector<ValueModifier>& terms, bool owned) const {
  for (const EffectRef& effect : effects) {
    if (!effect) continue;
    switch (effect->kind) {
      case Kind::ONCE:
        collect_rewards(effect->children, reward, terms,
                        owned || engine_.state.history.claimed_rewards.contains(effect->once_key.str()));
        break;
      case Kind::DRAW_CHANCES:
        reward.had_draws = true;
        // Saturating, so very large draw counts stop at the limit instead of overflowing.
        if (!owned) reward.draws = Numeric::saturating_add(reward.draws, effect->count);
        break;
      case Kind::EXPERIENCE:
        if (!owned) reward.xp = Numeric::sum(reward.xp, effect->amount);
        break;
      case Kind::GROW_STAT:
        if (!owned) terms.push_back(ValueModifier::flat(effect->stat, effect->amount));
        break;
      case Kind::GROW_MODIFIER:
        if (!owned && effect->modifier) terms.push_back(*effect->modifier);
        break;
      default:
        break;
    }
  }
}

// The knowledge count comes from the build passed in, not from build_, so the caller decides
// whether a candidate's own tags are included.
bool DrawPlanner::expects_draws(Id id, const BuildSnapshot& build) const {
  const Dict& claimed = engine_.state.history.claimed_rewards;
  if (id == T57) return build.tag_counts.get(Id("knowledge")) >= 4 || !claimed.contains("T57.count6");
  if (id == T192) return !claimed.contains("T192.proc");
  return false;
}

DrawPlanner::Gains DrawPlanner::stat_gains(const ActorState& actor, const ContentDefinition& definition,
                                           const ModifierContext& context,
                                           const std::vector<ValueModifier>& terms, const std::string& uid,
                                           bool candidate) const {
  const StatSheet& stats = actor.stats;
  std::vector<ValueModifier> all = terms;
  // Conversions are worked out for candidates only. An owned talent's share is picked by uid from
  // the terms that explain each stat's current value.
  if (candidate)
    for (const AttributeConversion& conversion : definition.conversions(context)) {
      const ValueModifier& term = conversion.modifier;
      if (!contains(VALUED_STATS, term.target) || !term.scope.empty()) continue;
      // The condition is tested on the current sheet, without the candidate, so a conversion that
      // the card itself would unlock is not counted.
      if (conversion.condition && !conversion.condition(StatReader(stats, conversion.condition_inputs)))
        continue;
      all.push_back(
          conversion.evaluate(StatReader(stats, conversion.inputs, stats.scale_of(term.target) != 1.0)));
    }
  Gains out;
  for (Id stat : VALUED_STATS) {
    const std::shared_ptr<const CalculationReport> current = stats.explain(stat);
    const CalculationProfile& profile = stats.rules().profile(stat);
    std::vector<ValueModifier> own, other;
    if (candidate) {
      for (const ValueModifier& term : all)
        if (term.target == stat && term.scope.empty()) own.push_back(term);
      other = current->terms;
    } else {
      for (const ValueModifier& term : current->terms)
        (term.source_uid.str() == uid ? own : other).push_back(term);
    }
    if (own.empty()) continue;
    // The reference is the stat without this source: the current result for a candidate, or a
    // recomputation from the other terms for an owned talent. The final factor is applied again so
    // both are on the same scale.
    const double reference =
        candidate ? current->result
                  : Numeric::product(StatCalculator::compute(current->base, other, profile, false).result,
                                     current->final_factor);
    // Rate terms are set apart and the remaining own terms join the others, so flat and
    // proportional gains can be weighted differently in appraise.
    std::vector<ValueModifier> rates;
    for (const ValueModifier& term : own)
      (term.operation == Operation::INCREASE || term.operation == Operation::FACTOR ? rates : other)
          .push_back(term);
    const double flat = Numeric::product(StatCalculator::compute(current->base, other, profile, false).result,
                                         current->final_factor);
    const double rate = Numeric::difference(StatCalculator::compute(1.0, rates, profile, false).result, 1.0);
    // The rate applies to the reference, not to the value after the card's own flat terms. With a
    // reference of 200, flat terms lifting it to 230 and rates computing to 1.1, the gain is 30 +
    // 20 = 50.
    const double rate_part = Numeric::product(reference, rate);
    const double gain = Numeric::normalized(Numeric::difference(flat, reference) + rate_part);
    // Losses fail this test too, so a term that lowers a valued stat is left out and not
    // subtracted.
    if (gain > (stat == HP_MAX ? HP_GAIN_FLOOR : GAIN_FLOOR)) {
      out.gains.emplace_back(stat, gain);
      out.rate_parts.emplace_back(stat, rate_part);
    }
  }
  return out;
}

// Turns gains into attack-like points. Attack and armor count one for one, 600 hp counts 20, and a
// primary attribute counts through its attack yield alone: a gain of 20 that yields 2 attack each
// is 20 × 2 × 1.2 = 48.
double DrawPlanner::gain_score(const ActorState& actor,
                               const std::vector<std::pair<Id, double>>& gains) const {
  const ActorDefinition* identity = actor.identity_definition(engine_.registry);
  double score = 0.0;
  for (const auto& [stat, gain] : gains) {
    double worth = 0.0;
    if (stat == HP_MAX) {
      worth = Numeric::ratio(gain, HP_PER_POINT);
    } else if (stat == ATK || stat == Id("armor")) {
      worth = gain;
    } else {
      const StatMap yields = identity ? PrimaryAttributes::yields_for(stat, identity->primary_attribute,
                                                                      identity->attribute_attack_yields)
                                      : PrimaryAttributes::yields_for(stat, Id());
      worth = Numeric::product(gain, Numeric::product(yields.get(ATK), ATTRIBUTE_FACTOR));
    }
    score = Numeric::sum(score, worth);
  }
  return score;
}

// Expresses a change in damage as attack points: the relative change over the weighted samples
// times current attack. With 500 attack and an average hit going from 1000 to 1100, the result is
// 50. Terms for other targets, crit chance among them, are ignored here.
double DrawPlanner::damage_worth(const StatSheet& stats, const std::string& source_uid,
                                 const std::vector<ValueModifier>& terms, bool candidate) {
  std::vector<ValueModifier> damage_terms;
  for (const ValueModifier& term : terms)
    if (term.target == DAMAGE || term.target == ABSOLUTE_BONUS || term.target == CRIT_MULTIPLIER)
      damage_terms.push_back(term);
  if (damage_terms.empty()) return 0.0;
  const std::vector<ValueModifier> extra = candidate ? damage_terms : std::vector<ValueModifier>();
  const std::string removed = candidate ? std::string() : source_uid;
  if (!samples_ready_) prepare_samples();
  double total = 0.0;
  for (const Sample& sample : samples_) total = Numeric::sum(total, sample.weight);
  double current_total = 0.0, gain_total = 0.0;
  for (const Sample& sample : samples_) {
    const double share = Numeric::ratio(sample.weight, total);
    Query query = sample.query;
    double crit = 0.0;
    if (sample.request.can_crit) {
      // The chance is read from the current sheet with the query marked as not critical, and is
      // used for both readings below. The comparison therefore shows how hit size changes, not how
      // often hits are critical.
      query.set(Id("critical"), false);
      crit = sample.request.guaranteed_critical
                 ? 1.0
                 : std::clamp(
                       stats.value_with(CRIT_CHANCE, query, TermRange(sample.request.modifiers, CRIT_CHANCE)),
                       0.0, 1.0);
    }
    // Each sample is split into a normal and a critical hit weighted by chance, and a branch that
    // can't happen is skipped. At a crit chance of 0.25 the weights are 0.75 and 0.25 of the
    // sample's share.
    for (const bool critical : {false, true}) {
      const double chance = critical ? crit : 1.0 - crit;
      if (chance <= 0) continue;
      query.set(Id("critical"), critical);
      const double now = hit_damage(stats, sample, query, critical, "", {});
      const double changed = hit_damage(stats, sample, query, critical, removed, extra);
      const double weight = Numeric::product(share, chance);
      current_total = Numeric::sum(current_total, Numeric::product(now, weight));
      // Both directions give the value with the source minus the value without it, so a helpful
      // term is positive for candidates and owned talents alike.
      const double gain = candidate ? Numeric::difference(changed, now) : Numeric::difference(now, changed);
      gain_total = Numeric::sum(gain_total, Numeric::product(gain, weight));
    }
  }
  // Written as a negation so that NaN also returns 0. Without samples the loop never runs and the
  // total stays 0, so the division below is not reached.
  if (!(current_total > 0)) return 0.0;
  return Numeric::product(stats.value(ATK), Numeric::ratio(Numeric::normalized(gain_total), current_total));
}

void DrawPlanner::prepare_samples() {
  // Each weighted action's preview frame against the advisor's reference
  // enemy; draws come outside battle, so the run is projected.
  samples_ready_ = true;
  // The ready flag is already set, so leaving early is final: this planner keeps an empty sample
  // list and damage_worth returns 0.
  if (engine_.state.loadout.empty()) return;
  const std::unique_ptr<GameEngine> projected = BattleAdvisor::preview(engine_);
  if (!projected) return;
  for (Id id : engine_.state.loadout) {
    const auto* action = engine_.registry.find_as<ActionDefinition>(id);
    if (!action || action->category == ActionDefinition::Category::AUXILIARY) continue;
    const double weight = ActionMetrics::weight(engine_, *action);
    if (weight <= 0) continue;
    const std::shared_ptr<ActionExecution> execution = ActionPreview::preview(*projected, id);
    if (!execution || !execution->input) continue;
    execution->invocation = ActionInvocation::wheel();
    const ActionContext& input = *execution->input;
    const ActionSteps steps = BattleAdvisor::attack_steps(action->steps(input));
    for (size_t index = 0; index < steps.size(); ++index) {
      const ActionStep& step = *steps[index];
      const auto* build = std::get_if<ActionStep::AttackBuild>(&step.formula);
      if (!build || !*build) continue;
      const ActionContext* frame = &input;
      // A step with a stored frame under its result key is built from that frame; otherwise the
      // action's own input serves.
      if (const auto found = input.results->frames.find(step.result_key);
          found != input.results->frames.end())
        frame = found->second.get();
      AttackRequest request = (*build)(*frame);
      Query query = AttackResolver::attack_query(*projected, request, names::PLAYER, names::ENEMY, execution,
                                                 static_cast<int64_t>(index));
      Array types = {query.get(Id("damage_type"))};
      for (Id extra : request.extra_damage_types) types.push_back(extra.str());
      query.set(Id("damage_types"), std::move(types));
      // The weight is spread over the cooldown cycle and multiplied by the hits. A weight of 2
      // with one repeat and a cooldown of 3 turns gives 2 × 2 / 4 = 1.
      const double per_spin =
          Numeric::ratio(Numeric::product(weight, 1.0 + static_cast<double>(request.repeat_count)),
                         1.0 + static_cast<double>(action->cooldown_turns));
      // The request and query are moved away here, so anything that reads them has to come
      // earlier.
      samples_.push_back({std::move(request), std::move(query), per_spin});
    }
  }
}

// Damage 200, multiplier 1.5 and bonus 0.2 give 200 × 1.5 × 1.2 = 360 before the clamp. Negative
// damage, or a bonus of -1 or lower, makes the hit 0 instead of turning its sign.
double DrawPlanner::hit_damage(const StatSheet& stats, const Sample& sample, const Query& query,
                               bool critical, const std::string& removed_uid,
                               const std::vector<ValueModifier>& extra) const {
  const std::vector<ValueModifier>& local = sample.request.modifiers;
  const double damage = attack_stat(stats, DAMAGE, sample.request.amount, local, query, removed_uid, extra);
  const double bonus =
      attack_stat(stats, ABSOLUTE_BONUS, stats.original(ABSOLUTE_BONUS), local, query, removed_uid, extra);
  const double multiplier = critical ? attack_stat(stats, CRIT_MULTIPLIER, stats.original(CRIT_MULTIPLIER),
                                                   local, query, removed_uid, extra)
                                     : 1.0;
  return AttackRequest::clamp_amount(
      Numeric::product(Numeric::product(std::max(0.0, damage), multiplier), std::max(0.0, 1.0 + bonus)));
}

// Evaluates one stat for a hit with the attack's own modifiers followed by the extra terms. When a
// source is to be left out, the report's terms are filtered by uid and computed again from the
// same base, and the final factor is then reapplied.
double DrawPlanner::attack_stat(const StatSheet& stats, Id target, double base,
                                const std::vector<ValueModifier>& local, const Query& query,
                                const std::string& removed_uid,
                                const std::vector<ValueModifier>& extra) const {
  const TermRange terms = TermRange(local, target).then(extra, target);
  const CalculationReport report = stats.evaluate(target, base, query, terms, !removed_uid.empty());
  if (removed_uid.empty()) return report.result;
  std::vector<ValueModifier> kept;
  for (const ValueModifier& term : report.terms)
    if (term.source_uid.str() != removed_uid) kept.push_back(term);
  return Numeric::product(
      StatCalculator::compute(report.base, kept, stats.rules().profile(target), false).result,
      report.final_factor);
}

// Computes the combined effect on 1.0 and lets the sign of the polarity tell good from bad. A
// result of 0.8 is a penalty under positive polarity, and 1.25 is one under negative polarity.
// Either target is enough, and scoped terms are ignored.
bool DrawPlanner::slows_experience(const std::vector<ValueModifier>& terms) {
  for (Id target : {EXPERIENCE, EXPERIENCE_REQUIREMENT}) {
    std::vector<ValueModifier> own;
    for (const ValueModifier& term : terms)
      if (term.target == target && term.scope.empty()) own.push_back(term);
    if (own.empty()) continue;
    const CalculationProfile& profile = CalculationRules::standard().profile(target);
    const double multiplier = StatCalculator::compute(1.0, own, profile, false).result;
    if ((multiplier - 1.0) * profile.polarity < 0) return true;
  }
  return false;
}

// Gives 1 when the current loadout or stats can feed the talent, else 0. T140 and T251 have no
// case here, so they score 0 and reach the higher growth limit only through tag depth.
int64_t DrawPlanner::growth_fit_of(const ContentDefinition& definition) const {
  const Id id = definition.id;
  bool fits = false;
  if (id == T18 || id == T147)
    fits = has_magic_;
  else if (id == T350)
    fits = (attack_count_ > 0 && world_stat(Id("physical_lifesteal")) > 0) ||
           (has_magic_ && world_stat(Id("magical_lifesteal")) > 0);
  else if (id == T351)
    fits = attack_count_ >= 2;
  else if (id == T352)
    fits = has_cooldown_attack_;
  else if (id == T353)
    fits = critical_recovery_ && world_stat(CRIT_CHANCE) > 0;
  else if (id == T354 || id == T358)
    fits = world_stat(Id("evade_chance")) >= 0.10;
  else if (id == T356)
    fits = attack_count_ > 0 && world_stat(ATK) >= 1000.0;
  else if (id == T357)
    fits = world_.purchase_spent >= 100.0;
  return fits ? 1 : 0;
}

// Reads the stats captured when the planner was constructed, so a candidate under appraisal never
// changes the answer.
double DrawPlanner::world_stat(Id stat) const {
  return world_.stats->get(stat);
}

bool DrawPlanner::first_stage() const {
  return engine_.state.journey.stage <= 1;
}

bool DrawPlanner::is_growth_talent(Id id) {
  return contains(GROWTH_TALENTS, id);
}

}  // namespace wf
