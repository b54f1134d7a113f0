#include "engine/action_grant_sync.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_set>

#include "content/kit/names.h"
#include "engine/active_source.h"
#include "engine/game_engine.h"
#include "model/contexts/content_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "platform/check.h"
#include "platform/contains.h"

namespace wf {
namespace {

using names::PLAYER;

using Grants = std::vector<std::pair<Id, std::vector<std::string>>>;  // in order of first grant

void grant(Grants& grants, Id action, const std::string& uid) {
  auto entry = std::find_if(grants.begin(), grants.end(), [&](const auto& e) { return e.first == action; });
  if (entry == grants.end()) {
    grants.push_back({action, {uid}});
  } else if (entry->second.back() != uid) {  // a source counts once per action
    entry->second.push_back(uid);
  }
}

// Removes the loose instances and their actions from the actor's lists; true
// when there were any.
bool remove_loose(GameState& state, ActorState& actor, bool player,
                  const std::unordered_set<const ContentInstance*>& loose, const std::vector<Id>& actions) {
  if (loose.empty()) return false;
  std::vector<InstanceRef> gone;
  std::erase_if(state.instances.edit(), [&](const InstanceRef& instance) {
    if (!loose.contains(instance.get())) return false;
    gone.push_back(instance);
    return true;
  });
  for (const InstanceRef& instance : gone) state.note_removed(instance);
  auto is_loose = [&](Id id) { return contains(actions, id); };
  if (player) {
    std::erase_if(state.loadout, is_loose);
  } else {
    std::erase_if(actor.actions, is_loose);
    std::erase_if(actor.passive_actions, is_loose);
  }
  return true;
}

}  // namespace

ActionGrantSync::Pass* ActionGrantSync::pass(Id actor_id) {
  auto entry =
      std::find_if(pass_.begin(), pass_.end(), [&](const Pass& p) { return p.actor_id == actor_id; });
  return entry == pass_.end() ? nullptr : &*entry;
}

const BuildInputs* ActionGrantSync::checked(Id actor_id) const {
  for (const auto& [id, at] : checked_)
    if (id == actor_id) return &captured_[at].second;
  return nullptr;
}

// What the status may do to grants; false for one with a grant hook, or one
// that may suspend a source when an owned source grants.
bool ActionGrantSync::status_of(const ContentRegistry& registry, const ContentInstance& status,
                                bool owned_grants, Status& out) {
  const ContentDefinition* definition = registry.find(status.definition_id);
  out = {.serial = status.serial.value(), .grants = false, .suspends = false};
  if (!definition) return true;  // no source
  out.grants = !definition->granted_actions.empty();
  out.suspends = definition->overrides_suspension();
  return !definition->overrides_action_grants() && !(owned_grants && out.suspends);
}

bool ActionGrantSync::leaves_grants(const ContentRegistry& registry, const ContentInstance& status) {
  Status seen;
  // Taken as though an owned source granted, a status that may suspend one does not leave them.
  return status_of(registry, status, true, seen) && !seen.grants;
}

std::vector<bool> ActionGrantSync::permanence(const OwnedSources& owned) {
  std::vector<bool> made;
  made.reserve(owned.actions.size());
  for (const OwnedSources::Action& action : owned.actions) made.push_back(action.instance->permanent_action);
  return made;
}

// The serials of the statuses that grant, compared in order.
bool ActionGrantSync::same_granting(const std::vector<Status>& a, const std::vector<Status>& b) {
  auto next = [](const std::vector<Status>& list, size_t& at) {
    while (at < list.size() && !list[at].grants) ++at;
    return at < list.size() ? list[at++].serial : 0;
  };
  size_t i = 0, j = 0;
  for (;;) {
    const uint64_t left = next(a, i), right = next(b, j);
    if (left != right) return false;
    if (left == 0) return true;
  }
}

bool ActionGrantSync::settle(const GameState& state, const ContentRegistry& registry, Id actor_id,
                             Settled& out) {
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return false;
  const bool player = actor_id == PLAYER;
  out.actor_id = actor_id;
  out.holdings = state.holdings_of(actor_id);
  out.owned = ActiveSource::owned(state, registry, actor_id);
  out.permanent = permanence(*out.owned);
  out.owned_grants = false;
  for (const OwnedSources::Candidate& candidate : out.owned->candidates) {
    const ContentDefinition& definition = *candidate.definition;
    if (definition.kind == ContentDefinition::Kind::ACTION) continue;  // the sync asks no action
    if (definition.overrides_action_grants()) return false;
    out.owned_grants = out.owned_grants || !definition.granted_actions.empty() ||
                       (player && definition.kind == ContentDefinition::Kind::CHARACTER);
  }
  out.statuses.clear();
  for (const StatusRef& status : actor->effects) {
    if (!status_of(registry, *status, out.owned_grants, out.statuses.emplace_back())) return false;
  }
  out.list = actor->effects.mark();
  if (player) out.loadout = state.loadout;
  // What the build's body actions are made of, with the registry.
  out.body_id = actor->body_id;
  out.character_id = actor->definition_id;
  return true;
}

bool ActionGrantSync::statuses_hold(const ContentRegistry& registry, const ActorState& actor, Settled& held) {
  const auto& effects = actor.effects;
  // The statuses held, those the list vouches for passed over, head the list.
  const auto held_head = [&](size_t from) {
    return effects.size() >= held.statuses.size() &&
           std::equal(held.statuses.begin() + static_cast<std::ptrdiff_t>(from), held.statuses.end(),
                      effects.begin() + static_cast<std::ptrdiff_t>(from),
                      [](const Status& seen, const StatusRef& status) {
                        return status->serial.value() == seen.serial;
                      });
  };
  const bool head = held_head(std::min(effects.unchanged_since(held.list), held.statuses.size()));
  WF_CHECK(!GameState::verify_holdings || head == held_head(0),
           "The statuses of %s changed under an unchanged list number", actor.id.str());
  if (head) {
    // Statuses appended after those held, the common change, are looked at alone.
    const size_t kept = held.statuses.size();
    for (size_t at = kept; at < effects.size(); ++at) {
      Status& added = held.statuses.emplace_back();
      if (!status_of(registry, *effects[at], held.owned_grants, added) || added.grants) {
        held.statuses.resize(kept);
        return false;
      }
    }
    held.list = effects.mark();
    return true;
  }
  std::vector<Status>& now = scratch_;
  now.clear();
  size_t next = 0;  // statuses keep their order: a held one is found from where the last was
  for (const StatusRef& status : effects) {
    const uint64_t serial = status->serial.value();
    size_t at = next;
    while (at < held.statuses.size() && held.statuses[at].serial != serial) ++at;
    if (at < held.statuses.size()) {
      now.push_back(held.statuses[at]);
      next = at + 1;
    } else if (!status_of(registry, *status, held.owned_grants, now.emplace_back())) {
      return false;
    }
  }
  if (!same_granting(now, held.statuses)) return false;
  std::swap(held.statuses, now);
  held.list = effects.mark();
  return true;
}

bool ActionGrantSync::settled(const GameState& state, const ContentRegistry& registry, Id actor_id) {
  auto held = std::find_if(settled_.begin(), settled_.end(),
                           [&](const Settled& entry) { return entry.actor_id == actor_id; });
  const ActorState* actor = state.find_actor(actor_id);
  if (held == settled_.end() || !actor) return false;
  if (actor_id == PLAYER && held->loadout != state.loadout) return false;
  if (held->body_id != actor->body_id || held->character_id != actor->definition_id) return false;
  // Under a new holdings number, the same owned instances read the same: of
  // what else the number covers, a grant without a hook reads only permanence.
  if (held->holdings != state.holdings_of(actor_id)) {
    std::shared_ptr<const OwnedSources> owned = ActiveSource::owned(state, registry, actor_id);
    if (owned != held->owned &&
        (owned->candidates != held->owned->candidates || owned->actions != held->owned->actions))
      return false;
    if (permanence(*owned) != held->permanent) return false;
    held->holdings = state.holdings_of(actor_id);
    held->owned = std::move(owned);
  } else {
    WF_CHECK(!GameState::verify_holdings || permanence(*held->owned) == held->permanent,
             "An action's permanence changed under an unchanged holdings number");
  }
  return statuses_hold(registry, *actor, *held);
}

void ActionGrantSync::forget_settled(Id actor_id) {
  std::erase_if(settled_, [&](const Settled& entry) { return entry.actor_id == actor_id; });
}

void ActionGrantSync::keep_settled(const GameState& state, const ContentRegistry& registry, Id actor_id) {
  forget_settled(actor_id);
  Settled made;
  if (settle(state, registry, actor_id, made)) settled_.push_back(std::move(made));
}

bool ActionGrantSync::progress_holds(const ContentInstance& instance) const {
  return std::all_of(captured_.begin(), captured_.end(),
                     [&](const auto& entry) { return entry.second.progress_holds(instance); });
}

bool ActionGrantSync::sync(GameEngine& engine) {
  forget_pass();
  left_alone_.clear();
  bool changed = false;
  for (size_t i = 0; i < engine.state.actors.size(); ++i) {
    const Id actor_id = engine.state.actors[i]->id;
    // Nothing is checked or taken of an actor whose sync would answer as it last did.
    if (settled(engine.state, engine.registry, actor_id)) {
      left_alone_.push_back(actor_id);
      continue;
    }
    auto held = std::find_if(captured_.begin(), captured_.end(),
                             [&](const auto& entry) { return entry.first == actor_id; });
    // Checked in place: nothing is taken of an actor whose sources held.
    if (held != captured_.end() && held->second.sources_hold(engine.state, actor_id)) {
      checked_.emplace_back(actor_id, static_cast<size_t>(held - captured_.begin()));
      // A sync of it would change nothing now.
      keep_settled(engine.state, engine.registry, actor_id);
      continue;
    }
    // Taken in place: the pass keeps the inputs with empty read containers.
    Pass& pass = pass_.emplace_back(engine.state, actor_id, engine.registry);
    BuildInputs fresh = pass.inputs;
    if (sync_actor(engine, actor_id, fresh, pass)) {
      changed = true;
      forget_settled(actor_id);
    } else {
      keep_settled(engine.state, engine.registry, actor_id);
    }
    if (held == captured_.end())
      captured_.emplace_back(actor_id, std::move(fresh));
    else
      held->second = std::move(fresh);
  }
  // A change makes another pass, which takes everything again.
  if (changed) forget_pass();
  return changed;
}

bool ActionGrantSync::sync_actor(GameEngine& engine, Id actor_id, BuildInputs& fresh, Pass& pass) {
  GameState& state = engine.state;
  const ContentRegistry& registry = engine.registry;
  const bool player = actor_id == PLAYER;
  PreparedBuild prepared{.input = engine.build_input(actor_id), .snapshot = nullptr, .snapshot_reads = {}};
  prepared.snapshot = BuildSnapshot::make(prepared.input, registry, &prepared.snapshot_reads);
  fresh.progress_reads = prepared.snapshot_reads;
  std::shared_ptr<const BuildSnapshot> build = prepared.snapshot;

  Grants grants;
  std::vector<Id> fixed;
  bool locks_fixed = false;
  // One context rebound to each source of an owner: what a fresh one would hold, for less.
  std::optional<ContentContext> bound;
  for (const BuildSnapshot::Source& source : prepared.input.active_sources) {
    const ContentDefinition& definition = *source.definition;
    if (definition.kind == ContentDefinition::Kind::ACTION) continue;
    if (bound && bound->actor_id == source.instance->owner_id)
      bound->rebind(*source.instance);
    else
      bound.emplace(*source.instance, build, &fresh.progress_reads);
    const ContentContext& context = *bound;
    const auto* character = player && definition.kind == ContentDefinition::Kind::CHARACTER
                                ? registry.cast<CharacterDefinition>(definition)
                                : nullptr;
    std::vector<Id> granted;
    if (character) {
      fixed = character->fixed_actions(context);
      locks_fixed = character->locks_fixed_actions(context);
      granted = build->body_actions;
    }
    for (Id id : definition.action_grants(context)) granted.push_back(id);
    for (Id id : granted) {
      WF_CHECK(registry.find_as<ActionDefinition>(id) != nullptr, "Granted content is not an action: %s / %s",
               definition.id.str(), id.str());
      grant(grants, id, source.instance->uid);
    }
  }
  fresh.keep_read_progress();  // before this sync changes the run

  ActorState& actor = state.actor(actor_id);
  pass.build = std::move(prepared);
  // Those granted by nothing go in one pass, however many there are.
  std::unordered_set<const ContentInstance*> loose;
  std::vector<Id> loose_actions;
  // Nothing below adds or drops an instance until the walk is done; the
  // owned actions are read from the source index, never from every instance.
  const std::shared_ptr<const OwnedSources> owned = ActiveSource::owned(state, registry, actor_id);
  for (const OwnedSources::Action& action : owned->actions) {
    const InstanceRef& instance = action.instance;
    const Id id = instance->definition_id;
    auto entry = std::find_if(grants.begin(), grants.end(), [&](const auto& e) { return e.first == id; });
    if (entry == grants.end()) {
      instance->action_sources.clear();
    } else {
      instance->action_sources = std::move(entry->second);
      grants.erase(entry);
    }
    if (instance->permanent_action || !instance->action_sources.empty()) continue;
    loose.insert(instance.get());
    if (!contains(loose_actions, id)) loose_actions.push_back(id);
  }
  bool changed = remove_loose(state, actor, player, loose, loose_actions);

  const bool fixed_new = std::any_of(fixed.begin(), fixed.end(), [&](Id id) {
    return std::any_of(grants.begin(), grants.end(), [&](const auto& e) { return e.first == id; });
  });
  for (auto& [id, sources] : grants) {
    auto instance = state.make_numbered(id, actor_id);
    instance->permanent_action = false;
    instance->action_sources = std::move(sources);
    state.instances.push_back(instance);
    state.note_added(instance);
    changed = true;
    if (player) continue;
    const auto* action = registry.find_as<ActionDefinition>(id);
    (action->category == ActionDefinition::Category::AUXILIARY ? actor.passive_actions : actor.actions)
        .push_back(id);
  }
  if (!player) return changed;

  if (fixed_new) {
    std::vector<Id> loadout = fixed;
    if (locks_fixed)
      for (Id id : state.loadout)
        if (!contains(fixed, id)) loadout.push_back(id);
    state.loadout = std::move(loadout);
  }
  if (!build->unbodied_action.empty() && state.loadout != build->body_actions) {
    state.loadout = build->body_actions;
    changed = true;
  }
  for (Id id : build->body_actions) {
    if (contains(state.loadout, id)) continue;
    state.loadout.push_back(id);
    changed = true;
  }
  return changed;
}

}  // namespace wf
