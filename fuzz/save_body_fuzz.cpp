// Foreign bodies behind a sound save header, so that decompression and the
// body's decoding meet every input instead of the digest check. The first
// byte chooses what the rest is: 0, a declared size (4 bytes, little-endian)
// and a Zstandard frame; 1, an encoded checkpoint, compressed here. The reader
// gives an error code or a checkpoint dictionary, never a crash or an
// allocation beyond what the body's bytes allow.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/digest.h"
#include "platform/files.h"
#include "platform/value_codec.h"
#include "session/checkpoint_file.h"

namespace {

using namespace wf;

std::string save_of(const Bytes& frame, uint64_t raw_size) {
  Dict header{{"format", CheckpointFile::FORMAT},
              {"metadata", Dict{}},
              {"raw_size", static_cast<int64_t>(raw_size)},
              {"digest", CheckpointFile::body_digest(frame)}};
  Bytes content;
  append_stored_value(Value(std::move(header)), content);
  append_stored_value(Value(frame), content);
  return std::string(content.begin(), content.end());
}

void write_seed(const std::string& path, uint8_t mode, const Bytes& rest) {
  Bytes seed = {mode};
  seed.insert(seed.end(), rest.begin(), rest.end());
  if (replace_file(path, seed) != Err::OK) std::abort();
}

}  // namespace

// WF_WRITE_SEEDS=dir WF_SEED_FROM=fuzz/corpus/checkpoint writes both forms of
// each checkpoint there: the seeds of fuzz/corpus/save_body.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* out = std::getenv("WF_WRITE_SEEDS");
  const char* from = std::getenv("WF_SEED_FROM");
  if (!out || !from) return 0;
  std::vector<std::string> names;
  if (list_directory(from, names) != Err::OK) std::abort();
  for (const std::string& file : names) {
    const std::string name = file.substr(0, file.find('.'));
    Bytes raw;
    if (read_file(join_path(from, file), raw) != Err::OK) std::abort();
    Bytes sized;
    for (int i = 0; i < 4; ++i) sized.push_back(static_cast<uint8_t>(raw.size() >> (8 * i)));
    const Bytes frame = zstd_compress(raw);
    sized.insert(sized.end(), frame.begin(), frame.end());
    write_seed(join_path(out, name + ".frame"), 0, sized);
    write_seed(join_path(out, name + ".raw"), 1, raw);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string file;
  if (data[0] == 0) {
    if (size < 5) return 0;
    uint64_t raw_size = 0;
    for (int i = 0; i < 4; ++i) raw_size |= uint64_t{data[1 + i]} << (8 * i);
    if (raw_size == 0) return 0;  // the header alone refuses it
    file = save_of(Bytes(data + 5, data + size), raw_size);
  } else {
    const std::span<const uint8_t> raw(data + 1, size - 1);
    if (raw.empty()) return 0;
    file = save_of(zstd_compress(raw), raw.size());
  }
  std::istringstream in(file);
  Dict result = CheckpointFile::read(in);
  const Value* checkpoint = result.find("checkpoint");
  if (result.at("error").as_int() == 0 && (checkpoint == nullptr || !checkpoint->is_dict())) __builtin_trap();
  return 0;
}
