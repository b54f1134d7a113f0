// Each CASE is a misspelt name in a row, or a seldom list that nothing would
// keep; every one but CASE 0 must fail to compile (ctest runs the compiler on
// this file once per case).
#include "content/kit/status_row.h"
#include "content/kit/talent_rows.h"

namespace wf::content::compile_fail {

#if CASE == 0
constexpr StatusRow ROW = {.id = "status.test.fine",
                           .categories = {"debuff"},
                           .terms = {flat("armor", 1), increase(stat::HP_MAX, 0.1, pool::ATTRIBUTE)},
                           .facts = {"damage_dealt"}};
constexpr TermRow GATED[] = {flat(stat::ARMOR, 1)};
constexpr auto EACH = on_each(stat::PRIMARY, flat(stat::STRENGTH, 1), "each");
constexpr TalentRow TALENT = {.id = "T1", .gated = GATED, .derived = EACH};
constexpr Formula MOVED = moved("drain", "失去的MP") * 2.0;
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
#elif CASE == 6
constexpr TalentRow TALENT = {.id = "T1", .gated = {flat(stat::ARMOR, 1)}};
#elif CASE == 7
TalentRow made() {
  return {.id = "T1", .gated = on_each(stat::PRIMARY, flat(stat::STRENGTH, 1), "each")};
}
#elif CASE == 8
constexpr Formula MOVED = moved("drain", "失掉的MP") * 2.0;
#endif

#if CASE < 6
const StatusRow& row() {
  return ROW;
}
#endif

}  // namespace wf::content::compile_fail
