/*
 * Resolves relative paths against a root set per thread, with a built-in root when no scope is
 * active.
 */
#include "platform/resource_root.h"

#include "platform/files.h"

namespace wf {

namespace {
thread_local const std::string* current_root = nullptr;
}  // namespace

const std::string& default_resource_root() {
  static const std::string root = WF_DEFAULT_RESOURCE_ROOT;
  return root;
}

const std::string& resource_root() {
  return current_root ? *current_root : default_resource_root();
}

std::string resource_path(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  return join_path(resource_root(), path);
}

// The old pointer is saved before the body replaces it. Scopes must end in reverse order on their
// own thread.
ResourceRootScope::ResourceRootScope(std::string root) : root_(std::move(root)), previous_(current_root) {
  current_root = &root_;
}

ResourceRootScope::~ResourceRootScope() {
  current_root = previous_;
}

}  // namespace wf
