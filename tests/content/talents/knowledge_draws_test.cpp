// The knowledge talents of draws, refreshes and standing growth terms: the
// terms each gives at its owner's counts, the chances and growth the draws
// and refreshes bring, and the lines they show.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/kit/formula.h"
#include "fixtures/engine_fixture.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/records/value_modifier.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// A reader of the talents, with plain talents of the tags beside them (one
// filler talent per entry) to set the counts, and spare fillers of the tags
// it may gain later ("test.spare.0", ...).
struct Reader {
  // The stat and tag setup runs before h.start() and the acquisitions after it. The talents under
  // test are gained first and the fillers follow them in the same batch, so a talent that watches
  // a count can see it climb during setup.
  explicit Reader(std::vector<Id> talents, std::vector<std::vector<Id>> fillers = {}, StatMap stats = {},
                  std::vector<std::vector<Id>> spares = {}) {
    // The largest reader here holds 44 talents, T57 and 43 fillers, so the slot stat is set well
    // above that.
    h.player_stats.set("talent_slots", 99);
    for (const auto& [stat, value] : stats) h.player_stats.set(stat, value);
    for (size_t i = 0; i < fillers.size(); ++i) {
      const Id id("test.filler." + std::to_string(i));
      h.fixture().scripted(id).tags = fillers[i];
      talents.push_back(id);
    }
    // Spares get their tags here but are not acquired. A list of {{}} therefore makes one spare
    // without tags, whose later gain leaves the tag counts as they were.
    for (size_t i = 0; i < spares.size(); ++i) h.fixture().scripted(spare(i)).tags = spares[i];
    h.start();
    EffectList acquisitions;
    for (Id talent : talents) {
      acquisitions.push_back(RuleEffect::acquire(talent));
      acquisitions.back()->actor_id = PLAYER;
    }
    if (!acquisitions.empty()) h.run(acquisitions);
  }
  static Id spare(size_t index) { return Id("test.spare." + std::to_string(index)); }
  void gain(Id talent) {
    EffectRef acquisition = RuleEffect::acquire(talent);
    acquisition->actor_id = PLAYER;
    h.run({acquisition});
  }
  // The talent must be held when this is called, since the lookup's result is dereferenced at
  // once. Removal goes by the uid of the held instance, not by the talent's id.
  void lose(Id talent) { h.run({RuleEffect::remove(h.engine().state.find_owned(PLAYER, talent)->uid)}); }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
  int64_t count(const char* tag) { return h.engine().build(PLAYER)->tag_counts.get(Id(tag)); }
  // The experience a gain of 100 adds at the owner's rate.
  double experience_of_hundred() {
    EffectRef gain = RuleEffect::experience(100);
    gain->actor_id = PLAYER;
    h.run({gain});
    // Reads the first gain recorded. Without one the result is 0, which fails a comparison with an
    // expected gain instead of reading an empty list.
    const std::vector<FactRef> gained = h.facts(Id("experience_gained"));
    return gained.empty() ? 0.0 : gained.front()->data.at("amount").as_real();
  }
  const DrawState& draw() { return h.engine().state.draw; }
  // The chances held, the one a round on show was opened with included.
  int64_t chances() { return draw().chances + (draw().candidates.empty() ? 0 : draw().round_spent); }
  // When no round is on show, a given chance also opens one and is spent on it. refresh and pick
  // count on this to have candidates before they issue their commands.
  void give_chances(int64_t count) { h.run({RuleEffect::draw_chances(count)}); }
  // A regular round on show (opened with a chance), refreshed for free or for a chance.
  void refresh(bool free) {
    if (draw().candidates.empty()) give_chances(1);
    // The chance given above may already have gone into opening the round, leaving none in hand. A
    // paid refresh needs one to spend, so the state is set directly, without an effect that
    // talents could react to.
    if (!free && draw().chances < 1) h.engine().state.draw.chances = 1;
    // This decides which cost the command takes: one free refresh is used up before a chance, and
    // with zero left the refresh must spend a chance.
    h.engine().state.draw.free_refreshes = free ? 1 : 0;
    h.command(GameCommand::make("refresh"));
  }
  // A pick of a plain talent, from a round opened with a chance or, as the
  // run's opening draw, without one.
  void pick(bool paid, size_t spare_index) {
    if (draw().candidates.empty()) give_chances(1);
    DrawState& shown = h.engine().state.draw;
    // round_spent records what the round cost, and it is what tells a paid round from the opening
    // draw. Setting it after the round is open lets the same round stand for either.
    shown.round_spent = paid ? 1 : 0;
    // The rolled candidates give way to one known spare, so index 0 below picks it and no random
    // talent can shift the counts. The spare must have been scripted by the constructor.
    shown.candidates = {spare(spare_index)};
    h.command(GameCommand::make("select", Array{0}));
  }
  // The state moves with each roll, so two runs that start alike and end with equal states have
  // rolled alike.
  int64_t generator() { return h.engine().rng.state(); }
  ContentHarness h;
};

// Plain knowledge talents: so many of them make every roll of the draw talents certain.
std::vector<std::vector<Id>> knowledge_fillers(size_t count) {
  // The talent under test usually bears the knowledge tag too, so the count is one above the
  // fillers: nine beside T244 make knowledge 10.
  return std::vector<std::vector<Id>>(count, {Id("knowledge")});
}

const Id KNOWLEDGE("knowledge"), MAGIC("magic"), ECHO("echo"), GUARD("guard"), LUCK("luck");

// Growth stats at 10, HP growth at 100 and critical chance at 10% before the talents.
const StatMap READER_BASE = {{"strength_growth", 10}, {"agility_growth", 10}, {"intelligence_growth", 10},
                             {"hp_max_growth", 100},  {"armor_growth", 0},    {"crit_chance", 0.1}};

// Expected growth is (base + flat terms) × (1 + the sum of the increases). T118, for example,
// gives (10 + 2) × 1.3 = 15.6. Counts include the tags of the talent itself, so T58 without
// fillers already has knowledge 1 and magic 1.
TEST(KnowledgeStandingTerms, EachGivesItsTermsAtTheCounts) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    std::vector<std::vector<Id>> fillers;
    const char* stat;
    double value;
  };
  // T58 with knowledge 3, magic 1 and echo 1 adds 20% + 5% × 5 = 45%. T119 adds nothing to HP
  // growth at knowledge 3; at knowledge 4 with its own guard tag it adds 25 + 5 × 1, giving 130.
  // T313 counts distinct tags, so guard on two fillers counts once: 10 + 3 flat, then 20% more.
  const Case cases[] = {
      {"T58 physical penetration", {Id("T58")}, {}, "physical_penetration_flat", 20},
      {"T58 magical penetration", {Id("T58")}, {}, "magical_penetration_flat", 20},
      {"T58 growth: knowledge 1, magic 1", {Id("T58")}, {}, "strength_growth", 10 * 1.3},
      {"T58 growth: knowledge 3, magic 1, echo 1",
       {Id("T58")},
       {{KNOWLEDGE}, {KNOWLEDGE, ECHO}},
       "agility_growth",
       10 * 1.45},
      {"T118 flat and increase", {Id("T118")}, {}, "intelligence_growth", 12 * 1.3},
      {"T119 armour growth", {Id("T119")}, {}, "armor_growth", 0.5},
      {"T119 knowledge 3: no HP growth", {Id("T119")}, {{KNOWLEDGE}, {KNOWLEDGE}}, "hp_max_growth", 100},
      {"T119 knowledge 4, guard 1",
       {Id("T119")},
       {{KNOWLEDGE}, {KNOWLEDGE}, {KNOWLEDGE}},
       "hp_max_growth",
       130},
      {"T119 knowledge 4, guard 2",
       {Id("T119")},
       {{KNOWLEDGE}, {KNOWLEDGE}, {KNOWLEDGE, GUARD}},
       "hp_max_growth",
       135},
      {"T120 intelligence growth", {Id("T120")}, {}, "intelligence_growth", 11 * 1.15},
      {"T120 leaves strength", {Id("T120")}, {}, "strength_growth", 10},
      {"T121 growth", {Id("T121")}, {}, "agility_growth", 12.5},
      {"T312 critical chance", {Id("T312")}, {}, "crit_chance", 0.05},
      {"T312 intelligence growth, knowledge 2", {Id("T312")}, {{KNOWLEDGE}}, "intelligence_growth", 10.9},
      {"T313 knowledge, guard and luck: three tags",
       {Id("T313")},
       {{GUARD}, {LUCK, GUARD}},
       "strength_growth",
       13 * 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader(c.held, c.fillers, READER_BASE);
    // Compared with a tolerance because products such as 10 × 1.45 need not come out bit for bit
    // equal to the engine's own order of arithmetic.
    EXPECT_NEAR(reader.stat(c.stat), c.value, 1e-9);
  }
}

TEST(KnowledgeStandingTerms, ExperienceRates) {
  struct Case {
    const char* name;
    std::vector<Id> held;
    std::vector<std::vector<Id>> fillers;
    double gained;
  };
  // The empty case fixes the base rate at 100. T313 adds 20% plus 2% for each distinct tag: 122
  // with knowledge alone, 126 with knowledge, guard and luck.
  const Case cases[] = {
      {"none", {}, {}, 100},
      {"T119", {Id("T119")}, {}, 125},
      {"T121", {Id("T121")}, {}, 120},
      {"T313 one tag", {Id("T313")}, {}, 122},
      {"T313 knowledge, guard and luck", {Id("T313")}, {{GUARD}, {LUCK}}, 126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader(c.held, c.fillers);
    EXPECT_NEAR(reader.experience_of_hundred(), c.gained, 1e-9);
  }
}

// The holder is the attacker here, so the 20% comes off the damage it deals: 100 becomes 80, while
// true damage stays at 100.
TEST(KnowledgeStandingTerms, T118TakesFromPhysicalAndMagicalDamageOnly) {
  using Type = AttackRequest::DamageType;
  for (Type type : {Type::PHYSICAL, Type::MAGICAL, Type::TRUE_DAMAGE}) {
    SCOPED_TRACE(static_cast<int>(type));
    // Each damage type gets its own battle, so no earlier hit is part of the HP the enemy has
    // lost.
    ContentHarness h;
    h.battle();
    EffectRef acquisition = RuleEffect::acquire(Id("T118"));
    acquisition->actor_id = PLAYER;
    h.run({acquisition});
    AttackRequest request = sure_attack(100);
    request.damage_type = type;
    h.attack(PLAYER, ENEMY, request);
    EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), type == Type::TRUE_DAMAGE ? 100 : 80);
  }
}

TEST(KnowledgeStandingTerms, T121CountsOneMoreKnowledgeWhileT67IsHeld) {
  Reader reader({Id("T121"), Id("T313")}, {}, READER_BASE);
  // One from T121 and one from T313; the bonus is not active yet.
  EXPECT_EQ(reader.count("knowledge"), 2);
  // Kept as a reading, so that the last check can show that losing T67 brings back exactly this
  // value.
  const double flat_growth = reader.stat("strength_growth");
  reader.gain(Id("T67"));
  // The third one comes from T121's bonus on the count. It adds no new kind of tag, so T313 still
  // works from three distinct tags and the growth below is 13 × 1.45 = 18.85.
  EXPECT_EQ(reader.count("knowledge"), 3);
  // T313 counts the tags the talents bear: knowledge, travel and guard.
  EXPECT_NEAR(reader.stat("strength_growth"), (10 + 3) * (1 + 0.25 + 0.2), 1e-9);
  // A reaction reads the same count as the terms.
  const RuleContext context =
      reader.h.engine().context(*reader.h.engine().state.find_owned(PLAYER, Id("T313")));
  // Multiplying by 1.0 turns the quantity into a formula that can be called with a context, which
  // gives the bare count.
  EXPECT_DOUBLE_EQ((content::quantity::DISTINCT_TAGS * 1.0)(context), 3);
  EXPECT_TRUE(checkpoint_round_trips(reader.h.engine()));
  reader.lose(Id("T67"));
  EXPECT_EQ(reader.count("knowledge"), 2);
  EXPECT_DOUBLE_EQ(reader.stat("strength_growth"), flat_growth);
}

TEST(KnowledgeStandingTerms, RemovalTakesEveryTermAway) {
  const char* const stats[] = {
      "strength_growth", "intelligence_growth", "hp_max_growth", "mp_max_growth",
      "armor_growth",    "crit_chance",         "luck",          "physical_penetration_flat"};
  for (const char* talent : {"T58", "T118", "T119", "T120", "T121", "T312", "T313", "T244", "T259"}) {
    SCOPED_TRACE(talent);
    // The fillers alone give knowledge 3, so a talent with that tag brings it to 4 when gained.
    // T119's HP growth condition is then met, and the removal has a conditional term to take back
    // as well as the plain ones.
    Reader reader({}, {{KNOWLEDGE}, {KNOWLEDGE}, {KNOWLEDGE, GUARD}}, READER_BASE);
    std::vector<double> before;
    for (const char* stat : stats) before.push_back(reader.stat(stat));
    reader.gain(Id(talent));
    reader.lose(Id(talent));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_DOUBLE_EQ(reader.stat(stats[i]), before[i]) << stats[i];
    // The experience rate is not among the stats listed above, so it is checked through an actual
    // gain.
    EXPECT_DOUBLE_EQ(reader.experience_of_hundred(), 100);
  }
}

// The whole list of lines must match character for character. A change to a talent's numbers or
// wording has to be carried over here, and to the expected values in the tests of its effects.
TEST(KnowledgeStandingTerms, LinesComeFromTheNumbers) {
  ContentHarness h;
  h.start();
  const ContentRegistry& registry = h.engine().registry;
  using Lines = std::vector<std::string>;
  const std::pair<const char*, Lines> expected[] = {
      {"T58",
       {"1. 物理固定穿透+20，魔法固定穿透+20。",
        "2. 力量、敏捷、智力成长各+20%+5%×求知天赋数+5%×魔法天赋数+5%×余响天赋数。"}},
      {"T118", {"1. 物理伤害与魔法伤害降低20%。", "2. 力量、敏捷、智力成长各+2，再各+30%。"}},
      {"T119",
       {"1. 经验获取+25%。", "2. 护甲成长+0.5。", "3. 求知天赋数至少4时，HP上限成长+25+5×守护天赋数。"}},
      {"T120", {"1. 智力成长+1，再+15%。"}},
      {"T121",
       {"1. 力量、敏捷、智力成长各+25%。", "2. 经验获取+20%。", "3. 持有「负重远行」时，求知天赋数+1。"}},
      {"T312", {"1. 暴击率降低5%。", "2. 智力成长+0.5+0.2×求知天赋数。"}},
      {"T313", {"1. 经验获取+20%+2%×天赋系别数。", "2. 力量、敏捷、智力成长各+20%，再各+1×天赋系别数。"}},
  };
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
}

TEST(KnowledgeDrawTalents, ChancesWhenGainedAndAtTheKnowledgeMarks) {
  struct Case {
    const char* name;
    Id talent;
    size_t others;  // knowledge fillers held beside it
    int64_t chances;
  };
  // T57 counts itself, so two others reach the mark at 3 and five others the mark at 6. Knowledge
  // 5 still gives 1 + 2, and knowledge 6 gives 1 + 2 + 3 = 6.
  const Case cases[] = {
      {"T57 alone", Id("T57"), 0, 1},
      {"T57 at knowledge 2", Id("T57"), 1, 1},
      {"T57 at knowledge 3", Id("T57"), 2, 1 + 2},
      {"T57 at knowledge 5", Id("T57"), 4, 1 + 2},
      {"T57 at knowledge 6", Id("T57"), 5, 1 + 2 + 3},
      {"T244", Id("T244"), 0, 4},
      {"T259", Id("T259"), 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader({}, knowledge_fillers(c.others));
    // The fillers are already held at this point, so marks that were passed before the gain must
    // pay out at the gain itself. The next test covers marks reached later.
    reader.gain(c.talent);
    EXPECT_EQ(reader.chances(), c.chances);
    // A second acquisition in the same run claims nothing again.
    reader.lose(c.talent);
    // The claims belong to the run and not to the held instance, so they outlast the loss of the
    // talent.
    reader.gain(c.talent);
    EXPECT_EQ(reader.chances(), c.chances);
  }
}

TEST(KnowledgeDrawTalents, T57GrantsEachMarkOnceAsKnowledgeGrows) {
  // T57 is knowledge 1 by itself. Spare 0 makes 2 and pays nothing, spare 1 makes 3 and pays 2,
  // and spares 2 to 4 reach 6 and pay 3 more, for a total of 6.
  Reader reader({Id("T57")}, {}, {}, knowledge_fillers(5));
  EXPECT_EQ(reader.chances(), 1);
  reader.gain(Reader::spare(0));
  EXPECT_EQ(reader.chances(), 1);
  reader.gain(Reader::spare(1));
  EXPECT_EQ(reader.chances(), 3);
  EXPECT_TRUE(checkpoint_round_trips(reader.h.engine()));
  // Falling below the mark and reaching it again gives nothing more.
  reader.lose(Reader::spare(1));
  reader.gain(Reader::spare(1));
  EXPECT_EQ(reader.chances(), 3);
  for (size_t i = 2; i < 5; ++i) reader.gain(Reader::spare(i));
  EXPECT_EQ(reader.chances(), 6);
}

TEST(KnowledgeDrawTalents, DrawChancesAreThePlayersOnly) {
  ContentHarness h;
  h.battle();
  for (const char* talent : {"T57", "T244", "T259"}) {
    EffectRef acquisition = RuleEffect::acquire(Id(talent));
    acquisition->actor_id = ENEMY;
    h.run({acquisition});
  }
  EXPECT_EQ(h.engine().state.draw.chances, 0);
  // The claim must stay open as well: if an enemy's gain marked it, the player's own first gain of
  // T57 would pay nothing.
  EXPECT_EQ(h.engine().state.history.claimed_rewards.find(Id("T57.initial")), nullptr);
}

// Whether a refresh or a pick rolled: the generator after it against a
// reader of the same talents whose tags make sure no roll is taken.
TEST(KnowledgeDrawTalents, RollsOnlyWhenTheConditionsHold) {
  struct Case {
    const char* name;
    Id talent;
    std::vector<std::vector<Id>> fillers;  // the quiet reader holds guard fillers instead
    bool refresh, paid, rolls;
  };
  const std::vector<Id> k{KNOWLEDGE};
  // The cases sit on either side of each threshold: knowledge 4 for T57's paid refresh, 6 for its
  // paid pick, and 10 for T244, which rolls on free and paid refreshes alike. Guard fillers pad a
  // count without raising knowledge.
  const Case cases[] = {
      {"T57 knowledge 3, paid refresh", Id("T57"), {k, k, {GUARD}}, true, true, false},
      {"T57 knowledge 4, paid refresh", Id("T57"), {k, k, k}, true, true, true},
      {"T57 knowledge 4, free refresh", Id("T57"), {k, k, k}, true, false, false},
      {"T57 knowledge 5, paid pick", Id("T57"), {k, k, k, k, {GUARD}}, false, true, false},
      {"T57 knowledge 6, paid pick", Id("T57"), {k, k, k, k, k}, false, true, true},
      {"T57 knowledge 6, pick from the opening draw", Id("T57"), {k, k, k, k, k}, false, false, false},
      {"T244 knowledge 9, paid refresh", Id("T244"), std::vector<std::vector<Id>>(8, k), true, true, false},
      {"T244 knowledge 10, free refresh", Id("T244"), std::vector<std::vector<Id>>(9, k), true, false, true},
      {"T244 knowledge 10, paid refresh", Id("T244"), std::vector<std::vector<Id>>(9, k), true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both runs hold the same number of talents and issue the same commands; just the tags differ.
    // The quiet one has knowledge 1, below every threshold in the table, so a difference in the
    // generator comes from the talent's roll.
    auto after = [&c](bool quiet) {
      std::vector<std::vector<Id>> fillers = c.fillers;
      if (quiet)
        for (std::vector<Id>& tags : fillers) tags = {GUARD};
      Reader reader({c.talent}, fillers, {}, {{}});
      // Chances to spare, so that both readers open the next round alike.
      reader.give_chances(10);
      if (c.refresh)
        reader.refresh(!c.paid);
      else
        reader.pick(c.paid, 0);
      return reader.generator();
    };
    EXPECT_EQ(after(false) != after(true), c.rolls);
  }
}

// The chance is 13% + 2% × knowledge, and 44 is the first count to reach 100%: 0.13 + 0.88 = 1.01,
// where 43 would give 0.99.
TEST(KnowledgeDrawTalents, T57GivesTheSpentChanceBackAndGrowsNormalAttacks) {
  // At knowledge 44 the chance back is certain.
  Reader reader({Id("T57")}, knowledge_fillers(43), {}, {{}});
  // Six chances when gained, one of them on show; the refresh's comes back.
  reader.refresh(false);
  EXPECT_EQ(reader.chances(), 1 + 2 + 3);
  // The last permanent modifier is the one the refresh has just added. The reference is read
  // before the pick below, as it could be left dangling if the container grew.
  const ValueModifier& growth = reader.h.engine().state.player().stats.permanent_modifiers().back();
  EXPECT_EQ(growth.target, Id("damage"));
  EXPECT_EQ(growth.pool, Id("damage_delivery"));
  // 2% + 0.2% × 44 = 10.8%, fixed at the count held when the refresh happened.
  EXPECT_NEAR(growth.amount, 0.02 + 0.002 * 44, 1e-12);
  EXPECT_TRUE(growth.matches(Query().set(Id("normal_attack"), true)));
  EXPECT_FALSE(growth.matches(Query().set(Id("normal_attack"), false)));
  // The refresh left the round on show, so this pick closes a round marked as paid. At knowledge
  // 44 its chance comes back too, and the total stays at 6.
  reader.pick(true, 0);
  EXPECT_EQ(reader.chances(), 1 + 2 + 3);
  EXPECT_TRUE(checkpoint_round_trips(reader.h.engine()));
}

TEST(KnowledgeDrawTalents, T57GrowsOnEveryRefreshWhateverItsCost) {
  struct Case {
    size_t others;
    bool free;
    double amount;
  };
  // Knowledge 3 gives 0.02 + 0.002 × 3 = 0.026 whether free or paid, and T57 alone gives 0.022.
  // These counts are below the marks for returning a chance, so the growth does not depend on
  // them.
  for (const Case& c : {Case{2, false, 0.026}, Case{2, true, 0.026}, Case{0, true, 0.022}}) {
    SCOPED_TRACE(c.others);
    Reader reader({Id("T57")}, knowledge_fillers(c.others));
    // The size is copied before the refresh, so the check below proves that one refresh adds
    // exactly one modifier.
    const size_t held = reader.h.engine().state.player().stats.permanent_modifiers().size();
    reader.refresh(c.free);
    const auto& grown = reader.h.engine().state.player().stats.permanent_modifiers();
    ASSERT_EQ(grown.size(), held + 1);
    EXPECT_NEAR(grown.back().amount, c.amount, 1e-12);
  }
}

// The chance is 3% + 0.5% × 10 + 0.5% × 200 = 108%, even before the luck T244 itself adds.
TEST(KnowledgeDrawTalents, T244ReservesT259WhichCombinesAtTheNextSettle) {
  // Luck 200 makes the reservation certain at knowledge 10.
  Reader reader({Id("T244")}, knowledge_fillers(9), {{"luck", 200}});
  reader.refresh(false);
  GameState& state = reader.h.engine().state;
  // The reservation is made and used up within the one refresh command, so an empty list here
  // means it was resolved. The checks below show it ended in a combination, with T244 consumed and
  // T259 held.
  EXPECT_TRUE(state.recipe_reservations.empty());
  EXPECT_EQ(state.find_owned(PLAYER, Id("T244")), nullptr);
  ASSERT_NE(state.find_owned(PLAYER, Id("T259")), nullptr);
  EXPECT_EQ(reader.h.facts(Id("combined")).size(), 1u);
  EXPECT_TRUE(checkpoint_round_trips(reader.h.engine()));
}

TEST(KnowledgeDrawTalents, AReservationThatCannotCombineIsDropped) {
  // T259 already held: the combination cannot happen, so the reservation goes.
  Reader reader({Id("T244"), Id("T259")}, knowledge_fillers(8), {{"luck", 200}});
  // T244, T259 and eight fillers make knowledge 10, so the reservation is again certain. What
  // differs is the outcome: the list is empty, but T244 is kept and no combination is recorded.
  reader.refresh(false);
  GameState& state = reader.h.engine().state;
  EXPECT_TRUE(state.recipe_reservations.empty());
  EXPECT_NE(state.find_owned(PLAYER, Id("T244")), nullptr);
  EXPECT_TRUE(reader.h.facts(Id("combined")).empty());
}

TEST(KnowledgeDrawTalents, T259GrowsEverySixthStep) {
  struct Case {
    size_t knowledge, luck;  // fillers of each beside T259
    int steps;
    double growth;
  };
  // Each sixth step adds 30 × knowledge × luck, and T259 bears both tags. Nine and one fillers
  // give 30 × 10 × 2 = 600, paid once at step 6 and twice by step 12. No fillers give 30. Two of
  // each give 270 at step 6, with the seventh step carried over.
  const Case cases[] = {{9, 1, 5, 0}, {9, 1, 6, 600}, {9, 1, 12, 1200}, {0, 0, 6, 30}, {2, 2, 7, 30 * 3 * 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    std::vector<std::vector<Id>> fillers = knowledge_fillers(c.knowledge);
    for (size_t i = 0; i < c.luck; ++i) fillers.push_back({LUCK});
    Reader reader({Id("T259")}, fillers);
    for (int step = 0; step < c.steps; ++step) {
      // A step is played by publishing the fact of an advance, so nothing else that moving might
      // bring can touch the stats.
      reader.h.run(
          {RuleEffect::publish(std::make_shared<GameFact>(GameFact::ADVANCED, Dict{{"actor_id", PLAYER}}))});
      // After the third step the counter stands halfway, so the checkpoint has to carry a partial
      // count.
      if (step == 2) {
        EXPECT_TRUE(checkpoint_round_trips(reader.h.engine()));
      }
    }
    // What grew, apart from what the stats derive from one another.
    const StatMap& grown = reader.h.engine().state.player().stats.permanent;
    for (const char* stat : {"strength", "agility", "intelligence", "atk"})
      EXPECT_DOUBLE_EQ(grown.get(Id(stat)), c.growth) << stat;
    // The counter may be missing from the progress, which reads as zero steps carried over.
    // Otherwise it holds the remainder: 5 after five steps, 0 after twelve, 1 after seven.
    const Value* rest = reader.h.engine().state.find_owned(PLAYER, Id("T259"))->progress.find(Id("steps"));
    EXPECT_DOUBLE_EQ(rest ? rest->as_real() : 0.0, c.steps % 6);
  }
}

TEST(KnowledgeDrawTalents, T259RevivesItsOwnerOncePerBattle) {
  ContentHarness h;
  h.battle();
  EffectRef acquisition = RuleEffect::acquire(Id("T259"));
  acquisition->actor_id = PLAYER;
  h.run({acquisition});
  const ActorState& player = h.engine().state.player();
  // The damage is far beyond the player's HP, so each call is a death unless something revives the
  // player.
  auto die = [&h] { h.attack(ENEMY, PLAYER, sure_attack(1e7)); };
  die();
  ASSERT_TRUE(player.alive);
  EXPECT_DOUBLE_EQ(player.hp, h.stat(PLAYER, Id("hp_max")));
  EXPECT_TRUE(checkpoint_round_trips(h.engine()));
  h.win();
  // The battle's rewards taken, the round that T259's chances open is put away.
  if (!h.engine().state.battle.pending_rewards.empty()) h.command(GameCommand::make("claim_battle"));
  if (!h.engine().state.rewards.empty()) h.command(GameCommand::make("rewards_done"));
  h.put_away_draw();
  // The new battle renews the revival: the first death here is undone again, and the second one in
  // the same battle is final.
  h.next_battle(ContentHarness::FOE);
  die();
  ASSERT_TRUE(player.alive);
  die();
  EXPECT_FALSE(player.alive);
}

TEST(KnowledgeDrawTalents, ARevivalOfHigherPriorityLeavesT259ItsOwn) {
  ContentHarness h;
  fixtures::ScriptedStatus& charm = h.fixture().status(Id("test.charm"));
  // The status has to listen to the death phase for its handler to be asked, and it is set up
  // before the battle starts.
  charm.listened_phases = {AdjustmentPhase::DEATH};
  charm.on_before = [](AdjustmentPhase, const AdjustmentContext&) {
    // Priority 1 puts this revival ahead of the one T259 offers for the same death.
    return RuleAdjustments{RuleAdjustment::resurrect().with_priority(1)};
  };
  h.battle();
  EffectRef acquisition = RuleEffect::acquire(Id("T259"));
  acquisition->actor_id = PLAYER;
  h.run({acquisition});
  h.apply(Id("test.charm"), PLAYER);
  auto die = [&h] { h.attack(ENEMY, PLAYER, sure_attack(1e7)); };
  die();
  ASSERT_TRUE(h.engine().state.player().alive);
  EXPECT_TRUE(h.statuses(PLAYER, Id("test.charm")).empty());
  // With no battle recorded in its progress, T259's revival is still unspent. That is why the
  // second death is survived too, unlike a second death with T259 alone.
  EXPECT_EQ(h.engine().state.find_owned(PLAYER, Id("T259"))->progress.find(Id("revived_battle")), nullptr);
  die();
  EXPECT_TRUE(h.engine().state.player().alive);
}

TEST(KnowledgeDrawTalents, T315GrowsOnPicksAndHealsOnRefreshes) {
  // Four fillers and T315 make knowledge 5, so each pick is worth 80 × 5 = 400 HP. The two spares
  // have no tags, which keeps the second pick at the same 400.
  Reader reader({Id("T315")}, knowledge_fillers(4), {}, {{}, {}});
  const double maximum = reader.stat("hp_max");
  // The first pick is from an unpaid round and the second from a paid one, which shows that the
  // growth ignores the cost.
  reader.pick(false, 0);
  EXPECT_DOUBLE_EQ(reader.stat("hp_max") - maximum, 400);
  reader.pick(true, 1);
  EXPECT_DOUBLE_EQ(reader.stat("hp_max") - maximum, 800);
  for (bool free : {true, false}) {
    ActorState& player = reader.h.engine().state.actor(PLAYER);
    // Low HP leaves room for the whole heal, which would otherwise be cut off at the maximum.
    player.hp = 100;
    reader.refresh(free);
    EXPECT_DOUBLE_EQ(player.hp, 100 + 0.02 * reader.stat("hp_max"));
  }
}

// These lines carry the same numbers the tests above work out, such as 13% + 2% per knowledge for
// T57 and 30 × knowledge × luck for T259, so text and effect have to change together.
TEST(KnowledgeDrawTalents, LinesComeFromTheNumbers) {
  ContentHarness h;
  h.start();
  const ContentRegistry& registry = h.engine().registry;
  using Lines = std::vector<std::string>;
  const std::pair<const char*, Lines> expected[] = {
      {"T57",
       {"1. 本次旅途首次获得时，抽卡机会+1。",
        "2. 本次旅途中求知天赋数首次达到3时，抽卡机会+2；首次达到6时，再+3。",
        "3. 求知天赋数至少4时，每次花费抽卡机会重抽天赋，有13%+2%×求知天赋数几率返还这次的抽卡机会。",
        "4. "
        "求知天赋数至少6时，每次在花费抽卡机会的抽卡中选取天赋，有13%+2%×求知天赋数几率返还这次的抽卡机会。",
        "5. 每次重抽天赋，普通攻击伤害永久+2%+0.2%×求知天赋数。"}},
      {"T244",
       {"1. 幸运+6，HP上限成长+100，MP上限成长+40。", "2. 本次旅途首次获得时，抽卡机会+4。",
        "3. 求知天赋数至少10时，每次重抽天赋，有3%+0.5%×求知天赋数+0.5%幸运几率预定合成「窥破天机」。"}},
      {"T259",
       {"1. 幸运+10，HP上限成长+300，MP上限成长+120。", "2. 本次旅途首次获得时，抽卡机会+8。",
        "3. 每前进6步，三围与ATK永久+30×求知天赋数×幸运天赋数。",
        "4. 每场战斗中第一次死亡时复活，回满HP与MP，并清除减益与持续伤害。"}},
      {"T315", {"1. 每次选取天赋，HP上限永久+80×求知天赋数。", "2. 每次重抽天赋，回复2%HP上限的HP。"}},
  };
  // The id is streamed into the failure message because the loop has no trace to say which
  // talent's lines differ.
  for (const auto& [id, lines] : expected) EXPECT_EQ(registry.find(Id(id))->description_text, lines) << id;
}

}  // namespace
}  // namespace wf
