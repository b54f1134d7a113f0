/*
 * Turns parsed manuscript pages into event nodes, keyed by page id and kept in manuscript order.
 */
#include "model/definitions/event_node.h"

#include "run/event_manuscript.h"

namespace wf {

EventNode::EventNode(std::string page_text, std::vector<EventChoiceRef> options)
    : text(std::move(page_text)), choices(std::move(options)) {}

EventNodeRef EventNode::make(std::string page_text, std::vector<EventChoiceRef> options) {
  return std::make_shared<EventNode>(std::move(page_text), std::move(options));
}

// Choices are appended in declared order and keep slot -1, so that order also decides their place
// on the page. Fights, checks and costs are not read from the page and have to be added
// afterwards.
EventNodeRef EventNode::from_page(const ManuscriptPage& page) {
  EventNodeRef node = make(page.text);
  node->title = page.title;
  for (const ManuscriptChoice& declared : page.choices) {
    EventChoiceRef choice = EventChoice::make(declared.id, declared.text, declared.next);
    choice->icon_path = declared.icon_path;
    choice->opening_draw = declared.opening_draw;
    node->choices.push_back(std::move(choice));
  }
  node->illustration = page.illustration;
  node->location_id = page.location_id;
  node->ambience_cue = page.ambience_cue;
  node->ambience_gain_db = page.ambience_gain_db;
  node->sounds = page.sounds;
  return node;
}

EventNodeMap EventNode::from_manuscript(const Manuscript& manuscript) {
  EventNodeMap nodes;
  // insert does not overwrite: if two pages share an id, the first one stays.
  for (const ManuscriptPage& page : manuscript.pages) nodes.insert({Id(page.id), from_page(page)});
  return nodes;
}

}  // namespace wf
