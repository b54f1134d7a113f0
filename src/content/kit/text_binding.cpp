/*
 * Matches the placeholders of content texts with the numbers, terms and words a row offers, and
 * renders the lines. Offers fill slots_ first; bind or bind_lines then checks the text against
 * them, reports mismatches as problems and fills lines_ and names_, which rendering reads. render
 * gives finished text, while action_lines fixes what no action changes and attaches callbacks for
 * the rest. Slots point at the row's formulas and terms without copying them, so the row has to
 * outlive the binding, and its formulas the action lines too.
 */
#include "content/kit/text_binding.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "model/contexts/action_context.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/content_texts.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "platform/printf_format.h"
#include "presentation/number_format.h"

namespace wf::content {

namespace {

// What a number of a line is counted in, when the text writes it right after
// the placeholder ("{a}%", "{cost}MP", "{n}次").
constexpr std::string_view UNITS[] = {"%",  "点", "倍", "次", "转", "级", "回合", "个",  "层",
                                      "步", "轮", "种", "道", "颗", "枚", "场",   "名",  "格",
                                      "段", "条", "片", "瓶", "HP", "MP", "ATK",  "金币"};

bool unit_follows(std::string_view line, size_t at) {
  // substr throws when it starts past the end; clamped, a placeholder that closes the line leaves
  // an empty rest and so no unit.
  const std::string_view rest = line.substr(std::min(at, line.size()));
  for (std::string_view unit : UNITS)
    if (rest.starts_with(unit)) return true;
  return false;
}

// A number as the line shows it where its placeholder ends at end. Before a
// unit, a formula of several terms or a product would read as if the unit
// belonged to its last term ("20+1×迷失天赋数%"), so it stands in full-width
// parentheses: "（20+1×迷失天赋数）%". A figure with its formula
// ("25(20+1×迷失天赋数)") is bracketed already.
std::string placed(std::string shown, std::string_view line, size_t end) {
  if (!unit_follows(line, end) || shown.ends_with(")")) return shown;
  // The search for a sign starts at the second character, so a leading minus is not taken for an
  // operator: "-5" stays bare while "20+5" is bracketed.
  const bool compound =
      shown.find_first_of("+-", 1) != std::string::npos || shown.find("×") != std::string::npos;
  return compound ? "（" + shown + "）" : shown;
}

}  // namespace

// Unset formulas get no slot, so a text that names {c} when c is unset is reported as not bound.
// The slots point into the given Numbers object.
void TextBinding::numbers(const Numbers& numbers) {
  const std::pair<const char*, const Formula*> named[] = {{"a", &numbers.a}, {"b", &numbers.b},
                                                          {"c", &numbers.c}, {"d", &numbers.d},
                                                          {"e", &numbers.e}, {"f", &numbers.f},
                                                          {"g", &numbers.g}, {"h", &numbers.h}};
  for (const auto& [name, formula] : named)
    if (formula->set()) slots_.push_back({name, formula});
}

// The slot is found by the formula's address, so this needs the same Numbers object that was given
// to numbers(), after that call. It returns false for a copy or for a number that was not set.
bool TextBinding::rename_number(const Numbers& numbers, Formula Numbers::*number, std::string_view name) {
  for (Slot& slot : slots_)
    if (slot.formula == &(numbers.*number)) {
      slot.name = std::string(name);
      return true;
    }
  return false;
}

// The slot has neither formula nor term, which is how render_slot knows to read the parameter of
// the same name.
void TextBinding::param(std::string_view name, Formula::Show show) {
  slots_.push_back({std::string(name), nullptr, nullptr, show});
}

void TextBinding::named(std::string_view name, const Formula& formula) {
  slots_.push_back({std::string(name), &formula});
}

void TextBinding::term(const TermRow& term) {
  // A term of a parameter shows as that parameter.
  if (term.amount.is_param()) return;
  const std::string name(term.slot.empty() ? term.target.text : term.slot.text);
  // Terms that read alike under one name are one number of the text ("各+{each}");
  // any other second offer of the name is refused at binding.
  const Slot* held = find(name);
  // Operation is compared as well as text because amount_text leaves the operator out: an increase
  // of 0.5 and a factor of 0.5 both read "50%".
  if (held && held->term && held->term->amount_text() == term.amount_text() &&
      held->term->operation == term.operation)
    return;
  // A switch is said in words; the text may still name it.
  slots_.push_back({name, nullptr, &term, Formula::Show::NUMBER, !term.switch_only});
}

// times multiplies the figure by a named quantity, both in the text (written) and in the value
// (action_lines). magnitude matters only to a negative constant, which render_slot then shows
// without its minus. An empty times or frame means none.
void TextBinding::step(std::string_view key, const Formula& formula, bool scaled, bool magnitude,
                       std::string_view times, std::string_view frame) {
  Slot slot{std::string(key), &formula};
  slot.scaled = scaled;
  slot.magnitude = magnitude;
  slot.times = times;
  slot.frame = frame;
  slots_.push_back(std::move(slot));
}

// The last value marks the slot as not required, so bind_lines accepts a text that leaves the name
// out.
void TextBinding::optional(std::string_view name, const Formula& formula) {
  slots_.push_back({std::string(name), &formula, nullptr, Formula::Show::NUMBER, false});
}

// Affects the slots offered so far; one added afterwards keeps its own requirement.
void TextBinding::offered_only() {
  for (Slot& slot : slots_) slot.required = false;
}

// Plain rendering shows the base; in action_lines the context scales it, through scaled_count for
// a count and scaled for a value.
void TextBinding::powered(std::string_view name, const Formula& base, bool count) {
  Slot slot{std::string(name), &base};
  slot.scaled = true;  // never fixed into the line: a context changes it
  slot.power = count ? Slot::Power::COUNT : Slot::Power::VALUE;
  slots_.push_back(std::move(slot));
}

// The text must not be empty: render_slot recognises a word by its non-empty text and would treat
// an empty one as a parameter.
void TextBinding::word(std::string_view name, std::string text) {
  Slot slot{std::string(name)};
  slot.word = std::move(text);
  slots_.push_back(std::move(slot));
}

// A percent base of 0.25 becomes 25 here, so the base shown and the figure scaled from it are on
// the same scale.
double TextBinding::powered_base(const Slot& slot) {
  const double base = slot.formula->value();
  return slot.formula->show() == Formula::Show::PERCENT ? Numeric::product(base, 100.0) : base;
}

// The first slot of a name wins, which is why bind_lines reports a name offered twice instead of
// letting the second one vanish.
const TextBinding::Slot* TextBinding::find(std::string_view name) const {
  for (const Slot& slot : slots_)
    if (slot.name == name) return &slot;
  return nullptr;
}

std::string TextBinding::written(const Slot& slot) {
  std::string text = slot.formula->text();
  if (slot.times.empty()) return text;
  const detail::QuantityEntry* factor = detail::find_quantity(slot.times);
  // Counts the formula's parts plus one for a non-zero constant. One item stands bare before "×";
  // with two, as in "20+1×X", brackets are needed or the factor would seem to apply to the last
  // part alone.
  const bool single = slot.formula->parts().size() + (slot.formula->constant() != 0) <= 1;
  return (single ? text : "(" + text + ")") + "×" + std::string(factor ? factor->label : slot.times);
}

// The order of the cases matters: powered, multiplied and magnitude slots hold a formula too, so
// the plain formula case has to come after them, and the parameter case is what remains when
// nothing else is set.
std::string TextBinding::render_slot(const Slot& slot, const FormulaInputs* inputs) const {
  if (!slot.word.empty()) return slot.word;
  if (slot.power != Slot::Power::NONE) return DescriptionLine::one_decimal(powered_base(slot));
  if (slot.term) return slot.term->amount_text(inputs);
  if (slot.formula && !slot.times.empty()) return written(slot);  // no context can give the product
  // Only a constant can be negated here, as its sign is known: -5 shows as "5", while a formula
  // with inputs keeps the sign it is written with.
  if (slot.formula && slot.magnitude && slot.formula->constant_only() && slot.formula->constant() < 0)
    return (-*slot.formula).text();
  if (slot.formula) return inputs ? slot.formula->text(*inputs) : slot.formula->text();
  // A parameter: its magnitude, the line says which way it goes.
  if (inputs == nullptr || !inputs->knows_params()) return std::string(UNKNOWN_AMOUNT);
  const double value = std::fabs(inputs->param(Id(slot.name)));
  if (slot.show == Formula::Show::PERCENT) return NumberFormat::factor(Numeric::product(value, 100.0)) + "%";
  return NumberFormat::number(value);
}

// at marks the end of the last placeholder handled, so the text between placeholders is copied
// unchanged.
std::string TextBinding::render_line(const std::string& line, const FormulaInputs* inputs) const {
  std::string out;
  size_t at = 0;
  for (const TextPlaceholder& placeholder : ContentTexts::placeholders(line)) {
    out.append(line, at, placeholder.begin - at);
    at = placeholder.end;
    if (placeholder.reference()) {
      for (const auto& [id, name] : names_)
        if (id == placeholder.referenced_id()) out += name;
      continue;
    }
    if (placeholder.effect()) {
      out += effect_of(placeholder);
      continue;
    }
    // A name without a slot leaves nothing in the line; bind_lines has already reported it.
    if (const Slot* slot = find(placeholder.name))
      out += placed(render_slot(*slot, inputs), line, placeholder.end);
  }
  out.append(line, at, std::string::npos);
  return out;
}

// Null texts are reported like a missing entry. A found entry therefore means texts is not null,
// and bind and bind_lines rely on that when they look up further ids without a check.
const TextEntry* TextBinding::entry(const ContentTexts* texts, Id id, std::vector<std::string>& problems) {
  const TextEntry* found = texts ? texts->find(id) : nullptr;
  if (found == nullptr) problems.push_back(wf::printf_format("no text entry for %s", id.str()));
  return found;
}

// A wrong number of lines is reported, yet the entry is still returned; null means there is no
// entry at all.
const TextEntry* TextBinding::phrase(const ContentTexts* texts, Id id, size_t lines,
                                     std::vector<std::string>& problems) {
  const TextEntry* found = entry(texts, id, problems);
  if (found != nullptr && found->lines.size() != lines)
    problems.push_back(wf::printf_format("%s: the text of %s has %d lines; its notice shows %d",
                                         ContentTexts::where(found->file, found->line), id.str(),
                                         found->lines.size(), lines));
  return found;
}

std::string TextBinding::paragraphs(const ContentTexts* texts, Id id, size_t lines,
                                    ContentDefinition& definition, std::vector<std::string>& problems) {
  const TextEntry* found = phrase(texts, id, lines, problems);
  std::string text;
  for (size_t at = 0; found != nullptr && at < found->lines.size(); ++at) {
    // A fresh binding for each line, with no slots: these texts may name definitions, but a
    // placeholder for a number is reported as unbound.
    TextBinding part;
    part.bind_lines(texts, *found, {found->lines[at]}, definition, problems);
    text += (at == 0 ? "" : "\n\n") + part.joined();
  }
  return text;
}

const TextEntry* TextBinding::bind(const ContentTexts* texts, ContentDefinition& definition,
                                   std::vector<std::string>& problems, Id lines_from) {
  const TextEntry* own = entry(texts, definition.id, problems);
  if (own == nullptr) return nullptr;
  const TextEntry* lines = own;
  // Only the lines are borrowed; the display name still comes from the definition's own entry. If
  // lines_from has no entry either, the empty lines stay and the required slots are reported as
  // not shown.
  if (own->lines.empty() && !lines_from.empty())
    if (const TextEntry* base = texts->find(lines_from)) lines = base;
  bind_lines(texts, *lines, lines->lines, definition, problems);
  definition.display_name = own->name;
  // Rendered without inputs, so a parameter shows as the unknown amount and formulas show as text.
  definition.description_text = render(nullptr);
  return own;
}

void TextBinding::bind_lines(const ContentTexts* texts, const TextEntry& entry,
                             const std::vector<TextLine>& lines, ContentDefinition& definition,
                             std::vector<std::string>& problems) {
  const std::string& id = definition.id.str();
  // Each slot is compared with those before it, so a name offered three times gives three
  // problems.
  for (size_t i = 0; i < slots_.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (slots_[j].name == slots_[i].name)
        problems.push_back(wf::printf_format("%s: {%s} is offered twice by the row of %s",
                                             ContentTexts::where(entry.file, entry.line), slots_[i].name,
                                             id));
  std::vector<std::string> used;
  for (const TextLine& line : lines) {
    const std::string where = ContentTexts::where(entry.file, line.line);
    const std::vector<TextPlaceholder> placeholders = ContentTexts::placeholders(line.text);
    // A leading "1. " numbers the line; it is no number of the row.
    size_t at = line.text.find_first_not_of("0123456789");
    // For "12. " the digits end at 2 and ". " follows, so the check starts at 4. For "3点" no ". "
    // follows and it starts at 0, which reports the 3.
    at = at != std::string::npos && at > 0 && line.text.compare(at, 2, ". ") == 0 ? at + 2 : 0;
    // Runs once more than there are placeholders, to check the text after the last one. Digits
    // inside a placeholder are skipped because at jumps to its end.
    for (size_t i = 0; i <= placeholders.size(); ++i) {
      const size_t until = i < placeholders.size() ? placeholders[i].begin : line.text.size();
      if (line.text.find_first_of("0123456789", at) < until) {
        problems.push_back(
            wf::printf_format("%s: a number written in the text of %s; bind it from the row", where, id));
        // One report is enough for a line, however many numbers it holds.
        break;
      }
      if (i < placeholders.size()) at = placeholders[i].end;
    }
    for (const TextPlaceholder& placeholder : placeholders) {
      const std::string name(placeholder.name);
      if (placeholder.effect()) {
        const Id target(placeholder.referenced_id());
        // An action's lines are rendered against its context, not again with the effects.
        if (definition.kind == ContentDefinition::Kind::ACTION) {
          problems.push_back(wf::printf_format("%s: {%s} in the lines of the action %s", where, name, id));
          continue;
        }
        if (texts->find(target) == nullptr) {
          problems.push_back(wf::printf_format("%s: {%s} names no definition with a text", where, name));
          continue;
        }
        // Both lists are kept free of duplicates, so a text may name the same effect repeatedly.
        if (!contains(definition.references, target)) definition.references.push_back(target);
        if (!contains(definition.described_references, target))
          definition.described_references.push_back(target);
        continue;
      }
      if (placeholder.reference()) {
        const Id target(placeholder.referenced_id());
        const TextEntry* named = texts->find(target);
        if (named == nullptr) {
          problems.push_back(wf::printf_format("%s: {%s} names no definition with a text", where, name));
          continue;
        }
        // Once, however often the lines name it: each naming renders every entry of its id.
        if (!contains(definition.references, target)) definition.references.push_back(target);
        if (std::none_of(names_.begin(), names_.end(),
                         [&](const auto& held) { return held.first == target.str(); }))
          names_.emplace_back(target.str(), named->name);
        continue;
      }
      if (find(placeholder.name) == nullptr) {
        problems.push_back(wf::printf_format("%s: {%s} is not bound by the row of %s", where, name, id));
        continue;
      }
      if (!contains(used, name)) used.push_back(name);
    }
    // The line is kept even when problems were found in it, with its placeholders still unfilled.
    lines_.push_back(line.text);
  }
  // A required slot has to appear in at least one line of the entry, so this check waits until all
  // of them are read. It cites the entry's position, since no single line is at fault.
  for (const Slot& slot : slots_)
    if (slot.required && !contains(used, slot.name))
      problems.push_back(wf::printf_format("%s: the text of %s does not show {%s}",
                                           ContentTexts::where(entry.file, entry.line), id, slot.name));
}

// Fills in what no action context changes: names, words, terms, and constant formulas that are not
// scaled. The rest stays as {name} for action_lines to find.
std::string TextBinding::named_line(const std::string& line) const {
  std::string out;
  size_t at = 0;
  for (const TextPlaceholder& placeholder : ContentTexts::placeholders(line)) {
    const Slot* slot = placeholder.reference() ? nullptr : find(placeholder.name);
    const bool fixed =
        slot && (slot->formula == nullptr || (slot->formula->constant_only() && !slot->scaled));
    // at is not moved here, so the next append copies this placeholder along with the text around
    // it.
    if (!placeholder.reference() && !fixed) continue;
    out.append(line, at, placeholder.begin - at);
    at = placeholder.end;
    if (fixed) {
      out += placed(render_slot(*slot, nullptr), line, placeholder.end);
      continue;
    }
    for (const auto& [id, name] : names_)
      if (id == placeholder.referenced_id()) out += name;
  }
  out.append(line, at, std::string::npos);
  return out;
}

std::vector<DescriptionLine> TextBinding::action_lines() const {
  std::vector<DescriptionLine> out;
  for (const std::string& line : lines_) {
    DescriptionLine described(named_line(line));
    // Placeholders are located again in the text named_line returned, because filling in names and
    // fixed numbers has shifted the offsets that placed() depends on.
    for (const TextPlaceholder& placeholder : ContentTexts::placeholders(described.text)) {
      const Slot* slot = find(placeholder.name);
      if (slot == nullptr || slot->formula == nullptr) continue;
      if (slot->power != Slot::Power::NONE) {
        const double base = powered_base(*slot);
        const bool count = slot->power == Slot::Power::COUNT;
        described.number(Id(placeholder.name), base, [base, count](const ActionContext& c) {
          return count ? static_cast<double>(c.scaled_count(base)) : c.scaled(base);
        });
        continue;
      }
      // The line shows the formula in full-width parentheses before a unit; a
      // figure drops them for its own.
      const std::string shown = placed(written(*slot), described.text, placeholder.end);
      // The callback captures the formula's address and not the slot, so the lines can outlive
      // this binding but not the row that owns the formula.
      const Formula* formula = slot->formula;
      const bool scaled = slot->scaled;
      const std::string_view times = slot->times;
      // The order is formula, then quantity, then scaling: a formula of 0.5 times a quantity of 40
      // gives 20, and the context scales that 20.
      auto evaluate = [formula, scaled, times](const ActionContext& c) {
        double value = formula->evaluate(ActionInputs(c));
        if (!times.empty()) value = Numeric::product(value, ActionInputs(c).quantity(times));
        return scaled ? c.scaled(value) : value;
      };
      if (scaled)
        described.scaled_value(Id(placeholder.name), shown, evaluate);
      else
        described.value(Id(placeholder.name), shown, evaluate);
      if (!slot->frame.empty()) described.for_result(Id(slot->frame));
    }
    out.push_back(std::move(described));
  }
  return out;
}

// Replaces whatever was handed over before. It has to come before rendering for the effect texts
// to appear in the lines.
void TextBinding::take_effects(const std::vector<std::pair<Id, std::string>>& effects) {
  effects_ = effects;
}

std::string TextBinding::effect_of(const TextPlaceholder& placeholder) const {
  const Id id(placeholder.referenced_id());
  for (const auto& [described, text] : effects_)
    if (described == id) return text;
  // Not handed over yet: the placeholder stays for the registry to fill.
  std::string kept(1, '{');
  kept.append(placeholder.name);
  kept += '}';
  return kept;
}

// Gives one string per bound line, in the same order, even where a line comes out empty.
std::vector<std::string> TextBinding::render(const FormulaInputs* inputs) const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const std::string& line : lines_) out.push_back(render_line(line, inputs));
  return out;
}

std::string TextBinding::joined() const {
  std::string out;
  for (const std::string& line : render(nullptr)) {
    // The break depends on text already written, so empty lines at the start add no newline, while
    // later ones do.
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

}  // namespace wf::content
