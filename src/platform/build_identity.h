// SHA-256 over the rule sources, the content files and the version: equal
// between runs of one build, different whenever rules or content change.
#pragma once

namespace wf {
extern const char* const BUILD_IDENTITY;
}
