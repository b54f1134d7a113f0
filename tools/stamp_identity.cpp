// Build step: writes the source file that defines BUILD_IDENTITY, rewriting it
// only when the identity changed so an unchanged tree relinks nothing.
//   stamp_identity <source root> <version number> <toolchain> <output file>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/files.h"
#include "platform/identity_digest.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: stamp_identity <source root> <version number> <toolchain> <output>\n");
    return 2;
  }
  std::string identity;
  wf::Err err = wf::identity_digest(argv[1], std::atoll(argv[2]), argv[3], identity);
  if (err != wf::Err::OK) {
    std::fprintf(stderr, "stamp_identity: cannot read the sources: %s\n",
                 std::string(wf::err_text(err)).c_str());
    return 1;
  }
  const std::string body =
      "// Generated at build time; do not edit.\n#include \"platform/build_identity.h\"\n"
      "namespace wf {\nconst char* const BUILD_IDENTITY = \"" +
      identity + "\";\n}\n";
  std::string old;
  if (wf::read_text_file(argv[4], old, body.size()) == wf::Err::OK && old == body) return 0;
  err = wf::replace_file(argv[4], std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  return err == wf::Err::OK ? 0 : 1;
}
