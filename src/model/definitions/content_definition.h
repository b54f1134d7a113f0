// The base of every content definition: characters, talents, actions, items,
// enemies, events, regions, recipes, statuses, merchants and the courtyard. Each
// content item is one class whose constructor sets fields (bases first, then the
// class) and whose overrides give behaviour. Definitions are created once by the
// registry, never change afterwards and hold no run state: hooks read a context
// and return fresh records (effects, adjustments, terms, ids) for the engine.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/definitions/journey_cycle.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class AdjustmentContext;
struct AdjustmentQuestion;
struct FactQuestion;
class AttributeConversion;
class CharacterDefinition;
class ContentContext;
class ContentInstance;
class GameFact;
class ModifierContext;
class RuleContext;
class StatusDefinition;
class TagContribution;
class ValueModifier;
struct AttributeExchange;
struct EquipmentScale;
struct LuckFluctuation;
struct UnequippedCarry;

// A reference the catalog load checks for its kind as well as its presence,
// and how the definition names its target.
// What a definition's stat hooks read beyond its instance's progress, where
// it knows all of it: the tag counts named, the level, the loadout, the
// counts by quality and the counts of worn items by category. The owner's
// original values may be read too; a held build never sees them change.
struct StatHookReads {
  std::vector<Id> tags;
  bool level = false;
  bool loadout = false;
  bool qualities = false;
  bool worn = false;
};

struct TypedReference {
  // Stored nowhere: order free. ANY: presence alone is checked.
  enum class Kind : uint8_t {
    STATUS,
    ACTION,
    ITEM,
    TALENT,
    ENEMY,
    EVENT,
    REGION,
    MERCHANT,
    COURTYARD,
    CHARACTER,
    RECIPE,
    ANY
  };
  // DROP: given on the definition's defeat; GRANT: held or given while the
  // definition is; STOCK: sold by it; EVENT_REWARD: given by one of its pages
  // or, for a courtyard, its floors; STORY_PAGE: handed out or set by a
  // story's page; KIT: what a character starts with; APPLIES: a status its
  // hooks apply. NAMES: any other use.
  enum class How : uint8_t { NAMES, DROP, GRANT, STOCK, EVENT_REWARD, STORY_PAGE, KIT, APPLIES };
  Id id;
  Kind kind = Kind::ANY;
  How how = How::NAMES;
};
const char* reference_kind_name(TypedReference::Kind kind);  // "status", "action", ...
const char* reference_how_name(TypedReference::How how);     // "names", "drop", ...

class ContentDefinition {
 public:
  // Stored as ordinals: never reorder.
  enum class Kind : uint8_t {
    CHARACTER,
    TALENT,
    ACTION,
    EQUIPMENT,
    CONSUMABLE,
    ENEMY,
    EVENT,
    STORYLINE,
    REGION,
    RECIPE,
    STATUS,
    MERCHANT,
    COURTYARD
  };
  static constexpr int KIND_COUNT = 13;
  // Stored as ordinals: never reorder.
  enum class Quality : uint8_t { R, SR, SSR, UR, UR_PLUS, EX };
  static constexpr int QUALITY_COUNT = 6;
  // Stored as ordinals: never reorder.
  enum class RemovalPolicy : uint8_t { UNRESTRICTED, COMBINATION_ONLY };

  ContentDefinition();
  virtual ~ContentDefinition();
  ContentDefinition(const ContentDefinition&) = delete;
  ContentDefinition& operator=(const ContentDefinition&) = delete;

  Id id;
  std::string display_name;
  std::string icon_path;
  std::vector<std::string> description_text;
  Kind kind = Kind::CHARACTER;
  Quality quality = Quality::R;
  std::vector<Id> tags;
  int64_t acquisition_limit = 0;  // 0: no limit
  bool occupies_talent_slot = true;
  bool affects_numerical_scale = false;
  RemovalPolicy removal_policy = RemovalPolicy::UNRESTRICTED;
  std::vector<Id> material_for;
  bool is_search_source = false;
  bool search_enabled = true;
  bool drawable = true;
  bool character_exclusive = false;
  bool reselectable = false;
  std::vector<Id> granted_actions;
  std::vector<Id> references;
  // Definitions whose effect the description shows in its own lines ("{=id}"):
  // the registry hands their descriptions over once every definition is made.
  std::vector<Id> described_references;
  std::vector<TypedReference> typed_references;  // also counted as references
  std::vector<Id> listened_facts;
  std::vector<AdjustmentPhase> listened_phases;
  std::vector<AdjustmentPhase> observed_phases;
  std::vector<Id> journey_entries;
  std::vector<JourneyCycle> journey_cycles;

  // Hooks, in the order the rules know them; the base behaviour is the default.
  virtual std::vector<std::string> validate() const;
  virtual EffectList on_acquired(const RuleContext& context) const;
  virtual EffectList react(const GameFact& fact, const RuleContext& context) const;
  virtual EffectList on_journey_cycle(Id key, int64_t count, const RuleContext& context) const;
  virtual int64_t suppressed_levels(const ContentContext& context) const;
  virtual std::vector<ValueModifier> modifiers(const ModifierContext& context) const;
  virtual double numerical_scale_factor(const ContentContext& context) const;
  virtual std::vector<Id> scale_exempt_stats(const ContentContext& context) const;
  virtual std::vector<AttributeConversion> conversions(const ModifierContext& context) const;
  virtual std::vector<EquipmentScale> equipment_scales(const ModifierContext& context) const;
  virtual std::vector<AttributeConversion> early_conversions(const ModifierContext& context) const;
  // Appends this source's answers to out, the asker's list (which may hold others' answers).
  virtual void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const;
  // False only when before() would answer nothing, raise no fact and roll
  // nothing for this phase and question, whatever else the run holds: a
  // question no source may answer is not set up at all.
  virtual bool may_answer(AdjustmentPhase phase, const AdjustmentQuestion& question) const;
  // The same for react(): false only when it would react with nothing and
  // roll nothing to this fact, whatever else the run holds.
  virtual bool may_react(const GameFact& fact, const FactQuestion& question) const;
  // Of a definition that says its react() reads only the fact, whether it
  // does for this one: a class that says so of some facts alone tells which.
  virtual bool reads_only_fact(const GameFact&) const { return true; }
  virtual RuleAdjustments shield_budgets(const ContentContext& context) const;
  // Every reference the definition makes, each with the kind its target must
  // be; classes with reference fields of their own add them to the base's.
  virtual std::vector<TypedReference> declared_references() const;
  // The ids of declared_references(), in their order.
  virtual std::vector<Id> referenced_ids() const;
  virtual bool can_consume_into(Id product) const;
  virtual std::vector<TagContribution> tag_contributions(const ContentContext& context) const;
  virtual std::vector<std::string> describe_content() const;
  // The descriptions of described_references, each as one text: they take the
  // place of their "{=id}" in the description.
  virtual void take_effects(const std::vector<std::pair<Id, std::string>>& effects);
  // character: the player's character instance, or null outside a run.
  virtual std::vector<std::string> describe_instance(const ContentInstance* character) const;
  virtual std::vector<LuckFluctuation> luck_fluctuations(const ContentContext& context) const;
  virtual EffectList perform_search(const RuleContext& context) const;
  virtual std::vector<Id> action_grants(const ContentContext& context) const;
  virtual std::vector<UnequippedCarry> unequipped_carries(const ModifierContext& context) const;
  virtual std::vector<Id> merchant_offers(const ContentContext& context) const;
  virtual std::vector<AttributeExchange> attribute_exchanges(const ModifierContext& context) const;
  // The stat terms the definition states in its fields, for the catalog's
  // terms check; terms that hooks compute from a context are not among them.
  virtual std::vector<ValueModifier> declared_terms() const;
  // What the stat hooks read, where the class can say (stat_hook_reads()).
  virtual const StatHookReads* declared_stat_reads() const { return nullptr; }

  // Whether this class, or a class between it and this base, overrides before().
  // Set once by the definition table when it creates the definition.
  bool overrides_before() const { return overrides_before_; }
  // Whether on_acquired() may return anything. Only the definition table knows
  // the class for certain, so a definition made elsewhere counts as overriding.
  bool overrides_on_acquired() const { return overrides_on_acquired_; }
  // Whether react() may return anything, set like overrides_before().
  bool overrides_react() const { return overrides_react_; }
  // Whether the class may give a build anything: it overrides a hook that the
  // stat assembly, the build snapshot or the grant sync asks (a status's
  // suspensions among them). Also set by the definition table; a definition
  // made elsewhere counts as overriding.
  bool overrides_build_hooks() const { return overrides_build_hooks_; }
  // Whether every hook the stat assembly asks of it answers from the
  // definition and its instance's progress alone (never the build, the
  // owner's values, resources or level), so that the same progress gives the
  // same answers. Also set by the definition table; unknown counts as not.
  bool stat_hooks_read_only_progress() const { return stat_hooks_read_only_progress_; }
  // Short of that, what they read where the definition declares it all, so
  // that the same progress, tag counts and level give the same answers; null
  // where a hook may read more. Vouched for by the definition table (a
  // subclass's own stat hooks void its row's declaration).
  const StatHookReads* stat_hook_reads() const {
    return stat_hooks_declare_reads_ ? declared_stat_reads() : nullptr;
  }
  // Whether on_journey_cycle() reads of its context only the instance, the
  // owner's build, tag counts and level, the generator and the cycle rate: a context
  // of those alone then answers and rolls as a full one would. Vouched for by
  // the definition table like stat_hook_reads(); unknown counts as not.
  bool journey_cycle_reads_build() const { return journey_cycle_reads_build_; }
  // Whether before() reads of its context only the question (the query, the
  // owner, the caster and the instance's progress), the owner's build and tag
  // counts, its HP and MP, the amount and the generator (never stats, the
  // target, the paid amounts or a luck check): a context of those alone then
  // answers and rolls as a full one would, so a question only such sources may
  // answer takes no snapshot. Vouched for like journey_cycle_reads_build();
  // unknown counts as not.
  bool before_reads_question() const { return before_reads_question_; }
  // Whether react() reads of its context, reacting to this fact, only the
  // owner, the instance and its progress, the owner's build and tag counts,
  // its HP and MP, the caster, the opponent's id, the clock and the generator
  // (never stats, rates, the level, gold, the actors, the journey, cooldowns
  // or the cycle rate): a context of those alone then reacts and rolls as a
  // full one would, so a fact only such listeners may react to takes no
  // snapshot. Vouched for like before_reads_question(); unknown counts as not.
  bool react_reads_fact(const GameFact& fact) const { return react_reads_fact_ && reads_only_fact(fact); }
  // Short of that, whether it reads only those, the owner's stats, level and
  // cooldowns, and whether its previous spin was idle: a context of those
  // alone, made without a snapshot, then reacts as a full one would.
  bool react_reads_owner() const { return react_reads_owner_; }
  // Short of that, whether it reads only those, the owner's rates and its
  // opponent's stats: a context of those alone, made without a snapshot,
  // then reacts as a full one would.
  bool react_reads_sides() const { return react_reads_sides_; }
  // Whether, of the hooks the stat assembly and the build snapshot ask, it
  // may answer any but modifiers() (luck, equipment scales, carries,
  // conversions, exchanges, tag contributions); the others give nothing and
  // need no asking. Also set by the definition table; unknown counts as so.
  bool overrides_hooks_beyond_modifiers() const { return overrides_hooks_beyond_modifiers_; }
  // Whether a hook the grant sync asks (action_grants(), a character's fixed
  // actions) may answer other than the granted_actions field, reading its
  // whole context. Also set by the definition table; unknown counts as so.
  bool overrides_action_grants() const { return overrides_action_grants_; }
  // Whether it may suspend other sources (a status's suspended_uids()). Also
  // set by the definition table; unknown counts as suspending.
  bool overrides_suspension() const { return overrides_suspension_; }

  bool listens_to_phase(AdjustmentPhase phase) const;
  bool observes_phase(AdjustmentPhase phase) const;

 private:
  friend class DefinitionTable;
  bool overrides_before_ = false;
  bool overrides_on_acquired_ = true;
  bool overrides_react_ = false;
  bool overrides_build_hooks_ = true;
  bool stat_hooks_read_only_progress_ = false;
  bool stat_hooks_declare_reads_ = false;
  bool journey_cycle_reads_build_ = false;
  bool before_reads_question_ = false;
  bool react_reads_fact_ = false;
  bool react_reads_owner_ = false;
  bool react_reads_sides_ = false;
  bool overrides_hooks_beyond_modifiers_ = true;
  bool overrides_action_grants_ = true;
  bool overrides_suspension_ = true;
};

const char* quality_name(ContentDefinition::Quality quality);  // "UR+" for UR_PLUS
const char* kind_name(ContentDefinition::Kind kind);           // lower case: "talent", ...

namespace detail {
template <class C, class R, class... A>
C declaring_class(R (C::*)(A...) const);
// Whether the member is declared by a class below Base.
template <class Base, class M>
constexpr bool declared_below(M) {
  using Declaring = decltype(declaring_class(std::declval<M>()));
  return std::is_base_of_v<Base, Declaring> && !std::is_same_v<Declaring, Base>;
}
template <class T, class Base>
constexpr bool overrides_suspension() {
  using Floor = std::conditional_t<std::is_base_of_v<StatusDefinition, Base>, Base, StatusDefinition>;
  if constexpr (requires { &T::suspended_uids; })
    return declared_below<Floor>(&T::suspended_uids);
  else
    return false;
}
template <class T, class Base>
constexpr bool overrides_fixed_actions() {
  using Floor = std::conditional_t<std::is_base_of_v<CharacterDefinition, Base>, Base, CharacterDefinition>;
  if constexpr (requires { &T::fixed_actions; })
    return declared_below<Floor>(&T::fixed_actions) || declared_below<Floor>(&T::locks_fixed_actions);
  else
    return false;
}
}  // namespace detail

// Classes whose react() is a base behaviour rather than content's own (an
// action's serves its wind-up, which brings its listened facts itself).
template <class C>
struct base_react : std::is_same<C, ContentDefinition> {};

// Compile-time answer per class: does T (or a base between T and
// ContentDefinition) declare its own before()?
template <class T>
inline constexpr bool overrides_before_v =
    !std::is_same_v<decltype(detail::declaring_class(&T::before)), ContentDefinition>;
template <class T>
inline constexpr bool overrides_on_acquired_v =
    !std::is_same_v<decltype(detail::declaring_class(&T::on_acquired)), ContentDefinition>;
template <class T>
inline constexpr bool overrides_react_v = !base_react<decltype(detail::declaring_class(&T::react))>::value;
// Base: the class whose own hooks are already answered for (a row class's).
template <class T, class Base = ContentDefinition>
inline constexpr bool overrides_build_hooks_v =
    detail::declared_below<Base>(&T::suppressed_levels) ||
    detail::declared_below<Base>(&T::modifiers) ||
    detail::declared_below<Base>(&T::numerical_scale_factor) ||
    detail::declared_below<Base>(&T::scale_exempt_stats) ||
    detail::declared_below<Base>(&T::conversions) ||
    detail::declared_below<Base>(&T::equipment_scales) ||
    detail::declared_below<Base>(&T::early_conversions) ||
    detail::declared_below<Base>(&T::tag_contributions) ||
    detail::declared_below<Base>(&T::luck_fluctuations) ||
    detail::declared_below<Base>(&T::action_grants) ||
    detail::declared_below<Base>(&T::unequipped_carries) ||
    detail::declared_below<Base>(&T::attribute_exchanges) || detail::overrides_suspension<T, Base>();
// Base as above: does T override a hook the stat assembly or the build
// snapshot asks, other than modifiers()?
template <class T, class Base = ContentDefinition>
inline constexpr bool overrides_hooks_beyond_modifiers_v =
    detail::declared_below<Base>(&T::conversions) || detail::declared_below<Base>(&T::equipment_scales) ||
    detail::declared_below<Base>(&T::early_conversions) ||
    detail::declared_below<Base>(&T::tag_contributions) ||
    detail::declared_below<Base>(&T::luck_fluctuations) ||
    detail::declared_below<Base>(&T::unequipped_carries) ||
    detail::declared_below<Base>(&T::attribute_exchanges);
// Base as above: does T override a hook the grant sync asks?
template <class T, class Base = ContentDefinition>
inline constexpr bool overrides_grant_hooks_v =
    detail::declared_below<Base>(&T::action_grants) || detail::overrides_fixed_actions<T, Base>();

}  // namespace wf
