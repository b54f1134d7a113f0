// Foreign bytes through the save file reader: an error code or a checkpoint
// dictionary, never a crash or an allocation a length merely claims. The seeds
// are whole saves, digests and all, so mutations reach the body.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/value_codec.h"
#include "session/checkpoint_file.h"

// WF_WRITE_SEEDS=dir WF_SEED_FROM=fuzz/corpus/checkpoint writes a save of each
// checkpoint there: the seeds of fuzz/corpus/save_file.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* out = std::getenv("WF_WRITE_SEEDS");
  const char* from = std::getenv("WF_SEED_FROM");
  if (!out || !from) return 0;
  std::vector<std::string> names;
  if (wf::list_directory(from, names) != wf::Err::OK) std::abort();
  for (const std::string& file : names) {
    const std::string name = file.substr(0, file.find('.'));
    wf::Bytes bytes;
    wf::Value checkpoint;
    if (wf::read_file(wf::join_path(from, file), bytes) != wf::Err::OK ||
        wf::decode_value(bytes, checkpoint) != wf::Err::OK)
      std::abort();
    const wf::Dict metadata{{"character", "旅人"}, {"level", 3}, {"schema", 41}, {"revision", 54}};
    if (wf::CheckpointFile::write(wf::join_path(out, name + ".save"), metadata, checkpoint) != wf::Err::OK)
      std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  wf::Dict result = wf::CheckpointFile::read(in);
  const wf::Value* checkpoint = result.find("checkpoint");
  if (result.at("error").as_int() == 0 && (checkpoint == nullptr || !checkpoint->is_dict())) __builtin_trap();
  return 0;
}
