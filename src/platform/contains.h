// Membership in a list: the short id and uid lists that rules walk are
// searched in order, never indexed.
#pragma once

#include <algorithm>
#include <iterator>

namespace wf {

template <class List, class T>
bool contains(const List& list, const T& value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

}  // namespace wf
