// Runs a check in a child process whose address space may grow only by a given
// headroom, so a reader that reserves what hostile input claims fails there
// (std::bad_alloc) instead of slowly taking the machine's memory.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <new>

namespace wf {

enum class LimitedRun { PASSED, FAILED, OUT_OF_MEMORY, CRASHED };

// True where an address space limit would stop the sanitizer itself.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool MEMORY_LIMIT_AVAILABLE = false;
#else
inline constexpr bool MEMORY_LIMIT_AVAILABLE = true;
#endif

template <class F>
LimitedRun run_with_memory_headroom(size_t headroom, F&& check) {
  pid_t child = fork();
  if (child < 0) return LimitedRun::CRASHED;
  if (child == 0) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    setrlimit(RLIMIT_AS, &limit);
    try {
      _exit(check() ? 0 : 1);
    } catch (const std::bad_alloc&) {
      _exit(2);
    }
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return LimitedRun::CRASHED;
  switch (WEXITSTATUS(status)) {
    case 0:
      return LimitedRun::PASSED;
    case 1:
      return LimitedRun::FAILED;
    case 2:
      return LimitedRun::OUT_OF_MEMORY;
    default:
      return LimitedRun::CRASHED;
  }
}

}  // namespace wf
