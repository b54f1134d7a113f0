// One instance that takes part in the rules for its owner, with its
// definition: stat assembly, tags, grants, luck and the rule index all start
// from an actor's active sources, always in ascending instance order.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_state.h"
#include "model/definitions/content_definition.h"
#include "model/records/build_snapshot.h"
#include "model/records/effect_instance.h"
#include "platform/fingerprint.h"

namespace wf {

class ActionDefinition;
class ContentRegistry;
class StatusDefinition;

// Prints added up lane by lane, with their count: one taken out again is
// subtracted, so a sum follows a change of one print without the others.
struct PrintSum {
  uint64_t count = 0;
  std::array<uint64_t, 2> lanes{};

  void add(const Fingerprint& print) { step(print, 1); }
  void remove(const Fingerprint& print) { step(print, ~uint64_t{0}); }
  bool operator==(const PrintSum&) const = default;

 private:
  void step(const Fingerprint& print, uint64_t sign) {
    count += sign;
    const std::array<uint64_t, 2> words = print.words();
    for (size_t i = 0; i < lanes.size(); ++i) lanes[i] += sign * words[i];
  }
};

// What one actor's holdings settle, made once per holdings number: the owned
// instances that may be sources (see ActiveSource::collect) and the owned
// actions, each in list order. What is in neither (a passive find, unworn
// equipment) takes part in no rule of its owner but through the build, and
// the build inputs read it only as prints.
struct OwnedSources {
  struct Candidate {
    InstanceRef instance;
    const ContentDefinition* definition;
    bool operator==(const Candidate&) const = default;
  };
  struct Action {
    InstanceRef instance;
    const ActionDefinition* definition;
    bool operator==(const Action&) const = default;
  };
  std::vector<Candidate> candidates;
  std::vector<Action> actions;
  // The build inputs' words of the rest, each instance's print summed; the
  // order in which the owned definitions first appear in the list; and the
  // item order (see BuildInputs::print_owned).
  PrintSum passive_sources, passive_attributes;
  Fingerprint definition_order, item_order;
  // What each of the rest added to the sums, for the entry that follows this
  // one: shared along such entries, it serves only the latest of them. The
  // state keeps it (GameState::kept_beside).
  struct Printed;
  std::weak_ptr<Printed> printed;
  uint64_t printed_version = 0;

  bool operator==(const OwnedSources& other) const {
    return candidates == other.candidates && actions == other.actions &&
           passive_sources == other.passive_sources && passive_attributes == other.passive_attributes &&
           definition_order == other.definition_order && item_order == other.item_order;
  }
};

struct ActiveSource {
  InstanceRef instance;  // a content instance or an applied status
  const ContentDefinition* definition = nullptr;
  bool applied_status = false;

  const EffectInstance& status() const { return static_cast<const EffectInstance&>(*instance); }

  // The actor's active sources: its owned instances that are active and not
  // suspended by one of its statuses, then every applied status; by order.
  static std::vector<ActiveSource> collect(const GameState& state, const ContentRegistry& registry,
                                           Id actor_id);
  // The same sources as a build input lists them, and every category of every
  // status on the actor appended to categories: the statuses looked up once for both.
  static void collect_input(const GameState& state, const ContentRegistry& registry, Id actor_id,
                            std::vector<BuildSnapshot::Source>& sources, std::vector<Id>& categories);
  // Whether the instance of the uid is among the actor's active sources, as
  // collect() would list them, without making the list.
  static bool is_active(const GameState& state, const ContentRegistry& registry, const ActorState& actor,
                        const std::string& uid);
  // Whether the actor owns a source that acts only in battle (an auxiliary
  // action), slotted or not, suspended or not.
  static bool owns_battle_only_source(const GameState& state, const ContentRegistry& registry, Id actor_id);
  // The actor's owned sources as its holdings number stands now, kept per
  // number: a new one follows what the holdings journal noted since, or walks
  // the instances when it cannot tell. Valid while the number holds.
  static std::shared_ptr<const OwnedSources> owned(const GameState& state, const ContentRegistry& registry,
                                                   Id actor_id);
  // Whether owned's prints are what a fresh walk makes: for the holdings check.
  static bool prints_hold(const GameState& state, const ContentRegistry& registry, Id actor_id,
                          const OwnedSources& owned);
  static bool precedes(const ActiveSource& a, const ActiveSource& b) {
    return a.instance->order < b.instance->order;
  }
  // Ascending instance order, stable; for lists of ActiveSource or of a type made from it.
  template <class Source>
  static void sort(std::vector<Source>& sources) {
    auto before = [](const Source& a, const Source& b) { return a.instance->order < b.instance->order; };
    // Instances are kept in creation order, so the list is nearly always sorted already.
    if (!std::is_sorted(sources.begin(), sources.end(), before))
      std::stable_sort(sources.begin(), sources.end(), before);
  }
};

using ActiveSources = std::vector<ActiveSource>;

// A source asked for adjustment phases, with its uid interned once per change of
// the active set: it stamps the source's answers. Empty for a source outside
// the index (an incoming or prepared status).
struct PhaseSource : ActiveSource {
  // Implicit: a source from outside the index is a phase source without a uid.
  PhaseSource(ActiveSource source, Id interned = Id())  // NOLINT
      : ActiveSource(std::move(source)), uid(interned) {}
  Id uid;
  // Of an indexed source, told once per list so that a question looks nothing
  // up: whether it observes the list's phase, and its definition when it is a
  // status spent on the next item (asked only when it applies to the query).
  bool observes = false;
  const StatusDefinition* next_item = nullptr;
};
using PhaseSources = std::vector<PhaseSource>;

}  // namespace wf
