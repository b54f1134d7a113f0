// Binds a row's entry of the text files to the row: the display name, and the
// description lines with their placeholders filled from the row's own numbers,
// so a description cannot drift from what the definition does. The check runs
// both ways: every {name} of the text must be something the row offers (a
// number {a}..{d}, a parameter, a constant term by its target), and everything
// the row offers must appear in the text. {@id} renders another definition's
// name and must name an entry of the texts; {=id} renders what it does, its
// description, once the registry has handed it over (take_effects). A digit
// written in the text itself is refused (beyond a leading "1. " that numbers
// the line): numbers come from the row.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/kit/formula.h"
#include "content/kit/terms.h"
#include "model/records/description_line.h"

namespace wf {
class ContentDefinition;
class ContentTexts;
struct TextEntry;
struct TextLine;
struct TextPlaceholder;
}  // namespace wf

namespace wf::content {

class TextBinding {
 public:
  // What the row offers. The formulas and terms must outlive the binding
  // (the row the definition holds).
  void numbers(const Numbers& numbers);
  // One of those numbers shown under a name of the text's own ({value}
  // rather than {a}); false when the number is not set.
  bool rename_number(const Numbers& numbers, Formula Numbers::*number, std::string_view name);
  void param(std::string_view name, Formula::Show show);
  // A number of the row's own shown under a name of the text's ({discount_low}).
  void named(std::string_view name, const Formula& formula);
  void term(const TermRow& term);
  // A step's number, shown under its key; scaled by the actor's action power.
  // A magnitude shows a constant without its sign: the line says the direction
  // ("护甲降低{amount}" for an amount of -8).
  // With times, the amount is multiplied by that quantity of the context.
  // With frame, a preview renders it against the frame of that keyed attack step.
  void step(std::string_view key, const Formula& formula, bool scaled, bool magnitude = false,
            std::string_view times = {}, std::string_view frame = {});
  // Offered but not required: a number the text may show, such as a duration.
  void optional(std::string_view name, const Formula& formula);
  // Everything offered so far may go unshown: a variant that runs its base's
  // kit under lines of its own.
  void offered_only();
  // A number that grows with the actor's action power: the base without a
  // context (a percent as its hundredfold), with one the base times the power,
  // or as a count that power (whole, 1 to 128).
  void powered(std::string_view name, const Formula& base, bool count);
  // A fixed word of the row (a quality letter), shown as it is.
  void word(std::string_view name, std::string text);

  // The entry of id, or null with the problem appended.
  static const TextEntry* entry(const ContentTexts* texts, Id id, std::vector<std::string>& problems);
  // Reads the entry of definition.id into its display name, description and
  // references; every problem (with file and line) is appended. An entry
  // without lines takes those of lines_from (a variant's base), when given.
  // Gives the definition's own entry, null when it has none.
  const TextEntry* bind(const ContentTexts* texts, ContentDefinition& definition,
                        std::vector<std::string>& problems, Id lines_from = Id());
  // Some lines of an entry that holds several texts of the definition (one
  // per page of an event): checked and bound as bind does, the name untouched.
  void bind_lines(const ContentTexts* texts, const TextEntry& entry, const std::vector<TextLine>& lines,
                  ContentDefinition& definition, std::vector<std::string>& problems);
  // The entry of a shared phrase (a notice's words), with a problem appended
  // when it is missing or has not the lines its notice shows.
  static const TextEntry* phrase(const ContentTexts* texts, Id id, size_t lines,
                                 std::vector<std::string>& problems);
  // The phrase's lines as paragraphs (a blank line between), each checked as
  // a description line is: no number written in, no placeholder left unbound.
  static std::string paragraphs(const ContentTexts* texts, Id id, size_t lines, ContentDefinition& definition,
                                std::vector<std::string>& problems);
  // What the definitions named by {=id} do, each description as one text.
  void take_effects(const std::vector<std::pair<Id, std::string>>& effects);
  // The description again, with what the inputs know (the parameters of an
  // applied status, the stats of its owner).
  std::vector<std::string> render(const FormulaInputs* inputs) const;
  // The plain description as one text, a line break between its lines (a
  // page note, a location text).
  std::string joined() const;
  // The lines as an action shows them: the formulas without a context, the
  // figures beside them with one.
  std::vector<DescriptionLine> action_lines() const;

 private:
  struct Slot {
    std::string name;
    const Formula* formula = nullptr;
    const TermRow* term = nullptr;
    Formula::Show show = Formula::Show::NUMBER;  // parameters only
    bool required = true;
    bool scaled = false;
    bool magnitude = false;
    std::string_view times{};
    std::string_view frame{};
    std::string word{};
    enum class Power : uint8_t { NONE, VALUE, COUNT };
    Power power = Power::NONE;
  };
  static double powered_base(const Slot& slot);
  // The slot's formula written out, with the quantity it is multiplied by.
  static std::string written(const Slot& slot);
  const Slot* find(std::string_view name) const;
  std::string render_slot(const Slot& slot, const FormulaInputs* inputs) const;
  std::string render_line(const std::string& line, const FormulaInputs* inputs) const;
  std::string effect_of(const TextPlaceholder& placeholder) const;
  // The line with its references named, placeholders left for the action's lines.
  std::string named_line(const std::string& line) const;

  std::vector<Slot> slots_;
  std::vector<std::string> lines_;
  std::vector<std::pair<std::string, std::string>> names_;  // referenced id, its display name
  std::vector<std::pair<Id, std::string>> effects_;         // described id, its description
};

}  // namespace wf::content
