// Checkpoint path after every command: encode, SHA-256, Zstandard; and back.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/digest.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

// About 1 MB encoded: instances with progress dictionaries, like a late run.
Value late_run_record() {
  // The fields cycle with different periods, so neighbouring instances differ while the keys
  // repeat. Instance 7 is owned by the enemy, at location 3, with quantity 2, 7 stacks and a
  // charge of 0.25 * 7 = 1.75. Integers, fractions, booleans, nested arrays and non-ASCII text all
  // occur.
  Array instances;
  for (int i = 0; i < 4200; ++i) {
    instances.push_back(
        Dict{{"uid", fmt::format("i{:08d}", i)},
             {"definition_id", fmt::format("T{:03d}", i % 300)},
             {"owner", i % 2 == 0 ? "player" : "enemy"},
             {"location", i % 4},
             {"quantity", 1 + i % 3},
             {"equipped", i % 5 == 0},
             {"progress", Dict{{"stacks", i % 9}, {"charge", 0.25 * (i % 8)}, {"seen", Array{1, 2, 3}}}},
             {"terms", Array{Dict{{"target", "damage"}, {"op", 1}, {"amount", 1.5 + i}},
                             Dict{{"target", "armor"}, {"op", 0}, {"amount", i}}}},
             {"note", "旅途中获得的天赋，层数随步数增长"}});
  }
  return Dict{
      {"schema_version", 1}, {"rng_state", "-1234567890123"}, {"run", Dict{{"instances", instances}}}};
}

// Built at the first call and then shared, so every benchmark in the file works on the same data.
const Value& record() {
  static const Value value = late_run_record();
  return value;
}

void BM_Encode(benchmark::State& state) {
  // Declared outside the loop so that the last encoding is still there when the size and
  // throughput are reported.
  Bytes out;
  for (auto _ : state) {
    out.clear();
    encode_value(record(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

void BM_Sha256(benchmark::State& state) {
  // Encoded before the loop, so the rate covers the digest alone.
  Bytes raw = encode_value(record());
  for (auto _ : state) benchmark::DoNotOptimize(sha256_hex(raw));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_Sha256)->Unit(benchmark::kMillisecond);

void BM_ZstdCompress(benchmark::State& state) {
  Bytes raw = encode_value(record());
  // Carries the compressed size out of the loop for the ratio, which is raw size over frame size:
  // a ratio of 4 means the frame is a quarter of the input.
  size_t frame_size = 0;
  for (auto _ : state) {
    Bytes frame = zstd_compress(raw);
    frame_size = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
  state.counters["ratio"] = static_cast<double>(raw.size()) / static_cast<double>(frame_size);
}
BENCHMARK(BM_ZstdCompress)->Unit(benchmark::kMillisecond);

void BM_ZstdDecompress(benchmark::State& state) {
  Bytes raw = encode_value(record());
  Bytes frame = zstd_compress(raw);
  Bytes out;
  for (auto _ : state) {
    // Takes the exact decompressed size from the raw encoding. The frame is made once before the
    // loop, and the output buffer is reused.
    zstd_decompress_exact(frame, raw.size(), out);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts the bytes produced, not those of the frame, so the rate compares directly with the
  // compression one.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_ZstdDecompress)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
  Bytes raw = encode_value(record());
  for (auto _ : state) {
    // A new value for each iteration, so every decode starts from an empty one, and freeing the
    // decoded tree is timed as well.
    Value out;
    decode_value(raw, out);
    benchmark::DoNotOptimize(&out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
