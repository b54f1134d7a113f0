// A definition written as its own class (an event, a courtyard) rather than as
// a row, that still takes its display name and description lines from the
// texts: it declares its numbers on binding(), binds once in its constructor,
// and validate() reports what the binding found wrong, so a missing entry or
// an unbound placeholder stops the catalog load.
#pragma once

#include <string>
#include <vector>

#include "content/kit/text_binding.h"

namespace wf::content {

template <class Base>
class TextBound : public Base {
 public:
  std::vector<std::string> validate() const override {
    std::vector<std::string> errors = Base::validate();
    errors.insert(errors.end(), text_problems_.begin(), text_problems_.end());
    return errors;
  }

 protected:
  TextBinding& binding() { return text_; }
  // After the id is set and the numbers are declared.
  void bind_texts(const ContentTexts* texts) { text_.bind(texts, *this, text_problems_); }

 private:
  TextBinding text_;
  std::vector<std::string> text_problems_;
};

}  // namespace wf::content
