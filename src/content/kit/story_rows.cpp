/*
 * Builds a story event from a StoryRow: the constructor binds the texts, loads the manuscript into
 * nodes, and then rewire() lays the row's copies, choices, fights and final pages over them. The
 * order matters, because later steps change nodes that earlier ones made. Once built, the event
 * answers through the row's hooks, or with the inherited entry node and empty effects where a hook
 * is null.
 */
#include "content/kit/story_rows.h"

#include "content/kit/row_support.h"

namespace wf::content {

RowStory::RowStory(const StoryRow& row, const ContentTexts* texts)
    : RowStory(std::make_shared<const StoryRow>(row), texts) {}

RowStory::RowStory(SharedRow<StoryRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  id = row_.id.id();
  for (const Ref& reference : row_.references)
    typed_references.push_back(reference.typed(TypedReference::How::STORY_PAGE));
  // The final pages take the display name as their title: bind it first.
  bind_texts(texts);
  completion = row_.completion;
  show_battle_rewards = row_.show_battle_rewards;
  follow_up_event = row_.follow_up.id();
  load_manuscript(std::string(row_.manuscript));
  // Rewiring works on the loaded pages, so a failed manuscript leaves the event without the row's
  // wiring and entry.
  if (manuscript_failed()) return;
  rewire();
}

// Only makes the choice; the caller adds it to a page.
EventChoiceRef RowStory::made_choice(const StoryChoice& choice) {
  EventChoiceRef made = continue_choice(choice.id.id(), std::string(choice.label), choice.next.id());
  made->slot = choice.slot;
  made->icon_path = icon_file(choice.icon);
  made->opening_draw = choice.opening_draw;
  return made;
}

// Takes over text, title, illustration and sounds, but not choices or completion, which the copy
// must get from the later steps. If the source is missing, the problem is noted and an empty page
// returned, so the wiring can go on.
EventNodeRef RowStory::copy_page(Id from) {
  EventNodeRef copy = EventNode::make();
  const EventNode* model = find_node(from);
  if (model == nullptr) {
    note_missing_node(from);
    return copy;
  }
  copy->text = model->text;
  copy->title = model->title;
  copy->illustration = model->illustration;
  copy->sounds = model->sounds;  // a value: copying is deep
  return copy;
}

void RowStory::rewire() {
  for (const StoryCopy& copy : row_.copies) nodes[copy.page.id()] = copy_page(copy.from.id());
  for (const StoryPage& page : row_.pages) {
    EventNode& target = node(page.page.id());
    // The row's choices replace those the page had. This runs before the fights, whose extra
    // choices are appended to the same list and would be wiped by a later clear.
    target.choices.clear();
    for (const StoryChoice& choice : page.choices) target.choices.push_back(made_choice(choice));
    target.completion = page.completion;
  }
  for (const StoryFight& fight : row_.fights) {
    EventChoiceRef choice = fight_choice(fight.page.id(), fight.enemy.id(), fight.next.id(), fight.defeat.id());
    choice->encounter.stage_boss = fight.stage_boss;
    choice->encounter.allow_escape = fight.allow_escape;
    choice->encounter.allow_forced_player_escape = fight.allow_forced_player_escape;
    // Only ever switches rewards on: false in the row keeps what fight_choice() set.
    if (fight.rewards_granted) choice->encounter.grant_rewards = true;
    choice->escape_node = fight.escape.id();
    choice->enemy_escape_node = fight.enemy_escape.id();
    choice->encounter.requires_body_acceptance = fight.requires_body;
    choice->encounter.opening_guaranteed_spins = fight.opening_spins;
    choice->encounter.unbodied_evasion = fight.unbodied_evasion;
    choice->encounter.rival_duel = fight.rival_duel;
    choice->encounter.rival_finale = fight.rival_finale;
    if (!fight.icon.empty()) choice->icon_path = icon_file(fight.icon);
    EventNode& page = node(fight.page.id());
    if (fight.battle_picture) page.use_illustration_in_battle = true;
    // Written for every fight, so with two fights on one page the last decides. The completion
    // below is different: NONE keeps what the page step set.
    page.requires_victory = fight.requires_victory;
    if (fight.completion != StoryCompletion::NONE) page.completion = fight.completion;
    for (const StoryChoice& beside : fight.besides) page.choices.push_back(made_choice(beside));
  }
  for (const StoryFinal& final_page : row_.finals) add_final_page(final_page.page.id(), final_page.completion);
  // Runs after the row's own wiring, so the hook sees the finished pages and can still change
  // them.
  if (row_.build) row_.build(*this);
  // Checked last: the entry may be a page the row copies or adds.
  if (!row_.entry.empty()) {
    // Set even when the page is missing, which is then noted. An empty entry leaves entry_node as
    // it was.
    entry_node = row_.entry.id();
    if (!has_node(entry_node)) note_missing_node(entry_node);
  }
}

Id RowStory::entry_node_for(const WorldContext& context) const {
  return row_.entry_for ? row_.entry_for(row_, context) : StoryEventDefinition::entry_node_for(context);
}

EffectList RowStory::choice_made(Id node, Id choice, const WorldContext& context) const {
  return row_.choice_made ? row_.choice_made(row_, node, choice, context) : EffectList{};
}

EffectList RowStory::node_entered(Id node, const WorldContext& context) const {
  return row_.node_entered ? row_.node_entered(row_, node, context) : EffectList{};
}

void add_rows(DefinitionTable& table, std::span<const StoryRow> rows) {
  for (const StoryRow& row : rows) table.add<RowStory>(std::string(row.id.text), row);
}

}  // namespace wf::content
