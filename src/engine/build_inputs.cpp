#include "engine/build_inputs.h"

#include "engine/game_state.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

void add_ids(Fingerprint& print, const std::vector<Id>& ids) {
  print.add(static_cast<uint64_t>(ids.size()));
  for (Id id : ids) print.add(id);
}

void add_strings(Fingerprint& print, const std::vector<std::string>& texts) {
  print.add(static_cast<uint64_t>(texts.size()));
  for (const std::string& text : texts) print.add(std::string_view(text));
}

void add_stat_map(Fingerprint& print, const StatMap& map) {
  print.add(static_cast<uint64_t>(map.size()));
  for (const auto& [stat, value] : map) print.add(stat).add(value);
}

// Most sources have no accumulated terms: the size alone stays in line.
[[gnu::noinline]] void add_term_list(Fingerprint& print, const std::vector<ValueModifier>& terms) {
  for (const ValueModifier& term : terms) {
    print.add(term.target)
        .add(static_cast<int64_t>(term.operation))
        .add(term.amount)
        .add(term.pool)
        .add(term.key);
    print.add(static_cast<uint64_t>(term.scope.size()));
    for (const auto& [key, value] : term.scope) print.add(key).add(value);
  }
}

void add_terms(Fingerprint& print, const std::vector<ValueModifier>& terms) {
  print.add(static_cast<uint64_t>(terms.size()));
  if (!terms.empty()) add_term_list(print, terms);
}

void add_source(Fingerprint& print, const ContentInstance& instance) {
  print.add(std::string_view(instance.uid))
      .add(instance.definition_id)
      .add(instance.order)
      .add(instance.owner_id)
      .add(uint64_t{0xf1a90} | uint64_t{instance.equipped} | uint64_t{instance.permanent_action} << 1)
      .add(instance.enhancement);
  print.add(static_cast<uint64_t>(instance.item_growth.size()));
  for (const auto& [stat, growth] : instance.item_growth)
    print.add(std::string_view(stat.text())).add(growth);
}

constexpr std::array<std::string_view, 3> RESOURCE_NAMES = {"hp", "mp", "gold"};

// As the values of a record compare them.
bool same_resource(double a, double b) {
  return normalize_real(a) == normalize_real(b);
}

bool same_resources(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_resource(a[i], b[i])) return false;
  return true;
}

// The place of a read resource, or the size for a name that is none.
size_t resource_index(const Key& name) {
  size_t at = 0;
  if (name.is_string())
    while (at < RESOURCE_NAMES.size() && name.as_string() != RESOURCE_NAMES[at]) ++at;
  else
    at = RESOURCE_NAMES.size();
  return at;
}

}  // namespace

BuildInputs::BuildInputs(const GameState& state, Id actor_id) {
  const ActorState* actor = state.find_actor(actor_id);
  if (!actor) return;
  const bool battle = state.battle.is_active();
  stats = &actor->stats;
  stats_serial = actor->stats.serial.value();
  // The calculation rules are the process-wide registry every sheet shares, so
  // their identity cannot change and is left out.
  attributes.add(actor->stats.numerical_scale);
  add_stat_map(attributes, actor->stats.base);
  add_stat_map(attributes, actor->stats.permanent);
  add_terms(attributes, actor->stats.permanent_modifiers());
  add_ids(attributes, actor->baked_attributes);

  sources.add(actor->definition_id).add(actor->body_id);
  add_ids(sources, actor->actions);
  add_ids(sources, actor->passive_actions);
  sources.add(state.level).add(actor->level_offset).add(battle);
  auto add = [&](const ContentInstance& instance) {
    add_source(sources, instance);
    sources_.push_back(&instance);
    // Equal sources pin the instances and their order, and matches() compares
    // both prints: a mark separates each instance's terms without its uid again.
    attributes.add(uint64_t{0x1a57});
    add_terms(attributes, instance.accumulated);
  };
  sources_.reserve(state.instances.size() + actor->effects.size());  // at most: one allocation
  for (const InstanceRef& instance : state.instances)
    if (instance->location == ContentInstance::Location::OWNED && instance->owner_id == actor_id)
      add(*instance);
  sources.add(uint64_t{0x57a7});  // owned instances end, statuses follow
  for (const StatusRef& status : actor->effects) add(*status);
  add_strings(sources, state.item_order);
  sources.add(state.luck_values);

  resources = {actor->hp, actor->mp, actor->gold};
  static const Id PLAYER("player");
  if (actor_id == PLAYER) {
    add_ids(sources, state.loadout);
    sources.add(battle ? state.battle.encounter.unbodied_evasion : -1.0);
    state.history.add_to(sources);
  } else if (state.battle.rival_history) {
    state.battle.rival_history->add_to(sources);
    sources.add(state.battle.rival_luck_values);
  }
}

Dict BuildInputs::resource_dict() const {
  Dict dict;
  dict.reserve(resources.size());
  for (size_t i = 0; i < resources.size(); ++i) dict.append(RESOURCE_NAMES[i], resources[i]);
  return dict;
}

void BuildInputs::keep_read_progress() {
  progress.clear();
  if (!progress_reads.empty())
    for (const ContentInstance* source : sources_)
      if (progress_reads.contains(source->uid))
        progress.emplace_back(source->uid, Fingerprint().add(source->progress));
  sources_.clear();
}

bool BuildInputs::matches_sources(const BuildInputs& previous) const {
  if (!(sources == previous.sources)) return false;
  // Equal prints mean the same sources in the same order, and the kept
  // progress follows that order: one walk pairs them.
  size_t next = 0;
  for (const ContentInstance* source : sources_) {
    if (next == previous.progress.size()) break;
    const auto& [uid, print] = previous.progress[next];
    if (uid != source->uid) continue;
    if (!(Fingerprint().add(source->progress) == print)) return false;
    ++next;
  }
  return next == previous.progress.size();
}

bool BuildInputs::matches(const BuildInputs& previous) const {
  if (stats_serial != previous.stats_serial || !(attributes == previous.attributes) ||
      !matches_sources(previous))
    return false;
  for (const auto& [resource, read] : previous.resource_reads) {
    (void)read;
    // Inputs without their actor hold no resources.
    const size_t at = resource_index(resource);
    if (!stats || !previous.stats || at == resources.size() ||
        !same_resource(resources[at], previous.resources[at]))
      return false;
  }
  if (stats && !previous.threshold_checks.empty() && !same_resources(resources, previous.resources)) {
    const Dict now = resource_dict();
    for (const ThresholdCheck& check : previous.threshold_checks)
      if (!check(*stats, now)) return false;
  }
  return true;
}

}  // namespace wf
