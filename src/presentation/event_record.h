// Builds the small dictionaries of presentation events by moving each value in
// once: an initializer list would copy every key and value a second time, and
// a heavy command makes thousands of these in the settle's frame.
#pragma once

#include <utility>

#include "platform/value.h"

namespace wf::event_record {

inline void put(Dict&) {}

template <class V, class... Rest>
void put(Dict& dict, const char* key, V&& value, Rest&&... rest) {
  dict.append(Key(key), Value(std::forward<V>(value)));
  put(dict, std::forward<Rest>(rest)...);
}

// make("kind", "sound", "interval", 0.1): keys and values alternating.
template <class... Args>
Value make(Args&&... args) {
  static_assert(sizeof...(Args) % 2 == 0, "keys and values alternate");
  Dict dict;
  dict.reserve(sizeof...(Args) / 2);
  put(dict, std::forward<Args>(args)...);
  return Value(std::move(dict));
}

template <class... Items>
Value list(Items&&... items) {
  Array array;
  array.reserve(sizeof...(Items));
  (array.push_back(Value(std::forward<Items>(items))), ...);
  return Value(std::move(array));
}

}  // namespace wf::event_record
