#include "content/content_catalog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/shipped_catalog.h"
#include "model/contexts/modifier_context.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/scroll_definition.h"
#include "model/definitions/unequipped_carry.h"
#include "model/records/content_instance.h"
#include "model/values/attribute_conversion.h"
#include "model/values/build_tags.h"
#include "platform/files.h"
#include "platform/resource_root.h"
#include "stats/attribute_exchange.h"
#include "stats/equipment_scale.h"
#include "stats/luck_fluctuation.h"

namespace wf {
namespace {

// Every landing of content must keep the shipped catalog loading cleanly under
// the production rules.
TEST(ContentCatalog, ShippedCatalogLoadsCleanly) {
  DefinitionTable table;
  register_content(table);
  ContentRegistry registry;
  std::vector<std::string> messages = registry.load_manifest("content/catalog.json", table);
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_EQ(registry.size(), table.size());  // each registered class is listed once
  // An icon named by content is a file of the game.
  for (Id id : registry.ids()) {
    const std::string& icon = registry.find(id)->icon_path;
    if (!icon.empty()) {
      EXPECT_TRUE(file_exists(resource_path(icon))) << id.str() << ": " << icon;
    }
  }
}

// Every numbered talent of the game is in, and every talent recipe beside the
// character's own.
TEST(ContentCatalog, HoldsEveryNumberedTalentAndEveryTalentRecipe) {
  using Kind = ContentDefinition::Kind;
  const ContentRegistry& catalog = fixtures::shipped_catalog();
  const auto numbered = [](const std::string& id, const std::string& prefix) {
    return id.size() > prefix.size() && id.compare(0, prefix.size(), prefix) == 0 &&
           std::isdigit(static_cast<unsigned char>(id[prefix.size()]));
  };
  size_t talents = 0;
  size_t recipes = 0;
  for (const ContentDefinition* talent : catalog.by_kind(Kind::TALENT))
    talents += numbered(talent->id.str(), "T");
  for (const ContentDefinition* recipe : catalog.by_kind(Kind::RECIPE))
    recipes += numbered(recipe->id.str(), "recipe.T");
  EXPECT_EQ(talents, 389u);
  EXPECT_EQ(recipes, 58u);
}

// What a definition says it leaves to modifiers() alone, the stat assembly
// and the build snapshot never ask of it: its other hooks must answer nothing.
TEST(ContentCatalog, DefinitionsOfModifiersAloneAnswerNoOtherBuildHook) {
  DefinitionTable table;
  register_content(table);
  ContentInstance instance;
  instance.uid = "i00000001";
  instance.owner_id = "player";
  const ModifierContext context(instance, std::make_shared<BuildSnapshot>(),
                                Frozen<StatMap>(StatMap{{"strength", 50}, {"atk", 120}}), 77, 33, 500, 9);
  size_t alone = 0;
  for (const std::string& name : table.names()) {
    const std::unique_ptr<ContentDefinition> made = table.make(name);
    if (made->overrides_hooks_beyond_modifiers()) continue;
    ++alone;
    instance.definition_id = made->id;
    EXPECT_TRUE(made->luck_fluctuations(context).empty()) << name;
    EXPECT_TRUE(made->equipment_scales(context).empty()) << name;
    EXPECT_TRUE(made->unequipped_carries(context).empty()) << name;
    EXPECT_TRUE(made->early_conversions(context).empty()) << name;
    EXPECT_TRUE(made->conversions(context).empty()) << name;
    EXPECT_TRUE(made->attribute_exchanges(context).empty()) << name;
    EXPECT_TRUE(made->tag_contributions(context).empty()) << name;
  }
  EXPECT_GT(alone, 0u);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// A status or consumable that names another definition says what that one
// does: its description shows the named one's, rendered from the named one's
// row; a scroll names the action it teaches, whose lines the details show
// beside it. No description keeps an effect it could not be handed.
TEST(ContentCatalog, ADescriptionThatNamesADefinitionSaysWhatItDoes) {
  using Kind = ContentDefinition::Kind;
  const ContentRegistry& catalog = fixtures::shipped_catalog();
  size_t named = 0;
  for (Id id : catalog.ids()) {
    const ContentDefinition& definition = *catalog.find(id);
    const std::string text = joined(definition.describe_content());
    EXPECT_EQ(text.find("{="), std::string::npos) << id.str() << ": " << text;
    if (definition.kind != Kind::STATUS && definition.kind != Kind::CONSUMABLE) continue;
    const auto* scroll = dynamic_cast<const ScrollDefinition*>(&definition);
    if (scroll) {
      const ContentDefinition* action = catalog.find(scroll->learned_action);
      ASSERT_NE(action, nullptr) << id.str();
      EXPECT_FALSE(action->describe_content().empty()) << id.str();
      ++named;
      continue;
    }
    for (Id reference : definition.references) {
      const ContentDefinition* target = catalog.find(reference);
      if (target == nullptr || target->display_name.empty() ||
          text.find(target->display_name) == std::string::npos)
        continue;
      ++named;
      EXPECT_NE(text.find(joined(target->describe_content())), std::string::npos)
          << id.str() << " names " << reference.str() << " without saying what it does: " << text;
    }
  }
  EXPECT_GT(named, 100u);  // the scrolls, the potions and the statuses that hand on another
}

}  // namespace
}  // namespace wf
