// Maps catalog entries (registered class names) to constructors. Each content
// folder registers its classes explicitly, so nothing depends on static
// initialisers, and a name that is not registered is an ordinary miss: data
// never names code that runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/definitions/content_definition.h"

namespace wf {

class DefinitionTable {
 public:
  using Constructor = std::function<std::unique_ptr<ContentDefinition>()>;

  template <class T>
  void add(std::string class_path) {
    static_assert(std::is_base_of_v<ContentDefinition, T>);
    add_constructor(
        std::move(class_path), [] { return std::unique_ptr<ContentDefinition>(new T()); },
        Overrides{overrides_before_v<T>, overrides_on_acquired_v<T>, overrides_build_hooks_v<T>});
  }

  // A parametrised class: the entry names one row, made as T(row) from a copy.
  template <class T, class Row>
  void add(std::string class_path, Row row) {
    static_assert(std::is_base_of_v<ContentDefinition, T>);
    add_constructor(
        std::move(class_path),
        [row = std::move(row)] { return std::unique_ptr<ContentDefinition>(new T(row)); },
        Overrides{overrides_before_v<T>, overrides_on_acquired_v<T>, overrides_build_hooks_v<T>});
  }

  // A new definition of the class, or null for a name that is not registered.
  std::unique_ptr<ContentDefinition> make(std::string_view class_path) const;
  bool contains(std::string_view class_path) const;
  size_t size() const { return entries_.size(); }

 private:
  // Which base hooks the class overrides, known at compile time.
  struct Overrides {
    bool before;
    bool on_acquired;
    bool build_hooks;
  };
  struct Entry {
    Constructor constructor;
    Overrides overrides;
  };
  void add_constructor(std::string class_path, Constructor constructor, Overrides overrides);

  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace wf
