// Synchronous signals: slots run in connection order within emit. A slot may
// connect or disconnect any slot, itself included, while the signal emits;
// slots connected during an emission first run at the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace wf {

template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;
  using Connection = uint64_t;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  Connection connect(Slot slot) {
    Connection id = next_id_++;
    slots_.push_back(Entry{id, std::make_shared<Slot>(std::move(slot)), true});
    return id;
  }

  bool disconnect(Connection id) {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].id != id || !slots_[i].alive) continue;
      if (emitting_ > 0) {
        slots_[i].alive = false;  // erased once the emission is over
        dead_ = true;
      } else {
        slots_.erase(slots_.begin() + static_cast<ptrdiff_t>(i));
      }
      return true;
    }
    return false;
  }

  bool is_connected(Connection id) const {
    for (const Entry& entry : slots_)
      if (entry.id == id) return entry.alive;
    return false;
  }

  size_t connection_count() const {
    size_t count = 0;
    for (const Entry& entry : slots_) count += entry.alive ? 1 : 0;
    return count;
  }

  void disconnect_all() {
    if (emitting_ > 0) {
      for (Entry& entry : slots_) entry.alive = false;
      dead_ = !slots_.empty();
    } else {
      slots_.clear();
    }
  }

  template <class... A>
  void emit(A&&... args) {
    ++emitting_;
    const size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
      if (!slots_[i].alive) continue;
      // The slot lives apart from the vector, which connecting inside it may
      // move, and no entry leaves it while the signal emits.
      const Slot& slot = *slots_[i].slot;
      slot(args...);
    }
    if (--emitting_ == 0 && dead_) {
      dead_ = false;
      std::erase_if(slots_, [](const Entry& entry) { return !entry.alive; });
    }
  }

 private:
  struct Entry {
    Connection id;
    std::shared_ptr<Slot> slot;
    bool alive;
  };
  std::vector<Entry> slots_;
  Connection next_id_ = 1;
  int emitting_ = 0;
  bool dead_ = false;  // some slot was disconnected while the signal emitted
};

}  // namespace wf
