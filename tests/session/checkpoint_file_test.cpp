/*
 * Drives the save code against real files in a temporary directory and judges it by the error code
 * and the content that come back. Saves go in through CheckpointFile::write, or are put together
 * by hand from an encoded header and body where the writer would never produce them, and are read
 * back whole or by header alone. A callback passed to the writer makes a chosen replacement step
 * fail. The last test covers CheckpointFileWriter, which stores plain JSON and has its own
 * refusals.
 */
#include "session/checkpoint_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/digest.h"
#include "platform/value_codec.h"
#include "session/result_error.h"
#include "support/memory_limit.h"
#include "support/round_trip.h"
#include "test_dir.h"

namespace wf {
namespace {

// The name is what later checks read back to learn which write a file holds; the other fields mix
// an integer, a real and a list with a null.
Value checkpoint_named(const std::string& name) {
  return Value(Dict{{"name", name}, {"steps", 3}, {"ratio", 3.0}, {"list", Array{1, "a", nullptr}}});
}

Dict metadata_named(const std::string& name) {
  return Dict{{"character", name}, {"level", 2}};
}

// Goes around CheckpointFile, so no backup or temporary file arises, and truncates, so each call
// replaces the whole file. The directory must exist already.
void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
// function that returns one.
Bytes read_bytes(const std::string& path) {
  Bytes bytes;
  EXPECT_EQ(read_file(path, bytes), Err::OK);
  return bytes;
}

// A file of a header and a body as given, for headers the writer never makes.
void write_crafted(const std::string& path, const Value& header, const Value& body) {
  Bytes content;
  append_stored_value(header, content);
  append_stored_value(body, content);
  write_bytes(path, content);
}

// The digest covers the body as stored, that is the compressed bytes, while raw_size is the length
// before compression. Taking the size separately lets a case falsify it under a matching digest.
Dict sound_header(const Bytes& body, int64_t raw_size) {
  return Dict{
      {"format", 3}, {"metadata", Dict{}}, {"raw_size", raw_size}, {"digest", sha256_hex(std::span(body))}};
}

TEST(CheckpointFile, RoundTripKeepsTypesAndKeyOrder) {
  TestDir dir;
  const std::string path = dir.file("nested/dir/slot-0.save");
  // The keys are deliberately unsorted, 1.0 would equal an integer if its type were lost, and 7 is
  // an integer key among strings.
  Dict checkpoint{
      {"z", 1}, {"a", 1.0}, {7, "int key"}, {"bytes", Bytes{0, 255}}, {"nested", Dict{{"b", true}}}};
  ASSERT_EQ(CheckpointFile::write(path, metadata_named("甲"), Value(checkpoint)), Err::OK);

  Dict read = CheckpointFile::read(path);
  ASSERT_EQ(error_of(read), Err::OK);
  EXPECT_TRUE(identical(read.at("checkpoint"), Value(checkpoint)));
  const Dict& header = read.at("header").as_dict();
  EXPECT_EQ(header.at("format").as_int(), 3);
  EXPECT_TRUE(identical(header.at("metadata"), Value(metadata_named("甲"))));
  // raw_size counts the encoded bytes before compression, so encoding the same value again gives
  // the expected number.
  EXPECT_EQ(header.at("raw_size").as_int(), static_cast<int64_t>(encode_value(Value(checkpoint)).size()));
  EXPECT_EQ(keys_of(read.at("checkpoint")), (std::vector<std::string>{"z", "a", "7", "bytes", "nested"}));
  EXPECT_TRUE(read.at("checkpoint")["a"].is_real());

  // An empty checkpoint still has a positive raw size.
  ASSERT_EQ(CheckpointFile::write(path, {}, Value(Dict{})), Err::OK);
  read = CheckpointFile::read(path);
  ASSERT_EQ(error_of(read), Err::OK);
  EXPECT_TRUE(read.at("checkpoint").as_dict().empty());
  EXPECT_GT(read.at("header")["raw_size"].as_int(), 0);
}

TEST(CheckpointFile, KeepsOneBackupGenerationAndLeavesAnOldBackupOnFirstWrite) {
  TestDir dir;
  const std::string path = dir.file("slot-1.save");
  // A backup is planted with no save beside it. The first write has nothing to back up, so it must
  // not touch these three bytes.
  write_bytes(path + ".bak", Bytes{'o', 'l', 'd'});
  ASSERT_EQ(CheckpointFile::write(path, metadata_named("A"), checkpoint_named("A")), Err::OK);
  EXPECT_EQ(read_bytes(path + ".bak"), (Bytes{'o', 'l', 'd'}));

  // After this write the save is B and the backup A; after the next the save is C and the backup
  // B, and A is gone.
  ASSERT_EQ(CheckpointFile::write(path, metadata_named("B"), checkpoint_named("B")), Err::OK);
  ASSERT_EQ(CheckpointFile::write(path, metadata_named("C"), checkpoint_named("C")), Err::OK);
  EXPECT_EQ(CheckpointFile::read(path).at("checkpoint")["name"].as_string(), "C");
  EXPECT_EQ(CheckpointFile::read(path + ".bak").at("checkpoint")["name"].as_string(), "B");
  EXPECT_FALSE(file_exists(path + ".tmp"));
}

TEST(CheckpointFile, AFailedReplacementLeavesTheOldSaveOrTheNewOne) {
  for (ReplaceStep failing :
       {ReplaceStep::MAKE_DIRECTORY, ReplaceStep::OPEN_TMP, ReplaceStep::WRITE_TMP, ReplaceStep::SYNC_TMP,
        ReplaceStep::REMOVE_BAK, ReplaceStep::BACKUP, ReplaceStep::INSTALL}) {
    SCOPED_TRACE(static_cast<int>(failing));
    TestDir dir;
    const std::string path = dir.file("resume.save");
    // Two writes come first so that both a save and a backup exist, which gives the steps that
    // remove and make the backup something to work on.
    ASSERT_EQ(CheckpointFile::write(path, metadata_named("A"), checkpoint_named("A")), Err::OK);
    ASSERT_EQ(CheckpointFile::write(path, metadata_named("B"), checkpoint_named("B")), Err::OK);
    // The callback is asked about the steps by name and answers true for the one that is to fail.
    Err err = CheckpointFile::write(path, metadata_named("C"), checkpoint_named("C"),
                                    [&](ReplaceStep step) { return step == failing; });
    EXPECT_NE(err, Err::OK);
    Dict read = CheckpointFile::read(path);
    ASSERT_EQ(error_of(read), Err::OK);
    // The result must be B whichever step failed, the backup and install steps included: neither A
    // from the backup nor an unreadable path.
    EXPECT_EQ(read.at("checkpoint")["name"].as_string(), "B");
  }
}

TEST(CheckpointFile, RefusesForeignAndDamagedFilesWithTheirCodes) {
  TestDir dir;
  const std::string path = dir.file("x.save");
  const Bytes raw = encode_value(checkpoint_named("A"));
  const Bytes body = zstd_compress(raw);
  const int64_t size = static_cast<int64_t>(raw.size());
  // Builds a fresh sound header and changes one key, so a case can fail for one reason only. A
  // null value erases the key instead of storing a null.
  auto with = [&](const std::string& key, Value value) {
    Dict header = sound_header(body, size);
    if (value.is_null())
      header.erase(key);
    else
      header.set(key, std::move(value));
    return Value(std::move(header));
  };
  struct Case {
    const char* name;
    Value header;
    Err header_error;
  };
  // A format that is absent, different or not an integer means a foreign file. A header that is no
  // dictionary, or a known format with a bad field, means a damaged one.
  const Case cases[] = {
      {"format 2", with("format", 2), Err::FILE_UNRECOGNIZED},
      {"no format", with("format", nullptr), Err::FILE_UNRECOGNIZED},
      {"format as a real", with("format", 3.0), Err::FILE_UNRECOGNIZED},
      {"a list", Value(Array{1, 2}), Err::FILE_CORRUPT},
      {"metadata a list", with("metadata", Array{}), Err::FILE_CORRUPT},
      {"digest a number", with("digest", 5), Err::FILE_CORRUPT},
      {"raw size zero", with("raw_size", 0), Err::FILE_CORRUPT},
      {"raw size a real", with("raw_size", 10.0), Err::FILE_CORRUPT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_crafted(path, c.header, Value(body));
    // Both entry points must give the same code, since a bad header stops a full read as well.
    EXPECT_EQ(error_of(CheckpointFile::header(path)), c.header_error);
    EXPECT_EQ(error_of(CheckpointFile::read(path)), c.header_error);
  }

  // Bodies behind a sound header: the header reads, the whole file does not.
  Bytes flipped = body;
  flipped[flipped.size() / 2] ^= 0x40;
  // Each pair is a header and the body stored behind it. The header fields have the right types,
  // so the fault shows only when the body is examined; in the second case the digest matches and
  // raw_size is one byte too large.
  const Value bodies[][2] = {
      {Value(sound_header(flipped, size)), Value(Bytes{1, 2, 3})},  // digest mismatch
      {Value(sound_header(body, size + 1)), Value(body)},           // size unequal to the frame's
      {Value(sound_header(body, int64_t{1} << 40)), Value(body)},   // size above the cap
      {Value(sound_header(body, size)), Value("not bytes")},        // body of another type
      {Value(sound_header(zstd_compress(encode_value(Value(Array{1}))),
                          static_cast<int64_t>(encode_value(Value(Array{1})).size()))),
       Value(zstd_compress(encode_value(Value(Array{1}))))},  // checkpoint not a dictionary
  };
  for (const auto& [header, content] : bodies) {
    write_crafted(path, header, content);
    // header() accepts even a raw_size of 1 << 40, about 1.1e12 bytes, so the cap and the digest
    // are checks of read() alone.
    EXPECT_EQ(error_of(CheckpointFile::header(path)), Err::OK);
    EXPECT_EQ(error_of(CheckpointFile::read(path)), Err::FILE_CORRUPT);
  }

  // One flipped byte of a written body: the metadata still shows.
  ASSERT_EQ(CheckpointFile::write(path, metadata_named("A"), checkpoint_named("A")), Err::OK);
  Bytes file = read_bytes(path);
  // The body is stored last, so the third byte from the end lies in it and the header in front
  // stays whole.
  file[file.size() - 3] ^= 0x01;
  write_bytes(path, file);
  Dict header = CheckpointFile::header(path);
  ASSERT_EQ(error_of(header), Err::OK);
  EXPECT_EQ(header.at("header")["metadata"]["character"].as_string(), "A");
  EXPECT_EQ(error_of(CheckpointFile::read(path)), Err::FILE_CORRUPT);

  // Empty, cut short and foreign files; a missing one.
  for (const Bytes& bytes :
       {Bytes{}, Bytes(file.begin(), file.begin() + 10), Bytes{0xff, 0xff, 0xff, 0x7f, 1}}) {
    write_bytes(path, bytes);
    EXPECT_EQ(error_of(CheckpointFile::header(path)), Err::FILE_CORRUPT);
    EXPECT_EQ(error_of(CheckpointFile::read(path)), Err::FILE_CORRUPT);
  }
  // A missing file has a code of its own, apart from an empty one, which counts as damaged above.
  EXPECT_EQ(error_of(CheckpointFile::read(dir.file("none.save"))), Err::FILE_NOT_FOUND);
}

// A frame of a few kilobytes over a run of twenty million nulls (some 800 MB
// decoded) is refused for what its bytes allow, before it is decompressed:
// in a child under an address space limit far below that.
TEST(CheckpointFile, ABodyMayNotDecodeIntoMoreThanItsBytesAllow) {
  constexpr uint32_t COUNT = 20'000'000;
  // The count is written most significant byte first: 20,000,000 is 0x01312d00, giving 0x01, 0x31,
  // 0x2d, 0x00. One byte per null follows, so raw is 20,000,010 bytes long.
  Bytes raw = {0xa1,
               0x63,
               'r',
               'u',
               'n',
               0x9a,
               uint8_t(COUNT >> 24),
               uint8_t(COUNT >> 16),
               uint8_t(COUNT >> 8),
               uint8_t(COUNT)};
  raw.resize(raw.size() + COUNT, 0xf6);
  const Bytes body = zstd_compress(raw);
  // The precondition of the test: if the body compressed less well, its size times DECODED_GROWTH
  // would permit the decoding and the refusal below would prove nothing.
  ASSERT_LT(body.size() * DECODED_GROWTH, raw.size());
  TestDir dir;
  const std::string path = dir.file("bomb.save");
  // The digest and raw_size are both true, so neither of those checks can be what refuses the
  // file.
  write_crafted(path, Value(sound_header(body, static_cast<int64_t>(raw.size()))), Value(body));
  // Checked once without a limit, so the refusal is tested even in builds that skip the rest.
  EXPECT_EQ(error_of(CheckpointFile::read(path)), Err::FILE_CORRUPT);
  if (!MEMORY_LIMIT_AVAILABLE) GTEST_SKIP() << "no address space limit under the sanitizer";
  // 128 << 20 is 134,217,728 bytes: room for the 20 MB of raw bytes, but not for the values they
  // would decode into.
  LimitedRun run = run_with_memory_headroom(
      128 << 20, [&] { return error_of(CheckpointFile::read(path)) == Err::FILE_CORRUPT; });
  EXPECT_EQ(run, LimitedRun::PASSED);
}

// Written fine, it would read as damaged: it is refused, and the old save stays.
TEST(CheckpointFile, ACheckpointNestedDeeperThanAReaderTakesIsNotWritten) {
  TestDir dir;
  const std::string path = dir.file("deep.save");
  ASSERT_EQ(CheckpointFile::write(path, metadata_named("A"), checkpoint_named("A")), Err::OK);
  Value deep = 1;
  // Puts MAX_DECODE_DEPTH arrays around the number. The dictionary passed to write adds one more
  // container, which takes the nesting past the limit.
  for (int i = 0; i < MAX_DECODE_DEPTH; ++i) deep = Array{std::move(deep)};
  EXPECT_EQ(CheckpointFile::write(path, metadata_named("B"), Value(Dict{{"progress", deep}})),
            Err::INVALID_DATA);
  EXPECT_EQ(CheckpointFile::read(path).at("checkpoint")["name"].as_string(), "A");
}

TEST(CheckpointFileWriter, WritesTabIndentedJsonAndReadsObjectsOnly) {
  TestDir dir;
  const std::string path = dir.file("old.json");
  // An empty checkpoint is refused before a file is created, whereas CheckpointFile stores one.
  EXPECT_EQ(CheckpointFileWriter::write(path, Value(Dict{})), Err::BUSY);
  EXPECT_FALSE(file_exists(path));
  // The missing directory is not created here, unlike the nested path in the first CheckpointFile
  // test.
  EXPECT_NE(CheckpointFileWriter::write(dir.file("missing/old.json"), checkpoint_named("A")), Err::OK);

  ASSERT_EQ(CheckpointFileWriter::write(path, checkpoint_named("A")), Err::OK);
  std::string text;
  ASSERT_EQ(read_text_file(path, text), Err::OK);
  // A line break, one tab and the quoted key together pin the indentation of the top level.
  EXPECT_NE(text.find("\n\t\"name\""), std::string::npos);
  Dict read = CheckpointFileWriter::read(path);
  ASSERT_EQ(error_of(read), Err::OK);
  EXPECT_EQ(read.at("checkpoint")["name"].as_string(), "A");

  EXPECT_EQ(CheckpointFileWriter::read(dir.file("none.json")).at("message").as_string(), "Save not found");
  // Valid JSON that is not an object and text that does not parse share one code and one message.
  for (const char* content : {"[1, 2]", "{broken"}) {
    write_bytes(path, Bytes(content, content + std::strlen(content)));
    Dict bad = CheckpointFileWriter::read(path);
    EXPECT_EQ(error_of(bad), Err::PARSE_ERROR);
    EXPECT_EQ(bad.at("message").as_string(), "Invalid save JSON");
  }
}

}  // namespace
}  // namespace wf
