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
  if (stage < 0 || default_steps <= 0 || (flow == Flow::EXPEDITION && boss_id.empty()) || !chance_valid)
    errors.push_back(wf::printf_format("Invalid region setup: %s", id.str()));
  return errors;
}

std::vector<Id> RegionDefinition::referenced_ids() const {
  std::vector<Id> ids = ContentDefinition::referenced_ids();
  for (Id one : {roadside_experience_enemy_id, boss_id})
    if (!one.empty()) ids.push_back(one);
  ids.insert(ids.end(), merchant_event_ids.begin(), merchant_event_ids.end());
  ids.insert(ids.end(), events.begin(), events.end());
  for (Id one : {opening_story, boss_story})
    if (!one.empty()) ids.push_back(one);
  for (const auto& [threshold, story] : milestone_stories) ids.push_back(story);
  if (!next_region.empty()) ids.push_back(next_region);
  return ids;
}

void RegionDefinition::read_locations(const std::string& path) {
  locations = RegionLocation::read(path, locations_error_);
}

}  // namespace wf
