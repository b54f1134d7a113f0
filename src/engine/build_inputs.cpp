#include "engine/build_inputs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <type_traits>

#include "content/kit/names.h"
#include "engine/active_source.h"
#include "engine/game_state.h"
#include "engine/same_uid.h"
#include "model/contexts/stat_reader.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/status_definition.h"
#include "model/values/stat_map.h"
#include "platform/check.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

using names::PLAYER;

// Keeps the words fed.
class WordRecorder : public WordFeed<WordRecorder> {
 public:
  explicit WordRecorder(std::vector<uint64_t>& words) : words_(words) {}
  void add_word(uint64_t word) { words_.push_back(word); }
  size_t size() const { return words_.size(); }

 private:
  std::vector<uint64_t>& words_;
};

// Writes the words fed over kept ones, from the first on.
class WordOverwriter : public WordFeed<WordOverwriter> {
 public:
  explicit WordOverwriter(uint64_t* at) : at_(at) {}
  void add_word(uint64_t word) { *at_++ = word; }

 private:
  uint64_t* at_;
};

// Writes the words fed over as many kept ones, no further: whether they were
// as many tells whether they fit.
class HeadOverwriter : public WordFeed<HeadOverwriter> {
 public:
  HeadOverwriter(uint64_t* at, size_t room) : at_(at), room_(room) {}
  void add_word(uint64_t word) {
    if (fed_ < room_) at_[fed_] = word;
    ++fed_;
  }
  bool filled() const { return fed_ == room_; }

 private:
  uint64_t* at_;
  size_t room_;
  size_t fed_ = 0;
};

// The value word of the stat among the growth words (the size, then stat and
// value pairs), else null.
const uint64_t* growth_word(const std::vector<uint64_t>& attributes, size_t growth_end, Id stat) {
  const uint64_t key = static_cast<uint64_t>(stat.hash());
  for (size_t at = 1; at + 1 < growth_end; at += 2)
    if (attributes[at] == key) return &attributes[at + 1];
  return nullptr;
}

// Compares the words fed with kept ones, in order: all of them, or the first count.
class WordChecker : public WordFeed<WordChecker> {
 public:
  explicit WordChecker(const std::vector<uint64_t>& words) : WordChecker(words, words.size()) {}
  WordChecker(const std::vector<uint64_t>& words, size_t count)
      : begin_(words.data()), at_(begin_), end_(words.data() + count) {}
  [[gnu::always_inline]] void add_word(uint64_t word) {
    if (at_ == end_) {
      longer_ = true;
      return;
    }
    differences_ |= *at_++ ^ word;
  }
  // Passes over the kept words from one place to another unfed, when the
  // words fed so far end at the first.
  void skip(size_t from, size_t to) {
    differences_ |= uint64_t{at_ != begin_ + from};
    at_ = begin_ + to;
  }
  // Passes over the next kept words as equal, their equality known.
  void pass(size_t count) {
    if (static_cast<size_t>(end_ - at_) < count) {
      longer_ = true;
      at_ = end_;
      return;
    }
    at_ += count;
  }
  // Feeds the size, then the words of each element (as many for each):
  // where the kept words cover them all, compared in one sweep.
  template <size_t PER, class Range, class Words>
  [[gnu::always_inline]] void add_sized(const Range& range, Words words_of) {
    const size_t size = range.size();
    if (static_cast<size_t>(end_ - at_) <= PER * size) {
      add_word(size);
      for (const auto& element : range)
        for (uint64_t word : words_of(element)) add_word(word);
      return;
    }
    uint64_t differences = *at_++ ^ size;
    for (const auto& element : range) {
      const std::array<uint64_t, PER> words = words_of(element);
      for (size_t i = 0; i < PER; ++i) differences |= at_[i] ^ words[i];
      at_ += PER;
    }
    differences_ |= differences;
  }
  // Whether the next kept words are these; none passed.
  template <size_t N>
  bool next_are(const std::array<uint64_t, N>& words) const {
    return static_cast<size_t>(end_ - at_) >= N && std::equal(words.begin(), words.end(), at_);
  }
  bool same() const { return differences_ == 0 && !longer_ && at_ == end_; }

 private:
  const uint64_t* begin_;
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
[[gnu::always_inline]] inline void add_sum(Sink& sink, const PrintSum& sum) {
  sink.add(sum.count);
  for (uint64_t word : sum.lanes) sink.add(word);
}

template <class Sink>
[[gnu::always_inline]] inline void add_ids(Sink& sink, const std::vector<Id>& ids) {
  sink.add(static_cast<uint64_t>(ids.size()));
  for (Id id : ids) sink.add(id);
}

[[gnu::always_inline]] inline void add_ids(WordChecker& checker, const std::vector<Id>& ids) {
  checker.add_sized<1>(ids, [](Id id) { return std::array<uint64_t, 1>{static_cast<uint64_t>(id.hash())}; });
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

[[gnu::always_inline]] inline void add_stat_map(WordChecker& checker, const StatMap& map) {
  checker.add_sized<2>(map, [](const StatMap::Entry& entry) {
    return std::array<uint64_t, 2>{static_cast<uint64_t>(entry.first.hash()),
                                   std::bit_cast<uint64_t>(entry.second)};
  });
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

// Equal in all that term_print feeds, for terms without scopes (scoped ones are printed).
bool same_unscoped(const std::vector<ValueModifier>& a, const std::vector<ValueModifier>& b) {
  auto same = [](const ValueModifier& x, const ValueModifier& y) {
    return x.target == y.target && x.operation == y.operation && same_bits(x.amount, y.amount) &&
           x.pool == y.pool && x.key == y.key && x.scope.empty() && y.scope.empty();
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// The same into a check, the print passed over while the terms are those the
// kept words were printed of.
[[gnu::always_inline]] inline void check_terms(WordChecker& checker, const std::vector<ValueModifier>& terms,
                                               const std::vector<ValueModifier>* printed) {
  if (terms.empty() || !printed || !same_unscoped(*printed, terms)) return add_terms(checker, terms);
  checker.add(static_cast<uint64_t>(terms.size()));
  WF_CHECK(!GameState::verify_holdings || checker.next_are(term_print(terms).words()),
           "Terms kept as printed differ from their print");
  checker.pass(std::tuple_size_v<decltype(Fingerprint().words())>);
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

// The rest of the sources: what the actor's sources read of the run, but the item order.
template <class Sources>
[[gnu::always_inline]] inline void feed_run(const GameState& state, const ActorState& actor,
                                            Sources& sources) {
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

template <class Sources, class Attributes>
constexpr bool feeds_sources = !std::is_same_v<Sources, NoWords>;
template <class Sources, class Attributes>
constexpr bool feeds_attributes = !std::is_same_v<Attributes, NoWords>;

// One source: its words to the sinks, the instance to visit.
template <class Sources, class Attributes, class Visit>
[[gnu::always_inline]] inline void feed_source(Sources& sources, Attributes& attributes, Visit& visit,
                                               const ContentInstance& instance, bool status) {
  if constexpr (feeds_sources<Sources, Attributes>) add_source(sources, instance, status);
  visit(instance);
  if constexpr (feeds_attributes<Sources, Attributes>) {
    // Equal sources pin the instances and their order, and a match compares
    // both: a mark separates each instance's terms without its uid again.
    attributes.add(uint64_t{0x1a57});
    add_terms(attributes, instance.accumulated);
  }
}

// A status the build cannot see: its class gives no build or grant hook, and
// neither it nor its definition carries a category, terms or granted actions.
// Neither the assembly nor the build snapshot nor the grant sync reads
// anything of it.
bool unseen_by_build(const ContentRegistry* registry, const ContentInstance& status) {
  if (!registry || !status.accumulated.empty()) return false;
  const auto* definition = registry->find_as<StatusDefinition>(status.definition_id);
  return definition && !definition->overrides_build_hooks() && !definition->overrides_action_grants() &&
         definition->categories.empty() && definition->granted_actions.empty() &&
         !definition->affects_numerical_scale;
}

// What the assembly reads of the actor but its holdings comes in three parts:
// the actor's own fields and sheet, its statuses and what it reads of the run.
// How the permanent growth, the first words of the attributes, is fed: a
// check of a build whose hooks read no original value passes over them.
enum class Growth { FEED, SKIP, FED };

// A check is given the permanent terms the kept words were printed of, if any.
template <class Sources, class Attributes>
[[gnu::always_inline]] inline void feed_head(const GameState& state, const ActorState& actor,
                                             Sources& sources, Attributes& attributes,
                                             Growth growth = Growth::FEED, size_t growth_end = 0,
                                             const std::vector<ValueModifier>* printed = nullptr,
                                             bool pass_level = false) {
  if constexpr (feeds_attributes<Sources, Attributes>) {
    if constexpr (std::is_same_v<Attributes, WordChecker>) {
      if (growth == Growth::SKIP)
        attributes.skip(0, growth_end);
      else if (growth == Growth::FEED)
        add_stat_map(attributes, actor.stats.permanent);
    } else if (growth == Growth::FEED) {
      add_stat_map(attributes, actor.stats.permanent);
    }
    // The calculation rules are the process-wide registry every sheet shares,
    // so their identity cannot change and is left out.
    attributes.add(actor.stats.numerical_scale);
    add_stat_map(attributes, actor.stats.base);
    if constexpr (std::is_same_v<Attributes, WordChecker>)
      check_terms(attributes, actor.stats.permanent_modifiers(), printed);
    else
      add_terms(attributes, actor.stats.permanent_modifiers());
    add_ids(attributes, actor.baked_attributes);
  }
  if constexpr (feeds_sources<Sources, Attributes>) {
    sources.add(actor.definition_id).add(actor.body_id);
    add_ids(sources, actor.actions);
    add_ids(sources, actor.passive_actions);
    // Whether a battle is on counts only for an actor with a source that acts
    // only in battle: kept beside the words (see battle_matters_). Only the
    // player's build is of the run's level; another actor's is of its own
    // definition's, so the player's level-ups leave it standing.
    if constexpr (std::is_same_v<Sources, WordChecker>) {
      if (pass_level)
        sources.pass(1);
      else
        sources.add(actor.id == PLAYER ? state.level : int64_t{0});
    } else {
      sources.add(actor.id == PLAYER ? state.level : int64_t{0});
    }
    sources.add(actor.level_offset);
  }
}

// Each status the build can see, in order, to visit.
template <class Sources, class Attributes, class Visit>
[[gnu::always_inline]] inline void feed_statuses(const ActorState& actor, const ContentRegistry* registry,
                                                 Sources& sources, Attributes& attributes, Visit&& visit) {
  for (const StatusRef& status : actor.effects)
    if (!unseen_by_build(registry, *status)) feed_source(sources, attributes, visit, *status, true);
}

template <class Sources>
[[gnu::always_inline]] inline void feed_tail(const GameState& state, const ActorState& actor,
                                             Sources& sources) {
  if constexpr (!std::is_same_v<Sources, NoWords>) {
    sources.add(uint64_t{0x57a7});  // statuses end
    feed_run(state, actor, sources);
  }
}

// Feeds what the assembly reads of the actor but its holdings: the sources
// to one sink, the attributes to another, and each status the build can see,
// in order, to visit.
template <class Sources, class Attributes, class Visit>
void feed_actor(const GameState& state, const ActorState& actor, const ContentRegistry* registry,
                Sources& sources, Attributes& attributes, Visit&& visit) {
  feed_head(state, actor, sources, attributes);
  feed_statuses(actor, registry, sources, attributes, visit);
  feed_tail(state, actor, sources);
}

// The words from one place to another replaced by fresh ones: those after
// them move only when the counts differ.
void splice(std::vector<uint64_t>& words, size_t from, size_t to, const std::vector<uint64_t>& fresh) {
  const auto at = words.begin() + static_cast<std::ptrdiff_t>(from);
  if (fresh.size() == to - from) {
    std::copy(fresh.begin(), fresh.end(), at);
    return;
  }
  // The words after them move once, to where the fresh ones end.
  const size_t size = words.size();
  const size_t end = from + fresh.size();
  if (end > to) {
    words.resize(size + (end - to));
    std::copy_backward(words.begin() + static_cast<std::ptrdiff_t>(to),
                       words.begin() + static_cast<std::ptrdiff_t>(size), words.end());
  } else {
    std::copy(words.begin() + static_cast<std::ptrdiff_t>(to), words.end(),
              words.begin() + static_cast<std::ptrdiff_t>(end));
    words.resize(size - (to - end));
  }
  std::copy(fresh.begin(), fresh.end(), words.begin() + static_cast<std::ptrdiff_t>(from));
}

// Where the words of the statuses begin and end, as recorded.
struct StatusSplits {
  size_t sources_begin, sources_end, attributes_begin, growth_end;
};

using StatusEnds = std::vector<std::pair<size_t, size_t>>;

// What is recorded of the statuses besides their words: of each the build
// sees, where its words end and the instance; of each, how many it sees
// through it.
struct StatusRecord {
  StatusEnds& ends;
  std::vector<const ContentInstance*>& seen;
  std::vector<uint32_t>& seen_through;
};

// The statuses from the place in the list on, recorded, their words' ends
// past the beginnings given.
template <class Visit>
void record_statuses(const ActorState& actor, const ContentRegistry* registry, size_t from,
                     WordRecorder& sources, WordRecorder& attributes, Visit& visit, const StatusSplits& begins,
                     const StatusRecord& record) {
  for (size_t i = from; i < actor.effects.size(); ++i) {
    const ContentInstance& status = *actor.effects[i];
    if (!unseen_by_build(registry, status)) {
      feed_source(sources, attributes, visit, status, true);
      record.ends.emplace_back(sources.size() - begins.sources_begin, attributes.size() - begins.attributes_begin);
      record.seen.push_back(&status);
    }
    record.seen_through.push_back(static_cast<uint32_t>(record.seen.size()));
  }
}

// What feed_actor feeds, recorded; apart from the checks, into which the parts are inlined.
template <class Visit>
[[gnu::noinline]] StatusSplits record_actor(const GameState& state, const ActorState& actor,
                                            const ContentRegistry* registry, WordRecorder& sources,
                                            WordRecorder& attributes, Visit& visit, const StatusRecord& record) {
  StatusSplits splits{};
  add_stat_map(attributes, actor.stats.permanent);
  splits.growth_end = attributes.size();
  feed_head(state, actor, sources, attributes, Growth::FED);
  splits.sources_begin = sources.size();
  splits.attributes_begin = attributes.size();
  record.ends.clear();
  record.seen.clear();
  record.seen_through.clear();
  record_statuses(actor, registry, 0, sources, attributes, visit, splits, record);
  splits.sources_end = sources.size();
  feed_tail(state, actor, sources);
  return splits;
}

// The rest: the actor's owned instances, in order, and the item order. With
// the registry, the source index gives them: the owned instances that may be
// sources one by one; what else is owned as the sum of its prints, with the
// order in which the owned definitions first appear; and the item order as a
// print; kept per holdings number, so no check walks every carried item.
// Gives the index entry fed, none without the registry.
template <class Sources, class Attributes, class Visit>
std::shared_ptr<const OwnedSources> feed_holdings(const GameState& state, const ActorState& actor,
                                                  const ContentRegistry* registry, Sources& sources,
                                                  Attributes& attributes, Visit&& visit) {
  if (registry) {
    std::shared_ptr<const OwnedSources> owned = ActiveSource::owned(state, *registry, actor.id);
    WF_CHECK(!GameState::verify_holdings || ActiveSource::prints_hold(state, *registry, actor.id, *owned),
             "The holdings of %s changed under an unchanged holdings number", actor.id.str());
    if constexpr (feeds_sources<Sources, Attributes>) {
      add_sum(sources, owned->passive_sources);
      add_print(sources, owned->definition_order);
    }
    if constexpr (feeds_attributes<Sources, Attributes>) add_sum(attributes, owned->passive_attributes);
    for (const OwnedSources::Candidate& candidate : owned->candidates)
      feed_source(sources, attributes, visit, *candidate.instance, false);
    if constexpr (feeds_sources<Sources, Attributes>) add_print(sources, owned->item_order);
    return owned;
  }
  for (const InstanceRef& instance : state.instances)
    if (instance->owned_by(actor.id))
      feed_source(sources, attributes, visit, *instance, false);
  if constexpr (feeds_sources<Sources, Attributes>) add_strings(sources, state.item_order);
  return nullptr;
}

template <class Sources, class Attributes, class Visit>
void feed(const GameState& state, const ActorState& actor, const ContentRegistry* registry, Sources& sources,
          Attributes& attributes, Visit&& visit) {
  feed_actor(state, actor, registry, sources, attributes, visit);
  feed_holdings(state, actor, registry, sources, attributes, visit);
}

// One of 64 bits for a uid, by its last eight bytes (all of a shorter one):
// equal uids have the same bit, and a run's uids differ mostly there.
uint64_t tail_bit(const std::string& uid) {
  const size_t size = uid.size();
  uint64_t tail = uint64_t{size} << 56;
  if (size >= sizeof tail)
    std::memcpy(&tail, uid.data() + size - sizeof tail, sizeof tail);
  else
    std::memcpy(&tail, uid.data(), size);
  return uint64_t{1} << ((tail * 0x9e3779b97f4a7c15ULL) >> 58);
}

// The instances are the index entry's candidates, in order.
template <class Instances>
bool are_candidates(Instances begin, Instances end, const OwnedSources& owned) {
  return std::equal(begin, end, owned.candidates.begin(), owned.candidates.end(),
                    [](const ContentInstance* instance, const OwnedSources::Candidate& candidate) {
                      return instance == candidate.instance.get();
                    });
}

// Each candidate's place among the candidates of an index entry, by its uid.
class UidPlaces {
 public:
  static constexpr size_t NONE = ~size_t{0};
  explicit UidPlaces(const OwnedSources& owned) {
    size_t size = 8;
    while (size < 2 * owned.candidates.size()) size *= 2;
    slots_.resize(size);
    shift_ = static_cast<unsigned>(64 - std::countr_zero(size));
    for (size_t place = 0; place < owned.candidates.size(); ++place) {
      const Id uid = owned.candidates[place].instance->uid_key();
      size_t at = slot(uid);
      while (!slots_[at].first.empty() && slots_[at].first != uid) at = (at + 1) & (size - 1);
      // A uid twice among them, or none, is told by a walk of them all.
      if (!slots_[at].first.empty() || uid.empty()) unique_ = false;
      slots_[at] = {uid, place};
    }
  }
  size_t find(Id uid) const {
    if (uid.empty()) return NONE;
    for (size_t at = slot(uid);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at].first == uid) return slots_[at].second;
      if (slots_[at].first.empty()) return NONE;
    }
  }
  bool unique() const { return unique_; }

 private:
  size_t slot(Id uid) const { return (uid.hash() * 0x9e3779b97f4a7c15ULL) >> shift_; }
  std::vector<std::pair<Id, size_t>> slots_;
  unsigned shift_ = 0;
  bool unique_ = true;
};

// The places of the index entry's candidates: of the few entries asked about
// lately, made once for each. The uids of owned instances stand while their
// holdings number does, as the entry itself.
const UidPlaces& uid_places(const std::shared_ptr<const OwnedSources>& owned) {
  struct Kept {
    std::weak_ptr<const OwnedSources> owned;
    const OwnedSources* of = nullptr;
    uint64_t used = 0;
    std::optional<UidPlaces> places;
  };
  thread_local std::array<Kept, 4> kept;
  thread_local uint64_t used = 0;
  Kept* entry = nullptr;
  for (Kept& candidate : kept)
    if (candidate.of == owned.get() && !candidate.owned.expired()) entry = &candidate;
  if (!entry) {
    entry = &*std::min_element(kept.begin(), kept.end(),
                               [](const Kept& a, const Kept& b) { return a.used < b.used; });
    *entry = {owned, owned.get(), 0, UidPlaces(*owned)};
  }
  entry->used = ++used;
  WF_CHECK(!GameState::verify_holdings ||
               std::all_of(owned->candidates.begin(), owned->candidates.end(),
                           [&, place = size_t{0}](const OwnedSources::Candidate& candidate) mutable {
                             const size_t found = entry->places->find(candidate.instance->uid_key());
                             return !entry->places->unique() || found == place++;
                           }),
           "The uids of the owned sources changed under an unchanged holdings number");
  return *entry->places;
}

using BandHeld = std::vector<BuildInputs::BandHeld>;

// Whether progress now is still what was kept of it, as far as it was read:
// a write to a key no hook read leaves the build as it was, and so does one
// that keeps a key read as a band in that band (moved is set then).
bool reads_as_kept(const Dict& now, const BuildInputs::KeptProgress& kept, bool& moved) {
  if (!kept.read.is_dict()) return same_bits(now, kept.values.get());
  for (const auto& [key, read] : kept.read.as_dict()) {
    const Value* value = now.find(key);
    const Value* was = kept.values.get().find(key);
    const bool same = value == nullptr || was == nullptr ? value == was : same_bits(*value, *was);
    if (same) continue;
    if (!read.is_array() || !in_progress_band(value, read)) return false;
    moved = true;
  }
  return true;
}

// The same of a source. In the verified mode, a source held through a band
// is noted in band_held.
bool read_progress_holds(const ContentInstance& source, const BuildInputs::KeptProgress& kept,
                         BandHeld* band_held = nullptr) {
  bool moved = false;
  if (!reads_as_kept(source.progress, kept, moved)) return false;
  // Checks walk a source more than once: it is noted once.
  if (moved && band_held && GameState::verify_holdings &&
      std::none_of(band_held->begin(), band_held->end(),
                   [&](const auto& held) { return held.instance == &source; }))
    band_held->push_back({&source, kept.values});
  return true;
}

// Whether the progress kept of the read sources is what they hold now, the
// sources visited in order.
class ProgressCheck {
 public:
  // With owned, the instances of the kept entries from first_owned on are
  // gathered there, in order, as they are paired.
  explicit ProgressCheck(const std::vector<BuildInputs::KeptProgress>& kept, BandHeld* band_held,
                         size_t first_owned = 0, std::vector<const ContentInstance*>* owned = nullptr)
      : kept_(kept), band_held_(band_held), first_owned_(first_owned), owned_(owned) {}
  [[gnu::always_inline]] void operator()(const ContentInstance& source) {
    // Equal sources mean the same sources in the same order, and the kept
    // progress follows that order: one walk pairs them.
    if (next_ == kept_.size() || !same_uid(kept_[next_].uid, source.uid)) return;
    if (!read_progress_holds(source, kept_[next_], band_held_)) same_ = false;
    if (owned_ && next_ >= first_owned_) owned_->push_back(&source);
    ++next_;
  }
  bool same() const { return same_ && next_ == kept_.size(); }
  // The same, when only the first count sources were visited.
  bool same_through(size_t count) const { return same_ && next_ == count; }

 private:
  const std::vector<BuildInputs::KeptProgress>& kept_;
  BandHeld* band_held_;
  size_t first_owned_;
  std::vector<const ContentInstance*>* owned_;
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

// The history kept (none for an actor that does not read it) against the run's
// now; its once claims are no hook's to read, so a claim keeps the build.
bool history_holds(const std::shared_ptr<const RunHistory>& kept, const GameState& state,
                   const ActorState& actor) {
  return actor.id == PLAYER ? kept && kept->same_bits_but_claims(state.history) : !kept;
}

}  // namespace

bool BuildInputs::resource_reads_hold(const ActorState& actor) const {
  return resources_hold(*this, &actor.stats, {actor.hp, actor.mp, actor.gold});
}

bool BuildInputs::sees_status(const ContentRegistry& registry, const ContentInstance& status) {
  return !unseen_by_build(&registry, status);
}

void BuildInputs::print_owned(const ContentInstance& passive, Fingerprint& sources, Fingerprint& attributes) {
  auto unread = [](const ContentInstance&) {};
  feed_source(sources, attributes, unread, passive, false);
  // Summed apart, the terms of one instance and the words of another would
  // not pin which instance holds them.
  add_print(attributes, sources);
}

void BuildInputs::print_order_entry(const std::string& uid, Fingerprint& print) {
  print.add(std::string_view(uid));
}

BuildInputs::BuildInputs(const GameState& state, Id actor_id, const ContentRegistry* registry)
    : registry_(registry) {
  std::vector<uint64_t> source_list;
  take(state, actor_id, source_list);
  // Not const itself: the one holder of the words may write them in place (see own_sources).
  sources = std::make_shared<std::vector<uint64_t>>(std::move(source_list));
  if (actor_id == PLAYER && state.find_actor(actor_id))
    history_ = std::make_shared<const RunHistory>(state.history);
}

void BuildInputs::take(const GameState& state, Id actor_id, std::vector<uint64_t>& source_list) {
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return;
  stats = &actor->stats;
  stats_serial = actor->stats.serial.value();
  // Passive finds add no words with the registry: room for the statuses and a few owned sources.
  const size_t at_most = (registry_ ? 16 : state.instances.size()) + actor->effects.size();
  sources_.reserve(at_most);
  // Ten words a source and some for the rest, two and the sheet's maps for the attributes.
  source_list.reserve(32 + 10 * at_most + actor->actions.size() + actor->passive_actions.size() +
                      state.loadout.size() + (registry_ ? 0 : 3 * state.item_order.size()));
  attributes.reserve(8 + 2 * (at_most + actor->stats.base.size() + actor->stats.permanent.size()) +
                     actor->baked_attributes.size());
  WordRecorder source_words(source_list);
  WordRecorder attribute_words(attributes);
  auto visit = [this](const ContentInstance& instance) { sources_.push_back(&instance); };
  holdings_ = state.holdings_of(actor_id);
  battle_ = state.battle.is_active();
  taken_recheck_ = state.recheck_number();
  const StatusSplits splits =
      record_actor(state, *actor, registry_, source_words, attribute_words, visit,
                   StatusRecord{status_ends_, seen_statuses_, seen_through_});
  source_statuses_ = splits.sources_begin;
  statuses_end_ = splits.sources_end;
  attribute_statuses_ = splits.attributes_begin;
  growth_end_ = splits.growth_end;
  note_statuses(*actor);
  seen_noted_ = true;
  source_split_ = source_list.size();
  attribute_split_ = attributes.size();
  status_sources_ = sources_.size();
  keep_owned(feed_holdings(state, *actor, registry_, source_words, attribute_words, visit));
  resources = {actor->hp, actor->mp, actor->gold};
  keep_printed_terms(*actor);
}

void BuildInputs::keep_owned(std::shared_ptr<const OwnedSources> owned) {
  if (owned == owned_.of) return;
  owned_.of = std::move(owned);
  owned_.instances.clear();
}

void BuildInputs::add_owned_sources(std::shared_ptr<const OwnedSources> owned) {
  keep_owned(std::move(owned));
  const auto& candidates = owned_.of->candidates;
  if (owned_.instances.size() != candidates.size()) {
    owned_.instances.clear();
    for (const OwnedSources::Candidate& candidate : candidates)
      owned_.instances.push_back(candidate.instance.get());
  }
  WF_CHECK(!GameState::verify_holdings ||
               are_candidates(owned_.instances.begin(), owned_.instances.end(), *owned_.of),
           "The owned sources kept of an index entry differ from its candidates");
  sources_.insert(sources_.end(), owned_.instances.begin(), owned_.instances.end());
}

void BuildInputs::keep_printed_terms(const ActorState& actor) {
  const std::vector<ValueModifier>& terms = actor.stats.permanent_modifiers();
  const bool scoped =
      std::any_of(terms.begin(), terms.end(), [](const ValueModifier& term) { return !term.scope.empty(); });
  if (terms.empty() || scoped)
    printed_terms_.reset();
  else if (!printed_terms_ || !same_unscoped(*printed_terms_, terms))
    printed_terms_ = std::make_shared<const std::vector<ValueModifier>>(terms);
}

Dict BuildInputs::resource_dict() const {
  return dict_of(resources);
}

std::vector<uint64_t>& BuildInputs::own_sources() {
  if (sources.use_count() != 1) sources = std::make_shared<std::vector<uint64_t>>(*sources);
  // Made non-const by the constructor or above, and held by these inputs alone.
  return const_cast<std::vector<uint64_t>&>(*sources);
}

void BuildInputs::retake(const GameState& state, Id actor_id) {
  band_held_.clear();
  if (!retake_words(state, actor_id)) *this = BuildInputs(state, actor_id, registry_);
  // Until their progress is kept, the progress is of the inputs before: an
  // assembly that failed on the way leaves inputs on which nothing holds.
  retaken_ = true;
  WF_CHECK(!GameState::verify_holdings || same_taken(BuildInputs(state, actor_id, registry_)),
           "The inputs of %s kept in place differ from fresh ones", actor_id.str());
}

void BuildInputs::empty_reads(const ActorState& actor) {
  resources = {actor.hp, actor.mp, actor.gold};
  resource_reads = Dict();
  threshold_checks.clear();
  progress_reads = Dict();
  reads_head = AnswerReadsHead();
  growth_read = false;
  growth_stats.clear();
  growth_conditions = GrowthConditions();
  level_read = true;
  undecided_.reset();
}

void BuildInputs::retake_after_progress(const GameState& state, Id actor_id) {
  const ActorState* actor = state.find_actor(actor_id);
  // Words that a check left noted otherwise than a take would are taken again.
  if (!actor || stats != &actor->stats || !sources || !registry_ || retaken_ || !seen_noted_ ||
      holdings_ != state.holdings_of(actor_id) || battle_ != state.battle.is_active() ||
      stats_serial != actor->stats.serial.value() || !statuses_unchanged(*actor) ||
      seen_through_.size() != actor->effects.size() || status_ends_.size() != seen_statuses_.size())
    return retake(state, actor_id);
  band_held_.clear();
  // The seen statuses, then the owned sources.
  status_sources_ = seen_statuses_.size();
  sources_.assign(seen_statuses_.begin(), seen_statuses_.end());
  add_owned_sources(ActiveSource::owned(state, *registry_, actor_id));
  unchanged_ = {.statuses = seen_statuses_.size(), .holdings = true};
  taken_recheck_ = state.recheck_number();
  empty_reads(*actor);
  retaken_ = true;
  WF_CHECK(!GameState::verify_holdings || same_taken(BuildInputs(state, actor_id, registry_)),
           "The inputs of %s kept through a progress write differ from fresh ones", actor_id.str());
}

template <class Retake>
void BuildInputs::keeping_reads(Retake&& retake) {
  // Those empty_reads() empties, but the progress reads and the level.
  Dict kept_resources = std::move(resource_reads);
  std::vector<ThresholdCheck> kept_checks = std::move(threshold_checks);
  std::vector<Id> kept_growth_stats = std::move(growth_stats);
  GrowthConditions kept_conditions = std::move(growth_conditions);
  const bool kept_growth_read = growth_read;
  retake();
  resource_reads = std::move(kept_resources);
  threshold_checks = std::move(kept_checks);
  growth_stats = std::move(kept_growth_stats);
  growth_conditions = std::move(kept_conditions);
  growth_read = kept_growth_read;
}

void BuildInputs::retake_keeping_reads(const GameState& state, Id actor_id) {
  keeping_reads([&] { retake_after_progress(state, actor_id); });
}

void BuildInputs::retake_after_append(const GameState& state, Id actor_id, const std::string& uid,
                                      const Value& read) {
  Dict reads;
  reads.reserve(progress.size() + 1);
  for (const KeptProgress& entry : progress) reads.append(Key(entry.uid), entry.read);
  if (!read.is_null()) reads.append(Key(uid), read);
  keeping_reads([&] { retake(state, actor_id); });
  progress_reads = std::move(reads);
}

bool BuildInputs::retake_words(const GameState& state, Id actor_id) {
  const ActorState* actor = state.find_actor(actor_id);
  // Only the inputs of the actor's own sheet have words to keep.
  if (!actor || stats != &actor->stats || !sources) {
    return false;
  }
  // The head, as the constructor feeds it, written over the kept one; a head
  // of another length moves every word after it, so the inputs are taken
  // whole then, over whatever was written.
  take_growth(*actor);
  std::vector<uint64_t>& words = own_sources();
  HeadOverwriter head_sources(words.data(), source_statuses_);
  HeadOverwriter head_attributes(attributes.data() + growth_end_, attribute_statuses_ - growth_end_);
  feed_head(state, *actor, head_sources, head_attributes, Growth::FED);
  if (!head_sources.filled() || !head_attributes.filled()) return false;
  const bool same_holdings = registry_ && holdings_ == state.holdings_of(actor_id);
  keep_printed_terms(*actor);

  // The statuses whose revisions are those seen last keep their words.
  const std::vector<StatusRef>& effects = actor->effects;
  const size_t first_changed = standing_statuses(*actor);
  // Which of them the build sees is known while the statuses are those
  // taken; once a check noted others with the same words, it is asked again.
  if (!seen_noted_) {
    seen_statuses_.clear();
    seen_through_.clear();
    for (size_t i = 0; i < first_changed; ++i) {
      if (!unseen_by_build(registry_, *effects[i])) seen_statuses_.push_back(effects[i].get());
      seen_through_.push_back(static_cast<uint32_t>(seen_statuses_.size()));
    }
  }
  const size_t kept = first_changed ? seen_through_[first_changed - 1] : 0;
  // More seen than had words: a status changed under an unchanged revision.
  if (kept > status_ends_.size()) {
    return false;
  }
  seen_statuses_.resize(kept);
  seen_through_.resize(first_changed);
  status_ends_.resize(kept);
  sources_.assign(seen_statuses_.begin(), seen_statuses_.end());
  const size_t source_cut = source_statuses_ + (kept ? status_ends_.back().first : 0);
  const size_t attribute_cut = attribute_statuses_ + (kept ? status_ends_.back().second : 0);
  // While the holdings number stands, so do the words of the holdings (their
  // writers renew it): the words before them are made apart and put in place
  // of the old ones, the holdings' moved only when their count differs.
  thread_local std::vector<uint64_t> fresh_sources, fresh_attributes;
  fresh_sources.clear();
  fresh_attributes.clear();
  if (!same_holdings) {
    words.resize(source_cut);
    attributes.resize(attribute_cut);
  }
  std::vector<uint64_t>& source_list = same_holdings ? fresh_sources : words;
  std::vector<uint64_t>& attribute_list = same_holdings ? fresh_attributes : attributes;
  // Where the lists made begin among the words.
  const size_t source_base = same_holdings ? source_cut : 0;
  const size_t attribute_base = same_holdings ? attribute_cut : 0;
  const StatusSplits begins{.sources_begin = source_statuses_ - source_base,
                            .sources_end = 0,
                            .attributes_begin = attribute_statuses_ - attribute_base,
                            .growth_end = growth_end_};
  WordRecorder source_words(source_list), attribute_words(attribute_list);
  auto visit = [this](const ContentInstance& instance) { sources_.push_back(&instance); };
  // Past the kept ones, the statuses are fed as the constructor feeds them.
  // The ends count from the statuses' first word, which lies before a list
  // made apart: the unsigned differences give them all the same.
  record_statuses(*actor, registry_, first_changed, source_words, attribute_words, visit, begins,
                  StatusRecord{status_ends_, seen_statuses_, seen_through_});
  statuses_end_ = source_base + source_list.size();
  feed_tail(state, *actor, source_words);
  if (same_holdings) {
    splice(words, source_cut, source_split_, fresh_sources);
    splice(attributes, attribute_cut, attribute_split_, fresh_attributes);
  }
  source_split_ = source_base + source_list.size();
  attribute_split_ = attribute_base + attribute_list.size();
  status_sources_ = sources_.size();
  seen_noted_ = false;  // made above for the list as it is
  note_statuses(*actor, first_changed);
  seen_noted_ = true;
  unchanged_ = {.statuses = kept, .holdings = same_holdings};
  holdings_ = state.holdings_of(actor_id);
  battle_ = state.battle.is_active();
  taken_recheck_ = state.recheck_number();
  if (same_holdings)
    add_owned_sources(ActiveSource::owned(state, *registry_, actor_id));
  else
    keep_owned(feed_holdings(state, *actor, registry_, source_words, attribute_words, visit));

  stats_serial = actor->stats.serial.value();
  empty_reads(*actor);
  if (actor_id == PLAYER && !(history_ && history_->same_bits(state.history)))
    history_ = std::make_shared<const RunHistory>(state.history);
  return true;
}

bool BuildInputs::same_taken(const BuildInputs& fresh) const {
  auto same_history = [](const std::shared_ptr<const RunHistory>& a, const std::shared_ptr<const RunHistory>& b) {
    return a == b || (a && b && a->same_bits(*b));
  };
  return *sources == *fresh.sources && attributes == fresh.attributes && sources_ == fresh.sources_ &&
         stats == fresh.stats && stats_serial == fresh.stats_serial && same_resources(resources, fresh.resources) &&
         holdings_ == fresh.holdings_ && battle_ == fresh.battle_ && source_split_ == fresh.source_split_ &&
         growth_end_ == fresh.growth_end_ && attribute_split_ == fresh.attribute_split_ &&
         source_statuses_ == fresh.source_statuses_ && statuses_end_ == fresh.statuses_end_ &&
         attribute_statuses_ == fresh.attribute_statuses_ && status_revisions_ == fresh.status_revisions_ &&
         status_sources_ == fresh.status_sources_ && status_ends_ == fresh.status_ends_ &&
         seen_statuses_ == fresh.seen_statuses_ && seen_through_ == fresh.seen_through_ &&
         same_history(history_, fresh.history_) && resource_reads.empty() && threshold_checks.empty() &&
         progress_reads.empty() && !growth_read && growth_stats.empty() && growth_conditions.decided.empty();
}

std::pair<size_t, size_t> BuildInputs::standing_progress() {
  if (progress_reads.empty()) return {0, 0};
  // The entries are in source order: those of unchanged statuses come first.
  auto of_unchanged = [this](const StatusRead& kept) { return kept.at < unchanged_.statuses; };
  const auto unchanged = std::partition_point(status_reads_.begin(), status_reads_.end(), of_unchanged);
  const size_t standing = static_cast<size_t>(unchanged - status_reads_.begin());
  // Those paired last with the held answer reads the reads begin with again
  // stand without a look.
  const size_t told =
      reads_head.reads != 0 && reads_head.reads == head_reads.head.reads
          ? std::min({head_reads.head.entries, reads_head.entries, standing, progress_reads.size()})
          : 0;
  const std::pair<size_t, size_t> stood = paired_progress(told, standing);
  WF_CHECK(!GameState::verify_holdings || told == 0 || stood == paired_progress(0, standing),
           "The progress kept of %zu statuses paired with the held answer reads stands otherwise than read",
           told);
  return stood;
}

std::pair<size_t, size_t> BuildInputs::paired_progress(size_t from, size_t standing) {
  // The reads of unchanged statuses come first, in their order, as the
  // assembly replays them: the kept entries of those statuses are paired
  // with them in step. Where one does not stand, the sources from the one
  // after the last that stood are looked up again.
  const auto reads = progress_reads.begin();
  const size_t count = progress_reads.size();
  auto stood = [this](size_t entries) {
    return std::pair{entries, entries ? status_reads_[entries - 1].at + 1 : 0};
  };
  for (size_t entries = from; entries < std::min(standing, count); ++entries) {
    const StatusRead& kept = status_reads_[entries];
    if (!(reads[entries].first == Key(kept.key))) return stood(entries);
    Value& read = reads[entries].second;
    // Mostly the whole progress was read, a plain true: told without a call.
    if (kept.whole && read.is_bool() && read.as_bool()) continue;
    const Value& was = progress[entries].read;
    if (was.is_bool() && read.is_bool() ? was.as_bool() != read.as_bool() : !identical(was, read))
      return stood(entries);
    if (!read.is_bool()) read.share();
  }
  if (standing > count) return stood(count);
  return {standing, unchanged_.statuses};
}

void BuildInputs::keep_read_progress() {
  // The entries of the unchanged statuses, read as before, stay: their
  // revisions vouch for their progress.
  const auto [entries, covered] = standing_progress();
  progress.erase(progress.begin() + static_cast<std::ptrdiff_t>(entries), progress.end());
  status_reads_.resize(entries);
  status_progress_ = entries;
  owned_read_.clear();
  take_read_progress(covered, progress, status_progress_, owned_read_, status_reads_, entries);
  size_t paired = entries;  // of the kept entries, those that are the reads' at their places
  // Unless every read is of a source kept or taken, an unchanged status not
  // read before may be read now: every source is looked up then.
  if (covered > 0 && progress.size() != progress_reads.size()) {
    progress.clear();
    status_reads_.clear();
    status_progress_ = 0;
    owned_read_.clear();
    take_read_progress(0, progress, status_progress_, owned_read_, status_reads_);
    paired = 0;
  } else if (GameState::verify_holdings && covered > 0) {
    std::vector<KeptProgress> whole;
    size_t statuses = 0;
    std::vector<const ContentInstance*> owned;
    std::vector<StatusRead> status_reads;
    take_read_progress(0, whole, statuses, owned, status_reads);
    bool same = whole.size() == progress.size() && statuses == status_progress_ && owned == owned_read_ &&
                status_reads == status_reads_;
    // A check that held through a band noted the revisions it found, the
    // progress kept as it was: kept in place, it need only still read as then.
    bool moved = false;
    for (size_t i = 0; same && i < progress.size(); ++i)
      same = progress[i].uid == whole[i].uid && identical(progress[i].read, whole[i].read) &&
             reads_as_kept(whole[i].values.get(), progress[i], moved);
    WF_CHECK(same, "The progress kept in place differs from the progress read");
  }
  note_revisions(taken_recheck_);
  note_paired(paired);
  unchanged_ = Unchanged();
  retaken_ = false;
  sources_.clear();
}

void BuildInputs::note_paired(size_t paired) {
  // Those taken were looked up by their keys: where the key is the read's at
  // the same place, so is the read. Only those among the held answer reads count.
  const size_t most = std::min(reads_head.entries, status_reads_.size());
  paired = std::min(paired, most);
  const auto reads = progress_reads.begin();
  while (paired < most && reads[paired].first == Key(status_reads_[paired].key)) ++paired;
  head_reads.head = reads_head.entries != 0 ? AnswerReadsHead{reads_head.reads, paired} : AnswerReadsHead();
  reads_head = AnswerReadsHead();
  // Those reads are handed to the next computation, spared a copy.
  if (head_reads.head.entries == 0) {
    head_reads.reads.reset();
    return;
  }
  progress_reads.truncate(head_reads.head.entries);
  if (head_reads.reads.use_count() == 1)
    *head_reads.reads = std::move(progress_reads);
  else
    head_reads.reads = std::make_shared<Dict>(std::move(progress_reads));
  progress_reads = Dict();
}

void BuildInputs::take_read_progress(size_t from, std::vector<KeptProgress>& out, size_t& statuses,
                                     std::vector<const ContentInstance*>& owned,
                                     std::vector<StatusRead>& status_reads, size_t reads_from) {
  // The first reads are of sources before the place, uids no later source
  // has: a few left after them are looked through in place.
  constexpr size_t FEW = 16;
  const bool few = reads_from > 0 && progress_reads.size() - reads_from <= FEW;
  auto find = [&](const Key& key) -> Value* {
    if (!few) return progress_reads.find(key);
    const auto end = progress_reads.end();
    for (auto at = progress_reads.begin() + static_cast<std::ptrdiff_t>(reads_from); at != end; ++at)
      if (at->first == key) return &at->second;
    return nullptr;
  };
  if (progress_reads.empty()) return;
  auto take_heard = [&](size_t i, Value* read) {
    const ContentInstance* source = sources_[i];
    if (read == nullptr) return;
    read->share();
    // A status's revision vouches for its progress.
    const bool status = i < status_sources_;
    const Frozen<Dict>& frozen = status ? source->vouched_frozen_progress() : source->frozen_progress();
    WF_CHECK(!status || !GameState::verify_holdings || same_bits(frozen.get(), source->progress),
             "A status's progress changed under an unchanged revision: %s", source->uid);
    out.push_back({source->uid, frozen, *read});
    if (status) {
      ++statuses;
      status_reads.push_back({source, source->uid_key(), i, read->is_bool() && read->as_bool()});
    } else {
      owned.push_back(source);
    }
  };
  auto passed_over = [&](size_t i) {
    WF_CHECK(find(sources_[i]->uid_key()) == nullptr, "A read of %s was passed over by its tail",
             sources_[i]->uid);
  };
  const size_t reads_begin = few ? reads_from : 0;
  // The owned sources read are told by their reads, fewer than they are.
  const UidPlaces* places = owned_.of && sources_.size() == status_sources_ + owned_.of->candidates.size()
                                ? &uid_places(owned_.of)
                                : nullptr;
  const size_t owned_from = std::max(from, places && places->unique() ? status_sources_ : sources_.size());
  const bool verified = GameState::verify_holdings;
  // Most sources before those were not read: a bit of each read uid's tail
  // tells them without making the source's key.
  uint64_t heard = 0;
  if (from < owned_from)
    for (auto at = progress_reads.begin() + static_cast<std::ptrdiff_t>(reads_begin);
         at != progress_reads.end(); ++at)
      if (at->first.is_string()) heard |= tail_bit(at->first.as_string());
  for (size_t i = from; i < owned_from; ++i) {
    if (heard & tail_bit(sources_[i]->uid))
      take_heard(i, find(sources_[i]->uid_key()));
    else if (verified)
      passed_over(i);
  }
  if (owned_from == sources_.size()) return;
  WF_CHECK(!verified || are_candidates(sources_.begin() + static_cast<std::ptrdiff_t>(status_sources_),
                                       sources_.end(), *owned_.of),
           "The owned sources taken differ from their index entry's candidates");
  thread_local std::vector<std::pair<size_t, Value*>> heard_owned;
  heard_owned.clear();
  for (auto at = progress_reads.begin() + static_cast<std::ptrdiff_t>(reads_begin);
       at != progress_reads.end(); ++at)
    if (at->first.is_string())
      if (const size_t place = places->find(at->first.as_id()); place != UidPlaces::NONE)
        if (status_sources_ + place >= owned_from)
          heard_owned.emplace_back(status_sources_ + place, &at->second);
  std::sort(heard_owned.begin(), heard_owned.end());
  size_t next = owned_from;
  for (const auto& [i, read] : heard_owned) {
    if (verified)
      for (; next < i; ++next) passed_over(next);
    take_heard(i, read);
    next = i + 1;
  }
  if (verified)
    for (; next < sources_.size(); ++next) passed_over(next);
}

void BuildInputs::note_revisions(uint64_t recheck) const {
  owned_revisions_.resize(owned_read_.size());
  for (size_t i = 0; i < owned_read_.size(); ++i) owned_revisions_[i] = owned_read_[i]->revision.value();
  revisions_recheck_ = recheck;
}

bool BuildInputs::owned_progress_holds(const GameState& state) const {
  // Inside a command every progress write renews the revision: one seen
  // when the progress last read as kept, since the run was last rechecked
  // for writes by hand, vouches that it still does.
  const bool trusted = revisions_recheck_ == state.recheck_number();
  for (size_t i = 0; i < owned_read_.size(); ++i) {
    const ContentInstance& owned = *owned_read_[i];
    const KeptProgress& kept = progress[status_progress_ + i];
    if (trusted && owned.revision.value() == owned_revisions_[i]) {
      WF_CHECK(!GameState::verify_holdings || read_progress_holds(owned, kept, &band_held_),
               "The progress of %s changed under an unchanged revision", owned.uid);
      continue;
    }
    if (!read_progress_holds(owned, kept, &band_held_)) return false;
    owned_revisions_[i] = owned.revision.value();
  }
  revisions_recheck_ = state.recheck_number();
  return true;
}

// Asked only when the battle began or ended since: the actor's owned instances
// are those the words were taken of.
bool BuildInputs::battle_counts(const GameState& state, const ActorState& actor) const {
  return !registry_ || ActiveSource::owns_battle_only_source(state, *registry_, actor.id);
}

bool BuildInputs::same_sources(const BuildInputs& other) const {
  if (!same_words(sources, other.sources) || battle_ != other.battle_) return false;
  if (history_ == other.history_) return true;
  return history_ && other.history_ && history_->same_bits_but_claims(*other.history_);
}

bool BuildInputs::progress_holds(const ContentInstance& instance) const {
  if (retaken_) return false;
  return std::all_of(progress.begin(), progress.end(), [&](const KeptProgress& kept) {
    return !same_uid(kept.uid, instance.uid) || read_progress_holds(instance, kept);
  });
}

void BuildInputs::share_sources(const BuildInputs& other) {
  if (!same_sources(other)) return;
  sources = other.sources;
  history_ = other.history_;
}

bool BuildInputs::matches_sources(const BuildInputs& previous) const {
  if (previous.retaken_ || !same_sources(previous)) return false;
  previous.band_held_.clear();
  ProgressCheck progress_check(previous.progress, &previous.band_held_);
  for (const ContentInstance* source : sources_) progress_check(*source);
  return progress_check.same();
}

bool BuildInputs::matches(const BuildInputs& previous) const {
  return stats_serial == previous.stats_serial && attributes == previous.attributes &&
         matches_sources(previous) && resources_hold(previous, stats, resources);
}

bool BuildInputs::read_growth_holds(const StatMap& growth) const {
  for (Id stat : growth_stats) {
    const uint64_t* kept = growth_word(attributes, growth_end_, stat);
    const double* now = growth.find(stat);
    if ((kept == nullptr) != (now == nullptr)) return false;
    if (kept != nullptr && *kept != std::bit_cast<uint64_t>(*now)) return false;
  }
  return true;
}

bool BuildInputs::growth_conditions_hold(const StatSheet& grown) const {
  const std::vector<std::pair<AttributeConversion, bool>>& decided = growth_conditions.decided;
  if (decided.empty()) return true;
  // Made once: the checks through growth find everything but the growth as it was.
  if (!undecided_) {
    undecided_ = std::make_shared<StatSheet>(grown.undecided());
  } else if (!same_bits(undecided_->permanent, grown.permanent)) {
    undecided_->permanent = grown.permanent;
    undecided_->clear_caches();
  }
  const StatSheet& probe = *undecided_;
  const bool same = std::all_of(decided.begin(), decided.end(), [&probe](const auto& condition) {
    return condition.first.condition(StatReader(probe, condition.first.condition_inputs)) == condition.second;
  });
  // Those vouched for by their inputs' own growth come only to be checked.
  WF_CHECK(same || !growth_conditions.alone,
           "A condition of a conversion onto %s decides otherwise through a growth of other stats",
           decided.front().first.modifier.target.str());
  return same;
}

bool BuildInputs::matches_through_growth(const BuildInputs& previous) const {
  auto after_growth = [](const BuildInputs& inputs) {
    return inputs.attributes.begin() + static_cast<std::ptrdiff_t>(inputs.growth_end_);
  };
  return !previous.growth_read && stats && stats_serial == previous.stats_serial &&
         previous.read_growth_holds(stats->permanent) &&
         std::equal(after_growth(*this), attributes.end(), after_growth(previous),
                    previous.attributes.end()) &&
         matches_sources(previous) && resources_hold(previous, stats, resources) &&
         previous.growth_conditions_hold(*stats);
}

bool BuildInputs::same_growth(const StatMap& growth) const {
  WordChecker words(attributes, growth_end_);
  add_stat_map(words, growth);
  return words.same();
}

void BuildInputs::take_growth(const ActorState& actor, Id grown) {
  // A growth of stats grown before has as many words: they are written over.
  if (2 * actor.stats.permanent.size() + 1 == growth_end_) {
    // Of a growth of one stat in place, only its value word moves.
    const auto& entries = actor.stats.permanent.entries();
    // Most often the growth just looked the stat up.
    const size_t hinted = actor.stats.grown_entry();
    const auto at = grown.empty() ? entries.end()
                    : hinted < entries.size() && entries[hinted].first == grown
                        ? entries.begin() + static_cast<std::ptrdiff_t>(hinted)
                        : std::find_if(entries.begin(), entries.end(),
                                       [&](const auto& entry) { return entry.first == grown; });
    const auto key = 2 * static_cast<size_t>(at - entries.begin()) + 1;
    if (at != entries.end() && attributes[key] == static_cast<uint64_t>(grown.hash())) {
      attributes[key + 1] = std::bit_cast<uint64_t>(at->second);
      WF_CHECK(!GameState::verify_holdings || same_growth(actor.stats.permanent),
               "The growth of %s differs from the one taken in more than %s", actor.id.str(), grown.str());
      return;
    }
    WordOverwriter overwriter(attributes.data());
    add_stat_map(overwriter, actor.stats.permanent);
    return;
  }
  std::vector<uint64_t> words;
  words.reserve(attributes.size() + 2 * actor.stats.permanent.size());
  WordRecorder recorder(words);
  add_stat_map(recorder, actor.stats.permanent);
  const size_t end = words.size();
  words.insert(words.end(), attributes.begin() + static_cast<std::ptrdiff_t>(growth_end_), attributes.end());
  attribute_statuses_ = attribute_statuses_ - growth_end_ + end;
  attribute_split_ = attribute_split_ - growth_end_ + end;
  growth_end_ = end;
  attributes = std::move(words);
}

void BuildInputs::take_terms(const GameState& state, const ActorState& actor) {
  // The terms sit in the head past the growth: it is recorded again, and the
  // words after it move when its length changed.
  std::vector<uint64_t> head;
  head.reserve(attribute_statuses_ - growth_end_ + 8);
  WordRecorder recorder(head);
  NoWords none;
  feed_head(state, actor, none, recorder, Growth::FED);
  const size_t moved_to = growth_end_ + head.size();
  splice(attributes, growth_end_, attribute_statuses_, head);
  attribute_split_ = attribute_split_ - attribute_statuses_ + moved_to;
  attribute_statuses_ = moved_to;
  keep_printed_terms(actor);
  if (GameState::verify_holdings) {
    const BuildInputs fresh(state, actor.id, registry_);
    WF_CHECK(attributes == fresh.attributes && attribute_statuses_ == fresh.attribute_statuses_ &&
                 attribute_split_ == fresh.attribute_split_,
             "The terms of %s taken in place differ from fresh inputs", actor.id.str());
  }
}

bool BuildInputs::holds_through_growth(const GameState& state, Id actor_id, bool rest_held) const {
  band_held_.clear();
  const ActorState* actor = state.find_actor(actor_id);
  if (growth_read || retaken_ || !actor || !stats || actor->stats.serial.value() != stats_serial ||
      !read_growth_holds(actor->stats.permanent))
    return false;
  return resources_hold(*this, &actor->stats, {actor->hp, actor->mp, actor->gold}) &&
         (rest_held || check(state, *actor, true, true, GrowthCheck::PAST)) &&
         growth_conditions_hold(actor->stats);
}

bool BuildInputs::holds_through_level(const GameState& state, Id actor_id) const {
  if (level_read || actor_id != PLAYER || !sources || source_statuses_ < 2) return false;
  struct Passed {
    bool& passed;
    ~Passed() { passed = false; }
  } passed{level_passed_};
  level_passed_ = true;
  return holds_through_growth(state, actor_id);
}

bool BuildInputs::watches(const Dict& reads) const {
  return std::all_of(reads.begin(), reads.end(), [&](const auto& entry) {
    const Value* kept = progress_reads.find(entry.first);
    if (kept == nullptr) return false;
    if (kept->is_bool()) return kept->as_bool();  // read whole
    if (!kept->is_dict() || !entry.second.is_dict()) return identical(*kept, entry.second);
    const Dict& keys = kept->as_dict();
    return std::all_of(entry.second.as_dict().begin(), entry.second.as_dict().end(), [&](const auto& key) {
      const Value* read = keys.find(key.first);
      return read != nullptr && identical(*read, key.second);
    });
  });
}

void BuildInputs::take_level(const GameState& state) {
  own_sources()[level_word()] = static_cast<uint64_t>(state.level);
}

bool BuildInputs::sources_hold(const GameState& state, Id actor_id) const {
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return BuildInputs(state, actor_id, registry_).matches_sources(*this);
  return check(state, *actor, true, false);
}

bool BuildInputs::holds(const GameState& state, Id actor_id, bool growth_held) const {
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return BuildInputs(state, actor_id, registry_).matches(*this);
  if (actor->stats.serial.value() != stats_serial) return false;
  return resources_hold(*this, &actor->stats, {actor->hp, actor->mp, actor->gold}) &&
         check(state, *actor, true, true, growth_held ? GrowthCheck::HELD : GrowthCheck::FEED);
}

bool BuildInputs::holds_given_sources(const GameState& state, Id actor_id, const BuildInputs& checked,
                                      bool growth_held) const {
  if (!same_sources(checked)) return holds(state, actor_id, growth_held);
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return BuildInputs(state, actor_id, registry_).matches(*this);
  if (actor->stats.serial.value() != stats_serial) return false;
  return resources_hold(*this, &actor->stats, {actor->hp, actor->mp, actor->gold}) &&
         check(state, *actor, false, true, growth_held ? GrowthCheck::HELD : GrowthCheck::FEED);
}

bool BuildInputs::check(const GameState& state, const ActorState& actor, bool with_sources,
                        bool with_attributes, GrowthCheck growth) const {
  band_held_.clear();
  if (retaken_) return false;
  WF_CHECK(growth != GrowthCheck::HELD || !GameState::verify_holdings || same_growth(actor.stats.permanent),
           "The growth of %s was vouched for but differs", actor.id.str());
  const bool same = check_words(state, actor, with_sources, with_attributes, growth);
  // A battle begun or ended since counts only for an actor with a source of
  // battle; the words found equal, its owned instances are those of then.
  if (!same || !with_sources || battle_ == state.battle.is_active()) return same;
  if (battle_counts(state, actor)) return false;
  battle_ = state.battle.is_active();
  return true;
}

// Inlined into check(), as compare_actor() into it: a check runs for every actor of every rebuild.
[[gnu::always_inline]] inline bool BuildInputs::check_words(const GameState& state, const ActorState& actor,
                                                            bool with_sources, bool with_attributes,
                                                            GrowthCheck growth) const {
  if (holdings_ != state.holdings_of(actor.id)) {
    // The walk compares every word: changed holdings with growth assemble again.
    if (growth == GrowthCheck::PAST) return false;
    // Sources that changed settle it: the attributes need no walk.
    if (with_sources && !with_attributes && !walk_sources(state, actor)) return false;
    std::vector<const ContentInstance*> owned;
    const Walked walked = walk(state, actor, &owned);
    // Found as they were in everything the number stands for: the new number
    // names them, and the read instances are those now in place.
    if (walked.sources && walked.attributes && walked.progress) {
      holdings_ = state.holdings_of(actor.id);
      owned_read_ = std::move(owned);
      note_revisions(state.recheck_number());
      note_statuses(actor);
    }
    return walked.progress && (!with_sources || walked.sources) && (!with_attributes || walked.attributes);
  }
  bool same = compare_actor(state, actor, with_sources, with_attributes, growth) &&
              (owned_read_.empty() || owned_progress_holds(state));
  if (GameState::verify_holdings && growth != GrowthCheck::PAST) {
    const Walked walked = walk(state, actor, nullptr);
    WF_CHECK(same == (walked.progress && (!with_sources || walked.sources) &&
                      (!with_attributes || walked.attributes)),
             "The holdings of %s changed under an unchanged holdings number", actor.id.str());
  }
  return same;
}

size_t BuildInputs::standing_statuses(const ActorState& actor) const {
  const size_t vouched = std::min(actor.effects.unchanged_since(status_mark_), status_revisions_.size());
  const size_t seen = std::min(actor.effects.size(), status_revisions_.size());
  auto standing_from = [&](size_t standing) {
    while (standing < seen && actor.effects[standing]->revision.value() == status_revisions_[standing])
      ++standing;
    return standing;
  };
  const size_t standing = standing_from(vouched);
  WF_CHECK(!GameState::verify_holdings || standing == standing_from(0),
           "The statuses of %s changed under an unchanged list number", actor.id.str());
  return standing;
}

bool BuildInputs::statuses_unchanged(const ActorState& actor) const {
  return actor.effects.size() == status_revisions_.size() && standing_statuses(actor) == status_revisions_.size();
}

bool BuildInputs::visible_status_added(const ActorState& actor) const {
  const size_t seen = status_revisions_.size();
  if (actor.effects.size() <= seen || standing_statuses(actor) != seen) return false;
  for (size_t i = seen; i < actor.effects.size(); ++i)
    if (!unseen_by_build(registry_, *actor.effects[i])) return true;
  return false;
}

void BuildInputs::note_statuses(const ActorState& actor, size_t from) const {
  // The head the list vouches for stands as noted: only the statuses past it
  // are looked at, and the seen ones, while they are of the noted statuses,
  // are brought up to the list from there.
  const size_t head = std::min(actor.effects.unchanged_since(status_mark_), status_revisions_.size());
  WF_CHECK(!GameState::verify_holdings ||
               std::equal(
                   status_revisions_.begin(), status_revisions_.begin() + static_cast<std::ptrdiff_t>(head),
                   actor.effects.begin(),
                   [](uint64_t noted, const StatusRef& status) { return status->revision.value() == noted; }),
           "The statuses of %s changed under an unchanged list number", actor.id.str());
  if (seen_noted_) {
    const size_t keep = std::min(head, seen_through_.size());
    seen_through_.resize(keep);
    seen_statuses_.resize(keep ? seen_through_.back() : 0);
    for (size_t i = keep; i < actor.effects.size(); ++i) {
      if (!unseen_by_build(registry_, *actor.effects[i])) seen_statuses_.push_back(actor.effects[i].get());
      seen_through_.push_back(static_cast<uint32_t>(seen_statuses_.size()));
    }
  }
  status_revisions_.resize(actor.effects.size());
  for (size_t i = std::max(from, head); i < status_revisions_.size(); ++i)
    status_revisions_[i] = actor.effects[i]->revision.value();
  status_mark_ = actor.effects.mark();
}

// The part of the words before the holdings, statuses' progress with it;
// while the statuses are those of the revisions seen last, they vouch for
// their own words.
[[gnu::always_inline]] inline bool BuildInputs::compare_actor(const GameState& state, const ActorState& actor,
                                                              bool with_sources, bool with_attributes,
                                                              GrowthCheck growth) const {
  if ((with_sources || with_attributes) && visible_status_added(actor)) {
    WF_CHECK(!GameState::verify_holdings ||
                 !compare_as(state, actor, with_sources, with_attributes, false, growth),
             "A status of %s added to unchanged ones left its words unchanged", actor.id.str());
    return false;
  }
  const bool unchanged = statuses_unchanged(actor);
  const bool vouched = unchanged || seen_statuses_stand(actor);
  const bool same = compare_as(state, actor, with_sources, with_attributes, vouched, growth);
  if (vouched)
    WF_CHECK(!GameState::verify_holdings ||
                 same == compare_as(state, actor, with_sources, with_attributes, false, growth),
             "A status of %s changed under an unchanged revision", actor.id.str());
  if (!unchanged && same && with_sources && with_attributes) note_statuses(actor);
  return same;
}

bool BuildInputs::seen_statuses_stand(const ActorState& actor) const {
  if (!seen_noted_ || seen_through_.size() != status_revisions_.size()) return false;
  auto was_seen = [this](size_t at) { return seen_through_[at] > (at ? seen_through_[at - 1] : 0); };
  const size_t noted_count = status_revisions_.size();
  size_t noted = 0;
  size_t seen = 0;
  for (const StatusRef& status : actor.effects) {
    const uint64_t revision = status->revision.value();
    // Noted statuses the build did not see may have gone since.
    while (noted < noted_count && status_revisions_[noted] != revision && !was_seen(noted)) ++noted;
    if (noted < noted_count && status_revisions_[noted] == revision) {
      if (was_seen(noted)) ++seen;
      ++noted;
    } else if (!unseen_by_build(registry_, *status)) {
      return false;
    }
  }
  // Every one seen then is still there, at its revision.
  return seen == (seen_through_.empty() ? 0 : seen_through_.back());
}

bool BuildInputs::compare_as(const GameState& state, const ActorState& actor, bool with_sources,
                             bool with_attributes, bool vouched, GrowthCheck growth) const {
  WordChecker source_words(*sources, source_split_);
  WordChecker attribute_words(attributes, attribute_split_);
  NoWords none;
  if (with_sources && with_attributes)
    return compare(state, actor, source_words, attribute_words, vouched, growth);
  if (with_sources) return compare(state, actor, source_words, none, vouched, growth);
  if (with_attributes) return compare(state, actor, none, attribute_words, vouched, growth);
  return compare(state, actor, none, none, vouched, growth);
}

template <class Sources, class Attributes>
bool BuildInputs::compare(const GameState& state, const ActorState& actor, Sources& source_words,
                          Attributes& attribute_words, bool vouched, GrowthCheck growth) const {
  feed_head(state, actor, source_words, attribute_words,
            growth == GrowthCheck::FEED ? Growth::FEED : Growth::SKIP, growth_end_, printed_terms_.get(),
            level_passed_);
  bool same = true;
  if (vouched) {
    if constexpr (feeds_sources<Sources, Attributes>) source_words.skip(source_statuses_, statuses_end_);
    if constexpr (feeds_attributes<Sources, Attributes>)
      attribute_words.skip(attribute_statuses_, attribute_split_);
  } else {
    ProgressCheck progress_check(progress, &band_held_);
    feed_statuses(actor, registry_, source_words, attribute_words, progress_check);
    same = progress_check.same_through(status_progress_);
  }
  feed_tail(state, actor, source_words);
  if constexpr (feeds_sources<Sources, Attributes>)
    same = same && source_words.same() && history_holds(history_, state, actor);
  if constexpr (feeds_attributes<Sources, Attributes>) same = same && attribute_words.same();
  return same;
}

bool BuildInputs::walk_sources(const GameState& state, const ActorState& actor) const {
  ProgressCheck progress_check(progress, &band_held_);
  WordChecker source_words(*sources);
  NoWords none;
  feed(state, actor, registry_, source_words, none, progress_check);
  return source_words.same() && progress_check.same() && history_holds(history_, state, actor);
}

BuildInputs::Walked BuildInputs::walk(const GameState& state, const ActorState& actor,
                                      std::vector<const ContentInstance*>* owned) const {
  ProgressCheck progress_check(progress, &band_held_, status_progress_, owned);
  WordChecker source_words(*sources);
  WordChecker attribute_words(attributes);
  feed(state, actor, registry_, source_words, attribute_words, progress_check);
  return {.sources = source_words.same() && history_holds(history_, state, actor),
          .attributes = attribute_words.same(),
          .progress = progress_check.same()};
}

}  // namespace wf
