// The folder the game's data is read from: content/ and assets/. Content names
// its manuscripts relative to it, so the same definitions load from the source
// tree, an installed folder or a generated one. Without a scope in force the
// root is the source tree the program was built from (tests and tools).
#pragma once

#include <string>

namespace wf {

// The root in force on this thread.
const std::string& resource_root();
// The source tree of this build.
const std::string& default_resource_root();
// A relative path under the root in force; an absolute path as it is.
std::string resource_path(const std::string& path);

// Puts a root in force on this thread for its lifetime; scopes nest.
class ResourceRootScope {
 public:
  explicit ResourceRootScope(std::string root);
  ~ResourceRootScope();
  ResourceRootScope(const ResourceRootScope&) = delete;
  ResourceRootScope& operator=(const ResourceRootScope&) = delete;

 private:
  std::string root_;
  const std::string* previous_;
};

}  // namespace wf
