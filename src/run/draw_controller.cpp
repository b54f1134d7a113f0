/*
 * Offers the player talents in rounds of candidates, with the whole round kept in
 * engine.state.draw. Effects add chances, requests and search guarantees there; settle or
 * open_draw then spends a chance, and generate fills the candidates, which the player takes,
 * refreshes or puts away. Questions about the pool go through offered, which joins a cache of
 * drawable talents per registry with the refusals of the run. select turns the pick into effects
 * for the engine and asks for the next round. Picks come from the engine's generator, or from a
 * seeded one when a sequence seed is set.
 */
#include "run/draw_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "battle/loadout_controller.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "model/records/build_snapshot.h"
#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/digest.h"
#include "platform/printf_format.h"
#include "platform/rng.h"
#include "platform/value.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

using Kind = RuleEffect::Kind;

using names::PLAYER;

Array id_array(const std::vector<Id>& ids) {
  return Array(ids.begin(), ids.end());
}

bool has_tag(const ContentDefinition& definition, Id tag) {
  return std::find(definition.tags.begin(), definition.tags.end(), tag) != definition.tags.end();
}

bool occupies_slot(const ContentDefinition* definition) {
  return definition && definition->kind == ContentDefinition::Kind::TALENT &&
         definition->occupies_talent_slot;
}

// A reselectable talent passes whatever the history holds.
bool selected_before(const GameEngine& engine, const ContentDefinition& talent) {
  return !talent.reselectable && engine.state.history.selected_talents.contains(talent.id);
}

bool owned_by_player(const GameEngine& engine, Id id) {
  const auto build = engine.build(PLAYER);
  return build && build->has(id);
}

// Takes lower-case digits only: '7' gives 7 and 'c' gives 12, while 'C' would give -20.
int nibble(char c) {
  return c <= '9' ? c - '0' : c - 'a' + 10;
}

using Talents = std::vector<const ContentDefinition*>;

const CharacterDefinition* character_of(const GameEngine& engine) {
  return engine.registry.find_as<CharacterDefinition>(engine.state.character_id);
}

// The talents of a registry a draw may ever offer, in registry order: the
// drawable ones of a quality draws reach, and of a tag those carrying it,
// gathered on first request. Searches ask on every step, so they are kept per
// registry, by its serial.
class Drawable {
 public:
  explicit Drawable(const ContentRegistry& registry) : registry_serial(registry.serial.value()) {
    for (const ContentDefinition* talent : registry.by_kind(ContentDefinition::Kind::TALENT))
      if (drawable_at_all(*talent)) all_.push_back(talent);
    sorted_by_id = std::is_sorted(all_.begin(), all_.end(), by_id);
    // A position is the index in the list of every drawable talent, which lets offered pass its
    // loop index as the position.
    for (size_t i = 0; i < all_.size(); ++i) positions_.emplace(all_[i]->id, i);
  }
  static constexpr size_t NOWHERE = SIZE_MAX;
  size_t size() const { return all_.size(); }
  // In the list of every one; NOWHERE for a talent no draw offers.
  size_t position(Id id) const {
    const auto found = positions_.find(id);
    return found == positions_.end() ? NOWHERE : found->second;
  }
  static bool by_id(const ContentDefinition* a, const ContentDefinition* b) { return a->id < b->id; }
  static bool drawable_at_all(const ContentDefinition& talent) {
    return talent.drawable && talent.quality <= ContentDefinition::Quality::SSR;
  }
  // Every one for an empty tag.
  const std::vector<const ContentDefinition*>& carrying(Id tag) {
    if (tag.empty()) return all_;
    for (const auto& [kept, talents] : by_tag_)
      if (kept == tag) return talents;
    std::vector<const ContentDefinition*> talents;
    for (const ContentDefinition* talent : all_)
      if (has_tag(*talent, tag)) talents.push_back(talent);
    // Adding another tag may move the lists already kept, so a returned reference holds only until
    // carrying is asked for a new tag. offered asks for a single tag per call.
    return by_tag_.emplace_back(tag, std::move(talents)).second;
  }

  const uint64_t registry_serial;
  // Whether they are in id order, and with them every pool drawn from them
  // (the registry lists by id, so they are).
  bool sorted_by_id = false;

 private:
  // The definitions belong to the registry; the lists here only point at them.
  std::vector<const ContentDefinition*> all_;
  std::unordered_map<Id, size_t> positions_;
  std::vector<std::pair<Id, std::vector<const ContentDefinition*>>> by_tag_;
};

// Each thread keeps up to four registries' lists and replaces them in turn, so a fifth registry
// takes the place of the first. Being per thread, the lists that carrying adds need no lock, and
// the shared pointer keeps a caller's lists alive when their place in the array is taken.
std::shared_ptr<Drawable> drawable_of(const ContentRegistry& registry) {
  thread_local std::array<std::shared_ptr<Drawable>, 4> kept;
  thread_local size_t next = 0;
  for (const auto& entry : kept)
    if (entry && entry->registry_serial == registry.serial.value()) return entry;
  kept[next] = std::make_shared<Drawable>(registry);
  const auto& made = kept[next];
  next = (next + 1) % kept.size();
  return made;
}

// can_draw_talent is handed an instance in either case, so a character of which the player owns no
// instance is asked with this blank one.
const ContentInstance& none() {
  static const ContentInstance no_instance;
  return no_instance;
}

// What the pool asks of the run, gathered once and asked of every talent:
// lookups by text per talent would cost the most of a draw. Asked of a few,
// the held and selected ids are walked; asked of every drawable talent, they
// are marked once by the talents' positions.
class Offerable {
 public:
  // every: given when every talent of it is asked, each by its position.
  Offerable(const GameEngine& engine, const Drawable* every)
      : state_(engine.state),
        character_(character_of(engine)),
        character_instance_(character_ ? state_.find_owned(PLAYER, character_->id) : nullptr) {
    // An id may stand in this list twice, once as dormant and once from the build; that does no
    // harm, since the list is only searched or turned into marks.
    held_ = state_.dormant_definitions(PLAYER);
    if (const auto build = engine.build(PLAYER))
      for (const auto& [id, count] : build->id_counts) held_.push_back(id);
    for (const auto& [key, flag] : state_.history.selected_talents)
      selected_.push_back(key.is_string() ? key.as_id() : Id(key.text()));
    if (!every) return;
    // One byte per talent with a bit for each list: a talent both held and selected ends at 3. Ids
    // that no draw offers have no position and leave no mark.
    marks_.assign(every->size(), 0);
    for (Id id : held_)
      if (const size_t at = every->position(id); at != Drawable::NOWHERE) marks_[at] |= HELD;
    for (Id id : selected_)
      if (const size_t at = every->position(id); at != Drawable::NOWHERE) marks_[at] |= SELECTED;
  }

  // position: the talent's in the Drawable given, else Drawable::NOWHERE.
  bool operator()(const ContentDefinition& talent, bool search_sources_only,
                  size_t position = Drawable::NOWHERE) const {
    if (search_sources_only && !(talent.is_search_source && talent.search_enabled)) return false;
    if (marked(position, HELD, held_, talent.id)) return false;  // owned by the build, or dormant
    // With a character its definition decides; without one, only the talents exclusive to a
    // character are refused.
    if (character_ ? !character_->can_draw_talent(talent, character_instance_ ? *character_instance_ : none())
                   : talent.character_exclusive)
      return false;
    // Being reselectable lifts only this refusal: such a talent is still refused above while it is
    // held.
    if (!talent.reselectable && marked(position, SELECTED, selected_, talent.id)) return false;
    // A limit of 0 means no limit. With a limit of 2, a talent acquired twice is refused, and one
    // with no count on record passes.
    if (talent.acquisition_limit > 0) {
      const Value* count = state_.history.acquisitions.find(talent.id);
      if (count && count->is_int() && count->as_int() >= talent.acquisition_limit) return false;
    }
    return true;
  }

 private:
  static constexpr uint8_t HELD = 1, SELECTED = 2;
  bool marked(size_t position, uint8_t mark, const std::vector<Id>& ids, Id id) const {
    // marks_ is filled only when the constructor was given a Drawable, so without one every call
    // has to leave the position at NOWHERE.
    if (position != Drawable::NOWHERE) return marks_[position] & mark;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  const GameState& state_;
  const CharacterDefinition* character_;
  const InstanceRef character_instance_;
  // Read once in the constructor: later changes to the build or the history are not seen, so an
  // Offerable serves one pool and is not kept.
  std::vector<Id> held_, selected_;
  std::vector<uint8_t> marks_;  // by position, when every talent is asked
};

// The same from every talent of the registry, which the verified mode holds
// the kept ones to.
Talents walked_pool(const GameEngine& engine, bool search_sources_only, Id tag) {
  // Given no Drawable, it searches the ids themselves, so the comparison in offered also tests the
  // marks and positions.
  const Offerable offerable(engine, nullptr);
  Talents talents;
  for (const ContentDefinition* talent : engine.registry.by_kind(ContentDefinition::Kind::TALENT))
    if (Drawable::drawable_at_all(*talent) && (tag.empty() || has_tag(*talent, tag)) &&
        offerable(*talent, search_sources_only))
      talents.push_back(talent);
  return talents;
}

// The pool from the kept drawable talents; only its first when first_only.
Talents offered(const GameEngine& engine, bool search_sources_only, Id tag, bool first_only) {
  // Held for the whole call, since drawn_from refers to a list inside it.
  const std::shared_ptr<Drawable> drawable = drawable_of(engine.registry);
  const Talents& drawn_from = drawable->carrying(tag);
  // Every drawable talent is asked by position; of a tag's or for the first, a few by id.
  const bool every = tag.empty() && !first_only;
  const Offerable offerable(engine, every ? drawable.get() : nullptr);
  Talents talents;
  for (size_t i = 0; i < drawn_from.size(); ++i) {
    if (!offerable(*drawn_from[i], search_sources_only, every ? i : Drawable::NOWHERE)) continue;
    talents.push_back(drawn_from[i]);
    if (first_only) break;
  }
  if (GameState::verify_holdings) {
    const Talents walked = walked_pool(engine, search_sources_only, tag);
    // A search for the first talent stops early, so only emptiness and the first talent can be
    // compared; a full pool has to match in order as well.
    WF_CHECK(first_only ? talents.empty() == walked.empty() && (walked.empty() || talents[0] == walked[0])
                        : talents == walked,
             "The kept drawable talents differ from the registry's");
  }
  return talents;
}

// Takes one talent out of the remaining ones and appends its id.
void take(Talents& remaining, size_t index, std::vector<Id>& candidates) {
  candidates.push_back(remaining[index]->id);
  // The rest keep their order. Picks go by index and generate corrects its kept places by one, so
  // filling the gap with the last talent would change seeded rounds and spoil those places.
  remaining.erase(remaining.begin() + static_cast<ptrdiff_t>(index));
}

void publish_opened(GameEngine& engine, bool first_regular) {
  engine.publish(std::make_shared<GameFact>(
      GameFact::DRAW_OPENED,
      Dict{{"candidates", id_array(engine.state.draw.candidates)}, {"first_regular", first_regular}}));
}

// Fills the candidates of a new round or a refresh; the pool is not empty.
void generate(GameEngine& engine) {
  DrawState& draw = engine.state.draw;
  // An opening draw offers search sources only; a regular round offers the whole pool.
  Talents remaining = offered(engine, draw.opening, Id(), false);
  WF_CHECK(!remaining.empty(), "Cannot generate candidates from an exhausted pool");
  Rng seeded;
  Rng* rng = &engine.rng;
  // With a seed, each round and each refresh gets a generator of its own from the next position,
  // so its picks do not depend on how many rolls the run has made elsewhere.
  if (!draw.sequence_seed.empty()) {
    seeded.seed(DrawController::sequence_generator_seed(draw.sequence_seed, draw.sequence_position));
    ++draw.sequence_position;
    // The registry lists by id already; the sort keeps the sequence whatever it does.
    const bool sorted = drawable_of(engine.registry)->sorted_by_id;
    WF_CHECK(!GameState::verify_holdings || !sorted ||
                 std::is_sorted(remaining.begin(), remaining.end(), Drawable::by_id),
             "A pool of talents kept sorted is not");
    if (!sorted) std::sort(remaining.begin(), remaining.end(), Drawable::by_id);
    rng = &seeded;
  }
  const size_t count = static_cast<size_t>(DrawController::candidate_count(engine));
  draw.candidates.clear();
  draw.suspended = false;
  if (draw.opening && !draw.opening_talent.empty()) {
    auto found = std::find_if(remaining.begin(), remaining.end(), [&](const ContentDefinition* talent) {
      return talent->id == draw.opening_talent;
    });
    WF_CHECK(found != remaining.end(), "Configured opening talent must be available");
    take(remaining, static_cast<size_t>(found - remaining.begin()), draw.candidates);
    // Used once: the talent takes the first place of this round, and a refresh of the same opening
    // fills all its places from the pool.
    draw.opening_talent = Id();
  }
  // Taken out whole, so this generation uses up every guarantee, even those that find no place or
  // no talent. The clear after it is needed because a moved-from vector is not promised to be
  // empty.
  const std::vector<Id> guarantees = std::move(draw.guarantees);
  draw.guarantees.clear();
  // Guarantees mostly repeat one tag: its talents are found once, and their
  // places follow each take.
  auto carrying = [&remaining](Id tag) {
    std::vector<size_t> tagged;
    for (size_t i = 0; i < remaining.size(); ++i)
      if (has_tag(*remaining[i], tag)) tagged.push_back(i);
    return tagged;
  };
  std::optional<Id> tagged_for;
  std::vector<size_t> tagged;
  for (Id tag : guarantees) {
    if (draw.candidates.size() >= count) break;
    // Gathered again whenever the tag changes. For the tags A, B, A that is three times, because
    // the take for B may have moved the places found for A.
    if (tagged_for != tag) tagged = carrying(tag);
    tagged_for = tag;
    WF_CHECK(!GameState::verify_holdings || tagged == carrying(tag),
             "The kept places of the talents carrying %s differ from the pool's", tag.str());
    // A guarantee that no remaining talent can meet is dropped, and its place goes to the open
    // picks below.
    if (tagged.empty()) continue;
    const size_t pick = rng->random_index(tagged.size());
    const size_t taken = tagged[pick];
    take(remaining, taken, draw.candidates);
    // The places follow the shortened pool. With places 2, 5 and 9 and the talent at 5 taken, 5
    // leaves the list, 9 becomes 8 and 2 stays.
    tagged.erase(tagged.begin() + static_cast<ptrdiff_t>(pick));
    for (size_t& place : tagged)
      if (place > taken) --place;
  }
  // take removes each pick, so no talent is offered twice in a round, and a pool smaller than the
  // count simply gives fewer candidates.
  while (draw.candidates.size() < count && !remaining.empty())
    take(remaining, rng->random_index(remaining.size()), draw.candidates);
  bool first_regular = false;
  // The flag stays up once set, so only the first regular round reports first_regular, and its
  // refreshes do not.
  if (!draw.opening && !draw.opened_regular_draw) {
    draw.opened_regular_draw = true;
    first_regular = true;
  }
  publish_opened(engine, first_regular);
}

// Callers must have made sure of a chance and of a talent to offer: the count is lowered without a
// test, and generate fails its check on an empty pool.
void begin_round(GameEngine& engine) {
  DrawState& draw = engine.state.draw;
  draw.chances -= 1;
  draw.round_spent = 1;
  generate(engine);
}

// Ends only what belongs to the round. Chances, requests, guarantees and the sequence position
// outlast it.
void close_round(DrawState& draw) {
  draw.candidates.clear();
  draw.suspended = false;
  draw.opening = false;
  draw.required = false;
  draw.round_spent = 0;
  draw.free_refreshes = 0;
}

// regular_pool: the size of the regular pool, which serves every round but an opening draw.
bool can_refresh(const GameEngine& engine, size_t regular_pool) {
  const DrawState& draw = engine.state.draw;
  if (!DrawController::usable(engine) || draw.candidates.empty() || DrawController::fixed_opening(engine) ||
      draw.chances < DrawController::refresh_cost(draw))
    return false;
  // regular_pool says nothing of an opening draw, which refills from search sources alone and is
  // therefore asked separately.
  return draw.opening ? DrawController::any_offered(engine, true) : regular_pool > 0;
}

}  // namespace

std::vector<Id> DrawController::pool(const GameEngine& engine, bool search_sources_only, Id tag) {
  std::vector<Id> ids;
  for (const ContentDefinition* talent : offered(engine, search_sources_only, tag, false))
    ids.push_back(talent->id);
  return ids;
}

bool DrawController::any_offered(const GameEngine& engine, bool search_sources_only, Id tag) {
  // Stops at the first talent that passes, so it costs less than pool when only a yes or no is
  // wanted.
  return !offered(engine, search_sources_only, tag, true).empty();
}

bool DrawController::unlimited_talents(const GameEngine& engine) {
  static const Id UNLIMITED("unlimited_talents");
  return engine.state.player().stats.value(UNLIMITED) > 0;
}

bool DrawController::needs_replacement(const GameEngine& engine, Id talent) {
  // An id the registry does not know occupies no slot, so it needs no replacement either.
  if (!occupies_slot(engine.registry.find(talent)) || unlimited_talents(engine)) return false;
  static const Id SLOTS("talent_slots");
  // Only whole slots count: with a stat of 24.9, the 24th talent held fills the last one.
  const double slots = std::trunc(engine.state.player().stats.value(SLOTS));
  return static_cast<double>(LoadoutController::talent_count(engine)) >= slots;
}

int64_t DrawController::candidate_count(const GameEngine& engine) {
  // Interned once: every search step asks.
  static const Id CANDIDATES("draw_candidate_count");
  const double count = std::floor(engine.state.player().stats.value(CANDIDATES));
  // Never below one: a stat of 0.5 is floored to 0 and still gives one candidate, otherwise a
  // round could spend a chance and show nothing.
  return std::max<int64_t>(1, Numeric::whole(count));
}

// Tells only whether the run leaves room for a draw; chances, candidates and the pool are tested
// by each caller.
bool DrawController::usable(const GameEngine& engine) {
  const GameState& state = engine.state;
  return state.pending_battle.empty() && !state.battle.is_active() && state.player().alive &&
         !RewardController::has_pending(engine);
}

// The candidates of such a round are the character's own list rather than a roll, which is why
// callers refuse to refresh it.
bool DrawController::fixed_opening(const GameEngine& engine) {
  const CharacterDefinition* character = character_of(engine);
  return engine.state.draw.opening && character && !character->opening_talents.empty();
}

// Hashes the seed and position as text, such as "a/3", and reads the first eight bytes of the
// digest with the lowest first: bytes 01 02 followed by six zeros give 513. Any change to the text
// or the byte order changes every seeded sequence.
int64_t DrawController::sequence_generator_seed(const std::string& seed, int64_t position) {
  const std::string hex = sha256_hex(wf::printf_format("%s/%d", seed, position));
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | static_cast<uint64_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
  return static_cast<int64_t>(value);
}

void DrawController::start_opening_draw(GameEngine& engine, bool required) {
  DrawState& draw = engine.state.draw;
  const CharacterDefinition* character = character_of(engine);
  if (character && !character->opening_talents.empty()) {
    // A later opening draw (from an event) may find every listed talent taken:
    // shown anyway, the round could be neither taken, refreshed nor put away.
    const bool any_takeable =
        std::any_of(character->opening_talents.begin(), character->opening_talents.end(), [&](Id id) {
          const ContentDefinition* talent = engine.registry.find(id);
          return talent && !owned_by_player(engine, id) && !selected_before(engine, *talent);
        });
    if (!any_takeable) return;
    draw.opening = true;
    // Set whatever the caller asked for, so a round from the character's list cannot be suspended.
    draw.required = true;
    draw.suspended = false;
    // The list is shown whole, taken talents included; select answers EXISTS for those.
    draw.candidates = character->opening_talents;
    publish_opened(engine, false);
    return;
  }
  // With no search source to offer, the opening is skipped without a word, as generate would fail
  // its check on the empty pool.
  if (!any_offered(engine, true)) return;
  draw.opening = true;
  draw.required = required;
  draw.free_refreshes = OPENING_FREE_REFRESHES;
  // Called directly rather than through begin_round, so an opening costs no chance.
  generate(engine);
}

Err DrawController::open_draw(GameEngine& engine) {
  DrawState& draw = engine.state.draw;
  if (!usable(engine)) return Err::UNAVAILABLE;
  // A round already under way is only brought back: this path needs no chance and leaves the
  // candidates as they are.
  if (!draw.candidates.empty()) {
    if (Err code = engine.start_command(Id("draw")); code != Err::OK) return code;
    draw.suspended = false;
    return Err::OK;
  }
  if (draw.chances < 1) return Err::NOT_ENOUGH;
  if (!any_offered(engine)) return Err::NOT_FOUND;
  if (Err code = engine.start_command(Id("draw")); code != Err::OK) return code;
  // As a task, so that a broken content check fails the run rather than the caller.
  engine.push_task([&engine] { begin_round(engine); });
  return Err::OK;
}

Err DrawController::refresh(GameEngine& engine) {
  DrawState& draw = engine.state.draw;
  if (draw.candidates.empty() || !usable(engine) || fixed_opening(engine)) return Err::UNAVAILABLE;
  if (!any_offered(engine, draw.opening)) return Err::NOT_FOUND;
  const int64_t cost = refresh_cost(draw);
  if (draw.chances < cost) return Err::NOT_ENOUGH;
  if (Err code = engine.start_command(Id("refresh")); code != Err::OK) return code;
  // The cost tested above travels with the task, so the chances taken and the amount the fact
  // reports are the same number.
  engine.push_task([&engine, cost] {
    DrawState& shown = engine.state.draw;
    shown.chances -= cost;
    // A cost of 0 means that a free refresh pays for it instead.
    if (cost == 0) shown.free_refreshes -= 1;
    // Rolls a full new set of candidates and uses up any guarantees gathered since the round was
    // opened.
    generate(engine);
    engine.publish(std::make_shared<GameFact>(GameFact::DRAW_REFRESHED, Dict{{"spent", cost}}));
  });
  return Err::OK;
}

Err DrawController::select(GameEngine& engine, int64_t index, const std::string& replace_uid) {
  DrawState& draw = engine.state.draw;
  if (!usable(engine)) return Err::UNAVAILABLE;
  if (index < 0 || index >= static_cast<int64_t>(draw.candidates.size())) return Err::INVALID_PARAMETER;
  const Id id = draw.candidates[static_cast<size_t>(index)];
  const ContentDefinition* talent = engine.registry.find(id);
  if (!talent) return Err::INVALID_DATA;  // a load checks its candidates; a forged state may not
  // A candidate may have been gained some other way since it was offered, or come from a
  // character's list that is shown whole.
  if (owned_by_player(engine, id) || selected_before(engine, *talent)) return Err::EXISTS;
  // A replacement that is named is checked even when a slot is free, and it is then removed all
  // the same.
  if (!replace_uid.empty()) {
    const InstanceRef replaced = engine.state.find_instance(replace_uid);
    const ContentDefinition* definition = replaced ? engine.registry.find(replaced->definition_id) : nullptr;
    if (!definition || !replaced->owned_by(PLAYER) || definition->kind != ContentDefinition::Kind::TALENT)
      return Err::INVALID_PARAMETER;
    if (definition->removal_policy != ContentDefinition::RemovalPolicy::UNRESTRICTED) return Err::UNAVAILABLE;
  } else if (needs_replacement(engine, id)) {
    return Err::NO_ROOM;
  }

  EffectList effects;
  // The removal is listed ahead of the acquisition, so the old talent gives up its place first,
  // and the fact about the choice comes last.
  if (!replace_uid.empty()) effects.push_back(RuleEffect::remove(replace_uid));
  effects.push_back(RuleEffect::acquire(id));
  effects.push_back(RuleEffect::publish(std::make_shared<GameFact>(
      GameFact::TALENT_SELECTED, Dict{{"id", id},
                                      {"actor_id", PLAYER},
                                      {"tags", id_array(talent->tags)},
                                      {"quality", static_cast<int64_t>(talent->quality)},
                                      {"is_search_source", talent->is_search_source},
                                      {"spent", draw.round_spent}})));
  // The effects are built before this, while round_spent still holds the cost that close_round
  // resets. The draw changes only once the engine has accepted them, so a refused pick leaves the
  // candidates standing.
  if (Err code = engine.begin(effects, Id("select")); code != Err::OK) return code;
  engine.state.history.selected_talents.set(id, true);
  close_round(draw);
  // Asks settle for the next round, which opens if a chance is left. Requests already waiting are
  // kept: 3 stays 3 and 0 becomes 1.
  draw.requests = std::max<int64_t>(draw.requests, 1);
  return Err::OK;
}

Err DrawController::suspend(GameEngine& engine) {
  DrawState& draw = engine.state.draw;
  // A required round has to be answered. Any other keeps its candidates while suspended, and
  // open_draw shows them again.
  if (draw.candidates.empty() || draw.required || draw.suspended) return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("suspend_draw")); code != Err::OK) return code;
  draw.suspended = true;
  return Err::OK;
}

namespace {

void roll_search(GameEngine& engine, const EffectRef& effect) {
  DrawState& draw = engine.state.draw;
  const int64_t count = DrawController::candidate_count(engine);
  // More guarantees than candidates could not be honoured, so the search ends here before it
  // rolls. The recorded misses stay as they are, and the repeats still left in the effect are
  // dropped.
  if (static_cast<int64_t>(draw.guarantees.size()) >= count) return;
  const Id tag = effect->definition_id;
  if (!DrawController::any_offered(engine, false, tag)) return;
  // Interned once: a search runs on every step of some builds.
  static const Id FAILURES("failures"), BASE("base"), NEXT("next"), TAG("tag"), PROBABILITY("probability"),
      KEY("key"), INCREMENT("failure_increment"), SOURCE("source_definition_id");
  // Misses are counted for each source and entry, so two sources searching for the same tag do not
  // share them.
  const std::string key = effect->source_uid + "/" + effect->entry_key.str();
  int64_t failures = 0;
  if (const Value* record = draw.prd.find(key)) failures = record->as_dict().at(FAILURES).as_int();
  const double base = effect->amount;
  const Value* parameter = effect->parameters.find(INCREMENT);
  // Without an increment of its own, each miss adds the base chance once more.
  const double increment = parameter && parameter->is_number() ? parameter->as_real() : base;
  auto chance = [&](int64_t misses) {
    // With a base of 0.1 and no increment given, the chance is 0.1 at first, 0.3 after two misses
    // and 1 after nine.
    return std::clamp(Numeric::sum(base, Numeric::product(increment, static_cast<double>(misses))), 0.0, 1.0);
  };
  const double probability = chance(failures);
  const bool success = engine.roll(probability);
  const int64_t now_failed = success ? 0 : failures + 1;
  // A success starts the count again from 0. Of this record only the failures are read back by the
  // next roll.
  draw.prd.set(key, Dict{{FAILURES, now_failed}, {BASE, base}, {NEXT, chance(now_failed)}, {TAG, tag}});
  // The effect carries its own repeats: a count of 3 falls to 2 and then to 1, which makes three
  // rolls. When neither the base nor the increment is above 0, no later roll could do better, so
  // the repeats are dropped.
  if (effect->count > 1 && (base > 0 || increment > 0)) {
    effect->count -= 1;
    engine.push_task([&engine, effect] { DrawController::search(engine, effect); });
  }
  Dict data{{TAG, tag}, {PROBABILITY, probability}, {KEY, effect->entry_key}};
  if (!success) {
    engine.publish(std::make_shared<GameFact>(GameFact::SEARCH_FAILED, std::move(data)), effect);
    return;
  }
  if (static_cast<int64_t>(draw.guarantees.size()) < count) draw.guarantees.push_back(tag);
  // The source may have left the run by now; the fact then carries an empty definition id.
  const InstanceRef source =
      effect->source_uid.empty() ? nullptr : engine.state.find_instance(effect->source_uid);
  data.append(SOURCE, source ? source->definition_id : Id());
  engine.publish(std::make_shared<GameFact>(GameFact::SEARCH_SUCCEEDED, std::move(data)), effect);
}

}  // namespace

void DrawController::search(GameEngine& engine, const EffectRef& effect) {
  roll_search(engine, effect);
  // A search writes only the draw's records and the generator, which no
  // rebuild reads: a rest noted before it holds.
  engine.keep_rest();
}

bool DrawController::settle(GameEngine& engine) {
  DrawState& draw = engine.state.draw;
  if (!usable(engine) || draw.requests <= 0) return false;
  // A round already on the table answers every waiting request: it is shown again if it was
  // suspended, and no second round is put over it.
  if (!draw.candidates.empty()) {
    draw.requests = 0;
    draw.suspended = false;
    return true;
  }
  // Requests that cannot be met are dropped rather than saved, so a later round needs a new one,
  // such as the one a gain of chances makes.
  if (draw.chances < 1 || !any_offered(engine)) {
    draw.requests = 0;
    return false;
  }
  draw.requests -= 1;
  begin_round(engine);
  return true;
}

void DrawController::apply(GameEngine& engine, const EffectRef& effect) {
  DrawState& draw = engine.state.draw;
  switch (effect->kind) {
    case Kind::DRAW_CHANCES:
      // Content may take more chances than are held: none are left then.
      draw.chances = std::max<int64_t>(0, draw.chances + effect->count);
      // Only a gain asks for a round. Two chances gained still make one request, because select
      // asks again after each pick.
      if (effect->count > 0) draw.requests = std::max<int64_t>(draw.requests, 1);
      // No rebuild reads the draw: a rest noted before holds.
      return engine.keep_rest();
    case Kind::DRAW_REQUEST:
      // A negative count would cancel requests made by others, so it is passed over.
      if (effect->count < 0)
        return engine.pass_over(wf::printf_format("A draw request asks for %d rounds", effect->count));
      draw.requests += effect->count;
      return engine.keep_rest();
    case Kind::SEARCH:
      search(engine, effect);
      return;
    case Kind::INVOKE_SEARCH: {
      const InstanceRef instance = engine.state.find_owned(effect->actor_id, effect->definition_id);
      // Not owning the source is an ordinary case and is passed over, while an owned one that is
      // no search source fails the check below.
      if (!instance)
        return engine.pass_over(wf::printf_format("%s does not own the search source %s",
                                                  effect->actor_id.str(), effect->definition_id.str()));
      const ContentDefinition* definition = engine.registry.find(effect->definition_id);
      WF_CHECK(definition && definition->is_search_source, "Not a search source: %s",
               effect->definition_id.str());
      EffectList effects = definition->perform_search(engine.context(*instance));
      // The effects start from the instance's uid, since roll_search counts its misses by the uid
      // of the source.
      GameEngine::assign_origin(effects, instance->uid, effect->actor_id, effect->ancestry);
      engine.enqueue(effects);
      return;
    }
    default:
      WF_CHECK(false, "Not a draw effect: %s", RuleEffect::kind_name(effect->kind));
  }
}

Dict DrawController::view(GameEngine& engine) {
  const DrawState& draw = engine.state.draw;
  Dict view = draw.to_record().as_dict();
  Array replacement;
  for (Id id : draw.candidates) replacement.push_back(needs_replacement(engine, id));
  // The pool is gathered once, and its size answers the count, can_open and can_refresh.
  const size_t available = pool(engine).size();
  view.append("replacement_required", std::move(replacement));
  view.append("available_count", static_cast<int64_t>(available));
  view.append("blocks_play", draw.blocks_play());
  // Follows the tests of open_draw: a round under way can be shown without a chance, and a new one
  // needs both a chance and a talent.
  view.append("can_open",
              usable(engine) && (!draw.candidates.empty() || (draw.chances >= 1 && available > 0)));
  view.append("can_refresh", can_refresh(engine, available));
  return view;
}

void register_draw_rules(EngineRules& rules) {
  // All four kinds share one handler that tells them apart itself, so a kind added here needs a
  // case in apply, or it ends in the failing default.
  for (Kind kind : {Kind::DRAW_CHANCES, Kind::DRAW_REQUEST, Kind::SEARCH, Kind::INVOKE_SEARCH})
    rules.dispatch.set(kind, DrawController::apply);
  rules.settle_chain.set(SettleChain::Step::DRAW, DrawController::settle);
}

}  // namespace wf
