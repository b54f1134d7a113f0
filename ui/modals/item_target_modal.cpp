/*
 * Finds the consumable named by the payload's "uid", lists the owned entries the session accepts
 * as its targets, and uses it on the one pressed. ItemPickPanel does the paging and the slots.
 */
#include "modals/item_target_modal.h"

#include <algorithm>
#include <vector>

#include "components/record_fields.h"
#include "modals/modal_sheet.h"
#include "session/game_session.h"
#include "shell/panel_modal.h"
#include "toolkit/label.h"

namespace wf {

std::unique_ptr<UIScreen> ItemTargetPanel::make_scene() {
  auto modal = std::make_unique<PanelModal>("ItemTargetModal", "选择目标", "Center/Body");
  const ui::Rect body = ModalSheet::frame_panel(*modal, {760, 520});
  modal->find("Center")->make_child<ItemTargetPanel>()->set_rect(body);
  return modal;
}

void ItemTargetPanel::render() {
  const Value& uid = fields::at(payload, "uid");
  const Array& owned = fields::array(current, "owned");
  const auto source = std::find_if(owned.begin(), owned.end(), [&uid](const Value& e) {
    return e.is_dict() && fields::at(e.as_dict(), "uid") == uid;
  });
  // The consumable is no longer owned, for example after being used up, so there is nothing left
  // to aim.
  if (source == owned.end()) {
    close_requested.emit();
    return;
  }
  // Kept in a member because update_enabled() can run without a render; it must be set before the
  // call below.
  use_available_ = fields::flag(source->as_dict(), "use_available");
  capacity().set_text(fields::text(source->as_dict(), "name") + "：选择装备");
  const Array targets = session->item_targets(fields::text(payload, "uid"));
  std::vector<Dict> listed;
  // Walking the owned entries rather than the targets keeps them in the order of the snapshot.
  for (const Value& entry : owned)
    if (entry.is_dict() &&
        std::find(targets.begin(), targets.end(), fields::at(entry.as_dict(), "uid")) != targets.end())
      listed.push_back(entry.as_dict());
  show_items(listed, [this](const std::string& target) { select(target); });
  update_enabled();
}

void ItemTargetPanel::update_enabled() {
  enable_items(use_available_);
}

void ItemTargetPanel::select(const std::string& target_uid) {
  if (!session || fields::flag(current, "busy")) return;
  // Closes only on success; after a refusal the modal stays open for another choice.
  if (session->use_item(fields::text(payload, "uid"), target_uid) == Err::OK) close_requested.emit();
}

}  // namespace wf
