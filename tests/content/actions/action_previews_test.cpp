// Every player action of these families previewed in a battle and then landed:
// each figure its description computes is a number the landing made.
#include <gtest/gtest.h>

#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

TEST(ActionPreviews, EachFigureShownIsOneTheLandingMade) {
  struct Case {
    const char* action;
    std::vector<double> unrecorded;  // figures no fact carries, tested on their own
  };
  const Case cases[] = {
      {"A00", {}},
      {"A01", {}},
      {"A02", {}},
      {"A03", {}},
      {"A04", {}},
      {"A05", {}},
      {"A06", {}},
      {"A07", {}},
      {"A08", {}},
      {"A09", {}},
      {"A10", {}},
      {"A12", {}},
      {"A13", {}},
      {"A14", {}},
      {"action.rabbit_bite", {}},
      {"action.rabbit_tremble", {}},
      {"action.rabbit_trip", {}},
      {"action.white_rose", {}},
      {"action.rabbit_flee", {}},
      {"action.rabbit_frenzy", {}},
      {"action.rabbit_snicker", {}},
      {"action.red_rose", {}},
      {"action.heart_pistol", {}},
      {"action.alice_bite", {}},
      {"action.mirror_self", {}},
      {"action.queen_verdict", {0.2}},
      {"action.cookie_scepter", {}},
      {"action.life_or_death", {}},
      {"action.soul_impact", {}},
      {"action.roadside.gale_cut", {}},
      {"action.roadside.polar_shards", {}},
      {"action.roadside.regicide", {}},
      {"RT030", {}},
      {"RT031", {}},
      {"RT032", {5}},  // the extra block after an idle spin
      {"RT033", {}},
      {"RT035", {}},
      {"RT036", {}},
      {"RT037", {}},
      {"RT038", {}},
      {"RT039", {}},
      {"RT040", {}},
      {"RT041", {}},
      {"RT042", {}},
      {"RT044", {}},
      {"RT045", {}},
      {"RT046", {}},
      {"RT047", {}},
      {"RT048", {}},
      {"RT049", {}},
      {"RT050", {}},
      {"RT051", {}},
      {"RT053", {}},
      {"RT054", {}},
      {"RT055", {}},
      {"RT056", {}},
      {"WD025", {}},
      {"WD026", {}},
      {"WD027", {}},
      {"WD028", {}},
      {"WD030", {}},
      {"WD031", {}},
      {"WD032", {}},
      {"WD033", {}},
      {"WD035", {}},
      {"WD038", {}},
      {"WD039", {}},
      {"WD040", {124}},  // the bonus per point of negative luck, as shown
      {"WD042", {}},
      {"WD043", {}},
      {"WD045", {}},
      {"WD046", {}},
      // WD037 and WD048 show a hit whose size their roll decides.
      {"RT001", {}},
      {"RT002", {}},
      {"RT003", {}},
      {"RT004", {104}},  // per spin cleared; none cools here
      {"RT005", {33}},   // the heal after an idle landing
      {"RT007", {}},
      {"RT008", {}},
      {"RT009", {}},
      {"RT010", {}},
      {"RT011", {}},
      {"RT012", {}},
      {"RT013", {44}},  // the heal after a miss
      {"RT015", {}},
      {"RT016", {}},
      {"RT018", {}},
      {"RT020", {}},
      {"RT021", {}},
      {"RT022", {}},
      {"RT024", {}},
      {"RT025", {}},
      {"RT026", {}},
      {"RT028", {30}},  // per spin added; no magic action is slotted
      {"SP001", {}},
      {"SP002", {}},
      {"SP003", {}},
      {"SP004", {}},
      {"SP005", {}},
      {"SP006", {}},
      {"SP007", {}},
      {"SP010", {}},
      {"SP011", {}},
      {"SP012", {}},
      {"SP013", {}},
      {"SP014", {}},
      {"SP015", {}},
      {"SP016", {}},
      {"SP017", {}},
      {"SP018", {}},
      {"SP019", {}},
      {"SP020", {}},
      {"SP021", {}},
      {"SP022", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.player_stats = {{"hp_max", 1000}, {"mp_max", 1000},     {"atk", 100}, {"strength", 10},
                      {"agility", 20},  {"intelligence", 30}, {"armor", 5}, {"roulette_capacity", 10}};
    h.enemy_stats.set("hp_max", 1e9);
    h.battle();
    const fixtures::PreviewAndLanding seen = fixtures::preview_then_land(h, Id(c.action));
    EXPECT_TRUE(fixtures::preview_agrees(seen, c.unrecorded));
  }
}

// The WD series' figures, with steps taken, fractions of gold and a discount:
// each number its description computes is one the landing made.
TEST(ActionPreviews, EachWdFigureShownIsOneTheLandingMade) {
  const char* const actions[] = {"WD001", "WD002", "WD003", "WD004", "WD005", "WD006", "WD007",
                                 "WD009", "WD010", "WD012", "WD013", "WD014", "WD015", "WD016",
                                 "WD018", "WD019", "WD020", "WD022", "WD024"};
  for (const char* action : actions) {
    SCOPED_TRACE(action);
    ContentHarness h;
    h.player_stats = {{"hp_max", 1000},          {"mp_max", 1000},     {"atk", 100},
                      {"agility", 20},           {"intelligence", 30}, {"roulette_capacity", 10},
                      {"purchase_discount", 0.2}};
    h.enemy_stats.set("hp_max", 1e9);
    h.battle();
    h.engine().state.completed_steps = 7;
    h.engine().state.player().gold = 1234.5;
    h.engine().state.player().mp = 500;
    const fixtures::PreviewAndLanding seen = fixtures::preview_then_land(h, Id(action));
    EXPECT_TRUE(fixtures::preview_agrees(seen));
  }
}

// The evasion reply shows its price and its damage as it will pay and deal
// them when an attack of the enemy is evaded.
TEST(ActionPreviews, TheReplyShowsWhatItPaysAndDeals) {
  ContentHarness h;
  h.player_stats = {{"hp_max", 1000},     {"mp_max", 1000},    {"agility", 20},
                    {"intelligence", 30}, {"evade_chance", 1}, {"roulette_capacity", 10}};
  h.loadout = {ContentHarness::WAIT, "A11"};
  h.battle();
  const fixtures::PreviewAndLanding seen =
      fixtures::preview_then(h, Id("A11"), [&h] { h.attack(ENEMY, PLAYER, AttackRequest(100)); });
  EXPECT_EQ(seen.shown.size(), 2u);
  EXPECT_TRUE(fixtures::preview_agrees(seen));
}

// The spells' auxiliaries show what they pay and deal as they then pay and
// deal them: the blade on a normal attack's hit, the aura at a spin's end.
TEST(ActionPreviews, TheSpellAuxiliariesShowWhatTheyPayAndDeal) {
  struct Case {
    const char* action;
    void (*act)(ContentHarness& h);
  };
  const Case cases[] = {
      {"SP008", [](ContentHarness& h) { h.run({RuleEffect::execute_triggered("CB001", PLAYER, ENEMY)}); }},
      {"SP009", [](ContentHarness& h) { h.spin(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.player_stats = {
        {"hp_max", 1000}, {"mp_max", 1000}, {"atk", 100}, {"intelligence", 30}, {"roulette_capacity", 10}};
    h.loadout = {Id(c.action), "CB001"};
    h.battle();
    h.land(Id(c.action));
    const fixtures::PreviewAndLanding seen = fixtures::preview_then(h, Id(c.action), [&] { c.act(h); });
    EXPECT_FALSE(seen.shown.empty());
    EXPECT_TRUE(fixtures::preview_agrees(seen));
  }
}

// The check reads only figures computed from the battle, a percent as a share,
// and names what it shows but the landing never made.
TEST(ActionPreviews, TheCheckReadsComputedFiguresAndNamesADrift) {
  struct Case {
    const char* line;
    std::vector<double> shown;
  };
  const Case cases[] = {
      {"造成120(400%智力)的魔法伤害。", {120}},
      {"各+15，持续两转。", {}},
      {"比例格挡+20%。", {}},
      {"夺取12(10+1×迷失天赋数)%。", {0.12}},
      {"先88.5(180%智力+3%MP上限)，再400((800%ATK+100%力量)×连发倍数)。", {88.5, 400}},
  };
  for (const Case& c : cases) EXPECT_EQ(fixtures::shown_numbers(c.line), c.shown) << c.line;

  fixtures::PreviewAndLanding drifted;
  drifted.lines = {"造成120(400%智力)的魔法伤害。"};
  drifted.shown = {120, 0.12};
  drifted.done = {119.4, 0.12};  // 119.4 shows as 119
  EXPECT_FALSE(fixtures::preview_agrees(drifted));
  EXPECT_TRUE(fixtures::preview_agrees(drifted, {120}));
  drifted.done = {119.5, 0.12};
  EXPECT_TRUE(fixtures::preview_agrees(drifted));
  drifted.run_unchanged = false;  // a preview that rolled or wrote
  EXPECT_FALSE(fixtures::preview_agrees(drifted));
}

}  // namespace
}  // namespace wf
