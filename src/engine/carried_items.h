// The run's item order resolved to its instances and item definitions: each
// uid of the order gives the first instance of that uid, kept when its
// definition is an item. Made again only when the holdings number moves, so
// the many builds and space counts between two changes of the holdings read
// it instead of hashing every carried uid again.
#pragma once

#include <memory>
#include <vector>

namespace wf {

class ContentInstance;
class ContentRegistry;
class GameState;
class ItemDefinition;

class CarriedItems {
 public:
  struct Entry {
    const ContentInstance* instance;
    const ItemDefinition* item;
    bool operator==(const Entry&) const = default;
  };
  using List = std::shared_ptr<const std::vector<Entry>>;
  // In item order; valid while the run's holdings number stands.
  static List of(const GameState& state, const ContentRegistry& registry);
};

}  // namespace wf
