// The white rabbit: a frail beast that follows three memory goals and, with
// all three met, awakens as the red queen. Its whole state is the character
// instance's progress; every operation reads it, so a rebuild after a change
// swaps the wheel, the terms and the draw rule at once.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/characters/characters.h"
#include "content/characters/white_rabbit_goals.h"
#include "content/kit/character_rows.h"
#include "content/kit/hook_helpers.h"
#include "model/definitions/content_texts.h"
#include "model/definitions/event_node.h"
#include "platform/printf_format.h"
#include "run/event_manuscript.h"

namespace wf::content::characters_white_rabbit {

namespace {

// Listed three times among the row's opening talents. awaken also looks for it in the build:
// holding it then is what reserves the heart crown recipe.
constexpr TalentId NOTICE = "talent.white_rabbit_notice";
constexpr Name LOST_SOUL = "talent.lost_soul";
constexpr Name HEART_CROWN_RECIPE = "recipe.heart_crown";
using white_rabbit_goals::GOAL_COUNT, white_rabbit_goals::GOALS, white_rabbit_goals::KILLS,
    white_rabbit_goals::LOST, white_rabbit_goals::ROSES;
// Progress keys beside the three goal counters: injury is the running total of hp lost,
// level_save_step the step count at the last level-up, awakened a boolean that is set once and not
// cleared here.
constexpr Name INJURY = "injury", LEVEL_SAVE_STEP = "level_save_step", AWAKENED = "awakened";

constexpr Name BITE = "action.rabbit_bite", TREMBLE = "action.rabbit_tremble", TRIP = "action.rabbit_trip",
               WHITE_ROSE = "action.white_rose", FLEE = "action.rabbit_flee", FRENZY = "action.rabbit_frenzy",
               SNICKER = "action.rabbit_snicker", RED_ROSE = "action.red_rose",
               WHITE_GLOVE = "action.white_glove";
// The order is fixed: beast_actions replaces entries 1, 2 and 3 by index, while the bite and the
// flight keep their places.
constexpr std::array<Name, 5> BEAST_ACTIONS = {BITE, TREMBLE, TRIP, WHITE_ROSE, FLEE};
// The whole wheel after the awakening. The glove is in it, but GLOVE_NEVER_LANDED takes its weight
// away.
constexpr std::array<Name, 6> QUEEN_ACTIONS = {
    WHITE_GLOVE,          "action.heart_pistol",  "action.alice_bite",
    "action.mirror_self", "action.queen_verdict", "action.cookie_scepter"};
// One step from a beast action to the queen's action that takes its place, used for the notices.
struct Evolution {
  Name from, to;
};
// Covers the actions the wheel can hold just before the awakening. Two goals are met by then, so
// the second and third slots already hold the frenzy and the snicker, and the tremble and the trip
// need no entry. Both roses are listed because the rose goal may be the last one met.
constexpr Evolution EVOLUTIONS[] = {
    {BITE, "action.heart_pistol"},       {FRENZY, "action.queen_verdict"},
    {SNICKER, "action.mirror_self"},     {WHITE_ROSE, "action.cookie_scepter"},
    {RED_ROSE, "action.cookie_scepter"}, {FLEE, "action.alice_bite"}};

// The notices and the awakened name are shared phrases of the texts.
constexpr Name STAGE_NOTICES[] = {"text.white_rabbit.first_goal", "text.white_rabbit.second_goal",
                                  "text.white_rabbit.third_goal"};
constexpr Name POOL_OPENED = "text.white_rabbit.pool_opened";
constexpr Name LEVEL_NOTICE = "text.white_rabbit.level_save";
constexpr Name LEVEL_NOTICE_DETAILS = "text.white_rabbit.level_save_details";
constexpr Name QUEEN_NAME = "text.white_rabbit.queen";
constexpr const char* PARAGRAPH = "\n\n";

constexpr const char* QUEEN_PORTRAIT = "assets/illustrations/characters/alice_red_queen.webp";
constexpr const char* PORTRAIT = "assets/illustrations/characters/white_rabbit.webp";
constexpr const char* JOURNEY = "content/game/stories/characters/white_rabbit/journey.md";

// The awakening raises luck to this and every other listed stat by the raise.
constexpr double AWAKENED_LUCK = 33;
constexpr double AWAKENING_RAISE = 1000;
constexpr Stat RAISED_STATS[] = {stat::STRENGTH, stat::AGILITY, stat::INTELLIGENCE, stat::TECHNIQUE,
                                 stat::HP_MAX,   stat::MP_MAX,  stat::ATK,          stat::ARMOR};
constexpr double AWAKENING_SCALE = 2.0;

// Beast: one slot of each kind; hp_max never below the floor.
constexpr double HP_MAX_FLOOR = 1;
// Serves as the base value of the talent and the equipment slots, and as the number shown in the
// row's n.b.
constexpr double BEAST_SLOTS = 1;
constexpr double BEAST_INVENTORY = -5;
// Awakened: the slots open.
constexpr double QUEEN_TALENT_SLOTS = 31, QUEEN_EQUIPMENT_SLOTS = 11, QUEEN_INVENTORY_SLOTS = 6;
// Scoped to the bite's action id so that no other cooldown is touched. modifiers adds it from the
// first met goal on.
constexpr TermRow BITE_WITHOUT_COOLDOWN =
    override_to(stat::ACTION_COOLDOWN, 0).when(ScopeEntry{"action_id", BITE.text});
// A weight of 0 keeps the glove from being landed on although it is among the queen's fixed
// actions.
constexpr TermRow GLOVE_NEVER_LANDED =
    override_to(stat::ACTION_WEIGHT, 0).when(ScopeEntry{"action_id", WHITE_GLOVE.text});

// HP serves two purposes: the resource to fill, and the key under which a paid cost lists its hp.
const Id ID("id"), ACTOR_ID("actor_id"), KILL("kill"), RESOURCE("resource"), PAID("paid"), HP("hp"),
    TEXT("text"), AFTER_DRAW("after_draw"), REQUIRES_LEVEL_SAVE("requires_level_save"),
    INITIAL_DETAILS("initial_details"), PREVIOUS_ACTION("previous_action_id"), ACTION("action_id"),
    AFTER_OTHERS("after_other_notices");

// A missing or non-numeric counter is 0, and a real number loses its fraction, so 2.9 counts as 2.
int64_t count_in(const Dict& progress, Name key) {
  const Value* value = progress.find(key.id());
  return value && value->is_number() ? static_cast<int64_t>(value->as_real()) : 0;
}

bool flag_in(const Dict& data, Id key) {
  const Value* value = data.find(key);
  return value && value->is_bool() && value->as_bool();
}

double real_of(const Dict& data, Id key) {
  const Value* value = data.find(key);
  return value && value->is_number() ? value->as_real() : 0.0;
}

bool awakened(const Dict& progress) { return flag_in(progress, AWAKENED.id()); }

// Compares with at least rather than equal, because the LOST counter goes on rising after its goal
// is met.
int completed_goals(const Dict& progress) {
  int completed = 0;
  for (const Name& key : GOALS) completed += count_in(progress, key) >= GOAL_COUNT ? 1 : 0;
  return completed;
}

// The second and third actions depend on how many goals are met, in whatever order, but the rose
// changes only with its own goal. With kills and lost souls done and roses open, the wheel is
// bite, frenzy, snicker, white rose, flight.
std::vector<Id> beast_actions(const Dict& progress) {
  std::vector<Id> actions;
  for (const Name& action : BEAST_ACTIONS) actions.push_back(action.id());
  const int completed = completed_goals(progress);
  if (completed >= 1) actions[1] = FRENZY.id();
  if (completed >= 2) actions[2] = SNICKER.id();
  if (count_in(progress, ROSES) >= GOAL_COUNT) actions[3] = RED_ROSE.id();
  return actions;
}

// The one place that chooses between the two wheels; fixed_actions and through it action_grants
// both end up here.
std::vector<Id> fixed_for(const Dict& progress) {
  if (!awakened(progress)) return beast_actions(progress);
  std::vector<Id> queen;
  for (const Name& action : QUEEN_ACTIONS) queen.push_back(action.id());
  return queen;
}

// The rabbit's words, read once from its texts.
struct Notices {
  // Indexed by the number of met goals minus one, so it follows the order of STAGE_NOTICES.
  std::string stages[std::size(STAGE_NOTICES)];
  std::string pool_opened, level, first_level;  // first_level: the level notice with its details
  std::string queen_name;
};

EffectRef notice(Dict data) {
  return RuleEffect::publish(std::make_shared<GameFact>(GameFact::NOTICE, std::move(data)));
}

// Returns an empty Id for an action that has no successor.
Id evolution_of(Id action) {
  for (const Evolution& evolution : EVOLUTIONS)
    if (evolution.from.id() == action) return evolution.to.id();
  return Id();
}

// --- the memory goals ---

void awaken(const RuleContext& context, EffectList& effects) {
  // Builds the effects in the order they are meant to take hold: first the flag, which swaps wheel
  // and terms, then the raised attributes, and only then the fills, so that hp and mp are filled
  // to the new maxima and not the rabbit's small ones.
  effects.push_back(RuleEffect::progress(context.source_uid, AWAKENED.id(), true));
  Dict bonus;
  // The luck bonus is a difference, not a fixed raise: luck 5 gives 28, and luck 40 would give -7.
  bonus.set(stat::LUCK.id(), AWAKENED_LUCK - stat_of(context, stat::LUCK));
  for (const Stat& raised : RAISED_STATS) bonus.set(raised.id(), AWAKENING_RAISE);
  effects.push_back(RuleEffect::scale_numerical_attributes(AWAKENING_SCALE, true, bonus));
  effects.push_back(RuleEffect::resource_change(ResourceRequest::fill(HP, context.actor_id)));
  effects.push_back(RuleEffect::resource_change(ResourceRequest::fill(names::MP, context.actor_id)));
  // Passes the current level as the count, so awakening at level 12 hands over 12.
  effects.push_back(RuleEffect::draw_chances(context.level));
  if (context.build->has(NOTICE.id())) effects.push_back(RuleEffect::reserve_recipe(HEART_CROWN_RECIPE.id()));
}

// Needs the progress from before the last goal, since it pairs each action the player had until
// now with its successor. The glove replaces nothing and is announced without a previous action.
void awakening_notices(const Notices& notices, const Dict& progress_before, EffectList& effects) {
  for (Id action : beast_actions(progress_before))
    effects.push_back(notice(Dict{{PREVIOUS_ACTION, action}, {ACTION, evolution_of(action)}}));
  effects.push_back(notice(Dict{{ACTION, WHITE_GLOVE.id()}}));
  effects.push_back(notice(Dict{{TEXT, notices.pool_opened}, {AFTER_OTHERS, true}}));
}

// Adds one to a goal and, on the exact count that meets it, builds everything that follows.
// Nothing is applied here; the caller gets a list of effects.
EffectList count(const Notices& notices, const RuleContext& context, Name key) {
  const Dict& progress = context.progress();
  const int64_t value = count_in(progress, key) + 1;
  // Kills and roses stop at the goal. Lost souls are counted further, because their number also
  // feeds the lost tag.
  if (key != LOST && value > GOAL_COUNT) return {};
  EffectList effects{RuleEffect::progress(context.source_uid, key.id(), value)};
  // Only the step that reaches the goal goes on, so a goal's notice and rewards cannot come twice.
  if (value != GOAL_COUNT) return effects;
  // The effect above has not been applied yet, so the context still shows the old count. The copy
  // lets completed_goals include the goal just met.
  Dict after = progress;
  after.set(key.id(), value);
  const int completed = completed_goals(after);
  // The term in modifiers sets the bite's cooldown to 0 from now on; a cooldown already running in
  // this battle is taken off here.
  if (completed == 1 && context.battle_active) {
    const double remaining = remaining_cooldown(*context.cooldowns, BITE.id());
    if (remaining > 0)
      effects.push_back(RuleEffect::reduce_cooldown(BITE.id(), count_of(remaining, 0, INT32_MAX)));
  }
  if (completed == 3) awaken(context, effects);
  // At least one goal is met at this point, so the index starts at 0.
  effects.push_back(notice(Dict{{TEXT, notices.stages[completed - 1]}}));
  // Gets the old progress on purpose: the copy with the last goal in it could already show the red
  // rose in place of the white one.
  if (completed == 3) awakening_notices(notices, progress, effects);
  return effects;
}

// --- wounds and the level save ---

// The hp the fact takes from the owner.
double hp_taken(const GameFact& fact, const ContentContext& context) {
  // Each fact keeps its amount elsewhere. A cost counts when the owner paid it, whereas losses and
  // damage count when they hit the owner.
  if (fact.kind == GameFact::COST_PAID) {
    if (!fact.subject.is_from(context.actor_id)) return 0;
    const Value* paid = fact.data.find(PAID);
    return paid && paid->is_dict() ? real_of(paid->as_dict(), HP) : 0;
  }
  // Losses of another resource, such as mp, are no wound and give 0.
  if (fact.kind == GameFact::RESOURCE_LOST)
    return fact.subject.is_to(context.actor_id) && fact.resource_result().resource() == HP
               ? fact.resource_result().actual()
               : 0;
  if (fact.kind == GameFact::DAMAGE_DEALT)
    return fact.subject.is_to(context.actor_id) ? fact.attack().effective_hp_loss() : 0;
  return 0;
}

// The first level-up of the run explains where the save is.
EffectList leveled(const Notices& notices, const RuleContext& context) {
  Dict data{{TEXT, notices.level}, {AFTER_DRAW, true}, {REQUIRES_LEVEL_SAVE, true}};
  // The default -1 marks a run without a level-up so far, which is what selects the longer first
  // notice.
  const int64_t step = progress_count(context, LEVEL_SAVE_STEP, -1);
  if (step < 0) data.set(INITIAL_DETAILS, notices.first_level);
  EffectList effects;
  // A second level-up within the same step finds the step already stored and only sends its
  // notice.
  if (step != context.completed_steps)
    effects.push_back(
        RuleEffect::progress(context.source_uid, LEVEL_SAVE_STEP.id(), context.completed_steps));
  effects.push_back(notice(std::move(data)));
  return effects;
}

bool names(const GameFact& fact, Name talent) {
  const Value* id = fact.data.find(ID);
  return id && id->is_string() && id->as_id() == talent.id();
}

EffectList lost_soul_taken(const RuleContext& context) {
  // The injury goes back to 0 before the fill, so hp_max has its full value again when hp is
  // filled to it. The fill is marked to skip adjustments.
  ResourceRequest fill = ResourceRequest::fill(HP, context.actor_id);
  fill.skip_adjustments = true;
  return {RuleEffect::progress(context.source_uid, INJURY.id(), 0.0), RuleEffect::resource_change(fill)};
}

// Sends each fact to its handler; kinds not named here fall through to the wound count. Once
// awakened it ignores everything, so injury and all goal counters stay as they were at that
// moment.
EffectList rabbit_react(const Notices& notices, const GameFact& fact, const RuleContext& context) {
  if (awakened(context.progress())) return {};
  const Id kind = fact.kind;
  const bool own = fact.subject.is_from(context.actor_id);
  if (kind == GameFact::LEVELED) return own ? leveled(notices, context) : EffectList();
  if (kind == GameFact::BATTLE_ENDED)
    return flag_in(fact.data, KILL) ? count(notices, context, KILLS) : EffectList();
  if (kind == GameFact::ACTION_FINISHED)
    return own && fact.subject.action_id() == WHITE_ROSE.id() ? count(notices, context, ROSES) : EffectList();
  if (kind == GameFact::ACQUIRED)
    return own && names(fact, LOST_SOUL) ? lost_soul_taken(context) : EffectList();
  // Acquiring the lost soul heals and selecting it counts toward the goal. These are separate
  // facts, so getting it without a selection heals but does not move the goal.
  if (kind == GameFact::TALENT_SELECTED)
    return names(fact, LOST_SOUL) ? count(notices, context, LOST) : EffectList();
  const double taken = hp_taken(fact, context);
  // Written as a negation so that a NaN is turned away as well as zero and negative amounts.
  if (!(taken > 0)) return {};
  // Wounds add up over the run: losses of 10 and 5 store 15, and modifiers then lowers hp_max from
  // 45 to 30.
  return {RuleEffect::progress(context.source_uid, INJURY.id(), progress_real(context, INJURY) + taken)};
}

// The row has no react hook, because the class overrides react. Its facts must name each kind that
// rabbit_react and hp_taken test, and its loadout spells out the same five actions, in the same
// order, as BEAST_ACTIONS.
constexpr CharacterRow ROW{
    .id = "character.white_rabbit",
    .order = 90,
    .milestone = "witch_defeated",
    .primary = stat::AGILITY,
    .stats = {{stat::STRENGTH, 2},
              {stat::AGILITY, 3},
              {stat::INTELLIGENCE, 2},
              {stat::TECHNIQUE, 2},
              {stat::STRENGTH_GROWTH, 1.0},
              {stat::AGILITY_GROWTH, 1.0},
              {stat::INTELLIGENCE_GROWTH, 1.0},
              {stat::HP_MAX, 45},
              {stat::MP_MAX, 12},
              {stat::ATK, 8},
              {stat::ARMOR, 0},
              {stat::HP_MAX_GROWTH, 6},
              {stat::MP_MAX_GROWTH, 3},
              {stat::ATK_GROWTH, 2},
              {stat::CRIT_MULTIPLIER, 1.5},
              {stat::ROULETTE_CAPACITY, 6},
              {stat::TALENT_SLOTS, BEAST_SLOTS},
              {stat::EQUIPMENT_SLOTS, BEAST_SLOTS}},
    .loadout = {"action.rabbit_bite", "action.rabbit_tremble", "action.rabbit_trip", "action.white_rose",
                "action.rabbit_flee"},
    // The floor of hp_max and the one slot of each kind the mechanism lines name.
    .n = {.a = num(HP_MAX_FLOOR), .b = num(BEAST_SLOTS)},
    .opening_event = "story.white_rabbit.prologue",
    .courtyard = Name{},
    .facts = {fact::DAMAGE_DEALT, fact::RESOURCE_LOST, fact::COST_PAID, fact::BATTLE_ENDED,
              fact::ACTION_FINISHED, fact::ACQUIRED, fact::TALENT_SELECTED, fact::LEVELED},
    .portrait = PORTRAIT,
    .opening_talents = {NOTICE, NOTICE, NOTICE},
    .next_regions = {{"region.rift_border", "region.spade_corridor"}},
};

// Overrides the row's behaviour wherever rabbit and queen differ. Its overrides are const and take
// the awakened flag from the instance or context passed in, so nothing about a run may be kept in
// a member.
class WhiteRabbit : public RowCharacter {
 public:
  WhiteRabbit(const CharacterRow& row, const ContentTexts* texts) : RowCharacter(row, texts) {
    opening_story_overrides[Id("region.ash_mountains")] = Id("event.hunter");
    const Manuscript journey = EventManuscript::read(JOURNEY);
    // A journey that cannot be read is recorded with note and construction goes on.
    if (!journey.ok()) note(journey.error);
    for (auto& [key, node] : EventNode::from_manuscript(journey)) journey_nodes[key] = node;
    read_notices(texts);
  }

  EffectList react(const GameFact& fact, const RuleContext& context) const override {
    return rabbit_react(notices_, fact, context);
  }

  std::string display_name_for(const ContentInstance& instance) const override {
    return awakened(instance.progress) ? notices_.queen_name : display_name;
  }
  std::string portrait_for(const ContentInstance& instance) const override {
    return awakened(instance.progress) ? QUEEN_PORTRAIT : portrait_path;
  }
  const EventNode* journey_node(Id key, const ContentInstance& instance) const override {
    // The queen has no journey events of her own; the rabbit falls back on the nodes loaded in the
    // constructor.
    return awakened(instance.progress) ? nullptr : CharacterDefinition::journey_node(key, instance);
  }
  bool can_draw_talent(const ContentDefinition& talent, const ContentInstance& instance) const override {
    if (awakened(instance.progress)) return CharacterDefinition::can_draw_talent(talent, instance);
    // The lost soul is let through before the general rule, since one of the goals depends on
    // drawing it. Any other talent must be open to all characters, carry no tags and take up no
    // slot.
    if (talent.id == LOST_SOUL.id()) return true;
    return !talent.character_exclusive && talent.tags.empty() && !talent.occupies_talent_slot;
  }
  std::vector<Id> fixed_actions(const ContentContext& context) const override {
    return fixed_for(context.progress());
  }
  std::vector<Id> action_grants(const ContentContext& context) const override {
    // Grants exactly what is fixed, so a wheel change never leaves a fixed action that was not
    // granted.
    return fixed_actions(context);
  }
  bool locks_fixed_actions(const ContentContext& context) const override {
    return !awakened(context.progress());
  }
  // Allows the save only in the step of the last level-up: a level gained at step 7 can be saved
  // while 7 steps are completed, not at 8. No stored step, or being awakened, means no save.
  bool can_save_after_level(const ContentInstance& instance, int64_t completed_steps) const override {
    if (awakened(instance.progress)) return false;
    const Value* step = instance.progress.find(LEVEL_SAVE_STEP.id());
    return step && step->is_number() && static_cast<int64_t>(step->as_real()) == completed_steps;
  }
  bool is_beast(const ContentInstance& instance) const override { return !awakened(instance.progress); }

  std::vector<TagContribution> tag_contributions(const ContentContext& context) const override {
    const int64_t lost = count_in(context.progress(), LOST);
    if (lost <= 0) return {};
    // Gives one lost tag for each counted soul, including those beyond the goal.
    return {TagContribution(tag::LOST.id(), lost)};
  }

  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override {
    const Dict& progress = context.progress();
    std::vector<ValueModifier> terms;
    if (!awakened(progress)) {
      // Reads the injury stored by rabbit_react. A total of 50 against an hp_max of 45 would leave
      // -5, and the minimum below holds it at 1. The queen gets neither term, so old wounds no
      // longer lower her hp_max.
      terms.push_back(ValueModifier::final_add(stat::HP_MAX.id(), -real_of(progress, INJURY.id())));
      terms.push_back(ValueModifier::minimum(stat::HP_MAX.id(), HP_MAX_FLOOR));
      terms.push_back(ValueModifier::flat(stat::INVENTORY_SLOTS.id(), BEAST_INVENTORY));
    } else {
      // Flat terms come on top of the row's base of one slot each, which makes 1 + 31 = 32 talent
      // slots and 1 + 11 = 12 equipment slots.
      terms.push_back(ValueModifier::flat(stat::TALENT_SLOTS.id(), QUEEN_TALENT_SLOTS));
      terms.push_back(ValueModifier::flat(stat::EQUIPMENT_SLOTS.id(), QUEEN_EQUIPMENT_SLOTS));
      terms.push_back(ValueModifier::flat(stat::INVENTORY_SLOTS.id(), QUEEN_INVENTORY_SLOTS));
      // The threshold bonus grows by one for each lost tag the build holds.
      terms.push_back(ValueModifier::flat(stat::ACTION_THRESHOLD_BONUS.id(), tag_count(context, tag::LOST)));
    }
    if (completed_goals(progress) >= 1) terms.push_back(BITE_WITHOUT_COOLDOWN.make(FormulaInputs()));
    if (awakened(progress)) terms.push_back(GLOVE_NEVER_LANDED.make(FormulaInputs()));
    return terms;
  }

  // What its hooks grant: the queen's actions, the loadout's later actions,
  // the lost soul and the heart crown's recipe.
  std::vector<TypedReference> declared_references() const override {
    using Kind = TypedReference::Kind;
    constexpr auto GRANT = TypedReference::How::GRANT;
    // Starts from what the row itself declares and adds what only the code hands out. An action,
    // talent or recipe newly granted by a hook has to be added here too.
    std::vector<TypedReference> out = RowCharacter::declared_references();
    for (const Name& action : QUEEN_ACTIONS) out.push_back({action.id(), Kind::ACTION, GRANT});
    for (const Name& action : {FRENZY, SNICKER, RED_ROSE}) out.push_back({action.id(), Kind::ACTION, GRANT});
    out.push_back({LOST_SOUL.id(), Kind::TALENT, GRANT});
    out.push_back({HEART_CROWN_RECIPE.id(), Kind::RECIPE, GRANT});
    return out;
  }

 private:
  void read_notices(const ContentTexts* texts) {
    for (size_t stage = 0; stage < std::size(STAGE_NOTICES); ++stage)
      notices_.stages[stage] = paragraphs(texts, STAGE_NOTICES[stage].id(), 1);
    notices_.pool_opened = paragraphs(texts, POOL_OPENED.id(), 1);
    notices_.level = paragraphs(texts, LEVEL_NOTICE.id(), 1);
    // Uses notices_.level, which must therefore be read before this line.
    notices_.first_level = notices_.level + PARAGRAPH + paragraphs(texts, LEVEL_NOTICE_DETAILS.id(), 2);
    // The phrase may be absent, and the name is then left empty.
    if (const TextEntry* queen = phrase(texts, QUEEN_NAME.id(), 0)) notices_.queen_name = queen->name;
  }

  // Filled once in the constructor and then only read, so all instances can share it.
  Notices notices_;
};

}  // namespace

void add(DefinitionTable& table) {
  // Registered by its own type, because the overrides live in the class and a plain row would lose
  // them.
  table.add<WhiteRabbit>(std::string(ROW.id.text), ROW);
}

}  // namespace wf::content::characters_white_rabbit
