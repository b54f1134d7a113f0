// The context of the stat hooks run by the stat assembly. Modifier hooks see the
// owner's original values, never computed stats (those are what the build
// produces). Reading hp, mp or gold is recorded, and below_hp_ratio registers a
// check instead, so a later change of resources forces a rebuild only when some
// term depends on it. Reading the original values is recorded too: a build no
// hook read them of holds through permanent growth.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/contexts/content_context.h"
#include "model/contexts/frozen.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/stat_map.h"
#include "platform/value.h"

namespace wf {

class StatSheet;

// Given the sheet and the resources {"hp", "mp", "gold"} at a later rebuild:
// whether the guarded condition still gives the result it gave at build time.
using ThresholdCheck = std::function<bool(const StatSheet& sheet, const Dict& resources)>;

class ModifierContext : public ContentContext {
 public:
  // The three containers stay the caller's; null tracks nothing.
  ModifierContext(const ContentInstance& instance, std::shared_ptr<const BuildSnapshot> snapshot,
                  Frozen<StatMap> values, double hp, double mp, double gold, int64_t level = 1,
                  Dict* resource_reads = nullptr, Dict* progress_reads = nullptr,
                  std::vector<ThresholdCheck>* threshold_checks = nullptr, bool* originals_read = nullptr);

  // Each read records the resource.
  double hp() const;
  double mp() const;
  double gold() const;
  // The owner's base plus permanent values; the read is recorded.
  const StatMap& original_values() const;

  // A conversion that grants the term's amount while hit points are below the
  // ratio of the hit-point maximum (at most, with inclusive), and a check that
  // keeps the build honest when hit points change. Reads no resource.
  AttributeConversion below_hp_ratio(const ValueModifier& term, double ratio, bool inclusive = false) const;

  // The same instance's context that shows its hooks the progress (its reads
  // still recorded) and nothing else of the run: no build, values, resources
  // or level, and no checks registered.
  static ModifierContext progress_only(const ModifierContext& from);

  Dict* resource_reads() const { return resource_reads_; }
  std::vector<ThresholdCheck>* threshold_checks() const { return threshold_checks_; }

  int64_t level;

 private:
  double read(Id resource, double value) const;

  Frozen<StatMap> original_values_;
  bool* originals_read_;

  double hp_;
  double mp_;
  double gold_;
  Dict* resource_reads_;
  std::vector<ThresholdCheck>* threshold_checks_;
};

}  // namespace wf
