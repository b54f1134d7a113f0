// A dictionary kept in one shared body: a copy of it, and a record made of it,
// takes a share of the body instead of copying it, which suits a large record
// that is copied far more often than it is written. It is written by replacing
// it whole; take() hands the dictionary out, moved when nobody else holds it.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/value.h"

namespace wf {

class SharedDict {
 public:
  SharedDict() = default;
  SharedDict(Dict dict) : value_(std::move(dict)) { value_.share(); }  // NOLINT
  SharedDict(std::initializer_list<Dict::Entry> entries) : SharedDict(Dict(entries)) {}

  // Over a body that nobody writes in place, held as it is.
  explicit SharedDict(std::shared_ptr<const Dict> body) : body_(std::move(body)) {}

  const Dict& get() const {
    if (body_) return *body_;
    return value_.is_null() ? EMPTY : value_.as_dict();
  }
  operator const Dict&() const { return get(); }  // NOLINT
  bool empty() const { return get().empty(); }
  const Value* find(const Key& key) const { return get().find(key); }
  // Writes one entry into a body of its own: others holding the old body keep it.
  void set(const Key& key, Value value) {
    Dict own = take();
    own.set(key, std::move(value));
    *this = SharedDict(std::move(own));
  }
  // The dictionary as a value that shares the body (a copy of one held as it is).
  Value value() const { return body_ ? Value(*body_) : value_.is_null() ? Value(Dict()) : value_; }
  // The dictionary, this left empty.
  Dict take() {
    if (body_) return *std::exchange(body_, nullptr);
    Value taken = std::exchange(value_, Value());
    return taken.is_null() ? Dict() : std::move(taken.as_dict());
  }

 private:
  static inline const Dict EMPTY;
  Value value_;  // null or a shared dictionary
  std::shared_ptr<const Dict> body_;  // when set, in place of value_
};

}  // namespace wf
