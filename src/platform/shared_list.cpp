/*
 * Keeps the last shared copy made and returns it while the new input matches, by body address for
 * lists and by bits otherwise.
 */
#include "platform/shared_list.h"

#include <algorithm>
#include <utility>

namespace wf {

namespace {

// A shared body never changes, so one body is one content.
bool same_body(const Value& a, const Value& b) {
  if (!a.is_shared() || !b.is_shared() || a.type() != b.type()) return false;
  return a.is_dict() ? &a.as_dict() == &b.as_dict() : &a.as_array() == &b.as_array();
}

}  // namespace

Value SharedList::of(const Array& items) const {
  if (kept_.is_array()) {
    const Array& kept = std::as_const(kept_).as_array();  // the mutable accessor would unshare it
    // kept_ holds the compared bodies alive, so a matching address cannot be a freed body's memory
    // used again.
    if (kept.size() == items.size() && std::equal(kept.begin(), kept.end(), items.begin(), same_body))
      return kept_;
  }
  Value made{Array(items)};
  // Shared before it is stored, so that kept_ and the result hold one body.
  made.share();
  kept_ = made;
  return made;
}

Value SharedCopy::of(const Dict& dict) const {
  if (kept_.is_dict() && same_bits(std::as_const(kept_).as_dict(), dict)) return kept_;
  Value made{Dict(dict)};
  made.share();
  kept_ = made;
  return made;
}

Value SharedValue::of(Value made) const {
  if (!made.is_dict() && !made.is_array()) return made;
  if (!kept_.is_null() && same_bits(kept_, made)) return kept_;
  made.share();
  kept_ = made;
  return made;
}

}  // namespace wf
