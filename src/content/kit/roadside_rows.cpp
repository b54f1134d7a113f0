/*
 * Builds a roadside event from its row, its text entry and its manuscript. The constructor groups
 * the entry's lines by key, loads the manuscript, and then attaches options, fight and outcome
 * notes to the manuscript's pages. Play uses the same row again: entering a page looks up its
 * outcome and makes its effects from a table of builders indexed by kind. Notes take their numbers
 * from those same effects, so text and effect share one source. Mistakes in content are collected
 * as notes while the event is built.
 */
#include "content/kit/roadside_rows.h"

#include <cctype>
#include <map>
#include <string_view>

#include "model/contexts/world_context.h"
#include "model/definitions/content_texts.h"
#include "model/records/cost_plan.h"
#include "model/records/resource_request.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "platform/printf_format.h"

namespace wf::content {

namespace {

constexpr std::string_view MANUSCRIPT_FOLDER = "content/game/events/roadside/";
constexpr std::string_view CHOICE_ICON_FOLDER = "assets/ui/icons/choices/";
// Indexed by the numeric value of ItemQuality, so the letters must stay in the order of that enum.
constexpr char QUALITY_LETTERS[] = "DCBAS";

// "search" becomes "assets/ui/icons/choices/search.png", while a name that starts with "assets/"
// is used as it stands, extension included.
std::string choice_icon(Name icon) {
  if (icon.text.starts_with("assets/")) return std::string(icon.text);
  return std::string(CHOICE_ICON_FOLDER) + std::string(icon.text) + ".png";
}

Id text_id(Name name) {
  return name.id();
}

// Any resource other than "hp" is taken to be mp.
double maximum_of(const WorldContext& context, Name resource) {
  const Id stat = resource == Name("hp") ? names::HP_MAX : names::MP_MAX;
  return context.stats->get(stat, 0.0);
}

// One builder per kind, in the order of the kinds.
using Builder = EffectRef (*)(const RoadsideEffect& effect, const WorldContext& context);

// effects_of() uses the kind's number as the index, so a builder moved out of the enum's order
// would run for the wrong kind. The assertion after the table compares lengths and does not see
// the order.
const Builder BUILDERS[] = {
    // LOSE_SHARE
    [](const RoadsideEffect& e, const WorldContext& c) {
      // The share is of the maximum, not of what is left: with hp_max 250, lose_hp(18) asks for a
      // change of -45 even at 30 hp.
      const double loss = Numeric::product(e.amount.value(), maximum_of(c, e.resource));
      return RoadsideEventDefinition::resource(e.resource.id(), -loss);
    },
    // LOSE_ALL
    [](const RoadsideEffect& e, const WorldContext& c) {
      return RoadsideEventDefinition::resource(e.resource.id(), -(e.resource == Name("hp") ? c.hp : c.mp));
    },
    // RECOVER_SHARE
    [](const RoadsideEffect& e, const WorldContext&) {
      ResourceRequest request = ResourceRequest::fraction_of_max(e.amount.value(), e.resource.id());
      request.reason = "event";
      return RuleEffect::resource_change(std::move(request));
    },
    // RECOVER_FULL
    [](const RoadsideEffect& e, const WorldContext&) {
      ResourceRequest request = ResourceRequest::fill(e.resource.id());
      request.reason = "event";
      return RuleEffect::resource_change(std::move(request));
    },
    // GROW
    [](const RoadsideEffect& e, const WorldContext&) {
      // A plain addition without a scope is passed as target and amount. Any other operation, or a
      // scoped term, has to keep its whole form and goes on as a modifier.
      if (e.term.operation == TermRow::Operation::ADD && e.term.scope.empty())
        return RuleEffect::grow(e.term.target.id(), e.term.amount.value());
      return RuleEffect::grow_modifier(e.term.make(FormulaInputs()));
    },
    // GOLD
    [](const RoadsideEffect& e, const WorldContext&) {
      return RuleEffect::gold(e.amount.value(), true, Id("event"));
    },
    // GOLD_RANGE
    [](const RoadsideEffect& e, const WorldContext&) {
      // The casts drop fractions, so the bounds of a range should be written as whole numbers.
      return RuleEffect::gold_range(static_cast<int64_t>(e.amount.value()),
                                    static_cast<int64_t>(e.upto.value()), Id("event"), true);
    },
    // ITEM
    [](const RoadsideEffect& e, const WorldContext&) {
      return RuleEffect::acquire_item(e.ref.id(), static_cast<int64_t>(e.amount.value()));
    },
    // LEARN
    [](const RoadsideEffect& e, const WorldContext&) { return RuleEffect::acquire(e.ref.id()); },
    // EQUIPMENT
    [](const RoadsideEffect& e, const WorldContext&) {
      return RoadsideEventDefinition::equipment(e.quality);
    },
    // LEVEL
    [](const RoadsideEffect& e, const WorldContext&) {
      return RuleEffect::change_level(static_cast<int64_t>(e.amount.value()));
    },
    // ROUTE
    [](const RoadsideEffect& e, const WorldContext&) {
      return RuleEffect::shift_route(static_cast<int64_t>(e.amount.value()));
    },
    // CURSE
    [](const RoadsideEffect& e, const WorldContext&) {
      return RuleEffect::status(e.ref.id(), names::PLAYER, Id("event_curse"));
    },
    // ENHANCE: a page reached without a weapon (it was sold on the way) enhances nothing.
    [](const RoadsideEffect& e, const WorldContext& c) -> EffectRef {
      // The null result is dropped by effects_of(), so the page's other effects still apply.
      if (!RoadsideEventDefinition::has_weapon(c)) return nullptr;
      return RoadsideEventDefinition::enhance_weapon(c, e.amount.value());
    },
    // BALANCE
    [](const RoadsideEffect&, const WorldContext&) {
      return RuleEffect::balance_resources({names::HP, names::MP});
    },
    // LOSE_EQUIPMENT
    [](const RoadsideEffect&, const WorldContext&) {
      return RuleEffect::remove_random(static_cast<int>(ContentDefinition::Kind::EQUIPMENT), {});
    },
};
// LOSE_EQUIPMENT stands here as the last kind. A kind appended after it must take its place here
// as well as get a builder.
static_assert(std::size(BUILDERS) == static_cast<size_t>(RoadsideEffect::Kind::LOSE_EQUIPMENT) + 1);

// A slot set with shown_as() wins over the kind's own name, which lets two gold effects on one
// page fill different placeholders.
std::string slot_name(const RoadsideEffect& effect, std::string_view own) {
  return effect.slot.empty() ? std::string(own) : std::string(effect.slot.text);
}

std::string share_name(const RoadsideEffect& effect, std::string_view what) {
  return slot_name(effect, std::string(effect.resource.text) + "_" + std::string(what));
}

// Offers the effect's numbers to its page's note.
void offer(const RoadsideEffect& effect, TextBinding& text) {
  using Kind = RoadsideEffect::Kind;
  // Names offered here are the placeholders a note may use, so renaming one means changing the
  // text entries that use it.
  switch (effect.kind) {
    case Kind::LOSE_SHARE:
      return text.step(share_name(effect, "loss"), effect.amount, false);
    case Kind::RECOVER_SHARE:
      return text.step(share_name(effect, "recovery"), effect.amount, false);
    case Kind::GROW:
      return text.term(effect.term);
    case Kind::GOLD:
      return text.step(slot_name(effect, "gold"), effect.amount, false);
    case Kind::GOLD_RANGE:
      text.step(slot_name(effect, "gold_min"), effect.amount, false);
      return text.step(slot_name(effect, "gold_max"), effect.upto, false);
    case Kind::ITEM:
      // A single item offers no {count}, so the note for it has to do without that placeholder.
      if (effect.amount.value() != 1) text.step(slot_name(effect, "count"), effect.amount, false);
      return;
    case Kind::EQUIPMENT:
      return text.word(slot_name(effect, "quality"),
                       std::string(1, QUALITY_LETTERS[static_cast<size_t>(effect.quality)]));
    case Kind::LEVEL:
      return text.step(slot_name(effect, "levels"), effect.amount, false, true);
    case Kind::ROUTE:
      return text.step(slot_name(effect, "steps"), effect.amount, false, true);
    case Kind::ENHANCE:
      return text.step(slot_name(effect, "enhancement"), effect.amount, false, true);
    default:
      return;  // said in words
  }
}

}  // namespace

// The entry pointer is borrowed from the texts and stays null when the event has no entry; by_key
// is then empty too. Lines that share a key are kept together in file order.
struct RowRoadsideEvent::KeyedLines {
  const TextEntry* entry = nullptr;
  std::map<std::string, std::vector<TextLine>> by_key;
};

namespace {

// "key：text" (or "key: text"); false for a line without a key.
bool split_keyed(const TextLine& line, std::string& key, TextLine& rest) {
  const std::string& text = line.text;
  size_t end = 0;
  // Keys are made of lowercase letters, digits and underscores. The cast matters because bytes of
  // UTF-8 text can be negative as char, which the cctype functions do not accept.
  while (end < text.size() && (std::islower(static_cast<unsigned char>(text[end])) ||
                               std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '_'))
    ++end;
  if (end == 0) return false;
  std::string_view after = std::string_view(text).substr(end);
  // The full-width colon takes several bytes, so its own size is skipped rather than one
  // character. In "option_1：text" the key ends at 8 and three bytes of colon follow in UTF-8.
  size_t skip = after.starts_with("：") ? std::string_view("：").size() : after.starts_with(":") ? 1 : 0;
  if (skip == 0) return false;
  after.remove_prefix(skip);
  while (after.starts_with(' ')) after.remove_prefix(1);
  // Both outputs are written only on success, and the line number is carried along so that later
  // messages can point into the text file.
  key = text.substr(0, end);
  rest = {std::string(after), line.line};
  return true;
}

}  // namespace

RowRoadsideEvent::RowRoadsideEvent(const RoadsideRow& row, const ContentTexts* texts)
    : RowRoadsideEvent(std::make_shared<const RoadsideRow>(row), texts) {}

// row_ is bound to the object held_ owns, which depends on held_ being declared first. The hooks
// and page lookups read that row for as long as the event lives.
RowRoadsideEvent::RowRoadsideEvent(SharedRow<RoadsideRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  id = text_id(row_.id);
  const KeyedLines lines = read_lines(texts);
  if (lines.entry) display_name = lines.entry->name;
  if (row_.chest) {
    entry_category = Id("chest");
    icon_path = "assets/ui/icons/chest.png";
  }
  location_ids = {text_id(row_.location)};
  load_manuscript(std::string(MANUSCRIPT_FOLDER) + std::string(row_.manuscript.text));
  // The steps below attach choices and notes to manuscript pages, so they are skipped when there
  // are none to attach to.
  if (manuscript_failed()) return;
  build_options(lines, texts);
  build_fight();
  bind_notes(lines, texts);
  gather_references();
  check_keys(lines);
}

RowRoadsideEvent::KeyedLines RowRoadsideEvent::read_lines(const ContentTexts* texts) {
  KeyedLines lines;
  lines.entry = entry_of(texts, id);
  if (lines.entry == nullptr) return lines;
  for (const TextLine& line : lines.entry->lines) {
    std::string key;
    TextLine rest;
    if (split_keyed(line, key, rest))
      lines.by_key[key].push_back(std::move(rest));
    else
      note(wf::printf_format("%s: a line of %s without its option or page key",
                             ContentTexts::where(lines.entry->file, line.line), id.str()));
  }
  return lines;
}

// A line whose key names no option and no noted page would never be shown.
void RowRoadsideEvent::check_keys(const KeyedLines& lines) {
  for (const auto& [key, keyed] : lines.by_key) {
    // A page marked as not noted does not count as known, so a text line written for it is
    // reported too.
    const RoadsidePage* page = outcome(Id(key));
    bool known = page != nullptr && page->noted;
    for (const RoadsideOption& option : row_.options) known = known || option.key.text == key;
    if (!known)
      note(wf::printf_format("%s: %s has no option or noted page %s",
                             ContentTexts::where(lines.entry->file, keyed.front().line), id.str(), key));
  }
}

// Works in two passes: the first makes the choices and hands them to the page, the second goes
// back to the page's choices to add costs and requirements.
void RowRoadsideEvent::build_options(const KeyedLines& lines, const ContentTexts* texts) {
  std::vector<EventChoiceRef> options;
  for (const RoadsideOption& option : row_.options) {
    std::string label;
    // The label is bound with an empty TextBinding, so no effect numbers are offered to it.
    if (auto found = lines.by_key.find(std::string(option.key.text)); found != lines.by_key.end()) {
      TextBinding text;
      label = bind_part(text, texts, *lines.entry, found->second);
    } else if (lines.entry) {
      // The missing label is noted only when there is an entry; without one the label just stays
      // empty.
      note(wf::printf_format("%s: %s has no label for %s",
                             ContentTexts::where(lines.entry->file, lines.entry->line), id.str(),
                             std::string(option.key.text)));
    }
    ChoiceCheckRef check;
    // An option without a check passes a null reference on.
    if (option.check.set)
      check = option.check.kind == ChoiceCheck::Kind::ATTRIBUTE
                  ? ChoiceCheck::attribute(option.check.stat.id(), option.check.required)
                  : ChoiceCheck::luck_check(option.check.chance);
    options.push_back(
        option_choice(option.key.id(), std::move(label), text_id(option.next), text_id(option.failed), check)
            ->with_icon(choice_icon(option.icon)));
  }
  // With an option page set, the options hang there and the entry page gets a single continue
  // choice at the end of this method.
  const Id page = row_.option_page.empty() ? text_id(row_.entry) : text_id(row_.option_page);
  set_options(page, options);
  for (size_t index = 0; index < options.size(); ++index) {
    const RoadsideOption& option = row_.options[index];
    // Row options and page choices are matched by index, so the page must hold the choices in the
    // order they were passed.
    EventChoice& choice = *node(page).choices[index];
    if (option.gold > 0 || option.mp > 0) {
      // A plan is made only when there is a positive cost, and one plan can hold both gold and mp.
      choice.costs = std::make_shared<CostPlan>();
      if (option.gold > 0) choice.costs->add(names::GOLD, option.gold);
      if (option.mp > 0) choice.costs->add(names::MP, option.mp);
    }
    // Copied to a local so that the lambda below captures the function pointer itself and not a
    // reference to the row's option.
    const roadside_hooks::Requirement requirement = option.requirement;
    // The weapon is tested first, so a requirement combined with needs_weapon can count on one
    // being equipped.
    if (option.needs_weapon && requirement)
      choice.requirement = [requirement](const WorldContext& c) { return has_weapon(c) && requirement(c); };
    else if (option.needs_weapon)
      choice.requirement = has_weapon;
    else if (requirement)
      choice.requirement = requirement;
    if (option.cost_rule) choice.cost_rule = option.cost_rule;
  }
  if (!row_.option_page.empty())
    node(text_id(row_.entry)).choices = {continue_choice("continue", "继续", text_id(row_.option_page))};
}

void RowRoadsideEvent::build_fight() {
  // An empty page means the row has no fight. Otherwise the path is intro, continue, fight page,
  // and the final page after a victory.
  if (row_.fight.page.empty()) return;
  show_battle_rewards = true;
  node(text_id(row_.fight.intro)).choices = {continue_choice("continue", "继续", text_id(row_.fight.page))};
  fight_choice(text_id(row_.fight.page), row_.fight.enemy.id(), text_id(row_.fight.final_page));
  add_final_page(text_id(row_.fight.final_page));
}

void RowRoadsideEvent::bind_notes(const KeyedLines& lines, const ContentTexts* texts) {
  for (const RoadsidePage& page : row_.outcomes) {
    // Runs before the noted test so that pages without a note are checked against the manuscript
    // as well.
    node(text_id(page.page));  // notes a page the manuscript lacks, for validate()
    if (!page.noted || lines.entry == nullptr) continue;
    auto found = lines.by_key.find(std::string(page.page.text));
    if (found == lines.by_key.end()) {
      note(wf::printf_format("%s: %s has no outcome note for %s",
                             ContentTexts::where(lines.entry->file, lines.entry->line), id.str(),
                             std::string(page.page.text)));
      continue;
    }
    // A fresh binding for each page keeps one page's numbers out of another's note.
    TextBinding text;
    for (const RoadsideEffect& effect : page.effects) offer(effect, text);
    outcome_notes[text_id(page.page)] = bind_part(text, texts, *lines.entry, found->second);
  }
}

void RowRoadsideEvent::gather_references() {
  using Kind = RoadsideEffect::Kind;
  for (const RoadsidePage& page : row_.outcomes)
    for (const RoadsideEffect& effect : page.effects) {
      // Of all kinds, these three name a definition through ref; for the others ref is left at its
      // default.
      if (effect.kind != Kind::ITEM && effect.kind != Kind::LEARN && effect.kind != Kind::CURSE) continue;
      const TypedReference reference = effect.ref.typed(
          effect.kind == Kind::CURSE ? TypedReference::How::APPLIES : TypedReference::How::EVENT_REWARD);
      // One id is listed once: an item given on two pages yields a single reference, and the first
      // one found stays.
      bool held = false;
      for (const TypedReference& other : typed_references) held = held || other.id == reference.id;
      if (!held) typed_references.push_back(reference);
    }
}

// Returns a pointer into the row, or null for pages that have no outcome, such as the entry page
// of a plain event.
const RoadsidePage* RowRoadsideEvent::outcome(Id node) const {
  for (const RoadsidePage& page : row_.outcomes)
    if (page.page.text == node.str()) return &page;
  return nullptr;
}

std::vector<std::string> RowRoadsideEvent::validate() const {
  std::vector<std::string> errors = TextBound::validate();
  // Without a manuscript the entry node means nothing, so only the errors already gathered are
  // returned.
  if (manuscript_failed()) return errors;
  if (entry_node != text_id(row_.entry))
    errors.push_back(wf::printf_format("Roadside entry page is not the manuscript's first: %s / %s", id.str(),
                                       std::string(row_.entry.text)));
  return errors;
}

// Keeps the row's order, since a later effect may depend on an earlier one, and leaves out
// builders' null results. Effects from the page's hook come last.
EffectList RowRoadsideEvent::effects_of(const RoadsidePage& page, const WorldContext& context) {
  EffectList out;
  for (const RoadsideEffect& effect : page.effects)
    if (EffectRef made = BUILDERS[static_cast<size_t>(effect.kind)](effect, context)) out.push_back(made);
  if (page.more) {
    EffectList more = page.more(context);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

EffectList RowRoadsideEvent::node_entered(Id node, const WorldContext& context) const {
  const RoadsidePage* page = outcome(node);
  // Pages that are not outcomes have no effects, and entering them gives an empty list.
  return page ? effects_of(*page, context) : EffectList();
}

std::string RowRoadsideEvent::node_text(Id node, const WorldContext& context) const {
  std::string text = RoadsideEventDefinition::node_text(node, context);
  // The hook receives the finished base text and may return it changed or replaced; without a hook
  // that text is shown as it is.
  return row_.text ? row_.text(row_, node, context, std::move(text)) : text;
}

void add_rows(DefinitionTable& table, std::span<const RoadsideRow> rows) {
  // The table key and the event's own id both come from row.id, so they agree.
  for (const RoadsideRow& row : rows) table.add<RowRoadsideEvent>(std::string(row.id.text), row);
}

}  // namespace wf::content
