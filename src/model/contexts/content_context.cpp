#include "model/contexts/content_context.h"

#include "model/records/content_instance.h"
#include "model/records/game_fact.h"
#include "platform/check.h"

namespace wf {
namespace {

// Empty dictionaries are the common case and need no allocation.
Frozen<Dict> frozen_copy(const Dict& values) {
  return values.empty() ? Frozen<Dict>() : Frozen<Dict>(values);
}

const std::shared_ptr<const BuildSnapshot>& empty_build() {
  static const std::shared_ptr<const BuildSnapshot> build = std::make_shared<const BuildSnapshot>();
  return build;
}

}  // namespace

void merge_progress_read(Dict& reads, const Key& uid, const Value& read) {
  Value* held = reads.find(uid);
  if (held == nullptr) {
    reads.append(uid, read);  // known absent: no second search
  } else if (read.is_bool()) {
    *held = read;
  } else if (held->is_dict() && read.is_dict()) {
    Dict& keys = held->as_dict();
    for (const auto& [key, value] : read.as_dict()) keys.set(key, value);
  }
}

ContentContext::ContentContext(const ContentInstance& instance, std::shared_ptr<const BuildSnapshot> snapshot,
                               Dict* progress_reads)
    : source_uid(instance.uid),
      actor_id(instance.owner_id),
      definition_id(instance.definition_id),
      item_growth(frozen_copy(instance.item_growth)),
      build(snapshot ? std::move(snapshot) : empty_build()),
      progress_(instance.frozen_progress()),
      progress_reads_(progress_reads) {
  // Aliases the build's own counts: held alive by the build, copied never.
  tag_counts = &build->context_tag_counts();
}

void ContentContext::rebound_to_other_owner(const ContentInstance& instance) const {
  check_failed(printf_format("Context rebound to another owner: %s", instance.uid), __FILE__, __LINE__);
}

void ContentContext::rebind_growth(const ContentInstance& instance) {
  item_growth = frozen_copy(instance.item_growth);
}

const Dict& ContentContext::progress() const {
  if (progress_reads_) progress_reads_->set(source_uid, true);
  return progress_.get();
}

const Value* ContentContext::progress_at(Id key) const {
  if (progress_reads_) {
    Value& read = (*progress_reads_)[source_uid];
    // A whole read already covers every key.
    if (read.is_null()) read = Dict();
    if (read.is_dict()) read.as_dict().set(key, true);
  }
  return progress_.get().find(key);
}

bool ContentContext::is_own_effect(const GameFact& fact, Id effect_key) const {
  if (fact.source_uid != source_uid) return false;
  const Value* key = fact.data.find("effect_key");
  return key && key->is_string() && key->as_string() == effect_key.str();
}

}  // namespace wf
