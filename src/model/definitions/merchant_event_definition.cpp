/*
 * Wraps a merchant's shop in an event that can open with introduction pages. Loading chains the
 * manuscript pages into sequences that end at an added shop page. On entry, the stage and location
 * title select a sequence, and entering one of its pages sets a flag that sends later entries in
 * that stage straight to the shop.
 */
#include "model/definitions/merchant_event_definition.h"

#include <set>

#include "model/contexts/world_context.h"
#include "platform/printf_format.h"
#include "run/event_manuscript.h"

namespace wf {

namespace {
const Id SHOP("shop");
}  // namespace

MerchantEventDefinition::MerchantEventDefinition() {
  entry_category = "merchant";
}

void MerchantEventDefinition::load_merchant_manuscript(const std::string& path, Id merchant) {
  merchant_id = merchant;
  Manuscript manuscript = EventManuscript::read(path);
  nodes = EventNode::from_manuscript(manuscript);
  if (!manuscript.ok()) {
    note_manuscript_error(manuscript.error);
    return;
  }
  // introductions and icon_path must be filled before loading. Each page named there starts a
  // sequence, so the page before it must not run on into it.
  std::set<Id> heads;
  for (const auto& [stage, pages] : introductions)
    for (const auto& [title, page] : pages) heads.insert(page);
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    auto following = std::next(it);
    // With pages a, b, c and heads a and c, a continues to b, while b and c both lead to the shop.
    bool to_shop = following == nodes.end() || heads.count(following->first) > 0;
    EventChoiceRef choice = to_shop ? EventChoice::make("shop", "查看货物", SHOP)
                                    : EventChoice::make("continue", "继续", following->first);
    choice->slot = 4;
    choice->icon_path = icon_path;
    it->second->choices = {choice};
  }
  EventNodeRef shop = EventNode::make();
  shop->merchant_id = merchant;
  shop->allow_leave = true;
  // Added after the loop so that the shop page gets no continue choice; it replaces a manuscript
  // page with the same id.
  nodes[SHOP] = std::move(shop);
  entry_node = SHOP;
}

Id MerchantEventDefinition::entry_node_for(const WorldContext& context) const {
  if (context.flags->contains(seen_key(context.stage))) return SHOP;
  auto stage = introductions.find(context.stage);
  const Value* title = context.journey->find("location_title");
  // Without an introduction for this stage or a usable title, the visit starts in the shop.
  if (stage == introductions.end() || title == nullptr || !title->is_string()) return SHOP;
  auto page = stage->second.find(title->as_string());
  return page != stage->second.end() ? page->second : SHOP;
}

EffectList MerchantEventDefinition::node_entered(Id node, const WorldContext& context) const {
  // Entering the shop sets no flag, so a visit without an introduction does not use it up.
  if (node == SHOP) return {};
  return {RuleEffect::event_flag(seen_key(context.stage), true)};
}

// Reading and writing the flag both go through this key, which keeps each merchant and stage
// apart.
std::string MerchantEventDefinition::seen_key(int64_t stage) const {
  return wf::printf_format("merchant_intro:%s:%d", merchant_id.str(), stage);
}

}  // namespace wf
