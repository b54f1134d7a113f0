// A region of the journey as a row: its flow, stage and steps, the events,
// stories, merchants and enemies it names, and where its locations and
// pictures come from. The region's name is its entry in the text files, and
// the entry's lines are the location text shown until a location is entered.
//
//   constexpr RegionRow ROWS[] = {
//       // region.old_kingroad
//       {.id = "region.old_kingroad", .next_region = "region.thornwild", .boss = "enemy.bridge_centurion",
//        .events = expedition_events({"event.kingroad_goblin"}),
//        .locations = "content/game/stories/regions/old_kingroad/locations.md",
//        .start_location = "idle_s1_road",
//        .location_footsteps = {{"idle_s1_river", "journey.footstep_water"}}}};
//
// Every page the row names (start location, footstep locations, ending pages)
// must be in its manuscript, or the region fails validation.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "content/kit/kept_rows.h"
#include "content/kit/list.h"
#include "content/kit/text_bound.h"
#include "content/kit/vocabulary.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/region_definition.h"
#include "model/definitions/shared_row.h"

namespace wf::content {

struct Milestone {
  int64_t step = 0;  // the route step that offers the story
  Name story{};
};

// A location whose own footstep cue replaces the region's.
struct LocationFootstep {
  Name location{};
  Name sound{};
};

// The pages of a story manuscript that picture a region with no locations of
// its own: its scene, and the run summary's victory and defeat (whose text is
// also the region's defeat text).
struct EndingPages {
  Name manuscript{};
  Name scene{};
  Name victory{};
  Name defeat{};
};

inline constexpr size_t REGION_EVENTS = 40;
using RegionEvents = List<Name, REGION_EVENTS>;

// The three ordinary merchants, every expedition's first entries and the
// pool of every walked region's random merchant summons with the mysterious one.
inline constexpr Name ORDINARY_MERCHANTS[] = {"event.roadside_merchant", "event.apothecary",
                                              "event.scrollwright"};
inline constexpr Name MYSTERIOUS_MERCHANT = "event.mysterious_merchant";

// An expedition's entries: the ordinary merchants, the region's own events in
// order, and the mysterious merchant last.
constexpr RegionEvents expedition_events(std::initializer_list<Name> own) {
  RegionEvents events;
  for (const Name& merchant : ORDINARY_MERCHANTS) events.push_back(merchant);
  for (const Name& event : own) events.push_back(event);
  events.push_back(MYSTERIOUS_MERCHANT);
  return events;
}

constexpr List<Name, 4> merchant_pool(bool mysterious) {
  List<Name, 4> pool;
  for (const Name& merchant : ORDINARY_MERCHANTS) pool.push_back(merchant);
  if (mysterious) pool.push_back(MYSTERIOUS_MERCHANT);
  return pool;
}

struct RegionRow {
  using Flow = RegionDefinition::Flow;

  Name id{};
  Flow flow = Flow::EXPEDITION;
  int64_t stage = 1;
  int64_t default_steps = 40;
  double random_event_chance = 0.35;
  Name next_region{};  // empty: finishing the region ends the journey
  EnemyId boss{};
  EnemyId roadside_experience_enemy{};
  Name opening_story{};
  List<Milestone, 4> milestone_stories{};
  Name boss_story{};
  List<Name, 4> merchant_events{};
  RegionEvents events{};
  Name locations{};  // the locations manuscript; empty: none
  Name start_location{};
  Name default_location_title{};  // empty: the display name
  Name illustration{};            // empty: the ending's scene page, else the base's
  Name footstep_sound{};          // empty: the base's
  List<LocationFootstep, 2> location_footsteps{};
  EndingPages ending{};
};

class RowRegion : public TextBound<RegionDefinition> {
 public:
  RowRegion(const RegionRow& row, const ContentTexts* texts);
  RowRegion(SharedRow<RegionRow> row, const ContentTexts* texts);

  const RegionRow& row() const { return row_; }

 private:
  void take_locations();
  void take_ending();

  SharedRow<RegionRow> held_;
  const RegionRow& row_;
};

void add_rows(DefinitionTable& table, std::span<const RegionRow> rows);

}  // namespace wf::content
