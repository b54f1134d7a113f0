// Foreign bytes through the save file reader: an error code or a checkpoint
// dictionary, never a crash or an allocation a length merely claims.
#include <sstream>

#include "session/checkpoint_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  wf::Dict result = wf::CheckpointFile::read(in);
  const wf::Value* checkpoint = result.find("checkpoint");
  if (result.at("error").as_int() == 0 && (checkpoint == nullptr || !checkpoint->is_dict())) __builtin_trap();
  return 0;
}
