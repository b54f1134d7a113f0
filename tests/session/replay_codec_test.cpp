#include "session/replay_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/build_identity.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/id.h"
#include "platform/identity_digest.h"
#include "platform/printf_format.h"
#include "platform/rng.h"
#include "platform/value_codec.h"
#include "support/round_trip.h"
#include "test_dir.h"

namespace wf {
namespace {

Value rival_record() {
  return Value(Dict{{"seed", 9},
                    {"duel", false},
                    {"target", 4},
                    {"opening", Dict{{"x", 1}}},
                    {"checkpoint", Dict{{"run", Dict{}}}},
                    {"commands", Array{Dict{{"op", "advance"}}}},
                    {"recent", Array{}},
                    {"infinity_notice", true}});
}

Value sample_checkpoint() {
  return Value(
      Dict{{"schema_version", 41},
           {"run", Dict{{"completed_steps", 3}, {"gold", 3.0}, {"rival", rival_record()}, {7, "seven"}}},
           {"rng", "123"}});
}

TEST(ReplayChecksum, IgnoresKeyOrderRecordingAndRivalCatchUpButNotNumberTypes) {
  const Value base = sample_checkpoint();
  const std::string sum = ReplayCodec::checksum(base);
  EXPECT_EQ(sum.size(), 64u);

  Value reordered(
      Dict{{"rng", "123"},
           {"run", Dict{{"rival", rival_record()}, {"7", "seven"}, {"gold", 3.0}, {"completed_steps", 3}}},
           {"schema_version", 41}});
  EXPECT_EQ(ReplayCodec::checksum(reordered), sum) << "key order and integer against text keys";

  using Edit = std::function<void(Value&)>;
  const std::vector<std::tuple<const char*, Edit, bool>> cases = {
      {"recording",
       [](Value& c) {
         c.as_dict().set("recording", Dict{{"id", "x"}});
       },
       true},
      {"rival target", [](Value& c) { c["run"]["rival"].as_dict().set("target", 99); }, true},
      {"rival commands", [](Value& c) { c["run"]["rival"]["commands"].as_array().push_back(1); }, true},
      {"rival checkpoint", [](Value& c) { c["run"]["rival"].as_dict().set("checkpoint", Dict{}); }, true},
      {"rival seed", [](Value& c) { c["run"]["rival"].as_dict().set("seed", 10); }, false},
      {"an integer for a real", [](Value& c) { c["run"].as_dict().set("gold", 3); }, false},
      {"a deeper recording key", [](Value& c) { c["run"].as_dict().set("recording", 1); }, false},
      {"steps", [](Value& c) { c["run"].as_dict().set("completed_steps", 4); }, false},
  };
  for (const auto& [name, edit, same] : cases) {
    SCOPED_TRACE(name);
    Value changed = base;
    edit(changed);
    const Value before = changed;
    EXPECT_EQ(ReplayCodec::checksum(changed) == sum, same);
    EXPECT_TRUE(identical(changed, before)) << "the argument is left as it was";
  }
}

TEST(ReplayChecksum, IsTheDigestOfTheCanonicalFormsEncoding) {
  Value plain(
      Dict{{"b", Array{Dict{{"z", 1}, {"a", 2.5}}, Bytes{1, 2}}}, {"a", nullptr}, {10, true}, {2, "x"}});
  const Value canonical = ReplayCodec::canonical(plain);
  EXPECT_EQ(keys_of(canonical), (std::vector<std::string>{"10", "2", "a", "b"}));
  EXPECT_TRUE(canonical.as_dict().begin()->first.is_string());
  EXPECT_EQ(ReplayCodec::checksum(plain), sha256_hex(std::span<const uint8_t>(encode_value(canonical))));
  EXPECT_EQ(ReplayCodec::checksum(Value(Dict{})).size(), 64u);
  EXPECT_EQ(ReplayCodec::build_identity(), BUILD_IDENTITY);
}

// Shared bodies are written once and their bytes kept for the next sums, and
// large ones hashed where they are kept: checkpoints that share parts, replace
// them or drop them sum as their unshared copies do.
TEST(ReplayChecksum, SharedPartsSumAsTheirUnsharedCopies) {
  auto shared = [](Value value) {
    value.share();
    return value;
  };
  auto rows = [](int count, int seed) {
    Array items;
    for (int i = 0; i < count; ++i) items.push_back(Dict{{"z", i}, {"a", seed}});
    return Value(std::move(items));
  };
  const Value small = shared(Value(Dict{{"b", 2}, {"a", 1}}));
  const Value large = shared(rows(800, 1));  // more bytes than a copy is worth
  Array records;
  for (int i = 0; i < 20; ++i) records.push_back(shared(Value(Dict{{"uid", i}, {"count", i * 2}})));
  auto checkpoint = [](const Value& part, const Value& list, const Array& records) {
    Value run(Dict{{"part", part}, {"list", list}, {"records", Value(records)}, {"again", part}});
    return Value(Dict{{"run", std::move(run)}, {"rng", "1"}});
  };
  const std::string first = ReplayCodec::checksum(checkpoint(small, large, records));
  EXPECT_EQ(first, ReplayCodec::checksum(ReplayCodec::canonical(checkpoint(small, large, records))));
  EXPECT_EQ(ReplayCodec::checksum(checkpoint(small, large, records)), first);

  Array changed = records;
  changed[7] = shared(Value(Dict{{"uid", 7}, {"count", 99}}));
  const std::vector<std::pair<const char*, Value>> cases = {
      {"a record replaced", checkpoint(small, large, changed)},
      {"a large part replaced", checkpoint(small, shared(rows(800, 2)), records)},
      {"a large part no longer shared", checkpoint(small, rows(800, 1), records)},
      {"a part dropped", checkpoint(Value(), large, records)},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    const std::string sum = ReplayCodec::checksum(value);
    EXPECT_EQ(sum, ReplayCodec::checksum(ReplayCodec::canonical(value)));
    EXPECT_EQ(sum == first, std::string_view(name) == "a large part no longer shared");
  }
}

// A record of a late run's long list: shared, as the engine's are.
Value shared_record(int uid, int count, size_t name_length = 40) {
  Value value(Dict{{"uid", uid}, {"count", count}, {"name", std::string(name_length, 'r')}});
  value.share();
  return value;
}

// The canonical form made afresh, every dictionary's keys sorted by their
// texts: what the checksum's kept key orders are held against.
Value sorted_afresh(const Value& value) {
  if (value.is_array()) {
    Array items;
    for (const Value& item : value.as_array()) items.push_back(sorted_afresh(item));
    return Value(std::move(items));
  }
  if (!value.is_dict()) return value;
  std::vector<std::pair<std::string, const Value*>> entries;
  for (const auto& [key, item] : value.as_dict()) entries.emplace_back(key.text(), &item);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Dict sorted;
  for (const auto& [text, item] : entries) sorted.append(text, sorted_afresh(*item));
  return Value(std::move(sorted));
}

std::string plain_sum(const Value& checkpoint) {
  return sha256_hex(std::span<const uint8_t>(encode_value(sorted_afresh(checkpoint))));
}

// The sums of a run that changes between checkpoints as a late run does: a
// long list of shared records, most of them kept from one checkpoint to the
// next, beside small fields. Each is the plain digest of the canonical bytes.
TEST(ReplayChecksum, ConsecutiveCheckpointsSumAsThePlainDigestOfTheirBytes) {
  std::vector<Value> records;
  for (int i = 0; i < 300; ++i) records.push_back(shared_record(i, 0));
  std::string rng = "1";
  int64_t steps = 0;
  bool list_shared = true;
  std::string list_key = "instances";
  Value list;  // the shared list, made again only when the records change
  auto remake = [&] {
    list = Value(Array(records.begin(), records.end()));
    if (list_shared) list.share();
  };
  remake();
  auto checkpoint = [&] {
    Value run(Dict{{"actors", Array{Dict{{"hp", 80.0 - static_cast<double>(steps)}}}},
                   {"completed_steps", steps},
                   {list_key, list},
                   {"zones", Array{"glade"}}});
    return Value(Dict{{"rng_state", rng}, {"run", std::move(run)}, {"schema_version", 41}});
  };

  using Edit = std::function<void()>;
  const std::vector<std::tuple<const char*, Edit, bool>> steps_taken = {
      {"nothing", [] {}, false},
      {"the start", [&] { rng = "2"; }, false},
      {"a step, the list kept", [&] { ++steps; }, false},
      {"a record in the middle", [&] { records[150] = shared_record(150, 1); }, true},
      {"the first and the last records",
       [&] { records.front() = shared_record(0, 2), records.back() = shared_record(299, 2); }, true},
      {"a record added at the end", [&] { records.push_back(shared_record(300, 0)); }, true},
      {"one dropped", [&] { records.erase(records.begin() + 20); }, true},
      {"many dropped together", [&] { records.erase(records.begin() + 40, records.begin() + 70); }, true},
      {"one put in", [&] { records.insert(records.begin() + 5, shared_record(1000, 0)); }, true},
      {"turned around", [&] { std::reverse(records.begin(), records.end()); }, true},
      {"one listed twice", [&] { records[10] = records[11]; }, true},
      {"every other record",
       [&] {
         for (size_t i = 0; i < records.size(); i += 2) records[i] = shared_record(static_cast<int>(i), 3);
       },
       true},
      {"a large record put in", [&] { records.insert(records.begin() + 100, shared_record(5000, 0, 5000)); },
       true},
      {"a record beside it", [&] { records[101] = shared_record(101, 4); }, true},
      {"a record no longer shared",
       [&] {
         records[30] = Value(Dict{{"uid", 30}, {"count", 9}});
       },
       true},
      {"shrunk to a short list", [&] { records.resize(10); }, true},
      {"grown again from new records",
       [&] {
         for (int i = 0; i < 200; ++i) records.push_back(shared_record(2000 + i, 0));
       },
       true},
      {"the list no longer shared", [&] { list_shared = false; }, true},
      {"shared again", [&] { list_shared = true; }, true},
      {"under another key", [&] { list_key = "carried"; }, false},
      {"emptied", [&] { records.clear(); }, true},
  };
  for (const auto& [name, edit, list_made_again] : steps_taken) {
    SCOPED_TRACE(name);
    edit();
    if (list_made_again) remake();
    const Value now = checkpoint();
    const std::string plain = plain_sum(now);
    EXPECT_EQ(ReplayCodec::checksum(now), plain);
    EXPECT_EQ(ReplayCodec::checksum(now), plain) << "summed again";
  }
}

// Many checkpoints, each a few records changed, put in or dropped at random
// places: the sums stay the plain digests however the list's bytes are made
// of earlier ones.
TEST(ReplayChecksum, ManyCheckpointsOfFewChangesSumAsThePlainDigest) {
  std::vector<Value> records;
  for (int i = 0; i < 400; ++i) records.push_back(shared_record(i, 0));
  Rng rng(5);
  for (int pass = 0; pass < 300; ++pass) {
    for (int64_t changes = rng.random_int(1, 3); changes > 0; --changes) {
      const size_t at = rng.random_index(records.size());
      switch (rng.random_int(0, 5)) {
        case 0:
          records.insert(records.begin() + static_cast<ptrdiff_t>(at), shared_record(-pass, 1));
          break;
        case 1:
          records.erase(records.begin() + static_cast<ptrdiff_t>(at));
          break;
        default:
          records[at] = shared_record(static_cast<int>(at), pass);
      }
    }
    Value list(Array(records.begin(), records.end()));
    list.share();
    const Value checkpoint(Dict{{"rng_state", pass}, {"run", Dict{{"instances", std::move(list)}}}});
    ASSERT_EQ(ReplayCodec::checksum(checkpoint), plain_sum(checkpoint)) << "checkpoint " << pass;
  }
}

// A part left as it was is hashed from its kept bytes without reaching the
// bodies inside it, however many sums pass: those stay kept while it is,
// whether the part is then made again around them, dropped, or comes back
// after they were let go.
TEST(ReplayChecksum, BodiesInsideAnUnchangedPartSumAsTheirCopiesWhenItChanges) {
  auto shared = [](Value value) {
    value.share();
    return value;
  };
  Array records;
  for (int i = 0; i < 100; ++i) records.push_back(shared_record(i, 0));
  const Value list = shared(Value(Array(records.begin(), records.end())));
  const Value small = shared(Value(Dict{{"b", 2}, {"a", 1}}));
  auto part = [&](int count, const Value& list_now) {
    return shared(Value(Dict{{"count", count}, {"list", list_now}, {"small", small}}));
  };
  auto checkpoint = [](int pass, const Value& events) {
    return Value(Dict{{"rng_state", pass}, {"run", Dict{{"events", events}}}});
  };
  int pass = 0;
  auto sums_as_plain = [&](const Value& events) {
    const Value now = checkpoint(++pass, events);
    EXPECT_EQ(ReplayCodec::checksum(now), plain_sum(now)) << "checkpoint " << pass;
  };
  const Value first = part(1, list);
  for (int i = 0; i < 6; ++i) sums_as_plain(first);
  records[50] = shared_record(50, 1);
  const std::vector<std::pair<const char*, Value>> cases = {
      {"made again around them", part(2, list)},
      {"and kept again", part(3, list)},
      {"a record of the list changed", part(3, shared(Value(Array(records.begin(), records.end()))))},
      {"dropped", Value()},
      {"still dropped", Value()},
      {"still dropped", Value()},
      {"back", part(4, list)},
  };
  for (const auto& [name, events] : cases) {
    SCOPED_TRACE(name);
    for (int i = 0; i < 3; ++i) sums_as_plain(events);
  }
}

Value records_of(const std::vector<std::string>& keys, int count, int seed) {
  Array records;
  for (int i = 0; i < count; ++i) {
    Dict record;
    for (size_t at = 0; at < keys.size(); ++at) record.append(keys[at], i * seed + static_cast<int>(at));
    records.push_back(Value(std::move(record)));
  }
  return Value(std::move(records));
}

// The checksum sorts the keys of a kind of record once and keeps the order
// by the sequence of its interned keys: every way a sequence may come again,
// or look as if it did, sums as a fresh sort.
TEST(ReplayChecksum, KeptKeyOrdersSumAsAFreshSort) {
  const std::vector<std::string> kind = {"uid", "definition_id", "owner", "location", "quantity", "equipped"};
  const std::vector<std::string> reordered(kind.rbegin(), kind.rend());
  Dict wide;  // more keys than an order is kept for
  for (int i = 1500; i > 0; --i) wide.append(printf_format("k%04d", i * 7 % 1501), i);
  Array of_data;  // keys made of data, beyond what the kept orders hold
  for (int i = 0; i < 3000; ++i) {
    Dict record;
    for (int key = 30; key > 0; --key) record.append(printf_format("data.%d.%d", i, key), key);
    of_data.push_back(Value(std::move(record)));
  }
  const std::vector<std::pair<const char*, Value>> cases = {
      {"records of one kind", records_of(kind, 50, 1)},
      {"the same kind again, other values", records_of(kind, 50, 3)},
      {"its keys in another order", records_of(reordered, 50, 1)},
      {"one key fewer", records_of({kind.begin(), kind.end() - 1}, 5, 2)},
      {"integer keys beside texts", Value(Dict{{10, 1}, {2, 2}, {"b", 3}, {"a", 4}})},
      {"a wide dictionary", Value(wide)},
      {"keys made of data", Value(of_data)},
      {"the first kind after those", records_of(kind, 5, 4)},
  };
  for (const auto& [name, part] : cases) {
    SCOPED_TRACE(name);
    const Value checkpoint(Dict{{"run", Dict{{"records", part}, {"steps", 1}}}, {"rng", "7"}});
    EXPECT_EQ(ReplayCodec::checksum(checkpoint), plain_sum(checkpoint));
    EXPECT_EQ(ReplayCodec::checksum(checkpoint), plain_sum(checkpoint)) << "summed again";
  }

  // Texts a file brought leave the table when its load fails; new texts may
  // then take their addresses, in another order of texts.
  auto file_keys = [](const char* prefix, bool descending) {
    Dict record;
    for (int i = 0; i < 20; ++i)
      record.append(Id::from_file(printf_format("%s.%02d", prefix, descending ? 19 - i : i)), i);
    return Value(Dict{{"run", Value(std::move(record))}});
  };
  {
    ProvisionalIds failed;
    const Value checkpoint = file_keys("codec.dropped", true);
    EXPECT_EQ(ReplayCodec::checksum(checkpoint), plain_sum(checkpoint));
  }
  const Value after = file_keys("codec.brought", false);
  EXPECT_EQ(ReplayCodec::checksum(after), plain_sum(after));
}

void write_text(const std::string& path, const std::string& text) {
  ASSERT_EQ(make_directories(parent_directory(path)), Err::OK);
  std::ofstream(path, std::ios::binary) << text;
}

TEST(BuildIdentity, HashesTheVersionToolchainThenSortedPathsAndContentsWithNothingBetween) {
  TestDir dir;
  write_text(dir.file("src/engine/b.cpp"), "B");
  write_text(dir.file("src/a.h"), "A");
  write_text(dir.file("src/platform/rng.cpp"), "R");
  write_text(dir.file("content/catalog.json"), "{}");
  write_text(dir.file("content/text.md"), "M");
  auto identity = [&](int64_t version = 256, const std::string& toolchain = "GNU 12") {
    std::string out;
    EXPECT_EQ(identity_digest(dir.path(), version, toolchain, out), Err::OK);
    return out;
  };
  const std::string expected = sha256_hex(std::string_view(
      "256GNU 12content/catalog.json{}content/text.mdMsrc/a.hAsrc/engine/b.cppBsrc/platform/rng.cppR"));
  EXPECT_EQ(identity(), expected);

  // Files that are not counted.
  write_text(dir.file("assets/icon.json"), "[]");
  write_text(dir.file("ui/screens/map.cpp"), "U");
  write_text(dir.file("src/notes.txt"), "T");
  write_text(dir.file("content/art.png"), "I");
  EXPECT_EQ(identity(), expected);

  EXPECT_NE(identity(257), expected);
  EXPECT_NE(identity(256, "GNU 13"), expected);
  // The generator and the value codec decide checksums too.
  write_text(dir.file("src/platform/rng.cpp"), "R2");
  EXPECT_NE(identity(), expected);
  write_text(dir.file("src/platform/rng.cpp"), "R");
  write_text(dir.file("src/a.h"), "A2");
  EXPECT_NE(identity(), expected);
  write_text(dir.file("src/a.h"), "A");
  write_text(dir.file("content/new.md"), "");
  EXPECT_NE(identity(), expected) << "an added empty file still counts by its path";
  ASSERT_EQ(remove_file(dir.file("content/new.md")), Err::OK);
  ASSERT_EQ(remove_file(dir.file("content/text.md")), Err::OK);
  EXPECT_NE(identity(), expected);
}

}  // namespace
}  // namespace wf
