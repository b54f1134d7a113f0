/*
 * Gives regions neutral defaults, checks their setup and lists the content they refer to. A failed
 * read of the locations does not stop construction: read_locations() keeps the message and
 * validate() reports it later.
 */
#include "model/definitions/region_definition.h"

#include "platform/printf_format.h"

namespace wf {

RegionDefinition::RegionDefinition() {
  kind = Kind::REGION;
}

EffectList RegionDefinition::entered(const WorldContext&) const {
  return {};
}
EffectList RegionDefinition::cleared(const WorldContext&) const {
  return {};
}
double RegionDefinition::event_weight(Id, const WorldContext&) const {
  return 1.0;
}

std::vector<std::string> RegionDefinition::validate() const {
  std::vector<std::string> errors = ContentDefinition::validate();
  if (!locations_error_.empty()) errors.push_back(locations_error_);
  bool chance_valid = random_event_chance >= 0.0 && random_event_chance <= 1.0;  // false for NaN
  // Stage 0 passes because a prologue uses it. Only an EXPEDITION region needs a boss, but the
  // step count must be positive for a STORY region too.
  if (stage < 0 || default_steps <= 0 || (flow == Flow::EXPEDITION && boss_id.empty()) || !chance_valid)
    errors.push_back(wf::printf_format("Invalid region setup: %s", id.str()));
  return errors;
}

std::vector<TypedReference> RegionDefinition::declared_references() const {
  using Kind = TypedReference::Kind;
  std::vector<TypedReference> out = ContentDefinition::declared_references();
  // Single ids may be left unset, so empty ones are skipped here and below; entries of the event
  // lists and milestone stories are passed on as they stand.
  for (Id one : {roadside_experience_enemy_id, boss_id})
    if (!one.empty()) out.push_back({one, Kind::ENEMY});
  for (Id event : merchant_event_ids) out.push_back({event, Kind::EVENT});
  for (Id event : events) out.push_back({event, Kind::EVENT});
  for (Id one : {opening_story, boss_story})
    if (!one.empty()) out.push_back({one, Kind::EVENT});
  for (const auto& [threshold, story] : milestone_stories) out.push_back({story, Kind::EVENT});
  if (!next_region.empty()) out.push_back({next_region, Kind::REGION});
  return out;
}

void RegionDefinition::read_locations(const std::string& path) {
  // Both the map and the message are replaced, so a second call keeps nothing from the first.
  locations = RegionLocation::read(path, locations_error_);
}

}  // namespace wf
