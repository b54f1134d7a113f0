// Everything the stat assembly reads for one actor, as plain words (ids by
// identity, the rarely filled nested values by a fingerprint; the player's run
// history is kept whole and compared in place), with the
// containers in which that assembly records the volatile values it actually
// looked at (resources, instance progress, hit-point thresholds). The engine
// keeps the inputs of each actor's last assembly and assembles again only when
// the run no longer matches them: kept inputs check the run in place, feeding
// it word by word against their own, so nothing is taken while it matches.
// Object identity is by serial number. Progress is kept only for the
// instances a computation read, as their own frozen value, and compared bit
// for bit. While the actor's statuses keep the revisions seen when the inputs
// were taken or last found to hold, a check passes over their words and
// progress: every writer of a status renews its revision. The words of the
// holdings (the actor's owned instances and the item order) come last: while
// the run's holdings number is the one they were taken at, a check compares
// only the words before them. With the registry, the source index gives
// those words: the owned sources one by one, prints of everything else, made
// once per holdings number. When they no longer hold, a rebuild brings the
// kept inputs up to date in place (retake) rather than taking them anew: the
// words and read progress of the statuses whose revisions stand, and the
// words of the holdings while their number stands, are kept.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/status_list.h"
#include "model/contexts/frozen.h"
#include "model/contexts/modifier_context.h"
#include "model/records/build_snapshot.h"
#include "model/records/value_modifier.h"
#include "platform/fingerprint.h"
#include "platform/id.h"
#include "platform/value.h"
#include "stats/stat_assembler.h"

namespace wf {

class ActorState;
class ContentInstance;
class ContentRegistry;
class GameState;
struct OwnedSources;
class RunHistory;
class StatMap;
class StatSheet;

class BuildInputs {
 public:
  // The fingerprint of the actor now, with empty read containers. With the
  // registry, statuses the build cannot see (no build hook, category or terms
  // of their own) are left out, so their coming and going changes nothing;
  // the registry must outlive these inputs.
  BuildInputs(const GameState& state, Id actor_id, const ContentRegistry* registry = nullptr);

  // The sources are unchanged since previous was taken, as far as its
  // computation looked (its progress reads).
  bool matches_sources(const BuildInputs& previous) const;
  // The whole build is unchanged: the same sheet object and attribute values,
  // the same sources, the same read resources, and every threshold check of
  // previous still passing when any resource moved.
  bool matches(const BuildInputs& previous) const;
  // The same answers for fresh inputs of the actor now, without taking them.
  bool sources_hold(const GameState& state, Id actor_id) const;
  // With growth_held, the caller has just found same_growth() true of the
  // actor's growth: its words are then not fed a second time.
  bool holds(const GameState& state, Id actor_id, bool growth_held = false) const;
  // holds(), when checked is known to pass sources_hold() now: equal source
  // words then hold without feeding them again.
  bool holds_given_sources(const GameState& state, Id actor_id, const BuildInputs& checked,
                           bool growth_held = false) const;
  // matches() and holds(), but for the sheet's permanent growth, which a build
  // that read no original value sees without an assembly: its sheet reads the
  // grown values itself. The attributes' first words are the growth.
  bool matches_through_growth(const BuildInputs& previous) const;
  // With rest_held, the caller vouches that since these last held nothing was
  // written but the actor's permanent growth: the words past it are not walked.
  bool holds_through_growth(const GameState& state, Id actor_id, bool rest_held = false) const;
  // holds_through_growth(), but of a build that read no level: the run's
  // level may differ from the one these were taken at.
  bool holds_through_level(const GameState& state, Id actor_id) const;
  // Whether the progress reads (uid -> true, or the keys read) are among
  // those the computation made with these read.
  bool watches(const Dict& reads) const;
  // Takes the run's level now in place of the one these were taken at.
  void take_level(const GameState& state);
  // Takes the actor's growth now in place of the growth these were taken with.
  // With grown, the caller vouches that the growth differs from the one these
  // last took only in that stat's value, which alone is written then.
  void take_growth(const ActorState& actor, Id grown = Id());
  // Whether the build read nothing a permanent term moves: no original value
  // (its hooks read no sheet) and no stat or condition kept for the checks
  // through growth, which read computed values.
  bool reads_no_terms() const {
    return !growth_read && growth_stats.empty() && growth_conditions.decided.empty();
  }
  // Takes the actor's permanent terms now in place of those these were taken with.
  void take_terms(const GameState& state, const ActorState& actor);
  // Whether the growth is the one these were taken with (or last took): if
  // not, only the checks through growth can pass.
  bool same_growth(const StatMap& growth) const;
  // Makes these kept inputs the fresh inputs of the actor now, as the
  // constructor would, with empty read containers: the words of the statuses
  // at the head of the list whose revisions are unchanged stay in place, and
  // so does the progress kept of them, for keep_read_progress to confirm.
  // In the verified mode, checked against fresh inputs.
  void retake(const GameState& state, Id actor_id);
  // retake(), when since these last held nothing was written but instance
  // progress: every word stands, and only the read containers and the
  // sources to pair the progress with are made anew.
  void retake_after_progress(const GameState& state, Id actor_id);
  // retake_after_progress(), with what the assembly read but progress kept
  // as it stood: the build asked one source again, and the others' reads hold.
  void retake_keeping_reads(const GameState& state, Id actor_id);
  // retake(), after a status was appended and the build asked it alone: what
  // the assembly read but progress kept as it stood, the progress reads those
  // kept, the status's read (when not null) after them.
  void retake_after_append(const GameState& state, Id actor_id, const std::string& uid, const Value& read);
  // What the last retake found unchanged since the inputs were taken before:
  // the first statuses of the sources the computation visits (statuses come
  // first, in the actor's order), and whether the holdings are the same.
  // Taken whole, nothing is.
  struct Unchanged {
    size_t statuses = 0;
    bool holdings = false;
  };
  const Unchanged& unchanged() const { return unchanged_; }
  // Keeps the progress of every instance read so far, for later matches
  // against these inputs; called when their computation is done, before the
  // run changes. Fresh inputs are valid only until then.
  void keep_read_progress();
  // Whether the instance's progress now reads as the computation these were
  // kept from read it: its unread keys free, its bands kept; valid once the
  // progress is kept.
  bool progress_holds(const ContentInstance& instance) const;
  // Takes other's source words when they are equal to these, so that later
  // checks between the two compare them by identity.
  void share_sources(const BuildInputs& other);
  // For the source index: into fresh prints, the words of an owned instance
  // that is no source, which the index sums; and the words of one entry of
  // the item order, in its order.
  static void print_owned(const ContentInstance& passive, Fingerprint& sources, Fingerprint& attributes);
  // Whether the resources the computation read, and its threshold checks, give what they gave.
  bool resource_reads_hold(const ActorState& actor) const;
  // Whether the status is one whose words and reads the inputs of its holder take.
  static bool sees_status(const ContentRegistry& registry, const ContentInstance& status);
  static void print_order_entry(const std::string& uid, Fingerprint& print);

  // The sheet itself, for the threshold checks of a later match against this
  // (fresh) fingerprint; identity is compared by serial only.
  const StatSheet* stats = nullptr;
  uint64_t stats_serial = 0;
  // Words never change once taken, so copies of inputs share them.
  using Words = std::shared_ptr<const std::vector<uint64_t>>;
  Words sources;                     // identity and placement of the sources, loadout, levels, luck
  std::vector<uint64_t> attributes;  // the sheet's persisted part, baked attributes, accumulated terms
  // hp, mp and gold; a Dict {"hp", "mp", "gold"} only for the threshold checks.
  std::array<double, 3> resources{};
  Dict resource_dict() const;
  // Filled by the computation made with these inputs.
  Dict resource_reads;  // resource -> true
  std::vector<ThresholdCheck> threshold_checks;
  // The read sources in order, each with its progress: the instance's own
  // frozen value, shared rather than copied or hashed, and compared bit for
  // bit, as far as it was read (every key, or only the keys read).
  struct KeptProgress {
    std::string uid;
    Frozen<Dict> values;
    Value read;  // true, or the keys read (key -> true, or the band read), shared
  };
  std::vector<KeptProgress> progress;
  // In the verified mode, the read sources that the last check found held
  // through a band read while their progress moved, each with the progress
  // kept of it: for the caller to hold against what their hooks give now.
  struct BandHeld {
    const ContentInstance* instance;
    Frozen<Dict> kept;
  };
  const std::vector<BandHeld>& band_held() const { return band_held_; }
  Dict progress_reads;                 // uid -> true, or the keys read (key -> true, or the band read)
  AnswerReadsHead reads_head;          // where they began with the held answer reads
  // Kept of them for the next computation: head.entries of the kept status
  // reads are, in their places, the reads at the same places, the held
  // answer reads' of that number. Reads that begin with those again (grown
  // only at their end) read those as they were.
  HeadReads head_reads;
  bool growth_read = false;            // whether the build read what permanent growth moves
  std::vector<Id> growth_stats;        // short of that, the stats whose own growth it read
  GrowthConditions growth_conditions;  // and the conditions it decided
  bool level_read = true;              // whether the build may have read the run's level

 private:
  void take(const GameState& state, Id actor_id, std::vector<uint64_t>& source_list);
  // The retake, keeping what the assembly read but the progress reads and the level.
  template <class Retake>
  void keeping_reads(Retake&& retake);
  // retake() but for the check: false where the words cannot be kept, to be taken whole.
  bool retake_words(const GameState& state, Id actor_id);
  // The actor's resources now, and every read container emptied for a computation.
  void empty_reads(const ActorState& actor);
  // The source words to write in place: a copy of them when they are shared.
  std::vector<uint64_t>& own_sources();
  // Everything taken is what fresh inputs took (for the verified mode).
  bool same_taken(const BuildInputs& fresh) const;
  struct StatusRead {
    const ContentInstance* instance;
    Id key;
    size_t at;
    bool whole;  // read as a plain true
    bool operator==(const StatusRead&) const = default;
  };
  // From the source at the place on, the progress the computation read; the
  // first reads_from reads are known to be of the sources before it.
  void take_read_progress(size_t from, std::vector<KeptProgress>& out, size_t& statuses,
                          std::vector<const ContentInstance*>& owned,
                          std::vector<StatusRead>& status_reads, size_t reads_from = 0);
  // Of the kept progress, how many entries of the unchanged statuses stand
  // as the computation read them, and how many of those sources they cover.
  std::pair<size_t, size_t> standing_progress();
  // Notes how many kept status reads are the reads' at their places, the
  // first paired known to be.
  void note_paired(size_t paired);
  // The same, the kept entries before the place known to stand.
  std::pair<size_t, size_t> paired_progress(size_t from, size_t standing);
  // The same source words, history and battle.
  bool same_sources(const BuildInputs& other) const;
  // The actor owns a source that acts only in battle (an auxiliary action);
  // always without the registry.
  bool battle_counts(const GameState& state, const ActorState& actor) const;
  // Keeps the actor's permanent terms, as the attributes print them now.
  void keep_printed_terms(const ActorState& actor);
  // The kept progress of the owned sources read, checked in place.
  bool owned_progress_holds(const GameState& state) const;
  // Notes the revisions of the owned sources read, their progress reading as
  // kept, seen under the run's recheck number given.
  void note_revisions(uint64_t recheck) const;
  // The growth of the growth stats is what these were taken with.
  bool read_growth_holds(const StatMap& growth) const;
  // The grown sheet decides the growth conditions as they were decided.
  bool growth_conditions_hold(const StatSheet& grown) const;
  // How a check takes the permanent growth: fed and compared; found equal by
  // the caller already (HELD), so passed over; or passed over unchecked for
  // a build that reads no original value (PAST), where changed holdings
  // assemble again.
  enum class GrowthCheck : uint8_t { FEED, HELD, PAST };
  // Whether the run still reads as these inputs, as far as the sources and
  // the attributes go (as asked): while the holdings number is the one these
  // were taken or last checked at, only the words before the holdings.
  bool check(const GameState& state, const ActorState& actor, bool with_sources, bool with_attributes,
             GrowthCheck growth = GrowthCheck::FEED) const;
  // Where the source words hold the run's level: the last but one of the head.
  size_t level_word() const { return source_statuses_ - 2; }
  bool check_words(const GameState& state, const ActorState& actor, bool with_sources, bool with_attributes,
                   GrowthCheck growth) const;
  // The words before the holdings, as asked; with the statuses vouched for
  // by their revisions, those of the statuses are passed over.
  bool compare_actor(const GameState& state, const ActorState& actor, bool with_sources, bool with_attributes,
                     GrowthCheck growth) const;
  bool compare_as(const GameState& state, const ActorState& actor, bool with_sources, bool with_attributes,
                  bool vouched, GrowthCheck growth) const;
  template <class Sources, class Attributes>
  bool compare(const GameState& state, const ActorState& actor, Sources& source_words,
               Attributes& attribute_words, bool vouched, GrowthCheck growth) const;
  // The actor's statuses are the very ones, unchanged, whose revisions were
  // seen when these were taken or last found to hold.
  bool statuses_unchanged(const ActorState& actor) const;
  // The statuses the build sees are, in order, those seen when the revisions
  // were noted, at the revisions noted: around them statuses it cannot see
  // came, went or changed, which moves none of its words or reads.
  bool seen_statuses_stand(const ActorState& actor) const;
  // How many statuses at the head stand at the revisions noted.
  size_t standing_statuses(const ActorState& actor) const;
  // From the place on: the revisions before it are known to be those noted.
  void note_statuses(const ActorState& actor, size_t from = 0) const;
  // Statuses the build can see follow the unchanged ones seen last: each adds
  // words of its own, so the run no longer reads as these inputs, told
  // without walking the statuses that stayed.
  bool visible_status_added(const ActorState& actor) const;
  // Every word; owned, when given, gathers the read owned instances.
  struct Walked {
    bool sources, attributes, progress;
  };
  bool walk_sources(const GameState& state, const ActorState& actor) const;
  Walked walk(const GameState& state, const ActorState& actor,
              std::vector<const ContentInstance*>* owned) const;

  const ContentRegistry* registry_ = nullptr;
  mutable std::vector<BandHeld> band_held_;
  std::vector<const ContentInstance*> sources_;  // as taken; cleared once the progress is kept
  // The source index's entry of the holdings as last taken, whose candidates
  // follow the statuses among the sources, with their instances, kept while
  // a take finds the same entry.
  struct OwnedCache {
    std::shared_ptr<const OwnedSources> of;
    std::vector<const ContentInstance*> instances;
  };
  OwnedCache owned_;
  void keep_owned(std::shared_ptr<const OwnedSources> owned);
  // The sources among the holdings, as feed_holdings visits them, after the statuses.
  void add_owned_sources(std::shared_ptr<const OwnedSources> owned);
  // The run's holdings number when these were taken or last found to hold,
  // and where the words of the holdings begin.
  mutable uint64_t holdings_ = 0;
  // Whether a battle was on when these were taken or last found to hold: it
  // is no word, for it counts only for an actor that owns a source acting
  // only in battle (an auxiliary action).
  mutable bool battle_ = false;
  // While a check through a level passes over the level word.
  mutable bool level_passed_ = false;
  size_t source_split_ = 0;
  size_t growth_end_ = 0;  // where the words of the permanent growth end
  size_t attribute_split_ = 0;
  // Where the words of the statuses begin and end: those of the sources
  // end at statuses_end_, those of the attributes at attribute_split_.
  size_t source_statuses_ = 0;
  size_t statuses_end_ = 0;
  size_t attribute_statuses_ = 0;
  // The revisions of every status of the actor, in order, seen ones or not:
  // revisions are never reused, so equal ones are the same statuses, unchanged.
  mutable std::vector<uint64_t> status_revisions_;
  // The list as status_revisions_ was noted from it: while it holds, the
  // noted revisions stand without a look at them.
  mutable StatusList::Mark status_mark_;
  // Of each status the build sees, in order, where its words end: of the
  // sources past source_statuses_, of the attributes past attribute_statuses_.
  std::vector<std::pair<size_t, size_t>> status_ends_;
  // As taken (or retaken): the statuses the build sees, and of every status
  // in the list how many of them come up to it. Of the statuses noted: a
  // check noting others brings them up to those past the head the list
  // vouches for.
  mutable std::vector<const ContentInstance*> seen_statuses_;
  mutable std::vector<uint32_t> seen_through_;
  mutable bool seen_noted_ = false;
  Unchanged unchanged_;
  bool retaken_ = false;  // and the progress not kept since
  size_t status_sources_ = 0;  // of sources_, the statuses, which come first
  // Of the kept progress: how many entries are of statuses (those come
  // first), and the owned instances of the rest, which stay in place while
  // the holdings are unchanged.
  size_t status_progress_ = 0;
  // Of the kept progress of statuses, each one's instance, key and place among the sources, in order.
  std::vector<StatusRead> status_reads_;
  mutable std::vector<const ContentInstance*> owned_read_;
  // Of each, the revision at which its progress last read as kept, seen
  // under the run's recheck number noted; and the number the inputs were
  // taken under, for the revisions noted as their progress is kept.
  mutable std::vector<uint64_t> owned_revisions_;
  mutable uint64_t revisions_recheck_ = 0;
  uint64_t taken_recheck_ = 0;
  // The actor's permanent terms as the attributes print them, while there are
  // any and none is scoped: a check finding them the same passes over their print.
  std::shared_ptr<const std::vector<ValueModifier>> printed_terms_;
  // The player's run history as taken, compared in place; none for another actor.
  std::shared_ptr<const RunHistory> history_;
  // The sheet as the growth conditions were decided on, at the growth last
  // checked; shared by copies, each check bringing it to its own growth.
  mutable std::shared_ptr<StatSheet> undecided_;
};

// A build snapshot of one actor with the input it was made from and the
// progress its construction read. The grant sync makes one for its own hooks;
// the stat assembly of the same rebuild takes it over when the run has not
// changed since, instead of collecting and constructing it again.
struct PreparedBuild {
  BuildSnapshot::Input input;
  std::shared_ptr<BuildSnapshot> snapshot;
  Dict snapshot_reads;
};

}  // namespace wf
