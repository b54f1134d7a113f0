// Builds a Value from the calls that a ValueWriter turns into bytes, so one
// record writer serves both: to_record() runs it into a ValueBuilder, the
// stored form into a ValueWriter, and the two cannot drift apart.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value.h"

namespace wf {

class ValueBuilder {
 public:
  ValueBuilder();
  ValueBuilder(const ValueBuilder&) = delete;
  ValueBuilder& operator=(const ValueBuilder&) = delete;

  // A container's entries must number what its head said: checked at end().
  void dict(size_t entries);
  void array(size_t items);
  void end();
  void key(std::string_view text) { key_ = Key(text); }
  void key(int64_t number) { key_ = Key(number); }
  // Only for an Id itself, so literals and strings still take the text overloads.
  template <std::same_as<Id> I>
  void key(I id) {
    key_ = Key(id);
  }

  template <class T>
  void put(T&& value) {
    place(Value(std::forward<T>(value)));
  }
  template <class T>
  void field(std::string_view name, T&& value) {
    entry(Key(name), Value(std::forward<T>(value)));
  }
  // The id is the key already: no interning its text again.
  template <std::same_as<Id> I, class T>
  void field(I name, T&& value) {
    entry(Key(name), Value(std::forward<T>(value)));
  }

  // An entry holding plain items (ids, strings, numbers) as an array.
  template <class List>
  void list(std::string_view name, const List& items) {
    field(name, Array(items.begin(), items.end()));
  }
  // An entry holding the records of items that have to_record().
  template <class List>
  void records(std::string_view name, const List& items) {
    Array made;
    made.reserve(items.size());
    for (const auto& item : items) made.push_back(item.to_record());
    field(name, std::move(made));
  }

  // The value built; every container must be closed.
  Value take();

 private:
  // An open container stays where it was placed: its parent takes no entry
  // until it is closed, so the pointer holds.
  struct Open {
    Dict* dict;
    Array* array;
    size_t declared;
  };
  Value& place(Value&& value);
  void entry(Key&& name, Value&& value) {
    if (dict_ == nullptr) [[unlikely]]
      outside_dict();
    dict_->append(std::move(name), std::move(value));
  }
  template <class Container>
  Container& open(size_t count);
  [[noreturn]] static void outside_dict();

  std::vector<Open> open_;
  Dict* dict_ = nullptr;  // the innermost open container when it is a dictionary
  Key key_ = Key(int64_t{0});
  Value root_;
  bool done_ = false;
};

}  // namespace wf
