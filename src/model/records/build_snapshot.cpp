/*
 * Assembles a snapshot of one actor's build: level, status categories, body actions, talent and
 * tag counts, loadout and equipment. BuildSnapshot::make checks its input and runs a Construction,
 * whose stages fill one snapshot in a fixed order, because later stages and the contribution hooks
 * read what earlier ones wrote. Each snapshot keeps in seed_ what its inputs looked like, so that
 * the next construction for the same actor can take over unchanged parts instead of working them
 * out again. Tag totals come last from the hooks' contributions, through the recursive
 * resolve_tag. The remaining methods compare snapshots or answer questions about equipment and
 * tags.
 */
#include "model/records/build_snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <span>

#include "model/contexts/content_context.h"
#include "model/definitions/content_registry.h"
#include "model/records/content_instance.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "platform/record.h"

namespace wf {
namespace {

// A formula's number truncated toward zero; NaN counts as +inf and the
// infinities saturate.
int64_t truncated(double value) {
  value = Numeric::normalized(value);
  // The literal rounds to 2^63 as a double, one past the largest int64_t, so >= is needed: casting
  // that value would be undefined. Within range 2.9 gives 2 and -2.9 gives -2.
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

std::string chain_text(const std::vector<Id>& tags) {
  std::string text;
  for (Id tag : tags) {
    if (!text.empty()) text += " -> ";
    text += tag.str();
  }
  return text;
}

// Gives equipped_uid something lasting to return by reference when no item matches.
const std::string EMPTY_UID;

// By what they hold, shared or not.
template <class T>
bool same_held(const Frozen<T>& a, const Frozen<T>& b) {
  return a.same(b) || a.get() == b.get();
}

// The actor's owned instances counted and its talents, from a list of every instance.
void count_owned(const BuildSnapshot::Input& input, ContentRegistry::LastEntry& definitions, CountMap& counts,
                 std::vector<const ContentInstance*>& talents) {
  // A run of one definition (a stack of finds) is counted whole, then added.
  Id counting;
  int64_t run = 0;
  // Owned instances A, A, B, A are added as A 2, B 1, A 1. Instances of other owners are skipped
  // without ending a run.
  for (const ContentInstance* instance : input.instances) {
    if (!instance->owned_by(input.actor_id)) continue;
    if (run == 0 || instance->definition_id != counting) {
      if (run > 0) counts.add(counting, run);
      counting = instance->definition_id;
      run = 0;
    }
    ++run;
    // An instance whose definition the registry does not know is still counted above; it just
    // cannot be listed as a talent.
    const ContentRegistry::Entry* entry = definitions.find(instance->definition_id);
    if (entry && entry->definition().kind == ContentDefinition::Kind::TALENT) talents.push_back(instance);
  }
  // The last run has no following definition to close it, so without this line its count would be
  // lost.
  if (run > 0) counts.add(counting, run);
}

}  // namespace

Value BuildSnapshot::LoadoutEntry::to_record() const {
  // Appended: every execution makes these for the whole loadout.
  static const Key ID("id"), CATEGORY("category"), NORMAL_ATTACK("normal_attack"),
      BASE_COOLDOWN("base_cooldown"), BASE_CAPACITY("base_capacity"), BODY_ACTION("body_action");
  Dict record;
  record.reserve(6);
  record.append(ID, id);
  record.append(CATEGORY, category);
  record.append(NORMAL_ATTACK, normal_attack);
  record.append(BASE_COOLDOWN, base_cooldown);
  record.append(BASE_CAPACITY, base_capacity);
  record.append(BODY_ACTION, body_action);
  return record;
}

// Reads the fields first and checks the reader once at the end; out changes only when the whole
// entry was read.
Err BuildSnapshot::LoadoutEntry::from_record(const Value& record, LoadoutEntry& out) {
  RecordReader reader(record);
  LoadoutEntry entry;
  entry.id = reader.id("id");
  entry.category = reader.id("category");
  entry.normal_attack = reader.boolean("normal_attack");
  entry.base_cooldown = reader.integer("base_cooldown");
  entry.base_capacity = reader.integer("base_capacity");
  entry.body_action = reader.boolean("body_action");
  if (!reader.ok()) return reader.error();
  out = entry;
  return Err::OK;
}

// The category is written as its ordinal, so reordering ItemCategory would change the meaning of
// records already made.
Value BuildSnapshot::EquipmentEntry::to_record() const {
  return Dict{{"uid", uid.str()},
              {"id", id},
              {"category", static_cast<int64_t>(category)},
              {"equipped", equipped},
              {"enhancement", enhancement}};
}

Err BuildSnapshot::EquipmentEntry::from_record(const Value& record, EquipmentEntry& out) {
  RecordReader reader(record);
  EquipmentEntry entry;
  entry.uid = reader.id("uid");
  entry.id = reader.id("id");
  entry.category = reader.enumeration<ItemCategory>("category", ITEM_CATEGORY_COUNT);
  entry.equipped = reader.boolean("equipped");
  // Normalized on the way in, so the entry does not take over the record's number unchecked.
  entry.enhancement = normalize_real(reader.real("enhancement"));
  if (!reader.ok()) return reader.error();
  out = std::move(entry);
  return Err::OK;
}

// One construction, stage by stage, taking over from the actor's last
// snapshot what its inputs left as they were.
class BuildSnapshot::Construction {
 public:
  // last is kept only if its registry address, registry serial and actor agree with this
  // construction. The stages therefore need only test last_ for null before they compare their own
  // inputs.
  Construction(const Input& input, const ContentRegistry& registry, Dict* progress_reads,
               const KnownHead& known, const BuildSnapshot* last)
      : input_(input),
        definitions_(registry),
        progress_reads_(progress_reads),
        known_(known),
        last_(last != nullptr && last->seed_.registry == &registry &&
                      last->seed_.registry_serial == registry.serial.value() &&
                      last->seed_.actor_id == input.actor_id
                  ? last
                  : nullptr),
        snapshot_(std::make_shared<BuildSnapshot>()),
        build_(*snapshot_) {
    // Written for the next construction, which tests these three before it takes anything over
    // from this snapshot.
    build_.seed_.registry = &registry;
    build_.seed_.registry_serial = registry.serial.value();
    build_.seed_.actor_id = input.actor_id;
  }

  // The order matters: the hooks in contributions read the level, categories, body and talent
  // counts, and must not see loadout or equipment yet. The loadout needs the body actions. The
  // snapshot is moved out at the end, so a Construction runs once.
  std::shared_ptr<BuildSnapshot> run() {
    level_and_categories();
    body();
    talents();
    contributions();
    loadout();
    equipment();
    return std::move(snapshot_);
  }

 private:
  static Id player_id() {
    static const Id PLAYER("player");
    return PLAYER;
  }

  void level_and_categories() {
    // The player's level is the run level as given. For others the offset is added and the sum
    // floored at 0, so level 3 with offset -5 ends at 0.
    build_.level = input_.actor_id == player_id()
                       ? input_.run_level
                       : std::max<int64_t>(0, input_.definition_level + input_.level_offset);
    // An upper bound: of 10 categories, a known head of 6 that holds 4 distinct ones leaves room
    // for 4 + 4 = 8.
    build_.status_categories.reserve(input_.status_categories.size() - known_.categories +
                                     known_.distinct.size());
    // known_.distinct stands for the first known_.categories entries, so only those after them are
    // searched for duplicates. Each category keeps the place of its first appearance.
    build_.status_categories.assign(known_.distinct.begin(), known_.distinct.end());
    for (Id category : std::span(input_.status_categories).subspan(known_.categories))
      if (!contains(build_.status_categories, category)) build_.status_categories.push_back(category);
  }

  void body() {
    // For other actors the body fields keep their defaults.
    if (input_.actor_id != player_id()) return;
    build_.body_actions = input_.body_actions;
    if (input_.wears_body) {
      build_.body_level = input_.body_level;
    } else if (!input_.unbodied_action.empty()) {
      build_.unbodied_action = input_.unbodied_action;
      // Listed among the body actions as well, so that loadout() marks a matching entry as a body
      // action.
      build_.body_actions.push_back(input_.unbodied_action);
      if (input_.battle_active) build_.encounter_evasion = input_.unbodied_evasion;
    }
  }

  // The owned counts and what the talents give: taken over while the same
  // instances of the same definitions are walked, which is all the walk reads.
  void talents() {
    std::vector<const ContentInstance*> counted;
    // Without a list of instances the caller's own counts and talents are used; with one, both are
    // derived from it. The owned counts cover more than talents and are therefore filled before
    // the takeover is considered.
    if (input_.instances.empty())
      build_.id_counts = input_.owned_counts;
    else
      count_owned(input_, definitions_, build_.id_counts, counted);
    const std::vector<const ContentInstance*>& walked = input_.instances.empty() ? input_.talents : counted;
    if (last_ != nullptr && last_->seed_.talents && same_talents(walked, *last_->seed_.talents)) {
      build_.seed_.talents = last_->seed_.talents;
      build_.removable_talents = last_->removable_talents;
      build_.quality_counts = last_->quality_counts;
      build_.tag_quality_counts_ = last_->tag_quality_counts_;
      // Starts from the last base counts and not its tag_counts, which already hold resolved
      // contributions. A total whose contribution has since gone would otherwise stay behind.
      build_.tag_counts = last_->base_tag_counts();
      build_.base_tag_counts_ = last_->base_tag_counts_;
      talents_taken_ = true;
      return;
    }
    auto seen = std::make_shared<Talents>();
    seen->reserve(walked.size());
    std::vector<std::string> removable;
    TagQualityCounts by_tag;
    for (const ContentInstance* instance : walked) {
      // Notes each walked instance, even one count_talent then passes over, since the next
      // construction compares the whole walk.
      seen->emplace_back(instance->serial.value(), instance->definition_id);
      count_talent(*instance, removable, by_tag);
    }
    if (!removable.empty()) build_.removable_talents = Frozen<std::vector<std::string>>(std::move(removable));
    if (!by_tag.empty()) build_.tag_quality_counts_ = Frozen<TagQualityCounts>(std::move(by_tag));
    // Must happen before contributions(), because resolve_tag writes its totals into tag_counts
    // and still needs the talents' own counts as its starting point.
    if (!build_.tag_counts.empty()) build_.base_tag_counts_ = Frozen<CountMap>(build_.tag_counts);
    build_.seed_.talents = std::move(seen);
  }

  static bool same_talents(const std::vector<const ContentInstance*>& walked, const Talents& seen) {
    // Order counts too: the same talents in another order are walked again, as the lists made from
    // them follow the walk.
    return std::ranges::equal(walked, seen, [](const ContentInstance* instance, const auto& talent) {
      return instance->serial.value() == talent.first && instance->definition_id == talent.second;
    });
  }

  void count_talent(const ContentInstance& instance, std::vector<std::string>& removable,
                    TagQualityCounts& by_tag) {
    const ContentRegistry::Entry* entry = definitions_.find(instance.definition_id);
    const ContentDefinition* definition = entry ? &entry->definition() : nullptr;
    // Unknown definitions and those of another kind add nothing to the talent counts.
    if (!definition || definition->kind != ContentDefinition::Kind::TALENT) return;
    if (definition->removal_policy == ContentDefinition::RemovalPolicy::UNRESTRICTED)
      removable.push_back(instance.uid);
    // The quality is used as an index. A talent with two tags adds 1 to its quality's total, 1 to
    // that quality in the row of each tag, and 1 to the count of each tag.
    const auto quality = static_cast<size_t>(definition->quality);
    build_.quality_counts[quality] += 1;
    for (Id tag : definition->tags) {
      auto it = std::find_if(by_tag.begin(), by_tag.end(),
                             [&](const auto& counted) { return counted.first == tag; });
      // New tags go to the end, so the rows stand in the order in which the walk first met them.
      if (it == by_tag.end()) it = by_tag.insert(by_tag.end(), {tag, QualityCounts{}});
      it->second[quality] += 1;
      build_.tag_counts.add(tag, 1);
    }
  }

  // Whether a contribution hook sees here what it saw in the last
  // construction: every field filled so far.
  bool sees_as_last() const {
    const BuildSnapshot& last = *last_;
    // A field that is filled before contributions() and that hooks can read must be compared here
    // too. Left out, a change in it would go unnoticed and a source that now has something to give
    // would still be skipped as silent.
    return build_.level == last.level && build_.status_categories == last.status_categories &&
           build_.body_actions == last.body_actions && build_.unbodied_action == last.unbodied_action &&
           same_bits(build_.encounter_evasion, last.encounter_evasion) && build_.body_level == last.body_level &&
           build_.id_counts == last.id_counts &&
           (talents_taken_ ||
            (same_held(build_.base_tag_counts_, last.base_tag_counts_) &&
             build_.quality_counts == last.quality_counts &&
             same_held(build_.tag_quality_counts_, last.tag_quality_counts_) &&
             (build_.removable_talents.same(last.removable_talents) ||
              build_.removable_talents.get() == last.removable_talents.get())));
  }

  // Contribution hooks see the counts so far: base tag counts, no loadout, no equipment.
  void contributions() {
    build_.assembling_ = true;
    // The last silent list is used only if the hooks would see the same state; otherwise silent_
    // stays null and the hooks are asked again.
    if (last_ != nullptr && !last_->seed_.silent.empty() && sees_as_last()) silent_ = &last_->seed_.silent;
    // A hook newly found silent is noted only while progress reads are tracked, since only then is
    // it known that it read none.
    if (progress_reads_ != nullptr) build_.seed_.silent.reserve(input_.active_sources.size());
    // A definition that overrides no tag hook contributes nothing.
    auto hooked = [](const Source& source) { return source.definition->overrides_hooks_beyond_modifiers(); };
    // known_.hooked holds positions within the known head, so the other sources there are not
    // visited. Doing the head first keeps the sources in their original order.
    for (uint32_t at : known_.hooked)
      if (hooked(input_.active_sources[at]) && !silent_in_place(input_.active_sources[at]))
        contribute(input_.active_sources[at]);
    for (const Source& source : std::span(input_.active_sources).subspan(known_.sources))
      if (hooked(source) && !silent_in_place(source)) contribute(source);
    // Runs after the last hook has answered, because a formula may depend on a tag that a later
    // source contributes to. Tags already resolved as inputs of an earlier one return at once.
    for (size_t i = 0; i < build_.tag_terms_.size(); ++i) build_.resolve_tag(build_.tag_terms_[i].first);
    build_.assembling_ = false;
  }

  // One context rebound to each source of an owner: what a fresh one would
  // hold, for less. Its reads go through own_reads_, so that a hook that read
  // nothing is told.
  void contribute(const Source& source) {
    const ContentInstance& instance = *source.instance;
    // The context holds the item growth and the owner too.
    const bool plain = instance.item_growth.empty() && instance.owner_id == input_.actor_id;
    const Silent silent{instance.serial.value(), instance.order, source.definition};
    // A source with item growth or another owner is always asked, because the Silent entry records
    // neither.
    if (plain && stays_silent(silent)) {
      build_.seed_.silent.push_back(silent);
      return;
    }
    // Rebinding is limited to instances of the owner the context was made for; a source of another
    // owner gets a new context.
    if (bound_ && bound_->actor_id == instance.owner_id)
      bound_->rebind(instance);
    else
      bound_.emplace(instance, snapshot_, progress_reads_ != nullptr ? &own_reads_ : nullptr);
    std::vector<TagContribution> given = source.definition->tag_contributions(*bound_);
    const bool read = !own_reads_.empty();
    // own_reads_ fills only when progress_reads_ is set, as the context gets a null pointer
    // otherwise, so the dereference needs no further check. Clearing it keeps one hook's reads
    // from being charged to the next.
    if (read) {
      for (const auto& [uid, what] : own_reads_.entries()) merge_progress_read(*progress_reads_, uid, what);
      own_reads_.clear();
    }
    // A hook that gave nothing but read progress is not silent: the progress may change while the
    // snapshot's fields stay the same, and its answer with it.
    if (progress_reads_ != nullptr && plain && given.empty() && !read) build_.seed_.silent.push_back(silent);
    // Groups the contributions by tag in the order the tags first appear. Within a tag they keep
    // the order of their sources, which is the order resolve_tag adds them in.
    for (TagContribution& contribution : given) {
      auto it = std::find_if(build_.tag_terms_.begin(), build_.tag_terms_.end(),
                             [&](const auto& entry) { return entry.first == contribution.tag; });
      if (it == build_.tag_terms_.end())
        it = build_.tag_terms_.insert(build_.tag_terms_.end(), {contribution.tag, {}});
      it->second.push_back(std::move(contribution));
    }
  }

  // What contribute finds of a source that the last construction found silent
  // in the very place the search starts: most sources stand as they were, and
  // are told so without the search.
  bool silent_in_place(const Source& source) {
    // False only means that the quick test did not settle it; contribute then searches further.
    if (silent_ == nullptr || cursor_ == silent_->size()) return false;
    const Silent& seen = (*silent_)[cursor_];
    const ContentInstance& instance = *source.instance;
    if (seen.serial != instance.serial.value() || seen.definition != source.definition ||
        seen.order > instance.order || !instance.item_growth.empty() || instance.owner_id != input_.actor_id)
      return false;
    ++cursor_;
    // Stores the instance's present order, which may have grown since the last construction, so
    // that the next one compares against current places.
    build_.seed_.silent.push_back({instance.serial.value(), instance.order, source.definition});
    return true;
  }

  // Whether the last construction found the source silent. The sources come
  // in the same order: the search goes on from the last one found, and stops
  // past the source's place.
  bool stays_silent(const Silent& source) {
    if (silent_ == nullptr) return false;
    // The cursor moves only on a find. With silent orders 1, 4 and 7, a source of order 5 that is
    // not among them stops at 7 and leaves the cursor where it was, so the next source misses no
    // entry.
    for (size_t i = cursor_; i < silent_->size(); ++i) {
      const Silent& seen = (*silent_)[i];
      if (seen.order > source.order) break;
      if (seen.serial != source.serial) continue;
      // The serial has been found, so later sources can start after it even if its definition has
      // changed and the answer is false.
      cursor_ = i + 1;
      return seen.definition == source.definition;
    }
    return false;
  }

  void loadout() {
    build_.loadout = input_.loadout;
    // The flag is set anew from the body actions and replaces whatever the input entry carried.
    for (LoadoutEntry& entry : build_.loadout) entry.body_action = contains(build_.body_actions, entry.id);
  }

  // The actor's equipment: taken over while the same items stand as they did.
  void equipment() {
    if (last_ != nullptr && walks_as_last()) {
      build_.seed_.items = last_->seed_.items;
      build_.equipment = last_->equipment;
      build_.owned_equipment = last_->owned_equipment;
      return;
    }
    std::vector<Walked> walked;
    walked.reserve(input_.items.size());
    // Lists the owned items whether or not they turn out to be equipment, because walks_as_last
    // compares the whole walk and not just the entries kept.
    for (const Item& item : input_.items) {
      const ContentInstance& instance = *item.instance;
      if (instance.owned_by(input_.actor_id))
        walked.push_back({instance.serial.value(), instance.definition_id, item.category, instance.equipped,
                          instance.enhancement});
    }
    // Has to precede the move of walked in the next line, after which its size can no longer be
    // relied on.
    build_.owned_equipment.reserve(walked.size());
    if (!walked.empty()) build_.seed_.items = Frozen<std::vector<Walked>>(std::move(walked));
    for (const Item& item : input_.items) {
      const ContentInstance& instance = *item.instance;
      if (!instance.owned_by(input_.actor_id)) continue;
      const ContentRegistry::Entry* known = definitions_.find(instance.definition_id);
      // Items with an unknown definition or of another kind get no entry.
      if (!known || known->definition().kind != ContentDefinition::Kind::EQUIPMENT) continue;
      EquipmentEntry entry{instance.uid_key(), instance.definition_id, item.category, instance.equipped,
                           instance.enhancement};
      // Copied here first because the next line moves the entry away. An equipped item thus stands
      // in both lists.
      if (entry.equipped) build_.equipment.push_back(entry);
      build_.owned_equipment.push_back(std::move(entry));
    }
  }

  // Whether the actor's owned items are, in order, those the last
  // construction walked, as it read them: told in place, without a list of
  // them. Enhancements compare by their bits, as a record would tell them apart.
  bool walks_as_last() const {
    const std::vector<Walked>& seen = last_->seed_.items.get();
    size_t at = 0;
    for (const Item& item : input_.items) {
      const ContentInstance& instance = *item.instance;
      if (!instance.owned_by(input_.actor_id)) continue;
      // More owned items now than the last construction walked.
      if (at == seen.size()) return false;
      const Walked& was = seen[at++];
      if (was.serial != instance.serial.value() || was.definition_id != instance.definition_id ||
          was.category != item.category || was.equipped != instance.equipped ||
          !same_bits(was.enhancement, instance.enhancement))
        return false;
    }
    // Catches the opposite case: if the last walk had 3 items and the 2 owned now match its first
    // 2, at is 2 and the answer is false.
    return at == seen.size();
  }

  // Held by reference, as is known_, so both must outlive the construction.
  const Input& input_;
  ContentRegistry::LastEntry definitions_;
  Dict* progress_reads_;
  const KnownHead& known_;
  const BuildSnapshot* last_;  // null unless of the same actor on the same definitions
  std::shared_ptr<BuildSnapshot> snapshot_;
  // Refers to the object snapshot_ owns and must be declared after it, since members are
  // initialized in the order of declaration.
  BuildSnapshot& build_;
  bool talents_taken_ = false;
  const std::vector<Silent>* silent_ = nullptr;  // the last's, while the hooks see as they did
  // The place in silent_ where the next search starts; it only moves forward.
  size_t cursor_ = 0;
  Dict own_reads_;  // of the hook just asked
  std::optional<ContentContext> bound_;
};

// With verify set and a last snapshot given, the result is built a second time from nothing and
// compared, which checks the takeover at the cost of a full construction. Otherwise one
// construction runs.
std::shared_ptr<BuildSnapshot> BuildSnapshot::make(const Input& input, const ContentRegistry& registry,
                                                   Dict* progress_reads, const KnownHead* known,
                                                   const BuildSnapshot* last, bool verify) {
  // Static because a Construction keeps a reference to the head it is given.
  static const KnownHead NOTHING_KNOWN;
  if (known == nullptr) known = &NOTHING_KNOWN;
  // The stages cut the lists at these positions and subtract the category count from an unsigned
  // size, so a head longer than the input would reach past the end or wrap around.
  WF_CHECK(
      known->sources <= input.active_sources.size() && known->categories <= input.status_categories.size(),
      "A known head of %zu sources and %zu categories past the input", known->sources, known->categories);
  if (!verify || last == nullptr) return Construction(input, registry, progress_reads, *known, last).run();
  // Copied before the first construction adds its reads, so that both start from the same state
  // and can be compared afterwards.
  Dict fresh_reads = progress_reads != nullptr ? *progress_reads : Dict();
  std::shared_ptr<BuildSnapshot> made = Construction(input, registry, progress_reads, *known, last).run();
  const std::shared_ptr<BuildSnapshot> fresh =
      Construction(input, registry, progress_reads != nullptr ? &fresh_reads : nullptr, NOTHING_KNOWN,
                   nullptr)
          .run();
  // The reads are compared as well: a hook wrongly skipped as silent could leave the snapshot
  // equal and still lose a read.
  WF_CHECK(
      made->same_as(*fresh) &&
          (progress_reads == nullptr || same_bits(Value(*progress_reads), Value(std::move(fresh_reads)))),
      "The build snapshot of %s taken over from the last differs from one made anew", input.actor_id.str());
  return made;
}

// Formulas cannot be compared, so two contributions match when both have one or both have none.
// seed_ is not part of the comparison.
bool BuildSnapshot::same_as(const BuildSnapshot& other) const {
  auto same_terms = [](const auto& a, const auto& b) {
    return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
      return x.first == y.first &&
             std::ranges::equal(x.second, y.second, [](const TagContribution& p, const TagContribution& q) {
               return p.tag == q.tag && p.amount == q.amount && p.inputs == q.inputs &&
                      static_cast<bool>(p.formula) == static_cast<bool>(q.formula);
             });
    });
  };
  // Lists shared or not, by what they hold.
  auto same_lists = [](const TermsByUid& a, const TermsByUid& b) {
    return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
      return x.first == y.first && (x.second == y.second || (x.second && y.second && *x.second == *y.second));
    });
  };
  return id_counts == other.id_counts && same_held(base_tag_counts_, other.base_tag_counts_) &&
         quality_counts == other.quality_counts && loadout == other.loadout &&
         body_actions == other.body_actions && unbodied_action == other.unbodied_action &&
         same_bits(encounter_evasion, other.encounter_evasion) && body_level == other.body_level &&
         tag_counts == other.tag_counts && equipment == other.equipment &&
         owned_equipment == other.owned_equipment &&
         (removable_talents.same(other.removable_talents) ||
          removable_talents.get() == other.removable_talents.get()) &&
         same_lists(equipment_terms, other.equipment_terms) &&
         same_lists(item_attribute_terms, other.item_attribute_terms) && level == other.level &&
         status_categories == other.status_categories && same_terms(tag_terms_, other.tag_terms_) &&
         resolving_tags_ == other.resolving_tags_ && resolved_tags_ == other.resolved_tags_ &&
         same_held(tag_quality_counts_, other.tag_quality_counts_) &&
         assembling_ == other.assembling_;
}

bool BuildSnapshot::has_status(Id category) const {
  return contains(status_categories, category);
}

// The first equipped entry of the category decides; with none the empty uid is returned.
const std::string& BuildSnapshot::equipped_uid(ItemCategory category) const {
  for (const EquipmentEntry& entry : equipment)
    if (entry.category == category) return entry.uid.str();
  return EMPTY_UID;
}

int64_t BuildSnapshot::count_equipped(ItemCategory category) const {
  return std::count_if(equipment.begin(), equipment.end(),
                       [&](const EquipmentEntry& entry) { return entry.category == category; });
}

// An empty uid takes the terms of all items, any other only those of that item. Terms with an
// operation other than ADD are left out of the sum.
double BuildSnapshot::equipment_flat(Id stat, std::string_view uid, const Query& query) const {
  double total = 0;
  for (const auto& [item_uid, terms] : equipment_terms) {
    if (!uid.empty() && item_uid.view() != uid) continue;
    for (const ValueModifier& term : *terms)
      if (term.target == stat && term.operation == ValueModifier::Operation::ADD && term.matches(query))
        total = Numeric::sum(total, term.amount);
  }
  return total;
}

// Answers several stats in one pass over the terms, with totals[i] belonging to stats[i]. It
// covers all items under a default query, so it stands for equipment_flat with an empty uid and
// that query.
void BuildSnapshot::equipment_flats(std::span<const Id> stats, std::span<double> totals) const {
  WF_CHECK(stats.size() == totals.size(), "%zu stats for %zu totals", stats.size(), totals.size());
  std::ranges::fill(totals, 0.0);
  static const Query NO_SCOPE;
  for (const auto& entry : equipment_terms)
    for (const ValueModifier& term : *entry.second) {
      if (term.operation != ValueModifier::Operation::ADD) continue;
      // Finds the first place of the stat only: if a stat is listed twice, its second total stays
      // 0.
      const auto stat = std::ranges::find(stats, term.target);
      // Each stat's sum adds its terms in the order equipment_flat does.
      if (stat != stats.end() && term.matches(NO_SCOPE)) {
        double& total = totals[static_cast<size_t>(stat - stats.begin())];
        total = Numeric::sum(total, term.amount);
      }
    }
}

// Compares the handles and not the terms behind them, so equal terms held in separate lists count
// as not shared.
bool BuildSnapshot::shares_equipment_terms(const BuildSnapshot& other) const {
  return std::ranges::equal(equipment_terms, other.equipment_terms, [](const auto& a, const auto& b) {
    return a.second == b.second && a.first == b.first;
  });
}

int64_t BuildSnapshot::tag_quality_count(Id tag, Quality quality) const {
  for (const auto& [counted, counts] : tag_quality_counts_.get())
    if (counted == tag) return counts[static_cast<size_t>(quality)];
  return 0;
}

// A tag's total is its base count plus its contributions. With base 2, a fixed amount of 3 and a
// formula giving 1.9, which truncates to 1, the total is 6.
int64_t BuildSnapshot::resolve_tag(Id tag) {
  if (contains(resolved_tags_, tag)) return tag_counts.get(tag);
  // resolving_tags_ is the chain of tags now being worked out. If A needs B and B needs A, the
  // second request for A finds it there and the check stops what would be endless recursion.
  WF_CHECK(!contains(resolving_tags_, tag), "Tag dependency cycle: %s -> %s", chain_text(resolving_tags_),
           tag.str());
  resolving_tags_.push_back(tag);
  int64_t total = base_tag_counts().get(tag);
  auto terms = std::find_if(tag_terms_.begin(), tag_terms_.end(),
                            [&](const auto& entry) { return entry.first == tag; });
  if (terms != tag_terms_.end()) {
    // tag_terms_ is complete before resolution starts, so the reference stays valid.
    for (const TagContribution& contribution : terms->second) {
      if (!contribution.formula) {
        total = Numeric::saturating_add(total, contribution.amount);
        continue;
      }
      std::vector<std::pair<Id, int64_t>> counts;
      counts.reserve(contribution.inputs.size());
      // Inputs are resolved first, so the formula works with their final totals and not with their
      // base counts.
      for (Id input : contribution.inputs) counts.emplace_back(input, resolve_tag(input));
      total = Numeric::saturating_add(total, truncated(contribution.formula(counts)));
    }
  }
  tag_counts.set(tag, total);
  // Marked only after the total is stored, since a tag listed here is answered straight from
  // tag_counts. Tags without contributions are marked too, with their base count as total.
  resolved_tags_.push_back(tag);
  resolving_tags_.pop_back();
  return total;
}

}  // namespace wf
