// The reads of a dictionary for a class that holds one its own way and hands
// it out by get(): they read as the dictionary does.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/value.h"

namespace wf {

template <class Holder>
class DictReads {
 public:
  operator const Dict&() const { return dict(); }  // NOLINT
  size_t size() const { return dict().size(); }
  bool empty() const { return dict().empty(); }
  bool contains(const Key& key) const { return dict().contains(key); }
  const Value* find(const Key& key) const { return dict().find(key); }
  const Value& at(const Key& key) const { return dict().at(key); }
  std::vector<Dict::Entry>::const_iterator begin() const { return dict().begin(); }
  std::vector<Dict::Entry>::const_iterator end() const { return dict().end(); }
  const std::vector<Dict::Entry>& entries() const { return dict().entries(); }

 private:
  const Dict& dict() const { return static_cast<const Holder&>(*this).get(); }
};

}  // namespace wf
