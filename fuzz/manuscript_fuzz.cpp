// Arbitrary text through the manuscript reader: a message or pages, never a crash.
#include "run/event_manuscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wf::Manuscript m = wf::EventManuscript::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.md");
  if (m.ok() == m.pages.empty()) __builtin_trap();  // pages exactly when there is no error
  return 0;
}
