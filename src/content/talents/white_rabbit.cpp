// The white rabbit's talents. The notice shows the rabbit's three memory goals
// from the character's own progress; the lost soul is the talent the beast
// draws again and again, and vanishes as it is taken (the rabbit hears it); the
// crown is what the notice becomes once the queen holds the white glove.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/characters/white_rabbit_goals.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/talent_rows.h"
#include "content/kit/text_bound.h"
#include "content/talents/talents.h"
#include "model/contexts/world_context.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/records/build_snapshot.h"
#include "model/records/content_instance.h"

namespace wf::content::talents_white_rabbit {

namespace {

using Removal = TalentRow::RemovalPolicy;
using Quality = TalentRow::Quality;

constexpr TalentId HEART_CROWN = "talent.heart_crown";
constexpr Name WHITE_GLOVE = "action.white_glove";
using white_rabbit_goals::GOAL_COUNT, white_rabbit_goals::GOALS, white_rabbit_goals::KILLS,
    white_rabbit_goals::LOST, white_rabbit_goals::ROSES;
constexpr Name GROWTH = "growth";

// The crown: what it adds to the "lost" count beside its own tag, and how much
// of that count each boss victory adds to its growth.
constexpr int64_t CROWN_BASE = 6;
constexpr double CROWN_GROWTH_PERCENT = 5;

const Id WINNER("winner"), BOSS("boss"), RANK("rank");

constexpr TalentRow NOTICE_ROW{
    .id = "talent.white_rabbit_notice",
    .tags = {tag::LOST},
    .icon = "scrolls",
    // Its own tag adds nothing: the count is what the rabbit remembers.
    .contributions = {{tag::LOST, -1}},
    .n = {.a = num(GOAL_COUNT)},
    .occupies_slot = false,
    .drawable = false,
    .removal = Removal::COMBINATION_ONLY,
    .material_for = {HEART_CROWN},
    .shown = {KILLS, ROSES, LOST},
};

// The text's first two lines are the two sentences of the preamble, shown as
// one line broken in two.
std::vector<std::string> with_preamble(std::vector<std::string> lines) {
  if (lines.size() < 2) return lines;
  lines[0] += "\n" + lines[1];
  lines.erase(lines.begin() + 1);
  return lines;
}

// The notice read against the rabbit's progress, each goal shown up to its count.
class Notice : public RowTalent {
 public:
  Notice(const TalentRow& row, const ContentTexts* texts) : RowTalent(row, texts) {
    description_text = with_preamble(std::move(description_text));
  }

  std::vector<std::string> describe_instance(const ContentInstance* character) const override {
    if (character == nullptr) return describe_content();
    Dict shown;
    for (const Name& goal : GOALS) {
      const Value* value = character->progress.find(goal.id());
      const double count = value && value->is_number() ? value->as_real() : 0.0;
      shown.set(goal.id(), std::clamp(count, 0.0, static_cast<double>(GOAL_COUNT)));
    }
    return with_preamble(render(ProgressInputs(shown)));
  }
};

bool boss_victory(const GameFact& fact, const RuleContext& context) {
  const Value* winner = fact.data.find(WINNER);
  if (!winner || !winner->is_string() || winner->as_id() != context.actor_id) return false;
  const Value* boss = fact.data.find(BOSS);
  const Value* rank = fact.data.find(RANK);
  return (boss && boss->is_bool() && boss->as_bool()) ||
         (rank && rank->is_int() && rank->as_int() == static_cast<int64_t>(EnemyDefinition::Rank::BOSS));
}

EffectList crown_react(const TalentRow& row, const GameFact& fact, const RuleContext& context) {
  if (!boss_victory(fact, context)) return {};
  const double growth = progress_real(context, GROWTH);
  const double count = tag_count(context, tag::LOST);
  // The fraction carried in makes the growth compound across victories.
  const double grown = growth + (count + std::fmod(growth, 1.0)) * row.n.b(context);
  return {RuleEffect::progress(context.source_uid, GROWTH.id(), grown)};
}

constexpr TalentRow CROWN_ROW{
    .id = HEART_CROWN,
    .quality = Quality::UR,
    .tags = {tag::LOST},
    .icon = "heart",
    // a: what the crown adds to the count with its own tag; b: the growth per boss.
    .n = {.a = num(CROWN_BASE + 1), .b = pct(CROWN_GROWTH_PERCENT)},
    .occupies_slot = false,
    .drawable = false,
    .removal = Removal::COMBINATION_ONLY,
    .facts = {fact::BATTLE_ENDED},
    .react = crown_react,
};

class HeartCrown : public RowTalent {
 public:
  HeartCrown(const TalentRow& row, const ContentTexts* texts) : RowTalent(row, texts) {}

  std::vector<TagContribution> tag_contributions(const ContentContext& context) const override {
    const double growth = progress_real(context, GROWTH);
    return {TagContribution(tag::LOST.id(), CROWN_BASE + count_of(std::floor(growth), 0, INT32_MAX))};
  }
};

// The lost soul grows nothing; its heal and its count are the rabbit's.
constexpr GrowthTalentRow LOST_SOUL_ROW{
    .id = "talent.lost_soul",
    .tags = {tag::LOST},
    .icon = "star",
    .n = {.a = num(1)},
    .limit = 0,
    .exclusive = true,
    .reselectable = true,
};

class HeartCrownRecipe : public TextBound<RecipeDefinition> {
 public:
  explicit HeartCrownRecipe(const ContentTexts* texts) {
    id = Id("recipe.heart_crown");
    materials = {Id("talent.white_rabbit_notice")};
    product_id = HEART_CROWN.id();
    in_battle = true;
    hinted = false;
    typed_references = {{WHITE_GLOVE.id(), TypedReference::Kind::ACTION}};
    bind_texts(texts);
  }

  // The glove is granted only to the awakened rabbit.
  bool eligible(const WorldContext& context) const override {
    return context.build != nullptr && context.build->has(WHITE_GLOVE.id());
  }
};

}  // namespace

void add(DefinitionTable& table) {
  table.add<Notice>(std::string(NOTICE_ROW.id.text), NOTICE_ROW);
  table.add<HeartCrown>(std::string(CROWN_ROW.id.text), CROWN_ROW);
  table.add<RowGrowthTalent>(std::string(LOST_SOUL_ROW.id.text), LOST_SOUL_ROW);
  table.add<HeartCrownRecipe>("recipe.heart_crown");
}

}  // namespace wf::content::talents_white_rabbit
