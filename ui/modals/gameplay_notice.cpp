#include "modals/gameplay_notice.h"

#include <algorithm>
#include <cmath>

#include "modals/modal_sheet.h"
#include "screens/entry_fields.h"
#include "shell/audio_director.h"
#include "shell/screen_navigator.h"
#include "toolkit/container.h"
#include "toolkit/input_event.h"
#include "toolkit/label.h"
#include "toolkit/landscape_layout.h"
#include "toolkit/rich_text_label.h"
#include "toolkit/text_layout.h"
#include "toolkit/theme.h"

namespace wf {
namespace {

// A frame given by its edges' offsets from the canvas centre.
ui::Rect centred(const ui::Rect& offsets) {
  const ui::Vec2 centre = ui::LandscapeLayout::DESIGN_SIZE * 0.5f;
  return {centre.x + offsets.x, centre.y + offsets.y, offsets.w - offsets.x, offsets.h - offsets.y};
}

void set_margins(ui::MarginContainer& box, float across, float down) {
  box.add_constant_override("margin_left", across);
  box.add_constant_override("margin_right", across);
  box.add_constant_override("margin_top", down);
  box.add_constant_override("margin_bottom", down);
}

}  // namespace

GameplayNoticeModal::GameplayNoticeModal() : UIScreen("GameplayNotice") {
  make_child<ui::Veil>()->set_size(size());
  frame_ = make_child<ui::PanelContainer>("Frame");
  frame_->set_rect(centred(LINE_FRAME));
  margin_ = frame_->make_child<ui::MarginContainer>("Margin");
  set_margins(*margin_, LINE_MARGIN, LINE_MARGIN);
  message_ = margin_->make_child<ui::RichTextLabel>("", "Message");
  message_->set_mouse_filter(ui::MouseFilter::IGNORE);
  // A notice names its way on: a press anywhere.
  hint_ = make_child<ui::Label>("点击继续", "Hint");
  hint_->set_horizontal_alignment(ui::HAlign::CENTER);
  hint_->add_font_size_override("font_size", 18);
  hint_->add_color_override("font_color", ui::palette::INK_SOFT);
  hint_->set_mouse_filter(ui::MouseFilter::IGNORE);
}

void GameplayNoticeModal::enter() {
  // The margin box alone keeps the text off the frame's edge.
  ui::StyleBox plate = frame_->theme_style("panel");
  plate.content = {};
  frame_->add_style_override("panel", plate);
  const Value notice(payload);
  const std::string text = EntryFields::text(notice, "text");
  if (EntryFields::flag(notice, "paragraph")) {
    frame_->set_rect(centred(PARAGRAPH_FRAME));
    set_margins(*margin_, 32, 28);
    message_->set_text(text);
  } else {
    message_->set_font_size(26);
    message_->set_text("[center]" + text + "[/center]");
    // The line in the middle of its frame, which grows for a long one.
    ui::TextEngine* engine = message_->text_engine();
    const ui::Rect frame = frame_->rect();
    const float inner = frame.w - 2 * LINE_MARGIN;
    const float high =
        engine ? float(engine->rich_content_height(message_->text(), message_->font_key(), int(inner))) : 0;
    const float height = std::max(frame.h, high + 2 * LINE_MARGIN);
    frame_->set_rect({frame.x, frame.y + (frame.h - height) / 2, frame.w, height});
    set_margins(*margin_, LINE_MARGIN, std::floor((height - high) / 2));
  }
  // The hint gets a strip of its own under the text.
  ui::Rect frame = frame_->rect();
  frame_->set_rect({frame.x, frame.y - HINT_HEIGHT / 2, frame.w, frame.h + HINT_HEIGHT});
  margin_->add_constant_override("margin_bottom", margin_->theme_constant("margin_bottom") + HINT_HEIGHT);
  frame = frame_->rect();
  hint_->set_rect({frame.x, frame.y + frame.h - HINT_HEIGHT - 12, frame.w, HINT_HEIGHT});
  navigation->audio().exhibit(notice);
}

void GameplayNoticeModal::input(ui::InputEvent& event) {
  if (closing_ || !event.is_left_press()) return;
  // The replay bar stands above every modal and keeps its own presses.
  if (navigation && navigation->overlay_takes(event.position)) return;
  closing_ = true;
  event.handled = true;
  ModalSheet::close_later(*this);
}

}  // namespace wf
