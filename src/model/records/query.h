// A small map from interned key to value. Queries describe the situation in which
// a stat is read or a proposal asked ("actor_id", "action_category", ...); term
// and status scopes use the same type. Equality and hashing ignore entry order.
#pragma once

#include "platform/err.h"
#include "platform/id_map.h"
#include "platform/value.h"

namespace wf {

class Query : public IdMap<Value> {
 public:
  using IdMap::IdMap;

  // The value under key, or null when absent.
  const Value& get(Id key) const;
  // Replaces in place (keeping the position) or appends; the value is moved
  // once, straight into its place.
  Query& set(Id key, Value value);
  // Adds the entries of other that this query lacks.
  void merge_missing(const Query& other);
  // The same, taking the values out of a query about to be dropped.
  void merge_missing(Query&& other);
  // Appends the entries of other for which skip(key) is false, for a caller
  // that knows those keys absent here: no search.
  template <class Skip>
  void append_unless(const Query& other, Skip skip) {
    for (const Entry& entry : other.entries_)
      if (!skip(entry.first)) entries_.push_back(entry);
  }

  // As a record: a dictionary in entry order.
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const {
    out.dict(entries_.size());
    for (const auto& [key, value] : entries_) out.field(key, value);
    out.end();
  }
  static Err from_record(const Value& record, Query& out);

  size_t hash() const;
  friend bool operator==(const Query& a, const Query& b);
};

}  // namespace wf

template <>
struct std::hash<wf::Query> {
  size_t operator()(const wf::Query& q) const noexcept { return q.hash(); }
};
