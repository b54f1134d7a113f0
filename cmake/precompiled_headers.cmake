# Precompiled headers: the standard library, fmt and the two platform headers
# nearly every file reads. Headers that change with the rules stay out, or every
# edit would rebuild whole targets. Project headers are named in angle brackets
# so the generated header holds no absolute path and ccache hits in any clone.
set(WF_COMMON_PCH
  <algorithm> <array> <cmath> <cstdint> <functional> <limits> <map> <memory> <optional>
  <string> <string_view> <unordered_map> <utility> <variant> <vector>
  <fmt/core.h> <platform/check.h> <platform/value.h>)

# wf_precompile_headers(<target> [extra headers...]) gives a target its own
# precompiled header. A target built with the same flags as one that has it
# takes it over instead: target_precompile_headers(<target> REUSE_FROM <other>).
function(wf_precompile_headers target)
  target_precompile_headers(${target} PRIVATE ${WF_COMMON_PCH} ${ARGN})
endfunction()
