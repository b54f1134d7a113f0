// A row that a definition table and the definitions it makes hold as one
// copy: rows are large (lists of fixed capacity) and a definition keeps its
// row for good, so a second copy in the table would only weigh.
#pragma once

#include <memory>

namespace wf {

template <class Row>
using SharedRow = std::shared_ptr<const Row>;

}  // namespace wf
