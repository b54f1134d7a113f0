// Arbitrary text through the settings reader: what it accepts must write out
// as text that reads back to the same settings.
#include "platform/ini_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wf::IniConfig config;
  if (config.parse({reinterpret_cast<const char*>(data), size}) != wf::Err::OK) return 0;
  const std::string text = config.to_text();
  wf::IniConfig again;
  if (again.parse(text) != wf::Err::OK || again.to_text() != text) __builtin_trap();
  for (const std::string& section : config.sections())
    for (const std::string& key : config.keys(section))
      if (!(again.get(section, key) == config.get(section, key))) __builtin_trap();
  return 0;
}
