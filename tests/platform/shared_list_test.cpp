#include "platform/shared_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace wf {
namespace {

Value shared_choice(const std::string& choice) {
  Value record(Dict{{"event_id", "event.road"}, {"node", "start"}, {"choice", choice}});
  record.share();
  return record;
}

const void* body_of(const Value& value) {
  return value.is_array() ? static_cast<const void*>(&value.as_array()) : &value.as_dict();
}

// The copy handed out for the items, and the one handed out after the edit,
// which must hold what the items hold then, however they were edited.
template <class Copy, class Items, class Edit>
std::pair<Value, Value> before_and_after(Items& items, const Edit& edit) {
  Copy copy;
  Value before = copy.of(items);
  EXPECT_TRUE(before.is_shared());
  edit(items);
  Value after = copy.of(items);
  EXPECT_TRUE(identical(after, Value(items)));
  EXPECT_TRUE(identical(copy.of(items), Value(items))) << "and again";
  return {std::move(before), std::move(after)};
}

// Whatever happened to the items, the list handed out holds what they hold
// now; it is the very list handed out before only while nothing changed, and
// after an append its earlier items are still the earlier bodies.
TEST(SharedList, HandsOutTheListBeforeOnlyWhileItsItemsAreTheSameBodies) {
  using Edit = std::function<void(Array&)>;
  enum class Kept { SAME_LIST, SAME_ITEMS, ANEW };
  const std::vector<std::tuple<const char*, Edit, Kept>> cases = {
      {"nothing", [](Array&) {}, Kept::SAME_LIST},
      {"a shared item appended", [](Array& items) { items.push_back(shared_choice("d")); }, Kept::SAME_ITEMS},
      {"an item edited in place", [](Array& items) { items[1].as_dict().set("choice", "x"); }, Kept::ANEW},
      {"an item replaced by an equal one", [](Array& items) { items[2] = shared_choice("c"); }, Kept::ANEW},
      {"the last item dropped", [](Array& items) { items.pop_back(); }, Kept::ANEW},
      {"an unshared item appended",
       [](Array& items) {
         items.push_back(Dict{{"choice", "u"}});
       },
       Kept::SAME_ITEMS},
      {"the list cleared", [](Array& items) { items.clear(); }, Kept::ANEW},
  };
  for (const auto& [name, edit, kept] : cases) {
    SCOPED_TRACE(name);
    Array items{shared_choice("a"), shared_choice("b"), shared_choice("c")};
    const auto [before, after] = before_and_after<SharedList>(items, edit);
    EXPECT_EQ(body_of(after) == body_of(before), kept == Kept::SAME_LIST);
    if (kept == Kept::SAME_ITEMS) {
      for (size_t i = 0; i < before.as_array().size(); ++i)
        EXPECT_EQ(&after.as_array()[i].as_dict(), &before.as_array()[i].as_dict());
    }
  }
}

// An item that is not shared can change in place with no trace, so a list
// holding one is never handed out again.
TEST(SharedList, AListWithAnUnsharedItemIsMadeEveryTime) {
  Array items{shared_choice("a"), Value(Dict{{"choice", "b"}})};
  SharedList list;
  const Value before = list.of(items);
  items[1].as_dict().set("choice", "changed");
  const Value after = list.of(items);
  EXPECT_EQ(after.as_array()[1]["choice"], Value("changed"));
  EXPECT_NE(body_of(after), body_of(before));
}

// Reused only for a dictionary that writes the same bytes: equal is not
// enough where 1 and 1.0, or two key orders, write differently.
TEST(SharedCopy, HandsOutTheCopyBeforeOnlyForTheSameBits) {
  using Edit = std::function<void(Dict&)>;
  const std::vector<std::tuple<const char*, Edit, bool>> cases = {
      {"nothing", [](Dict&) {}, true},
      {"a count bumped", [](Dict& counts) { counts.set("event.inn", 3); }, false},
      {"a count as a real", [](Dict& counts) { counts.set("event.road", 1.0); }, false},
      {"an entry added", [](Dict& counts) { counts.set("event.well", 1); }, false},
      {"the keys reordered",
       [](Dict& counts) {
         counts = Dict{{"event.inn", 2}, {"event.road", 1}};
       },
       false},
      {"made again alike",
       [](Dict& counts) {
         counts = Dict{{"event.road", 1}, {"event.inn", 2}};
       },
       true},
  };
  for (const auto& [name, edit, same] : cases) {
    SCOPED_TRACE(name);
    Dict counts{{"event.road", 1}, {"event.inn", 2}};
    const auto [before, after] = before_and_after<SharedCopy>(counts, edit);
    EXPECT_EQ(body_of(after) == body_of(before), same);
  }
}

// A part made afresh for every record is the kept copy while it writes the
// same bytes; a changed part is kept in its stead, and its shared items stay
// the bodies they were.
TEST(SharedValue, HandsOutTheKeptPartWhileItsBitsAreTheSame) {
  const Value region = shared_choice("glade");
  auto part = [&region](Value stage, Value gold) {
    return Value(Dict{{"stage", std::move(stage)}, {"gold", std::move(gold)}, {"region", region}});
  };
  const std::vector<std::tuple<const char*, Value, bool>> cases = {
      {"made again alike", part(2, 1.5), true}, {"a count changed", part(3, 1.5), false},
      {"that again", part(3, 1.5), true},       {"an integer for a real", part(3, 1), false},
      {"a zero's sign", part(3, -0.0), false},  {"an array instead", Value(Array{region}), false},
  };
  SharedValue kept;
  Value before = kept.of(part(2, 1.5));
  EXPECT_TRUE(before.is_shared());
  for (const auto& [name, made, same] : cases) {
    SCOPED_TRACE(name);
    const Value after = kept.of(made);
    EXPECT_TRUE(after.is_shared());
    EXPECT_TRUE(same_bits(after, made));
    EXPECT_EQ(body_of(after) == body_of(before), same);
    const Value& inner = after.is_dict() ? after["region"] : after.as_array()[0];
    EXPECT_EQ(&inner.as_dict(), &region.as_dict());
    before = after;
  }
  EXPECT_EQ(kept.of(Value(7)), Value(7)) << "a plain value is handed back";
  EXPECT_FALSE(kept.of(Value(7)).is_shared());
}

}  // namespace
}  // namespace wf
