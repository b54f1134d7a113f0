// A number that names one object for identity checks. A new object, a copy and
// an assigned-to object each take a fresh number, so two equal numbers mean the
// same object, unchanged as a whole since it was last put in place. Unlike an
// address, a number is never reused once its object is gone. An object that
// renews its number on every change names its state by it.
#pragma once

#include <cstdint>

namespace wf {

class ObjectSerial {
 public:
  ObjectSerial() : value_(next()) {}
  ObjectSerial(const ObjectSerial&) : value_(next()) {}
  ObjectSerial& operator=(const ObjectSerial&) {
    value_ = next();
    return *this;
  }

  uint64_t value() const { return value_; }
  void renew() { value_ = next(); }

 private:
  static uint64_t next();

  uint64_t value_;
};

}  // namespace wf
