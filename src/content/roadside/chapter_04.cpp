// The roadside events of the rift border: four in the ash, three at the forge
// and six on the starry stairs, in the region's order.
#include <memory>
#include <string>

#include "content/kit/roadside_rows.h"
#include "content/roadside/roadside.h"
#include "model/contexts/world_context.h"
#include "model/records/cost_plan.h"
#include "model/records/description_line.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "platform/printf_format.h"

namespace wf::content::roadside_chapter_04 {

namespace {

using stat::ABSOLUTE_DAMAGE_REDUCTION, stat::AGILITY, stat::ARMOR, stat::ATK, stat::CRIT_CHANCE,
    stat::CRIT_MULTIPLIER, stat::EVADE_CHANCE, stat::HP_MAX, stat::INTELLIGENCE, stat::LUCK,
    stat::MAGICAL_BLOCK_FLAT, stat::MP_MAX, stat::PHYSICAL_BLOCK_FLAT, stat::PHYSICAL_PENETRATION_RATIO,
    stat::STRENGTH;

using roadside_statuses::CLOUDED_MEMORY, roadside_statuses::DAZED;

// The scale's blessing: each gold laid on it raises hp_max and mp_max by this
// fraction, in the attribute pool and without a cap.
constexpr double BLESSING_PER_GOLD = 1.0 / 25000.0;
// One constant serves the scale row three times: as the page option_1 leads to, as the page whose
// outcome calls bless, and as the node scale_text compares against. Changing a single use to a
// different id would cut the payment off from its blessing or the page from its closing sentence.
constexpr Name SCALE_GOLD_PAGE = "ev_s4_scale_gold";

// The whole purse goes on the scale, so any gold at all will do.
bool holds_gold(const WorldContext& context) {
  // An empty purse is refused because whole_purse would then ask for 0 gold and the blessing would
  // come to 0.0. There is no higher minimum: a single gold passes and buys 1/25000, or 0.004
  // percent of each maximum.
  return context.gold >= 1;
}

// Cost rule of the scale's first option. The price depends on the purse at the moment of asking,
// so it is built anew on every call instead of standing in the table as a fixed .gold, the way the
// statue's 3000 does.
std::shared_ptr<CostPlan> whole_purse(const WorldContext& context) {
  auto plan = std::make_shared<CostPlan>();
  // The amount goes in under names::GOLD, the same key that blessing() looks up in the recorded
  // payment. The two must stay the same, since a payment without that key counts as a blessing of
  // zero.
  plan->add(names::GOLD, context.gold);
  return plan;
}

// What the option paid, as the event instance keeps it through saves.
double blessing(const WorldContext& context) {
  // The payment is read here, not context.gold, because the option takes the entire purse: once it
  // is paid, the balance no longer tells how much was offered. Both the effect and the page text
  // depend on this record.
  const Value* paid = context.event_payment.find(names::GOLD);
  // The null test must come first, since find gives a pointer that is empty when no gold was
  // recorded. A missing or non-numeric entry yields 0.0 instead of failing. With 5000 gold paid,
  // 5000 / 25000 gives 0.2, a raise of 20 percent.
  return paid && paid->is_number() ? paid->as_real() * BLESSING_PER_GOLD : 0.0;
}

// Supplies the gold page's effects through .more, because their size comes from what was paid and
// so can't be written as a constant in ROWS. It only describes the two modifiers and changes
// nothing in the context itself. Without a recorded payment it still returns both, each with an
// increase of 0.
EffectList bless(const WorldContext& context) {
  EffectList out;
  // Each maximum gets the full fraction; it is not split between them. A payment of 2500 gold
  // gives 0.1 to HP_MAX and another 0.1 to MP_MAX. scale_text prints one number for both, so
  // giving them different rates here would make that sentence false.
  for (const Stat& maximum : {HP_MAX, MP_MAX})
    out.push_back(RuleEffect::grow_modifier(
        ValueModifier::pool_increase(maximum.id(), blessing(context), pool::ATTRIBUTE.id())));
  return out;
}

// The gold page shows the blessing it grants, as a percent before any outcome scaling.
std::string scale_text(const RoadsideRow&, Id node, const WorldContext& context, std::string base) {
  // The hook belongs to the whole event, so it has to tell its pages apart. Any node but the gold
  // page, such as the entry or ev_s4_scale_hand, gets its base text back unchanged; otherwise it
  // would announce a blessing that its outcome does not grant.
  if (node != SCALE_GOLD_PAGE.id()) return base;
  // The sentence is appended after a blank line, so the base text stays whole. Its figure comes
  // from the same blessing() call that bless uses, which keeps the words and the effect in step.
  // The fraction is turned into a percent first: 5000 gold gives 0.2, passed on as 20. The doubled
  // %% prints one percent sign.
  return base + wf::printf_format("\n\nHP与MP上限增幅各+%s%%。",
                                  DescriptionLine::one_decimal(blessing(context) * 100));
}

// Options and outcomes are joined by page id: each .next or .failed here has an outcome entry with
// the same string, so both must be renamed together. An option with a .check names two pages, as
// s4_hand does: ev_s4_hand_ok when its STRENGTH check of 2200 passes, ev_s4_hand_fail when it does
// not. The leave options name no page and thus have no outcome. Ratios and chances are written as
// fractions, so -0.03 on EVADE_CHANCE takes off three points of a hundred. Designated fields must
// keep the declaration order of their struct, and those left out take its defaults.
constexpr RoadsideRow ROWS[] = {
    // event.roadside.s4_hand
    {.id = "event.roadside.s4_hand",
     .manuscript = "chapter_04/s4_hand.md",
     .location = "idle_s4_ash",
     .entry = "ev_s4_hand",
     .options = {{.key = "option_1",
                  .icon = "touch",
                  .next = "ev_s4_hand_ok",
                  .failed = "ev_s4_hand_fail",
                  .check = at_least(STRENGTH, 2200)},
                 {.key = "option_2", .icon = "collect_shards", .next = "ev_s4_hand_gold"}},
     .outcomes = {{"ev_s4_hand_ok", {grow(STRENGTH, 850), grow(PHYSICAL_PENETRATION_RATIO, 0.12)}},
                  {"ev_s4_hand_fail", {lose_hp(30), grow(EVADE_CHANCE, -0.03)}},
                  {"ev_s4_hand_gold", {gold(6500)}}}},
    // event.roadside.s4_chess: the stake is paid before the check, whatever it gives.
    {.id = "event.roadside.s4_chess",
     .manuscript = "chapter_04/s4_chess.md",
     .location = "idle_s4_ash",
     .entry = "ev_s4_chess",
     .options = {{.key = "option_1",
                  .icon = "gamble",
                  .next = "ev_s4_chess_win",
                  .failed = "ev_s4_chess_lose",
                  .check = luck(30),
                  .gold = 2000},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s4_chess_win",
                   {levels(2), grow(LUCK, 3), item("item.mechanism.two_faced_coin"),
                    item("item.mechanism.lost_decade")}},
                  {"ev_s4_chess_lose", {curse(CLOUDED_MEMORY)}}}},
    // event.roadside.s4_statue
    {.id = "event.roadside.s4_statue",
     .manuscript = "chapter_04/s4_statue.md",
     .location = "idle_s4_ash",
     .entry = "ev_s4_statue",
     .options = {{.key = "option_1", .icon = "pluck_gem", .next = "ev_s4_statue_pry"},
                 {.key = "option_2", .icon = "pray", .next = "ev_s4_statue_pray", .gold = 3000}},
     .outcomes = {{"ev_s4_statue_pry", {lose_hp(20), item("item.roadside.divine_manastone")}},
                  {"ev_s4_statue_pray", {grow(LUCK, 4), grow(ABSOLUTE_DAMAGE_REDUCTION, 0.08)}}}},
    // event.roadside.s4_valkyrie: even the unchosen get a potion.
    {.id = "event.roadside.s4_valkyrie",
     .manuscript = "chapter_04/s4_valkyrie.md",
     .location = "idle_s4_ash",
     .entry = "ev_s4_valkyrie",
     .options = {{.key = "option_1",
                  .icon = "observe",
                  .next = "ev_s4_valkyrie_ok",
                  .failed = "ev_s4_valkyrie_fail",
                  .check = at_least(ATK, 6000)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s4_valkyrie_ok", {item("item.roadside.valkyrie_mail")}},
                  {"ev_s4_valkyrie_fail", {item("P003")}}}},

    // event.roadside.s4_anvil: the enhancement, up or down, goes to the weapon the option needs.
    {.id = "event.roadside.s4_anvil",
     .manuscript = "chapter_04/s4_anvil.md",
     .location = "idle_s4_forge",
     .entry = "ev_s4_anvil",
     .options = {{.key = "option_1",
                  .icon = "forge",
                  .next = "ev_s4_anvil_ok",
                  .failed = "ev_s4_anvil_fail",
                  .check = luck(35),
                  .needs_weapon = true},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s4_anvil_ok", {enhance_weapon(0.8)}},
                  {"ev_s4_anvil_fail", {enhance_weapon(-0.25), grow(ARMOR, 260)}}}},
    // event.roadside.s4_slag
    {.id = "event.roadside.s4_slag",
     .manuscript = "chapter_04/s4_slag.md",
     .location = "idle_s4_forge",
     .entry = "ev_s4_slag",
     .options = {{.key = "option_1", .icon = "crush", .next = "ev_s4_slag_crush"},
                 {.key = "option_2", .icon = "collect_shards", .next = "ev_s4_slag_gold"}},
     .outcomes = {{"ev_s4_slag_crush", {lose_hp(15), grow(ATK, 1200), grow(CRIT_MULTIPLIER, 0.4)}},
                  {"ev_s4_slag_gold", {gold(7000)}}}},
    // event.roadside.s4_brokensword
    {.id = "event.roadside.s4_brokensword",
     .manuscript = "chapter_04/s4_brokensword.md",
     .location = "idle_s4_forge",
     .entry = "ev_s4_brokensword",
     .options = {{.key = "option_1", .icon = "draw_blade", .next = "ev_s4_brokensword_pull"},
                 {.key = "option_2", .icon = "pluck_gem", .next = "ev_s4_brokensword_magic", .mp = 1200}},
     .outcomes = {{"ev_s4_brokensword_pull",
                   {lose_hp(25), learn("action.roadside.regicide"), item("item.mechanism.edgeless")}},
                  {"ev_s4_brokensword_magic", {item("item.roadside.divine_manastone")}}}},

    // event.roadside.s4_meteor
    {.id = "event.roadside.s4_meteor",
     .manuscript = "chapter_04/s4_meteor.md",
     .location = "idle_s4_stairs",
     .entry = "ev_s4_meteor",
     .options = {{.key = "option_1", .icon = "shatter", .next = "ev_s4_meteor_smash"},
                 {.key = "option_2",
                  .icon = "catch_light",
                  .next = "ev_s4_meteor_ok",
                  .failed = "ev_s4_meteor_fail",
                  .check = luck(20)}},
     .outcomes = {{"ev_s4_meteor_smash",
                   {grow(STRENGTH, 500).shown_as("each"), grow(AGILITY, 500).shown_as("each"),
                    grow(INTELLIGENCE, 500).shown_as("each")}},
                  {"ev_s4_meteor_ok", {item("item.roadside.star_core")}},
                  {"ev_s4_meteor_fail", {lose_hp(25), grow(CRIT_CHANCE, -0.03)}}}},
    // event.roadside.s4_rift: two levels and four steps back, or one level down and three steps on.
    {.id = "event.roadside.s4_rift",
     .manuscript = "chapter_04/s4_rift.md",
     .location = "idle_s4_stairs",
     .entry = "ev_s4_rift",
     .options = {{.key = "option_1",
                  .icon = "catch_light",
                  .next = "ev_s4_rift_ok",
                  .failed = "ev_s4_rift_fail",
                  .check = luck(25)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s4_rift_ok", {levels(2), route(-4)}},
                  {"ev_s4_rift_fail",
                   {levels(-1), grow(STRENGTH, 500), grow(increase(INTELLIGENCE, -0.08, pool::ATTRIBUTE)),
                    route(3)}}}},
    // event.roadside.s4_scale: the whole purse buys a blessing in proportion; its page shows the blessing.
    {.id = "event.roadside.s4_scale",
     .manuscript = "chapter_04/s4_scale.md",
     .location = "idle_s4_stairs",
     .entry = "ev_s4_scale",
     .options = {{.key = "option_1",
                  .icon = "offer_coin",
                  .next = SCALE_GOLD_PAGE,
                  .requirement = holds_gold,
                  .cost_rule = whole_purse},
                 {.key = "option_2", .icon = "touch", .next = "ev_s4_scale_hand"}},
     .outcomes = {{.page = SCALE_GOLD_PAGE, .noted = false, .more = bless},
                  {"ev_s4_scale_hand", {balance_hp_mp(), grow(AGILITY, 700)}}},
     .text = scale_text},
    // event.roadside.s4_zero_g
    {.id = "event.roadside.s4_zero_g",
     .manuscript = "chapter_04/s4_zero_g.md",
     .location = "idle_s4_stairs",
     .entry = "ev_s4_zero_g",
     .options = {{.key = "option_1",
                  .icon = "leap",
                  .next = "ev_s4_zero_g_ok",
                  .failed = "ev_s4_zero_g_fail",
                  .check = luck(45)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s4_zero_g_ok",
                   {gold(6000, 10000), item("P004"), item("P009"), item("item.mechanism.bottomless_pocket")}},
                  {"ev_s4_zero_g_fail", {lose_hp(25), lose_random_equipment()}}}},
    // event.roadside.s4_altar
    {.id = "event.roadside.s4_altar",
     .manuscript = "chapter_04/s4_altar.md",
     .location = "idle_s4_stairs",
     .entry = "ev_s4_altar",
     .options = {{.key = "option_1",
                  .icon = "touch",
                  .next = "ev_s4_altar_ok",
                  .failed = "ev_s4_altar_fail",
                  .check = luck(25)},
                 {.key = "option_2", .icon = "leave"}},
     .outcomes = {{"ev_s4_altar_ok",
                   {grow(STRENGTH, 850).shown_as("each"), grow(AGILITY, 850).shown_as("each"),
                    grow(INTELLIGENCE, 850).shown_as("each"), grow(increase(HP_MAX, 0.15, pool::ATTRIBUTE)),
                    item("item.mechanism.lone_kings_crown"), item("P036", 2)}},
                  {"ev_s4_altar_fail", {lose_mp(50), grow(ATK, -400), curse(DAZED)}}}},
    // event.roadside.s4_starlight
    {.id = "event.roadside.s4_starlight",
     .manuscript = "chapter_04/s4_starlight.md",
     .location = "idle_s4_stairs",
     .entry = "ev_s4_starlight",
     .options = {{.key = "option_1", .icon = "drink", .next = "ev_s4_starlight_drink"},
                 {.key = "option_2", .icon = "enchant", .next = "ev_s4_starlight_dip"}},
     .outcomes = {{"ev_s4_starlight_drink", {grow(INTELLIGENCE, 900), grow(MP_MAX, 5000), fill_mp()}},
                  {"ev_s4_starlight_dip",
                   {grow(ARMOR, 450), grow(PHYSICAL_BLOCK_FLAT, 350).shown_as("each"),
                    grow(MAGICAL_BLOCK_FLAT, 350).shown_as("each")}}}},
};

}  // namespace

// Sits outside the unnamed namespace because register_roadside calls it from another source file,
// while the rows and their helpers stay private to this one. The chapter's own namespace keeps it
// apart from the other chapters' functions of the same name and signature.
void add(DefinitionTable& table) {
  // The array is passed as a template argument, which is why ROWS has to be a constant with static
  // storage. Its length is part of its type, so a new event needs only a new row above and no
  // change here.
  add_rows<ROWS>(table);
}

}  // namespace wf::content::roadside_chapter_04
