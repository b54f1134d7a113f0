// The context of before(phase, context): a rule context with the query of the
// phase, the amount under adjustment and what the engine adds for the query
// (target resources, paid amounts, the preview flag, the luck evaluation). One
// frozen query is shared by every source asked. Luck checks made here raise
// "luck_checked" facts that the engine collects after the hook.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "model/contexts/frozen.h"
#include "model/contexts/rule_context.h"
#include "model/records/fact_subject.h"
#include "model/records/game_fact.h"
#include "model/records/luck_result.h"
#include "model/records/query.h"

namespace wf {

// What a question shows before any context is made for it: its query, the
// owner and caster that the source's context would name, and the source's
// progress as that context would read it (none unless the asker gives it).
struct AdjustmentQuestion {
  const Query& query;
  Id actor_id;
  Id caster_id;
  const Dict& progress = NO_PROGRESS;
  FactSubject subject() const { return FactSubject(query); }

  static inline const Dict NO_PROGRESS{};
};

class AdjustmentContext : public RuleContext {
 public:
  using LuckCheck = std::function<LuckResult(double percent, Id key)>;

  AdjustmentContext(const ContentInstance& instance, std::shared_ptr<const BuildSnapshot> snapshot,
                    Frozen<StatMap> values, Rng& generator, Frozen<Query> properties, double amount);
  // Reads the asker's query in place, which must outlive this context: for the
  // engine, whose contexts live only while it asks. A copy of such a context
  // holds a copy of the query, so no copy depends on the asker.
  struct BorrowQuery {};
  AdjustmentContext(BorrowQuery, const Query& properties, const ContentInstance& instance,
                    std::shared_ptr<const BuildSnapshot> snapshot, Frozen<StatMap> values, Rng& generator,
                    double amount);
  AdjustmentContext(BorrowQuery, const Query&& properties, const ContentInstance&,
                    std::shared_ptr<const BuildSnapshot>, Frozen<StatMap>, Rng&, double) = delete;

  // False at once in a preview (no roll, no fact); otherwise the hook's result,
  // with its "luck_checked" fact added to the pending facts.
  bool luck_check(double percent, Id key) const;

  const Query& query() const { return query_.get(); }
  FactSubject subject() const { return FactSubject(query_.get()); }
  AdjustmentQuestion question() const { return {query_.get(), actor_id, caster_id, unrecorded_progress()}; }
  const std::vector<FactRef>& pending_facts() const { return pending_facts_; }
  // For the engine, after the hook has answered.
  std::vector<FactRef> take_pending_facts() { return std::exchange(pending_facts_, {}); }

  LuckCheck luck_check_hook;  // set by the engine
  double requested;
  double target_hp = 0.0;
  double target_mp = 0.0;
  Frozen<Dict> paid;  // resource -> amount, from an action execution
  bool preview = false;

 private:
  // The query held (shared by copies) or borrowed; a copy of a borrowed one holds its own.
  class QueryHold {
   public:
    explicit QueryHold(Frozen<Query> held) : held_(std::move(held)), query_(&held_.get()) {}
    explicit QueryHold(const Query& borrowed) : query_(&borrowed) {}
    QueryHold(const QueryHold& other)
        : held_(other.borrowing() ? Frozen<Query>(*other.query_) : other.held_), query_(&held_.get()) {}
    QueryHold& operator=(const QueryHold&) = delete;
    const Query& get() const { return *query_; }

   private:
    bool borrowing() const { return query_ != &held_.get(); }
    Frozen<Query> held_;
    const Query* query_;
  };
  QueryHold query_;
  mutable std::vector<FactRef> pending_facts_;
};

}  // namespace wf
