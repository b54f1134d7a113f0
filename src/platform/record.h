// Defensive reading of record dictionaries. Records come from save files that a
// player can edit, so every accessor notes the first problem (missing key, wrong
// type, number out of range) and returns a harmless default; from_record code
// reads straight through and asks ok() once at the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class RecordReader {
 public:
  // A record that is not a dictionary fails at once.
  explicit RecordReader(const Value& record);
  explicit RecordReader(Value&&) = delete;  // the reader keeps a reference

  bool ok() const { return problem_.empty(); }
  Err error() const { return ok() ? Err::OK : Err::INVALID_DATA; }
  const std::string& problem() const { return problem_; }
  void fail(std::string problem);

  bool has(std::string_view key) const;
  const Dict& dict() const { return *dict_; }

  // Required keys: absence is a failure.
  const Value& value(std::string_view key);
  bool boolean(std::string_view key);
  int64_t integer(std::string_view key);
  int64_t integer_in(std::string_view key, int64_t low, int64_t high);
  double real(std::string_view key);    // an integer is accepted
  int64_t whole(std::string_view key);  // read_whole_number
  const std::string& string(std::string_view key);
  Id id(std::string_view key);
  const Array& array(std::string_view key);
  const Dict& dict(std::string_view key);

  // Optional keys: absence gives the fallback, a wrong type is still a failure.
  bool boolean(std::string_view key, bool fallback);
  int64_t integer(std::string_view key, int64_t fallback);
  int64_t integer_in(std::string_view key, int64_t low, int64_t high, int64_t fallback);
  double real(std::string_view key, double fallback);
  int64_t whole(std::string_view key, int64_t fallback);
  std::string string(std::string_view key, std::string_view fallback);
  Id id(std::string_view key, Id fallback);
  const Array& array_or_empty(std::string_view key);
  const Dict& dict_or_empty(std::string_view key);

  // A stored enumeration ordinal in [0, count).
  template <class E>
  E enumeration(std::string_view key, int count) {
    return static_cast<E>(integer_in(key, 0, count - 1));
  }
  template <class E>
  E enumeration(std::string_view key, int count, E fallback) {
    return static_cast<E>(integer_in(key, 0, count - 1, static_cast<int64_t>(fallback)));
  }

 private:
  const Value* lookup(std::string_view key, bool required);
  bool expect(const Value* v, bool good, std::string_view key, std::string_view want);

  const Dict* dict_;
  std::string problem_;
};

// Helpers for reading elements of arrays with the same defensive rules.
bool read_id_list(const Value& value, std::vector<Id>& out);
// True only when the key holds the boolean true: how effect parameters and
// marks are read.
bool flag_set(const Dict& dict, const Key& key);
// The entry of a record read from outside, null when the record is no
// dictionary or lacks the key.
const Value& entry_or_null(const Value& record, const char* key);
// An integer, or a real by its whole part ("integer conversion"); false for
// anything else and for a real beyond the integers.
bool read_whole_number(const Value& value, int64_t& out);
// The ids as an array of their texts: how records store id lists.
Array id_array(const std::vector<Id>& ids);
bool read_string_list(const Value& value, std::vector<std::string>& out);

}  // namespace wf
