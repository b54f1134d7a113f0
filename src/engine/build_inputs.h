// A fingerprint of everything the stat assembly reads for one actor, with the
// containers in which that assembly records the volatile values it actually
// looked at (resources, instance progress, hit-point thresholds). The engine
// keeps the inputs of each actor's last assembly and assembles again only when
// fresh inputs no longer match them. Object identity is by serial number.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/contexts/modifier_context.h"
#include "platform/fingerprint.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class GameState;
class StatSheet;

class BuildInputs {
 public:
  // The fingerprint of the actor now, with empty read containers.
  BuildInputs(const GameState& state, Id actor_id);

  // The sources are unchanged since previous was taken, as far as its
  // computation looked (its progress reads).
  bool matches_sources(const BuildInputs& previous) const;
  // The whole build is unchanged: the same sheet object and attribute values,
  // the same sources, the same read resources, and every threshold check of
  // previous still passing when any resource moved.
  bool matches(const BuildInputs& previous) const;

  // The sheet itself, for the threshold checks of a later match against this
  // (fresh) fingerprint; identity is compared by serial only.
  const StatSheet* stats = nullptr;
  uint64_t stats_serial = 0;
  Fingerprint sources;     // identity and placement of the sources, loadout, levels, luck
  Fingerprint attributes;  // the sheet's persisted part, baked attributes, accumulated terms
  Dict resources;          // {"hp", "mp", "gold"}
  // Filled by the computation made with these inputs.
  Dict resource_reads;  // resource -> true
  std::vector<ThresholdCheck> threshold_checks;
  std::vector<std::pair<std::string, Fingerprint>> progress;  // uid -> its progress, every source
  Dict progress_reads;                                        // uid -> true

 private:
  const Fingerprint* progress_of(const std::string& uid) const;
};

}  // namespace wf
