/*
 * Writes a small set of definitions into a session rig under fixed ids, through the references
 * that define and status return. The wolf names its actions by id alone, so those strings have to
 * match the ids in the action table.
 */
#include "widget_content.h"

#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/enemy_definition.h"

namespace wf::shell_testing {

void widget_content(fixtures::SessionRig& game) {
  auto& content = game.f.content;
  content.define<ConsumableDefinition>(Id("item.tonic")).display_name = "回春药";
  using Category = ActionDefinition::Category;
  const struct {
    const char* id;
    const char* name;
    Category category;
  } actions[] = {{"action.bite", "撕咬", Category::ATTACK},
                 {"action.howl", "嚎叫", Category::MAGIC},
                 {"action.thick_fur", "厚皮毛", Category::AUXILIARY}};
  for (const auto& made : actions) {
    auto& action = content.define<ActionDefinition>(Id(made.id));
    action.display_name = made.name;
    action.category = made.category;
  }
  auto& wolf = content.define<EnemyDefinition>(Id("enemy.wolf"));
  wolf.display_name = "灰狼";
  wolf.level = 3;
  wolf.actions = {Id("action.bite"), Id("action.howl")};
  wolf.passive_actions = {Id("action.thick_fur")};
  game.f.status(Id("status.rig.plain")).display_name = "平常";
  auto& marked = game.f.status(Id("status.rig.marked"));
  marked.display_name = "标记";
  marked.icon_path = "assets/ui/icons/eye.png";
  // Two categories but no icon set here; the cursed status below gets a category and neither name
  // nor icon.
  auto& poisoned = game.f.status(Id("status.rig.poisoned"));
  poisoned.display_name = "中毒";
  poisoned.categories = {Id("poison"), Id("shield")};
  game.f.status(Id("status.rig.cursed")).categories = {Id("negative")};
}

}  // namespace wf::shell_testing
