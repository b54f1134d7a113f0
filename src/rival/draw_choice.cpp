// The draw planner's choice: the cards sorted into lists, their ranks, the
// pairing rule, the best replacement, then select, refresh or suspend.
#include <algorithm>
#include <optional>

#include "battle/loadout_controller.h"
#include "engine/game_engine.h"
#include "model/definitions/content_definition.h"
#include "model/records/build_snapshot.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "rival/draw_planner.h"
#include "rival/rank_array.h"
#include "run/draw_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

using Benefit = DrawPlanner::Benefit;

const Id COLLECTOR("T275"), T216("T216");
// An opening card scores by the first of these tags it has: 5 for the first.
const Id OPENING_TAGS[] = {Id("artifact"), Id("knowledge"), Id("travel"), Id("magic"), Id("trade")};
// In an opening draw these tags send a card to the deferred list, which is tried only after the
// main list gave no command and no useful refresh was possible. In later draws they have no such
// effect.
const Id DEFERRED_TAGS[] = {Id("evasion"), Id("echo")};
const Id FOCUS_TAGS[] = {Id("martial"), Id("magic"), Id("critical"), Id("blood"), Id("artifact")};
// Both directions are listed so that owning either talent makes the other one a match; a single
// entry would only work for one order of drawing them.
const std::pair<Id, Id> PAIRED_TALENTS[] = {{Id("T18"), Id("T147")}, {Id("T147"), Id("T18")}};
const Id ECHO("echo"), ROTATION("rotation");

bool has_tag(const ContentDefinition& definition, Id tag) {
  return std::find(definition.tags.begin(), definition.tags.end(), tag) != definition.tags.end();
}

double level(Benefit benefit) {
  return static_cast<double>(benefit);
}

// A view that is no dict, a missing key and a value that is no bool all read as false.
bool flag(const Value& view, const char* key) {
  if (!view.is_dict()) return false;
  const Value* found = view.as_dict().find(key);
  return found && found->is_bool() && found->as_bool();
}

// The result is a reference, so the empty case needs a static array that outlives the call.
// Otherwise it points into the view, which has to stay alive while the list is read.
const Array& list(const Value& view, const char* key) {
  static const Array NONE;
  if (!view.is_dict()) return NONE;
  const Value* found = view.as_dict().find(key);
  return found && found->is_array() ? found->as_array() : NONE;
}

// The best of the cards that pass, first of equals.
template <class Pass>
const DrawPlanner::Card* best_of(const std::vector<DrawPlanner::Card>& cards, Pass&& pass) {
  const DrawPlanner::Card* best = nullptr;
  for (const DrawPlanner::Card& card : cards)
    if (pass(card) && (!best || outranks(card.rank, best->rank))) best = &card;
  return best;
}

}  // namespace

// A planner is built for this one decision, so nothing it works out is carried into the next draw.
Value DrawPlanner::choose(GameEngine& engine, const Value& draw) {
  return DrawPlanner(engine).decide(draw);
}

// The index is the card's position in the draw's candidates, not in the sorted list it was picked
// from. The uid names the owned talent to give up.
Value DrawPlanner::select(const Card& card, const std::string& uid) {
  return GameCommand::make("select", {card.index, uid});
}

// Tries the answers in a fixed order: complete a pair, take from the main list, refresh, take from
// the deferred list, then the last resort if the draw is required, or else suspend. An empty dict
// from one step means it has no answer and the next one is tried.
Value DrawPlanner::decide(const Value& draw) {
  Table table;
  table.opening = flag(draw, "opening");
  table.required = flag(draw, "required");
  table.can_refresh = flag(draw, "can_refresh");
  // With a stat of 5, four talents leave a slot open and five do not, unless talents are
  // unlimited.
  table.open_slot =
      DrawController::unlimited_talents(engine_) ||
      LoadoutController::talent_count(engine_) < Numeric::whole(world_stat(Id("talent_slots")));
  const Array& candidates = list(draw, "candidates");
  const Array& replacement = list(draw, "replacement_required");
  // Without cards on the table there is no draw to answer, not even by a refresh.
  if (candidates.empty()) return Dict();

  std::vector<Card> main, deferred, last_resort;
  for (size_t index = 0; index < candidates.size(); ++index) {
    // Skipped entries still advance the index, which keeps it in step with the draw and with the
    // replacement flags.
    if (!candidates[index].is_string()) continue;
    const ContentDefinition* definition = engine_.registry.find(Id(candidates[index].as_string()));
    if (!definition || is_avoided(*definition)) continue;
    // The replacement list may be shorter than the candidates; a missing or non-bool entry counts
    // as no replacement needed.
    Card card = drawn_card(*definition, static_cast<int64_t>(index),
                           index < replacement.size() && replacement[index].is_bool() &&
                               replacement[index].as_bool(),
                           table);
    switch (shelf_of(card, table)) {
      case Shelf::DROPPED:
        break;
      case Shelf::MAIN:
        main.push_back(std::move(card));
        break;
      case Shelf::DEFERRED:
        deferred.push_back(std::move(card));
        break;
      case Shelf::LAST_RESORT:
        last_resort.push_back(std::move(card));
        break;
    }
  }

  if (Value paired = take_pair(main); !paired.as_dict().empty()) return paired;
  if (Value chosen = choose_from(main, table); !chosen.as_dict().empty()) return chosen;
  if (table.can_refresh && refresh_may_help(table)) return GameCommand::make("refresh");
  if (Value chosen = choose_from(deferred, table); !chosen.as_dict().empty()) return chosen;
  // A required draw is not answered by suspending. If the last resort offers no usable card
  // either, the result is an empty dict.
  if (table.required) return choose_from(last_resort, table);
  return GameCommand::make("suspend_draw");
}

// Appraises a fresh instance against a preview of the build that already includes it, then fills
// in the fields the rank depends on.
DrawPlanner::Card DrawPlanner::drawn_card(const ContentDefinition& definition, int64_t index,
                                          bool requires_replacement, const Table& table) {
  std::shared_ptr<ContentInstance> instance = fresh_instance(definition.id);
  const std::shared_ptr<const BuildSnapshot> build = preview_build(instance.get());
  Card card = appraise(*instance, build, true);
  if (table.open_slot && definition.id == T216) card.benefit = Benefit::OPEN_SLOT_GROWTH;
  card.index = index;
  card.instance = std::move(instance);
  card.requires_replacement = requires_replacement;
  card.opening_tag = opening_tag_score(definition);
  card.recipe = recipe_standing(definition, *build, table.open_slot && !table.opening);
  // This comes last because the rank reads the benefit, recipe and opening tag set above. Setting
  // any of them later would leave the rank stale.
  card.rank = card_rank(card, table.opening, table.open_slot);
  return card;
}

// A card of the last-resort list gets its first rank element here.
DrawPlanner::Shelf DrawPlanner::shelf_of(Card& card, const Table& table) const {
  const ContentDefinition& definition = *card.definition;
  const bool unwanted_echo = contains(large_recipe_materials_, definition.id) && !is_component(definition.id) &&
                             has_tag(definition, ECHO) && card.benefit == Benefit::OTHER && card.value == 0 &&
                             definition.occupies_talent_slot;
  // Checked before the deferred tags, so a penalised card with such a tag in an opening draw is
  // dropped or left to the last resort, not deferred.
  if (card.experience_penalty || unwanted_echo) {
    if (!table.required) return Shelf::DROPPED;
    // The extra leading element puts unwanted echoes (1.0) ahead of cards with an experience
    // penalty (0.0). It also shifts the other elements by one, so these ranks may be compared only
    // with each other, which the separate list ensures.
    card.rank.insert(card.rank.begin(), card.experience_penalty ? 0.0 : 1.0);
    return Shelf::LAST_RESORT;
  }
  if (table.opening && std::any_of(std::begin(DEFERRED_TAGS), std::end(DEFERRED_TAGS),
                                   [&](Id tag) { return has_tag(definition, tag); }))
    return Shelf::DEFERRED;
  return Shelf::MAIN;
}

// A refresh deals again from the pool. When the pool holds only cards that
// would be avoided, dropped or left to the last resort, it could show nothing
// better, and refreshing would spend every draw chance on the same answer.
bool DrawPlanner::refresh_may_help(const Table& table) {
  for (Id id : DrawController::pool(engine_, table.opening)) {
    const ContentDefinition* definition = engine_.registry.find(id);
    if (!definition || is_avoided(*definition)) continue;
    // Index 0 and no replacement are placeholders: neither the rank nor the shelf depends on them.
    Card card = drawn_card(*definition, 0, false, table);
    const Shelf shelf = shelf_of(card, table);
    if (shelf == Shelf::MAIN || shelf == Shelf::DEFERRED) return true;
  }
  return false;
}

Value DrawPlanner::choose_from(const std::vector<Card>& cards, const Table& table) {
  const Card* best = best_of(cards, [](const Card& card) { return !card.requires_replacement; });
  if (table.opening && best) {
    // For an opening draw, when nothing is worthwhile, a free refresh is taken at once. A refresh
    // that costs something is held back if some card needing no replacement brings draws; then the
    // best card is selected instead.
    const bool worthwhile = best->benefit > Benefit::OTHER || best->opening_tag > 0;
    const bool brings_draws = std::any_of(cards.begin(), cards.end(), [](const Card& card) {
      return !card.requires_replacement && card.draws > 0;
    });
    if (table.can_refresh && !worthwhile &&
        (DrawController::refresh_cost(engine_.state.draw) == 0 || !brings_draws))
      return GameCommand::make("refresh");
    return select(*best);
  }
  const bool replacing =
      std::any_of(cards.begin(), cards.end(), [](const Card& card) { return card.requires_replacement; });
  if (!replacing) return best ? select(*best) : Value(Dict());
  // From this benefit upwards a card that needs no replacement wins without any swap being
  // considered.
  if (best && best->benefit >= Benefit::INVENTORY) return select(*best);
  const std::optional<Swap> swap = best_replacement(cards);
  if (swap && swap->important) {
    // The comparison uses the incoming card's own rank, not the rank of the swap, which has other
    // elements in front and would not line up.
    if (best && best->benefit >= Benefit::LARGE_POWER && outranks(best->rank, swap->card->rank))
      return select(*best);
    return select(*swap->card, swap->uid);
  }
  if (best) return select(*best);
  // A swap that is a mere upgrade is used only when every card on the list needs a replacement.
  if (swap) return select(*swap->card, swap->uid);
  return Dict();
}

// Talents that occupy no slot are refused, as is the collector during the first stage. Growth
// talents pass only if the caller allows it, which pairing does and ordinary replacement does not.
bool DrawPlanner::removable_slot_talent(const ContentInstance& instance, bool allow_growth) const {
  const ContentDefinition* definition = engine_.registry.find(instance.definition_id);
  if (!definition || !definition->occupies_talent_slot) return false;
  if (!allow_growth && is_growth_talent(definition->id)) return false;
  return !(definition->id == COLLECTOR && first_stage());
}

// Takes the first card, in list order, whose partner is already in the build. If it needs a
// replacement and nothing can be given up, the search goes on with the next card.
Value DrawPlanner::take_pair(const std::vector<Card>& cards) {
  for (const Card& card : cards) {
    const auto paired = std::find_if(std::begin(PAIRED_TALENTS), std::end(PAIRED_TALENTS),
                                     [&](const auto& pair) { return pair.first == card.definition->id; });
    if (paired == std::end(PAIRED_TALENTS) || !build_->has(paired->second)) continue;
    if (!card.requires_replacement) return select(card);
    std::string given_up;
    Rank best;
    for (const std::string& uid : *build_->removable_talents) {
      const InstanceRef owned = engine_.state.find_instance(uid);
      // The partner itself must stay, or the swap would break the pair it is meant to complete.
      if (!owned || owned->definition_id == paired->second || !removable_slot_talent(*owned, true)) continue;
      Card record = appraise(*owned, build_, false);
      const bool sets_back = recipe_progress(*preview_build(card.instance.get(), uid)) == SETS_BACK;
      // Each drawback is negated so that the least costly loss ranks highest. Setting a recipe
      // back only lowers the rank here, while an ordinary replacement rules it out. If all else is
      // equal, a talent of value 12 (-12) is given up before one of value 30 (-30).
      const Rank rank = {sets_back ? -1.0 : 0.0, is_growth_talent(owned->definition_id) ? -1.0 : 0.0,
                         record.future_draws ? -1.0 : 0.0, -static_cast<double>(discard_class(record)),
                         -record.value};
      if (outranks(rank, best)) {
        best = rank;
        given_up = uid;
      }
    }
    if (!given_up.empty()) return select(card, given_up);
  }
  return Dict();
}

// Tries every card that needs a replacement against every owned talent that may go, and keeps the
// best pair that is either important or a clear upgrade.
std::optional<DrawPlanner::Swap> DrawPlanner::best_replacement(const std::vector<Card>& cards) {
  std::vector<Card> owned;
  for (const std::string& uid : *build_->removable_talents) {
    const InstanceRef instance = engine_.state.find_instance(uid);
    if (!instance || !removable_slot_talent(*instance, false)) continue;
    Card record = appraise(*instance, build_, false);
    record.uid = uid;
    record.discard = discard_class(record);
    owned.push_back(std::move(record));
  }
  // With five talents, at least four must be components before one of them may be given up.
  const bool crowded = owned_component_count() >= LoadoutController::talent_count(engine_) - 1;
  std::optional<Swap> best;
  for (const Card& card : cards) {
    if (!card.requires_replacement) continue;
    const bool growth_ok = !is_growth_talent(card.definition->id) || card.keep_growth;
    for (const Card& held : owned) {
      // A talent that still promises draws yields only to a card that promises draws too and has a
      // higher value.
      if (held.future_draws && (!card.future_draws || card.value <= held.value)) continue;
      const bool component = held.discard == Discard::COMPONENT;
      if (component && !crowded) continue;
      const Triple progress = recipe_progress(*preview_build(card.instance.get(), held.uid));
      if (progress == SETS_BACK) continue;
      const bool advances = progress != NO_PROGRESS;
      // Even when crowded, a component goes only if the swap moves a recipe forward.
      if (component && !advances) continue;
      const bool urgent = card.benefit >= Benefit::FIRST_STAGE_COLLECTOR ||
                          (card.benefit == Benefit::LARGE_POWER && growth_ok && card.value > held.value);
      const bool important = urgent || card.keep_growth || advances;
      const bool upgrade = (held.discard == Discard::BASE || held.definition->id == COLLECTOR) &&
                           !is_growth_talent(card.definition->id) && clear_upgrade(card, held);
      if (!important && !upgrade) continue;
      Rank rank = {important ? 1.0 : 0.0,
                   urgent ? level(card.benefit) : 0.0,
                   -static_cast<double>(progress[0]),
                   -static_cast<double>(progress[1]),
                   -static_cast<double>(progress[2]),
                   -static_cast<double>(held.discard)};
      // The card's own rank follows the swap's criteria and so decides only when they tie; the
      // held talent's value comes last, favouring the loss of the lesser one.
      rank.insert(rank.end(), card.rank.begin(), card.rank.end());
      rank.push_back(-held.value);
      // The swap points into the caller's vector, which must outlive it and stay unchanged.
      if (!best || outranks(rank, best->rank)) best = Swap{important, &card, held.uid, std::move(rank)};
    }
  }
  return best;
}

DrawPlanner::Rank DrawPlanner::card_rank(const Card& card, bool opening, bool open_slot) const {
  Benefit benefit = card.benefit;
  // Only the local copy is changed. The card keeps its appraised benefit, which the shelves and
  // the thresholds for choosing read.
  if (open_slot && benefit < Benefit::DRAW && card.value >= LARGE_GAIN) benefit = Benefit::IMMEDIATE_POWER;
  if (card.recipe[2] <= NEAR_DISTANCE) benefit = std::max(benefit, Benefit::NEAR_RECIPE);
  const ContentDefinition& definition = *card.definition;
  const bool first_pick = !opening && std::any_of(first_pick_tags_.begin(), first_pick_tags_.end(),
                                                  [&](Id tag) { return has_tag(definition, tag); });
  // Earlier elements weigh more. Recipe distance and large-power value are filled in only for
  // their own benefit and are 0.0 otherwise, so they separate cards of that benefit alone: a
  // distance of 2 gives -2 and beats -3.
  return {
      level(benefit),
      benefit == Benefit::NEAR_RECIPE ? -static_cast<double>(card.recipe[2]) : 0.0,
      benefit == Benefit::LARGE_POWER ? card.value : 0.0,
      static_cast<double>(card.draws),
      card.future_draws ? 1.0 : 0.0,
      card.xp,
      card.xp_rate,
      card.value,
      has_tag(definition, ROTATION) ? 0.0 : 1.0,
      -static_cast<double>(card.recipe[0]),
      -static_cast<double>(card.recipe[1]),
      static_cast<double>(card.growth_fit),
      static_cast<double>(definition.quality),
      first_pick ? 1.0 : 0.0,
      has_tag(definition, ECHO) ? 0.0 : 1.0,
      static_cast<double>(opening ? card.opening_tag : tag_depth(definition)),
      static_cast<double>(opening ? tag_depth(definition) : focus_depth(definition)),
  };
}

// The first matching tag in table order counts, not the sum: a card with both travel and trade
// scores 3, not 4.
int64_t DrawPlanner::opening_tag_score(const ContentDefinition& definition) {
  int64_t score = static_cast<int64_t>(std::size(OPENING_TAGS));
  for (Id tag : OPENING_TAGS) {
    if (has_tag(definition, tag)) return score;
    --score;
  }
  return 0;
}

// The added 1 lets a focus tag the build does not have yet score above no focus tag at all. With
// counts of 3 and 1 for two matching tags the result is 4, the deeper one.
int64_t DrawPlanner::focus_depth(const ContentDefinition& definition) const {
  int64_t depth = 0;
  for (Id tag : FOCUS_TAGS)
    if (has_tag(definition, tag)) depth = std::max(depth, 1 + build_->tag_counts.get(tag));
  return depth;
}

// The order of the tests matters: a component stays a component even when its draws are spent.
DrawPlanner::Discard DrawPlanner::discard_class(const Card& owned) const {
  if (owned.definition->id == COLLECTOR) return Discard::EXPERIENCE;
  if (is_component(owned.definition->id)) return Discard::COMPONENT;
  if (owned.had_draws && !owned.future_draws) return Discard::SPENT_DRAW;
  if (owned.benefit == Benefit::BASE || owned.benefit == Benefit::LARGE_POWER) return Discard::BASE;
  if (owned.benefit == Benefit::EXPERIENCE) return Discard::EXPERIENCE;
  return Discard::OTHER;
}

// The flat margin governs below a value of 40, the ratio above it: replacing 20 takes at least 30,
// replacing 80 at least 100.
bool DrawPlanner::clear_upgrade(const Card& card, const Card& owned) {
  return card.value > owned.value && card.value >= std::max(owned.value * 1.25, owned.value + 10.0);
}

}  // namespace wf
