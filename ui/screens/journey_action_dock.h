// The dock of what the player can do next outside battle: accept or refuse a
// body, keep one of its actions, take the loot, fight or leave the courtyard,
// face a waiting enemy, pick an event's choice, leave, restock a merchant,
// advance, challenge the boss or enter one of the step's events. Six slots,
// each running one session command (or opening the reward modal); entries
// that need thought take two taps: the first selects the slot and shows what
// it does, the second runs it. A selection lasts while the dock's content
// (its signature) stays the same.
#pragma once

#include <SDL.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"
#include "shell/session_panel.h"
#include "toolkit/geometry.h"

namespace wf::ui {
class FitLabel;
}

namespace wf {

class IconSlot;

// The dock's six slots, Slot1 to Slot6, each with a caption under it.
class SlotGrid : public ui::Control {
 public:
  static constexpr int COUNT = 6;
  SlotGrid();
  const std::array<IconSlot*, COUNT>& slots() const { return slots_; }
  const std::array<ui::FitLabel*, COUNT>& captions() const { return captions_; }

 protected:
  void on_resized() override;

 private:
  std::array<IconSlot*, COUNT> slots_{};
  std::array<ui::FitLabel*, COUNT> captions_{};
};

class ActionDockPanel : public SessionPanel {
 public:
  static constexpr int SLOTS = SlotGrid::COUNT;
  static constexpr int ADVANCE_SLOT = 4;
  static constexpr int PREVIOUS_SLOT = 3;
  static constexpr int NEXT_SLOT = 5;
  static constexpr std::array<int, 4> IMPRINT_SLOTS{0, 1, 2, 4};
  static constexpr std::array<int, 5> ENTRY_SLOTS{0, 1, 2, 3, 5};
  static constexpr ui::Color SELECTED_TINT{255, 222, 184, 255};  // (1.0, 0.87, 0.72)
  static constexpr std::string_view REWARD_MODAL = "ui/modals/reward_modal";
  static constexpr const char* CAPACITY_EXCEEDED = "Six-slot action dock capacity exceeded";

  // One offered action. `operation` names what a confirmed tap runs and its
  // arguments ({"choice", id}); it is also what the signature compares.
  struct Entry {
    int slot = 0;
    SDL_Texture* texture = nullptr;
    std::string text;
    Array operation;
    bool available = true;
    bool confirmation = false;
    bool inspect_unavailable = false;
  };

  ActionDockPanel();
  void initialize(GameSession& session, ScreenNavigator& navigation) override;
  void render() override;
  void update_enabled() override;

  IconSlot& slot(int index) const { return *grid_->slots()[size_t(index)]; }
  SlotGrid& grid() const { return *grid_; }
  // The details text a slot holds now, empty for an empty slot.
  const std::string& slot_text(int index) const { return texts_[size_t(index)]; }
  const Array& slot_operation(int index) const { return operations_[size_t(index)]; }
  bool slot_usable(int index) const { return usable_[size_t(index)]; }
  // The slot that offers this text, or -1.
  int slot_of(const std::string& text) const;
  int selected() const { return selected_; }
  int imprint_page() const { return imprint_page_; }
  const std::vector<Entry>& entries() const { return entries_; }
  // The taps of a slot, as its press delivers them.
  void activate(int index);

  // The messages of content errors (a full or doubly claimed slot): the
  // navigator's developer log unless set.
  std::function<void(const std::string&)> report_problem;

 protected:
  void on_resized() override;

 private:
  void collect();
  void body_offer(const Dict& offer);
  void imprint_choice(const Array& imprints);
  void courtyard();
  void event_choices(const Value& event);
  void journey_entries();
  void apply();
  void check_capacity();
  void show_selection();
  void run(const Array& operation);
  void add(int slot, SDL_Texture* texture, std::string text, Array operation, bool available = true,
           bool confirmation = false, bool inspect_unavailable = false);
  SDL_Texture* icon(std::string_view key) const;
  SDL_Texture* enemy_icon(Id enemy) const;
  Array signature() const;

  SlotGrid* grid_;
  std::array<Array, SLOTS> operations_;
  std::array<std::string, SLOTS> texts_;
  std::array<bool, SLOTS> usable_{};
  std::array<bool, SLOTS> needs_confirmation_{};
  std::array<bool, SLOTS> inspectable_{};
  std::vector<Entry> entries_;
  int selected_ = -1;
  Array context_;
  int imprint_page_ = 0;
};

}  // namespace wf
