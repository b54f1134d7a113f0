#include "platform/digest.h"

#include <gtest/gtest.h>

#include "support/memory_limit.h"

namespace wf {
namespace {

TEST(Sha256, KnownDigestsWholeAndInParts) {
  EXPECT_EQ(sha256_hex(std::string_view("")),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex(std::string_view("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Sha256 parts;
  parts.update(std::string_view("a"));
  parts.update(std::string_view(""));
  parts.update(std::string_view("bc"));
  EXPECT_EQ(parts.finish_hex(), sha256_hex(std::string_view("abc")));
  parts.update(std::string_view("abc"));  // reusable after finishing
  EXPECT_EQ(parts.finish_hex(), sha256_hex(std::string_view("abc")));
}

TEST(Zstd, RoundTripsAndDemandsTheExactSize) {
  Bytes data;
  for (int i = 0; i < 10000; ++i) data.push_back(static_cast<uint8_t>(i % 7));
  Bytes frame = zstd_compress(data);
  EXPECT_LT(frame.size(), data.size());
  // Kept frames (replay anchors, saves) hold their bytes, not the input's bound.
  EXPECT_EQ(frame.capacity(), frame.size());
  Bytes out;
  ASSERT_EQ(zstd_decompress_exact(frame, data.size(), out), Err::OK);
  EXPECT_EQ(out, data);
  EXPECT_EQ(zstd_decompress_exact(frame, data.size() - 1, out), Err::FILE_CORRUPT);
  EXPECT_EQ(zstd_decompress_exact(frame, data.size() + 1, out), Err::FILE_CORRUPT);
  Bytes trailing = frame;
  trailing.push_back(0);
  EXPECT_EQ(zstd_decompress_exact(trailing, data.size(), out), Err::FILE_CORRUPT);
  Bytes damaged = frame;
  damaged[damaged.size() / 2] ^= 0xff;
  Bytes ignored;
  Err err = zstd_decompress_exact(damaged, data.size(), ignored);
  if (err == Err::OK) {
    EXPECT_NE(ignored, data);  // no checksum in the frame: the caller digests the body
  }
  EXPECT_EQ(zstd_decompress_exact(Bytes{1, 2, 3}, 3, out), Err::FILE_CORRUPT);
  ASSERT_EQ(zstd_decompress_exact(zstd_compress(Bytes{}), 0, out), Err::OK);
  EXPECT_TRUE(out.empty());
  // Larger than one output chunk, and the caller's cap.
  Bytes large(5 << 20);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  frame = zstd_compress(large);
  ASSERT_EQ(zstd_decompress_exact(frame, large.size(), out), Err::OK);
  EXPECT_EQ(out, large);
  EXPECT_EQ(zstd_decompress_exact(frame, large.size(), out, large.size() - 1), Err::FILE_CORRUPT);
}

// 13 bytes declaring 128 MiB: refused at the cost of what the frame holds,
// not of what it declares. The decoder runs in a child under an address space
// limit.
TEST(Zstd, ADeclaredSizeCostsNothingUntilTheFrameYieldsIt) {
  constexpr size_t DECLARED = size_t{1} << 27;
  const Bytes frame = {0x28, 0xb5, 0x2f, 0xfd,  // magic
                       0xa0,                    // single segment, 4-byte content size
                       0x00, 0x00, 0x00, 0x08,  // content size 128 MiB
                       0x09, 0x00, 0x00,        // last block, raw, 1 byte
                       0x2a};
  Bytes out;
  EXPECT_EQ(zstd_decompress_exact(frame, DECLARED, out, 1 << 20), Err::FILE_CORRUPT);  // beyond the cap
  if (!MEMORY_LIMIT_AVAILABLE) GTEST_SKIP() << "no address space limit under the sanitizer";
  LimitedRun run = run_with_memory_headroom(64 << 20, [&] {
    Bytes decoded;
    return zstd_decompress_exact(frame, DECLARED, decoded) == Err::FILE_CORRUPT;
  });
  EXPECT_EQ(run, LimitedRun::PASSED);
}

}  // namespace
}  // namespace wf
