/*
 * Turns the facts of one command into an ordered array of presentation events such as notices,
 * sounds, checks and bars. from_facts() runs a Walk, which first scans ahead for combined products
 * and the first enemy phase change, then takes the facts in order. For each fact, the feedback
 * visuals are made first, and fact() may then add events ahead of them, extend them or hang sounds
 * on them. Action and attack sounds come from one profile table. ambience() stands apart: it looks
 * at the state alone and picks a background cue.
 */
#include "presentation/presentation_events.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "content/kit/names.h"
#include "engine/game_state.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/definitions/region_definition.h"
#include "model/values/action_invocation.h"
#include "platform/check.h"
#include "presentation/event_record.h"
#include "presentation/feedback_events.h"
#include "presentation/number_format.h"
#include "presentation/resource_label.h"
#include "presentation/sound_cue.h"

namespace wf {
namespace {

using Profile = PresentationEvents::SoundProfile;
using Category = ActionDefinition::Category;
using event_record::make;
using fact_data::flag;
using fact_data::id;
using fact_data::real;
using fact_data::text_is;

using names::ENEMY;
using names::PLAYER;
// Shared by the profile table and the handlers: damage_dealt() compares a profile's hit with
// BLADE_HIT and HEAVY_IMPACT, so the table rows must use these same ids for an enemy's own hit
// sound to take over.
const Id HEAVY_IMPACT("combat.heavy_impact");
const Id BLADE_HIT("combat.blade_hit");
const Id RESTORE("magic.restore");
const Id TALENT_REVEAL("ui.talent_reveal");
const Id COINS("ui.coins");
using names::RIVAL_ENEMY;
const Id HURT("combat.hurt");
const Id BODY_FALL("combat.body_fall");

// Each row gives the start, swing and hit cues in that order. An empty start or swing means no
// sound at that moment, and the handlers test for it. The hit is used untested, so each row fills
// it.
const std::array<std::pair<Id, Profile>, 10>& profiles() {
  static const std::array<std::pair<Id, Profile>, 10> table{{
      {Id("weapon"), {Id(), Id("combat.weapon_swing"), BLADE_HIT}},
      {Id("heavy"), {Id(), Id("combat.weapon_swing"), HEAVY_IMPACT}},
      {Id("arrow"), {Id(), Id("combat.arrow"), BLADE_HIT}},
      {Id("arcane"), {Id("magic.charge"), Id(), HEAVY_IMPACT}},
      {Id("fire"), {Id("magic.charge"), Id(), Id("magic.fire")}},
      {Id("flame_blade"), {Id(), Id("combat.weapon_swing"), Id("magic.fire")}},
      {Id("ice"), {Id("magic.charge"), Id(), Id("magic.ice")}},
      {Id("lightning"), {Id("magic.charge"), Id(), Id("magic.lightning")}},
      {Id("defense"), {Id("combat.metal_block"), Id(), HEAVY_IMPACT}},
      {Id("quiet"), {Id(), Id(), HEAVY_IMPACT}},
  }};
  return table;
}

// Returns null for an unknown key, which lets has_profile() ask without failing a check. The
// pointer stays valid because the table is a static.
const Profile* find_profile(Id key) {
  for (const auto& [name, profile] : profiles())
    if (name == key) return &profile;
  return nullptr;
}

// The strict lookup: a key without a row fails the check, so a sound_profile set on an action must
// name a row of the table.
const Profile& named_profile(Id key) {
  const Profile* profile = find_profile(key);
  WF_CHECK(profile != nullptr, "Unknown action sound profile: %s", key.str());
  return *profile;
}

// Tricks and auxiliary actions leave the switch and share the quiet profile, which has a hit cue
// but neither start nor swing.
Id category_profile(Category category) {
  switch (category) {
    case Category::ATTACK:
      return Id("weapon");
    case Category::MAGIC:
      return Id("arcane");
    case Category::DEFENSE:
      return Id("defense");
    case Category::TRICK:
    case Category::AUXILIARY:
      break;
  }
  return Id("quiet");
}

template <class... Cues>
Value cues(Cues&&... list) {
  return event_record::list(std::forward<Cues>(list)...);
}

// Falls back to the id's own text when the registry has no such definition, so a notice still
// names something.
std::string name_of(const ContentRegistry& registry, Id definition) {
  const ContentDefinition* found = registry.find(definition);
  return found ? found->display_name : definition.str();
}

// Gives an empty string both when the key is absent and when its value is not a string, so callers
// need no type check of their own.
std::string text_of(const Dict& data, const char* key) {
  const Value* value = fact_data::find(data, key);
  return value && value->is_string() ? value->as_string() : std::string();
}

// A whole percentage as the odds lines show it.
std::string percent(double value) {
  // The value is already on a scale of 0 to 100, not a fraction: 30 shows as "30", and 12.5 rounds
  // away from zero to "13".
  return NumberFormat::number(value);
}

Value notice(std::string text) {
  return Dict{{"kind", "notice"}, {"text", std::move(text)}};
}

// The draw_context key is set only when asked for; otherwise the event does not carry it at all.
Value hint_notice(const char* text, bool draw_context = false) {
  Value event = Dict{{"kind", "notice"}, {"text", text}, {"initial_hint", true}, {"paragraph", true}};
  if (draw_context) event.as_dict().set("draw_context", true);
  return event;
}

// Takes the balance from the actor as the given state holds it, not from the fact being walked, so
// the bar shows the state passed to from_facts().
Value bar(const char* kind, Id target, const ActorState& actor) {
  return Dict{{"kind", kind},
              {"target_id", target},
              {"resource", "hp"},
              {"balance_after", actor.hp},
              {"resource_max", actor.stats.value(Id("hp_max"))}};
}

// The kind may arrive as an enum ordinal or as a word, and both forms are accepted. An absent kind
// counts as no item.
bool is_item_kind(const Value* kind) {
  using Kind = ContentDefinition::Kind;
  if (!kind) return false;
  if (kind->is_int())
    return kind->as_int() == static_cast<int64_t>(Kind::EQUIPMENT) ||
           kind->as_int() == static_cast<int64_t>(Kind::CONSUMABLE);
  return kind->is_string() && (kind->as_string() == "equipment" || kind->as_string() == "consumable");
}

// An attack's profile once its direct action (or none) is known.
const Profile& profile_of_attack(const Dict& data, const ActionDefinition* action) {
  static const Id ARCANE("arcane");
  static const Id QUIET("quiet");
  // The action's own profile applies only to direct delivery. Any other attack, or one whose
  // action is unknown, is judged by damage type: magical sounds arcane, the rest quiet.
  if (action && text_is(data, "delivery", "direct")) return PresentationEvents::action_profile(*action);
  return named_profile(text_is(data, "damage_type", "magical") ? ARCANE : QUIET);
}

// The walk over one command's facts, with what it remembers between facts.
class Walk {
 public:
  Walk(const ContentRegistry& registry, const GameState& state, bool starting)
      : registry_(registry), state_(state), starting_(starting) {
    // A state without an enemy actor is allowed: enemy_ then stays empty, and the handlers that
    // need the actor test the pointer. run() may still replace enemy_ with the definition from
    // before a phase change.
    enemy_actor_ = state.find_actor(ENEMY);
    if (enemy_actor_) enemy_ = enemy_actor_->definition_id;
  }

  Array run(const std::vector<FactRef>& facts);

 private:
  void fact(const GameFact& fact, Array& visual);
  void notice_fact(const Dict& data);
  void chance_check(const Dict& data);
  void action_used(const Dict& data, Array& visual);
  void idled(const Dict& data, Array& visual);
  void attack_resolved(const Dict& data);
  void damage_dealt(const Dict& data, Array& visual);
  void combined(const Dict& data);
  void advanced(const Dict& data);
  void location_entered(const Dict& data);
  void event_node_entered(const Dict& data);

  void add(Value event) { result_.push_back(std::move(event)); }
  // The action named at key; a command's facts name the same few actions over
  // and over, so the last one is kept rather than interned and looked up again.
  const ActionDefinition* action_at(const Dict& data, const char* key) {
    const Value* value = fact_data::find(data, key);
    if (!value || !value->is_string()) return nullptr;
    // The test for an empty text keeps the initial, unfilled cache from counting as a match. A
    // text that names no action is cached too, as null, so repeating it costs no second lookup.
    if (!cached_action_text_.empty() && value->as_string() == cached_action_text_) return cached_action_;
    cached_action_text_ = value->as_string();
    cached_action_ = registry_.find_as<ActionDefinition>(Id(cached_action_text_));
    return cached_action_;
  }
  const EnemyDefinition* current_enemy() const { return registry_.find_as<EnemyDefinition>(enemy_); }
  // A fact that names no region is taken to mean the region the journey is in. The result is null
  // when the registry has no such region.
  const RegionDefinition* region(Id region_id) const {
    return registry_.find_as<RegionDefinition>(region_id.empty() ? state_.journey.region_id : region_id);
  }
  // The sounds go on the first visual alone, so a fact with several visuals carries them once.
  // With no visual the sounds are dropped and the fact stays silent.
  static void set_sounds(Array& visual, Value sounds) {
    if (!visual.empty()) visual.front().as_dict().set("sounds", std::move(sounds));
  }

  // Held by reference, so the registry and the state must outlive the walk; from_facts() uses a
  // Walk only within its own call.
  const ContentRegistry& registry_;
  const GameState& state_;
  const bool starting_;
  const ActorState* enemy_actor_ = nullptr;
  // The enemy definition in force at the fact being walked, which names the enemy in action texts
  // and picks its hit and death sounds. It moves on with each phase change.
  Id enemy_;
  // Products of all combinations in this command, collected before the walk. Acquiring or
  // selecting one of them adds no sound of its own, as combined() already brings one.
  std::vector<Id> products_;
  bool player_died_ = false;
  // Keeps the level-up sound to one per command: three levels gained at once still sound once.
  bool leveled_ = false;
  Array result_;
  // Notices flagged after_other_notices wait here and are appended at the very end, in the order
  // in which they came.
  Array held_;
  std::string cached_action_text_;
  const ActionDefinition* cached_action_ = nullptr;
};

Array Walk::run(const std::vector<FactRef>& facts) {
  result_.reserve(facts.size());
  bool phase_seen = false;
  // This pass must finish before the walk. A product's acquisition may stand before its COMBINED
  // fact, and facts ahead of the first phase change need the earlier enemy. With changes from A to
  // B to C, enemy_ starts as A here and becomes B and then C as the walk reaches each fact.
  for (const FactRef& fact : facts) {
    if (fact->kind == GameFact::COMBINED) products_.push_back(id(fact->data, "product_id"));
    if (fact->kind == GameFact::ENEMY_PHASE_CHANGED && !phase_seen) {
      phase_seen = true;
      enemy_ = id(fact->data, "previous_id");
    }
  }
  for (const FactRef& each : facts) {
    Array visual = FeedbackEvents::from_fact(*each);
    // fact() appends straight to result_, so whatever it adds comes before the fact's own visuals,
    // which follow on the next line. Swapping the two would also lose the sounds that fact() sets
    // on the visuals.
    fact(*each, visual);
    for (Value& event : visual) result_.push_back(std::move(event));
  }
  const ActorState* player = state_.find_actor(PLAYER);
  // Decided after the walk and against the state: a player who died but is alive again in the
  // state gets no defeat event.
  if (player_died_ && player && !player->alive) add(bar("player_defeated", PLAYER, *player));
  for (Value& event : held_) result_.push_back(std::move(event));
  // A member is not moved on return by itself, so the explicit move avoids copying the array. It
  // also leaves result_ spent, which makes a Walk good for one run.
  return std::move(result_);
}

// Dispatches on the fact's kind. A kind without a branch adds nothing, and an early return skips
// only the additions: run() still appends the visuals.
void Walk::fact(const GameFact& fact, Array& visual) {
  const Dict& data = fact.data;
  const Id kind = fact.kind;
  if (kind == GameFact::DIED) {
    if (id(data, "actor_id") == PLAYER) player_died_ = true;
  } else if (kind == GameFact::NOTICE) {
    notice_fact(data);
  } else if (kind == GameFact::COURTYARD_COMPLETED) {
    add(Dict{{"kind", "feature_completed"}, {"text", "「铃铛挑战」已完成"}});
  } else if (kind == GameFact::BELL_OWNERSHIP_CHANGED) {
    if (!flag(data, "owned")) return;
    add(Dict{{"kind", "feature_unlocked"}, {"initial_hint", true}, {"text", "「铃铛挑战」已开放"}});
    add(
        hint_notice("「铃铛挑战」可以在阶段前进过程中的间隙进行，通过点击右下角的「铃铛」进入。\n\n"
                    "挑战本身不占据前进次数，但是在挑战中死亡会面临真正的死亡。"));
  } else if (kind == GameFact::WHEEL_SELECTED) {
    // The draw of the "initiative" actor is shown as a check against a named opponent; draws of
    // other actors become a plain wheel event.
    if (id(data, "actor_id") == Id("initiative")) {
      add(Dict{{"kind", "event_check"},
               {"draw", Value(data)},
               {"opponent_name", name_of(registry_, RIVAL_ENEMY)}});
    } else {
      add(Dict{{"kind", "wheel"}, {"draw", Value(data)}});
    }
  } else if (kind == GameFact::ACTION_UNLOADED) {
    add(notice(wf::printf_format("「%s」权重为0，已从转盘卸载", name_of(registry_, id(data, "action_id")))));
  } else if (kind == GameFact::LUCK_CHECKED) {
    // A check not marked visible leaves no trace here, neither its odds nor its result.
    if (!flag(data, "check_visible")) return;
    double probability = real(data, "probability");
    add(Dict{{"kind", "event_check"},
             {"probability", probability},
             {"success", flag(data, "success")},
             {"choice", text_of(data, "choice")},
             {"probability_text", wf::printf_format("幸运检定成功率%s%%", percent(probability))},
             {"success_label", "成功"},
             {"failure_label", "失败"}});
  } else if (kind == GameFact::CHANCE_CHECKED) {
    chance_check(data);
  } else if (kind == GameFact::EVENT_NODE_ENTERED) {
    event_node_entered(data);
  } else if (kind == GameFact::ADVANCED) {
    advanced(data);
  } else if (kind == GameFact::STAGE_ENTERED) {
    add(notice("进入新的阶段，可以进行「存档」操作"));
    // Each new stage brings the short notice above, but the longer hint about saving is added for
    // stage 1 alone.
    if (real(data, "stage") == 1)
      add(
          hint_notice("进入新的阶段时，可以在左下角的「旅途菜单」→「存档」处进行存档。\n\n前进后将无法存档，"
                      "直到进入下一个阶段。"));
  } else if (kind == GameFact::LOCATION_ENTERED) {
    location_entered(data);
  } else if (kind == GameFact::BATTLE_STARTED) {
    // Uses the narrative channel, the same one that event_node_entered() sends its sounds to.
    add(Dict{{"kind", "sound"},
             {"sounds", cues(SoundCue::make(Id("combat.battle_horn"), 0.0, Id(), -6.0))},
             {"sound_channel", "narrative"}});
  } else if (kind == GameFact::ENEMY_PHASE_CHANGED) {
    // From this fact on, action texts and damage sounds follow the new phase; the facts already
    // walked used the previous one.
    enemy_ = id(data, "enemy_id");
    add(Dict{{"kind", "enemy_phase_changed"},
             {"enemy_id", enemy_},
             {"sounds", cues(SoundCue::make(HEAVY_IMPACT, 0.0, Id(), -4.0))}});
  } else if (kind == GameFact::BATTLE_ENDED) {
    // Only a battle that ended by a kill shows the defeat bar. The pointer test covers a state
    // that has no enemy actor.
    if (flag(data, "kill") && enemy_actor_) add(bar("enemy_defeated", ENEMY, *enemy_actor_));
  } else if (kind == GameFact::ACTION_USED) {
    action_used(data, visual);
  } else if (kind == GameFact::IDLED) {
    idled(data, visual);
  } else if (kind == GameFact::ATTACK_RESOLVED) {
    attack_resolved(data);
  } else if (kind == GameFact::DAMAGE_DEALT) {
    damage_dealt(data, visual);
  } else if (kind == GameFact::RESOURCE_LOST || kind == GameFact::COST_PAID) {
    set_sounds(visual, cues(SoundCue::make(HURT, 0.0, Id(), -6.0)));
  } else if (kind == GameFact::RESOURCE_RECOVERED) {
    set_sounds(visual, cues(SoundCue::make(RESTORE, 0.0, Id(), -4.0)));
  } else if (kind == GameFact::REVIVED) {
    // The two cases differ in order: the player's revival is appended behind the fact's visuals
    // and carries its own sounds, while the enemy's goes ahead of them and puts its sound on the
    // first visual.
    if (id(data, "actor_id") == PLAYER) {
      visual.push_back(Dict{{"kind", "player_revived"},
                            {"interval", 0.18},
                            {"sounds", cues(SoundCue::make(RESTORE, 0.0, Id(), -3.0),
                                            SoundCue::make(Id("magic.portal"), 0.04, Id(), -10.0))}});
    } else {
      add(Dict{{"kind", "enemy_revived"},
               {"hp", real(data, "hp")},
               {"hp_max", real(data, "hp_max")},
               {"mp", real(data, "mp")},
               {"mp_max", real(data, "mp_max")}});
      set_sounds(visual, cues(SoundCue::make(RESTORE, 0.0, Id(), -4.0)));
    }
  } else if (kind == GameFact::SEARCH_SUCCEEDED) {
    set_sounds(visual, cues(SoundCue::make(TALENT_REVEAL, 0.0, Id(), -4.0)));
  } else if (kind == GameFact::ITEM_USED) {
    const auto* item = registry_.find_as<ConsumableDefinition>(id(data, "id"));
    if (item && !item->use_sound.empty())
      add(PresentationEvents::sound(item->use_sound, 0.0, item->use_sound_role));
  } else if (kind == GameFact::ITEM_PURCHASED || kind == GameFact::ITEM_SOLD) {
    add(PresentationEvents::sound(COINS));
  } else if (kind == GameFact::GOLD_GAINED) {
    // Gold from a sale is left out because ITEM_SOLD already adds the coin sound, and both would
    // ring twice for one sale. Gold handed out while starting, or gained by others, is silent as
    // well.
    if (!starting_ && id(data, "actor_id") == PLAYER && real(data, "amount") > 0 &&
        text_of(data, "reason") != "sale")
      add(PresentationEvents::sound(COINS));
  } else if (kind == GameFact::ACQUIRED) {
    Id acquired = id(data, "id");
    // Only equipment and consumables make the pickup sound. Products of a combination are skipped,
    // since the combination has its own cue.
    if (!starting_ && std::find(products_.begin(), products_.end(), acquired) == products_.end() &&
        is_item_kind(fact_data::find(data, "kind")))
      add(PresentationEvents::sound(Id("ui.item_pickup")));
  } else if (kind == GameFact::EQUIPMENT_CHANGED) {
    add(PresentationEvents::sound(Id("journey.object_contact"), 0.0, Id("wood"), -5.0));
  } else if (kind == GameFact::TALENT_SELECTED) {
    Id talent = id(data, "id");
    if (std::find(products_.begin(), products_.end(), talent) == products_.end())
      add(PresentationEvents::sound(TALENT_REVEAL));
  } else if (kind == GameFact::DRAW_OPENED) {
    add(PresentationEvents::sound(TALENT_REVEAL));
    // The explanation goes with the first regular draw alone; its draw_context flag marks it as
    // belonging to the draw.
    if (flag(data, "first_regular"))
      add(hint_notice(
          "抽取天赋时，你可能会看到「C武技」这样的效果描述。\n\nC武技表示你当前拥有的武技天赋数量。\n"
          "例如，你拥有3张武技天赋，C武技就是3。",
          true));
  } else if (kind == GameFact::COMBINED) {
    combined(data);
  } else if (kind == GameFact::LEVELED) {
    if (!leveled_) add(PresentationEvents::sound(Id("ui.level_up")));
    leveled_ = true;
  }
}

void Walk::notice_fact(const Dict& data) {
  std::string text = text_of(data, "text");
  Id action = id(data, "action_id");
  // A notice that names an action has its text composed here, and any text in the fact is
  // overwritten. With a previous action it reads as an evolution from one to the other, without
  // one as a gain.
  if (!action.empty()) {
    Id previous = id(data, "previous_action_id");
    text = previous.empty() ? wf::printf_format("满足条件，获得行动「%s」", name_of(registry_, action))
                            : wf::printf_format("满足条件，「%s」进化为「%s」", name_of(registry_, previous),
                                                name_of(registry_, action));
  }
  Value event = Dict{{"kind", "notice"},
                     {"text", std::move(text)},
                     {"paragraph", flag(data, "paragraph")},
                     {"after_draw", flag(data, "after_draw")},
                     {"requires_level_save", flag(data, "requires_level_save")},
                     {"initial_details", text_of(data, "initial_details")}};
  (flag(data, "after_other_notices") ? held_ : result_).push_back(std::move(event));
}

// Builds a check event whose text gives both outcomes with their odds: a probability of 30 yields
// a success line with 30% and a failure line with 70%.
void Walk::chance_check(const Dict& data) {
  std::string success = text_of(data, "success_label");
  std::string failure = text_of(data, "failure_label");
  const Value* subjects = fact_data::find(data, "label_subjects");
  // With at least two entries, the first names the subject of success and the second that of
  // failure, each put in front of its label. An entry that is not a string leaves its label as it
  // was.
  if (subjects && subjects->is_array() && subjects->as_array().size() >= 2) {
    const Array& pair = subjects->as_array();
    if (pair[0].is_string()) success = name_of(registry_, pair[0].as_id()) + success;
    if (pair[1].is_string()) failure = name_of(registry_, pair[1].as_id()) + failure;
  }
  double probability = real(data, "probability");
  add(Dict{{"kind", "event_check"},
           {"probability", probability},
           {"success", flag(data, "success")},
           {"choice", name_of(registry_, id(data, "action_id"))},
           {"probability_text", wf::printf_format("%s %s%%\n%s %s%%", success, percent(probability), failure,
                                                  percent(100.0 - probability))},
           {"success_label", success},
           {"failure_label", failure}});
}

void Walk::action_used(const Dict& data, Array& visual) {
  const bool by_player = text_is(data, "actor_id", "player");
  const Id action_id = id(data, "action_id");
  // The enemy is named by the phase in force at this fact, so one command can show two names for
  // it if its phase changes in between.
  std::string name = by_player ? std::string("你") : name_of(registry_, enemy_);
  Value text = make("kind", "action", "target_id", fact_data::text(data, "actor_id"), "text",
                    name + "使用" + name_of(registry_, action_id), "critical", false);
  bool from_wheel =
      by_player && real(data, "action_origin", -1) == static_cast<double>(ActionInvocation::Origin::WHEEL);
  const ActionDefinition* action = action_at(data, "action_id");
  const Profile* profile = action ? &PresentationEvents::action_profile(*action) : nullptr;
  // The start sound is added directly and so precedes the action text. For a wheel action, exactly
  // one event carries wheel_action_id: the start sound if the profile has one, otherwise the text.
  if (profile && !profile->start.empty()) {
    Value start = PresentationEvents::sound(profile->start, 0.12);
    if (from_wheel) start.as_dict().set("wheel_action_id", action_id);
    add(std::move(start));
  } else if (from_wheel) {
    text.as_dict().set("wheel_action_id", action_id);
  }
  // Placed in front so that the action is announced before the fact's other visuals.
  visual.insert(visual.begin(), std::move(text));
}

// Puts the reason why a turn came to nothing in front of the visuals, always aimed at the player.
// A battle that is already over adds no text.
void Walk::idled(const Dict& data, Array& visual) {
  static const std::array<std::pair<const char*, const char*>, 4> REASONS{{
      {"cooldown", "冷却中"},
      {"prevented", "行动被禁止"},
      {"duplicate", "重复行动，本次无效"},
      {"auxiliary", "被动行动，无需释放"},
  }};
  std::string reason = text_of(data, "reason");
  if (reason == "combat_finished") return;
  std::string text;
  if (reason == "empty_wheel") {
    text = "未行动";
  } else {
    std::string why;
    if (reason == "insufficient_resources") {
      const Value* unpaid = fact_data::find(data, "unpaid_resources");
      if (unpaid && unpaid->is_array()) {
        // Joins the unpaid resources with "、" before the closing "不足": two labels A and B give
        // "A、B不足". A resource without a label shows its raw key, and an absent list leaves just
        // "不足".
        for (const Value& resource : unpaid->as_array()) {
          std::string key = resource.is_string() ? resource.as_string() : std::string();
          if (!why.empty()) why += "、";
          const std::string_view word = resource_label(key);
          why += word.empty() ? key : std::string(word);
        }
      }
      why += "不足";
    } else {
      for (const auto& [key, words] : REASONS)
        if (reason == key) why = words;
      // A reason outside the table is shown as it came rather than left blank.
      if (why.empty()) why = reason;
    }
    text = name_of(registry_, id(data, "landing")) + "：" + why;
  }
  visual.insert(
      visual.begin(),
      Value(Dict{{"kind", "action_failed"}, {"target_id", PLAYER}, {"text", text}, {"critical", false}}));
}

void Walk::attack_resolved(const Dict& data) {
  const Profile& profile = profile_of_attack(data, action_at(data, "action_id"));
  static const Id METAL_BLOCK("combat.metal_block");
  // A cancelled attack makes no swing sound, and neither does a profile without one, such as the
  // arcane one.
  if (!flag(data, "cancelled") && !profile.swing.empty()) add(PresentationEvents::sound(profile.swing, 0.10));
  // The block sound needs a hit that was absorbed in full: 12 blocked with no HP lost rings, 12
  // blocked with 3 lost does not.
  if (flag(data, "hit") && real(data, "hp_loss") <= 0 && real(data, "blocked") > 0)
    add(PresentationEvents::sound(METAL_BLOCK));
}

void Walk::damage_dealt(const Dict& data, Array& visual) {
  // The sounds have no event to ride on without a visual, so there is nothing to work out.
  if (visual.empty()) return;
  const Profile& profile = profile_of_attack(data, action_at(data, "action_id"));
  Id cue = profile.hit;
  Id role;
  const bool on_enemy = text_is(data, "target_id", "enemy");
  const EnemyDefinition* enemy = enemy_actor_ ? current_enemy() : nullptr;
  // An enemy's own hit sound replaces only the generic blade and heavy impacts of physical damage.
  // A fire, ice or lightning cue stays, so the element remains audible. The role is taken along
  // with the cue, since it belongs to that sound.
  if (on_enemy && text_is(data, "damage_type", "physical") && (cue == BLADE_HIT || cue == HEAVY_IMPACT) &&
      enemy && !enemy->hit_sound.empty()) {
    cue = enemy->hit_sound;
    role = enemy->hit_sound_role;
  }
  Array sounds;
  sounds.reserve(3);
  // A critical hit plays the same cue 2 dB louder.
  sounds.push_back(SoundCue::make(cue, 0.0, role, flag(data, "critical") ? 2.0 : 0.0));
  if (text_is(data, "target_id", "player")) sounds.push_back(SoundCue::make(HURT, 0.0, Id(), -4.0));
  if (flag(data, "killed")) {
    // A fallen enemy uses the death sound of its current phase; the player, or an enemy whose
    // definition is not found, uses the body fall.
    Id death = on_enemy && enemy ? enemy->death_sound : BODY_FALL;
    sounds.push_back(SoundCue::make(death, 0.16));
  }
  set_sounds(visual, std::move(sounds));
}

void Walk::combined(const Dict& data) {
  const Id product = id(data, "product_id");
  const auto* recipe = registry_.find_as<RecipeDefinition>(id(data, "recipe_id"));
  // When the fact's recipe id finds nothing, the recipe is sought by its product. The first match
  // wins, so if several recipes make the same product, the materials shown depend on registry
  // order.
  if (!recipe) {
    for (const ContentDefinition* candidate : registry_.by_kind(ContentDefinition::Kind::RECIPE)) {
      const auto* each = dynamic_cast<const RecipeDefinition*>(candidate);
      if (each && each->product_id == product) {
        recipe = each;
        break;
      }
    }
  }
  std::string materials;
  if (recipe) {
    // Lists the materials in recipe order: A and B become "「A」+「B」".
    for (Id material : recipe->materials) {
      if (!materials.empty()) materials += "+";
      materials += wf::printf_format("「%s」", name_of(registry_, material));
    }
  }
  // Starts from an ordinary sound event and then overwrites its kind, so one event carries both
  // the cue and the evolution text.
  Value event = PresentationEvents::sound(Id("ui.talent_combine"));
  event.as_dict().set("kind", "talent_evolved");
  event.as_dict().set(
      "text", wf::printf_format("满足条件，%s进化为「%s」。", materials, name_of(registry_, product)));
  add(std::move(event));
}

void Walk::advanced(const Dict& data) {
  const RegionDefinition* place = region(id(data, "region_id"));
  Id footstep = place ? place->footstep_sound : Id();
  Id location_id = id(data, "location_id");
  if (place && !location_id.empty()) {
    auto it = place->locations.find(location_id);
    // The location's footstep overrides the region's, but an empty one leaves the region's in
    // place. If both are empty, no sound event is added.
    if (it != place->locations.end() && !it->second->footstep_sound.empty())
      footstep = it->second->footstep_sound;
  }
  if (!footstep.empty()) add(PresentationEvents::sound(footstep));
}

void Walk::location_entered(const Dict& data) {
  const RegionDefinition* place = region(id(data, "region_id"));
  const RegionLocation* location = nullptr;
  if (place) {
    auto it = place->locations.find(id(data, "location_id"));
    if (it != place->locations.end()) location = it->second.get();
  }
  // Sent even when the location is unknown or has no sounds, then with an empty list, so each
  // arrival reaches the location channel. The arrival text falls back to the location id in the
  // same case.
  add(Dict{{"kind", "sound"},
           {"sounds", location ? Value(location->sound_entries) : Value(Array())},
           {"sound_channel", "location"}});
  add(Dict{
      {"kind", "location_arrived"},
      {"text", wf::printf_format("抵达「%s」", location ? location->title : text_of(data, "location_id"))}});
}

void Walk::event_node_entered(const Dict& data) {
  const auto* event = registry_.find_as<EventDefinition>(id(data, "event_id"));
  const EventNode* node = event ? event->find_node(id(data, "node")) : nullptr;
  // An unknown event or node still sends its event, with an empty sound list, on the narrative
  // channel.
  add(Dict{{"kind", "sound"},
           {"sounds", node ? Value(node->sounds) : Value(Array())},
           {"sound_channel", "narrative"}});
}

}  // namespace

Array PresentationEvents::from_facts(const std::vector<FactRef>& facts, const ContentRegistry& registry,
                                     const GameState& state, bool starting) {
  return Walk(registry, state, starting).run(facts);
}

// The first source with a cue wins: the active event's node, then the current location. An event
// node without a cue lets the location's through. An empty Dict means no ambience, which is also
// the answer during a battle and outside a running journey.
Value PresentationEvents::ambience(const ContentRegistry& registry, const GameState& state) {
  using Phase = JourneyState::Phase;
  const Phase phase = state.journey.phase;
  if (phase == Phase::INACTIVE || phase == Phase::COMPLETE || phase == Phase::DEFEATED ||
      state.battle.is_active())
    return Dict{};
  if (auto active = state.events.find(state.events.active_uid)) {
    const auto* event = registry.find_as<EventDefinition>(active->definition_id);
    const EventNode* node = event ? event->find_node(active->node) : nullptr;
    if (node && !node->ambience_cue.empty())
      return Dict{{"cue", node->ambience_cue}, {"gain_db", node->ambience_gain_db}};
  }
  const auto* region = registry.find_as<RegionDefinition>(state.journey.region_id);
  if (region && !state.journey.location_id.empty()) {
    auto it = region->locations.find(state.journey.location_id);
    if (it != region->locations.end() && !it->second->ambience_cue.empty())
      return Dict{{"cue", it->second->ambience_cue}, {"gain_db", it->second->ambience_gain_db}};
  }
  return Dict{};
}

// A profile set on the action beats the one derived from its category, so an attack with "fire"
// sounds like fire rather than like a weapon.
Id PresentationEvents::profile_key(const ActionDefinition& action) {
  return action.sound_profile.empty() ? category_profile(action.category) : action.sound_profile;
}

bool PresentationEvents::has_profile(Id key) {
  return find_profile(key) != nullptr;
}

const PresentationEvents::SoundProfile& PresentationEvents::action_profile(const ActionDefinition& action) {
  return named_profile(profile_key(action));
}

// Chooses exactly as the walk does, because both share profile_of_attack(); only the cached action
// lookup is replaced by a direct one.
const PresentationEvents::SoundProfile& PresentationEvents::attack_profile(const Dict& data,
                                                                           const ContentRegistry& registry) {
  return profile_of_attack(data, registry.find_as<ActionDefinition>(fact_data::id(data, "action_id")));
}

// The gain and role belong to the single cue inside, while the interval is set on the event around
// it; the cue's own offset stays 0.0.
Value PresentationEvents::sound(Id id, double interval, Id role, double gain_db) {
  return make("kind", "sound", "sounds", cues(SoundCue::make(id, 0.0, role, gain_db)), "interval", interval);
}

}  // namespace wf
