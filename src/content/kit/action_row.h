// An action as a row, for the player's actions and the enemies' alike: its
// wheel fields, its steps as data where they are plain (an attack, with what a
// hit leaves; a status, a resource change, gold) and hooks for the rest. A
// step's number is shown in the text under the step's key, so the description
// and the strike read one formula:
//
//   constexpr ActionRow ROWS[] = {
//       // A07
//       {.id = "A07", .quality = Quality::SR, .capacity = 2, .weight = 2, .mp = 12, .cooldown = 2,
//        .icon = "blades",
//        .steps = {attack(DamageType::PHYSICAL, stat::ATK * 2.2 + stat::AGILITY * 0.5).keyed("hit").scaled(),
//                  apply("status.action.bleeding", Who::TARGET, "bleeding", {{"amount", stat::ATK *
//                  0.4}})}}};
//
// with the text "造成{hit}的物理伤害，并施加{@status.action.bleeding}（每次{amount}）。".
//
// A passive (category AUXILIARY) states its standing terms in .terms, the terms
// it gains at each trigger in .grows (its react hook accumulates them) and the
// terms computed from its owner's stats in .derived; the text shows each by its
// target's name. Few actions have them, so each names an array beside the
// table (a ListRef), as .powered does.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "content/kit/formula.h"
#include "content/kit/kept_rows.h"
#include "content/kit/terms.h"
#include "content/kit/text_bound.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/shared_row.h"
#include "model/records/attack_request.h"

namespace wf::content {

// A parameter a step passes to the status it applies.
struct ParamValue {
  Name name{};
  Formula value{};
  Name shown{};  // the text's placeholder, when not the name; equal formulas may share one
};

// Whom a status or resource step is for.
enum class Who : uint8_t { TARGET, SELF };

struct ActionRow;
struct StepRow;
// More runs of one step than an execution may strike are never made.
inline constexpr int64_t MOST_STEP_REPEATS = 128;
namespace action_hooks {
// Steps after the row's own, for what data cannot say (checks, branches).
using Build = ActionSteps (*)(const ActionRow& row, const ActionContext& context);
using Costs = CostPlan (*)(const ActionRow& row, const ActionContext& context);
using React = EffectList (*)(const ActionRow& row, const GameFact& fact, const RuleContext& context);
using Before = void (*)(const ActionRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                        RuleAdjustments& out);
using Modifiers = std::vector<ValueModifier> (*)(const ActionRow& row, const ModifierContext& context);
// An effects step's effects.
using Effects = EffectList (*)(const ActionRow& row, const ActionContext& context);
// Changes an attack step's request before it is resolved.
using Adjust = void (*)(const ActionRow& row, const ActionContext& context, AttackRequest& request);
// Runs once the attack step has resolved, hit or miss.
using After = EffectList (*)(const ActionRow& row, const ActionContext& context, const AttackResult& result);
// How many times a step runs in this execution, counted when it starts.
using Times = int64_t (*)(const ActionRow& row, const ActionContext& context);
// A status step's parameters, when which ones it passes depends on the context.
using Params = Dict (*)(const ActionRow& row, const ActionContext& context);
// What a broken wind-up does while its owner lives.
using Interrupted = EffectList (*)(const ActionRow& row, const RuleContext& context);
// What the instance starts with when its owner acquires it.
using Acquired = EffectList (*)(const ActionRow& row, const RuleContext& context);
// The shield and hit-barrier budgets the instance holds for its owner.
using Shields = RuleAdjustments (*)(const ActionRow& row, const ContentContext& context);
}  // namespace action_hooks

struct StepRow {
  enum class Kind : uint8_t { ATTACK, STATUS, RESOURCE, GOLD, EFFECTS, LUCKY };
  Kind kind = Kind::ATTACK;
  Formula amount{};
  AttackRequest::DamageType damage_type = AttackRequest::DamageType::PHYSICAL;
  Name key{};  // the attack's result key, the effect key; the text's placeholder
  bool sure = false;
  bool unevadable = false;
  bool scaled_by_power = false;
  bool normal_attack = false;
  Name resource{};
  bool lose = false;
  bool fill = false;         // a resource step that refills the resource to its maximum
  Name reason{};             // a resource step's reason, when not the default
  std::string_view times{};  // a quantity the amount is multiplied by
  Who who = Who::TARGET;
  StatusId status{};  // a status step's, or the status a hit leaves
  Name status_key{};  // an attack's effect key for the status a hit leaves
  List<ParamValue, 3> params{};
  action_hooks::Effects effects = nullptr;
  action_hooks::Adjust adjust = nullptr;
  action_hooks::After after = nullptr;
  List<TermRow, 2> terms{};  // terms of this attack alone; the text shows each by its target
  Name shown{};              // the text's placeholder for the step's number, when not its key
  bool uncritical = false;
  bool crits = false;        // a resource step that can crit by the actor's critical stats
  bool drains = false;       // a resource step that drains the recipient for the actor
  double drain_ratio = 1.0;  // the share of a drain the actor regains
  action_hooks::Times repeat_count = nullptr;  // how often the step runs, counted when it starts
  // A luck check's branches: the row's next steps, first those of a success, then those of a failure.
  uint8_t success_steps = 0;
  uint8_t failure_steps = 0;

  action_hooks::Params params_hook = nullptr;  // a status step's parameters, instead of .params
  bool framed = false;  // a preview renders the attack's number in the attack's own frame
  // A number the step's hooks read, shown in the text under figure_key.
  Name figure_key{};
  Formula figure{};

  constexpr StepRow keyed(Name step_key) const {
    StepRow copy = *this;
    copy.key = step_key;
    return copy;
  }
  // Neither evaded nor critical.
  constexpr StepRow sure_hit() const {
    StepRow copy = *this;
    copy.sure = true;
    return copy;
  }
  // Not evaded, but it may be critical.
  constexpr StepRow never_evaded() const {
    StepRow copy = *this;
    copy.unevadable = true;
    return copy;
  }
  // Multiplied by the actor's action power.
  constexpr StepRow scaled() const {
    StepRow copy = *this;
    copy.scaled_by_power = true;
    return copy;
  }
  // The attack counts as a normal attack.
  constexpr StepRow as_normal_attack() const {
    StepRow copy = *this;
    copy.normal_attack = true;
    return copy;
  }
  // An attack that, when it hits, applies the status with the effect key.
  constexpr StepRow on_hit(StatusId applied, Who whom, Name effect_key,
                           List<ParamValue, 3> values = {}) const {
    StepRow copy = *this;
    copy.status = applied;
    copy.who = whom;
    copy.status_key = effect_key;
    copy.params = values;
    return copy;
  }
  // The amount times a quantity of the context that no sum of parts can say
  // (the level gap); the text writes it as "1%目标HP上限×等级差".
  constexpr StepRow times_quantity(Quantity factor) const {
    StepRow copy = *this;
    copy.times = factor.text;
    return copy;
  }
  // A resource step's change for a reason of its own ("fall").
  constexpr StepRow because(Name why) const {
    StepRow copy = *this;
    copy.reason = why;
    return copy;
  }
  constexpr StepRow adjusted(action_hooks::Adjust hook) const {
    StepRow copy = *this;
    copy.adjust = hook;
    return copy;
  }
  // A term that counts for this attack only (a request modifier).
  constexpr StepRow with(TermRow term) const {
    StepRow copy = *this;
    copy.terms.push_back(term);
    return copy;
  }
  // The text shows the step's number under another name than its key.
  constexpr StepRow shown_as(Name placeholder) const {
    StepRow copy = *this;
    copy.shown = placeholder;
    return copy;
  }
  // No critical roll (an attack that may still be evaded).
  constexpr StepRow never_critical() const {
    StepRow copy = *this;
    copy.uncritical = true;
    return copy;
  }
  // A recovery that can crit by the actor's critical chance and multiplier.
  constexpr StepRow can_crit() const {
    StepRow copy = *this;
    copy.crits = true;
    return copy;
  }
  // After the attack and its on-hit status, the hook's effects.
  constexpr StepRow then(action_hooks::After hook) const {
    StepRow copy = *this;
    copy.after = hook;
    return copy;
  }
  // A status step whose parameters the hook makes from the context. Like
  // every status step, it reads the actor's stats as they are without that
  // status (so a recast does not feed on its own bonus).
  constexpr StepRow params_by(action_hooks::Params hook) const {
    StepRow copy = *this;
    copy.params_hook = hook;
    return copy;
  }
  // A preview shows the attack's number as the attack will see it, after the
  // earlier status and resource steps (attributes a status step raised); the
  // step needs a key.
  constexpr StepRow in_frame() const {
    StepRow copy = *this;
    copy.framed = true;
    return copy;
  }
  // A number the step's hooks read from step.figure (a heal after a miss),
  // shown in the text under key.
  constexpr StepRow showing(Name key, Formula number) const {
    StepRow copy = *this;
    copy.figure_key = key;
    copy.figure = number;
    return copy;
  }
  // The step runs as many times in a row as the hook counts (at most
  // MOST_STEP_REPEATS, none for 0); the first records the result.
  constexpr StepRow repeated(action_hooks::Times hook) const {
    StepRow copy = *this;
    copy.repeat_count = hook;
    return copy;
  }
};

constexpr StepRow attack(AttackRequest::DamageType type, Formula amount) {
  return StepRow{.kind = StepRow::Kind::ATTACK, .amount = amount, .damage_type = type};
}
constexpr StepRow apply(StatusId status, Who who, Name key, List<ParamValue, 3> params = {}) {
  return StepRow{.kind = StepRow::Kind::STATUS, .key = key, .who = who, .status = status, .params = params};
}
constexpr StepRow recover(Name resource, Formula amount, Who who = Who::SELF) {
  return StepRow{.kind = StepRow::Kind::RESOURCE, .amount = amount, .resource = resource, .who = who};
}
constexpr StepRow lose(Name resource, Formula amount, Who who = Who::SELF) {
  return StepRow{
      .kind = StepRow::Kind::RESOURCE, .amount = amount, .resource = resource, .lose = true, .who = who};
}
// Recovers all that is missing of the resource; its key names the result, no number.
constexpr StepRow refill(Name resource, Name key, Who who = Who::SELF) {
  return StepRow{.kind = StepRow::Kind::RESOURCE, .key = key, .resource = resource, .fill = true, .who = who};
}
// Takes the resource from the target; the actor regains ratio of what it lost.
constexpr StepRow drain(Name resource, Formula amount, double ratio = 1.0) {
  return StepRow{.kind = StepRow::Kind::RESOURCE,
                 .amount = amount,
                 .resource = resource,
                 .who = Who::TARGET,
                 .drains = true,
                 .drain_ratio = ratio};
}
constexpr StepRow gain_gold(Formula amount) {
  return StepRow{.kind = StepRow::Kind::GOLD, .amount = amount};
}
constexpr StepRow effects_step(action_hooks::Effects hook) {
  return StepRow{.kind = StepRow::Kind::EFFECTS, .effects = hook};
}
// A luck check of the actor with the base percent (pct(40)) under the key;
// the row's next success steps run when it succeeds, the failure steps after
// them when it fails. Its percent is shown under the key (shown_as renames it).
// Repeated, each check is its own and numbers its key and its branch's resource
// keys by its run ("winner_1", "refund_1", then "winner_2", ...).
constexpr StepRow luck_check(Name key, Formula base_percent, uint8_t success, uint8_t failure = 0) {
  return StepRow{.kind = StepRow::Kind::LUCKY,
                 .amount = base_percent,
                 .key = key,
                 .success_steps = success,
                 .failure_steps = failure};
}

// A counter the action shows on its slot.
struct CounterRow {
  enum class Kind : uint8_t { NONE, PROGRESS, ACCUMULATED, COLLECTION };
  Kind kind = Kind::NONE;
  std::string_view key{};               // a progress key, or the stat of the accumulated terms
  Formula Numbers::*maximum = nullptr;  // the row's number it counts toward, if any
  std::string_view source{};            // the owned definition whose progress it reads; empty: the action's

  // Reads the progress of the owner's instance of another definition (its enemy).
  constexpr CounterRow from(Name definition) const {
    CounterRow copy = *this;
    copy.source = definition.text;
    return copy;
  }
};
constexpr CounterRow progress_counter(Name key, Formula Numbers::*maximum = nullptr) {
  return CounterRow{CounterRow::Kind::PROGRESS, key.text, maximum};
}
// The length of a progress list.
constexpr CounterRow collection_counter(Name key, Formula Numbers::*maximum) {
  return CounterRow{CounterRow::Kind::COLLECTION, key.text, maximum};
}

// A progress count of another definition the owner holds (its enemy's).
constexpr CounterRow progress_counter_of(EnemyId source, Name key) {
  return CounterRow{CounterRow::Kind::PROGRESS, key.text, nullptr, source.text};
}
// How often the action's .grows term on the stat has been gained.
constexpr CounterRow growth_counter(Stat stat) {
  return CounterRow{CounterRow::Kind::ACCUMULATED, stat.text};
}

// A number the text shows that grows with the actor's action power, under its
// key: a value (100 -> 100 x power), a count (3 -> 3 x power, whole, 1 to
// 128) or a formula a hook reads (shown as a scaled step's). A percent value
// is shown as its hundredfold; the text writes the sign.
struct PoweredNumber {
  enum class Shown : uint8_t { VALUE, COUNT, FORMULA };
  Name key{};
  Formula base{};
  Shown shown = Shown::VALUE;
  // The number for the context: the base times the power, or the whole count.
  double in(const ActionContext& context) const;
};
constexpr PoweredNumber powered_count(Name key, double base) {
  return PoweredNumber{key, num(base), PoweredNumber::Shown::COUNT};
}
constexpr PoweredNumber powered_value(Name key, Formula base) {
  return PoweredNumber{key, base, PoweredNumber::Shown::VALUE};
}
constexpr PoweredNumber powered_formula(Name key, Formula amount) {
  return PoweredNumber{key, amount, PoweredNumber::Shown::FORMULA};
}

// A charge before the strike: the first execution only starts it, the next
// of the clock strikes. Enough direct hits that land (hits), or else a share
// of the owner's HP maximum lost while it charges (share), breaks it; the
// text shows them as {hits} or {share}.
struct WindupRow {
  Clock clock = Clock::ENEMY_ACTION;
  int64_t ticks = 0;  // none without
  Formula share{};
  Formula hits{};
  action_hooks::Interrupted interrupted = nullptr;
};

// A cost of a share of what the actor holds of a resource when the execution
// starts ("hp", "mp"); the text shows it as {cost}.
struct CostShare {
  Name resource{};
  Formula share{};
};

// A cost computed from the action's context ("hp", stat::HP_MAX * 0.1),
// beside the MP cost; the text shows it as {cost} (as {price} beside a share).
struct CostAmount {
  Name resource{};
  Formula amount{};
};

// One of the row's numbers, which a hook reads, shown under a name of the
// text's own: {.number = &Numbers::a, .shown = "value"} binds {value}, not {a}.
struct NumberShown {
  Formula Numbers::*number = nullptr;
  Name shown{};
};

struct ActionRow {
  using Category = ActionDefinition::Category;
  using Quality = ContentDefinition::Quality;

  ActionId id{};
  ActionId base{};  // a variant's base, whose text lines it shows when it has none
  Quality quality = Quality::R;
  Category category = Category::ATTACK;
  int64_t capacity = 1;
  double weight = 1.0;
  double mp = 0.0;
  CostShare cost{};
  CostAmount priced{};
  int64_t cooldown = 0;
  bool cooldown_per_round = false;  // the cooldown ticks at round ends, not spins
  bool normal_attack = false;
  bool reads_shields = false;
  bool reads_increases = false;  // its hooks read the actor's stat increases
  bool listens_while_slotted = false;
  bool possession_disabled = false;
  List<Name, 2> features{};  // action features other content reads in the query ("fixed_block")
  Name icon{};
  Name sound_profile{};
  CounterRow counter{};
  WindupRow windup{};
  List<StepRow, 4> steps{};
  ListRef<TermRow> terms{};
  ListRef<TermRow> grows{};
  ListRef<TermRow> derived{};
  ListRef<PoweredNumber> powered{};
  Numbers n{};
  List<NumberShown, 2> named{};
  List<Fact, 4> facts{};
  List<Phase, 3> phases{};
  List<Ref, 4> references{};
  action_hooks::Build build = nullptr;
  action_hooks::Costs costs = nullptr;
  action_hooks::React react = nullptr;
  action_hooks::Before before = nullptr;
  action_hooks::Modifiers modifiers = nullptr;
  action_hooks::Acquired acquired = nullptr;
  action_hooks::Shields shields = nullptr;
};

// Enemies' actions are actions: the same row, with a name that says which.
using EnemyActionRow = ActionRow;

class RowAction : public TextBound<ActionDefinition> {
 public:
  RowAction(const ActionRow& row, const ContentTexts* texts);
  RowAction(SharedRow<ActionRow> row, const ContentTexts* texts);
  using RowClass = RowAction;
  static DefinitionTable::Hooks hooks_of(const ActionRow& row);

  const ActionRow& row() const { return row_; }

  std::vector<std::string> validate() const override;
  CostPlan costs(const ActionContext& context) const override;
  ActionSteps steps(const ActionContext& context) const override;
  EffectList react(const GameFact& fact, const RuleContext& context) const override;
  void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const override;
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override;
  std::vector<AttributeConversion> conversions(const ModifierContext& context) const override;
  std::vector<ValueModifier> declared_terms() const override;
  EffectList on_acquired(const RuleContext& context) const override;
  RuleAdjustments shield_budgets(const ContentContext& context) const override;

 private:
  SharedRow<ActionRow> held_;
  const ActionRow& row_;
};

// A copy of the base under another id and icon, showing the base's text lines
// under its own name unless its own entry has lines.
constexpr ActionRow variant(ActionRow base, ActionId id, Name icon = Name()) {
  base.base = base.base.empty() ? base.id : base.base;
  base.id = id;
  if (!icon.empty()) base.icon = icon;
  return base;
}

// A step's repeat count that is the row's number a (floored, 1 to 128), so
// the text shows how often the step strikes: .repeated(times_of_a).
int64_t times_of_a(const ActionRow& row, const ActionContext& context);

// The row's step at index as an executable step, for build hooks that repeat
// it; the copy records no result under the step's key. Not a luck check.
ActionStepPtr row_step(const ActionRow& row, size_t index);
// The row's step at index made again, so that with the row's own it runs
// count times in all (the count a number of the row, floored, 1 to 128).
ActionSteps repeat_step(const ActionRow& row, size_t index, const Formula& count);

// The ids of the actor's slotted actions of one category ("attack"), in
// loadout order, as the context last read them.
std::vector<Id> slotted_of_category(const ActionContext& context, Id category);

// The facts of the two triggers of passives that act when their owner ends
// something: its turn (an enemy action, or a player owner's chain), or its
// action (an enemy action, or an action a player owner finished).
inline constexpr List<Fact, 4> TURN_END_FACTS = {fact::ENEMY_ACTION_ENDED, fact::PLAYER_CHAIN_ENDED};
inline constexpr List<Fact, 4> ACTION_END_FACTS = {fact::ENEMY_ACTION_ENDED, fact::ACTION_FINISHED};
// React hooks of growing passives: one more copy of the row's .grows at each
// such end of the owner, in a battle, while it lives.
EffectList grow_each_turn(const ActionRow& row, const GameFact& fact, const RuleContext& context);
EffectList grow_each_action(const ActionRow& row, const GameFact& fact, const RuleContext& context);

// The row of the id among a family's rows, for the variants of other files;
// an id the family lacks is a programming error.
const ActionRow& row_of(std::span<const ActionRow> rows, std::string_view id);

void add_rows(DefinitionTable& table, std::span<const ActionRow> rows);

}  // namespace wf::content
