// One statement that something happened in the run, published through the
// engine and delivered to the listeners of its kind. A fact is made with its data
// complete and held by reference (FactRef); its subject and views point into its
// own data, so a fact is neither copied nor moved, and keys added to the data
// after publication are seen through them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/records/ancestry.h"
#include "model/records/fact_kinds.h"
#include "model/records/fact_subject.h"
#include "platform/dict_reads.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class AttackReplay;
class GameFact;

// A fact's data: a dictionary of its own, or one body that several facts of one
// event share. Read it as a dictionary; a write first gives a shared fact a
// private copy, and its subject and views follow to it.
class FactData : public DictReads<FactData> {
 public:
  const Dict& get() const { return shared_ ? *shared_ : own_; }
  // The body the fact shares with others, while it has no copy of its own.
  const std::shared_ptr<const Dict>& shared_body() const { return shared_; }

  // The data as a body others may hold as it is now: a dictionary of the
  // fact's own moves into one, which the fact then shares like a body it was
  // made over, so a later write leaves the holders' copy as it was. Only the
  // fact's subject and views follow the move: take no other reference to the
  // data across a call that may lend it.
  const std::shared_ptr<const Dict>& lend();
  // The private dictionary, copied from the shared body on the first write.
  Dict& edit();
  void set(const Key& key, Value value) { edit().set(key, std::move(value)); }
  void append(Key key, Value value) { edit().append(std::move(key), std::move(value)); }
  bool erase(const Key& key) { return edit().erase(key); }
  void reserve(size_t count) { edit().reserve(count); }
  Value& operator[](const Key& key) { return edit()[key]; }

 private:
  friend class GameFact;
  FactData(GameFact& owner, Dict own) : owner_(owner), own_(std::move(own)) {}
  FactData(GameFact& owner, std::shared_ptr<const Dict> shared) : owner_(owner), shared_(std::move(shared)) {}
  FactData(const FactData&) = delete;
  FactData& operator=(const FactData&) = delete;

  GameFact& owner_;
  Dict own_;
  // Null once the fact has its own copy; while set, nobody may write the body.
  std::shared_ptr<const Dict> shared_;
  // The body the fact was made over, kept until the fact ends so that a
  // reference taken before a write still points at a live dictionary.
  std::shared_ptr<const Dict> retired_;
};

class GameFact {
 public:
#define WF_DECLARE_FACT_KIND(name, text) static inline const Id name{text};
  WF_GAME_FACT_KINDS(WF_DECLARE_FACT_KIND)
#undef WF_DECLARE_FACT_KIND
  static constexpr int KIND_COUNT = 81;
  // Every kind, in declaration order.
  static const std::vector<Id>& kinds();

  // Takes its own copy of data; a fresh fact gets its cause's uid and ancestry
  // when published, so only copies of existing facts pass them here.
  explicit GameFact(Id kind = Id(), Dict data = {});
  GameFact(Id kind, Dict data, std::string source_uid, Ancestry ancestry = {});
  // Over a body other facts may share: none of them writes it in place.
  GameFact(Id kind, std::shared_ptr<const Dict> data);
  GameFact(const GameFact&) = delete;
  GameFact& operator=(const GameFact&) = delete;

  bool is_gain() const;
  double resource_spent(Id actor_id, Id resource) const;
  bool is_turn_end() const;
  bool has_normal_attack_effects() const {
    return subject.normal_attack_effects();
  }

  // Made on first request and kept; asking a kind outside a view's family is a
  // programming error.
  const AttackFactView& attack() const;
  const ActionFactView& action() const;
  const CooldownFactView& cooldown() const;
  const ResourceFactView& resource_result() const;

  std::vector<std::string> audience;  // consulted only when restricted
  bool restricted = false;
  Id kind;
  FactData data;
  FactSubject subject;  // over data
  Id source_definition_id;
  std::string source_uid;
  Ancestry ancestry;                            // oldest first
  std::shared_ptr<AttackReplay> attack_replay;  // evaded "attack_resolved" facts only
  int64_t depth = 0;                            // gain depth at delivery

 private:
  friend class FactData;
  // Points the subject and the views made so far at the data's current body;
  // the ids the subject kept stand when the body holds the same data.
  void follow_data(bool same_data = false);

  // The ids the subject keeps for the listeners; cleared by every write.
  FactSubject::KeptIds kept_ids_;
  mutable std::optional<AttackFactView> attack_view_;
  mutable std::optional<ActionFactView> action_view_;
  mutable std::optional<CooldownFactView> cooldown_view_;
  mutable std::optional<ResourceFactView> resource_view_;
};

using FactRef = std::shared_ptr<GameFact>;

}  // namespace wf
