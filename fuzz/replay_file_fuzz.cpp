// Foreign bytes as a replay file: an error with its message or a header and
// frame dictionaries, never a crash or an allocation a length merely claims.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "session/replay_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A directory per input, removed afterwards: nothing stays behind.
  char pattern[] = "/tmp/wf-replay-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 0;
  const wf::ReplayStore store(pattern);
  const std::string id = "2026-01-01T00-00-00-1";
  {
    std::ofstream out(store.path(id), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  wf::Dict result = store.read(id);
  std::filesystem::remove_all(pattern);
  if (result.at("error").as_int() == 0) {
    if (!result.at("header").is_dict()) __builtin_trap();
    for (const wf::Value& frame : result.at("commands").as_array())
      if (!frame.is_dict()) __builtin_trap();
  } else if (!result.at("message").is_string()) {
    __builtin_trap();
  }
  return 0;
}
