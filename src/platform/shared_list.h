// Shared copies of parts of a record written into every checkpoint, handed
// out again while the part is unchanged: the checkpoint, and the bytes the
// checksum keeps of it, then share the part with the one before instead of
// copying and encoding it again.
#pragma once

#include "platform/value.h"

namespace wf {

// For a list that grows by appending shared items: the copy is handed out
// while its items are the very bodies it was made of, and after an append the
// new copy shares all but the new item. An item that is not shared is copied
// every time, since nothing shows that it changed.
class SharedList {
 public:
  // The items as a shared array.
  Value of(const Array& items) const;

 private:
  mutable Value kept_;  // null or a shared array
};

// For a dictionary that changes seldom: finding it unchanged costs a
// comparison, which is cheaper than the copy and the encoding.
class SharedCopy {
 public:
  // The dictionary as a shared dictionary.
  Value of(const Dict& dict) const;

 private:
  mutable Value kept_;  // null or a shared dictionary
};

// For a part made whole for every record: the part made is handed out as the
// shared copy made before while the two are the same bit for bit, which costs
// a comparison instead of the encoding.
class SharedValue {
 public:
  // The dictionary or array made, as a shared value: the one kept when it is
  // the same. Any other value is handed back as it is.
  Value of(Value made) const;

 private:
  mutable Value kept_;  // null or a shared dictionary or array
};

}  // namespace wf
