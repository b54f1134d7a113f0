#include "model/records/build_snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "model/contexts/content_context.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "platform/record.h"

namespace wf {
namespace {

// A formula's number truncated toward zero; NaN counts as +inf and the
// infinities saturate.
int64_t truncated(double value) {
  value = Numeric::normalized(value);
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

std::string chain_text(const std::vector<Id>& tags) {
  std::string text;
  for (Id tag : tags) {
    if (!text.empty()) text += " -> ";
    text += tag.str();
  }
  return text;
}

const std::string EMPTY_UID;

// The actor's owned instances counted and its talents, from a list of every instance.
void count_owned(const BuildSnapshot::Input& input, ContentRegistry::LastEntry& definitions, CountMap& counts,
                 std::vector<const ContentInstance*>& talents) {
  // A run of one definition (a stack of finds) is counted whole, then added.
  Id counting;
  int64_t run = 0;
  for (const ContentInstance* instance : input.instances) {
    if (!instance->owned_by(input.actor_id))
      continue;
    if (run == 0 || instance->definition_id != counting) {
      if (run > 0) counts.add(counting, run);
      counting = instance->definition_id;
      run = 0;
    }
    ++run;
    const ContentRegistry::Entry* entry = definitions.find(instance->definition_id);
    if (entry && entry->definition().kind == ContentDefinition::Kind::TALENT) talents.push_back(instance);
  }
  if (run > 0) counts.add(counting, run);
}

}  // namespace

Value BuildSnapshot::LoadoutEntry::to_record() const {
  // Appended: every execution makes these for the whole loadout.
  static const Key ID("id"), CATEGORY("category"), NORMAL_ATTACK("normal_attack"),
      BASE_COOLDOWN("base_cooldown"), BASE_CAPACITY("base_capacity"), BODY_ACTION("body_action");
  Dict record;
  record.reserve(6);
  record.append(ID, id);
  record.append(CATEGORY, category);
  record.append(NORMAL_ATTACK, normal_attack);
  record.append(BASE_COOLDOWN, base_cooldown);
  record.append(BASE_CAPACITY, base_capacity);
  record.append(BODY_ACTION, body_action);
  return record;
}

Err BuildSnapshot::LoadoutEntry::from_record(const Value& record, LoadoutEntry& out) {
  RecordReader reader(record);
  LoadoutEntry entry;
  entry.id = reader.id("id");
  entry.category = reader.id("category");
  entry.normal_attack = reader.boolean("normal_attack");
  entry.base_cooldown = reader.integer("base_cooldown");
  entry.base_capacity = reader.integer("base_capacity");
  entry.body_action = reader.boolean("body_action");
  if (!reader.ok()) return reader.error();
  out = entry;
  return Err::OK;
}

Value BuildSnapshot::EquipmentEntry::to_record() const {
  return Dict{{"uid", uid},
              {"id", id},
              {"category", static_cast<int64_t>(category)},
              {"equipped", equipped},
              {"enhancement", enhancement}};
}

Err BuildSnapshot::EquipmentEntry::from_record(const Value& record, EquipmentEntry& out) {
  RecordReader reader(record);
  EquipmentEntry entry;
  entry.uid = reader.string("uid");
  entry.id = reader.id("id");
  entry.category = reader.enumeration<ItemCategory>("category", ITEM_CATEGORY_COUNT);
  entry.equipped = reader.boolean("equipped");
  entry.enhancement = normalize_real(reader.real("enhancement"));
  if (!reader.ok()) return reader.error();
  out = std::move(entry);
  return Err::OK;
}

std::shared_ptr<BuildSnapshot> BuildSnapshot::make(const Input& input, const ContentRegistry& registry,
                                                   Dict* progress_reads, const KnownHead* known) {
  static const KnownHead NOTHING_KNOWN;
  if (known == nullptr) known = &NOTHING_KNOWN;
  WF_CHECK(
      known->sources <= input.active_sources.size() && known->categories <= input.status_categories.size(),
      "A known head of %zu sources and %zu categories past the input", known->sources, known->categories);
  auto snapshot = std::make_shared<BuildSnapshot>();
  BuildSnapshot& build = *snapshot;
  static const Id PLAYER("player");
  const bool player = input.actor_id == PLAYER;

  build.level = player ? input.run_level : std::max<int64_t>(0, input.definition_level + input.level_offset);

  build.status_categories.reserve(input.status_categories.size() - known->categories +
                                  known->distinct.size());
  build.status_categories.assign(known->distinct.begin(), known->distinct.end());
  for (Id category : std::span(input.status_categories).subspan(known->categories))
    if (!contains(build.status_categories, category)) build.status_categories.push_back(category);

  if (player) {
    build.body_actions = input.body_actions;
    if (input.wears_body) {
      build.body_level = input.body_level;
    } else if (!input.unbodied_action.empty()) {
      build.unbodied_action = input.unbodied_action;
      build.body_actions.push_back(input.unbodied_action);
      if (input.battle_active) build.encounter_evasion = input.unbodied_evasion;
    }
  }

  ContentRegistry::LastEntry definitions(registry);
  std::vector<const ContentInstance*> counted_talents;
  if (input.instances.empty())
    build.id_counts = input.owned_counts;
  else
    count_owned(input, definitions, build.id_counts, counted_talents);
  for (const ContentInstance* instance : input.instances.empty() ? input.talents : counted_talents) {
    const ContentRegistry::Entry* entry = definitions.find(instance->definition_id);
    const ContentDefinition* definition = entry ? &entry->definition() : nullptr;
    if (!definition || definition->kind != ContentDefinition::Kind::TALENT) continue;
    if (definition->removal_policy == ContentDefinition::RemovalPolicy::UNRESTRICTED)
      build.removable_talents.push_back(instance->uid);
    const auto quality = static_cast<size_t>(definition->quality);
    build.quality_counts[quality] += 1;
    for (Id tag : definition->tags) {
      auto it = std::find_if(build.tag_quality_counts_.begin(), build.tag_quality_counts_.end(),
                             [&](const auto& entry) { return entry.first == tag; });
      if (it == build.tag_quality_counts_.end())
        it = build.tag_quality_counts_.insert(build.tag_quality_counts_.end(), {tag, QualityCounts{}});
      it->second[quality] += 1;
      build.tag_counts.add(tag, 1);
    }
  }
  build.base_tag_counts = build.tag_counts;

  // Contribution hooks see the counts so far: base tag counts, no loadout, no equipment.
  build.assembling_ = true;
  // One context rebound to each source of an owner: what a fresh one would hold, for less.
  std::optional<ContentContext> bound;
  auto contribute = [&](const Source& source) {
    if (bound && bound->actor_id == source.instance->owner_id)
      bound->rebind(*source.instance);
    else
      bound.emplace(*source.instance, snapshot, progress_reads);
    const ContentContext& context = *bound;
    for (TagContribution& contribution : source.definition->tag_contributions(context)) {
      auto it = std::find_if(build.tag_terms_.begin(), build.tag_terms_.end(),
                             [&](const auto& entry) { return entry.first == contribution.tag; });
      if (it == build.tag_terms_.end())
        it = build.tag_terms_.insert(build.tag_terms_.end(), {contribution.tag, {}});
      it->second.push_back(std::move(contribution));
    }
  };
  // A definition that overrides no tag hook contributes nothing.
  auto hooked = [](const Source& source) { return source.definition->overrides_hooks_beyond_modifiers(); };
  for (uint32_t at : known->hooked)
    if (hooked(input.active_sources[at])) contribute(input.active_sources[at]);
  for (const Source& source : std::span(input.active_sources).subspan(known->sources))
    if (hooked(source)) contribute(source);
  for (size_t i = 0; i < build.tag_terms_.size(); ++i) build.resolve_tag(build.tag_terms_[i].first);
  build.assembling_ = false;

  build.loadout = input.loadout;
  for (LoadoutEntry& entry : build.loadout) entry.body_action = contains(build.body_actions, entry.id);

  for (const Item& item : input.items) {
    const ContentInstance& instance = *item.instance;
    if (!instance.owned_by(input.actor_id))
      continue;
    const ContentRegistry::Entry* known = definitions.find(instance.definition_id);
    if (!known || known->definition().kind != ContentDefinition::Kind::EQUIPMENT) continue;
    EquipmentEntry entry{instance.uid, instance.definition_id, item.category, instance.equipped,
                         instance.enhancement};
    if (entry.equipped) build.equipment.push_back(entry);
    build.owned_equipment.push_back(std::move(entry));
  }
  return snapshot;
}

bool BuildSnapshot::has_status(Id category) const {
  return contains(status_categories, category);
}

const std::string& BuildSnapshot::equipped_uid(ItemCategory category) const {
  for (const EquipmentEntry& entry : equipment)
    if (entry.category == category) return entry.uid;
  return EMPTY_UID;
}

int64_t BuildSnapshot::count_equipped(ItemCategory category) const {
  return std::count_if(equipment.begin(), equipment.end(),
                       [&](const EquipmentEntry& entry) { return entry.category == category; });
}

double BuildSnapshot::equipment_flat(Id stat, std::string_view uid, const Query& query) const {
  double total = 0;
  for (const auto& [item_uid, terms] : equipment_terms) {
    if (!uid.empty() && item_uid != uid) continue;
    for (const ValueModifier& term : *terms)
      if (term.target == stat && term.operation == ValueModifier::Operation::ADD && term.matches(query))
        total = Numeric::sum(total, term.amount);
  }
  return total;
}

int64_t BuildSnapshot::tag_quality_count(Id tag, Quality quality) const {
  for (const auto& [counted, counts] : tag_quality_counts_)
    if (counted == tag) return counts[static_cast<size_t>(quality)];
  return 0;
}

int64_t BuildSnapshot::resolve_tag(Id tag) {
  if (contains(resolved_tags_, tag)) return tag_counts.get(tag);
  WF_CHECK(!contains(resolving_tags_, tag), "Tag dependency cycle: %s -> %s", chain_text(resolving_tags_),
           tag.str());
  resolving_tags_.push_back(tag);
  int64_t total = base_tag_counts.get(tag);
  auto terms = std::find_if(tag_terms_.begin(), tag_terms_.end(),
                            [&](const auto& entry) { return entry.first == tag; });
  if (terms != tag_terms_.end()) {
    // tag_terms_ is complete before resolution starts, so the reference stays valid.
    for (const TagContribution& contribution : terms->second) {
      if (!contribution.formula) {
        total = Numeric::saturating_add(total, contribution.amount);
        continue;
      }
      std::vector<std::pair<Id, int64_t>> counts;
      counts.reserve(contribution.inputs.size());
      for (Id input : contribution.inputs) counts.emplace_back(input, resolve_tag(input));
      total = Numeric::saturating_add(total, truncated(contribution.formula(counts)));
    }
  }
  tag_counts.set(tag, total);
  resolved_tags_.push_back(tag);
  resolving_tags_.pop_back();
  return total;
}

}  // namespace wf
