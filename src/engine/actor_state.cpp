/*
 * Turns an actor's state into a record and back, makes deep copies of it, and looks up the
 * definition and actions its identity ids lead to. Writing into a ValueBuilder goes through
 * records kept from the last such write: a part that still compares equal to its kept copy gives
 * its old Value again, and a changed one is made anew. Writing into a ValueWriter passes those
 * kept records by and streams the fields. Reading builds a separate actor first, so the caller's
 * one changes only on success.
 */
#include "engine/actor_state.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "engine/game_state.h"
#include "model/definitions/actor_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/enemy_definition.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

// Keeps the order of first appearance; the search is linear, so it suits short lists.
void append_once(std::vector<Id>& ids, Id id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// A part's record as a shared value, with a copy of the part it was made of.
template <class Part>
struct KeptRecord {
  Part of{};
  Value record;  // null until made

  // The record of now: the kept one while now is the same as the part it was made of.
  // remade is set when it is made again.
  template <class Same, class Write>
  const Value& of_part(const Part& now, Same same, Write write, bool& remade) {
    // A null record means nothing was made yet, so a default-made part that happens to equal now
    // is not taken for a hit.
    if (!record.is_null() && same(of, now)) {
      // With verify_holdings on, even a hit makes the record again and compares the two, which
      // catches a same() that overlooks a difference.
      WF_CHECK(!GameState::verify_holdings || same_bits(record, made(now, write)),
               "A kept record differs from its part's");
      return record;
    }
    // Set but never cleared here, so a caller can pass one flag through several parts and learn
    // whether any of them changed.
    remade = true;
    of = now;
    record = made(now, write);
    record.share();
    return record;
  }

 private:
  template <class Write>
  static Value made(const Part& part, Write write) {
    ValueBuilder out;
    write(out, part);
    return out.take();
  }
};

bool same_map(const StatMap& a, const StatMap& b) {
  return same_bits(a, b);
}

void write_map(ValueBuilder& out, const StatMap& map) {
  map.write(out);
}

void write_terms(ValueBuilder& out, const StatSheet::Terms& terms) {
  out.array(terms.size());
  for (const ValueModifier& term : terms) term.write(out);
  out.end();
}

// Caster values are written as the map they are held as, or as their record.
struct KeptCaster {
  // The two forms are kept side by side; when a caster's values change form, the record of the
  // other form stays and is compared again if that form returns.
  KeptRecord<StatMap> map;
  KeptRecord<Dict> record;

  const Value& of(const CasterValues& values) {
    bool remade = false;
    // A null written_map() selects the Dict form. The remade flag goes unused, as the caller needs
    // just the current record.
    if (const StatMap* held = values.written_map()) return map.of_part(*held, same_map, write_map, remade);
    return record.of_part(
        values.get(), [](const Dict& a, const Dict& b) { return same_bits(a, b); },
        [](ValueBuilder& out, const Dict& dict) { out.put(dict); }, remade);
  }
};

}  // namespace

struct ActorState::Written {
  KeptRecord<StatMap> base, permanent;
  KeptRecord<StatSheet::Terms> modifiers;
  // The starting 0 is never mistaken for a kept scale, since a null sheet forces the first record
  // to be made.
  double numerical_scale = 0;
  Value sheet;                      // the sheet's record, shared, made of the three above
  std::vector<KeptCaster> casters;  // by the statuses' places
};

// Defined here because Written is incomplete in the header, where a plain delete could not see its
// destructor.
void ActorState::DropWritten::operator()(Written* written) const {
  delete written;
}

// Made on first use, so an actor never written into a ValueBuilder carries no cache. It is mutable
// state: a const write changes it.
ActorState::Written& ActorState::written() const {
  if (!written_) written_.reset(new Written());
  return *written_;
}

// The record StatSheet::write makes, its parts shared with the last one made while they hold.
Value ActorState::stats_record() const {
  Written& kept = written();
  bool remade = kept.sheet.is_null() || !same_bits(kept.numerical_scale, stats.numerical_scale);
  // All three parts are brought up to date before remade is tested. Stopping at the first change
  // would put stale records of the others into the new sheet.
  kept.base.of_part(stats.base, same_map, write_map, remade);
  kept.permanent.of_part(stats.permanent, same_map, write_map, remade);
  kept.modifiers.of_part(stats.permanent_modifiers(), StatSheet::same_terms, write_terms, remade);
  if (remade) {
    kept.numerical_scale = stats.numerical_scale;
    ValueBuilder out;
    out.dict(4);
    out.field("numerical_scale", stats.numerical_scale);
    out.field("base", kept.base.record);
    out.field("permanent", kept.permanent.record);
    out.field("permanent_modifiers", kept.modifiers.record);
    out.end();
    kept.sheet = out.take();
    kept.sheet.share();
  }
  return kept.sheet;
}

ActorState::ActorState(Id actor_id) : id(actor_id) {}

ActorState::ActorState(Id actor_id, StatSheet sheet) : id(actor_id), stats(std::move(sheet)) {}

const ActorDefinition* ActorState::identity_definition(const ContentRegistry& registry) const {
  // The first id set decides alone: a body_id that is set but not found as an ActorDefinition
  // gives null, with no second try at the build character.
  Id identity = !body_id.empty() ? body_id : !build_character_id.empty() ? build_character_id : definition_id;
  if (identity.empty()) return nullptr;
  return registry.find_as<ActorDefinition>(identity);
}

std::vector<Id> ActorState::body_actions(const ContentRegistry& registry) const {
  std::vector<Id> ids;
  if (body_id.empty()) return ids;
  const auto* body = registry.find_as<EnemyDefinition>(body_id);
  if (!body) return ids;
  // With actions [a, b] and passive actions [b, c] the result is [a, b, c]: b keeps its earlier
  // place.
  for (Id action : body->actions) append_once(ids, action);
  for (Id action : body->passive_actions) append_once(ids, action);
  return ids;
}

// Fields are copied one by one, so a new field must be added here too. The kept records are left
// out, and the copy makes its own at its first write.
ActorState ActorState::clone() const {
  ActorState copy(id, stats.clone());
  copy.definition_id = definition_id;
  copy.build_character_id = build_character_id;
  copy.body_id = body_id;
  copy.gold = gold;
  copy.level_offset = level_offset;
  copy.baked_attributes = baked_attributes;
  copy.actions = actions;
  copy.passive_actions = passive_actions;
  copy.hp = hp;
  copy.mp = mp;
  copy.alive = alive;
  copy.death_grace = death_grace;
  copy.initialized = initialized;
  copy.effects.reserve(effects.size());
  for (const StatusRef& status : effects)
    copy.effects.push_back(std::make_shared<EffectInstance>(status->copy()));
  return copy;
}

Value ActorState::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void ActorState::write(Out& out) const {
  // The count must equal the fields written below: 13 fixed ones plus one for each optional one
  // set. An actor with a body and a level offset of 2, but no build character, gives 15.
  out.dict(13 + !body_id.empty() + !build_character_id.empty() + (level_offset != 0));
  out.field("id", id);
  out.field("definition_id", definition_id);
  // Both branches must describe the same sheet; just the builder can take a ready-made Value in
  // its place.
  if constexpr (std::is_same_v<Out, ValueBuilder>) {
    out.field("stats", stats_record());
  } else {
    out.key("stats");
    stats.write(out);
  }
  out.field("gold", gold);
  out.list("baked_attributes", baked_attributes);
  out.list("actions", actions);
  out.list("passive_actions", passive_actions);
  out.field("hp", hp);
  out.field("mp", mp);
  out.field("alive", alive);
  out.field("death_grace", death_grace);
  out.field("initialized", initialized);
  out.key("effects");
  out.array(effects.size());
  if constexpr (std::is_same_v<Out, ValueBuilder>) {
    std::vector<KeptCaster>& casters = written().casters;
    // Kept records go by place, not by status. If the first of three statuses is gone, place 0
    // compares the second's caster values with the first's and makes the record again unless they
    // are equal. Resizing before the loop keeps the addresses passed below valid.
    casters.resize(effects.size());
    for (size_t i = 0; i < effects.size(); ++i)
      effects[i]->write(out, &casters[i].of(effects[i]->caster_values));
  } else {
    for (const StatusRef& status : effects) status->write(out);
  }
  out.end();
  if (!body_id.empty()) out.field("body_id", body_id);
  if (!build_character_id.empty()) out.field("build_character_id", build_character_id);
  if (level_offset != 0) out.field("level_offset", level_offset);
  out.end();
}

// The template's body is in this source file, so an Out type used elsewhere needs its own
// instantiation here to link.
template void ActorState::write(ValueWriter&) const;
template void ActorState::write(ValueBuilder&) const;

Err ActorState::from_record(const Value& record, ActorState& out) {
  RecordReader reader(record);
  Id actor_id = reader.id("id");
  // Asked only while the reader is ok, so an id that failed to read is not also reported as empty.
  if (reader.ok() && actor_id.empty()) reader.fail("actor without an id");
  ActorState actor(actor_id);
  actor.definition_id = reader.id("definition_id");
  // The defaults here and for body_id and level_offset match the keys write() leaves out when they
  // are unset.
  actor.build_character_id = reader.id("build_character_id", Id());
  actor.body_id = reader.id("body_id", Id());
  constexpr int64_t LIMIT = int64_t{1} << 53;  // keeps the build level's sum defined
  actor.level_offset = reader.integer_in("level_offset", -LIMIT, LIMIT, 0);
  const Value& stats = reader.value("stats");
  actor.gold = Numeric::normalized(reader.real("gold"));
  actor.hp = Numeric::normalized(reader.real("hp"));
  actor.mp = Numeric::normalized(reader.real("mp"));
  const Value& baked = reader.value("baked_attributes");
  const Value& actions = reader.value("actions");
  const Value& passive = reader.value("passive_actions");
  actor.alive = reader.boolean("alive");
  actor.death_grace = reader.dict("death_grace");
  actor.initialized = reader.boolean("initialized");
  const Array& statuses = reader.array("effects");
  // The reader's state is tested first, so the nested values are parsed only once every key above
  // was read properly.
  if (!reader.ok() || StatSheet::from_record(stats, actor.stats) != Err::OK ||
      !read_id_list(baked, actor.baked_attributes) || !read_id_list(actions, actor.actions) ||
      !read_id_list(passive, actor.passive_actions))
    return Err::INVALID_DATA;
  actor.effects.reserve(statuses.size());
  for (const Value& status_record : statuses) {
    auto status = std::make_shared<EffectInstance>();
    // One bad status rejects the whole actor, and out keeps what it held.
    if (EffectInstance::from_record(status_record, *status) != Err::OK) return Err::INVALID_DATA;
    actor.effects.push_back(std::move(status));
  }
  out = std::move(actor);
  return Err::OK;
}

}  // namespace wf
