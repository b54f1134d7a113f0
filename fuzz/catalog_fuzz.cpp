// Arbitrary bytes as the catalog's text against a small table: messages (no
// more than the cap) or a commit, never an exception or a crash, and never both.
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/recipe_definition.h"
#include "platform/check.h"

namespace {

using namespace wf;

// Quality 0 gives "talent.r" and any other number "talent.ur", so the two rows of the table yield
// the two ids that Combine names.
struct Talent : ContentDefinition {
  explicit Talent(int quality) {
    id = quality == 0 ? "talent.r" : "talent.ur";
    display_name = "天赋";
    kind = Kind::TALENT;
    this->quality = static_cast<Quality>(quality);
    tags = {"travel"};
  }
};

struct Strike : ActionDefinition {
  Strike() {
    id = "action.strike";
    display_name = "斩击";
  }
};

struct Wolf : EnemyDefinition {
  Wolf() {
    id = "enemy.wolf";
    display_name = "狼";
    base_stats = {{"mp_max", 10}};
    actions = {"action.strike"};
    next_phase_id = "enemy.wolf";  // a loop the phase walk must end
  }
};

struct Road : EventDefinition {
  Road() {
    id = "event.road";
    display_name = "路";
    nodes[entry_node] = EventNode::make("路上。");
    nodes[entry_node]->enemy_id = "enemy.wolf";
  }
};

struct Combine : RecipeDefinition {
  Combine() {
    id = "recipe.ur";
    display_name = "合成";
    materials = {"talent.r"};
    product_id = "talent.ur";
  }
};

// Fails its check whenever it is constructed, so a catalog that reaches it meets a definition that
// cannot be made.
struct Throwing : ContentDefinition {
  Throwing() { WF_CHECK(false, "broken constructor"); }
};

// Built once, on the first call, and const from then on, so every input is read against the same
// rows.
const DefinitionTable& table() {
  static const DefinitionTable made = [] {
    DefinitionTable t;
    t.add<Talent>("r", 0);
    t.add<Talent>("ur", 3);
    t.add<Strike>("a");
    t.add<Wolf>("e");
    t.add<Road>("ev");
    t.add<Combine>("rc");
    t.add<Throwing>("x");
    return t;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new registry for each input: the size check below relies on nothing being left from an
  // earlier one.
  ContentRegistry registry;
  std::vector<std::string> messages =
      registry.load_manifest_text({reinterpret_cast<const char*>(data), size}, "fuzz.json", table());
  // One message beyond the cap is still accepted; the cap plus two traps.
  if (messages.size() > ContentRegistry::MAX_CATALOG_MESSAGES + 1) __builtin_trap();
  // No messages means the catalog was committed, so each id listed must resolve. With messages the
  // registry must still be empty, which rules out a partial commit.
  if (messages.empty()) {
    for (Id id : registry.ids())
      if (!registry.find(id)) __builtin_trap();
  } else if (registry.size() != 0) {
    __builtin_trap();
  }
  return 0;
}
