// One page of an event: its text and options, the shop or fight it holds, its
// presentation, and what completing the event there ends. Pages come from a
// manuscript or from builders and are shared by reference once built.
#pragma once

#include <tsl/ordered_map.h>

#include <memory>
#include <string>
#include <vector>

#include "model/definitions/event_choice.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

struct Manuscript;
struct ManuscriptPage;
class EventNode;
using EventNodeRef = std::shared_ptr<EventNode>;
// Page id to page, in the order the pages were written.
using EventNodeMap = tsl::ordered_map<Id, EventNodeRef>;

// Stored as ordinals: never reorder.
enum class EventCompletion : uint8_t { NONE, REGION, RUN, DEFEAT };

class EventNode {
 public:
  explicit EventNode(std::string page_text = std::string(), std::vector<EventChoiceRef> options = {});
  static EventNodeRef make(std::string page_text = std::string(), std::vector<EventChoiceRef> options = {});

  // A manuscript page: title, text, declared choices, illustration, location,
  // ambience and sounds; every other field keeps its default.
  static EventNodeRef from_page(const ManuscriptPage& page);
  // Every page of a manuscript in file order; empty for a failed one.
  static EventNodeMap from_manuscript(const Manuscript& manuscript);

  std::string text;
  std::vector<EventChoiceRef> choices;
  bool allow_leave = false;  // reserves slot 5
  Id merchant_id;            // the page is this merchant's shop
  bool merchant_auto_restock = false;
  bool merchant_unrestricted = false;
  std::vector<Id> merchant_items;
  std::string title;  // empty: the event's name is shown
  std::string illustration;
  bool use_illustration_in_battle = false;
  Id enemy_id;
  bool requires_victory = true;  // with a non-elite enemy: only its fight may be chosen
  EventCompletion completion = EventCompletion::NONE;
  Array sounds;  // sound-cue records
  Id ambience_cue;
  double ambience_gain_db = 0.0;
  Id location_id;
  bool auto_complete = false;
};

}  // namespace wf
