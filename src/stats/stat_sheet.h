// One actor's stats. The persisted part (base values, permanent growth and terms,
// numerical scale) travels in the actor's record; the build part (the sources'
// terms, conversions, exchanges) is refilled by the stat assembly, and reads are
// cached until the next change of terms. Every reader of a stat asks the sheet.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/contexts/frozen.h"
#include "model/records/query.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/calculation_rules.h"
#include "model/values/stat_map.h"
#include "platform/err.h"
#include "platform/object_serial.h"
#include "platform/value.h"
#include "stats/attribute_exchange.h"
#include "stats/calculation_report.h"
#include "stats/stat_calculator.h"
#include "stats/term_range.h"

namespace wf {

// The stat assembly's record of what it made a build from (its own type).
struct BuildRecipe;

class StatSheet {
 public:
  using Terms = std::vector<ValueModifier>;

  StatSheet();

  // Persisted. Direct writes to base and numerical_scale do not clear the caches:
  // their writers have the actor reassembled before values are read again.
  StatMap base;
  StatMap permanent;
  double numerical_scale = 1.0;
  const Terms& permanent_modifiers() const { return lists_[0]; }

  // Build, set by the stat assembly.
  double source_scale = 1.0;
  std::vector<Id> scale_exempt_stats;

  const CalculationRules& rules() const { return *rules_; }
  // Identity and the term state, for the engine's change keys. Generations come
  // from one process-wide counter, so no two term states of any sheets share
  // one; a copy keeps its original's until it changes. An unchanged pair (with
  // the persisted values) means every cached value is still what a read returns.
  ObjectSerial serial;
  uint64_t generation() const { return generation_; }
  // Per target read, a stamp of the term state its reads hold from (below).
  using TargetReads = std::vector<std::pair<uint32_t, uint64_t>>;
  // All that the sheet's reads depend on, for callers that keep what they
  // read: while same_reads(key) holds, every read returns what it did when the
  // key was taken, on this sheet or on any copy of it.
  struct ReadKey {
    uint64_t generation = 0;
    StatMap base, permanent;
    double numerical_scale = 1.0, source_scale = 1.0;
    std::vector<Id> scale_exempt_stats;
    // Of a key of some targets' reads: per target, the generation whose reads
    // of it still hold, in whichever generation the sheet is.
    TargetReads since;
  };
  ReadKey read_key() const;
  // The same for the reads of the given stats only: it also holds across
  // builds that left their terms, and what those read, as they were.
  ReadKey read_key(const std::vector<Id>& stats) const;
  bool same_reads(const ReadKey& key) const;
  // The targets' part of such a key alone, taken into the caller's storage,
  // and its check: for a caller that knows nothing but growths wrote the
  // persisted values since (base and scales as they were), the targets read
  // as they did while it holds, without the maps copied or compared.
  void take_target_reads(const std::vector<Id>& stats, TargetReads& into) const;
  bool same_target_reads(const TargetReads& reads) const;
  // One target's stamp in such a key: another stamp, and its reads may have moved.
  uint64_t target_reads_stamp(uint32_t target) const { return reads_since(target); }
  // Whether a plain read of the stat never falls while its original value
  // rises and its terms stay: flat terms summed, no negative factor, no
  // conversion factor (its sign unknown), no exchange or negative scale.
  bool rises_with_original(Id stat) const;
  // The same while a growth raises the grown stat's original: the stat's own,
  // or one it reads through conversions that say they rise, and through no
  // other stat the growth reaches.
  bool rises_with_growth(Id stat, Id grown) const;

  // Reading. The query defaults to the empty query.
  double value(Id stat) const { return value(stat, EMPTY_QUERY); }
  double value(Id stat, const Query& query) const;
  // The cached report itself; callers only read it.
  std::shared_ptr<const CalculationReport> explain(Id stat, const Query& query = Query()) const;
  // The same without taking a count: the reference holds until the next read.
  const std::shared_ptr<const CalculationReport>& kept_report(Id stat, const Query& query) const {
    return explained(index_of(stat), query);
  }
  double value_with(Id stat, const Query& query, const TermRange& extra) const;
  CalculationReport explain_with(Id stat, const Query& query, const TermRange& extra) const;
  // The caller's base in place of the stat's own; never cached.
  CalculationReport evaluate(Id target, double base_value, const Query& query = Query(),
                             const TermRange& extra = {}, bool details = true) const;
  // evaluate(target, base_value, make_query(), extra, false).result, without a
  // report. The query is made only when the target reads anything but its base.
  template <class MakeQuery>
  double evaluate_result(Id target, double base_value, MakeQuery&& make_query, const TermRange& extra) const {
    const uint32_t at = index_of(target);
    if (extra.empty() && untouched_at(at)) return untouched_result(at, base_value);
    return result_at(at, base_value, make_query(), extra);
  }
  // evaluate(target, base_value, make_query(), {}, false).result, kept while
  // the target's reads stand, across term states that leave them alone. The
  // query is made only when the target has scoped terms, the value is not
  // kept yet or the kept one is checked.
  template <class MakeQuery>
  double evaluate_value(Id target, double base_value, MakeQuery&& make_query) const {
    const uint32_t at = index_of(target);
    if (!scoped_[at]) {
      if (const double* kept = find_evaluation(at, base_value, nullptr))
        return checked(at, base_value, *kept, make_query);
      return store_evaluation(at, base_value, make_query());
    }
    const Query query = make_query();
    if (const double* kept = find_evaluation(at, base_value, &query))
      return checked(at, base_value, *kept, [&query] { return query; });
    return store_evaluation(at, base_value, query);
  }
  // Values a reader makes together of several reads, kept with the sheet for
  // it while the reads of the given stats stand (on a copy too): a reader that
  // asks the same reads over and over, as the growth packages of one grant
  // do, pays for the check alone. One reader's at a time, named by an address
  // of its own; null when that reader's are not kept or their reads moved.
  const std::vector<double>* kept_values(const void* reader) const;
  void keep_values(const void* reader, const std::vector<Id>& stats, std::span<const double> values) const;
  // Whether the stat has no terms or conversions of its own, so that a report
  // of it lists only the caller's extra terms.
  bool bare(Id stat) const {
    const uint32_t at = index_of(stat);
    return index_[at].empty() && conversions_by_target_[at].empty();
  }
  // The query keys the stat's own terms and conversions are scoped by (with
  // "damage_types" beside "damage_type"): in one term state, two queries that
  // answer each alike read the stat alike.
  const std::vector<Id>& scope_keys(Id stat) const { return scope_keys_[index_of(stat)]; }
  // Whether the stat's value reads nothing but its own terms and original
  // value: no conversion or exchange onto it, nor one waiting for its condition.
  bool reads_only_itself(Id stat) const;
  // Both: an evaluation of the stat reads the base it is given and the
  // stat's scale (scale_of) alone, whatever else the sheet holds.
  bool reads_base_alone(Id stat) const { return bare(stat) && reads_only_itself(stat); }
  // Every registered target in registration order.
  StatMap snapshot(const Query& query = Query()) const;
  // The kept map itself, which snapshot() copies: the same object while every
  // read would come out the same. Callers only read it.
  std::shared_ptr<const StatMap> shared_snapshot(const Query& query = Query()) const;
  // Whether the sheet stands at a finished build, whose generation a later
  // build may carry reads from.
  bool at_finished_build() const { return since_generation_ == generation_; }
  // Snapshots made now stand for the build: it is finished and every read kept since.
  bool keeps_snapshots() const { return at_finished_build() && reads_since_.size() == count_; }
  // For a reader that keeps snapshot() and base_rates() as read at a
  // generation where the sheet stood at a finished build: what they read now
  // where it differs, found by reading again only the targets whose reads may
  // have moved since then (positions in the maps, ascending, with the values
  // now). False when the sheet cannot tell what moved.
  struct ReadMoves {
    std::vector<std::pair<uint32_t, double>> stats, rates;
  };
  bool advance_reads(uint64_t generation, const StatMap& stats, const StatMap& rates, ReadMoves& moves) const;
  // The unscoped indexed terms on the stat's own base, without conversions or exchanges.
  CalculationReport direct(Id stat, bool details = true) const;
  StatMap direct_values() const;
  double original(Id stat) const;
  StatMap originals() const;
  // The same, shared: made again from the last ones for the permanent
  // values that moved, while the base stands and the permanent ones only
  // changed or grew at their end (as growths leave them).
  const Frozen<StatMap>& shared_originals() const;
  // The originals, made from kept, those of the same rules and base and of
  // the permanent values was: a growth moves a few permanent values, so only
  // the stats that moved or came after was's are read again, as originals()
  // sets them. Made anew when was's stats do not lead the sheet's.
  Frozen<StatMap> grown_originals(const Frozen<StatMap>& kept, const StatMap& was) const;
  // Each rate target evaluated on a base of 1.
  StatMap base_rates(const Query& query = Query()) const;
  double scale_of(Id stat) const;
  StatMap increases(const Query& query = Query()) const;
  // The kept map itself, which increases() copies.
  std::shared_ptr<const StatMap> shared_increases(const Query& query = Query()) const;
  // shared_snapshot(query) and shared_increases(query) together, the kept maps
  // found with one check.
  struct SharedReads {
    std::shared_ptr<const StatMap> snapshot, increases;
  };
  SharedReads shared_reads(const Query& query = Query()) const;
  // Plain sum of the matching ADD terms and ADD conversions of one source family.
  double family_value(Id stat, Id family, const Query& query = Query()) const;
  // family -> (stat -> amount) for the talent, equipment, status and character families.
  // The kept dictionary, valid until the sheet changes.
  const Dict& source_values() const { return shared_source_values().get(); }
  // The same dictionary, shared as kept.
  const Frozen<Dict>& shared_source_values() const;
  // Whether source_values() gives values (amounts compared as equal reals),
  // told without making it.
  bool gives_source_values(const Dict& values) const;
  // Null when source_values() gives values, else source_values() itself,
  // shared as kept: the sums read once for both the comparison and the making.
  const Frozen<Dict>* source_values_unless(const Dict& values) const;
  // The same for values this sheet handed out or was found to give: the
  // families whose sums did not move since are not compared again.
  const Frozen<Dict>* source_values_unless(const Frozen<Dict>& values) const;
  Terms source_terms(const std::string& uid) const;
  // value(stat) for the stat at a position of rules() (CalculationRules::index_of),
  // for readers that resolve the few stats they read once.
  double target_value(uint32_t position) const;

  // Changing the persisted part.
  void grow(Id stat, double amount);
  // As grow, unless the amount leaves a grown stat as it was (0 on it), which
  // leaves every read standing; true when the sheet grew.
  bool grow_unless_held(Id stat, double amount);
  // Where in permanent.entries() the last growth looked its stat up: a hint, to be checked.
  size_t grown_entry() const { return grown_entry_; }
  void grow_modifier(const ValueModifier& term);
  // Raises stats by fixed amounts through permanent FINAL_ADD terms, inputs of conversions first.
  void absorb_gains(const StatMap& gains);
  void exchange_attributes(const AttributeExchange& exchange);

  // Build operations, in the order the stat assembly calls them.
  void reset_sources();
  // Instead of reset_sources, for a build that differs from the finished one
  // the sheet holds in only some sources' lists: the conversions and
  // exchanges go, the lists stay until rebuild_index, which drops those
  // neither kept nor set since; it then orders the lists as after a reset, so
  // the sheet ends as a full refill would leave it. With keep_conversions the
  // conversions stay too, for a build that would add the very same ones
  // (add_conversions) once its sources are set; it adds none then.
  void reopen_sources(bool keep_conversions = false);
  // After reopen_sources, for a caller that knows the held list of uid is
  // what set_source would make of its terms: keeps it unread, and says
  // whether there was one.
  bool keep_held_source(Id uid);
  // The same for every held list at once, for a caller that then drops
  // those of the uids whose lists it does not know to be held as they are.
  void keep_held_sources();
  void drop_held_source(Id uid);
  void set_source(Id uid, const Terms& terms);
  void rebuild_index();
  // Whether the index is what rebuild_index makes of the lists as they
  // stand, for a check beside the cheaper ways it is kept.
  bool indexed_as_listed() const;
  void add_conversion(Id uid, Id family, AttributeConversion conversion);
  // Conversions that already carry their source uid and family and have no
  // condition, kept as they are (the sheet and its copies only read them),
  // except those on the skipped targets.
  void add_conversions(const std::vector<std::shared_ptr<const AttributeConversion>>& conversions,
                       const std::vector<Id>& skipped_targets = {});
  // Decides the waiting conditions and lets in the conversions whose
  // condition holds; what each decided, in the order they were added.
  std::vector<uint8_t> resolve_conditions();
  // A copy of the sheet as it stood when resolve_conditions decided: without
  // the conversions a condition let in, for deciding those conditions again.
  StatSheet undecided() const;
  Terms conversion_terms(Id uid) const;
  // The conversions let in, in the order they were added, and whether any waits for its condition.
  const std::vector<std::shared_ptr<const AttributeConversion>>& conversions() const { return conversions_; }
  bool conditions_wait() const { return !conditional_.empty(); }
  void clear_conversions();
  void clear_caches();
  // Ends an assembly. A build that came out exactly as the one before it, on
  // the same persisted values, takes back that build's generation and cached
  // reads: every read returns what it returned then. The recipe is kept with
  // the build.
  void finish_build(std::shared_ptr<BuildRecipe> recipe = nullptr);
  // Whether the sheet still holds exactly the last finished build on the same
  // persisted values, which its reads then follow.
  bool as_built() const;
  // The recipe given with that build while as_built(); otherwise null.
  const BuildRecipe* recipe() const;
  // That recipe whatever changed since, for what it says of sources alone.
  const BuildRecipe* last_recipe() const;
  // The recipe of the last finished build where the sheet moved since by
  // growths alone, each followed by it (its reads held through them);
  // otherwise null. Its originals are the build's, not the grown ones.
  const BuildRecipe* grown_recipe() const;
  // Whether the sheet's lists and conversions are still the last finished
  // build's, whatever the persisted values and scales did since: the build
  // operations have not been called since it finished.
  bool lists_as_finished() const;
  // Hands over the recipe kept with the last finished build, which the sheet
  // alone holds, for the next build's recipe to be made of its parts; the
  // sheet keeps none after it.
  std::shared_ptr<BuildRecipe> take_recipe();
  // Equal in everything a read or a record of the terms can see, amounts by their bits.
  static bool same_terms(const Terms& a, const Terms& b);

  // The persisted part only, with the same rules.
  StatSheet clone() const;

  // {"numerical_scale", "base", "permanent", "permanent_modifiers"}, all required.
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const {
    out.dict(4);
    out.field("numerical_scale", numerical_scale);
    out.key("base");
    base.write(out);
    out.key("permanent");
    permanent.write(out);
    out.key("permanent_modifiers");
    out.array(lists_[0].size());
    for (const ValueModifier& term : lists_[0]) term.write(out);
    out.end();
    out.end();
  }
  static Err from_record(const Value& record, StatSheet& out);

 private:
  static const Query EMPTY_QUERY;
  static const TermRange NO_TERMS;  // instead of a temporary range on every read
  // As as_built(), but for growths the finished build followed.
  bool built_but_for_growths() const;

  // The profile of a stat found at a position of rules() (checked when not registered).
  const CalculationProfile& profile_of(Id stat, int at) const;
  // The grown value written at its entry of permanent (null: a new one).
  void grow_to(Id stat, int at, double* held, double grown_value);
  // After a growth that moved the target alone, with reads_hold_through_growth():
  // a new generation, in which the target and what reads it are read again.
  void stamp_growth(uint32_t grown);
  // The stat's entry of permanent, null if none. A package grows its stats in
  // the order they were first grown: the one after the last looked up comes first.
  double* permanent_entry(Id stat);
  size_t grown_entry_ = 0;

  // Sources' lists by uid, in uid text order (as Ids order); found by a
  // uid's text too, without interning it.
  struct ByText {
    using is_transparent = void;
    bool operator()(Id a, Id b) const { return a != b && less(a.view(), b.view()); }
    bool operator()(Id a, std::string_view b) const { return less(a.view(), b); }
    bool operator()(std::string_view a, Id b) const { return less(a, b.view()); }
    // Uids differ mostly in their first eight bytes, compared here as one
    // number in byte order instead of a call for every step of a search.
    static bool less(std::string_view a, std::string_view b) {
      if (a.size() >= 8 && b.size() >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data(), 8);
        std::memcpy(&y, b.data(), 8);
        if (x != y) {
          if constexpr (std::endian::native == std::endian::little) {
            x = __builtin_bswap64(x);
            y = __builtin_bswap64(y);
          }
          return x < y;
        }
      }
      return a < b;
    }
  };
  using SourceLists = std::map<Id, uint32_t, ByText>;

  // A term of the index: list 0 holds the permanent terms, the others the sources'.
  struct TermRef {
    uint32_t list;
    uint32_t position;
    friend bool operator==(TermRef, TermRef) = default;
    // Filing order: by list, then by place in the list.
    friend bool operator<(TermRef a, TermRef b) {
      return a.list != b.list ? a.list < b.list : a.position < b.position;
    }
  };
  struct Slot {
    uint64_t value_generation = 0;
    double value = 0;
    uint64_t report_generation = 0;
    // Handed out as const; the sheet only adds the report's record to it.
    std::shared_ptr<const CalculationReport> report;
  };
  // A scoped read: the stat and, per scope key of the stat, whether the query has it and its value.
  struct ScopedEntry {
    uint32_t target;
    std::vector<std::pair<bool, Value>> key;
    bool has_value = false;
    double value = 0;
    std::shared_ptr<const CalculationReport> report;  // as in Slot
  };
  // The whole-sheet reads (snapshot and increases, each made when first asked)
  // kept for one term state, the persisted values they were read with and the
  // query's answers to every scope key; any difference is a miss, so the key
  // cannot collide.
  struct ScopeAnswer {
    Id key;
    bool present;
    Value value;
  };
  struct MapEntry {
    ReadKey reads;
    bool empty_query = true;
    // Whether any target has scoped terms in this term state; without any,
    // every query reads the same, the empty one too.
    bool scoped = false;
    std::vector<ScopeAnswer> scope;  // the sheet's scope keys in target order, as in this term state
    std::shared_ptr<const StatMap> values, increases;  // null until read
  };
  static constexpr size_t MAP_ENTRIES = 4;
  // A kept evaluate_value: the target, the base by its bits, the stamp of the
  // target's reads it was read under and the query's answer to each scope key
  // of the target, with the key (none for an unscoped target): a build that
  // keeps its conversions notes the same keys in another order.
  struct Evaluation {
    uint32_t target;
    uint64_t base_bits;
    uint64_t reads;
    std::vector<ScopeAnswer> scope;
    double value;
  };
  static constexpr size_t MAX_EVALUATIONS = 256;

  // Inline: every read starts here.
  [[gnu::always_inline]] uint32_t index_of(Id stat) const {
    const int index = rules_->index_of(stat);
    if (index < 0) [[unlikely]]
      rules_->profile(stat);  // stops with the registry's message
    return static_cast<uint32_t>(index);
  }
  double value_at(uint32_t target, const Query& query) const;
  // The kept report, made when missing (the pointer itself is valid until the next read).
  const std::shared_ptr<const CalculationReport>& explained(uint32_t target, const Query& query) const;
  bool map_entry_matches(const MapEntry& entry, const Query& query) const;
  const double* find_evaluation(uint32_t target, double base_value, const Query* query) const;
  double store_evaluation(uint32_t target, double base_value, const Query& query) const;
  // same_reads' part of the persisted values: the permanent ones are the key's
  // only in its own generation, a growth telling the reads it reached.
  bool same_persisted_reads(const ReadKey& key, bool same_generation) const;
  // Whether the kept evaluations still read the persisted values they were
  // read with; a new term state renews their key and lets go of those whose
  // target's reads moved.
  bool evaluations_stand() const;
  // The stamp of the target's reads a kept evaluation of it holds under.
  uint64_t evaluation_stamp(uint32_t target) const;
  // In the verified mode, a kept evaluation against one made anew.
  static bool checks_evaluations();
  void check_evaluation(uint32_t target, double base_value, const Query& query, double kept) const;
  // The kept value, checked first in the verified mode; taken by value, as
  // making the query may read the sheet and move its kept list.
  template <class MakeQuery>
  double checked(uint32_t target, double base_value, double kept, MakeQuery&& make_query) const {
    if (checks_evaluations()) check_evaluation(target, base_value, make_query(), kept);
    return kept;
  }
  // The kept entry for the query, made (with neither map) when missing.
  MapEntry& map_entry(const Query& query) const;
  StatMap snapshot_values(const Query& query) const;
  // The last plain snapshot made at a finished build, with what it was read
  // with: a later one at a finished build copies it and reads again only the
  // targets whose reads moved since.
  struct LastSnapshot {
    std::shared_ptr<const StatMap> values;
    ReadKey reads;
  };
  mutable LastSnapshot last_snapshot_;
  bool advances_snapshot(const LastSnapshot& last) const;
  // last's values with the targets whose reads moved since read again: last's
  // own map while none of them reads otherwise.
  std::shared_ptr<const StatMap> advanced_snapshot(const LastSnapshot& last) const;
  // The last snapshots made under a query at a finished build, each with that
  // query's answers to the scope keys of the targets scoped then: one under a
  // query that answers those of the targets still read alike takes their
  // values from it.
  struct LastScoped {
    LastSnapshot made;
    std::vector<std::pair<uint32_t, uint32_t>> targets;  // scoped then, ascending, and how many keys each
    std::vector<ScopeAnswer> answers;                   // their keys' answers, in turn
  };
  static constexpr size_t LAST_SCOPED = 4;
  mutable std::vector<LastScoped> last_scoped_;
  mutable size_t next_scoped_ = 0;
  // Whether last's values of the scoped targets whose reads held since are theirs under the query.
  bool answers_alike(const LastScoped& last, const Query& query) const;
  // made as the last under the query, its answers kept when they hold.
  void keep_scoped(LastScoped& into, std::shared_ptr<const StatMap> made, const Query& query,
                   bool answers_held) const;
  // snapshot_values(query) for a kept entry.
  std::shared_ptr<const StatMap> made_snapshot(const Query& query) const;
  // The same for a query: only scoped targets read a query, so it is the
  // plain snapshot with those read again, or taken from the last one under a
  // query answering alike where their reads held. Adds no kept entry.
  std::shared_ptr<const StatMap> scoped_snapshot(const Query& query) const;
  // The unscoped rate of the rate target at a position of the rate targets.
  double rate_at(size_t position) const;
  // The targets source_values() lists, in its order, and their family sums made current.
  template <class Visit>
  void visit_family_targets(Visit&& visit) const;
  void read_family_sums() const;
  // gives_source_values() and source_values() on sums read already: a bit
  // per family (in SOURCE_FAMILIES' order) whose list the sums give as
  // values holds it; the lists of those are taken from kept, which they give.
  // Only the asked families are compared; the others' bits are clear.
  static constexpr uint32_t ALL_FAMILIES = 0xF;
  uint32_t sums_give(const Dict& values, uint32_t asked = ALL_FAMILIES) const;
  void make_source_values(const Dict* kept, uint32_t given) const;
  StatMap increase_values(const Query& query) const;
  const ValueModifier& term_at(TermRef ref) const { return lists_[ref.list][ref.position]; }
  double original_at(uint32_t target) const;
  // sum plus the matching ADD conversions of one family, in conversion order.
  double add_family_conversions(double sum, uint32_t target, Id family, const Query& query) const;
  // Inline: every calculation asks, and unscaled sheets, most of them, come to 1.
  double scale_at(uint32_t target) const {
    return numerical_scale == 1.0 && source_scale == 1.0 ? 1.0 : scaled_at(target);
  }
  double scaled_at(uint32_t target) const;
  bool scoped_read(uint32_t target, const Query& query) const { return !query.empty() && scoped_[target]; }
  // One calculation of the target on a base: the report, or (Out = double) only
  // its result, which builds no report at all.
  template <class Out>
  Out calculate(uint32_t target, double base_value, const Query& query, const TermRange& extra,
                bool details) const;
  CalculationReport evaluate_at(uint32_t target, double base_value, const Query& query,
                                const TermRange& extra, bool details) const {
    return calculate<CalculationReport>(target, base_value, query, extra, details);
  }
  // No exchange, terms or conversions: nothing to add up, and nothing read
  // that could close a cycle. Most targets of a sheet are so.
  bool untouched_at(uint32_t target) const {
    return !exchanged_[target] && index_[target].empty() && conversions_by_target_[target].empty();
  }
  double untouched_result(uint32_t target, double base_value) const {
    return Numeric::product(StatCalculator::untouched(base_value, rules_->profile_at(target)),
                            scale_at(target));
  }
  double result_at(uint32_t target, double base_value, const Query& query,
                   const TermRange& extra = NO_TERMS) const {
    if (extra.empty() && untouched_at(target)) return untouched_result(target, base_value);
    return calculate<double>(target, base_value, query, extra, false);
  }
  // The terms of the target's index that match the query, in index order,
  // from the given one on.
  // Inline, also into calculate's loop: every calculation of a target with
  // terms walks them here, its sums kept in registers.
  [[gnu::always_inline]] void add_index_terms(uint32_t target, const Query& query, CalculationAccumulator& accumulator,
                       size_t from = 0) const {
    const std::vector<TermRef>& refs = index_[target];
    // An unscoped term matches every query, most terms are so.
    for (auto ref = refs.begin() + static_cast<std::ptrdiff_t>(from), end = refs.end(); ref != end; ++ref) {
      const ValueModifier& term = term_at(*ref);
      if (term.scope.empty() || term.matches(query)) accumulator.add(term);
    }
  }
  // The same for a plain read (empty query, no report) of a target with many
  // terms: resumed from the state a read of the same base kept, when the
  // target's terms have since only gained terms at the end.
  void add_resumed_terms(uint32_t target, double base_value, CalculationAccumulator& accumulator) const;
  size_t scoped_hash(uint32_t target, const Query& query) const;
  ScopedEntry* find_scoped(uint32_t target, const Query& query, size_t hash) const;
  ScopedEntry& insert_scoped(uint32_t target, const Query& query, size_t hash) const;
  void note_scope(const ValueModifier& term);
  void index_conversion(std::shared_ptr<const AttributeConversion> conversion);
  void clear_scope_registry();
  // The same in a reopening the index may be patched after.
  void clear_held_registry();
  void clear_index();
  int find_permanent_like(const ValueModifier& term) const;

  // The last finished build and what was read in it, set aside by reset_sources
  // while the next build is made. Not copied with the sheet: a copy starts without.
  struct Finished {
    uint64_t generation = 0;
    StatMap base, permanent;
    double numerical_scale = 1.0, source_scale = 1.0;
    std::vector<Id> scale_exempt_stats;
    bool set_aside = false;  // the members below hold that build, the sheet's own another
    // Growths moved its generation and permanent values since it was made:
    // its reads still hold (by reads_since), its recipe's answers may not.
    bool grown = false;
    uint64_t list_writes = 0;  // the sheet's when it finished
    std::vector<Terms> lists;
    SourceLists sources;
    std::vector<std::vector<TermRef>> index;
    std::vector<uint32_t> index_order;
    std::vector<std::shared_ptr<const AttributeConversion>> conversions;
    std::vector<std::vector<uint32_t>> conversions_by_target;
    std::vector<uint32_t> conversion_order;
    std::vector<uint8_t> exchanged;
    std::vector<double> exchanged_values;
    std::vector<uint8_t> scoped;
    std::vector<std::vector<Id>> scope_keys;
    std::vector<Slot> slots;
    std::unordered_map<size_t, std::vector<ScopedEntry>> scoped_cache;
    std::vector<uint64_t> rate_generations;
    std::vector<double> rates;
    Frozen<Dict> source_cache;
    std::vector<MapEntry> maps;
    size_t next_map = 0;
    std::vector<Evaluation> evaluations;
    ReadKey evaluation_reads;
    std::vector<uint64_t> reads_since;
    uint64_t since_generation = 0;
    std::shared_ptr<BuildRecipe> recipe;  // of the build at generation
  };
  struct FinishedHolder {
    FinishedHolder() = default;
    FinishedHolder(const FinishedHolder&) {}
    FinishedHolder(FinishedHolder&&) noexcept = default;
    FinishedHolder& operator=(const FinishedHolder&) {
      held.reset();
      return *this;
    }
    FinishedHolder& operator=(FinishedHolder&&) noexcept = default;
    std::unique_ptr<Finished> held;
  };
  // Exchanges the build state and the caches with the finished build's.
  void trade_with(Finished& finished);
  void size_buffers();
  bool same_build(const Finished& finished) const;
  bool same_persisted(const Finished& finished) const;
  // A full build, made while the last finished one was set aside unchanged,
  // takes over that build's reads of every target whose terms and
  // conversions it left as they were, reading nothing it changed.
  bool replaces_set_aside(const Finished& finished) const;
  bool same_target_build(const Finished& finished, uint32_t target) const;
  void carry_set_aside_reads(Finished& finished);

  const CalculationRules* rules_;
  size_t count_;
  std::vector<Terms> lists_;
  SourceLists sources_;  // uid -> list
  // While reopened: per list then held, whether it was kept (1), dropped (0)
  // or dropped and set again in its place (SET_IN_PLACE), and where the next
  // kept source is looked for first (sources come mostly in uid order).
  bool reopened_ = false;
  std::vector<uint8_t> kept_lists_;
  SourceLists::iterator next_kept_;
  static constexpr uint8_t SET_IN_PLACE = 2;
  // The held lists dropped and set again while reopened, with their new
  // terms: the index reads the held ones until rebuild_index puts these in
  // their places, which spares it the renumbering of a list gone and a new one.
  struct SetInPlace {
    uint32_t list;
    Id uid;
    Terms terms;
  };
  std::vector<SetInPlace> set_in_place_;
  SetInPlace* set_in_place(uint32_t list);
  // Into their places, touching the targets of the terms they replace.
  // Whether each names the targets of the list it replaces, in its order.
  bool place_set_lists(bool patchable);
  // Back to lists of their own, as set_source files a list set again.
  void unplace_set_lists();
  // Whether the index files the first indexed_lists_ lists as the last
  // rebuild_index left them (the permanent one up to filed_permanent_): the
  // next rebuild then files into it only the lists set since, taking out
  // those a reopened build dropped, instead of filing all.
  bool index_standing_ = true;
  size_t indexed_lists_ = 1;
  // Set by the reopening, while the index stands.
  bool index_patchable_ = false;
  // How many permanent terms the index files: growths since only appended
  // some or merged into filed ones (which renew their target's epoch).
  size_t filed_permanent_ = 0;
  // The targets scoped when the reopening cleared the registry, registered
  // again by a patch (which gathers there all it registers); those whose
  // keys it left, read of their terms alone, in target order.
  std::vector<uint32_t> held_scoped_, held_term_scoped_;
  // Whether the registry holds what the last filing registered and the keys
  // of the conversions added since, none of those cleared.
  bool registry_filed_ = true;
  // What a patch works with, kept for the next one; not copied with the sheet.
  struct PatchScratch {
    PatchScratch() = default;
    PatchScratch(const PatchScratch&) {}
    PatchScratch& operator=(const PatchScratch&) { return *this; }
    std::vector<uint32_t> numbers;                    // per list now, its number in uid order (GONE: none)
    std::vector<uint8_t> marks;                       // per target, whether touched
    std::vector<uint32_t> touched;                    // the targets marked, in the order marked
    std::vector<std::pair<uint32_t, TermRef>> added;  // per touched target, the refs filed anew
    std::vector<Terms> lists;                         // the lists renumbered into by a full filing
    size_t gone = 0;                                  // held lists neither kept nor set again
    uint32_t first_changed = 0;                       // the first held list gone or renumbered
    std::vector<uint32_t> placed;                     // the held lists set again in place, filed anew
    uint32_t first_refiled = 0;                       // the first held list whose refs a touched target drops
  };
  static constexpr uint32_t GONE = UINT32_MAX;
  PatchScratch patch_;
  // Files into the standing index only what changed since it was filed: the
  // lists set since (in a reopened build, the held ones not kept taken out)
  // and the permanent terms appended, touching only their targets' entries;
  // the others' are renumbered where lists moved. The order and the scope
  // registry come out as index_all makes them. False, changing nothing but
  // the scratch, where it cannot.
  bool patch_index(bool reopened);
  // The same when only lists set again in place over the same targets
  // changed: every ref stands where it was. False, changing nothing, where
  // anything else changed.
  bool refile_in_place();
  // The sources whose held lists a reopened build neither kept nor set again.
  void drop_gone_sources();
  void touch_target(uint32_t target);
  // In a reopened build, before the dropped lists are handed to the carry.
  void touch_gone_lists();
  bool number_patched_lists();
  // With no held list gone: whether the lists set since the held ones
  // (numbered from held on) come last in uid order, in their order.
  bool new_lists_last(uint32_t held) const;
  // False when a touched target's first term changed, which moves the order.
  bool refile_touched();
  void order_patched();
  void renumber_lists();
  void register_patched_scopes();
  // With the holdings verified, a patched index against a full filing.
  void check_patched_index() const;
  // Whether the scope registry is what index_all makes of the lists and
  // conversions as they stand.
  bool registered_as_listed() const;
  void index_all();
  SourceLists::iterator held_source(Id uid);
  // What a reopened build may take over of the reads of the build it was
  // reopened from: those of every target whose terms it neither set nor
  // dropped, when nothing else it reads changed.
  struct Carry {
    bool possible = false;         // from the reopening to the end of the build
    uint64_t from = 0;             // the generation reopened
    // Per target, 1 when its terms were set or dropped: only 0 or 1, as the
    // marks are found by a byte search for 1.
    std::vector<uint8_t> touched;
    std::vector<std::shared_ptr<const AttributeConversion>> conversions;  // held when reopened
    // The held lists dropped, by uid: their targets are touched at the end
    // unless the same list is set again.
    std::vector<std::pair<Id, Terms>> dropped;
    // The targets whose slots or family sums took a stamp since the
    // reopening, each at least once: the reads made midway are dropped
    // from these alone, not from every target.
    mutable std::vector<uint32_t> stamped;
  };
  Carry carry_;
  void note_stamp(uint32_t target) const {
    if (carry_.possible) carry_.stamped.push_back(target);
  }
  // The conversions stayed through a reopening: every index rebuilt until the
  // build ends files them after the lists, where add_conversions would have.
  bool conversions_kept_ = false;
  void touch_targets(const Terms& terms);
  // The targets whose terms differ between a list as it was and as it is set.
  void touch_changed_targets(const Terms& was, const Terms& now);
  // The carry at the end of a reopened build: the reads kept of every target
  // that reads no touched target through its conversions.
  void carry_reads();
  // Touches the targets whose conversions are not the very ones held when reopened.
  void touch_changed_conversions();
  // With the holdings verified, every kept read of a finished build against a read made anew.
  void check_carried_reads() const;
  // Adds to the touched targets those whose conversions read one of them
  // (from the given touched ones on) or read what is no target; returns the
  // targets it added.
  std::vector<uint32_t> spread_touches(std::vector<uint32_t> touched);
  // Who reads each target through a conversion (the conversion targets
  // whose conversions read it), and the conversion targets that read what
  // is no target, made once per conversion state: every growth asks them.
  struct ConversionReads {
    uint64_t revision = 0;
    // What it was made of: each conversion's target and inputs, in order.
    // Builds add conversions that read alike again and again, often anew.
    std::vector<Id> made_of;
    std::vector<uint32_t> made_of_inputs;  // per conversion, how many inputs follow its target
    uint64_t made_at_removals = 0;         // an id gone may lend its address to another
    std::vector<size_t> begins;  // per target, where its readers begin; one more at the end
    std::vector<uint32_t> readers;
    std::vector<uint32_t> unregistered;
    // Per target, what a growth of it alone reaches, found on the first growth:
    // battles grow the same few stats over and over.
    std::vector<std::vector<uint32_t>> reach;
    std::vector<uint8_t> reach_found;
  };
  uint64_t conversion_revision_;  // renewed whenever the conversions change
  mutable ConversionReads conversion_reads_;
  ConversionReads& conversion_reads() const;
  void file_conversion_reads(ConversionReads& reads) const;
  static std::vector<uint32_t> spread(const ConversionReads& reads, std::vector<uint8_t>& touched,
                                      std::vector<uint32_t> frontier);
  // The targets a growth of the target reaches besides itself, in spread_touches' order.
  const std::vector<uint32_t>& growth_reach(uint32_t grown) const;
  // Whether a growth may carry the reads of the targets it does not reach.
  bool reads_hold_through_growth() const;
  std::vector<std::vector<TermRef>> index_;
  std::vector<uint32_t> index_order_;  // targets in the order their first term was indexed
  std::vector<std::shared_ptr<const AttributeConversion>> conversions_;
  std::vector<std::vector<uint32_t>> conversions_by_target_;
  std::vector<uint32_t> conversion_order_;  // targets in the order their first conversion was filed
  std::vector<AttributeConversion> conditional_;
  std::vector<uint8_t> exchanged_;
  std::vector<double> exchanged_values_;
  // The scope registry changes only right after a new generation, before
  // anything is read in it: one generation has one set of scope keys.
  std::vector<uint8_t> scoped_;
  std::vector<std::vector<Id>> scope_keys_;

  // Caches. A new generation empties the per-target slots at once, but for
  // those whose reads still hold at a finished build (still_holds).
  mutable uint64_t generation_;
  mutable std::vector<Slot> slots_;
  mutable std::unordered_map<size_t, std::vector<ScopedEntry>> scoped_cache_;
  mutable std::vector<uint64_t> rate_generations_;
  mutable std::vector<double> rates_;
  // Made whole, never changed after: a reader may keep it instead of a copy.
  mutable Frozen<Dict> source_cache_;
  // Per target, what source_values() sums for each family, and the generation
  // the sums were read in: a carried build takes over those of untouched targets.
  struct FamilySums {
    uint64_t generation = 0;
    std::array<double, 4> sums{};
  };
  mutable std::vector<FamilySums> family_sums_;
  // What shared_originals() last gave, and the values it was made of.
  struct OriginalsKept {
    const CalculationRules* rules = nullptr;
    StatMap base, permanent;
    Frozen<StatMap> made;
  };
  mutable OriginalsKept originals_kept_;
  // The values the family sums were last found to give, the families whose
  // sums have not moved since (a bit each, as in sums_give) and the orders
  // the targets were listed in then: a snapshot asks again of values it was
  // handed, and mostly one family, or none, moved in between. Kept with the
  // sums, copied with them.
  mutable Frozen<Dict> given_values_;
  mutable uint32_t given_families_ = 0;
  mutable std::vector<uint32_t> given_index_order_, given_conversion_order_;
  // What read_family_sums works with, kept for the next read.
  struct SumsScratch {
    SumsScratch() = default;
    SumsScratch(const SumsScratch&) {}
    SumsScratch& operator=(const SumsScratch&) { return *this; }
    std::vector<uint32_t> converted;
    std::vector<std::array<double, 4>> before;
  };
  mutable SumsScratch sums_scratch_;
  // One target's sums of its terms read again, for read_family_sums; a target
  // with conversions of a listed family is queued for them, its sums before beside it.
  void sum_family_terms(uint32_t target) const;
  // Clears the families whose sums moved from before to now.
  void note_sums(const std::array<double, 4>& before, const std::array<double, 4>& now) const;
  // values, given by the sums as they stand, kept as the given values.
  void keep_given(const Frozen<Dict>& values) const;
  const Frozen<Dict>* given_unless(const Dict& values, const Frozen<Dict>* kept) const;
  // Per target, the generation whose reads of it hold in the finished build
  // of since_generation_, and for no other generation.
  std::vector<uint64_t> reads_since_;
  uint64_t since_generation_ = 0;
  // The generation a growth left with every read holding through growth but
  // for the values written directly (reads_hold_through_growth).
  uint64_t growth_held_generation_ = 0;
  uint64_t list_writes_ = 0;  // calls of the build operations that change lists or conversions
  uint64_t reads_since(uint32_t target) const {
    return since_generation_ == generation_ ? reads_since_[target] : generation_;
  }
  // Whether a read of the target kept at the stamp's generation is what a
  // read gives now. A growth moves the generation but leaves the kept reads
  // of what it does not reach in place: they hold by reads_since_, so the
  // growth costs what it reaches, not the whole sheet.
  bool still_holds(uint64_t stamp, uint32_t target) const {
    return stamp == generation_ || (stamp != 0 && stamp < generation_ && since_generation_ == generation_ &&
                                    reads_since_.size() == count_ && stamp >= reads_since_[target]);
  }
  // The slot's kept value while it still holds, stamped with this generation.
  const double* carried_value(Slot& slot, uint32_t target) const {
    if (still_holds(slot.report_generation, target)) {
      slot.report_generation = generation_;
      note_stamp(target);
      return &slot.report->result;
    }
    if (still_holds(slot.value_generation, target)) {
      slot.value_generation = generation_;
      note_stamp(target);
      return &slot.value;
    }
    return nullptr;
  }
  // A target's accumulation of its first terms on one base, kept by a plain
  // read. Valid while the index stands in the same era and the target's terms
  // in the same epoch: only appending to them keeps the epoch, anything else
  // (a term dropped, changed, or filed before others) renews it.
  struct Resume {
    uint32_t target = 0;
    uint64_t base_bits = 0;
    uint64_t era = 0, epoch = 0;
    size_t terms = 0;
    CalculationAccumulator accumulator;
  };
  static constexpr size_t RESUME_TERMS = 16;  // fewer are added up again faster than a state is copied
  static constexpr size_t RESUMES = 8;
  mutable std::vector<Resume> resumes_;
  mutable size_t next_resume_ = 0;
  uint64_t index_era_;                  // renewed whenever the index is cleared or traded
  std::vector<uint64_t> index_epochs_;  // per target
  void renew_epoch(uint32_t target);
  // Tests reach the kept states to break one on purpose.
  friend class StatSheetTestPeer;
  mutable std::vector<MapEntry> maps_;
  mutable size_t next_map_ = 0;
  // Entries of term states gone, their maps let go, kept for their room: a
  // new generation empties the kept entries, and most generations make some
  // again. Not copied with the sheet.
  struct SpareMaps {
    SpareMaps() = default;
    SpareMaps(const SpareMaps&) {}
    SpareMaps& operator=(const SpareMaps&) { return *this; }
    std::vector<MapEntry> entries;
  };
  mutable SpareMaps spare_maps_;
  // The entries out of maps_ into the spares.
  void spare_map_entries() const;
  mutable std::vector<Evaluation> evaluations_;
  mutable ReadKey evaluation_reads_;  // the persisted values the kept evaluations were read with
  struct KeptValues {
    const void* reader = nullptr;
    ReadKey reads;
    std::vector<double> values;
  };
  mutable KeptValues kept_values_;
  mutable std::vector<uint32_t> evaluation_stack_;
  mutable std::vector<uint8_t> on_stack_;
  FinishedHolder finished_;
};

}  // namespace wf
