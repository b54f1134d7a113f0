// A shared copy of a list that grows by appending shared items, for a list
// written into every checkpoint. While the items are the very bodies the copy
// was made of, the copy is handed out again: the checkpoint, and the bytes the
// checksum keeps of it, share the list with the one before instead of copying
// it, and after an append they share all of it but the new item. An item that
// is not shared is copied every time, since nothing shows that it changed.
#pragma once

#include "platform/value.h"

namespace wf {

class SharedList {
 public:
  // The items as a shared array.
  Value of(const Array& items) const;

 private:
  mutable Value kept_;  // null or a shared array
};

}  // namespace wf
