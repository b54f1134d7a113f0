// What the process holds, for the benchmarks that print memory: lines of
// /proc/self/status and the allocator's own figures.
#pragma once

#include <mimalloc.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace wf::bench {

// A line of /proc/self/status in kB ("VmHWM", "VmRSS"); 0 when unreadable.
inline double status_kb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1));
  return 0;
}

// Lowers the high-water mark to the resident size now, so that it tells what follows.
inline void reset_high_water() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The bytes of the blocks in use in the calling thread's heap, in MB: what a
// single-threaded program holds, without the pages the allocator keeps free.
inline double heap_in_use_mb() {
  size_t total = 0;
  mi_heap_visit_blocks(
      mi_heap_get_default(), false,
      [](const mi_heap_t*, const mi_heap_area_t* area, void*, size_t, void* sum) {
        *static_cast<size_t*>(sum) += area->used * area->block_size;
        return true;
      },
      &total);
  return static_cast<double>(total) / (1024.0 * 1024.0);
}

}  // namespace wf::bench
