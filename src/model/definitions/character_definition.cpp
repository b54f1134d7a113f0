/*
 * Supplies a playable character's default behaviour, mostly by handing back fields set on the
 * definition, so a subclass overrides just the hooks where it differs. Acquisition turns the
 * starting content into effects, and the innate modifiers apply whatever the context. The
 * reference list and the validation errors both start from the ActorDefinition result and append
 * to it, so the base entries come first.
 */
#include "model/definitions/character_definition.h"

#include "platform/printf_format.h"

namespace wf {

namespace {

using RefKind = TypedReference::Kind;
using How = TypedReference::How;
using References = std::vector<TypedReference>;

// Skips an empty id, so an optional field left unset adds no reference.
void append_if_set(References& out, Id id, RefKind kind, How how = How::NAMES) {
  if (!id.empty()) out.push_back({id, kind, how});
}

// A map from regions to the kind of its values.
void append_keys_then_values(References& out, const CharacterDefinition::IdMap& map, RefKind values) {
  // Two passes put all keys ahead of all values: {a: x, b: y} gives a, b, x, y.
  for (const auto& [key, value] : map) out.push_back({key, RefKind::REGION});
  for (const auto& [key, value] : map) out.push_back({value, values});
}

// A template because the callers' maps are keyed by step count, by stage and step pair, or by id.
// The keys are not reported.
template <class Map>
void append_values(References& out, const Map& map, RefKind kind) {
  for (const auto& [key, value] : map) out.push_back({value, kind});
}

}  // namespace

CharacterDefinition::CharacterDefinition() {
  kind = Kind::CHARACTER;
}

const EventNode* CharacterDefinition::journey_node(Id key, const ContentInstance&) const {
  // The map keeps ownership; the returned pointer is valid only while the entry's node lives.
  auto found = journey_nodes.find(key);
  return found == journey_nodes.end() ? nullptr : found->second.get();
}

std::string CharacterDefinition::portrait_for(const ContentInstance&) const {
  return portrait_path;
}

// An exclusive talent is refused for whichever character asks, so one meant to draw it must
// override this.
bool CharacterDefinition::can_draw_talent(const ContentDefinition& talent, const ContentInstance&) const {
  return !talent.character_exclusive;
}

std::vector<Id> CharacterDefinition::fixed_actions(const ContentContext&) const {
  return {};
}
bool CharacterDefinition::locks_fixed_actions(const ContentContext&) const {
  return false;
}
bool CharacterDefinition::can_save_after_level(const ContentInstance&, int64_t) const {
  return false;
}
bool CharacterDefinition::is_beast(const ContentInstance&) const {
  return false;
}
std::string CharacterDefinition::display_name_for(const ContentInstance&) const {
  return display_name;
}

EffectList CharacterDefinition::on_acquired(const RuleContext&) const {
  EffectList effects;
  effects.reserve(starting_content.size());
  // Nothing is filtered, so an id listed twice yields two acquire effects.
  for (Id content : starting_content) effects.push_back(RuleEffect::acquire(content));
  return effects;
}

std::vector<ValueModifier> CharacterDefinition::modifiers(const ModifierContext&) const {
  return innate_modifiers;
}

std::vector<TypedReference> CharacterDefinition::declared_references() const {
  References out = ActorDefinition::declared_references();
  for (Id content : starting_content) out.push_back({content, RefKind::ANY, How::KIT});
  // Repeated talents stay repeated, so the result is a list of mentions, not a set.
  for (Id talent : opening_talents) out.push_back({talent, RefKind::TALENT, How::KIT});
  append_if_set(out, character_talent, RefKind::TALENT, How::KIT);
  for (Id action : starting_actions) out.push_back({action, RefKind::ACTION, How::KIT});
  for (Id action : starting_loadout) out.push_back({action, RefKind::ACTION, How::KIT});
  append_if_set(out, unbodied_action, RefKind::ACTION, How::KIT);
  for (const StartingItem& item : starting_items)
    out.push_back({item.definition_id, RefKind::ITEM, How::KIT});
  append_if_set(out, starting_region, RefKind::REGION);
  append_keys_then_values(out, next_region_overrides, RefKind::REGION);
  append_keys_then_values(out, opening_story_overrides, RefKind::EVENT);
  append_keys_then_values(out, boss_story_overrides, RefKind::EVENT);
  append_keys_then_values(out, region_clear_stories, RefKind::EVENT);
  append_if_set(out, opening_event, RefKind::EVENT);
  append_if_set(out, courtyard_id, RefKind::COURTYARD);
  append_if_set(out, rival_character, RefKind::CHARACTER);
  append_if_set(out, rival_talent, RefKind::TALENT, How::GRANT);
  append_if_set(out, duel_talent, RefKind::TALENT, How::GRANT);
  append_values(out, rival_stories_by_step, RefKind::EVENT);
  append_values(out, rival_stories_by_stage_step, RefKind::EVENT);
  append_values(out, duel_victory_stories, RefKind::EVENT);
  append_if_set(out, rival_finale_region, RefKind::REGION);
  append_if_set(out, rival_finale_story, RefKind::EVENT);
  return out;
}

std::vector<std::string> CharacterDefinition::validate() const {
  std::vector<std::string> errors = ActorDefinition::validate();
  for (const StartingItem& item : starting_items) {
    // Zero is rejected too. The message carries the character's id, not the item's, so two bad
    // items give two identical lines.
    if (item.quantity <= 0)
      errors.push_back(wf::printf_format("Invalid starting item quantity: %s", id.str()));
  }
  // Gold and draw chances may be 0, but the level starts at 1. One message covers all three,
  // however many are wrong.
  if (starting_gold < 0 || starting_draw_chances < 0 || starting_level < 1)
    errors.push_back(wf::printf_format("Invalid opening resources: %s", id.str()));
  return errors;
}

bool CharacterDefinition::unlocked(const std::function<bool(Id milestone)>& reached) const {
  // An empty milestone short-circuits, so the callback is not called and may itself be empty in
  // that case.
  return unlock_milestone.empty() || reached(unlock_milestone);
}

bool CharacterDefinition::listed_before(const CharacterDefinition& a, const CharacterDefinition& b) {
  // Lower order comes first, so 50 precedes the default 100. The id tie-break keeps a sorted list
  // stable between runs.
  if (a.selection_order != b.selection_order) return a.selection_order < b.selection_order;
  return a.id < b.id;
}

}  // namespace wf
