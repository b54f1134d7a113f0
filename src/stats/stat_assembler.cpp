#include "stats/stat_assembler.h"

#include <algorithm>
#include <string>

#include "engine/game_state.h"
#include "model/definitions/actor_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "model/definitions/unequipped_carry.h"
#include "model/records/content_instance.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "stats/equipment_amplifier.h"
#include "stats/luck_fluctuation.h"
#include "stats/primary_attributes.h"
#include "stats/stat_sheet.h"

namespace wf {

namespace {

using Terms = std::vector<ValueModifier>;

const Id ENEMY("enemy");
const Id EQUIPMENT_FAMILY("equipment");

struct Source {
  ContentInstance* instance;
  const ContentDefinition* definition;
  Id family;
  Terms terms;  // modifiers, luck terms and accumulated terms, then early conversions
};

Id family_of(ContentDefinition::Kind kind) {
  static const std::vector<Id> families = [] {
    std::vector<Id> ids;
    for (int k = 0; k < ContentDefinition::KIND_COUNT; ++k)
      ids.emplace_back(kind_name(static_cast<ContentDefinition::Kind>(k)));
    return ids;
  }();
  return families[static_cast<size_t>(kind)];
}

// Statuses spent by a rule act through adjustments while reserved, never
// through the build.
bool consumed_status(const ContentDefinition& definition) {
  if (definition.kind != ContentDefinition::Kind::STATUS) return false;
  const auto* status = dynamic_cast<const StatusDefinition*>(&definition);
  return status && status->consume != StatusDefinition::Consume::NEVER;
}

// The input points into the state this assembly is handed to change.
ContentInstance* writable(const ContentInstance* instance) {
  return const_cast<ContentInstance*>(instance);
}

void stamp_family(Terms& terms, Id family) {
  for (ValueModifier& term : terms) term.source_family = family;
}

void append(Terms& terms, const Terms& more) {
  terms.insert(terms.end(), more.begin(), more.end());
}

template <class T>
void append(std::vector<T>& list, std::vector<T>&& more) {
  list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

const Dict* rolled_values(const Dict& luck_values, Id definition) {
  const Value* values = luck_values.find(definition);
  return values != nullptr && values->is_dict() ? &values->as_dict() : nullptr;
}

// The luck terms of one source: a copy of each fluctuation's template whose key
// has a stored value, with that value times the fluctuation's scale.
void add_luck_terms(const ContentDefinition& definition, const ContentContext& context, const Dict* rolled,
                    Terms& terms) {
  for (const LuckFluctuation& fluctuation : definition.luck_fluctuations(context)) {
    const Value* value = rolled != nullptr ? rolled->find(fluctuation.key) : nullptr;
    if (value == nullptr || !value->is_number()) continue;
    ValueModifier term = fluctuation.modifier;
    term.amount = Numeric::product(value->as_real(), fluctuation.scale);
    terms.push_back(std::move(term));
  }
}

// The share of an item's term that counts: all of it while worn, otherwise the
// carries of its category on the term's stat.
double retained_share(const BuildSnapshot::EquipmentEntry& item, const ValueModifier& term,
                      const std::vector<UnequippedCarry>& carries) {
  if (item.equipped) return 1.0;
  double share = 0.0;
  for (const UnequippedCarry& carry : carries)
    if (carry.category == item.category && carry.stat == term.target) share += carry.ratio;
  return share;
}

const ContentInstance* item_instance(const BuildSnapshot::Input& input, const std::string& uid) {
  for (const BuildSnapshot::Item& item : input.items)
    if (item.instance->uid == uid) return item.instance;
  return nullptr;
}

const Source* source_of(const std::vector<Source>& sources, const std::string& uid) {
  for (const Source& source : sources)
    if (source.instance->uid == uid) return &source;
  return nullptr;
}

}  // namespace

std::shared_ptr<BuildSnapshot> StatAssembler::rebuild(GameState& state, const ContentRegistry& registry,
                                                      const BuildSnapshot::Input& input,
                                                      const Tracking& tracking,
                                                      std::shared_ptr<BuildSnapshot> build) {
  const Id actor_id = input.actor_id;
  if (!build) build = BuildSnapshot::make(input, registry, tracking.progress_reads);
  ActorState& actor = state.actor(actor_id);
  StatSheet& sheet = actor.stats;
  sheet.reset_sources();
  const Frozen<StatMap> originals(sheet.originals());
  // The persisted numerical scale stays: only the sources' part is rebuilt.
  sheet.source_scale = 1.0;
  sheet.scale_exempt_stats.clear();

  auto modifier_context = [&](const ContentInstance& instance) {
    return ModifierContext(instance, build, originals, actor.hp, actor.mp, actor.gold, build->level,
                           tracking.resource_reads, tracking.progress_reads, tracking.threshold_checks);
  };

  std::vector<Source> sources;
  sources.reserve(input.active_sources.size());
  for (const BuildSnapshot::Source& active : input.active_sources) {
    const ContentDefinition& definition = *active.definition;
    if (consumed_status(definition)) continue;
    if (definition.affects_numerical_scale) {
      const ContentContext context(*active.instance, build, tracking.progress_reads);
      sheet.source_scale = Numeric::product(sheet.source_scale, definition.numerical_scale_factor(context));
      append(sheet.scale_exempt_stats, definition.scale_exempt_stats(context));
    }
    sources.push_back({writable(active.instance), &definition, family_of(definition.kind), {}});
  }
  auto by_order = [](const Source& a, const Source& b) { return a.instance->order < b.instance->order; };
  if (!std::is_sorted(sources.begin(), sources.end(), by_order))
    std::stable_sort(sources.begin(), sources.end(), by_order);

  // The rival fights with the luck its own run rolled.
  const Dict& luck_values = actor_id == ENEMY && state.battle.rival_history.has_value()
                                ? state.battle.rival_luck_values
                                : state.luck_values;

  // A context never changes and nothing changes the run during an assembly,
  // so each source's context serves all of its passes.
  std::vector<ModifierContext> contexts;
  contexts.reserve(sources.size());
  for (const Source& source : sources) contexts.push_back(modifier_context(*source.instance));

  std::vector<EquipmentScale> scales;
  std::vector<UnequippedCarry> carries;
  bool early = false;
  for (size_t i = 0; i < sources.size(); ++i) {
    Source& source = sources[i];
    const ContentDefinition& definition = *source.definition;
    const ModifierContext& context = contexts[i];
    source.terms = definition.modifiers(context);
    add_luck_terms(definition, context, rolled_values(luck_values, definition.id), source.terms);
    stamp_family(source.instance->accumulated, source.family);
    append(source.terms, source.instance->accumulated);
    stamp_family(source.terms, source.family);
    // An empty list reads as no list: the sheet was just emptied.
    if (!source.terms.empty()) sheet.set_source(source.instance->uid, source.terms);
    append(scales, definition.equipment_scales(context));
    append(carries, definition.unequipped_carries(context));
    for (AttributeConversion& conversion : definition.early_conversions(context)) {
      sheet.add_conversion(source.instance->uid, source.family, std::move(conversion));
      early = true;
    }
  }
  sheet.rebuild_index();

  // Early conversions become plain terms that everything after them reads,
  // equipment amplification among them.
  if (early) {
    sheet.resolve_conditions();
    for (Source& source : sources) append(source.terms, sheet.conversion_terms(source.instance->uid));
    sheet.clear_conversions();
    for (const Source& source : sources)
      if (!source.terms.empty()) sheet.set_source(source.instance->uid, source.terms);
    sheet.rebuild_index();
  }

  // The index holds no equipment terms while the items are amplified, so no
  // item's amplification feeds another's.
  for (const BuildSnapshot::EquipmentEntry& item : build->owned_equipment) {
    const ContentInstance* instance = item_instance(input, item.uid);
    WF_CHECK(instance != nullptr, "Missing equipment instance: %s", item.uid);
    const auto* definition = registry.find_as<EquipmentDefinition>(item.id);
    WF_CHECK(definition != nullptr, "Missing equipment definition: %s", item.id.str());
    const ModifierContext context = modifier_context(*instance);
    Terms amplified = item_terms(*definition, *instance, context, sheet, scales);
    Terms kept;
    kept.reserve(amplified.size());
    for (const ValueModifier& term : amplified) {
      const double share = retained_share(item, term, carries);
      if (share == 0.0) continue;
      ValueModifier& copy = kept.emplace_back(term);
      copy.amount = Numeric::product(copy.amount, share);
      copy.source_family = EQUIPMENT_FAMILY;
      copy.source_uid = item.uid;
    }
    build->item_attribute_terms.emplace_back(item.uid, std::move(amplified));
    if (item.equipped) build->equipment_terms.emplace_back(item.uid, kept);
    Terms terms;
    if (const Source* source = source_of(sources, item.uid)) terms = source->terms;
    append(terms, kept);
    sheet.set_source(item.uid, terms);
  }
  if (!build->owned_equipment.empty()) sheet.rebuild_index();

  // Baked attributes were copied as final values and take no yields.
  const ActorDefinition* identity = actor.identity_definition(registry);
  const Id primary = identity != nullptr ? identity->primary_attribute : Id();
  static const StatMap NO_YIELDS;
  const StatMap& attack_yields = identity != nullptr ? identity->attribute_attack_yields : NO_YIELDS;
  sheet.add_conversions(*PrimaryAttributes::shared_conversions(primary, attack_yields),
                        actor.baked_attributes);

  for (size_t i = 0; i < sources.size(); ++i)
    for (AttributeConversion& conversion : sources[i].definition->conversions(contexts[i]))
      sheet.add_conversion(sources[i].instance->uid, sources[i].family, std::move(conversion));
  sheet.resolve_conditions();

  // Exchanges read final values, so each sees everything before it.
  for (size_t i = 0; i < sources.size(); ++i)
    for (const AttributeExchange& exchange : sources[i].definition->attribute_exchanges(contexts[i]))
      sheet.exchange_attributes(exchange);
  sheet.finish_build();
  return build;
}

std::vector<ValueModifier> StatAssembler::item_terms(const EquipmentDefinition& definition,
                                                     const ContentInstance& instance,
                                                     const ModifierContext& context, const StatSheet& sheet,
                                                     const std::vector<EquipmentScale>& scales) {
  const double base_amplification = sheet.value("equipment_amplification");
  std::vector<ValueModifier> terms;
  for (const ValueModifier& raw : definition.equipment_modifiers(context)) {
    double amplification = base_amplification;
    double factor = 1.0;
    for (const EquipmentScale& scale : scales) {
      if (!scale.matches(instance, definition, raw)) continue;
      amplification += scale.increase;
      factor *= scale.boost_factor;
    }
    std::vector<ValueModifier> amplified =
        EquipmentAmplifier::amplify({raw}, sheet.rules(), amplification, instance.enhancement, factor);
    terms.push_back(std::move(amplified.front()));
  }
  return terms;
}

}  // namespace wf
