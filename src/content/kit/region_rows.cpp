/*
 * Builds a region from its row in one pass: plain fields are copied, texts are bound, then two
 * manuscripts may be read for locations and ending pages. Problems met on the way are recorded
 * with note() and construction goes on, so one run can report several missing pages.
 */
#include "content/kit/region_rows.h"

#include "platform/printf_format.h"
#include "run/event_manuscript.h"

namespace wf::content {

namespace {

std::string missing_page(Id region, std::string_view manuscript, std::string_view page) {
  return wf::printf_format("Region names a page its manuscript lacks: %s / %s / %s", region.str(),
                           std::string(manuscript), std::string(page));
}

}  // namespace

RowRegion::RowRegion(const RegionRow& row, const ContentTexts* texts)
    : RowRegion(std::make_shared<const RegionRow>(row), texts) {}

// row_ refers into the object held_ owns, so held_ has to stay declared before row_ in the class.
RowRegion::RowRegion(SharedRow<RegionRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  id = row_.id.id();
  flow = row_.flow;
  stage = row_.stage;
  default_steps = row_.default_steps;
  random_event_chance = row_.random_event_chance;
  next_region = row_.next_region.id();
  boss_id = row_.boss.id();
  roadside_experience_enemy_id = row_.roadside_experience_enemy.id();
  opening_story = row_.opening_story.id();
  // Stories are keyed by step, so of two milestones on the same step the later one in the row
  // stays.
  for (const Milestone& milestone : row_.milestone_stories)
    milestone_stories[milestone.step] = milestone.story.id();
  boss_story = row_.boss_story.id();
  for (const Name& event : row_.merchant_events) merchant_event_ids.push_back(event.id());
  for (const Name& event : row_.events) events.push_back(event.id());
  if (!row_.illustration.empty()) illustration = std::string(row_.illustration.text);
  if (!row_.footstep_sound.empty()) footstep_sound = row_.footstep_sound.id();
  start_location = row_.start_location.id();

  // The two defaults below read the binding and the display name, so the texts are bound first.
  bind_texts(texts);
  default_location_text = binding().joined();
  default_location_title =
      row_.default_location_title.empty() ? display_name : std::string(row_.default_location_title.text);
  take_locations();
  take_ending();
}

void RowRegion::take_locations() {
  if (row_.locations.empty()) return;
  read_locations(std::string(row_.locations.text));
  // Going on with no locations would add a missing-page note for each page the row names.
  if (locations.empty()) return;  // validate() reports the manuscript's own message
  auto named = [&](Name page) {
    auto it = locations.find(page.id());
    if (it != locations.end()) return it->second.get();
    note(missing_page(id, row_.locations.text, page.text));
    return static_cast<RegionLocation*>(nullptr);
  };
  // Called just for its note when the page is missing; the result is not needed.
  if (!row_.start_location.empty()) named(row_.start_location);
  for (const LocationFootstep& footstep : row_.location_footsteps)
    if (RegionLocation* location = named(footstep.location)) location->footstep_sound = footstep.sound.id();
}

void RowRegion::take_ending() {
  const EndingPages& ending = row_.ending;
  if (ending.manuscript.empty()) return;
  const std::string path(ending.manuscript.text);
  Manuscript manuscript = EventManuscript::read(path);
  if (!manuscript.ok()) {
    note(manuscript.error);
    return;
  }
  auto page = [&](Name page_id) -> const ManuscriptPage* {
    // An unnamed page is optional and passes silently, while a named one that is not found leaves
    // a note.
    if (page_id.empty()) return nullptr;
    const ManuscriptPage* found = manuscript.find(page_id.text);
    if (!found) note(missing_page(id, path, page_id.text));
    return found;
  };
  // The page is looked up before the row's own illustration is considered, so a wrong scene name
  // is noted even when its picture would not be used.
  if (const ManuscriptPage* scene = page(ending.scene); scene && row_.illustration.empty())
    illustration = scene->illustration;
  if (const ManuscriptPage* victory = page(ending.victory)) victory_illustration = victory->illustration;
  if (const ManuscriptPage* defeat = page(ending.defeat)) {
    defeat_illustration = defeat->illustration;
    defeat_text = defeat->text;
  }
}

void add_rows(DefinitionTable& table, std::span<const RegionRow> rows) {
  for (const RegionRow& row : rows) table.add<RowRegion>(std::string(row.id.text), row);
}

}  // namespace wf::content
