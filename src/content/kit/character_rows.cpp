/*
 * Builds a character definition from a row and keeps that row alive for as long as the object
 * lives. The constructor copies the plain fields, registers the numbers and terms with the
 * binding, then binds the texts and sorts their lines. At run time the virtual methods go back to
 * the kept row and call its function pointers, falling back to an empty result or the base class
 * when a pointer is null.
 */
#include "content/kit/character_rows.h"

#include "model/definitions/content_texts.h"
#include "model/values/attribute_conversion.h"
#include "platform/printf_format.h"

namespace wf::content {

namespace {

// These markers are multi-byte text, matched as whole strings. Lengths must come from size(),
// which counts bytes, not characters.
constexpr std::string_view MECHANISM_OPEN = "「";
constexpr std::string_view MECHANISM_RULE = "」：";
constexpr std::string_view LORE_OPEN = "（";
constexpr std::string_view LORE_CLOSE = "）";
constexpr std::string_view UNLOCK = "解锁：";

}  // namespace

// Copies the row into shared ownership, so the caller's row need not outlive the character.
RowCharacter::RowCharacter(const CharacterRow& row, const ContentTexts* texts)
    : RowCharacter(std::make_shared<const CharacterRow>(row), texts) {}

// row_ refers to the object that held_ owns. This relies on held_ being declared before row_ in
// the class, since members are initialised in declaration order; swapping them would dereference
// an empty held_.
RowCharacter::RowCharacter(SharedRow<CharacterRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  id = row_.id.id();
  for (const Fact& fact : row_.facts) listened_facts.push_back(fact.id());
  for (Phase phase : row_.phases) listened_phases.push_back(phase);
  for (const Ref& reference : row_.references) typed_references.push_back(reference.typed());
  selection_order = row_.order;
  unlock_milestone = row_.milestone.id();
  primary_attribute = row_.primary.id();
  for (const StatValue& entry : row_.yields) attribute_attack_yields.set(entry.stat.id(), entry.value);
  for (const StatValue& entry : row_.stats) base_stats.set(entry.stat.id(), entry.value);
  for (const ActionId& action : row_.actions) starting_actions.push_back(action.id());
  for (const ActionId& action : row_.loadout) starting_loadout.push_back(action.id());
  for (const StartingItemRow& item : row_.items)
    starting_items.emplace_back(item.item.id(), item.quantity, item.worn);
  innate_modifiers = make_terms(row_.terms, FormulaInputs());
  starting_region = row_.region.id();
  opening_event = row_.opening_event.id();
  courtyard_id = row_.courtyard.id();
  take_uncommon_fields();
  // Numbers, terms and the offered_only() choice go to the binding before bind_texts() runs,
  // because take_lines() works on lines that are already rendered.
  binding().numbers(row_.n);
  for (const TermRow& term : row_.terms) binding().term(term);
  if (!row_.shows_kit) binding().offered_only();
  // With no entry, take_lines() is skipped, so its checks do not run either and no missing
  // background is noted here.
  if (const TextEntry* entry = bind_texts(texts)) take_lines(ContentTexts::where(entry->file, entry->line));
}

void RowCharacter::take_lines(const std::string& where) {
  // Takes the lines out and clears the member, since a moved-from vector has no guaranteed
  // content. Only mechanism lines are put back, so description_text ends up without background,
  // lore or unlock text.
  std::vector<std::string> lines = std::move(description_text);
  description_text.clear();
  // True only directly after a mechanism line. It also guarantees that mechanisms is not empty
  // when a lore line is appended to its last element.
  bool lore_allowed = false;
  for (std::string& line : lines) {
    if (line.starts_with(MECHANISM_OPEN)) {
      if (line.find(MECHANISM_RULE) == std::string::npos)
        note(wf::printf_format("%s: a mechanism line of %s lacks its label", where, id.str()));
      // Copied here first, because the next statement moves the string away. A line without its
      // label is noted but kept.
      mechanisms.push_back(line);
      description_text.push_back(std::move(line));
      lore_allowed = true;
    } else if (line.starts_with(LORE_OPEN)) {
      // A rejected lore line is dropped, not added to the background. Of two lore lines in a row,
      // the first joins the mechanism and the second is noted.
      if (!lore_allowed || !line.ends_with(LORE_CLOSE))
        note(wf::printf_format("%s: a lore line of %s follows no mechanism", where, id.str()));
      else
        mechanisms.back() += "\n" + line;
      lore_allowed = false;
    } else if (line.starts_with(UNLOCK)) {
      // Drops the prefix: "解锁：通关一次后解锁" becomes "通关一次后解锁". A second unlock line would replace the
      // first.
      unlock_description = line.substr(UNLOCK.size());
      lore_allowed = false;
    } else {
      // Background lines are joined with no separator, so the text must carry its own punctuation
      // or spacing.
      background += line;
      lore_allowed = false;
    }
  }
  if (mechanisms.empty() || background.empty())
    note(wf::printf_format("%s: %s needs a background and mechanism lines", where, id.str()));
  // Noted when exactly one of the two is present. It depends on the constructor having set
  // unlock_milestone before the texts are bound.
  if (unlock_milestone.empty() != unlock_description.empty())
    note(wf::printf_format("%s: %s shows an unlock text exactly when it has a milestone", where, id.str()));
}

void RowCharacter::take_uncommon_fields() {
  starting_level = row_.level;
  // An empty portrait leaves the inherited portrait_path as it was.
  if (!row_.portrait.empty()) portrait_path = std::string(row_.portrait.text);
  affects_numerical_scale = row_.scaled;
  unbodied_action = row_.unbodied.id();
  possesses_bodies = !row_.unbodied.empty();
  character_talent = row_.talent.id();
  for (const TalentId& talent : row_.opening_talents) opening_talents.push_back(talent.id());
  // In this and the other link lists, a region listed twice keeps its last entry, because
  // assignment overwrites.
  for (const RegionLink& link : row_.boss_stories) boss_story_overrides[link.region.id()] = link.to.id();
  for (const RegionLink& link : row_.next_regions) next_region_overrides[link.region.id()] = link.to.id();
  for (const RegionLink& link : row_.clear_stories) region_clear_stories[link.region.id()] = link.to.id();
  take_rival();
}

// Runs for every character. A row without a rival has empty lists, so the loops add nothing.
void RowCharacter::take_rival() {
  const RivalRow& rival = row_.rival;
  rival_character = rival.character.id();
  rival_talent = rival.talent.id();
  duel_talent = rival.duel_talent.id();
  rival_finale_region = rival.finale_region.id();
  rival_finale_story = rival.finale_story.id();
  for (const StepStory& entry : rival.by_step) rival_stories_by_step[entry.step] = entry.story.id();
  // Keyed by stage and step together, so step 3 of stage 1 and step 3 of stage 2 can hold
  // different stories.
  for (const StageStepStory& entry : rival.by_stage_step)
    rival_stories_by_stage_step[{entry.stage, entry.step}] = entry.story.id();
  for (const StoryLink& link : rival.victories) duel_victory_stories[link.from.id()] = link.to.id();
}

// Works from the row alone, before any RowCharacter exists. A hook is reported only when its
// pointer is set, so a new hook has to be added here as well as in the class.
DefinitionTable::Hooks RowCharacter::hooks_of(const CharacterRow& row) {
  return {.before = row.before != nullptr, .on_acquired = false, .react = row.react != nullptr};
}

EffectList RowCharacter::react(const GameFact& fact, const RuleContext& context) const {
  return row_.react ? row_.react(row_, fact, context) : EffectList();
}

void RowCharacter::before(AdjustmentPhase phase, const AdjustmentContext& context,
                          RuleAdjustments& out) const {
  if (row_.before) row_.before(row_, phase, context, out);
}

// Reads the derived terms from the row at each call and ignores the context.
std::vector<AttributeConversion> RowCharacter::conversions(const ModifierContext&) const {
  return derived_conversions(std::span<const TermRow>(row_.derived.begin(), row_.derived.end()));
}

std::vector<ValueModifier> RowCharacter::modifiers(const ModifierContext& context) const {
  // The base class's modifiers come first and the row's own are appended, so a row hook adds to
  // them and cannot remove any.
  std::vector<ValueModifier> out = CharacterDefinition::modifiers(context);
  if (row_.modifiers) {
    std::vector<ValueModifier> more = row_.modifiers(row_, context);
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return out;
}

std::vector<Id> RowCharacter::scale_exempt_stats(const ContentContext& context) const {
  // Unlike modifiers(), a row hook here replaces the base class's list. A hook that wants the
  // usual exemptions must return them itself.
  return row_.scale_exempt ? row_.scale_exempt(row_, context)
                           : CharacterDefinition::scale_exempt_stats(context);
}

// Registers each row under its id text, in the order of the span.
void add_rows(DefinitionTable& table, std::span<const CharacterRow> rows) {
  for (const CharacterRow& row : rows) table.add<RowCharacter>(std::string(row.id.text), row);
}

}  // namespace wf::content
