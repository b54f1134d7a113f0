// The id of a row's text, made on its first use and kept beside the text:
// rows name stats and progress keys as text, and hooks asked for every fact
// would otherwise intern the same text again on every call. The slot is
// empty in every constant row (nothing is interned while a row is compiled)
// and is filled once at run time; a copy takes the id with the text, an
// assignment replaces it with the text. Interned text never goes away, so a
// kept id stays good for as long as the text it was made of stays the same.
#pragma once

#include <atomic>
#include <string_view>
#include <type_traits>

#include "platform/id.h"

namespace wf::content {

namespace detail {
// While set (the tests' verified mode), every read of a kept id makes the id
// of the text again and fails on a difference.
extern const bool& checking_kept_ids;
// Makes the id of the text, checks it against what the slot holds, and fills an empty slot.
Id keep_id(std::atomic<Id>& slot, std::string_view text);
}  // namespace detail

class KeptId {
 public:
  constexpr KeptId() = default;
  // Never read while a constant is made: a constant row's slot is not
  // usable in constant expressions, and it is empty there anyway.
  constexpr KeptId(const KeptId& other) noexcept : id_(std::is_constant_evaluated() ? Id() : other.kept()) {}
  constexpr KeptId& operator=(const KeptId& other) noexcept {
    if (!std::is_constant_evaluated()) id_.store(other.kept(), std::memory_order_release);
    return *this;
  }
  // A copy of a name that makes the original's id first: a constant handed
  // on by value (a stat a row builder copies, a key a hook passes on) then
  // makes its id once, not each copy again.
  constexpr KeptId(const KeptId& other, std::string_view text)
      : id_(std::is_constant_evaluated() || text.empty() ? Id() : other.of(text)) {}
  constexpr void assign(const KeptId& other, std::string_view text) {
    if (!std::is_constant_evaluated())
      id_.store(text.empty() ? Id() : other.of(text), std::memory_order_release);
  }
  ~KeptId() = default;

  // The id of text, which must be the text this slot has always been read with.
  Id of(std::string_view text) const {
    const Id kept = this->kept();
    if (kept.empty() || detail::checking_kept_ids) [[unlikely]]
      return detail::keep_id(id_, text);
    return kept;
  }

 private:
  Id kept() const { return id_.load(std::memory_order_acquire); }

  // Rows are shared by every thread that plays: the first to read fills it.
  mutable std::atomic<Id> id_{};
};

}  // namespace wf::content
