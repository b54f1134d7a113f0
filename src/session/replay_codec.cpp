#include "session/replay_codec.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/build_identity.h"
#include "platform/digest.h"
#include "platform/value_codec.h"

namespace wf {

namespace {

// Rewritten by the rival's idle catch-up between commands.
constexpr std::array<std::string_view, 6> RIVAL_CATCH_UP_KEYS = {"target",   "opening", "checkpoint",
                                                                 "commands", "recent",  "infinity_notice"};

struct Entry {
  const std::string* text;  // the key's text: an interned string's own, or one spelled out
  const Value* value;
};

// The entries of a dictionary in ascending order of their key texts, those
// that skip says are left out. String keys are read in place; integer keys
// are spelled into spelled, which holds the texts as long as the entries.
template <class Skip>
std::vector<Entry> sorted_entries(const Dict& dict, Skip skip, std::vector<std::string>& spelled) {
  std::vector<Entry> entries;
  entries.reserve(dict.size());
  for (const auto& [key, value] : dict) {
    const std::string* text = nullptr;
    if (key.is_string()) {
      text = &key.as_string();
    } else {
      if (spelled.empty()) spelled.reserve(dict.size());
      text = &spelled.emplace_back(key.text());
    }
    if (!skip(*text)) entries.push_back({text, &value});
  }
  auto before = [](const Entry& a, const Entry& b) { return *a.text < *b.text; };
  // Records keep one key order, mostly not sorted; but a dictionary written
  // sorted needs no sort.
  if (!std::is_sorted(entries.begin(), entries.end(), before))
    std::stable_sort(entries.begin(), entries.end(), before);
  return entries;
}

bool keep_all(const std::string&) {
  return false;
}

// The key a value is written under: a large array's bytes are made from
// those of the one written under the same key before.
void write_canonical(ValueWriter& out, const Value& value, const std::string* key = nullptr);

template <class Skip>
void write_dict(ValueWriter& out, const Dict& dict, Skip skip, const std::string* nested = nullptr,
                void (*write_nested)(ValueWriter&, const Value&) = nullptr) {
  std::vector<std::string> spelled;
  const std::vector<Entry> entries = sorted_entries(dict, skip, spelled);
  out.dict(entries.size());
  for (const Entry& entry : entries) {
    out.key(*entry.text);
    if (nested != nullptr && *entry.text == *nested)
      write_nested(out, *entry.value);
    else
      write_canonical(out, *entry.value, entry.text);
  }
}

void write_body(ValueWriter& out, const Value& value) {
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

const void* shared_body(const Value& value) {
  if (!value.is_shared()) return nullptr;
  return value.is_dict() ? static_cast<const void*>(&value.as_dict())
                         : static_cast<const void*>(&value.as_array());
}

// Where each item of a large written array lies in its bytes.
struct ItemIndex {
  size_t head = 0;                  // the bytes of the array's head
  std::vector<const void*> bodies;  // each item's shared body, or null
  std::vector<size_t> ends;         // where each item's bytes end
  size_t start(size_t item) const { return item == 0 ? head : ends[item - 1]; }
};

// The canonical bytes of shared bodies written by recent checksums, each with
// a share of its body. A shared body never changes (a write first gives the
// writer a private copy, and the share held here means it is never the last),
// so its bytes are what writing it again would give: a checkpoint that shares
// the unchanged parts of the one before costs a copy of their bytes.
class WrittenBodies {
 public:
  struct Written {
    Value held;  // the share that keeps the body as it is
    Bytes bytes;
    uint64_t pass;
    ItemIndex items;  // for a large array
  };

  const Bytes* find(const void* body) {
    auto found = bodies_.find(body);
    if (found == bodies_.end()) return nullptr;
    found->second.pass = pass_;
    return &found->second.bytes;
  }
  // The bytes as kept: they stay in place until the pass after next ends.
  const Bytes& keep(const Value& value, const void* body, Bytes bytes, ItemIndex items = {}) {
    return bodies_.insert_or_assign(body, Written{value, std::move(bytes), pass_, std::move(items)})
        .first->second.bytes;
  }
  // The large array last written under the key, while it is kept.
  const Written* last_under(const std::string& key) const {
    auto named = last_under_.find(key);
    if (named == last_under_.end()) return nullptr;
    auto found = bodies_.find(named->second);
    return found == bodies_.end() ? nullptr : &found->second;
  }
  void written_under(const std::string& key, const void* body) { last_under_[key] = body; }
  // An empty buffer, with the room of one let go when there was one: a large
  // array made again each pass costs no fresh pages.
  Bytes buffer() {
    Bytes bytes = std::move(spare_);
    spare_ = Bytes();
    bytes.clear();
    return bytes;
  }
  // Ends a checksum: bodies that neither it nor the one before wrote are let go.
  void end_pass() {
    std::erase_if(bodies_, [this](auto& entry) {
      if (entry.second.pass + 1 >= pass_) return false;
      if (entry.second.bytes.capacity() > spare_.capacity()) spare_ = std::move(entry.second.bytes);
      return true;
    });
    std::erase_if(last_under_, [this](const auto& named) { return !bodies_.contains(named.second); });
    ++pass_;
  }

 private:
  std::unordered_map<const void*, Written> bodies_;
  std::unordered_map<std::string, const void*> last_under_;
  Bytes spare_;
  uint64_t pass_ = 1;
};

thread_local WrittenBodies written_bodies;

// The checksum's own writer, and the large written bodies it hashes where
// they are kept instead of copying them in: each after the bytes written
// before it.
struct Splice {
  size_t at;
  const Bytes* bytes;
};
thread_local const ValueWriter* checksum_writer = nullptr;
thread_local std::vector<Splice> splices;
constexpr size_t SPLICED_FROM = 4096;

void put_written(ValueWriter& out, const Bytes& bytes) {
  if (&out == checksum_writer && bytes.size() >= SPLICED_FROM)
    splices.push_back({out.size(), &bytes});
  else
    out.encoded(bytes);
}

// Arrays of this many items keep an index of their items' bytes.
constexpr size_t INDEXED_FROM = 64;
// How far past the next item of the array before a match is looked for: as
// far as a few items dropped.
constexpr size_t LOOK_AHEAD = 8;

// The item of before that holds body, looked for from its next unmatched one.
std::optional<size_t> matching_item(const ItemIndex& before, size_t next, const void* body) {
  const size_t last = std::min(before.bodies.size(), next + LOOK_AHEAD);
  for (size_t item = next; item < last; ++item)
    if (before.bodies[item] == body) return item;
  return std::nullopt;
}

// A large array's bytes: the runs of items it shares with the array written
// before under its key are copied from that one's bytes at once, the others
// written as any value is. An item shared by both is one body, and a shared
// body's bytes never change, so the result is what writing it afresh gives.
Bytes write_indexed(const Array& items, const WrittenBodies::Written* before, ItemIndex& index) {
  Bytes bytes = written_bodies.buffer();
  if (before != nullptr) bytes.reserve(before->bytes.size() + before->bytes.size() / 8);
  Bytes scratch;
  auto append = [&bytes](const uint8_t* from, size_t length) { bytes.insert(bytes.end(), from, from + length); };
  auto write_fresh = [&](const Value& value, bool head) {
    scratch.clear();
    {
      ValueWriter out(scratch);
      if (head)
        out.array(items.size());
      else
        write_canonical(out, value);
    }
    append(scratch.data(), scratch.size());
  };
  write_fresh(Value(), true);
  index.head = bytes.size();
  index.bodies.reserve(items.size());
  index.ends.reserve(items.size());
  size_t run_from = 0, run_to = 0;  // the bytes of before still to copy
  auto copy_run = [&] {
    append(before->bytes.data() + run_from, run_to - run_from);
    run_from = run_to = 0;
  };
  size_t next = 0;
  for (const Value& item : items) {
    const void* body = shared_body(item);
    const std::optional<size_t> match =
        body != nullptr && before != nullptr ? matching_item(before->items, next, body) : std::nullopt;
    if (match) {
      const size_t from = before->items.start(*match);
      if (from != run_to) copy_run();
      if (run_to == 0) run_from = from;
      run_to = before->items.ends[*match];
      next = *match + 1;
    } else {
      if (run_to != 0) copy_run();
      if (const Bytes* known = body != nullptr ? written_bodies.find(body) : nullptr)
        append(known->data(), known->size());
      else
        write_fresh(item, false);
    }
    index.bodies.push_back(body);
    index.ends.push_back(bytes.size() + (run_to - run_from));
  }
  if (run_to != 0) copy_run();
  return bytes;
}

void write_canonical(ValueWriter& out, const Value& value, const std::string* key) {
  const void* body = shared_body(value);
  if (body == nullptr) return write_body(out, value);
  if (const Bytes* bytes = written_bodies.find(body)) return put_written(out, *bytes);
  if (value.is_array() && value.as_array().size() >= INDEXED_FROM) {
    ItemIndex index;
    Bytes bytes = write_indexed(value.as_array(), key ? written_bodies.last_under(*key) : nullptr, index);
    const Bytes& kept = written_bodies.keep(value, body, std::move(bytes), std::move(index));
    if (key) written_bodies.written_under(*key, body);
    return put_written(out, kept);
  }
  Bytes bytes;
  {
    ValueWriter own(bytes);
    write_body(own, value);
  }
  put_written(out, written_bodies.keep(value, body, std::move(bytes)));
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
    std::vector<std::string> spelled;
    const std::vector<Entry> entries = sorted_entries(value.as_dict(), keep_all, spelled);
    result.reserve(entries.size());
    for (const Entry& entry : entries) result.append(*entry.text, canonical(*entry.value));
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
  splices.clear();
  {
    ValueWriter out(bytes, last_size);
    checksum_writer = &out;
    if (checkpoint.is_dict())
      write_dict(
          out, checkpoint.as_dict(), [](const std::string& key) { return key == "recording"; }, &RUN,
          write_run);
    else
      write_canonical(out, checkpoint);
    checksum_writer = nullptr;
  }
  last_size = bytes.size();
  Sha256 digest;
  size_t hashed = 0;
  for (const Splice& splice : splices) {
    digest.update(std::span<const uint8_t>(bytes.data() + hashed, splice.at - hashed));
    digest.update(std::span<const uint8_t>(*splice.bytes));
    hashed = splice.at;
  }
  digest.update(std::span<const uint8_t>(bytes.data() + hashed, bytes.size() - hashed));
  // The spliced bytes are let go only after they are hashed.
  written_bodies.end_pass();
  return digest.finish_hex();
}

std::string ReplayCodec::build_identity() {
  return BUILD_IDENTITY;
}

}  // namespace wf
