#include "session/replay_codec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/build_identity.h"
#include "platform/check.h"
#include "platform/digest.h"
#include "platform/id.h"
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

bool before(const Entry& a, const Entry& b) {
  return *a.text < *b.text;
}

// The text order of the keys of dictionaries with string keys only, kept per
// sequence of keys. Records of one kind repeat one sequence, and interned keys
// make equal sequences equal words: a sort is made once per kind of record,
// and finding it again reads the key words and no text. An address stands for
// its text only while no text has left the table since the orders were made.
class KeyOrders {
 public:
  void check_addresses() {
    const uint64_t removed = Id::removed_count();
    if (removed != removed_) orders_.clear(), kept_keys_ = 0;
    removed_ = removed;
  }
  // Where each entry goes, or null for a dictionary whose order is not kept.
  const std::vector<uint32_t>* of(const Dict& dict) {
    const size_t size = dict.size();
    if (size < 2 || size > KEPT_UP_TO) return nullptr;
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const auto& entry : dict) {
      if (!entry.first.is_string()) return nullptr;
      hash = (hash ^ reinterpret_cast<uintptr_t>(&entry.first.as_string())) * 0x100000001b3ULL;
    }
    auto [from, to] = orders_.equal_range(hash);
    for (auto found = from; found != to; ++found)
      if (same_keys(found->second.keys, dict)) return &found->second.order;
    if (kept_keys_ + size > KEYS_KEPT) {  // keys made of data: begin again
      orders_.clear();
      kept_keys_ = 0;
    }
    kept_keys_ += size;
    return &orders_.emplace(hash, made(dict))->second.order;
  }

 private:
  static constexpr size_t KEPT_UP_TO = 1024;
  static constexpr size_t KEYS_KEPT = size_t{1} << 16;

  struct Order {
    std::vector<const std::string*> keys;
    std::vector<uint32_t> order;
  };

  static bool same_keys(const std::vector<const std::string*>& keys, const Dict& dict) {
    if (keys.size() != dict.size()) return false;
    size_t at = 0;
    for (const auto& entry : dict)
      if (keys[at++] != &entry.first.as_string()) return false;
    return true;
  }
  static Order made(const Dict& dict) {
    Order order;
    for (const auto& entry : dict) order.keys.push_back(&entry.first.as_string());
    order.order.resize(order.keys.size());
    for (uint32_t at = 0; at < order.order.size(); ++at) order.order[at] = at;
    std::stable_sort(order.order.begin(), order.order.end(),
                     [&order](uint32_t a, uint32_t b) { return *order.keys[a] < *order.keys[b]; });
    return order;
  }

  std::unordered_multimap<uint64_t, Order> orders_;
  size_t kept_keys_ = 0;
  uint64_t removed_ = 0;
};

thread_local KeyOrders key_orders;

// The entries of a dictionary in ascending order of their key texts, those
// that skip says are left out. String keys are read in place; integer keys
// are spelled into spelled, which holds the texts as long as the entries.
template <class Skip>
std::vector<Entry> sorted_entries(const Dict& dict, Skip skip, std::vector<std::string>& spelled) {
  std::vector<Entry> entries;
  entries.reserve(dict.size());
  if (const std::vector<uint32_t>* order = key_orders.of(dict)) {
    const std::vector<Dict::Entry>& in_place = dict.entries();
    for (uint32_t at : *order) {
      const auto& [key, value] = in_place[at];
      if (!skip(key.as_string())) entries.push_back({&key.as_string(), &value});
    }
    return entries;
  }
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

// A stretch of a kept buffer. A written body's bytes are its pieces in turn,
// so one made of another's unchanged runs refers to them instead of copying.
struct Piece {
  std::shared_ptr<const Bytes> buffer;
  size_t from = 0, to = 0;
  std::span<const uint8_t> bytes() const { return {buffer->data() + from, to - from}; }
};

struct Written {
  Value held;  // the share that keeps the body as it is
  std::vector<Piece> pieces;
  size_t size = 0;
  uint64_t pass = 0;
  ItemIndex items;  // for a large array
  // The kept shared bodies written inside this one, each counted once per
  // place: a body is let go only once no kept body holds it.
  std::vector<Written*> inner;
  size_t holders = 0;
};

// The canonical bytes of shared bodies written by recent checksums, each with
// a share of its body. A shared body never changes (a write first gives the
// writer a private copy, and the share held here means it is never the last),
// so its bytes are what writing it again would give: a checkpoint that shares
// the unchanged parts of the one before costs a copy of their bytes, or for
// large ones not even that.
class WrittenBodies {
 public:
  Written* find(const void* body) {
    auto found = bodies_.find(body);
    if (found == bodies_.end()) return nullptr;
    touch(body, found->second);
    return &found->second;
  }
  // The bytes as kept, with the kept bodies written inside them: they stay in
  // place until the pass after next ends, and the inner ones while this is kept.
  Written& keep(const void* body, Written written, std::vector<Written*> inner) {
    written.inner = std::move(inner);
    for (Written* held : written.inner) ++held->holders;
    auto [at, made] = bodies_.try_emplace(body, std::move(written));
    WF_CHECK(made, "A written body kept twice");
    touch(body, at->second);
    return at->second;
  }
  // The large array last written under the key, while it is kept.
  const Written* last_under(const std::string& key) const {
    auto named = last_under_.find(key);
    if (named == last_under_.end()) return nullptr;
    auto found = bodies_.find(named->second);
    return found == bodies_.end() ? nullptr : &found->second;
  }
  void written_under(const std::string& key, const void* body) { last_under_[key] = body; }
  // Ends a checksum: bodies that neither it nor the one before wrote, and
  // that no body kept holds, are let go; and then those only they held.
  // Only those last written two passes ago can have gone since, besides
  // those their holders let go: no pass walks every kept body.
  void end_pass() {
    std::vector<const void*>& going = touched_[(pass_ + 1) % touched_.size()];  // two passes ago
    while (!going.empty()) {
      auto entry = bodies_.find(going.back());
      going.pop_back();
      if (entry == bodies_.end() || !gone(entry->second)) continue;
      for (Written* held : entry->second.inner)
        if (--held->holders == 0 && gone(*held)) going.push_back(shared_body(held->held));
      bodies_.erase(entry);
    }
    std::erase_if(last_under_, [this](const auto& named) { return !bodies_.contains(named.second); });
    ++pass_;
  }

 private:
  bool gone(const Written& written) const { return written.holders == 0 && written.pass + 1 < pass_; }
  void touch(const void* body, Written& written) {
    if (written.pass == pass_) return;
    written.pass = pass_;
    touched_[pass_ % touched_.size()].push_back(body);
  }

  std::unordered_map<const void*, Written> bodies_;
  std::unordered_map<std::string, const void*> last_under_;
  std::array<std::vector<const void*>, 3> touched_;  // the bodies each of the last passes wrote
  uint64_t pass_ = 1;
};

thread_local WrittenBodies written_bodies;

// The kept bodies met while a body is being written, for it to hold; null
// outside any.
thread_local std::vector<Written*>* met_inside = nullptr;

void met(Written* written) {
  if (met_inside != nullptr) met_inside->push_back(written);
}

// The checksum's own writer, and the large written bodies it hashes where
// they are kept instead of copying them in: each after the bytes written
// before it.
struct Splice {
  size_t at;
  const Written* written;
};
thread_local const ValueWriter* checksum_writer = nullptr;
thread_local std::vector<Splice> splices;
constexpr size_t SPLICED_FROM = 4096;

void put_pieces(ValueWriter& out, const Written& written) {
  for (const Piece& piece : written.pieces) out.encoded(piece.bytes());
}

void put_written(ValueWriter& out, const Written& written) {
  if (&out == checksum_writer && written.size >= SPLICED_FROM)
    splices.push_back({out.size(), &written});
  else
    put_pieces(out, written);
}

// Arrays of this many items keep an index of their items' bytes.
constexpr size_t INDEXED_FROM = 64;
// A body is copied into one buffer once its pieces number more than the
// square root of its size over this: each piece costs the hash a call, each
// copy all the bytes, and a pass or two adds a piece, so the two costs weigh
// even about there.
constexpr size_t BYTES_PER_PIECE_SQUARED = 200;

// Finds the items of an array among those of the array written before, in
// their order: a few past the last one found, and once a few in a row are not
// (a stretch dropped), anywhere after it.
class ItemMatcher {
 public:
  explicit ItemMatcher(const ItemIndex* before) : before_(before) {}

  std::optional<size_t> find(const void* body) {
    if (before_ == nullptr || body == nullptr) return std::nullopt;
    std::optional<size_t> found = near(body);
    if (!found && ++misses_ >= MISSES_BEFORE_ANYWHERE) found = anywhere(body);
    if (found) {
      misses_ = 0;
      next_ = *found + 1;
    }
    return found;
  }

 private:
  static constexpr size_t LOOK_AHEAD = 8;
  static constexpr size_t MISSES_BEFORE_ANYWHERE = 4;

  std::optional<size_t> near(const void* body) const {
    const size_t last = std::min(before_->bodies.size(), next_ + LOOK_AHEAD);
    for (size_t item = next_; item < last; ++item)
      if (before_->bodies[item] == body) return item;
    return std::nullopt;
  }
  std::optional<size_t> anywhere(const void* body) {
    if (!placed_) {
      placed_ = true;
      for (size_t item = 0; item < before_->bodies.size(); ++item)
        if (before_->bodies[item] != nullptr) positions_.emplace(before_->bodies[item], item);
    }
    auto found = positions_.find(body);
    if (found == positions_.end() || found->second < next_) return std::nullopt;
    return found->second;
  }

  const ItemIndex* before_;
  size_t next_ = 0, misses_ = 0;
  bool placed_ = false;
  std::unordered_map<const void*, size_t> positions_;  // made at the first look anywhere
};

// The pieces of a body being made: bytes of its own, written in one buffer,
// and stretches of kept ones. Adjoining stretches of one buffer become one piece.
class PieceList {
 public:
  PieceList() : own_(std::make_shared<Bytes>()), own_share_(own_), writer_(std::in_place, *own_) {}

  size_t size() const { return size_; }
  // Writes on the body's own bytes.
  template <class Write>
  void write(Write&& write) {
    const size_t from = writer_->size();
    write(*writer_);
    add(own_share_, from, writer_->size());
  }
  // A small body is copied in, a large one referred to.
  void append_written(const Written& written) {
    if (written.size < SPLICED_FROM)
      return write([&written](ValueWriter& out) { put_pieces(out, written); });
    for (const Piece& piece : written.pieces) add(piece.buffer, piece.from, piece.to);
  }
  // The bytes of written from offset from to offset to, read from the piece
  // at or after the last one read: stretches are taken in ascending order.
  void take(const Written& written, size_t from, size_t to) {
    if (written_ != &written) written_ = &written, at_ = 0, at_start_ = 0;
    while (from < to) {
      const Piece& piece = written.pieces[at_];
      const size_t length = piece.to - piece.from;
      if (from >= at_start_ + length) {
        at_start_ += length;
        ++at_;
        continue;
      }
      const size_t end = std::min(to, at_start_ + length);
      add(piece.buffer, piece.from + (from - at_start_), piece.from + (end - at_start_));
      from = end;
    }
  }
  // The pieces made, those of a body of many copied into one.
  std::vector<Piece> take_pieces() {
    writer_.reset();  // gives back the room not used
    if (pieces_.size() * pieces_.size() * BYTES_PER_PIECE_SQUARED > size_) {
      auto flat = std::make_shared<Bytes>();
      flat->reserve(size_);
      for (const Piece& piece : pieces_)
        flat->insert(flat->end(), piece.bytes().begin(), piece.bytes().end());
      pieces_ = {Piece{flat, 0, flat->size()}};
    }
    return std::move(pieces_);
  }

 private:
  // The buffer's share is copied only for a new piece: most stretches extend the last.
  void add(const std::shared_ptr<const Bytes>& buffer, size_t from, size_t to) {
    size_ += to - from;
    if (!pieces_.empty() && pieces_.back().buffer == buffer && pieces_.back().to == from)
      pieces_.back().to = to;
    else if (from < to)
      pieces_.push_back({buffer, from, to});
  }

  std::shared_ptr<Bytes> own_;
  std::shared_ptr<const Bytes> own_share_;
  std::optional<ValueWriter> writer_;
  std::vector<Piece> pieces_;
  size_t size_ = 0;
  const Written* written_ = nullptr;  // the body last taken from, its piece and where that starts
  size_t at_ = 0, at_start_ = 0;
};

// A large array's bytes: the runs of items it shares with the array written
// before under its key are that one's bytes, the others written as any value
// is. An item shared by both is one body, and a shared body's bytes never
// change, so the result is what writing it afresh gives.
Written write_indexed(const Value& value, const Written* before) {
  const Array& items = value.as_array();
  Written written;
  written.held = value;
  ItemIndex& index = written.items;
  PieceList pieces;
  pieces.write([&items](ValueWriter& out) { out.array(items.size()); });
  index.head = pieces.size();
  index.bodies.reserve(items.size());
  index.ends.reserve(items.size());
  ItemMatcher matcher(before != nullptr ? &before->items : nullptr);
  for (const Value& item : items) {
    const void* body = shared_body(item);
    if (const std::optional<size_t> match = matcher.find(body)) {
      pieces.take(*before, before->items.start(*match), before->items.ends[*match]);
    } else if (Written* known = body != nullptr ? written_bodies.find(body) : nullptr) {
      met(known);
      pieces.append_written(*known);
    } else {
      pieces.write([&item](ValueWriter& out) { write_canonical(out, item); });
    }
    index.bodies.push_back(body);
    index.ends.push_back(pieces.size());
  }
  written.size = pieces.size();
  written.pieces = pieces.take_pieces();
  return written;
}

void write_canonical(ValueWriter& out, const Value& value, const std::string* key) {
  const void* body = shared_body(value);
  if (body == nullptr) return write_body(out, value);
  if (Written* written = written_bodies.find(body)) {
    met(written);
    return put_written(out, *written);
  }
  const bool indexed = value.is_array() && value.as_array().size() >= INDEXED_FROM;
  std::vector<Written*> inner;
  Written written;
  std::vector<Written*>* outside = std::exchange(met_inside, &inner);
  if (indexed) {
    written = write_indexed(value, key ? written_bodies.last_under(*key) : nullptr);
    met_inside = outside;
    Written& kept = written_bodies.keep(body, std::move(written), std::move(inner));
    met(&kept);
    if (key) written_bodies.written_under(*key, body);
    return put_written(out, kept);
  }
  // Written in place and its bytes copied out: with nothing spliced into
  // them, they are all in the writer.
  const ValueWriter* splicing = std::exchange(checksum_writer, nullptr);
  const size_t from = out.size();
  write_body(out, value);
  checksum_writer = splicing;
  met_inside = outside;
  const std::span<const uint8_t> made = out.written_since(from);
  written.held = value;
  written.size = made.size();
  written.pieces.push_back({std::make_shared<const Bytes>(made.begin(), made.end()), 0, written.size});
  met(&written_bodies.keep(body, std::move(written), std::move(inner)));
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
  key_orders.check_addresses();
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
  met_inside = nullptr;
  key_orders.check_addresses();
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
    for (const Piece& piece : splice.written->pieces) digest.update(piece.bytes());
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
