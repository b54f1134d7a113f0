/*
 * Builds a sheet with a count, a scrolled page of text and a close button, and fills it from the
 * session. enter connects the signals and fills the page once; after that each log change runs
 * apply_refresh, which rebuilds the whole text and keeps no lines of its own.
 */
#include "modals/activity_log_modal.h"

#include "modals/modal_sheet.h"
#include "platform/printf_format.h"
#include "presentation/number_format.h"
#include "session/activity_log.h"
#include "session/game_session.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/container.h"
#include "toolkit/label.h"
#include "toolkit/scroll_area.h"

namespace wf {

ActivityLogModal::ActivityLogModal() : UIScreen("ActivityLogModal") {
  ModalSheet sheet = ModalSheet::add_to(*this, {900, 700}, "旅途日志");
  count_ = sheet.body->make_child<ui::Label>("", "Count");
  count_->set_theme_type_variation("CaptionLabel");
  auto* page = sheet.body->make_child<ui::PanelContainer>("Page");
  page->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  ui::StyleBox inset;
  inset.fill = ui::palette::PARCHMENT;
  inset.border = ui::palette::PAPER_SHADE;
  inset.border_width = 1;
  inset.content = {18, 14, 18, 14};
  page->add_style_override("panel", inset);
  scroll_ = page->make_child<ui::ScrollArea>("Scroll");
  entries_ = scroll_->make_child<ui::Label>("", "Entries");
  entries_->set_autowrap(true);
  entries_->add_font_size_override("font_size", 20);
  close_ = sheet.body->make_child<ui::Button>("关闭", "Close");
  close_->set_h_size_flags(ui::SIZE_SHRINK_END);
  close_->set_custom_minimum_size({160, 0});
}

void ActivityLogModal::enter() {
  close_->pressed.connect([this] { ModalSheet::close_later(*this); });
  follow(session->log_changed, [this] { apply_refresh(); });
  // The signal tells only of later changes, so the lines already present are loaded here.
  apply_refresh();
}

void ActivityLogModal::apply_refresh() {
  const std::vector<std::string> lines = session->log_entries();
  count_->set_text(printf_format("%d / %d", lines.size(), ActivityLog::LIMIT));
  std::string text;
  for (const std::string& line : lines) {
    // The break is added only once there is text, so the label does not begin with an empty line.
    if (!text.empty()) text += "\n";
    text += line;
  }
  entries_->set_text(lines.empty() ? "暂无日志" : NumberFormat::compact_text(text));
  // Comes after the new text is set, since the end to scroll to depends on it.
  scroll_->scroll_to_end();
}

}  // namespace wf
