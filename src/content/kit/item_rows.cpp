/*
 * Turns equipment, consumable and scroll rows into item definitions and registers them in a
 * DefinitionTable. add_rows settles each row's ladder or name and hands it to the table; the
 * constructors then fill the definition's fields, take shop values from the ladder wherever the
 * row is silent, and number the description lines. After construction the virtual methods are
 * thin: each calls the row's function pointer, passing the row itself so that one function can
 * serve many rows with different numbers, and falls back to a default when the pointer is null.
 * The functions in namespace consumable are ready-made hooks of that kind; they return effects and
 * change nothing themselves.
 */
#include "content/kit/item_rows.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "content/kit/hook_helpers.h"
#include "content/kit/row_support.h"
#include "model/definitions/content_texts.h"
#include "model/records/build_snapshot.h"
#include "model/values/attribute_conversion.h"
#include "model/values/calculation_targets.h"
#include "model/values/numeric.h"
#include "platform/printf_format.h"

namespace wf::content {

namespace {

using Step = LadderStep;

// Per grade D, C, B, A, S; a price here is the family's one price for the grade.
constexpr Step LADDERS[][ITEM_QUALITY_COUNT] = {
    // NONE
    {},
    // SERIES_EQUIPMENT
    {{.stock = 1, .stage = 1}, {.stock = 1, .stage = 2}, {.stock = 1, .stage = 3}, {.stage = 4, .spent = 5000},
     {.stage = 6, .spent = 20000}},
    // MECHANISM_EQUIPMENT
    {{}, {}, {.price = 4800, .stock = 1, .stage = 2}, {.price = 16000, .stock = 1, .stage = 3}, {.price = 45000}},
    // ROADSIDE_EQUIPMENT: never in a shop, bought back by grade
    {{.sale = 80}, {.sale = 300}, {.sale = 1200}, {.sale = 4500}, {.sale = 12000}},
    // POTIONS
    {{.stock = 4, .stage = 1}, {.stock = 3, .stage = 2}, {.stock = 3, .stage = 3}, {.stage = 4, .spent = 5000},
     {.stage = 6, .spent = 20000}},
    // GROWTH
    {{.price = 100, .stock = 1, .stage = 1, .spent = 60}, {.stock = 1, .stage = 2, .spent = 300},
     {.stock = 1, .stage = 3}, {.price = 3500, .stage = 4, .spent = 6000}, {.price = 12000, .stage = 6, .spent = 25000}},
    // MECHANISM_CONSUMABLES
    {{}, {.stock = 1, .stage = 2}, {.stock = 1, .stage = 3}, {}, {.price = 45000}},
    // ROADSIDE_CONSUMABLES
    {{}, {}, {.sale = 1000}, {.sale = 4000}, {.sale = 10000}},
    // SCROLLS
    {{.price = 120, .sale = 30, .stock = 1, .stage = 1},
     {.price = 600, .sale = 150, .stock = 1, .stage = 2},
     {.price = 1800, .sale = 450, .stock = 1, .stage = 3},
     {.price = 7200, .sale = 1800, .stage = 4},
     {}},
};
// The enum value is the row index, so the rows must stand in enum order. This checks their number,
// not their order, and holds for the whole enum only while SCROLLS is the last enumerator: a
// family added after it must be named here instead.
static_assert(std::size(LADDERS) == static_cast<size_t>(Ladder::SCROLLS) + 1, "one ladder per family");

// The words of a scroll that takes its texts from its action.
constexpr std::string_view SCROLL_PREFIX = "scroll.";
constexpr const char* SCROLL_WORD = "卷轴";

// Each field is settled apart from the others, so a row may set a price and still take stock and
// stage from its ladder. Presence decides, not the value: a stock of 0 in the row overrides the
// ladder's 1. A SERIES_EQUIPMENT piece of grade A with a row price of 10000 gets stock 0, stage 4,
// 5000 spent, and a sale price of 10000 / 4 = 2500.
void take_shop(const ShopRow& shop, Ladder ladder, Grade grade, ItemDefinition& item) {
  const LadderStep& step = ladder_step(ladder, grade);
  item.item_quality = grade;
  item.shop_price = shop.price ? shop.price : step.price;
  item.sale_price = sale_price_of(shop, ladder, grade);
  item.shop_stock = shop.stock.value_or(step.stock);
  item.shop_stage = shop.stage.value_or(step.stage);
  item.shop_minimum_spent = shop.spent.value_or(step.spent);
}

template <size_t N>
void take_groups(const List<Name, N>& groups, ItemDefinition& item) {
  // The row's list replaces whatever groups the definition was constructed with, so a row with an
  // empty list ends in no group.
  item.item_groups.clear();
  for (const Name& group : groups) item.item_groups.push_back(group.id());
}

// Cost targets read as what an action spends, not as a fee.
std::string item_label(const ValueModifier& term) {
  // The two costs are tested before the target table, whose label would otherwise win. A target
  // with no entry, or with an empty label, shows its raw id, so a line is never left without a
  // name.
  if (term.target == Id("mp_cost")) return "MP消耗";
  if (term.target == Id("hp_cost")) return "HP消耗";
  const CalculationTarget* entry = find_calculation_target(term.target.view());
  return std::string(entry && !entry->label.empty() ? entry->label : term.target.view());
}

// Whether a term may share its stat's line. A scope narrows what the term applies to, and
// operations other than these two cannot be listed beside a flat amount and an increase, so both
// kinds keep a line of their own.
bool joins_line(const TermRow& term) {
  using Operation = TermRow::Operation;
  return term.scope.empty() && (term.operation == Operation::ADD || term.operation == Operation::INCREASE);
}

// A scoped action-category line drops the label's own "行动": "魔法行动的权重".
std::string scoped_label(const TermRow& row, const ValueModifier& term) {
  std::string label = item_label(term);
  const std::string words = scope_words(row.scope);
  // Both tests and the erase work on UTF-8 bytes: size() of the literal is the byte length of its
  // two characters, so the cut falls between characters. Without it the word would stand twice,
  // once from the scope and once from the label.
  if (words.ends_with("的") && label.starts_with("行动")) label.erase(0, std::string_view("行动").size());
  return words + label;
}

}  // namespace

// Unchecked lookup: both enums index the table by their underlying values, so the grades must run
// D, C, B, A, S from 0. The reference is to constant static data and stays valid for the whole
// run.
const LadderStep& ladder_step(Ladder ladder, Grade grade) {
  return LADDERS[static_cast<size_t>(ladder)][static_cast<size_t>(grade)];
}

std::optional<double> sale_price_of(const ShopRow& shop, Ladder ladder, Grade grade) {
  // The order of these tests is the rule: unsellable beats even a sale price in the same row.
  if (shop.unsellable) return std::nullopt;
  if (shop.sale) return shop.sale;
  const LadderStep& step = ladder_step(ladder, grade);
  // A ladder's sale price comes before the quarter rule even when the row sets its own price: a
  // grade C scroll priced at 1000 by its row still sells for 150, not 250.
  if (step.sale) return step.sale;
  const std::optional<double> price = shop.price ? shop.price : step.price;
  if (!price) return std::nullopt;
  // A price of 90 gives 22.5, so 22; a price below 4 gives 0, which is still a sale price, unlike
  // nullopt.
  return std::floor(*price / 4.0);
}

// Works in two passes: the first gathers the terms into one entry per stat, in order of first
// appearance, and the second joins neighbouring entries with equal amounts and numbers them.
// Strength +100, an increase of HP, then strength +50 gives two lines, strength first with 150.
std::vector<std::string> item_lines(std::span<const TermRow> terms, const std::vector<std::string>& text) {
  struct Line {
    Id target;  // empty for a scoped term, which joins no other
    std::string label;
    std::optional<ValueModifier> flat;  // the stat's flat terms, summed: they all apply
    std::string flat_text, increase, other;
  };
  std::vector<Line> lines;
  for (const TermRow& row : terms) {
    // Default inputs, the same that RowEquipment gives make_terms for stat_modifiers, so the
    // amount shown and the amount applied come from one evaluation rule.
    const ValueModifier term = row.make(FormulaInputs());
    if (!joins_line(row)) {
      // The empty target keeps later terms from finding this entry and keeps the second pass from
      // joining it; its amount goes into other, leaving the flat and increase texts empty.
      lines.push_back(Line{Id(), scoped_label(row, term), std::nullopt, {}, {}, term_amount(term)});
      continue;
    }
    auto same = std::find_if(lines.begin(), lines.end(), [&](const Line& line) { return line.target == term.target; });
    // insert returns an iterator to the new entry, so same stays valid even when the vector
    // reallocates.
    if (same == lines.end()) same = lines.insert(lines.end(), Line{term.target, item_label(term), std::nullopt, {}, {}, {}});
    if (row.operation == TermRow::Operation::ADD) {
      // The first flat term is kept whole and later ones add only to its amount; the text is then
      // rendered anew from the sum. Rendering each term and appending would show +100 and +50
      // instead of 150.
      if (same->flat)
        same->flat->amount = Numeric::sum(same->flat->amount, term.amount);
      else
        same->flat = term;
      same->flat_text = term_amount(*same->flat);
    } else {
      // Increases are listed one after another rather than summed, unlike flat amounts.
      same->increase += (same->increase.empty() ? "" : "，") + term_amount(term);
    }
  }
  std::vector<std::string> out;
  auto number = [&out](const std::string& line) {
    // The number comes from the lines already written, so the text's lines go on counting where
    // the stat lines stopped.
    out.push_back(std::to_string(out.size() + 1) + ". " + line);
  };
  // Neighbouring stats that gain the same amounts read as one line:
  // "力量、敏捷、智力各+300".
  auto amounts = [](const Line& line) {
    // This text is also what the joining below compares, so two stats join only when both their
    // flat and their increase parts read the same.
    if (line.increase.empty()) return line.flat_text;
    return line.flat_text.empty() ? line.increase : line.flat_text + "，" + line.increase;
  };
  for (size_t i = 0; i < lines.size();) {
    size_t end = i + 1;
    const bool joins = !lines[i].target.empty();
    // Only an unbroken run joins. Strength, agility and intellect at +300 followed by HP at +500
    // stop at end = 3 and give two lines; a fourth stat at +300 after the HP would start a line of
    // its own, since joining it would change the order.
    while (joins && end < lines.size() && !lines[end].target.empty() && amounts(lines[end]) == amounts(lines[i]))
      ++end;
    std::string labels = lines[i].label;
    for (size_t j = i + 1; j < end; ++j) labels += "、" + lines[j].label;
    // For any entry either amounts() or other is empty, so adding both prints the amount once.
    number(labels + (end - i > 1 ? "各" : "") + amounts(lines[i]) + lines[i].other);
    i = end;
  }
  for (const std::string& line : text) number(line);
  return out;
}

// Copies the caller's row into shared ownership and delegates, so the item does not depend on how
// long that row lives.
RowEquipment::RowEquipment(const EquipmentRow& row, const ContentTexts* texts)
    : RowEquipment(std::make_shared<const EquipmentRow>(row), texts) {}

// held_ owns the row and row_ refers into it, so held_ must stay declared before row_ in the
// class. The parameter has been moved from by the time the body runs, which is why the body reads
// row_.
RowEquipment::RowEquipment(SharedRow<EquipmentRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  take_common_fields(row_, *this);
  category = row_.category;
  take_shop(row_.shop, row_.ladder, row_.quality, *this);
  // Evaluated once, here, with no owner's context, so these terms cannot follow an owner's state;
  // amounts that do belong in derived or in a hook.
  stat_modifiers = make_terms(row_.terms, FormulaInputs());
  active_when_carried = row_.carried;
  randomly_granted = row_.random_grant;
  randomly_sold = row_.random_sale;
  take_groups(row_.groups, *this);
  for (Phase phase : row_.observed) observed_phases.push_back(phase);
  // Numbers, derived terms and hook terms are bound for the text to name and get no stat line, as
  // item_lines below is given row_.terms alone. The binding comes before bind_texts, and
  // item_lines comes last because it takes the description that bind_texts leaves.
  binding().numbers(row_.n);
  for (const TermRow& term : row_.derived) binding().term(term);
  for (const TermRow& term : row_.hook_terms) binding().term(term);
  bind_texts(texts);
  // The stat lines come from the terms, ahead of what the text adds.
  description_text = item_lines({row_.terms.begin(), row_.terms.size()}, description_text);
}

namespace {
// Whether the piece's stat hooks as a source give its row's terms and
// conversions alone.
bool reads_nothing(const EquipmentRow& row) {
  // Shared by hooks_of and declared_stat_reads so that the two cannot disagree. A new stat hook in
  // EquipmentRow must be added here, or a piece that reads its owner's build would be declared to
  // read nothing.
  return !row.modifiers && !row.convert && !row.early_convert && !row.carries;
}
}  // namespace

// Answers from the row alone, before any item is built from it, so it must match what the virtual
// methods below do with the same pointers.
DefinitionTable::Hooks RowEquipment::hooks_of(const EquipmentRow& row) {
  return {.before = row.before != nullptr,
          .on_acquired = row.acquired != nullptr,
          .react = row.react != nullptr,
          .declared_reads = reads_nothing(row),
          .react_reads_fact = row.react_reads_fact,
          .react_reads_owner = row.react_reads_owner};
}

const StatHookReads* RowEquipment::declared_stat_reads() const {
  // Static because its address is returned: each piece without stat hooks shares this one empty
  // record.
  static const StatHookReads NOTHING;
  return reads_nothing(row_) ? &NOTHING : nullptr;
}

EffectList RowEquipment::on_acquired(const RuleContext& context) const {
  return row_.acquired ? row_.acquired(row_, context) : EffectList();
}

EffectList RowEquipment::react(const GameFact& fact, const RuleContext& context) const {
  return row_.react ? row_.react(row_, fact, context) : EffectList();
}

bool RowEquipment::may_react(const GameFact& fact, const FactQuestion& question) const {
  // A piece without a react hook hears nothing; one with react but no hears filter is asked about
  // each fact.
  return row_.react && (!row_.hears || row_.hears(row_, fact, question));
}

void RowEquipment::before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const {
  if (row_.before) row_.before(row_, phase, context, out);
}

std::vector<AttributeConversion> RowEquipment::conversions(const ModifierContext& context) const {
  // Derived terms come first, then the hook's own. They are given here and not in
  // early_conversions, so a derived term cannot scale the item terms.
  std::vector<AttributeConversion> out = derived_conversions({row_.derived.begin(), row_.derived.size()});
  if (row_.convert) {
    std::vector<AttributeConversion> more = row_.convert(row_, context);
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return out;
}

std::vector<ValueModifier> RowEquipment::modifiers(const ModifierContext& context) const {
  // The hook terms have fixed amounts, made with default inputs; only what row_.modifiers adds can
  // depend on the context.
  std::vector<ValueModifier> out = make_terms(row_.hook_terms, FormulaInputs());
  if (row_.modifiers) {
    std::vector<ValueModifier> more = row_.modifiers(row_, context);
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return out;
}

std::vector<AttributeConversion> RowEquipment::early_conversions(const ModifierContext& context) const {
  return row_.early_convert ? row_.early_convert(row_, context) : std::vector<AttributeConversion>();
}

std::vector<UnequippedCarry> RowEquipment::unequipped_carries(const ModifierContext& context) const {
  return row_.carries ? row_.carries(row_, context) : std::vector<UnequippedCarry>();
}

RowConsumable::RowConsumable(const ConsumableRow& row, const ContentTexts* texts)
    : RowConsumable(std::make_shared<const ConsumableRow>(row), texts) {}

// The same ownership as in RowEquipment: held_ keeps the row alive for row_, and the body must not
// touch the moved parameter.
RowConsumable::RowConsumable(SharedRow<ConsumableRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  take_common_fields(row_, *this);
  take_shop(row_.shop, row_.ladder, row_.quality, *this);
  stackable = row_.stackable;
  target = row_.target;
  use_on_claim = row_.on_claim;
  passive = row_.passive;
  usable_in_battle = row_.in_battle;
  usable_outside_battle = row_.outside_battle;
  for (const Name& resource : row_.recovers) recovery_resources.push_back(resource.id());
  cooldown_turns = row_.cooldown;
  use_sound = row_.use_sound.id();
  use_sound_role = row_.use_sound_role.id();
  randomly_granted = row_.random_grant;
  randomly_sold = row_.random_sale;
  take_groups(row_.groups, *this);
  binding().numbers(row_.n);
  for (const TermRow& term : row_.grows) binding().term(term);
  bind_texts(texts);
  // A consumable has no stat lines, so item_lines only numbers the text. What it grows is named
  // inside the text through the terms bound above.
  description_text = item_lines({}, description_text);
}

DefinitionTable::Hooks RowConsumable::hooks_of(const ConsumableRow& row) {
  // A consumable row has no field for a stat hook, so the build hooks are those of the base class.
  return {.before = row.before != nullptr,
          .build_hooks = DefinitionTable::class_hooks<ConsumableDefinition>().build_hooks};
}

EffectList RowConsumable::used(const RuleContext& context) const {
  return row_.used ? row_.used(row_, context) : EffectList();
}

bool RowConsumable::use_available(const RuleContext& context) const {
  // The row's hook replaces the base check instead of adding to it.
  return row_.available ? row_.available(row_, context) : ConsumableDefinition::use_available(context);
}

void RowConsumable::before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const {
  if (row_.before) row_.before(row_, phase, context, out);
}

RowScroll::RowScroll(const ScrollRow& row, const ContentTexts* texts)
    : RowScroll(std::make_shared<const ScrollRow>(row), texts) {}

RowScroll::RowScroll(SharedRow<ScrollRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  take_common_fields(row_, *this);
  // Must come before take_texts, which looks up the scroll's entry by this id. add_rows builds the
  // table's name by the same rule, so a change to one needs the same change in the other.
  if (row_.id.empty()) id = Id(std::string(SCROLL_PREFIX) + std::string(row_.teaches.text));
  take_shop(row_.shop, row_.ladder, row_.quality, *this);
  // Also needed before take_texts, which finds the action's texts through it.
  learned_action = row_.teaches.id();
  take_texts(texts);
  description_text = item_lines({}, description_text);
}

void RowScroll::take_texts(const ContentTexts* texts) {
  using Text = ScrollRow::Text;
  const TextEntry* action = texts ? texts->find(learned_action) : nullptr;
  const TextEntry* own = texts ? texts->find(id) : nullptr;
  // Without the action's entry, or without any texts, there is no name to build or compare, so a
  // scroll of any text kind stops here with a note and binds no texts.
  if (action == nullptr) {
    note(wf::printf_format("no text entry for %s, the action %s teaches", learned_action.str(), id.str()));
    return;
  }
  // An action named 火球 gives 火球卷轴.
  const std::string named = action->name + SCROLL_WORD;
  if (row_.text == Text::ACTION) {
    // A stray entry is noted but not used: the name and line still come from the action. The line
    // is stored without a number, which the constructor adds through item_lines.
    if (own != nullptr)
      note(wf::printf_format("%s: %s takes its texts from its action and has no entry of its own",
                             ContentTexts::where(own->file, own->line), id.str()));
    display_name = named;
    description_text = {"习得「" + action->name + "」。"};
    return;
  }
  bind_texts(texts);
  // A differing name is noted and left as the entry has it. A scroll marked OWN skips the test, as
  // its name is meant to differ.
  if (row_.text == Text::OWN_LINE && own != nullptr && display_name != named)
    note(wf::printf_format("%s: %s is named after its action: %s", ContentTexts::where(own->file, own->line),
                           id.str(), named));
}

namespace consumable {

EffectList recover_each(const ConsumableRow& row, const RuleContext& context) {
  // Pairs amounts with resources by position: recovers of hp and mp with a = 300 and b = 120 give
  // 300 HP and 120 MP. A third resource would need both a longer list in the row and a third
  // number here, or the loop would stop before it.
  const Formula* amounts[] = {&row.n.a, &row.n.b};
  EffectList effects;
  for (size_t i = 0; i < row.recovers.size() && i < std::size(amounts); ++i) {
    ResourceRequest request((*amounts[i])(context), row.recovers[i].id(), context.actor_id);
    request.reason = Id("consumable");
    effects.push_back(RuleEffect::resource_change(request));
  }
  return effects;
}

EffectList apply_status(const ConsumableRow& row, const RuleContext& context) {
  // Only the first reference is applied; further ones may be listed without any effect here. A row
  // with no reference does nothing.
  if (row.references.empty()) return {};
  const Id on = row.status_on.empty() ? context.actor_id : row.status_on.id();
  return {RuleEffect::status(row.references[0].id(), on, row.status_key.id())};
}

EffectList cut_cooldowns(const ConsumableRow& row, const RuleContext& context) {
  EffectList effects;
  if (!context.build) return effects;
  for (const BuildSnapshot::LoadoutEntry& entry : context.build->loadout) {
    const double remaining = remaining_cooldown(*context.cooldowns, entry.id);
    // An action that is ready gets no effect at all, rather than a cut of 0.
    if (remaining <= 0) continue;
    // With 3 spins left, {a} = 2 asks for a cut of 2 and an unset {a} for a cut of 3. An {a} of 5
    // is passed on as 5, not lowered to what remains.
    const double cut = row.n.a.set() ? row.n.a(context) : remaining;
    // The lower bound of 0 keeps a negative {a} from lengthening a cooldown, and the clamp before
    // the cast keeps a huge or infinite one within the integers.
    effects.push_back(RuleEffect::reduce_cooldown(entry.id, count_of(cut, 0, std::numeric_limits<int64_t>::max())));
  }
  return effects;
}

EffectList grow(const ConsumableRow& row, const RuleContext& context) {
  EffectList effects;
  // Each term is evaluated against the same context, and the effects are only collected here, so a
  // later amount does not include an earlier term's growth.
  const RuleInputs inputs(context);
  for (const TermRow& term : row.grows) {
    if (term.operation == TermRow::Operation::ADD)
      effects.push_back(RuleEffect::grow(term.target.id(), term.amount.evaluate(inputs)));
    else
      effects.push_back(RuleEffect::grow_modifier(term.make(inputs)));
  }
  return effects;
}

}  // namespace consumable

namespace {

template <class Row, class Item>
void add_family(DefinitionTable& table, std::span<const Row> rows, Ladder ladder) {
  // Taken by value because the ladder is written into it while the caller's rows stay const. The
  // copy ends with each pass, so the table must not keep a reference to it.
  for (Row row : rows) {
    // NONE counts as unset: inside a family with a ladder, a row cannot opt out by naming NONE and
    // has to override the single shop fields instead.
    if (row.ladder == Ladder::NONE) row.ladder = ladder;
    table.add<Item>(std::string(row.id.text), row);
  }
}

}  // namespace

void add_rows(DefinitionTable& table, std::span<const EquipmentRow> rows, Ladder ladder) {
  add_family<EquipmentRow, RowEquipment>(table, rows, ladder);
}

void add_rows(DefinitionTable& table, std::span<const ConsumableRow> rows, Ladder ladder) {
  add_family<ConsumableRow, RowConsumable>(table, rows, ladder);
}

// No ladder is passed because a scroll row already defaults to SCROLLS.
void add_rows(DefinitionTable& table, std::span<const ScrollRow> rows) {
  for (const ScrollRow& row : rows) {
    const std::string name = row.id.empty() ? std::string(SCROLL_PREFIX) + std::string(row.teaches.text)
                                            : std::string(row.id.text);
    table.add<RowScroll>(name, row);
  }
}

void add_scrolls(DefinitionTable& table, Grade grade, std::span<const ActionId> taught) {
  std::vector<ScrollRow> rows;
  // With id and text left at their defaults, each scroll is named and described from its action.
  // At grade S the scroll ladder is blank, so such scrolls have no price, no sale price and a
  // stock of 0.
  for (const ActionId& action : taught) rows.push_back({.quality = grade, .teaches = action});
  add_rows(table, rows);
}

}  // namespace wf::content
