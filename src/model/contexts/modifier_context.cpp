/*
 * Marks the caller's trackers as hooks read values, so the record of what a build depended on
 * grows as a side effect of the reads. A hit-point condition takes another path: below_hp_ratio
 * uses the stored number directly and returns a conversion, while the check it registers repeats
 * the comparison later against a sheet. Both must derive the threshold alike, or the check would
 * judge a different condition.
 */
#include "model/contexts/modifier_context.h"

#include <algorithm>

#include "model/contexts/stat_reader.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

bool below(double value, double threshold, bool inclusive) {
  return inclusive ? value <= threshold : value < threshold;
}

}  // namespace

ModifierContext::ModifierContext(const ContentInstance& instance,
                                 std::shared_ptr<const BuildSnapshot> snapshot, Frozen<StatMap> values,
                                 double hp, double mp, double gold, int64_t level_, Dict* resource_reads,
                                 Dict* progress_reads, std::vector<ThresholdCheck>* threshold_checks,
                                 bool* originals_read)
    : ContentContext(instance, std::move(snapshot), progress_reads),
      level(level_),
      original_values_(std::move(values)),
      originals_read_(originals_read),
      hp_(hp),
      mp_(mp),
      gold_(gold),
      resource_reads_(resource_reads),
      threshold_checks_(threshold_checks) {}

// Starts from a full copy, so the uid, the ids, the progress and its read tracker carry over, and
// the rest is blanked by hand: a member added to the class stays as copied until it is reset here
// too. tag_counts must move along with build, since it points into the build it came from.
ModifierContext ModifierContext::progress_only(const ModifierContext& from) {
  static const std::shared_ptr<const BuildSnapshot> NO_BUILD = std::make_shared<const BuildSnapshot>();
  ModifierContext made(from);
  made.item_growth = Frozen<Dict>();
  made.build = NO_BUILD;
  made.tag_counts = &NO_BUILD->context_tag_counts();
  made.level = 1;
  made.original_values_ = Frozen<StatMap>();
  made.originals_read_ = nullptr;
  made.hp_ = made.mp_ = made.gold_ = 0.0;
  made.resource_reads_ = nullptr;
  made.threshold_checks_ = nullptr;
  return made;
}

double ModifierContext::read(Id resource, double value) const {
  if (resource_reads_) resource_reads_->set(resource, true);
  return value;
}

const StatMap& ModifierContext::original_values() const {
  if (originals_read_) *originals_read_ = true;
  return original_values_.get();
}

double ModifierContext::hp() const {
  return read("hp", hp_);
}
double ModifierContext::mp() const {
  return read("mp", mp_);
}
double ModifierContext::gold() const {
  return read("gold", gold_);
}

AttributeConversion ModifierContext::below_hp_ratio(const ValueModifier& term, double ratio,
                                                    bool inclusive) const {
  // Taken from the field and not through hp(), which would record the resource as read.
  const double hp_then = hp_;
  if (threshold_checks_) {
    const auto& numerical = AttributeGroup::numerical();
    // A numerical target's conversion reads the maximum unscaled, so the check does too.
    const bool unscale = std::find(numerical.begin(), numerical.end(), term.target) != numerical.end();
    // With 40 hit points at build time, a maximum of 100 and a ratio of 0.5, the threshold is 50:
    // 45 now still agrees with 40 and passes, 60 does not. Old and new hit points are both held
    // against the maximum of the sheet passed in.
    threshold_checks_->push_back(
        [hp_then, ratio, inclusive, unscale](const StatSheet& sheet, const Dict& resources) {
          double maximum = sheet.value("hp_max");
          if (unscale) maximum = Numeric::normalized(maximum / sheet.scale_of("hp_max"));
          const double threshold = Numeric::product(maximum, ratio);
          const Value* hp_now = resources.find("hp");
          WF_CHECK(hp_now && hp_now->is_number(), "Threshold check without hit points");
          return below(hp_then, threshold, inclusive) == below(hp_now->as_real(), threshold, inclusive);
        });
  }
  // Copied out so that the conversion's function holds no reference to the term or this context.
  const double amount = term.amount;
  return AttributeConversion(term, {"hp_max"}, [hp_then, ratio, inclusive, amount](const StatReader& reader) {
    return below(hp_then, Numeric::product(reader.value("hp_max"), ratio), inclusive) ? amount : 0.0;
  });
}

}  // namespace wf
