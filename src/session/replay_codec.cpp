#include "session/replay_codec.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/build_identity.h"
#include "platform/digest.h"
#include "platform/value_codec.h"

namespace wf {

namespace {

// Rewritten by the rival's idle catch-up between commands.
constexpr std::array<std::string_view, 6> RIVAL_CATCH_UP_KEYS = {"target",   "opening", "checkpoint",
                                                                 "commands", "recent",  "infinity_notice"};

struct Entry {
  std::string text;
  const Value* value;
};

// The entries of a dictionary in ascending order of their key texts, those
// that skip says are left out.
template <class Skip>
std::vector<Entry> sorted_entries(const Dict& dict, Skip skip) {
  std::vector<Entry> entries;
  entries.reserve(dict.size());
  for (const auto& [key, value] : dict) {
    std::string text = key.text();
    if (!skip(text)) entries.push_back({std::move(text), &value});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.text < b.text; });
  return entries;
}

bool keep_all(const std::string&) {
  return false;
}

void write_canonical(ValueWriter& out, const Value& value);

template <class Skip>
void write_dict(ValueWriter& out, const Dict& dict, Skip skip, const std::string* nested = nullptr,
                void (*write_nested)(ValueWriter&, const Value&) = nullptr) {
  const std::vector<Entry> entries = sorted_entries(dict, skip);
  out.dict(entries.size());
  for (const Entry& entry : entries) {
    out.key(entry.text);
    if (nested != nullptr && entry.text == *nested)
      write_nested(out, *entry.value);
    else
      write_canonical(out, *entry.value);
  }
}

void write_canonical(ValueWriter& out, const Value& value) {
  if (value.is_dict()) {
    write_dict(out, value.as_dict(), keep_all);
  } else if (value.is_array()) {
    const Array& items = value.as_array();
    out.array(items.size());
    for (const Value& item : items) write_canonical(out, item);
  } else {
    out.put(value);
  }
}

void write_rival(ValueWriter& out, const Value& rival) {
  if (!rival.is_dict()) return write_canonical(out, rival);
  write_dict(out, rival.as_dict(), [](const std::string& key) {
    return std::find(RIVAL_CATCH_UP_KEYS.begin(), RIVAL_CATCH_UP_KEYS.end(), key) !=
           RIVAL_CATCH_UP_KEYS.end();
  });
}

const std::string RIVAL = "rival";
const std::string RUN = "run";

void write_run(ValueWriter& out, const Value& run) {
  if (!run.is_dict()) return write_canonical(out, run);
  write_dict(out, run.as_dict(), keep_all, &RIVAL, write_rival);
}

}  // namespace

Value ReplayCodec::canonical(const Value& value) {
  if (value.is_dict()) {
    Dict result;
    const std::vector<Entry> entries = sorted_entries(value.as_dict(), keep_all);
    result.reserve(entries.size());
    for (const Entry& entry : entries) result.append(entry.text, canonical(*entry.value));
    return Value(std::move(result));
  }
  if (value.is_array()) {
    Array items;
    items.reserve(value.as_array().size());
    for (const Value& item : value.as_array()) items.push_back(canonical(item));
    return Value(std::move(items));
  }
  return value;
}

std::string ReplayCodec::checksum(const Value& checkpoint) {
  // The canonical form is written straight into its encoding: the copy the
  // rule describes is never built, and the skipped parts are never walked.
  thread_local size_t last_size = 0;
  Bytes bytes;
  {
    ValueWriter out(bytes, last_size);
    if (checkpoint.is_dict())
      write_dict(
          out, checkpoint.as_dict(), [](const std::string& key) { return key == "recording"; }, &RUN,
          write_run);
    else
      write_canonical(out, checkpoint);
  }
  last_size = bytes.size();
  return sha256_hex(std::span<const uint8_t>(bytes));
}

std::string ReplayCodec::build_identity() {
  return BUILD_IDENTITY;
}

}  // namespace wf
