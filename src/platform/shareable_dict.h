// A dictionary written in place while it is built, then handed out whole as a
// value several records hold: handing out shares its body where it stands, so
// each holder counts instead of copying, and a later write gives this one a
// body of its own (in place when nobody else holds it any more).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "platform/dict_reads.h"
#include "platform/value.h"

namespace wf {

class ShareableDict : public DictReads<ShareableDict> {
 public:
  ShareableDict() = default;
  ShareableDict(Dict dict) : value_(std::move(dict)) {}  // NOLINT: a dictionary is one
  ShareableDict(std::initializer_list<Dict::Entry> entries) : value_(Dict(entries)) {}
  ShareableDict(const ShareableDict& other) = default;
  ShareableDict& operator=(const ShareableDict& other) = default;
  // The source is left empty, never without a body.
  ShareableDict(ShareableDict&& other) noexcept : value_(std::exchange(other.value_, Value(Dict()))) {}
  ShareableDict& operator=(ShareableDict&& other) noexcept {
    if (this != &other) value_ = std::exchange(other.value_, Value(Dict()));
    return *this;
  }

  // Through a const view: the mutable accessor would unshare the body.
  const Dict& get() const { return std::as_const(value_).as_dict(); }

  // The dictionary to write, private to this one.
  Dict& edit() { return value_.as_dict(); }
  void set(const Key& key, Value value) { edit().set(key, std::move(value)); }
  void append(Key key, Value value) { edit().append(key, std::move(value)); }
  void reserve(size_t count) { edit().reserve(count); }
  // A shared body is let go rather than copied to be emptied.
  void clear() {
    if (value_.is_shared())
      value_ = Value(Dict());
    else
      value_.as_dict().clear();
  }

  // The dictionary as a value that shares this one's body. Sharing changes
  // nothing a reader sees, so a const holder may hand it out.
  Value shared() const {
    value_.share();
    return value_;
  }

 private:
  mutable Value value_{Dict()};
};

}  // namespace wf
