#include "battle/wheel_draw.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "content/kit/names.h"
#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {

namespace {
// Keys of every draw, interned once.
const Id FRACTION("fraction"), START("start"), COVERAGE("coverage");
using names::ID, names::POINT, names::ACTOR_ID;

double positive_remainder(double value) {
  const double remainder = std::fmod(value, 1.0);
  return remainder < 0 ? remainder + 1.0 : remainder;
}

// Room for the marks the wheel adds to a draw (inverted, rejected, the actor),
// so that none of them grows the record.
constexpr size_t DRAW_ENTRIES = 6;

Dict segment_record(std::string id, double point, double fraction) {
  Dict draw;
  draw.reserve(DRAW_ENTRIES);
  draw.append(ID, std::move(id));
  draw.append(POINT, point);
  draw.append(FRACTION, fraction);
  return draw;
}

}  // namespace

std::vector<double> WheelDraw::finite_weights(std::vector<double> weights) {
  const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
  if (std::isfinite(sum) || weights.empty()) return weights;
  const double largest = *std::max_element(weights.begin(), weights.end());
  for (double& weight : weights) weight = Numeric::ratio(weight, largest);
  return weights;
}

Dict WheelDraw::draw_segment(const std::vector<Id>& ids, const std::vector<double>& weights, Rng& rng) {
  WF_CHECK(ids.size() == weights.size(), "A wheel of %d segments with %d weights", ids.size(),
           weights.size());
  const std::vector<double> finite = finite_weights(weights);
  double total = 0;
  for (double weight : finite) {
    WF_CHECK(weight >= 0, "A negative wheel weight: %g", weight);
    total += weight;
  }
  // Drawn also when there is nothing to land on, so the sequence never depends on the weights.
  const double point = (static_cast<double>(rng.next_u32()) + 0.5) / 4294967296.0;
  if (total <= 0) return segment_record("", point, point);
  double scan = point * total;
  size_t index = 0;
  while (index + 1 < finite.size() && scan >= finite[index]) scan -= finite[index++];
  // Rounding may leave the scan on a last segment of weight 0: land on the last weighted one.
  while (finite[index] <= 0 && index > 0) --index;
  const double fraction = std::clamp(scan / finite[index], 0.0, std::nextafter(1.0, 0.0));
  return segment_record(ids[index].str(), point, fraction);
}

Id WheelDraw::pick(const std::vector<Id>& ids, const std::vector<double>& weights, Rng& rng) {
  return draw_segment(ids, weights, rng).at(ID).as_id();
}

bool WheelDraw::covered(const std::vector<Dict>& overlays, Id actor, double point) {
  for (const Dict& overlay : overlays)
    if (overlay.at(ACTOR_ID).as_id() == actor &&
        positive_remainder(point - overlay.at(START).as_real()) < overlay.at(COVERAGE).as_real())
      return true;
  return false;
}

}  // namespace wf
