// Each CASE is a misspelt name in a row; every one but CASE 0 must fail to
// compile (ctest runs the compiler on this file once per case).
#include "content/kit/status_row.h"

namespace wf::content::compile_fail {

#if CASE == 0
constexpr StatusRow ROW = {.id = "status.test.fine",
                           .categories = {"debuff"},
                           .terms = {flat("armor", 1), increase(stat::HP_MAX, 0.1, pool::ATTRIBUTE)},
                           .facts = {"damage_dealt"}};
#elif CASE == 1
constexpr StatusRow ROW = {.id = "status.test.stat", .terms = {flat("armour", 1)}};
#elif CASE == 2
constexpr StatusRow ROW = {.id = "status.test.pool", .terms = {increase(stat::ARMOR, 0.1, pool::GROWTH)}};
#elif CASE == 3
constexpr StatusRow ROW = {.id = "status.test.fact", .facts = {"damage_delt"}};
#elif CASE == 4
constexpr StatusRow ROW = {.id = "status.test.category", .categories = {"debuf"}};
#elif CASE == 5
constexpr StatusRow ROW = {.id = "status.test.too_many", .params = {"a", "b", "c", "d", "e"}};
#endif

const StatusRow& row() {
  return ROW;
}

}  // namespace wf::content::compile_fail
