/*
 * Stacks a nameplate, a stats line and an action strip, and fills all three from a single profile
 * that the session looks up by id. The children exist from construction but stay empty until
 * configure runs.
 */
#include "components/enemy_preview_card.h"

#include "components/record_fields.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "session/game_session.h"
#include "toolkit/label.h"

namespace wf {

EnemyPreviewCard::EnemyPreviewCard(std::string name) : VBoxContainer(std::move(name)) {
  add_constant_override("separation", 6);
  set_mouse_filter(ui::MouseFilter::IGNORE);  // the action slots take the pointer
  nameplate_ = make_child<EnemyNameplate>("Nameplate");
  stats_ = make_child<ui::Label>("", "Stats");
  stats_->set_theme_type_variation("CaptionLabel");
  actions_ = make_child<EnemyActionStrip>("Actions");
}

void EnemyPreviewCard::configure(Id id, GameSession& session, ScreenNavigator* navigation) {
  const Dict enemy = session.enemy_profile(id);
  nameplate_->configure(enemy);
  const Dict& stats = fields::dict(enemy, "stats");
  // Numbers become display strings here, hence %s for each stat in the format.
  const auto shown = [&](const char* stat) { return JourneyDisplay::number(fields::real(stats, stat)); };
  stats_->set_text(printf_format("HP %s   MP %s   ATK %s   护甲 %s", shown("hp_max"), shown("mp_max"),
                                 shown("atk"), shown("armor")));
  // The empty Id stands for no intent, so a preview marks no action as the next one.
  actions_->show_actions(enemy, Id(), session, navigation);
}

}  // namespace wf
