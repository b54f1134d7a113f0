// Every content definition of the game, loaded once at start-up and read-only
// afterwards. Lists are handed out in ascending order of the id's text (UTF-8
// byte order): draws, stock and the rival iterate them, so the order is part of
// a run's determinism.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/definitions/content_definition.h"
#include "platform/resource_root.h"

namespace wf {

class DefinitionTable;

class ContentRegistry {
 public:
  using Kind = ContentDefinition::Kind;

  const ContentDefinition* find(Id id) const;
  template <class T>
  const T* find_as(Id id) const {
    return dynamic_cast<const T*>(find(id));
  }
  const std::vector<Id>& ids() const { return ids_; }
  const std::vector<const ContentDefinition*>& by_kind(Kind kind) const {
    return by_kind_[static_cast<size_t>(kind)];
  }
  size_t size() const { return ids_.size(); }

  // The last step of a successful load: the validated definitions, in catalog order.
  void commit(std::vector<std::unique_ptr<ContentDefinition>> candidates);

  // Loads and validates the catalog: one definition per entry of its "scripts",
  // made by the table. Returns every problem as an English message, in catalog
  // order; an empty list means the definitions are committed, and a failed load
  // leaves the registry as it was. Never throws. Relative paths (the catalog's
  // and the manuscripts' the definitions read) are under root. Defined with the
  // catalog validation.
  std::vector<std::string> load_manifest(const std::string& path, const DefinitionTable& table,
                                         const std::string& root = default_resource_root());
  // The same from the catalog's text; path names the catalog in messages.
  std::vector<std::string> load_manifest_text(std::string_view text, const std::string& path,
                                              const DefinitionTable& table,
                                              const std::string& root = default_resource_root());
  // Far beyond any real catalog: a larger file, or more problems, stop the
  // load with one message that says so.
  static constexpr size_t MAX_CATALOG_BYTES = size_t{16} << 20;
  static constexpr size_t MAX_CATALOG_MESSAGES = 1000;

 private:
  std::vector<std::unique_ptr<ContentDefinition>> definitions_;  // catalog order
  std::unordered_map<Id, const ContentDefinition*> by_id_;
  std::vector<Id> ids_;
  std::array<std::vector<const ContentDefinition*>, ContentDefinition::KIND_COUNT> by_kind_;
};

}  // namespace wf
