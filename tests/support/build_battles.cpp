#include "support/build_battles.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "content/kit/status_row.h"
#include "content/kit/terms.h"
#include "content/kit/vocabulary.h"
#include "engine/engine_rules.h"
#include "fixtures/fixture_texts.h"
#include "model/contexts/action_context.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/attack_request.h"
#include "model/records/build_snapshot.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"
#include "platform/printf_format.h"
#include "platform/value.h"
#include "run/reward_controller.h"

namespace wf::build_battles {
namespace {

EffectRef bench_hp_loss(Id target, double amount) {
  ResourceRequest request(amount, Id("hp"), target);
  request.operation = ResourceRequest::Operation::LOSE;
  return RuleEffect::resource_change(request);
}

struct BenchAttack : ActionDefinition {
  double damage = 0;
  Id status;
  Id status_target;
  ActionSteps steps(const ActionContext&) const override {
    ActionSteps steps{ActionStep::attack([amount = damage](const ActionContext&) {
      AttackRequest request(amount, AttackRequest::DamageType::PHYSICAL);
      request.can_evade = false;
      return request;
    })};
    if (!status.empty())
      steps.push_back(ActionStep::effects([this](const ActionContext&) {
        return EffectList{RuleEffect::status(status, status_target, id)};
      }));
    return steps;
  }
};

struct BenchTicking : StatusDefinition {
  BenchTicking() { tick_reads_status = true; }  // its loss is its own
  Id target;
  double loss = 0;
  EffectList on_tick(const RuleContext&) const override { return {bench_hp_loss(target, loss)}; }
};

// A talent of a late build: a small block whenever its owner's damage is
// asked, and a stat term.
struct BenchOwnedTalent : ContentDefinition {
  BenchOwnedTalent() {
    kind = Kind::TALENT;
    drawable = false;  // a victory's draw offers none of them
    listened_phases = {AdjustmentPhase::DAMAGE};
  }
  void before(AdjustmentPhase, const AdjustmentContext&, RuleAdjustments& out) const override {
    static const Id block("physical_block_flat");
    out.push_back(RuleAdjustment::term(ValueModifier::flat(block, 0.01)));
  }
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override {
    static const Id armor("armor");
    return {ValueModifier::flat(armor, 0.01)};
  }
};

// A lasting status with a stat term: every application is one more instance.
// Written on the kit, as the game's statuses are: its term reads nothing, and
// the assembly knows it as they tell it.
constexpr content::StatusRow BENCH_PILE[] = {{.id = "bench.pile",
                                              .clock = content::clock::RUN,
                                              .duration = 1000000,
                                              .stacking = StatusDefinition::Stacking::INDEPENDENT,
                                              .ends_with_battle = false,
                                              .terms = {content::flat(content::stat::ARMOR, 0.01)}}};

// The HP of an ogre that takes the magic build several spins to fell (fewer
// than the fixture battle's: each spin casts five bolts and their repeats).
constexpr double MAGIC_OGRE_HP = 1.5e7;

}  // namespace

std::vector<std::unique_ptr<ContentDefinition>> fixture_battle_definitions() {
  DefinitionTable table;
  table.add<BenchAttack>("BenchAttack");
  table.add<BenchTicking>("BenchTicking");
  table.add<EnemyDefinition>("EnemyDefinition");
  table.add<BenchOwnedTalent>("BenchOwnedTalent");
  content::add_rows(table, BENCH_PILE);
  std::vector<std::unique_ptr<ContentDefinition>> list;
  auto attack = [&](Id id, double damage, Id status, Id target) {
    auto made = make<BenchAttack>(table, "BenchAttack");
    made->id = id;
    made->display_name = id.str();
    made->damage = damage;
    made->status = status;
    made->status_target = target;
    list.push_back(std::move(made));
  };
  attack("bench.strike", 10, "bench.burn", "enemy");
  attack("bench.claw", 5, Id(), Id());
  attack("bench.howl", 1, "bench.chill", "player");
  auto ticking = [&](Id id, GameClock::Unit clock, Id target, double loss) {
    auto made = make<BenchTicking>(table, "BenchTicking");
    made->id = id;
    made->display_name = id.str();
    made->clock = clock;
    made->duration = 2;
    made->target = target;
    made->loss = loss;
    list.push_back(std::move(made));
  };
  ticking("bench.burn", GameClock::Unit::ENEMY_ACTION, "enemy", 2);
  ticking("bench.chill", GameClock::Unit::CHAIN, "player", 1);
  auto enemy = [&](Id id, double hp, std::vector<Id> actions, Id next) {
    auto made = make<EnemyDefinition>(table, "EnemyDefinition");
    made->id = id;
    made->display_name = id.str();
    made->base_stats = {{"hp_max", hp}, {"mp_max", 10}};
    made->actions = std::move(actions);
    made->next_phase_id = next;
    list.push_back(std::move(made));
  };
  enemy("bench.ogre", 120, {"bench.claw", "bench.howl"}, "bench.ogre.risen");
  enemy("bench.ogre.risen", 100, {"bench.howl", "bench.claw"}, Id());
  // The ogre for builds that would fell the other in a spell, with its actions.
  enemy("bench.ogre.warded", MAGIC_OGRE_HP, {"bench.claw", "bench.howl"}, Id());
  auto pile = make<StatusDefinition>(table, "bench.pile");
  pile->display_name = "bench.pile";
  list.push_back(std::move(pile));
  for (int i = 0; i < OWNED_TALENTS; ++i) {
    auto made = make<BenchOwnedTalent>(table, "BenchOwnedTalent");
    made->id = Id(wf::printf_format("bench.talent.%03d", i));
    made->display_name = made->id.str();
    list.push_back(std::move(made));
  }
  return list;
}

void pump_frames(GameEngine& engine) {
  while (engine.is_busy()) engine.pump(128);
}

void set_up_player(GameEngine& engine, int64_t talents, Id strike) {
  ActorState& player = engine.state.player();
  player.stats.base = {{"hp_max", 1e9}, {"mp_max", 100}, {"roulette_capacity", 10}};
  player.hp = 1e9;
  player.mp = 100;
  player.initialized = true;
  engine.state.instances.push_back(engine.state.make_numbered(strike, PLAYER));
  for (int i = 0; i < talents; ++i)
    engine.state.instances.push_back(
        engine.state.make_numbered(Id(wf::printf_format("bench.talent.%03d", i)), PLAYER));
  engine.state.loadout.push_back(strike);
  engine.rebuild();
}

namespace {

// The talents of the travel and knowledge families, in the order the game
// lists them; the talent build owns the first 24 of them the catalog has.
constexpr const char* TRAVEL_AND_KNOWLEDGE[] = {
    "T01",  "T02",  "T03",  "T05",  "T06",  "T64",  "T66",  "T67",  "T142", "T158", "T183", "T272", "T04",
    "T65",  "T68",  "T69",  "T159", "T160", "T205", "T206", "T273", "T274", "T275", "T276", "T277", "T55",
    "T59",  "T122", "T123", "T229", "T230", "T231", "T311", "T314", "T316", "T317", "T186", "T187", "T188",
    "T189", "T190", "T191", "T192", "T193", "T194", "T195", "T196", "T56",  "T60",  "T318", "T57",  "T244",
    "T259", "T315", "T58",  "T118", "T119", "T120", "T121", "T312", "T313"};
static_assert(std::size(TRAVEL_AND_KNOWLEDGE) == 61, "the two families have 61 talents");
constexpr size_t LATE_BUILD = 24;

// The shipped catalog's definitions, made as the game makes them, beside the
// fixture battle's own and these, committed.
ContentRegistry shipped_with_fixture(std::vector<std::unique_ptr<ContentDefinition>> more = {}) {
  std::vector<std::unique_ptr<ContentDefinition>> list = fixtures::shipped_definitions();
  for (std::unique_ptr<ContentDefinition>& own : fixture_battle_definitions()) list.push_back(std::move(own));
  for (std::unique_ptr<ContentDefinition>& own : more) list.push_back(std::move(own));
  ContentRegistry made;
  made.commit(std::move(list));
  return made;
}

}  // namespace

const ContentRegistry& talent_build_content() {
  static const ContentRegistry registry = shipped_with_fixture();
  return registry;
}

Build talent_build() {
  std::vector<Id> found;
  for (const char* id : TRAVEL_AND_KNOWLEDGE)
    if (found.size() < LATE_BUILD && talent_build_content().find(Id(id))) found.push_back(Id(id));
  std::string listed;
  for (Id id : found) listed += " " + id.str();
  return {.registry = &talent_build_content(),
          .talents = found,
          .listed = wf::printf_format("late build: %zu of %zu talents:%s", found.size(), LATE_BUILD, listed.c_str())};
}

void play_battle(GameEngine& engine, int64_t& spins, std::string& error, Id enemy) {
  if (engine.start_battle(enemy) != Err::OK) error = "battle refused";
  pump_frames(engine);
  while (error.empty() && engine.state.battle.is_active()) {
    if (engine.spin() != Err::OK) error = "spin refused";
    pump_frames(engine);
    ++spins;
  }
  if (error.empty() && RewardController::claim_battle(engine) != Err::OK)
    error = "the rewards could not be claimed";
  pump_frames(engine);
  if (!engine.error_message.empty()) error = engine.error_message;
  engine.state.draw.candidates.clear();
  engine.state.draw.chances = 0;
}

bool own_build(GameEngine& engine, const std::vector<Id>& build, const BuildBattles& extra) {
  set_up_player(engine, 0);
  for (Id talent : build) engine.state.instances.push_back(engine.state.make_numbered(talent, PLAYER));
  if (extra.set_up) extra.set_up(engine);
  engine.rebuild();
  for (Id talent : build)
    if (!engine.build(PLAYER) || !engine.build(PLAYER)->has(talent)) return false;
  return true;
}

namespace {

// The martial family, R and SR first, then the rare talents; the martial build
// owns every one the registry has, the recipe products that wait for their
// recipes included.
constexpr const char* MARTIAL[] = {"T07",  "T70", "T74",  "T75",  "T151", "T175", "T177", "T180",
                                   "T201", "T09", "T10",  "T12",  "T72",  "T73",  "T247", "T278",
                                   "T351", "T08", "T154", "T207", "T208", "T209", "T210", "T279",
                                   "T352", "T38", "T253", "T254", "T11"};
static_assert(std::size(MARTIAL) == 29, "the martial family has 29 talents");

// The game's rare critical talents, T40's endless chain among them.
constexpr const char* CRITICAL_BUILD[] = {"T40",  "T37",  "T41",  "T305", "T301", "T302",
                                          "T303", "T353", "T225", "T153", "T42",  "T226"};

// The rare rotation talents, the recipe products among them, and
// four light strikes that fill the wheel beside the fixture's own. The two
// that multiply damage (T48's repeats, T145's crown) would end the ogre in two
// spins, so the build leaves them out and its battles stay long.
constexpr const char* ROTATION_BUILD[] = {"T143", "T144", "T155", "T156", "T157", "T162",
                                          "T227", "T308", "T44",  "T45",  "T47",  "T262"};
constexpr const char* ROTATION_STRIKES[] = {"bench.rotation.1", "bench.rotation.2", "bench.rotation.3",
                                            "bench.rotation.4"};

}  // namespace

const ContentRegistry& build_battle_content() {
  static const ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> strikes;
    DefinitionTable table;
    table.add<BenchAttack>("BenchAttack");
    for (const char* id : ROTATION_STRIKES) {
      auto strike = make<BenchAttack>(table, "BenchAttack");
      strike->id = Id(id);
      strike->display_name = id;
      strike->damage = 1;
      strikes.push_back(std::move(strike));
    }
    return shipped_with_fixture(std::move(strikes));
  }();
  return registry;
}

namespace {

// The family's talents that the registry has, in the order listed, as the
// named build over the registry.
Build family_build(const char* name, std::span<const char* const> family) {
  Build made{.registry = &build_battle_content()};
  std::string listed;
  for (const char* id : family)
    if (made.registry->find(Id(id))) {
      made.talents.push_back(Id(id));
      listed += std::string(" ") + id;
    }
  made.listed = wf::printf_format("%s build: %zu of %zu talents:%s", name, made.talents.size(), family.size(),
                                  listed.c_str());
  return made;
}

// The build's talents as listed, every one of them.
Build listed_build(std::span<const char* const> talents, BuildBattles battles) {
  return {.registry = &build_battle_content(),
          .talents = {talents.begin(), talents.end()},
          .battles = std::move(battles)};
}

// The build's multiplier back at 1, its growth undone. The multiplier is its
// base and ADD terms times its factors (T42's while T41 is held).
bool reset_critical_player(GameEngine& engine) {
  ActorState& player = engine.state.player();
  player.stats.permanent = {};
  const auto multiplier_at = [&engine, &player](double base) {
    player.stats.base.set("crit_multiplier", base);
    engine.rebuild();
    return player.stats.value(Id("crit_multiplier"));
  };
  const double at_zero = multiplier_at(0);
  const double factor = multiplier_at(1) - at_zero;
  multiplier_at((1 - at_zero) / factor);
  return true;
}

// Three UR talents, so that every spell runs four times; both granted spells
// go on the wheel beside the strike.
constexpr const char* MAGIC_BUILD[] = {"T18",  "T147", "T166", "T211", "T212", "T213", "T283",
                                       "T284", "T15",  "T171", "T263", "T16",  "T17"};

// The echo family, R and SR first, then the rare talents; the echo build owns
// every one the registry has, the recipe products that wait for their recipes
// included: a player who idles, counts spins and dreams.
constexpr const char* ECHO[] = {"T49",  "T112", "T113", "T116", "T202", "T50",  "T53",  "T114",
                                "T115", "T117", "T309", "T51",  "T54",  "T163", "T164", "T167",
                                "T197", "T228", "T240", "T310", "T170", "T198", "T199", "T52"};
static_assert(std::size(ECHO) == 24, "the echo family has 24 talents");

// The guard, blood, evasion and curse families, R and SR first, then the rare
// talents, as the game lists them.
constexpr const char* GUARD[] = {"T19",  "T84",  "T176", "T178", "T179", "T20",  "T21",  "T82",  "T83",  "T85",
                                 "T86",  "T87",  "T152", "T286", "T386", "T387", "T388", "T22",  "T24",  "T146",
                                 "T148", "T214", "T215", "T216", "T217", "T245", "T287", "T255", "T389", "T23"};
static_assert(std::size(GUARD) == 30, "the guard family has 30 talents");
constexpr const char* BLOOD[] = {"T25",  "T88",  "T89",  "T93",  "T161", "T288", "T27",  "T29",  "T90",
                                 "T91",  "T92",  "T289", "T26",  "T30",  "T218", "T219", "T220", "T221",
                                 "T222", "T257", "T290", "T291", "T350", "T256", "T258", "T28"};
static_assert(std::size(BLOOD) == 26, "the blood family has 26 talents");
constexpr const char* EVASION[] = {"T31",  "T94",  "T95",  "T98",  "T172", "T173", "T292", "T96",  "T97",
                                   "T99",  "T150", "T200", "T295", "T354", "T293", "T32",  "T149", "T165",
                                   "T223", "T224", "T294", "T358", "T34",  "T35",  "T174", "T33",  "T36"};
static_assert(std::size(EVASION) == 27, "the evasion family has 27 talents");
constexpr const char* CURSE[] = {"T264", "T265", "T266", "T267", "T268", "T269", "T270", "T271"};
static_assert(std::size(CURSE) == 8, "the curse family has 8 talents");

// 24 talents taken from the nine families in turn (each family's next one the
// registry has, the recipe products that wait for their recipes included),
// and eight pieces whose hooks put statuses on the player and the ogre.
constexpr size_t MIXED_BUILD = 24;
constexpr const char* MIXED_ITEMS[] = {"GW005", "GC002", "GC003", "GC005", "GC011", "GC015", "GC024", "GC025"};

// The player wears the pieces, with a slot for each.
void wear_mixed_items(GameEngine& engine) {
  GameState& run = engine.state;
  const double slots = static_cast<double>(std::size(MIXED_ITEMS));
  run.player().stats.base.set("equipment_slots", slots);
  run.player().stats.base.set("inventory_slots", slots);
  for (const char* id : MIXED_ITEMS) {
    InstanceRef worn = run.make_numbered(Id(id), PLAYER);
    worn->equipped = true;
    run.instances.push_back(worn);
    run.item_order.push_back(worn->uid);
  }
  run.renew_holdings(PLAYER);
}

}  // namespace

BuildBattles at_critical_chance(double crit_chance) {
  return {.set_up = [crit_chance](GameEngine& engine) {
    engine.state.player().stats.base.set("crit_chance", crit_chance);
  }};
}

Build martial_build() { return family_build("martial", MARTIAL); }

// At a critical chance above certainty, so that every strike chains a few
// criticals and each critical grows the owner; its multiplier held at 1 and
// its growth undone before each battle, so that its battles last as the
// fixture's do.
Build critical_build() {
  BuildBattles critical = at_critical_chance(1.2);
  critical.before_each = reset_critical_player;
  return listed_build(CRITICAL_BUILD, std::move(critical));
}

// A mage who holds every rare magic talent and casts both granted spells with
// their repeats, against the warded ogre. Every battle from the same
// checkpoint: the growths, counters and charged statuses of the last one
// would shorten the next.
Build magic_build() {
  auto start = std::make_shared<Value>();
  return listed_build(MAGIC_BUILD,
                      {.set_up =
                           [](GameEngine& mage) {
                             for (Id spell : {Id("A06"), Id("A07")}) mage.state.loadout.push_back(spell);
                             ActorState& player = mage.state.player();
                             player.stats.base.set("mp_max", 4000);
                             player.stats.base.set("roulette_capacity", 20);
                             player.stats.base.set("intelligence", 60);
                           },
                       .before_each =
                           [start](GameEngine& mage) {
                             if (!start->is_null()) return mage.load_checkpoint(*start) == Err::OK;
                             mage.state.player().mp = mage.state.player().stats.value(Id("mp_max"));
                             *start = mage.capture_checkpoint();
                             return true;
                           },
                       .enemy = Id("bench.ogre.warded")});
}

Build echo_build() { return family_build("echo", ECHO); }

// Five actions on the wheel, each landing running the other four for free.
Build rotation_build() {
  return listed_build(ROTATION_BUILD, {.set_up = [](GameEngine& engine) {
                        for (const char* id : ROTATION_STRIKES) {
                          engine.state.instances.push_back(engine.state.make_numbered(Id(id), PLAYER));
                          engine.state.loadout.push_back(Id(id));
                        }
                      }});
}

// Every battle from the same sheet: the growth of the last would shorten the next.
Build mixed_build() {
  const std::span<const char* const> families[] = {MARTIAL, CRITICAL_BUILD, MAGIC_BUILD, ROTATION_BUILD, ECHO,
                                                   GUARD,   BLOOD,          EVASION,     CURSE};
  std::vector<std::vector<Id>> found;
  for (std::span<const char* const> family : families) {
    found.emplace_back();
    for (const char* id : family)
      if (build_battle_content().find(Id(id))) found.back().push_back(Id(id));
  }
  Build made{.registry = &build_battle_content(),
             .battles = {.set_up = wear_mixed_items, .before_each = reset_critical_player}};
  std::string listed;
  for (size_t turn = 0; made.talents.size() < MIXED_BUILD; ++turn) {
    const size_t before = made.talents.size();
    for (const std::vector<Id>& family : found)
      if (turn < family.size() && made.talents.size() < MIXED_BUILD) {
        made.talents.push_back(family[turn]);
        listed += " " + family[turn].str();
      }
    if (made.talents.size() == before) break;  // every family spent
  }
  std::string families_held;
  for (const std::vector<Id>& family : found) families_held += wf::printf_format(" %zu", family.size());
  made.listed = wf::printf_format("mixed build: %zu of %zu talents (per family in the registry:%s):%s",
                                  made.talents.size(), MIXED_BUILD, families_held.c_str(), listed.c_str());
  return made;
}

}  // namespace wf::build_battles
