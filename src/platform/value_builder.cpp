/*
 * Turns a run of writer calls into one nested Value. A stack of open containers decides where the
 * next value lands: in the root, at the end of an array, or in a dictionary under the key last
 * given. Opening a container pushes it, end() pops it and compares the size reached with the count
 * declared, and take() hands over the root once the stack is empty. dict_ mirrors the top of the
 * stack and has to change with it, because entry() appends through it alone.
 */
#include "platform/value_builder.h"

#include <type_traits>

#include "platform/check.h"

namespace wf {

ValueBuilder::ValueBuilder() {
  open_.reserve(8);
}

Value& ValueBuilder::place(Value&& value) {
  if (open_.empty()) {
    WF_CHECK(!done_, "A record writer wrote a second value after the first");
    root_ = std::move(value);
    done_ = true;
    return root_;
  }
  const Open& top = open_.back();
  if (top.array) {
    top.array->push_back(std::move(value));
    return top.array->back();
  }
  top.dict->append(std::move(key_), std::move(value));
  // append() adds at the back, so the last entry is the one just placed.
  return (top.dict->end() - 1)->second;
}

// Made where it stays, then reserved: no container is moved on the way.
template <class Container>
Container& ValueBuilder::open(size_t count) {
  Value* placed;
  if (open_.empty()) {
    WF_CHECK(!done_, "A record writer wrote a second value after the first");
    root_ = Container();
    done_ = true;
    placed = &root_;
  } else if (Array* array = open_.back().array) {
    placed = &array->emplace_back(Container());
  } else {
    Dict* dict = open_.back().dict;
    dict->append(std::move(key_), Container());
    placed = &(dict->end() - 1)->second;
  }
  Container* made;
  if constexpr (std::is_same_v<Container, Dict>) {
    made = &placed->as_dict();
  } else {
    made = &placed->as_array();
  }
  made->reserve(count);
  return *made;
}

void ValueBuilder::dict(size_t entries) {
  Dict& made = open<Dict>(entries);
  open_.push_back({&made, nullptr, entries});
  dict_ = &made;
}

void ValueBuilder::array(size_t items) {
  Array& made = open<Array>(items);
  open_.push_back({nullptr, &made, items});
  dict_ = nullptr;
}

void ValueBuilder::end() {
  WF_CHECK(!open_.empty(), "A record writer closes a container it never opened");
  const Open& top = open_.back();
  const size_t written = top.dict ? top.dict->size() : top.array->size();
  WF_CHECK(written == top.declared, "A record writer declared %d entries and wrote %d",
           static_cast<int>(top.declared), static_cast<int>(written));
  open_.pop_back();
  // Closing an array inside a dictionary makes that dictionary the target of field() again; after
  // the outermost container there is no target.
  dict_ = open_.empty() ? nullptr : open_.back().dict;
}

void ValueBuilder::outside_dict() {
  check_failed("A record writer wrote a field outside a dictionary", __FILE__, __LINE__);
}

Value ValueBuilder::take() {
  WF_CHECK(done_ && open_.empty(), "A record writer left a container open");
  // With done_ cleared, the builder accepts a new root value after this.
  done_ = false;
  return std::move(root_);
}

}  // namespace wf
