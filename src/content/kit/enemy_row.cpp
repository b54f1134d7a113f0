/*
 * Turns an EnemyRow into an EnemyDefinition. The constructor copies the row's plain data into the
 * inherited fields once; the overrides later call the row's function pointers, passing the row
 * back in as the first argument. A null pointer gives an empty result or no adjustment, except
 * that choosing an action falls back to the base class and defeat starts from the base rewards.
 * The function pointers are read from the held row at each call, so the row has to live as long as
 * the definition.
 */
#include "content/kit/enemy_row.h"

#include <algorithm>

#include "content/kit/hook_helpers.h"
#include "content/kit/row_support.h"

namespace wf::content {

namespace {

// Plain enemies carry the battle mark; elites and bosses their own.
constexpr const char* RANK_ICONS[] = {"special_battle", "special_battle", "elite", "boss"};

// A stem the row names is used as it stands, dots included; the rewriting below applies to a stem
// made from the id.
std::string illustration_file(const EnemyRow& row) {
  std::string stem(row.illustration.text);
  if (stem.empty()) {
    // 6 is the length of "enemy.": "enemy.cave.bat" becomes "cave.bat" here and "cave_bat" after
    // the loop. An id without the prefix is kept whole.
    stem = row.id.text.starts_with("enemy.") ? row.id.text.substr(6) : row.id.text;
    for (char& c : stem)
      if (c == '.') c = '_';
  }
  return "assets/illustrations/enemies/" + stem + ".webp";
}

}  // namespace

// Copies the row into shared ownership, so the caller's EnemyRow need not outlive the definition.
RowEnemy::RowEnemy(const EnemyRow& row, const ContentTexts* texts)
    : RowEnemy(std::make_shared<const EnemyRow>(row), texts) {}

// held_ has to stay declared before row_: members are initialised in declaration order, and row_
// refers to what held_ owns. The shared row must not be null.
RowEnemy::RowEnemy(SharedRow<EnemyRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  take_common_fields(row_, *this);
  // An enemy names an item only to drop it, by a defeat hook of its own.
  for (TypedReference& reference : typed_references)
    if (reference.kind == TypedReference::Kind::ITEM) reference.how = TypedReference::How::DROP;
  rank = row_.rank;
  level = row_.level;
  for (const StatValue& entry : row_.stats) base_stats.set(entry.stat.id(), entry.value);
  for (const ActionId& action : row_.actions) actions.push_back(action.id());
  for (const ActionId& action : row_.passives) passive_actions.push_back(action.id());
  for (const ActionId& action : row_.granted) granted_actions.push_back(action.id());
  reward_gold = row_.gold;
  for (const ItemCount& drop : row_.drops) reward_items.emplace_back(drop.item.id(), drop.count);
  experience_coefficient = row_.experience;
  next_phase_id = row_.next_phase.id();
  encounter_id = row_.encounter.id();
  possessable = row_.possessable;
  picks_best_action = row_.picks_best_action;
  snapshot_from = row_.snapshot_from.id();
  for (const StatValue& entry : row_.snapshot_factors) snapshot_factors.set(entry.stat.id(), entry.value);
  defeat_milestone = row_.milestone.id();
  // The rank's numeric value is the index, so the enumerators have to match the four entries of
  // RANK_ICONS in order. A row with its own icon leaves icon_path as the earlier steps set it.
  if (row_.icon.empty()) icon_path = icon_file(RANK_ICONS[static_cast<size_t>(row_.rank)]);
  illustration = illustration_file(row_);
  hit_sound = row_.hit_sound.id();
  hit_sound_role = row_.hit_sound_role.id();
  death_sound = row_.death_sound.id();
  // One exempt stat is enough to set this; scale_exempt_stats names which ones.
  affects_numerical_scale = !row_.scale_exempt.empty();
  binding().numbers(row_.n);
  bind_texts(texts);
}

// Works on the bare row, so the answer is available without a definition object. It tests the
// pointers and calls none of them.
DefinitionTable::Hooks RowEnemy::hooks_of(const EnemyRow& row) {
  return {.before = row.before != nullptr,
          .on_acquired = row.acquired != nullptr,
          .react = row.react != nullptr,
          .grants = row.grants != nullptr};
}

// One filled pointer among these five makes the answer false.
bool RowEnemy::default_hooks() const {
  return row_.choose == nullptr && row_.prepare == nullptr && row_.finished == nullptr &&
         row_.defeated == nullptr && row_.acquired == nullptr;
}

Id RowEnemy::choose_action(const RuleContext& context) const {
  return row_.choose ? row_.choose(row_, context) : EnemyDefinition::choose_action(context);
}

EffectList RowEnemy::prepare_battle(const RuleContext& context) const {
  return row_.prepare ? row_.prepare(row_, context) : EffectList();
}

EffectList RowEnemy::battle_finished(const RuleContext& context, BattleOutcome outcome) const {
  return row_.finished ? row_.finished(row_, context, outcome) : EffectList();
}

std::vector<std::string> RowEnemy::mechanism_state(const RuleContext& context) const {
  return row_.state ? row_.state(row_, context) : std::vector<std::string>();
}

EffectList RowEnemy::react(const GameFact& fact, const RuleContext& context) const {
  return row_.react ? row_.react(row_, fact, context) : EffectList();
}

void RowEnemy::before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const {
  if (row_.before) row_.before(row_, phase, context, out);
}

std::vector<ValueModifier> RowEnemy::modifiers(const ModifierContext& context) const {
  return row_.modifiers ? row_.modifiers(row_, context) : std::vector<ValueModifier>();
}

EffectList RowEnemy::on_acquired(const RuleContext& context) const {
  return row_.acquired ? row_.acquired(row_, context) : EffectList();
}

std::vector<Id> RowEnemy::action_grants(const ContentContext& context) const {
  return row_.grants ? row_.grants(row_, context) : std::vector<Id>();
}

std::vector<Id> RowEnemy::scale_exempt_stats(const ContentContext&) const {
  std::vector<Id> stats;
  for (const Stat& stat : row_.scale_exempt) stats.push_back(stat.id());
  return stats;
}

RuleAdjustments RowEnemy::shield_budgets(const ContentContext& context) const {
  return row_.shields ? row_.shields(row_, context) : RuleAdjustments();
}

EffectList RowEnemy::defeated(const WorldContext& context) const {
  // The base rewards come first and the hook's are appended, so a row adds to them and cannot
  // replace them. The hook's list is a temporary, which is why its entries can be moved out.
  EffectList rewards = EnemyDefinition::defeated(context);
  if (row_.defeated)
    for (EffectRef& more : row_.defeated(row_, context)) rewards.push_back(std::move(more));
  return rewards;
}

void add_rows(DefinitionTable& table, std::span<const EnemyRow> rows) {
  for (const EnemyRow& row : rows) table.add<RowEnemy>(std::string(row.id.text), row);
}

Id in_fixed_order(const EnemyRow& row, const RuleContext& context, std::span<const size_t> order) {
  // Also keeps the remainder below from dividing by zero.
  if (order.empty()) return Id();
  // The clamp matters because % keeps the sign: -1 % 3 is -1, which as a size_t would be a huge
  // index. With order {0, 0, 1} and 4 actions used, 4 % 3 is 1, so the row's action 0 is chosen.
  // Each entry of order must be a valid place in row.actions.
  const int64_t used = std::max<int64_t>(0, progress_count(context, "actions_used"));
  return row.actions[order[static_cast<size_t>(used % static_cast<int64_t>(order.size()))]].id();
}

}  // namespace wf::content
