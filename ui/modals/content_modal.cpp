/*
 * Shows one owned item or one merchant offer, picked by the payload, with the buttons that act on
 * it. render looks the subject up in the current record, copies it into entry_ or offer_, and then
 * shows either the talent card or the columns of text. show_buttons decides which buttons are
 * visible and update_enabled which can be pressed. The actions only call the session or open
 * another modal; they do not change the copied records. Discarding takes two presses, and the
 * armed state between them is dropped by disarm.
 */
#include "modals/content_modal.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "components/icon_slot.h"
#include "components/paint_layer.h"
#include "components/quality_seal.h"
#include "components/record_fields.h"
#include "components/talent_card.h"
#include "modals/modal_sheet.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_definition.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "presentation/number_format.h"
#include "session/game_session.h"
#include "shell/panel_modal.h"
#include "shell/screen_navigator.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/rich_text_label.h"
#include "toolkit/theme.h"

namespace wf {
namespace {

using Kind = ContentDefinition::Kind;

constexpr ui::Vec2 FRAME_SIZE{760, 700};
constexpr float ICON_SIDE = 96;
// As the draw shows a talent.
constexpr ui::Vec2 CARD_SIZE{420, 600};

bool is(const Dict& details, Kind kind) {
  return fields::whole(details, "kind") == int64_t(kind);
}

// Returns the first match, or null. The pointer leads into the list itself, so it is good only
// while that list stays unchanged; find_subject copies what it finds.
const Dict* record_with(const Array& list, const char* key, const Value& wanted) {
  for (const Value& item : list)
    if (item.is_dict() && fields::at(item.as_dict(), key) == wanted) return &item.as_dict();
  return nullptr;
}

ui::RichTextLabel* text_row(ui::Control& parent, const char* name, int size) {
  auto* label = parent.make_child<ui::RichTextLabel>("", name);
  label->set_font_size(size);
  label->set_fit_content_height(true);
  return label;
}

}  // namespace

std::unique_ptr<UIScreen> ContentPanel::make_scene() {
  auto modal = std::make_unique<ContentModal>("ContentModal", "详情", "Center/Body");
  const ui::Rect body = ModalSheet::frame_panel(*modal, FRAME_SIZE);
  // The path Center/Body given to the modal leads to this panel, which its constructor names Body.
  // The two names have to change together.
  modal->find("Center")->make_child<ContentPanel>()->set_rect(body);
  return modal;
}

ContentPanel::ContentPanel() : SessionPanel("Body") {
  // The card and the columns occupy the same panel; render makes exactly one of them visible.
  card_ = make_child<TalentCard>("Card");
  card_->set_visible(false);
  columns_ = make_child<ui::VBoxContainer>("Columns");
  columns_->add_constant_override("separation", 10);
  // picture_ is read when the layer paints, so render only has to replace it and ask for a redraw.
  // Without a picture the space stays blank.
  icon_ = columns_->make_child<PaintLayer>("Icon", [this](ui::Painter& p, ui::Vec2 size) {
    if (picture_) p.texture(picture_, {(size.x - ICON_SIDE) / 2, 0, ICON_SIDE, ICON_SIDE});
  });
  icon_->set_custom_minimum_size({0, ICON_SIDE});
  name_ = text_row(*columns_, "Name", 30);
  // The quality as a seal before the name, not a bare letter after it.
  auto* detail_row = columns_->make_child<ui::HBoxContainer>("DetailRow");
  detail_row->add_constant_override("separation", 10);
  detail_quality_ = detail_row->make_child<QualitySeal>("DetailQuality");
  detail_quality_->add_font_size_override("font_size", 18);
  detail_quality_->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  detail_name_ = text_row(*detail_row, "DetailName", 20);
  detail_name_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  metadata_ = text_row(*columns_, "Metadata", 18);
  state_ = text_row(*columns_, "State", 18);
  description_ = text_row(*columns_, "Description", 20);
  // Unlike the other rows, the description does not grow with its text but takes the height left
  // over, which keeps the buttons below it in place.
  description_->set_fit_content_height(false);
  description_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  auto* buttons = columns_->make_child<ui::HBoxContainer>("Buttons");
  buttons->add_constant_override("separation", 12);
  buttons->set_alignment(ui::BoxAlignment::CENTER);
  buy_ = buttons->make_child<ui::Button>("", "Buy");
  sell_ = buttons->make_child<ui::Button>("", "Sell");
  use_ = buttons->make_child<ui::Button>("", "Use");
  discard_ = buttons->make_child<ui::Button>("丢弃", "Discard");
  buy_->set_theme_type_variation("SealButton");
  for (ui::Button* button : {buy_, sell_, use_, discard_}) button->set_custom_minimum_size({150, 56});
  buy_->pressed.connect([this] { buy(); });
  sell_->pressed.connect([this] {
    // Pressing another action takes back a discard that is waiting for its second press.
    disarm();
    if (session) session->sell_item(fields::text(payload, "uid"));
  });
  use_->pressed.connect([this] { use(); });
  discard_->pressed.connect([this] { discard(); });
}

void ContentPanel::on_enter() {
  SessionPanel::on_enter();
  const std::optional<ui::Color> heading = theme().color("HeaderLabel", "font_color");
  const std::optional<ui::Color> muted = theme().color("CaptionLabel", "font_color");
  // A colour the theme does not have leaves the label's own in force.
  for (ui::RichTextLabel* label : {name_, detail_name_})
    if (heading) label->add_color_override("default_color", *heading);
  if (muted) state_->add_color_override("default_color", *muted);
}

// Both layouts are kept up to date whichever is visible. The card is centred and at most 420 by
// 600: in a panel 700 wide it starts at 140.
void ContentPanel::on_resized() {
  SessionPanel::on_resized();
  columns_->set_rect({0, 0, size().x, size().y});
  const ui::Vec2 card{std::min(size().x, CARD_SIZE.x), std::min(size().y, CARD_SIZE.y)};
  card_->set_rect({(size().x - card.x) / 2, (size().y - card.y) / 2, card.x, card.y});
}

bool ContentPanel::find_subject() {
  // Both copies are emptied first, so a failed search leaves no old subject behind and at most one
  // of the two is filled.
  entry_ = {};
  offer_ = {};
  if (payload.contains("offer_id")) {
    const Dict& merchant = fields::dict(current, "merchant");
    // An offer counts only with the merchant it was opened for; another merchant's goods are not
    // searched.
    if (merchant.empty() || fields::at(merchant, "uid") != fields::at(payload, "merchant_uid")) return false;
    const Dict* offer =
        record_with(fields::array(merchant, "goods"), "offer_id", fields::at(payload, "offer_id"));
    if (!offer) return false;
    offer_ = *offer;
    return true;
  }
  const Dict* entry = record_with(fields::array(current, "owned"), "uid", fields::at(payload, "uid"));
  if (!entry) return false;
  entry_ = *entry;
  return true;
}

void ContentPanel::render() {
  if (!find_subject()) {
    // The subject can vanish while the modal is open, for instance when the last of a stack is
    // used up. There is then nothing left to show.
    close_requested.emit();
    return;
  }
  // A discard armed for another stack, or before the stack changed, asks again.
  if (discard_armed_ && fields::whole(entry_, "quantity") != armed_quantity_) disarm();
  // An offer names its content under item_id, an owned record under id.
  const Id id(fields::text(offer_.empty() ? entry_ : offer_, offer_.empty() ? "id" : "item_id"));
  const Dict details = session->content_details(id);
  const bool talent = is(details, Kind::TALENT);
  card_->set_visible(talent);
  columns_->set_visible(!talent);
  if (talent) {
    card_->configure(details, *session, navigation, true);
    update_enabled();
    return;
  }
  const std::string name = fields::text(details, "name");
  name_->set_text(printf_format("[center]%s[/center]", name));
  detail_name_->set_text(name);
  const QualityMark quality = is(details, Kind::ACTION) ? QualitySeal::of_talent(fields::whole(details, "quality"))
                                                        : QualitySeal::of(details);
  detail_quality_->show(quality);
  detail_quality_->set_visible(!quality.text.empty());
  picture_ = IconSlot::picture_of(navigation, details);
  icon_->queue_redraw();
  show_lines(details, id);
  show_buttons(details);
  update_enabled();
}

// Later sources replace earlier ones: an owned item's effects replace the general ones, an
// action's effects replace both, and an offer's stock replaces any metadata. Learned action and
// formulas are then added to whatever lines remain, so the order of the steps matters.
void ContentPanel::show_lines(const Dict& details, Id id) {
  std::vector<std::string> lines;
  for (const Value& line : fields::array(details, "effects"))
    if (line.is_string()) lines.push_back(line.as_string());
  if (!entry_.empty()) lines = JourneyDisplay::item_effects(details, entry_);
  std::string metadata;
  if (is(details, Kind::ACTION)) {
    const int64_t category = fields::whole(details, "action_category");
    metadata = JourneyDisplay::category_text(category);
    // An auxiliary action shows its category alone, without the figures, and keeps the lines
    // gathered above.
    if (category != int64_t(ActionDefinition::Category::AUXILIARY)) {
      const Dict info = session->action_info(id);
      metadata += printf_format("   占量%d   权重%s   %s   冷却%d转", fields::whole(info, "capacity"),
                                JourneyDisplay::number(fields::real(info, "weight")),
                                JourneyDisplay::cost_text(info), fields::whole(info, "cooldown"));
      lines.clear();
      for (const Value& line : session->action_effects(id))
        if (line.is_string()) lines.push_back(line.as_string());
    }
  }
  const std::string learned = fields::text(details, "learned_action");
  if (!learned.empty())
    lines.push_back(JourneyDisplay::description(session->content_details(Id(learned)), *session));
  const Array& formulas = fields::array(details, "combination_formulas");
  if (!formulas.empty()) {
    lines.push_back("");
    for (const Value& formula : formulas)
      if (formula.is_string()) lines.push_back(formula.as_string());
  }
  description_->set_text(
      NumberFormat::compact_text(JourneyDisplay::with_possession_note(std::move(lines), details)));
  if (!offer_.empty()) {
    // With 3 remaining and status NOT_ENOUGH this reads "库存 3  金币不足". An empty status text adds
    // nothing.
    metadata = printf_format("库存 %d", fields::whole(offer_, "remaining"));
    const std::string status = status_text(fields::whole(offer_, "status"));
    if (!status.empty()) metadata += "  " + status;
  }
  metadata_->set_text(metadata);
  metadata_->set_visible(!offer_.empty() || !metadata.empty());
}

void ContentPanel::show_buttons(const Dict& details) {
  const bool owned_item = !entry_.empty() && (is(details, Kind::EQUIPMENT) || is(details, Kind::CONSUMABLE));
  // A read-only view hides all four buttons and leaves the texts.
  const bool read_only = fields::flag(payload, "read_only");
  // Equipment always qualifies here, while a consumable needs can_use. Whether it can be used at
  // this moment is left to update_enabled.
  use_->set_visible(!read_only && owned_item &&
                    !(is(details, Kind::CONSUMABLE) && !fields::flag(details, "can_use")));
  sell_->set_visible(!read_only && fields::flag(entry_, "can_sell"));
  sell_->set_text(printf_format("出售 %sG", JourneyDisplay::number(fields::real(entry_, "sale_price"))));
  discard_->set_visible(!read_only && owned_item);
  buy_->set_visible(!read_only && !offer_.empty());
  buy_->set_text(printf_format("购买 %sG", JourneyDisplay::number(fields::real(offer_, "price"))));
  std::string state;
  if (!entry_.empty() && is(details, Kind::EQUIPMENT)) {
    const bool worn = fields::flag(entry_, "equipped");
    state = worn ? "已装备" : "未装备";
    use_->set_text(worn ? "卸下" : "装备");
  } else if (!entry_.empty() && is(details, Kind::CONSUMABLE)) {
    state = printf_format("持有 %d", fields::whole(entry_, "quantity"));
    use_->set_text("使用");
  }
  state_->set_text(state.empty() ? state : "[center]" + state + "[/center]");
  state_->set_visible(!state.empty());
}

void ContentPanel::update_enabled() {
  const bool busy = fields::flag(current, "busy");
  // Any offer status other than OK blocks buying; show_lines gives the reason beside the stock
  // where status_text has one.
  buy_->set_disabled(busy || offer_.empty() || fields::whole(offer_, "status") != int64_t(Err::OK));
  if (entry_.empty()) return;
  const bool in_battle = JourneyDisplay::battle_running(current);
  const bool worn = fields::flag(entry_, "equipped");
  // The presence of the key marks equipment, whatever its value: an item that cannot be equipped
  // now still carries it.
  const bool equipment = entry_.contains("can_equip");
  sell_->set_disabled(busy || !fields::flag(entry_, "can_sell"));
  discard_->set_disabled(busy || (worn && in_battle));
  // Equipment can be changed only outside battle. A worn piece can be taken off even when
  // can_equip is false, as that flag matters only for putting it on.
  const bool usable = equipment ? !in_battle && (worn || fields::flag(entry_, "can_equip"))
                                : fields::flag(entry_, "use_available");
  use_->set_disabled(busy || !usable);
}

void ContentPanel::buy() {
  if (!session || buy_->is_disabled()) return;
  session->buy_item(fields::text(payload, "merchant_uid"), Id(fields::text(payload, "offer_id")));
}

void ContentPanel::use() {
  disarm();
  // current is the panel's record of the state, so the session itself is asked as well before
  // anything is started.
  if (!session || fields::flag(current, "busy") || session->is_busy()) return;
  const std::string uid = fields::text(payload, "uid");
  // Looked up afresh by uid instead of taken from entry_, so that the choice below rests on the
  // present record. An item no longer owned ends the action.
  const Dict* entry = record_with(fields::array(current, "owned"), "uid", Value(uid));
  if (!entry) return;
  const Dict details = session->content_details(Id(fields::text(*entry, "id")));
  if (is(details, Kind::EQUIPMENT)) {
    session->set_equipped(uid, !fields::flag(*entry, "equipped"));
  } else if (fields::whole(details, "item_target") != int64_t(ConsumableDefinition::Target::NONE)) {
    // A consumable that needs a target is not used yet: the next modal gets its uid and the choice
    // is made there.
    navigation->open_modal(ITEM_TARGET_MODAL, Dict{{"uid", uid}});
  } else {
    session->use_item(uid);
  }
}

void ContentPanel::discard() {
  if (!session) return;
  // Nothing brings a discarded stack back: the first press only asks.
  if (!discard_armed_) {
    discard_armed_ = true;
    // render compares this with the stack's present quantity: armed at 5, the button returns to
    // its first state once the stack holds 4.
    armed_quantity_ = fields::whole(entry_, "quantity");
    discard_->set_text("确认丢弃");
    discard_->set_theme_type_variation("SealButton");
    return;
  }
  // Done before the session is called, so a render set off by the discard finds the button
  // unarmed.
  disarm();
  session->discard_item(fields::text(payload, "uid"));
}

// Puts back the flag, the text and the style together, since discard changes all three; leaving
// one out would show a button that does not match its next press.
void ContentPanel::disarm() {
  discard_armed_ = false;
  discard_->set_text("丢弃");
  discard_->set_theme_type_variation("");
}

// A status without a text of its own, OK included, gives an empty string, which show_lines leaves
// out.
std::string ContentPanel::status_text(int64_t status) {
  switch (static_cast<Err>(status)) {
    case Err::UNAVAILABLE:
      return "暂不可购买";
    case Err::NOT_FOUND:
      return "已售罄";
    case Err::NOT_ENOUGH:
      return "金币不足";
    case Err::NO_ROOM:
      return "物品栏已满";
    default:
      return {};
  }
}

}  // namespace wf
