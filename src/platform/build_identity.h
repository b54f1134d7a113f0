// SHA-256 over the sources, the content files, the toolchain and the version:
// equal between runs of one build, different whenever anything a checksum
// depends on changes (identity_digest.h).
#pragma once

namespace wf {
extern const char* const BUILD_IDENTITY;
}
