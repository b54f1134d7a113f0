#include "engine/build_inputs.h"

#include <type_traits>

#include "content/kit/names.h"
#include "engine/game_state.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

using names::PLAYER;

// Keeps the words fed.
class WordRecorder : public WordFeed<WordRecorder> {
 public:
  explicit WordRecorder(std::vector<uint64_t>& words) : words_(words) {}
  void add_word(uint64_t word) { words_.push_back(word); }

 private:
  std::vector<uint64_t>& words_;
};

// Compares the words fed with kept ones, in order.
class WordChecker : public WordFeed<WordChecker> {
 public:
  explicit WordChecker(const std::vector<uint64_t>& words)
      : at_(words.data()), end_(words.data() + words.size()) {}
  [[gnu::always_inline]] void add_word(uint64_t word) {
    if (at_ == end_) {
      longer_ = true;
      return;
    }
    differences_ |= *at_++ ^ word;
  }
  bool same() const { return differences_ == 0 && !longer_ && at_ == end_; }

 private:
  const uint64_t* at_;
  const uint64_t* end_;
  uint64_t differences_ = 0;
  bool longer_ = false;
};

// Takes no words: for comparing the sources or the attributes alone.
struct NoWords {};

template <class Sink>
[[gnu::always_inline]] inline void add_print(Sink& sink, const Fingerprint& print) {
  for (uint64_t word : print.words()) sink.add(word);
}

template <class Sink>
[[gnu::always_inline]] inline void add_ids(Sink& sink, const std::vector<Id>& ids) {
  sink.add(static_cast<uint64_t>(ids.size()));
  for (Id id : ids) sink.add(id);
}

template <class Sink>
[[gnu::always_inline]] inline void add_strings(Sink& sink, const std::vector<std::string>& texts) {
  sink.add(static_cast<uint64_t>(texts.size()));
  for (const std::string& text : texts) sink.add(std::string_view(text));
}

template <class Sink>
[[gnu::always_inline]] inline void add_stat_map(Sink& sink, const StatMap& map) {
  sink.add(static_cast<uint64_t>(map.size()));
  for (const auto& [stat, value] : map) sink.add(stat).add(value);
}

// Nested values are mostly empty: the size alone, a fingerprint of the rest.
template <class Sink>
[[gnu::always_inline]] inline void add_dict(Sink& sink, const Dict& dict) {
  sink.add(static_cast<uint64_t>(dict.size()));
  if (!dict.empty()) add_print(sink, Fingerprint().add(dict));
}

[[gnu::noinline]] Fingerprint term_print(const std::vector<ValueModifier>& terms) {
  Fingerprint print;
  for (const ValueModifier& term : terms) {
    print.add(term.target)
        .add(static_cast<int64_t>(term.operation))
        .add(term.amount)
        .add(term.pool)
        .add(term.key);
    print.add(static_cast<uint64_t>(term.scope.size()));
    for (const auto& [key, value] : term.scope) print.add(key).add(value);
  }
  return print;
}

template <class Sink>
[[gnu::always_inline]] inline void add_terms(Sink& sink, const std::vector<ValueModifier>& terms) {
  sink.add(static_cast<uint64_t>(terms.size()));
  if (!terms.empty()) add_print(sink, term_print(terms));
}

[[gnu::noinline]] Fingerprint growth_print(const Dict& growth) {
  Fingerprint print;
  for (const auto& [stat, amount] : growth) print.add(std::string_view(stat.text())).add(amount);
  return print;
}

// An owned instance is fed only for its owner, which its place in the words
// already pins; a status names its owner.
template <class Sink>
[[gnu::always_inline]] inline void add_source(Sink& sink, const ContentInstance& instance, bool status) {
  sink.add(std::string_view(instance.uid)).add(instance.definition_id).add(instance.order);
  if (status) sink.add(instance.owner_id);
  // The flags and the growth's size share a word: no dictionary holds 2^56 entries.
  const uint64_t growth = instance.item_growth.size();
  sink.add(growth << 8 | uint64_t{0xa0} | uint64_t{instance.equipped} |
           uint64_t{instance.permanent_action} << 1)
      .add(instance.enhancement);
  if (growth) add_print(sink, growth_print(instance.item_growth));
}

// The rest of the sources: what the actor's sources read of the run.
template <class Sources>
[[gnu::always_inline]] inline void feed_run(const GameState& state, const ActorState& actor,
                                            Sources& sources) {
  add_strings(sources, state.item_order);
  add_dict(sources, state.luck_values);
  if (actor.id == PLAYER) {
    add_ids(sources, state.loadout);
    sources.add(state.battle.is_active() ? state.battle.encounter.unbodied_evasion : -1.0);
    // The run's history follows the words: the inputs keep it and compare it in place.
  } else if (state.battle.rival_history) {
    Fingerprint rival;
    state.battle.rival_history->add_to(rival);
    rival.add(state.battle.rival_luck_values);
    add_print(sources, rival);
  }
}

// Feeds what the assembly reads of the actor: the sources to one sink, the
// attributes to another, and each source instance, in order, to visit.
template <class Sources, class Attributes, class Visit>
void feed(const GameState& state, const ActorState& actor, Sources& sources, Attributes& attributes,
          Visit&& visit) {
  constexpr bool with_sources = !std::is_same_v<Sources, NoWords>;
  constexpr bool with_attributes = !std::is_same_v<Attributes, NoWords>;
  const bool battle = state.battle.is_active();
  if constexpr (with_attributes) {
    // The calculation rules are the process-wide registry every sheet shares,
    // so their identity cannot change and is left out.
    attributes.add(actor.stats.numerical_scale);
    add_stat_map(attributes, actor.stats.base);
    add_stat_map(attributes, actor.stats.permanent);
    add_terms(attributes, actor.stats.permanent_modifiers());
    add_ids(attributes, actor.baked_attributes);
  }

  if constexpr (with_sources) {
    sources.add(actor.definition_id).add(actor.body_id);
    add_ids(sources, actor.actions);
    add_ids(sources, actor.passive_actions);
    sources.add(state.level).add(actor.level_offset).add(battle);
  }
  auto add = [&](const ContentInstance& instance, bool status) {
    if constexpr (with_sources) add_source(sources, instance, status);
    visit(instance);
    if constexpr (with_attributes) {
      // Equal sources pin the instances and their order, and a match compares
      // both: a mark separates each instance's terms without its uid again.
      attributes.add(uint64_t{0x1a57});
      add_terms(attributes, instance.accumulated);
    }
  };
  for (const InstanceRef& instance : state.instances)
    if (instance->location == ContentInstance::Location::OWNED && instance->owner_id == actor.id)
      add(*instance, false);
  if constexpr (with_sources) sources.add(uint64_t{0x57a7});  // owned instances end, statuses follow
  for (const StatusRef& status : actor.effects) add(*status, true);
  if constexpr (with_sources) feed_run(state, actor, sources);
}

// Whether the progress kept of the read sources is what they hold now, the
// sources visited in order.
class ProgressCheck {
 public:
  explicit ProgressCheck(const std::vector<std::pair<std::string, Fingerprint>>& kept) : kept_(kept) {}
  void operator()(const ContentInstance& source) {
    // Equal sources mean the same sources in the same order, and the kept
    // progress follows that order: one walk pairs them.
    if (next_ == kept_.size() || kept_[next_].first != source.uid) return;
    if (!(Fingerprint().add(source.progress) == kept_[next_].second)) same_ = false;
    ++next_;
  }
  bool same() const { return same_ && next_ == kept_.size(); }

 private:
  const std::vector<std::pair<std::string, Fingerprint>>& kept_;
  size_t next_ = 0;
  bool same_ = true;
};

constexpr std::array<std::string_view, 3> RESOURCE_NAMES = {"hp", "mp", "gold"};

Dict dict_of(const std::array<double, 3>& resources) {
  Dict dict;
  dict.reserve(resources.size());
  for (size_t i = 0; i < resources.size(); ++i) dict.append(RESOURCE_NAMES[i], resources[i]);
  return dict;
}

// As the values of a record compare them.
bool same_resource(double a, double b) {
  return normalize_real(a) == normalize_real(b);
}

bool same_resources(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_resource(a[i], b[i])) return false;
  return true;
}

// The place of a read resource, or the size for a name that is none.
size_t resource_index(const Key& name) {
  size_t at = 0;
  if (name.is_string())
    while (at < RESOURCE_NAMES.size() && name.as_string() != RESOURCE_NAMES[at]) ++at;
  else
    at = RESOURCE_NAMES.size();
  return at;
}

// The read resources and the threshold checks of kept inputs, against the
// sheet (null without the actor) and the resources now.
bool resources_hold(const BuildInputs& kept, const StatSheet* sheet, const std::array<double, 3>& now) {
  for (const auto& [resource, read] : kept.resource_reads) {
    (void)read;
    // Inputs without their actor hold no resources.
    const size_t at = resource_index(resource);
    if (!sheet || !kept.stats || at == now.size() || !same_resource(now[at], kept.resources[at]))
      return false;
  }
  if (sheet && !kept.threshold_checks.empty() && !same_resources(now, kept.resources)) {
    const Dict dict = dict_of(now);
    for (const ThresholdCheck& check : kept.threshold_checks)
      if (!check(*sheet, dict)) return false;
  }
  return true;
}

// Shared words are equal words.
bool same_words(const BuildInputs::Words& a, const BuildInputs::Words& b) {
  return a == b || *a == *b;
}

// The history kept (none for an actor that does not read it) against the run's now.
bool history_holds(const std::shared_ptr<const RunHistory>& kept, const GameState& state,
                   const ActorState& actor) {
  return actor.id == PLAYER ? kept && kept->same_bits(state.history) : !kept;
}

}  // namespace

BuildInputs::BuildInputs(const GameState& state, Id actor_id) {
  std::vector<uint64_t> source_list;
  take(state, actor_id, source_list);
  sources = std::make_shared<const std::vector<uint64_t>>(std::move(source_list));
  if (actor_id == PLAYER && state.find_actor(actor_id))
    history_ = std::make_shared<const RunHistory>(state.history);
}

void BuildInputs::take(const GameState& state, Id actor_id, std::vector<uint64_t>& source_list) {
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return;
  stats = &actor->stats;
  stats_serial = actor->stats.serial.value();
  const size_t at_most = state.instances.size() + actor->effects.size();
  sources_.reserve(at_most);  // at most: one allocation each
  // Ten words a source and some for the rest, two and the sheet's maps for the attributes.
  source_list.reserve(32 + 10 * at_most + actor->actions.size() + actor->passive_actions.size() +
                      state.loadout.size() + 3 * state.item_order.size());
  attributes.reserve(8 + 2 * (at_most + actor->stats.base.size() + actor->stats.permanent.size()) +
                     actor->baked_attributes.size());
  WordRecorder source_words(source_list);
  WordRecorder attribute_words(attributes);
  feed(state, *actor, source_words, attribute_words,
       [this](const ContentInstance& instance) { sources_.push_back(&instance); });
  resources = {actor->hp, actor->mp, actor->gold};
}

Dict BuildInputs::resource_dict() const {
  return dict_of(resources);
}

void BuildInputs::keep_read_progress() {
  progress.clear();
  if (!progress_reads.empty())
    for (const ContentInstance* source : sources_)
      if (progress_reads.contains(source->uid))
        progress.emplace_back(source->uid, Fingerprint().add(source->progress));
  sources_.clear();
}

bool BuildInputs::same_sources(const BuildInputs& other) const {
  if (!same_words(sources, other.sources)) return false;
  if (history_ == other.history_) return true;
  return history_ && other.history_ && history_->same_bits(*other.history_);
}

void BuildInputs::share_sources(const BuildInputs& other) {
  if (!same_sources(other)) return;
  sources = other.sources;
  history_ = other.history_;
}

bool BuildInputs::matches_sources(const BuildInputs& previous) const {
  if (!same_sources(previous)) return false;
  ProgressCheck progress_check(previous.progress);
  for (const ContentInstance* source : sources_) progress_check(*source);
  return progress_check.same();
}

bool BuildInputs::matches(const BuildInputs& previous) const {
  return stats_serial == previous.stats_serial && attributes == previous.attributes &&
         matches_sources(previous) && resources_hold(previous, stats, resources);
}

bool BuildInputs::sources_hold(const GameState& state, Id actor_id) const {
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return BuildInputs(state, actor_id).matches_sources(*this);
  WordChecker source_words(*sources);
  NoWords no_attributes;
  ProgressCheck progress_check(progress);
  feed(state, *actor, source_words, no_attributes, progress_check);
  return source_words.same() && progress_check.same() && history_holds(history_, state, *actor);
}

bool BuildInputs::holds(const GameState& state, Id actor_id) const {
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return BuildInputs(state, actor_id).matches(*this);
  if (actor->stats.serial.value() != stats_serial) return false;
  WordChecker source_words(*sources);
  WordChecker attribute_words(attributes);
  ProgressCheck progress_check(progress);
  feed(state, *actor, source_words, attribute_words, progress_check);
  return source_words.same() && attribute_words.same() && progress_check.same() &&
         history_holds(history_, state, *actor) &&
         resources_hold(*this, &actor->stats, {actor->hp, actor->mp, actor->gold});
}

bool BuildInputs::holds_given_sources(const GameState& state, Id actor_id, const BuildInputs& checked) const {
  if (!same_sources(checked)) return holds(state, actor_id);
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return BuildInputs(state, actor_id).matches(*this);
  if (actor->stats.serial.value() != stats_serial) return false;
  NoWords no_sources;
  WordChecker attribute_words(attributes);
  ProgressCheck progress_check(progress);
  feed(state, *actor, no_sources, attribute_words, progress_check);
  return attribute_words.same() && progress_check.same() &&
         resources_hold(*this, &actor->stats, {actor->hp, actor->mp, actor->gold});
}

}  // namespace wf
