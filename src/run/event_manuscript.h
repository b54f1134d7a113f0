// Manuscripts: the markdown pages of stories, roadside events, merchant
// introductions and region locations. A page opens with "## id | title"; the
// directive comments choice, illustration, location, ambience and sound add to
// it; every other line is text. Pages keep their file order.
//
// Manuscripts ship with the game but are still read defensively: a malformed
// file gives one English message (the catalog load collects it) and no pages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/id.h"
#include "platform/value.h"

namespace wf {

struct ManuscriptChoice {
  std::string id;
  std::string text;
  std::string next;       // empty: the choice completes the event
  std::string icon_path;  // "assets/ui/icons/<name>.png"
  bool opening_draw = false;
};

struct ManuscriptPage {
  std::string id;
  std::string title;
  std::string text;
  std::vector<ManuscriptChoice> choices;
  std::string illustration;
  std::string location_id;
  Id ambience_cue;
  double ambience_gain_db = 0.0;
  Array sounds;  // SoundCue records in file order
};

struct Manuscript {
  std::vector<ManuscriptPage> pages;  // file order
  std::string error;                  // empty when the file was read cleanly

  bool ok() const { return error.empty(); }
  const ManuscriptPage* find(std::string_view id) const;
};

class EventManuscript {
 public:
  static constexpr size_t MAX_MANUSCRIPT_BYTES = size_t{16} << 20;

  // A relative path is read under the resource root; messages name it as given.
  static Manuscript read(const std::string& path);
  // path only names the file in messages.
  static Manuscript parse(std::string_view text, std::string_view path);
  // Lines joined with LF, without the leading and trailing lines that are exactly empty.
  static std::string panel_body(const std::vector<std::string>& lines);
};

}  // namespace wf
