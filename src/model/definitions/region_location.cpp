/*
 * Turns each page of a location manuscript into a shared location keyed by the page's id, and
 * hands the reader's message back through error.
 */
#include "model/definitions/region_location.h"

#include "run/event_manuscript.h"

namespace wf {

RegionLocationMap RegionLocation::read(const std::string& path, std::string& error) {
  Manuscript manuscript = EventManuscript::read(path);
  error = manuscript.error;
  RegionLocationMap locations;
  for (const ManuscriptPage& page : manuscript.pages) {
    auto location = std::make_shared<RegionLocation>();
    location->id = page.id;
    location->title = page.title;
    location->text = page.text;
    location->illustration = page.illustration;
    location->sound_entries = page.sounds;
    location->ambience_cue = page.ambience_cue;
    location->ambience_gain_db = page.ambience_gain_db;
    // insert leaves an existing key alone, so the first of two pages with one id would stay.
    locations.insert({location->id, location});
  }
  return locations;
}

}  // namespace wf
