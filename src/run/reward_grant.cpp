/*
 * Moves a reward effect into a keyed record and back. Both directions use the same key names and
 * the same GRANT_KINDS list, so a field added to one must be added to the other. pack stops on an
 * effect it cannot take, while unpack reports INVALID_DATA and leaves out untouched. The actor and
 * the caster are not stored; unpack sets both to the player.
 */
#include "run/reward_grant.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/check.h"
#include "platform/record.h"

namespace wf {

Dict RewardGrant::pack(const RuleEffect& effect) {
  WF_CHECK(std::find(GRANT_KINDS.begin(), GRANT_KINDS.end(), effect.kind) != GRANT_KINDS.end(),
           "Unsupported reward grant kind: %s", RuleEffect::kind_name(effect.kind));
  WF_CHECK(!effect.parameters.contains("random_range"), "Roll random reward amounts before offering them");
  Dict record;
  record.reserve(14);
  record.append("kind", static_cast<int64_t>(effect.kind));
  record.append("amount", effect.amount);
  record.append("stat", effect.stat);
  record.append("id", effect.definition_id);
  record.append("quantity", effect.count);
  record.append("equipped", effect.equipped);
  // An absent modifier is stored as an empty dictionary, which unpack reads back as no modifier,
  // so the key is present either way.
  record.append("modifier", effect.modifier ? effect.modifier->to_record() : Value(Dict()));
  record.append("origin", effect.reward_origin);
  record.append("reason", effect.reason);
  record.append("parameters", effect.parameters);
  record.append("instance_data", effect.instance_data);
  record.append("causal", effect.causal.value());
  record.append("source_uid", effect.source_uid);
  record.append("ancestry", Array(effect.ancestry.begin(), effect.ancestry.end()));
  return record;
}

Err RewardGrant::unpack(const Dict& record, EffectRef& out) {
  const Value source(record);
  RecordReader r(source);
  auto effect = std::make_shared<RuleEffect>();
  // The range keeps the later cast to Kind within the enum; the search in GRANT_KINDS then narrows
  // it to what a reward may be.
  const int64_t kind = r.integer_in("kind", 0, RuleEffect::KIND_COUNT - 1);
  effect->amount = r.real("amount");
  effect->stat = r.id("stat");
  effect->definition_id = r.id("id");
  effect->count = r.integer("quantity");
  effect->equipped = r.boolean("equipped");
  const Dict& modifier = r.dict("modifier");
  effect->reward_origin = r.id("origin");
  effect->reason = r.id("reason");
  effect->parameters = r.dict("parameters");
  effect->instance_data = r.dict("instance_data");
  effect->causal = r.dict("causal");
  effect->source_uid = r.string("source_uid");
  const Value& ancestry = r.value("ancestry");
  std::vector<std::string> uids;
  // The reader is asked once, after the reads above, so a missing or mistyped field is caught here
  // and not at its own line.
  if (!r.ok() || !read_string_list(ancestry, uids)) return Err::INVALID_DATA;
  effect->ancestry = std::move(uids);
  effect->kind = static_cast<RuleEffect::Kind>(kind);
  // What pack would stop on, and an acquisition that the offer would refuse.
  if (std::find(GRANT_KINDS.begin(), GRANT_KINDS.end(), effect->kind) == GRANT_KINDS.end() ||
      effect->parameters.contains("random_range") ||
      (effect->kind == RuleEffect::Kind::ACQUIRE && effect->count < 1))
    return Err::INVALID_DATA;
  if (!modifier.empty()) {
    ValueModifier term;
    if (ValueModifier::from_record(Value(modifier), term) != Err::OK) return Err::INVALID_DATA;
    effect->modifier = term;
  }
  effect->actor_id = Id("player");
  effect->caster_id = Id("player");
  out = std::move(effect);
  return Err::OK;
}

}  // namespace wf
