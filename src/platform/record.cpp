/*
 * Reads the entries of a record so that a bad one yields a default and a noted problem instead of
 * stopping the caller. The typed accessors look the key up, have its type judged by expect, and
 * choose between the stored value and the default. References they hand out point into the record
 * or at the static empties below, so the record must stay alive and unchanged while they are used.
 * The free functions at the end keep no problem text and answer by their return value alone.
 */
#include "platform/record.h"

#include <fmt/format.h>

namespace wf {

namespace {
// Static, so a reference returned for a missing or mistyped key stays valid after the reader is
// gone.
const Dict& empty_dict() {
  static const Dict empty;
  return empty;
}
const Array& empty_array() {
  static const Array empty;
  return empty;
}
const Value& null_value() {
  static const Value null;
  return null;
}
const std::string& empty_string() {
  static const std::string empty;
  return empty;
}
}  // namespace

// dict_ starts at the empty dictionary and is thus never null: after a refused record the
// accessors still work and find every key absent.
RecordReader::RecordReader(const Value& record) : dict_(&empty_dict()) {
  if (record.is_dict()) {
    dict_ = &record.as_dict();
  } else {
    fail(fmt::format("record is {}, not a dictionary", type_name(record.type())));
  }
}

void RecordReader::fail(std::string problem) {
  // Later problems are dropped, as they often follow from the first. An empty text would not count
  // as a failure, because ok() only tests for emptiness.
  if (problem_.empty()) problem_ = std::move(problem);
}

bool RecordReader::has(std::string_view key) const {
  return dict_->contains(key);
}

const Value* RecordReader::lookup(std::string_view key, bool required) {
  const Value* v = dict_->find(key);
  if (v == nullptr && required) fail(fmt::format("missing key \"{}\"", key));
  return v;
}

// A null v returns false without a problem, since lookup has already noted a required key that is
// missing and an optional one may be absent. True therefore means v can be dereferenced. Callers
// write "v &&" in front of the type test because good is computed before this runs.
bool RecordReader::expect(const Value* v, bool good, std::string_view key, std::string_view want) {
  if (v == nullptr) return false;
  if (!good) fail(fmt::format("key \"{}\" is {}, not {}", key, type_name(v->type()), want));
  return good;
}

const Value& RecordReader::value(std::string_view key) {
  const Value* v = lookup(key, true);
  return v == nullptr ? null_value() : *v;
}

bool RecordReader::boolean(std::string_view key) {
  const Value* v = lookup(key, true);
  return expect(v, v && v->is_bool(), key, "bool") ? v->as_bool() : false;
}

int64_t RecordReader::integer(std::string_view key) {
  const Value* v = lookup(key, true);
  return expect(v, v && v->is_int(), key, "int") ? v->as_int() : 0;
}

int64_t RecordReader::integer_in(std::string_view key, int64_t low, int64_t high) {
  int64_t n = integer(key);
  // The 0 that integer gives for a missing or mistyped key goes through this check as well. With
  // the range [1, 5] a missing key returns 1, and the problem still says that the key is missing,
  // because fail keeps the first text.
  if (n < low || n > high) {
    fail(fmt::format("key \"{}\" is {}, outside [{}, {}]", key, n, low, high));
    return low;
  }
  return n;
}

double RecordReader::real(std::string_view key) {
  const Value* v = lookup(key, true);
  return expect(v, v && v->is_number(), key, "number") ? v->as_real() : 0.0;
}

int64_t RecordReader::whole(std::string_view key) {
  const Value* v = lookup(key, true);
  int64_t n = 0;
  // read_whole_number fills n while the arguments are evaluated, so n is ready once expect
  // answers.
  return expect(v, v && read_whole_number(*v, n), key, "whole number") ? n : 0;
}

const std::string& RecordReader::string(std::string_view key) {
  const Value* v = lookup(key, true);
  return expect(v, v && v->is_string(), key, "string") ? v->as_string() : empty_string();
}

Id RecordReader::id(std::string_view key) {
  return Id(string(key));
}

const Array& RecordReader::array(std::string_view key) {
  const Value* v = lookup(key, true);
  return expect(v, v && v->is_array(), key, "array") ? v->as_array() : empty_array();
}

const Dict& RecordReader::dict(std::string_view key) {
  const Value* v = lookup(key, true);
  return expect(v, v && v->is_dict(), key, "dict") ? v->as_dict() : empty_dict();
}

bool RecordReader::boolean(std::string_view key, bool fallback) {
  const Value* v = lookup(key, false);
  return expect(v, v && v->is_bool(), key, "bool") ? v->as_bool() : fallback;
}

int64_t RecordReader::integer(std::string_view key, int64_t fallback) {
  const Value* v = lookup(key, false);
  return expect(v, v && v->is_int(), key, "int") ? v->as_int() : fallback;
}

int64_t RecordReader::integer_in(std::string_view key, int64_t low, int64_t high, int64_t fallback) {
  // Absence is settled here because the required form would note it as a failure. The fallback is
  // not checked against the range. With [1, 5] and fallback 3, an absent key gives 3, but a key
  // holding a string gives 1 and a problem.
  if (!has(key)) return fallback;
  return integer_in(key, low, high);
}

double RecordReader::real(std::string_view key, double fallback) {
  const Value* v = lookup(key, false);
  return expect(v, v && v->is_number(), key, "number") ? v->as_real() : fallback;
}

int64_t RecordReader::whole(std::string_view key, int64_t fallback) {
  const Value* v = lookup(key, false);
  int64_t n = 0;
  return expect(v, v && read_whole_number(*v, n), key, "whole number") ? n : fallback;
}

// Returns a copy, unlike the required form, because the fallback is only a view and has no
// std::string to refer to.
std::string RecordReader::string(std::string_view key, std::string_view fallback) {
  const Value* v = lookup(key, false);
  return expect(v, v && v->is_string(), key, "string") ? v->as_string() : std::string(fallback);
}

Id RecordReader::id(std::string_view key, Id fallback) {
  const Value* v = lookup(key, false);
  return expect(v, v && v->is_string(), key, "string") ? v->as_id() : fallback;
}

const Array& RecordReader::array_or_empty(std::string_view key) {
  const Value* v = lookup(key, false);
  return expect(v, v && v->is_array(), key, "array") ? v->as_array() : empty_array();
}

const Dict& RecordReader::dict_or_empty(std::string_view key) {
  const Value* v = lookup(key, false);
  return expect(v, v && v->is_dict(), key, "dict") ? v->as_dict() : empty_dict();
}

bool flag_set(const Dict& dict, const Key& key) {
  const Value* value = dict.find(key);
  return value && value->is_bool() && value->as_bool();
}

const Value& entry_or_null(const Value& record, const char* key) {
  static const Value none;
  if (!record.is_dict()) return none;
  const Value* found = record.as_dict().find(key);
  return found ? *found : none;
}

bool read_whole_number(const Value& value, int64_t& out) {
  if (value.is_int()) {
    out = value.as_int();
    return true;
  }
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too. The
  // bounds lie just inside the int64_t limits of about 9.22e18, which keeps the cast below
  // defined. The cast drops the fraction towards zero, so -2.7 becomes -2. On false, out is left
  // as it was.
  if (!value.is_real() || !(value.as_real() > -9.2e18 && value.as_real() < 9.2e18)) return false;
  out = static_cast<int64_t>(value.as_real());
  return true;
}

Array id_array(const std::vector<Id>& ids) {
  return Array(ids.begin(), ids.end());
}

bool read_id_list(const Value& value, std::vector<Id>& out) {
  if (!value.is_array()) return false;
  // Gathered aside, so that an item that is no string leaves out untouched instead of half filled.
  // Order and duplicates are kept, and an empty array succeeds with an empty list.
  std::vector<Id> ids;
  ids.reserve(value.as_array().size());
  for (const Value& item : value.as_array()) {
    if (!item.is_string()) return false;
    ids.emplace_back(item.as_string());
  }
  out = std::move(ids);
  return true;
}

bool read_string_list(const Value& value, std::vector<std::string>& out) {
  if (!value.is_array()) return false;
  std::vector<std::string> items;
  items.reserve(value.as_array().size());
  for (const Value& item : value.as_array()) {
    if (!item.is_string()) return false;
    items.push_back(item.as_string());
  }
  out = std::move(items);
  return true;
}

}  // namespace wf
