// One region of the journey: its stage and length, the events and stories it
// offers, its boss, its locations and how it is presented. EXPEDITION regions
// are walked in steps and end with a boss; STORY regions are narrative only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/definitions/region_location.h"

namespace wf {

struct WorldContext;

class RegionDefinition : public ContentDefinition {
 public:
  // Stored as ordinals: never reorder.
  enum class Flow : uint8_t { EXPEDITION, STORY };

  RegionDefinition();

  Flow flow = Flow::EXPEDITION;
  int64_t stage = 1;  // 0 for a prologue
  int64_t default_steps = 40;
  Id roadside_experience_enemy_id;
  std::vector<Id> merchant_event_ids;
  Id boss_id;      // required for EXPEDITION
  Id next_region;  // empty: clearing completes the journey
  std::vector<Id> events;
  Id opening_story;
  std::map<int64_t, Id> milestone_stories;  // route-step threshold to story
  Id boss_story;
  double random_event_chance = 0.35;
  std::string default_location_title = "路途";
  std::string default_location_text;
  std::string defeat_text;
  std::string victory_illustration;  // empty: illustration
  std::string defeat_illustration;   // empty: illustration
  std::string illustration = "assets/ui/scenes/borderlands.png";
  Id footstep_sound = Id("journey.footstep_dirt");
  RegionLocationMap locations;
  Id start_location;

  // Effects of the first entry; they apply after the entry facts, before the opening story.
  virtual EffectList entered(const WorldContext& context) const;
  // Effects of the first clearing of an EXPEDITION region.
  virtual EffectList cleared(const WorldContext& context) const;
  // Multiplies an event's offer weight here; never negative.
  virtual double event_weight(Id event_id, const WorldContext& context) const;
  std::vector<std::string> validate() const override;
  std::vector<TypedReference> declared_references() const override;

 protected:
  // Fills locations from the region's location manuscript; a file that cannot
  // be read is reported by validate().
  void read_locations(const std::string& path);

 private:
  std::string locations_error_;
};

}  // namespace wf
