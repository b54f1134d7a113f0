/*
 * Shows the rewards still to be claimed above the player's carried items, both paged, and sums up
 * at the end what was taken. A render first compares the rewards with those of the render before
 * and notes what has gone; once none are left it queues the notice and asks to be closed.
 * Otherwise it rebuilds both grids and sets the buttons. Claims go to the session, and their
 * effect is seen only through the next snapshot. The page numbers, the claim flags of the visible
 * tiles and the running tally are the state shared between these steps.
 */
#include "modals/reward_modal.h"

#include <algorithm>
#include <cmath>

#include "components/icon_slot.h"
#include "components/quality_seal.h"
#include "components/record_fields.h"
#include "modals/modal_sheet.h"
#include "modals/page_bar.h"
#include "model/definitions/content_definition.h"
#include "platform/err.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "shell/panel_modal.h"
#include "shell/screen_navigator.h"
#include "shell/session_modal_flow.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/grid_container.h"
#include "toolkit/image_icons.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using Kind = ContentDefinition::Kind;

// The owned equipment and consumables, in their order.
std::vector<const Dict*> carried_items(const Dict& snapshot) {
  // The pointers lead into the snapshot, so the result may be used only while that snapshot stays
  // unchanged. render() uses it up before it returns.
  std::vector<const Dict*> out;
  for (const Value& entry : fields::array(snapshot, "owned")) {
    if (!entry.is_dict()) continue;
    const int64_t kind = fields::whole(entry.as_dict(), "kind");
    if (kind == int64_t(Kind::EQUIPMENT) || kind == int64_t(Kind::CONSUMABLE))
      out.push_back(&entry.as_dict());
  }
  return out;
}

}  // namespace

std::unique_ptr<UIScreen> RewardPanel::make_scene() {
  auto modal = std::make_unique<PanelModal>("RewardModal", "战利品", "Center/Body");
  // "Center" exists only after this call, and the panel's own name "Body" completes the path given
  // to the modal above. The body comes out as 1184 by 628.
  const ui::Rect body = ModalSheet::frame_panel(*modal, {1240, 760});
  modal->find("Center")->make_child<RewardPanel>()->set_rect(body);
  return modal;
}

RewardPanel::RewardPanel() : SessionPanel("Body") {
  rows_ = make_child<ui::VBoxContainer>("Rows");
  rows_->add_constant_override("separation", 12);
  auto* hint = rows_->make_child<ui::Label>("长按物品领取，轻点查看", "Hint");
  hint->set_theme_type_variation("CaptionLabel");
  rewards_ = rows_->make_child<ui::GridContainer>(int(PAGE_SIZE), "Rewards");
  rewards_->add_constant_override("h_separation", 8);
  rewards_->set_custom_minimum_size({0, 154});
  navigation_bar_ = rows_->make_child<PageBar>("Navigation", "", "Pages");
  count_ = rows_->make_child<ui::Label>("", "Count");
  count_->add_font_size_override("font_size", 22);
  inventory_ = rows_->make_child<ui::GridContainer>(12, "Inventory");
  for (const char* key : {"h_separation", "v_separation"}) inventory_->add_constant_override(key, 8);
  inventory_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  inventory_bar_ = rows_->make_child<PageBar>("InventoryNavigation", "Inventory", "InventoryPages");
  auto* footer = rows_->make_child<ui::HBoxContainer>("Footer");
  footer->add_constant_override("separation", 12);
  footer->set_alignment(ui::BoxAlignment::END);
  leave_ = footer->make_child<ui::Button>("放弃剩余", "Leave");
  claim_all_ = footer->make_child<ui::Button>("全部领取", "ClaimAll");
  claim_all_->set_theme_type_variation("SealButton");
  for (ui::Button* button : {leave_, claim_all_}) button->set_custom_minimum_size({180, 56});

  navigation_bar_->turned.connect([this](int direction) {
    // No range check is needed, as render() clamps the page; the inventory's handler relies on the
    // same.
    page_ += direction;
    render();
  });
  inventory_bar_->turned.connect([this](int direction) {
    inventory_page_ += direction;
    render();
  });
  leave_->pressed.connect([this] {
    if (!session) return;
    // Set before the call, so that a render during it already counts the vanishing rewards as left
    // behind. If the session refuses, the flag is taken back and later claims are counted again.
    leaving_ = true;
    if (session->rewards_done() != Err::OK) leaving_ = false;
  });
  claim_all_->pressed.connect([this] {
    if (session) session->claim_all_rewards();
  });
}

void RewardPanel::on_resized() {
  SessionPanel::on_resized();
  rows_->set_rect({0, 0, size().x, size().y});
}

void RewardPanel::render() {
  const Array& rewards = fields::array(current, "rewards");
  // Must come before the check for an empty list, or the last reward taken would be missing from
  // the notice.
  note_taken(rewards);
  if (rewards.empty()) {
    tell_taken();
    close_requested.emit();
    return;
  }
  pages_ = PageBar::count(rewards.size(), PAGE_SIZE);
  // Claiming shortens the list, so the page shown before may no longer exist; the clamp then falls
  // back to the last one.
  page_ = PageBar::clamp(page_, pages_);
  navigation_bar_->set_visible(rewards.size() > PAGE_SIZE);
  // The used space goes through the number formatter, while the slot count is cut to a whole
  // number: 20.9 slots show as 20.
  count_->set_text(printf_format(
      "物品栏 %s / %d", JourneyDisplay::number(fields::real(fields::dict(current, "inventory"), "used")),
      int64_t(std::trunc(fields::real(fields::dict(current, "stats"), "inventory_slots")))));
  ui::ImageIcons::clear(*rewards_);
  // The flags belong to the tiles just cleared, and add_reward() fills them again in tile order.
  claims_.clear();
  const PageBar::Span shown = PageBar::span(page_, PAGE_SIZE, rewards.size());
  for (size_t i = shown.begin; i < shown.end; ++i)
    if (rewards[i].is_dict()) add_reward(rewards[i].as_dict());

  const std::vector<const Dict*> items = carried_items(current);
  inventory_pages_ = PageBar::count(items.size(), INVENTORY_PAGE_SIZE);
  inventory_page_ = PageBar::clamp(inventory_page_, inventory_pages_);
  inventory_bar_->set_visible(inventory_pages_ > 1);
  ui::ImageIcons::clear(*inventory_);
  const PageBar::Span carried = PageBar::span(inventory_page_, INVENTORY_PAGE_SIZE, items.size());
  for (size_t i = carried.begin; i < carried.end; ++i) add_item(*items[i]);
  update_enabled();
}

// Builds one tile and ties it to its place in claims_. A reward that does not fit still gets its
// tile and description, with a line saying the inventory is full.
void RewardPanel::add_reward(const Dict& reward) {
  const std::string uid = fields::text(reward, "uid");
  const std::string id = fields::text(reward, "id");
  const int64_t quantity = fields::whole(reward, "quantity");
  const bool available = fields::flag(reward, "available");
  const Dict details = session->content_details(Id(id));
  auto* tile = rewards_->make_child<ui::VBoxContainer>("Tile");
  tile->set_custom_minimum_size({140, 154});
  tile->add_constant_override("separation", 6);
  auto* slot = tile->make_child<IconSlot>("Slot");
  slot->set_custom_minimum_size({88, 88});
  slot->set_h_size_flags(ui::SIZE_SHRINK_CENTER);
  slot->set_theme_type_variation("MerchantSlot");
  slot->stamped = true;
  slot->art_inset = 6;
  slot->inspect_on_press = true;
  // The description is made by a callback that can run after this method has returned, so details
  // and available are captured by copy.
  slot->configure_lazy(
      IconSlot::picture_of(navigation, details),
      [this, details, available] {
        std::string text = JourneyDisplay::description(details, *session);
        text += fields::flag(details, "use_on_claim") ? "\n长按领取后使用" : "\n长按领取";
        if (!available) text += "\n物品栏已满";
        return text;
      },
      navigation, std::to_string(quantity));
  slot->set_quality(QualitySeal::of(details));
  slot->set_unavailable(!available);
  // The index is taken from claims_ and not from the reward list, because entries that are not
  // dictionaries get no tile and would shift the count.
  const size_t index = claims_.size();
  claims_.push_back(available);
  // A tap shows the details and a long press claims. The uid tells apart two rewards with the same
  // content id.
  navigation->bind_touch_actions(
      *slot, [slot] { slot->show_details(); }, [this, index, uid] { claim(index, uid); });
  auto* caption =
      tile->make_child<ui::Label>(printf_format("%s ×%d", fields::text(details, "name"), quantity), "Name");
  caption->add_font_size_override("font_size", 18);
  caption->set_horizontal_alignment(ui::HAlign::CENTER);
  caption->set_autowrap(true);
  caption->set_max_lines(2);
  caption->set_overrun(ui::TextOverrun::ELLIPSIS);
}

void RewardPanel::add_item(const Dict& entry) {
  const Dict details = session->content_details(Id(fields::text(entry, "id")));
  const bool consumable = fields::whole(entry, "kind") == int64_t(Kind::CONSUMABLE);
  auto* slot = inventory_->make_child<IconSlot>("Item");
  slot->set_custom_minimum_size({72, 72});
  slot->set_theme_type_variation("ItemSlot");
  slot->stamped = true;
  slot->art_inset = 5;
  // The entry is copied into the callback, so the text does not depend on the snapshot the
  // reference came from. Only consumables carry a quantity on the slot.
  slot->configure_lazy(
      IconSlot::picture_of(navigation, details),
      [this, details, entry] { return JourneyDisplay::item_description(details, entry, *session); },
      navigation, consumable ? std::to_string(fields::whole(entry, "quantity")) : std::string(),
      fields::flag(entry, "equipped"));
  slot->set_quality(QualitySeal::of(details));
  const std::string uid = fields::text(entry, "uid");
  // Opens the details by uid, which names this very item and not just its kind.
  slot->pressed.connect([this, uid] {
    navigation->open_modal(ScreenNavigator::CONTENT_MODAL, Dict{{"uid", uid}});
  });
}

// Compares the rewards held at the last render with those there now, matched by uid. A stack that
// went from 3 to 1 counts as 2 taken, and one that is missing counts in full. On the first call
// held_ has nothing to compare, so the rewards are only remembered.
void RewardPanel::note_taken(const Array& rewards) {
  // A replay's presses are not the viewer's: it is told nothing.
  if (!session || session->replay_mode) return;
  std::vector<Held> now;
  for (const Value& reward : rewards)
    if (reward.is_dict())
      now.push_back({fields::text(reward.as_dict(), "uid"), fields::text(reward.as_dict(), "id"),
                     fields::whole(reward.as_dict(), "quantity")});
  for (const Held& before : held_) {
    // Once the player is leaving, whatever disappears was given up, so it is not counted; the list
    // is still remembered below.
    if (leaving_) break;
    auto still = std::find_if(now.begin(), now.end(), [&](const Held& h) { return h.uid == before.uid; });
    const int64_t gone = before.quantity - (still == now.end() ? 0 : still->quantity);
    if (gone <= 0) continue;
    // The tally is kept by content id, so two stacks of the same item end up as one entry in the
    // notice.
    auto same = std::find_if(taken_.begin(), taken_.end(), [&](const auto& t) { return t.first == before.id; });
    if (same == taken_.end())
      taken_.emplace_back(before.id, gone);
    else
      same->second += gone;
  }
  held_ = std::move(now);
}

void RewardPanel::tell_taken() {
  // told_ keeps the notice to one, even if render() runs again with no rewards. With nothing
  // taken, or in a replay, where the tally stays empty, there is none.
  if (told_ || taken_.empty() || !navigation) return;
  told_ = true;
  std::string items;
  for (const auto& [id, units] : taken_) {
    if (!items.empty()) items += "、";
    items += printf_format("%s ×%d", fields::text(session->content_details(Id(id)), "name"), units);
  }
  // The notice is queued with the modal flow and not shown here, since this panel is about to ask
  // for its own closing.
  navigation->modal_flow().queue_notice(Dict{{"kind", "notice"}, {"text", printf_format("你收下了：%s。", items)}});
  navigation->schedule_flow();
}

// Reads the slots from the tiles' children, so there is no second list to keep in step when the
// grid is rebuilt.
std::vector<IconSlot*> RewardPanel::reward_slots() const {
  std::vector<IconSlot*> out;
  for (const std::unique_ptr<ui::Node>& tile : rewards_->children())
    if (auto* slot = dynamic_cast<IconSlot*>(tile->find("Slot"))) out.push_back(slot);
  return out;
}

void RewardPanel::update_enabled() {
  const bool busy = fields::flag(current, "busy");
  navigation_bar_->show(page_, pages_, busy);
  inventory_bar_->show(inventory_page_, inventory_pages_, busy);
  leave_->set_disabled(busy);
  bool any_fits = false;
  // Looks through all rewards, not just the visible page, so Claim All stays open when the only
  // one that fits is on another page.
  for (const Value& reward : fields::array(current, "rewards"))
    if (reward.is_dict() && fields::flag(reward.as_dict(), "available")) any_fits = true;
  claim_all_->set_disabled(busy || !any_fits);
  // A reward that does not fit stays pressable for its details; it is only shaded.
  for (IconSlot* slot : reward_slots()) slot->set_disabled(busy || !slot->texture());
  for (const std::unique_ptr<ui::Node>& child : inventory_->children())
    if (auto* slot = dynamic_cast<IconSlot*>(child.get())) slot->set_disabled(busy || !slot->texture());
}

// A shaded reward can still be pressed long, and its false flag stops the claim here. The bounds
// check covers an index beyond the tiles now shown.
void RewardPanel::claim(size_t slot, const std::string& uid) {
  if (!session || fields::flag(current, "busy")) return;
  if (slot < claims_.size() && claims_[slot]) session->claim_reward(uid);
}

}  // namespace wf
