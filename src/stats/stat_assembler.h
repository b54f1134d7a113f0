// The stat assembly: refills one actor's sheet from everything active for it
// (its sources' terms, luck-rolled terms and accumulated terms, its equipment,
// the primary attribute yields, conversions and exchanges) and answers the
// actor's new build. Static and stateless; an assembly runs to its end in one
// call and changes only the actor's sheet (and stamps the source family of the
// instances' accumulated terms).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "model/contexts/modifier_context.h"
#include "model/records/build_snapshot.h"
#include "model/records/value_modifier.h"
#include "model/values/attribute_conversion.h"
#include "model/values/stat_map.h"
#include "platform/value.h"
#include "stats/equipment_scale.h"

namespace wf {

class ContentInstance;
class ContentRegistry;
class EquipmentDefinition;
class GameState;
class StatSheet;

// The conditions of an assembly's late conversions, each with what it decided.
struct GrowthConditions {
  std::vector<std::pair<AttributeConversion, bool>> decided;
  // Whether they are vouched for by the growth of their inputs alone.
  bool alone = false;
};

// How an assembly's progress reads begin with the held build's answer reads:
// their number, which stands while they only grow at their end, and how
// many of their first entries the reads begin with, in their places.
struct AnswerReadsHead {
  uint64_t reads = 0;  // none when 0
  size_t entries = 0;
};

// The first entries of an earlier assembly's progress reads, the held
// answer reads' of the number in head: an assembly whose held answer reads
// still bear that number begins its reads with them, instead of a copy.
struct HeadReads {
  std::shared_ptr<Dict> reads;  // taken by that assembly
  AnswerReadsHead head;
};

class StatAssembler {
 public:
  // Where the hooks record what they read; null (as in {}) tracks nothing. The engine
  // hands in the containers of the actor's fresh build inputs.
  struct Tracking {
    Dict* resource_reads;
    Dict* progress_reads;
    std::vector<ThresholdCheck>* threshold_checks;
    // Set when the build read what permanent growth moves: a hook read the
    // original values, or the assembly froze computed values into terms.
    bool* growth_read;
    // Short of that, the stats whose own growth alone the assembly read (the
    // equipment amplification); without it, any is taken as a growth read.
    std::vector<Id>* growth_stats;
    // Whether every write of a status's progress renews its revision (as
    // inside the engine), so that an unchanged revision vouches for it.
    bool revisions_vouch;
    // Short of a growth read too, the conditions of late conversions, each
    // with what it decided: a growth keeps the build only while they decide
    // so again. Where their inputs read only themselves, growth_stats lists
    // those instead, and the conditions come only in the verified mode, alone.
    GrowthConditions* growth_conditions;
    // Where the progress reads began with the held answer reads, told for
    // every assembly.
    AnswerReadsHead* reads_head;
    // Those of an earlier assembly to begin with, when they still stand.
    HeadReads* head_reads;
    // Set unless no hook the assembly asks may read the level, by what the
    // sources declare: then only the build snapshot's own reads of it count.
    bool* level_read;
  };
  // The build of a sheet whose assembly read no level, made again for the
  // level now from the last one the sheet's recipe holds: null where the
  // construction reads the level otherwise (the build differs from the last
  // but in its level). reads receives what its tag hooks read of progress.
  static std::shared_ptr<BuildSnapshot> relevel(const GameState& state, const ContentRegistry& registry,
                                                const BuildSnapshot::Input& input, const BuildSnapshot& last,
                                                Dict& reads);
  // The sheet's recipe takes the build as the one last assembled on it.
  static void hold_build(const StatSheet& sheet, std::shared_ptr<const BuildSnapshot> build);

  // Reassembles the sheet of input.actor_id in state. The input is what the
  // build snapshot reads of that same state (its active sources, items, level).
  // A given build, made from that input of the unchanged state and seen by no
  // one yet but hooks, is completed instead of a new one.
  static std::shared_ptr<BuildSnapshot> rebuild(GameState& state, const ContentRegistry& registry,
                                                const BuildSnapshot::Input& input,
                                                const Tracking& tracking = {},
                                                std::shared_ptr<BuildSnapshot> build = nullptr);

  // After a write of one source's progress and nothing else since the sheet
  // was last assembled: where the source answers alone (its hooks read its
  // progress only and give nothing but terms), it is asked again and its
  // list replaced on the sheet, its answer in the recipe, as a whole
  // assembly would; input gives the actor's build input, asked only in the
  // verified mode.
  // The build is the held one's, made again; read receives
  // what the hooks read of the progress, which the kept inputs read as
  // kept_read before; level_read, where tracked, holds whether the build
  // read the level, which its standing sources keep. Where no source of the
  // build read the original values (originals_unread), a sheet grown since
  // by growths it followed is answered too, its originals taken anew. Null
  // where the whole assembly must run.
  static std::shared_ptr<BuildSnapshot> reanswer(GameState& state, const ContentRegistry& registry,
                                                 Id actor_id,
                                                 const std::function<const BuildSnapshot::Input&()>& input,
                                                 const ContentInstance& written, const Value& kept_read,
                                                 Value& read, bool* level_read, bool originals_unread);
  // After a status was appended to the actor's list and nothing else since
  // the sheet was last assembled: where the held build answered every
  // earlier source as the recipe's kept walk holds them, and the status
  // answers alone (terms of its progress only, no category), its answer and
  // its list are added to the recipe and the sheet, as a whole assembly
  // would. input gives the actor's active sources and status categories,
  // asked only once the held build may answer so. read receives what its
  // hooks read of its progress (null: nothing); level_read, where tracked,
  // whether the build read the level. Null where the whole assembly must run.
  static std::shared_ptr<BuildSnapshot> answer_appended(GameState& state, const ContentRegistry& registry,
                                                        Id actor_id,
                                                        const std::function<const BuildSnapshot::Input&()>& input,
                                                        const ContentInstance& status, Value& read,
                                                        bool* level_read);
  // After a write of one source's progress and nothing else since the sheet
  // was last assembled, which the build's tag contributions alone read:
  // where the kept walk holds every source as the held build answered it and
  // the build moved only in its tag counts, of which one answer alone reads
  // any moved, that source is asked again and its list and answer replaced,
  // as a whole assembly cut at it would. input gives the actor's whole build
  // input; reads receives the progress reads the assembly would make, and
  // level_read, where tracked, holds whether the build read the level. A
  // sheet grown since is answered as reanswer answers it. Null where the
  // whole assembly must run.
  static std::shared_ptr<BuildSnapshot> reanswer_tag_reader(GameState& state, const ContentRegistry& registry,
                                                            Id actor_id,
                                                            const std::function<const BuildSnapshot::Input&()>& input,
                                                            const ContentInstance& written, Dict& reads,
                                                            bool* level_read, bool originals_unread);
  // With the holdings verified: what a whole assembly after reanswer must
  // leave as reanswer did (the sheet as it stood, the recipe's kept walk).
  // A late build's is made anew by every assembly: of it, the values it gives.
  struct Reanswered {
    uint64_t generation = 0;
    const void* recipe = nullptr;
    std::vector<uintptr_t> kept;
    bool late = false;
    StatMap values;
  };
  static Reanswered reanswered(const StatSheet& sheet);

  // One item's terms (its stored terms, then its item growth) amplified by the
  // sheet's current "equipment_amplification", the instance's enhancement and
  // the matching scales in the order given; before any unequipped share.
  static std::vector<ValueModifier> item_terms(const EquipmentDefinition& definition,
                                               const ContentInstance& instance,
                                               const ModifierContext& context, const StatSheet& sheet,
                                               const std::vector<EquipmentScale>& scales);
};

}  // namespace wf
