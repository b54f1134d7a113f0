#include "content/kit/item_rows.h"

#include "content/kit/row_support.h"

namespace wf::content {

namespace {

using Kind = ContentDefinition::Kind;

// Filled by the item rules; until then no grade lists anything by itself.
constexpr LadderStep EQUIPMENT_LADDER[ITEM_QUALITY_COUNT] = {};
constexpr LadderStep CONSUMABLE_LADDER[ITEM_QUALITY_COUNT] = {};

void take_shop(const ShopRow& shop, Kind kind, Grade grade, ItemDefinition& item) {
  const LadderStep& step = ladder_step(kind, grade);
  item.item_quality = grade;
  item.shop_price = shop.price ? shop.price : step.price;
  item.sale_price = shop.sale ? shop.sale : step.sale;
  item.shop_stock = shop.stock.value_or(step.stock);
  item.shop_stage = shop.stage.value_or(step.stage);
}

template <size_t N>
void take_groups(const List<Name, N>& groups, ItemDefinition& item) {
  item.item_groups.clear();
  for (Name group : groups) item.item_groups.push_back(group.id());
}

}  // namespace

const LadderStep& ladder_step(ContentDefinition::Kind kind, Grade grade) {
  const size_t index = static_cast<size_t>(grade);
  return kind == Kind::EQUIPMENT ? EQUIPMENT_LADDER[index] : CONSUMABLE_LADDER[index];
}

RowEquipment::RowEquipment(const EquipmentRow& row, const ContentTexts* texts) : row_(row) {
  take_common_fields(row_, *this);
  category = row_.category;
  take_shop(row_.shop, Kind::EQUIPMENT, row_.quality, *this);
  stat_modifiers = make_terms(row_.terms, FormulaInputs());
  active_when_carried = row_.carried;
  randomly_granted = row_.random_grant;
  randomly_sold = row_.random_sale;
  take_groups(row_.groups, *this);
  text_.numbers(row_.n);
  text_.bind(texts, *this, text_problems_);
  // The stat lines come from the terms, ahead of what the text adds.
  std::vector<std::string> lines;
  for (const TermRow& term : row_.terms) lines.push_back(term.line());
  lines.insert(lines.end(), description_text.begin(), description_text.end());
  description_text = std::move(lines);
}

DefinitionTable::Hooks RowEquipment::hooks_of(const EquipmentRow& row) {
  return {.before = row.before != nullptr, .on_acquired = row.acquired != nullptr, .react = row.react != nullptr};
}

std::vector<std::string> RowEquipment::validate() const {
  std::vector<std::string> errors = EquipmentDefinition::validate();
  errors.insert(errors.end(), text_problems_.begin(), text_problems_.end());
  return errors;
}

EffectList RowEquipment::on_acquired(const RuleContext& context) const {
  return row_.acquired ? row_.acquired(row_, context) : EffectList();
}

EffectList RowEquipment::react(const GameFact& fact, const RuleContext& context) const {
  return row_.react ? row_.react(row_, fact, context) : EffectList();
}

void RowEquipment::before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const {
  if (row_.before) row_.before(row_, phase, context, out);
}

RowConsumable::RowConsumable(const ConsumableRow& row, const ContentTexts* texts) : row_(row) {
  take_common_fields(row_, *this);
  take_shop(row_.shop, Kind::CONSUMABLE, row_.quality, *this);
  stackable = row_.stackable;
  target = row_.target;
  use_on_claim = row_.on_claim;
  passive = row_.passive;
  usable_in_battle = row_.in_battle;
  usable_outside_battle = row_.outside_battle;
  for (Name resource : row_.recovers) recovery_resources.push_back(resource.id());
  cooldown_turns = row_.cooldown;
  use_sound = row_.use_sound.id();
  randomly_granted = row_.random_grant;
  randomly_sold = row_.random_sale;
  take_groups(row_.groups, *this);
  text_.numbers(row_.n);
  text_.bind(texts, *this, text_problems_);
}

std::vector<std::string> RowConsumable::validate() const {
  std::vector<std::string> errors = ConsumableDefinition::validate();
  errors.insert(errors.end(), text_problems_.begin(), text_problems_.end());
  return errors;
}

EffectList RowConsumable::used(const RuleContext& context) const {
  return row_.used ? row_.used(row_, context) : EffectList();
}

bool RowConsumable::use_available(const RuleContext& context) const {
  return row_.available ? row_.available(row_, context) : ConsumableDefinition::use_available(context);
}

RowScroll::RowScroll(const ScrollRow& row, const ContentTexts* texts) : row_(row) {
  take_common_fields(row_, *this);
  take_shop(row_.shop, Kind::CONSUMABLE, row_.quality, *this);
  learned_action = row_.teaches.id();
  typed_references.push_back({learned_action, TypedReference::Kind::ACTION});
  text_.bind(texts, *this, text_problems_);
}

std::vector<std::string> RowScroll::validate() const {
  std::vector<std::string> errors = ScrollDefinition::validate();
  errors.insert(errors.end(), text_problems_.begin(), text_problems_.end());
  return errors;
}

void add_rows(DefinitionTable& table, std::span<const EquipmentRow> rows) {
  for (const EquipmentRow& row : rows) table.add<RowEquipment>(std::string(row.id.text), row);
}

void add_rows(DefinitionTable& table, std::span<const ConsumableRow> rows) {
  for (const ConsumableRow& row : rows) table.add<RowConsumable>(std::string(row.id.text), row);
}

void add_rows(DefinitionTable& table, std::span<const ScrollRow> rows) {
  for (const ScrollRow& row : rows) table.add<RowScroll>(std::string(row.id.text), row);
}

}  // namespace wf::content
