/*
 * Creates its two labels once and refills them from an enemy record on each configure call, so one
 * nameplate can serve several enemies in turn.
 */
#include "components/enemy_nameplate.h"

#include "components/record_fields.h"
#include "platform/printf_format.h"
#include "toolkit/label.h"

namespace wf {

EnemyNameplate::EnemyNameplate(std::string name) : HBoxContainer(std::move(name)) {
  add_constant_override("separation", 12);
  set_mouse_filter(ui::MouseFilter::IGNORE);
  name_ = make_child<ui::Label>("", "Name");
  name_->set_theme_type_variation("NameplateName");
  level_ = make_child<ui::Label>("", "Level");
  level_->set_theme_type_variation("NameplateLevel");
  level_->set_v_size_flags(ui::SIZE_SHRINK_END);
}

void EnemyNameplate::configure(const Dict& enemy) {
  name_->set_text(fields::text(enemy, "name"));
  level_->set_text(printf_format("Lv.%d", fields::whole(enemy, "level")));
  // ink is read here, so a colour set after construction takes effect at the next configure.
  name_->add_color_override("font_color", ink);
  level_->add_color_override("font_color", ink);
}

}  // namespace wf
