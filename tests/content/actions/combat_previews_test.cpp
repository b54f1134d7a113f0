// Every action of the combat series that executes: its preview in battle
// shows the costs it then pays, the amounts its attacks then have and what
// its keyed resource steps then move; nothing the run rolls is in the preview.
#include <gtest/gtest.h>

#include "support/combat_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using fixtures::ContentHarness;
using fixtures::PLAYER;

TEST(CombatPreviews, EachPreviewMatchesItsExecution) {
  const char* const actions[] = {
      "CB001", "CB002", "CB003", "CB004", "CB005", "CB006", "CB007",
      "CB008", "CB009", "CB010",                                      // opening pairs
      "CB011", "CB012", "CB013", "CB014", "CB016", "CB018",           // martial
      "CB019", "CB020", "CB021", "CB022", "CB023", "CB024", "CB026",  // magic
      "CB027", "CB028", "CB029", "CB030", "CB031", "CB032", "CB034",  // guard
      "CB035", "CB036", "CB037", "CB039", "CB040", "CB042", "CB043",  // blood
      "CB045", "CB046", "CB047", "CB049", "CB050", "CB051",           // critical
  };
  for (const char* action : actions) {
    SCOPED_TRACE(action);
    ContentHarness h;
    fixtures::set_combat_stats(h);
    h.player_stats.set("mp_max", 2000);
    h.player_stats.set("physical_penetration_flat", 6);
    h.enemy_stats.set("physical_block_flat", 5);
    h.battle();
    // Half the life and most of the mana: heals, costs and drains all move.
    h.engine().state.player().hp = 0.5 * h.stat(PLAYER, "hp_max");
    h.engine().state.player().mp = 0.8 * h.stat(PLAYER, "mp_max");
    fixtures::expect_preview_matches_execution(h, Id(action));
  }
}

// The WD series reads the journey's steps, the gold held and paid and the
// purchase discount: with fractions of gold, the whole gold priced and the
// exact gold paid show in the preview as the landing pays and deals them.
TEST(WdPreviews, EachPreviewMatchesItsExecution) {
  const char* const actions[] = {
      "WD001", "WD002", "WD003", "WD004", "WD005", "WD006", "WD007", "WD009", "WD010", "WD012",  // travel
      "WD013", "WD014", "WD015", "WD016", "WD018", "WD019", "WD020", "WD022", "WD024",           // gold
  };
  for (const char* action : actions) {
    SCOPED_TRACE(action);
    ContentHarness h;
    fixtures::set_combat_stats(h);
    h.player_stats.set("mp_max", 2000);
    h.player_stats.set("purchase_discount", 0.2);
    h.battle();
    h.engine().state.completed_steps = 7;
    h.engine().state.player().gold = 1234.5;
    h.engine().state.player().hp = 0.5 * h.stat(PLAYER, "hp_max");
    h.engine().state.player().mp = 0.8 * h.stat(PLAYER, "mp_max");
    fixtures::expect_preview_matches_execution(h, Id(action));
  }
}

}  // namespace
}  // namespace wf
