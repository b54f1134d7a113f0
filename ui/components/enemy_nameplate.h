// An enemy's name and level in one line of ink.
#pragma once

#include <string>

#include "platform/value.h"
#include "toolkit/box_container.h"

namespace wf::ui {
class Label;
}

namespace wf {

class EnemyNameplate : public ui::HBoxContainer {
 public:
  explicit EnemyNameplate(std::string name = "EnemyNameplate");

  ui::Color ink{31, 26, 20, 255};  // the text colour, scene data

  // The session's enemy details: "name" and "level".
  void configure(const Dict& enemy);

  ui::Label& name_label() const { return *name_; }
  ui::Label& level_label() const { return *level_; }

 private:
  ui::Label* name_;
  ui::Label* level_;
};

}  // namespace wf
