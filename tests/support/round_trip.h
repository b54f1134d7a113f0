// The shared round-trip check for records: record -> Value -> encoding -> Value
// -> record must give the same bytes, so capture -> load -> capture keeps its
// checksum. And a record's keys in their order, for tests that pin its layout.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/value_codec.h"

namespace wf {

// T has Value to_record() const and static Err from_record(const Value&, T&).
template <class T>
::testing::AssertionResult round_trips(const T& original) {
  Value record = original.to_record();
  Bytes bytes = encode_value(record);
  Value decoded;
  if (decode_value(bytes, decoded) != Err::OK) return ::testing::AssertionFailure() << "encoding does not decode";
  T back{};
  if (Err err = T::from_record(decoded, back); err != Err::OK)
    return ::testing::AssertionFailure() << "from_record failed: " << err_text(err) << " on " << record.debug_text();
  Bytes again = encode_value(back.to_record());
  if (again != bytes)
    return ::testing::AssertionFailure() << "bytes differ:\n  first  " << record.debug_text() << "\n  second "
                                         << back.to_record().debug_text();
  return ::testing::AssertionSuccess();
}

inline std::vector<std::string> keys_of(const Dict& dict) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : dict) keys.push_back(key.text());
  return keys;
}

inline std::vector<std::string> keys_of(const Value& record) {
  return keys_of(record.as_dict());
}

}  // namespace wf
