// An event: a graph of pages (nodes) with up to six options each, how regions
// offer it, how long an offer lasts and what completing it ends. The run's
// offers, the active page and progress live in the run's event state; the event
// rules read these fields and call the hooks with a world context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/definitions/event_node.h"

namespace wf {

struct WorldContext;

class EventDefinition : public ContentDefinition {
 public:
  // Stored as ordinals: never reorder.
  enum class Lifetime : uint8_t { NEXT_ADVANCE, UNTIL_COMPLETED, CROSS_STAGE };
  using Completion = EventCompletion;
  // Stored as ordinals: never reorder.
  enum class Appearance : uint8_t { WEIGHTED, PER_ADVANCE };

  // Options one page may show: its choices, the leave option and the shop.
  static constexpr int MAX_OPTIONS = 6;

  EventDefinition();

  Id entry_category = Id("event");  // "event", "battle", "merchant", "chest", "retrace"
  Id entry_node = Id("start");
  EventNodeMap nodes;
  Lifetime lifetime = Lifetime::NEXT_ADVANCE;
  bool repeatable = true;
  double offer_weight = 1.0;
  Appearance appearance = Appearance::WEIGHTED;
  double advance_probability = 0.0;
  int64_t offer_limit = 0;  // 0: unlimited
  bool show_battle_rewards = true;
  Completion completion = Completion::NONE;
  Id follow_up_event;
  bool occupies_entry = true;
  bool counts_as_journey_experience = true;
  bool auto_receive_items = false;
  std::vector<Id> location_ids;  // empty: anywhere

  virtual bool available_in(const WorldContext& context) const;
  virtual bool can_offer(const WorldContext& context) const;
  virtual std::string node_text(Id node, const WorldContext& context) const;
  virtual Id entry_node_for(const WorldContext& context) const;
  virtual bool eligible(const WorldContext& context) const;
  virtual EffectList choice_made(Id node, Id choice, const WorldContext& context) const;
  virtual EffectList opening_draw_started(Id node, Id choice, const WorldContext& context) const;
  virtual EffectList node_entered(Id node, const WorldContext& context) const;
  virtual EffectList completed(const WorldContext& context) const;
  std::vector<std::string> validate() const override;
  std::vector<TypedReference> declared_references() const override;

  // The page under id, or null.
  const EventNode* find_node(Id id) const;
  bool has_node(Id id) const { return find_node(id) != nullptr; }

  // The page under id, for content that adjusts single pages after loading.
  // A missing page is reported by validate() and edits go to a scratch page, so a
  // broken manuscript stops the catalog load with its message instead of a crash.
  EventNode& node(Id id);

 protected:
  // A manuscript that could not be read: validate() reports the message, and
  // nothing about the incomplete page graph.
  void note_manuscript_error(std::string message);
  // A page that a builder was asked to change but that does not exist.
  void note_missing_node(Id id);
  bool manuscript_failed() const { return !manuscript_errors_.empty(); }

 private:
  std::vector<std::string> manuscript_errors_;
  std::vector<Id> missing_nodes_;
  EventNodeRef scratch_;
};

}  // namespace wf
