// A definition made by a class (a row class of the kit, an event or a
// courtyard of its own) that takes its display name and description lines
// from the texts: it declares its numbers on binding(), binds once in its
// constructor, and validate() reports what the binding found wrong, with
// whatever else the making noted, so a missing entry or an unbound
// placeholder stops the catalog load.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "content/kit/text_binding.h"

namespace wf::content {

template <class Base>
class TextBound : public Base {
 public:
  std::vector<std::string> validate() const override { return with_problems(Base::validate()); }
  // The binding keeps them for the descriptions it renders again (an applied status's).
  void take_effects(const std::vector<std::pair<Id, std::string>>& effects) override {
    text_.take_effects(effects);
    Base::take_effects(effects);
  }

 protected:
  TextBinding& binding() { return text_; }
  const TextBinding& binding() const { return text_; }
  // After the id is set and the numbers are declared. Gives the definition's
  // own entry, null when it has none. An entry without lines takes those of
  // lines_from (a variant's base), when given.
  const TextEntry* bind_texts(const ContentTexts* texts, Id lines_from = Id()) {
    return text_.bind(texts, *this, problems_, lines_from);
  }
  // The entry of id without binding it (a definition whose texts are not its
  // description, a shared phrase); null, and noted, when there is none.
  const TextEntry* entry_of(const ContentTexts* texts, Id id) {
    return TextBinding::entry(texts, id, problems_);
  }
  // A shared phrase and its lines as paragraphs, as TextBinding gives them.
  const TextEntry* phrase(const ContentTexts* texts, Id id, size_t lines) {
    return TextBinding::phrase(texts, id, lines, problems_);
  }
  std::string paragraphs(const ContentTexts* texts, Id id, size_t lines) {
    return TextBinding::paragraphs(texts, id, lines, *this, problems_);
  }
  // Some lines of an entry that holds several texts (one per key), bound by a
  // binding of their own and given as one text.
  std::string bind_part(TextBinding& part, const ContentTexts* texts, const TextEntry& entry,
                        const std::vector<TextLine>& lines) {
    part.bind_lines(texts, entry, lines, *this, problems_);
    return part.joined();
  }
  // A problem of the making beside the binding's, reported in the order noted.
  void note(std::string problem) { problems_.push_back(std::move(problem)); }
  // The errors a subclass's own validate() found, followed by the noted ones.
  std::vector<std::string> with_problems(std::vector<std::string> errors) const {
    errors.insert(errors.end(), problems_.begin(), problems_.end());
    return errors;
  }

 private:
  TextBinding text_;
  std::vector<std::string> problems_;
};

}  // namespace wf::content
