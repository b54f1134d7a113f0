// Every action of the combat and rotation series that executes: its preview in battle
// shows the costs it then pays, the amounts its attacks then have and what
// its keyed resource steps then move; nothing the run rolls is in the preview.
#include <gtest/gtest.h>

#include "support/action_preview_check.h"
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
      "RT030", "RT031", "RT032", "RT033", "RT035", "RT036", "RT037",  // rotation idle spins
      "RT038", "RT039", "RT040", "RT041", "RT042", "RT044", "RT045",  // rotation sage
      "RT046", "RT047",                                               // rotation sage
      "RT048", "RT049", "RT050", "RT051", "RT053", "RT054", "RT055",  // rotation wounds
      "RT056",                                                        // rotation wounds
      "WD025", "WD026", "WD027", "WD028", "WD030", "WD031", "WD032",
      "WD033", "WD035",  // wd equipment
      // WD luck: the attacks of a check's branch wait for its roll, which a preview never makes.
      "WD038", "WD039", "WD040", "WD042", "WD043", "WD046",
      "RT001", "RT002", "RT003", "RT004", "RT005", "RT007", "RT008",
      "RT009", "RT010",                                               // rotation opening pairs
      "RT011", "RT012", "RT013", "RT015", "RT016", "RT018",           // rotation evasion
      "RT020", "RT021", "RT022", "RT024", "RT025", "RT026", "RT028",  // rotation cooldowns
      "SP001", "SP002", "SP003", "SP004", "SP005", "SP006", "SP007",
      "SP010", "SP011",                                               // first spells
      "SP012", "SP013", "SP014", "SP015", "SP016", "SP017", "SP018",
      "SP019", "SP020", "SP021", "SP022",                             // second spells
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
