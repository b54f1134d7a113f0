/*
 * Gives content definitions their neutral base behaviour: hooks return empty lists, zero, a factor
 * of one or plain stored fields, so a subclass overrides only what it changes. Around the hooks
 * sit shared services: validation that gathers errors, the list of ids a definition mentions, and
 * tests of which phases it listens to. Some methods build on other virtual ones, so overriding
 * one, such as declared_references, also changes what its callers return. Lookup tables at the end
 * turn enum values into display names.
 */
#include "model/definitions/content_definition.h"

#include <algorithm>

#include "model/definitions/content_texts.h"
#include "model/definitions/unequipped_carry.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/build_tags.h"
#include "platform/printf_format.h"
#include "stats/attribute_exchange.h"
#include "stats/equipment_scale.h"
#include "stats/luck_fluctuation.h"

namespace wf {

ContentDefinition::ContentDefinition() = default;
ContentDefinition::~ContentDefinition() = default;

std::vector<std::string> ContentDefinition::validate() const {
  // Errors accumulate instead of stopping at the first, so one call reports all the problems
  // found.
  std::vector<std::string> errors;
  if (id.empty()) errors.emplace_back("Missing content ID");
  // Both conditions must hold: an SR talent fails, and so does an R item that is not a talent.
  if (is_search_source && (kind != Kind::TALENT || quality != Quality::R))
    errors.push_back(wf::printf_format("Search entry must be an R talent: %s", id.str()));
  if (display_name.empty()) errors.push_back(wf::printf_format("Missing display name: %s", id.str()));
  // With no listened phases, listens_to_phase is false for every phase, so an overridden before
  // would have nothing to answer.
  if (overrides_before_ && listened_phases.empty())
    errors.push_back(wf::printf_format("before requires listened_phases: %s", id.str()));
  if (overrides_react_ && listened_facts.empty())
    errors.push_back(wf::printf_format("react requires listened_facts: %s", id.str()));
  // Each entry is compared with the earlier ones, and the break limits it to one error: keys a, a,
  // a give two errors, for the second and third.
  for (size_t i = 0; i < journey_cycles.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (journey_cycles[j].key == journey_cycles[i].key) {
        errors.push_back(
            wf::printf_format("Duplicate journey cycle key: %s / %s", id.str(), journey_cycles[i].key.str()));
        break;
      }
    }
  }
  return errors;
}

EffectList ContentDefinition::on_acquired(const RuleContext&) const {
  return {};
}
EffectList ContentDefinition::react(const GameFact&, const RuleContext&) const {
  return {};
}
EffectList ContentDefinition::on_journey_cycle(Id, int64_t, const RuleContext&) const {
  return {};
}
int64_t ContentDefinition::suppressed_levels(const ContentContext&) const {
  return 0;
}
std::vector<ValueModifier> ContentDefinition::modifiers(const ModifierContext&) const {
  return {};
}
// One is the neutral value for a factor, as zero is for suppressed_levels above.
double ContentDefinition::numerical_scale_factor(const ContentContext&) const {
  return 1.0;
}
std::vector<Id> ContentDefinition::scale_exempt_stats(const ContentContext&) const {
  return {};
}
std::vector<AttributeConversion> ContentDefinition::conversions(const ModifierContext&) const {
  return {};
}
std::vector<EquipmentScale> ContentDefinition::equipment_scales(const ModifierContext&) const {
  return {};
}
std::vector<AttributeConversion> ContentDefinition::early_conversions(const ModifierContext&) const {
  return {};
}
void ContentDefinition::before(AdjustmentPhase, const AdjustmentContext&, RuleAdjustments&) const {}
// Answers yes by default, as may_react does, so a definition that overrides neither is not ruled
// out by these questions.
bool ContentDefinition::may_answer(AdjustmentPhase, const AdjustmentQuestion&) const {
  return true;
}
bool ContentDefinition::may_react(const GameFact&, const FactQuestion&) const {
  return true;
}
RuleAdjustments ContentDefinition::shield_budgets(const ContentContext&) const {
  return {};
}

std::vector<TypedReference> ContentDefinition::declared_references() const {
  using Kind = TypedReference::Kind;
  // Kind here is the local alias for TypedReference::Kind, which hides the class's own Kind.
  // Duplicates across the source lists are kept.
  std::vector<TypedReference> out;
  for (Id id : references) out.push_back({id, Kind::ANY});
  // These entries already carry their kind and how, so they are copied unchanged.
  out.insert(out.end(), typed_references.begin(), typed_references.end());
  for (Id id : granted_actions) out.push_back({id, Kind::ACTION, TypedReference::How::GRANT});
  for (Id id : journey_entries) out.push_back({id, Kind::EVENT});
  for (Id id : material_for) out.push_back({id, Kind::TALENT});
  return out;
}

std::vector<Id> ContentDefinition::referenced_ids() const {
  std::vector<Id> ids;
  // The virtual call picks up ids added by subclasses, such as a character's starting kit. Order
  // and duplicates are kept; kind and how are dropped.
  for (const TypedReference& reference : declared_references()) ids.push_back(reference.id);
  return ids;
}

// An empty list means no restriction: with nothing listed any product is accepted, with only t1
// listed just t1 is.
bool ContentDefinition::can_consume_into(Id product) const {
  return material_for.empty() ||
         std::find(material_for.begin(), material_for.end(), product) != material_for.end();
}

std::vector<TagContribution> ContentDefinition::tag_contributions(const ContentContext&) const {
  return {};
}
// Rewrites the stored lines in place, so later describe_content calls return the changed text and
// a second call works on text already processed.
void ContentDefinition::take_effects(const std::vector<std::pair<Id, std::string>>& effects) {
  for (std::string& line : description_text) line = ContentTexts::with_effects(line, effects);
}

std::vector<std::string> ContentDefinition::describe_content() const {
  return description_text;
}
// Ignores the instance, so null is fine here. An override of describe_content alone changes this
// text as well.
std::vector<std::string> ContentDefinition::describe_instance(const ContentInstance*) const {
  return describe_content();
}
std::vector<LuckFluctuation> ContentDefinition::luck_fluctuations(const ContentContext&) const {
  return {};
}
EffectList ContentDefinition::perform_search(const RuleContext&) const {
  return {};
}
// The same list that declared_references reports as GRANT; an override that grants other actions
// does not add them there.
std::vector<Id> ContentDefinition::action_grants(const ContentContext&) const {
  return granted_actions;
}
std::vector<UnequippedCarry> ContentDefinition::unequipped_carries(const ModifierContext&) const {
  return {};
}
std::vector<Id> ContentDefinition::merchant_offers(const ContentContext&) const {
  return {};
}
std::vector<AttributeExchange> ContentDefinition::attribute_exchanges(const ModifierContext&) const {
  return {};
}

// Takes no context, so it can only list terms known from the definition itself;
// CharacterDefinition returns its innate_modifiers.
std::vector<ValueModifier> ContentDefinition::declared_terms() const {
  return {};
}

bool ContentDefinition::listens_to_phase(AdjustmentPhase phase) const {
  return std::find(listened_phases.begin(), listened_phases.end(), phase) != listened_phases.end();
}

// Observing counts only for a phase that is also listened to: a phase in observed_phases alone
// gives false.
bool ContentDefinition::observes_phase(AdjustmentPhase phase) const {
  return listens_to_phase(phase) &&
         std::find(observed_phases.begin(), observed_phases.end(), phase) != observed_phases.end();
}

// The enum's ordinal is the index, so the table must follow the enumerators' order and grow with
// them; the value is not range-checked.
const char* quality_name(ContentDefinition::Quality quality) {
  static constexpr const char* NAMES[] = {"R", "SR", "SSR", "UR", "UR+", "EX"};
  return NAMES[static_cast<size_t>(quality)];
}

// Indexed by ordinal as well, so adding or moving a reference kind means changing this table in
// step.
const char* reference_kind_name(TypedReference::Kind kind) {
  static constexpr const char* NAMES[] = {"status",    "action",    "item",   "talent",
                                          "enemy",     "event",     "region", "merchant",
                                          "courtyard", "character", "recipe", "definition"};
  return NAMES[static_cast<size_t>(kind)];
}

const char* reference_how_name(TypedReference::How how) {
  static constexpr const char* NAMES[] = {"names",        "drop",       "grant", "stock",
                                          "event reward", "story page", "kit",   "applies"};
  return NAMES[static_cast<size_t>(how)];
}

// Names content kinds, not reference kinds; the two enums have their own orders, so neither table
// can serve for the other.
const char* kind_name(ContentDefinition::Kind kind) {
  static constexpr const char* NAMES[] = {"character", "talent",   "action",    "equipment", "consumable",
                                          "enemy",     "event",    "storyline", "region",    "recipe",
                                          "status",    "merchant", "courtyard"};
  return NAMES[static_cast<size_t>(kind)];
}

}  // namespace wf
