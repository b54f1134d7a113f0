#include "stats/stat_assembler.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "content/kit/names.h"
#include "engine/game_state.h"
#include "engine/status_list.h"
#include "model/contexts/content_context.h"
#include "model/contexts/stat_reader.h"
#include "model/definitions/actor_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "model/definitions/unequipped_carry.h"
#include "model/records/content_instance.h"
#include "model/values/item_category.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/object_serial.h"
#include "platform/value.h"
#include "stats/equipment_amplifier.h"
#include "stats/luck_fluctuation.h"
#include "stats/primary_attributes.h"
#include "stats/stat_sheet.h"

namespace wf {

namespace {
struct Source;
}  // namespace

// The build's worn items counted by category, as BuildSnapshot::count_equipped counts them.
using WornCounts = std::array<int64_t, ITEM_CATEGORY_COUNT>;
namespace {
WornCounts worn_counts(const BuildSnapshot& build) {
  WornCounts counts{};
  for (const BuildSnapshot::EquipmentEntry& entry : build.equipment) ++counts[static_cast<size_t>(entry.category)];
  return counts;
}
}  // namespace

// Names one list while it only grows at its end: a copy takes a number of
// its own, and a move carries the number on, the moved-from list taking a new one.
class GrowingNumber {
 public:
  GrowingNumber() = default;
  GrowingNumber(const GrowingNumber&) {}
  GrowingNumber(GrowingNumber&& other) noexcept : value_(other.value_) { other.renew(); }
  GrowingNumber& operator=(const GrowingNumber&) {
    renew();
    return *this;
  }
  GrowingNumber& operator=(GrowingNumber&& other) noexcept {
    value_ = other.value_;
    other.renew();
    return *this;
  }
  uint64_t value() const { return value_; }
  void renew() { value_ = ObjectSerial().value(); }

 private:
  uint64_t value_ = ObjectSerial().value();
};

// What an assembly handed the sheet and read of it, kept with the build it
// finished; made only for builds without early conversions. A build with late
// conversions, which are never known to compute the same, is refilled from
// its recipe's answers and lists.
struct BuildRecipe {
  struct Part {
    Id uid;  // interned: parts are copied and compared on every assembly
    std::vector<ValueModifier> terms;
    std::shared_ptr<const std::vector<ValueModifier>> shared;  // instead of terms: an answer's
    const std::vector<ValueModifier>& list() const { return shared ? *shared : terms; }
  };
  // What a source whose stat hooks read only its progress, or only what its
  // definition declares, answered (with no luck terms, equipment scales,
  // carries, early or conditional conversions): the same definition on the
  // same progress and declared reads answers it again.
  struct Answer {
    uint64_t serial;  // of the instance
    Id uid;           // of the instance, interned once for the replayed reads
    const ContentDefinition* definition;
    Frozen<Dict> progress;  // held, so that no other value takes its place
    Value read_progress;    // what the hooks read of it (null: nothing), shared
    bool accumulated;       // whether the source's list had accumulated terms
    std::shared_ptr<const std::vector<ValueModifier>> terms;  // the hooks' terms, stamped
    std::vector<AttributeExchange> exchanges;
    // Late ones, without conditions, stamped: the very objects every build
    // it answers in adds, so that the sheet carries their reads.
    std::vector<std::shared_ptr<const AttributeConversion>> conversions;
    // Of the declared reads: the tag counts named, in their order, the level
    // and, where declared, the loadout, the counts by quality and the worn counts.
    std::vector<int64_t> tag_values;
    int64_t level = 0;
    std::vector<BuildSnapshot::LoadoutEntry> loadout;
    BuildSnapshot::QualityCounts qualities{};
    WornCounts worn{};
    bool originals_read = false;  // which a held build's originals vouch for
  };
  // In source order; shared with the recipes of later builds they answer in.
  std::vector<std::shared_ptr<const Answer>> answers;
  // Their progress reads in the same order, ready to be handed on at once;
  // reads_through[n] of them are the first n answers'.
  Dict answer_reads;
  std::vector<uint32_t> reads_through{0};
  GrowingNumber reads_number;  // of answer_reads, renewed but for appends
  // No answer is of an instance with a later serial: one that arrived since
  // (serials only grow) is told without a search.
  uint64_t last_serial = 0;
  std::vector<Part> sources;   // set before the equipment, in order
  // No source's list is of an instance with a later serial: a source that
  // arrived since has none held, told without a search.
  uint64_t parts_serial = 0;
  double amplification = 0.0;  // the equipment_amplification the items were amplified with
  bool amplification_alone = false;  // read of its own terms and growth alone
  std::vector<Part> items;     // set for the equipment, in order
  bool items_listed = false;   // some item a source of a list of its own, set before its terms
  bool items_amplify = false;  // some item's list has a term on the amplification
  // An item's terms as amplified, without equipment scales: the same
  // definition with the same item growth, enhancement and amplification
  // amplifies them the same. What counts of them, stamped as the item's
  // list, follows only whether it is worn and, when not, its category's carries.
  struct ItemAnswer {
    uint64_t serial;  // of the instance
    Id uid;           // of the instance, interned once
    const EquipmentDefinition* definition;
    Dict growth;
    double enhancement;
    double amplification;
    std::shared_ptr<const std::vector<ValueModifier>> amplified;
    bool equipped;
    ItemCategory category;
    std::vector<UnequippedCarry> carries;  // the carries read, when not worn
    std::shared_ptr<const std::vector<ValueModifier>> counted;
    bool counted_amplifies = false;  // some counted term on the amplification
  };
  // In the equipment's order; shared with the recipes of later builds they answer in.
  std::vector<std::shared_ptr<const ItemAnswer>> item_answers;
  std::shared_ptr<const PrimaryAttributes::Shared> primary;
  std::vector<Id> baked;
  std::vector<AttributeExchange> exchanges;
  Frozen<StatMap> originals;  // of the persisted values the build was made on
  // The build snapshot last assembled on the sheet, which the next takes over from.
  mutable std::shared_ptr<const BuildSnapshot> snapshot;
  bool late = false;          // the build had late conversions: the next is refilled
  // The leading inputs whose sources are answers taken whole, one to one
  // with the first answers: while the same status keeps the revision seen
  // (which vouches for its progress and terms), or another source's answer
  // is found to stand, the next assembly takes them over without asking.
  // Statuses spent by rules take no source.
  struct KeptInput {
    const ContentInstance* instance;
    const ContentDefinition* definition;
    uint64_t revision;
    uint32_t sources_through;  // the sources made of the inputs up to this one
    uint32_t parts_through;    // and the lists among them
    // Of an input that is no status, its answer, looked at instead of its
    // revision; its declared reads stand while the build reads as the held one did.
    const Answer* unvouched;
    const StatHookReads* declared;  // those of its definition, if any
  };
  // Handed from one assembly of the sheet to the next (the sheet alone holds
  // its recipe), so kept beside what the recipe says of the build.
  mutable std::vector<KeptInput> kept_inputs;
  mutable std::vector<Source> kept_sources;  // their sources, as the assembly left them
  // The actor's status list as it stood then, and the definitions read: while
  // only appends came since, the kept inputs' statuses are the very ones at
  // the revisions seen, told without a walk over them.
  mutable StatusList::Mark kept_mark;
  mutable uint64_t kept_registry = 0;
  mutable bool kept_statuses = true;  // every kept input a status, which the list alone vouches for
  // Of the inputs the kept ones were walked with, how many lead that no hook
  // the assembly asks of them may read the level.
  mutable size_t kept_level_free = 0;
  // What the construction of the build snapshot found of them: those whose
  // definitions override hooks beyond modifiers, and the list's status
  // categories then, with the distinct ones of them.
  mutable std::vector<uint32_t> kept_hooked;
  // The kept sources whose answers convert or exchange, which the walks for
  // those look at alone among the kept ones.
  mutable std::vector<uint32_t> kept_beyond;
  mutable size_t kept_categories = 0;
  mutable std::vector<Id> kept_distinct;
};

namespace {

using Terms = std::vector<ValueModifier>;

using names::ENEMY;
const Id EQUIPMENT_FAMILY("equipment");
const Id EQUIPMENT_AMPLIFICATION("equipment_amplification");

constexpr size_t NO_CONTEXT = static_cast<size_t>(-1);
constexpr size_t NO_PART = static_cast<size_t>(-1);

struct Source {
  ContentInstance* instance = nullptr;
  const ContentDefinition* definition = nullptr;
  Id family;
  // Its instance's uid, interned once (uid_of): an answered source's already
  // is. Told from the held parts' by its pointer.
  Id uid;
  Terms terms;  // modifiers, luck terms and accumulated terms, then early conversions
  // Instead of terms: a held answer's list taken as it is, shared by the
  // recipe only once it is made.
  const std::shared_ptr<const Terms>* shared = nullptr;
  const Terms& list() const { return shared ? **shared : terms; }
  // The held answer the hooks were not asked again for, else null.
  const BuildRecipe::Answer* answered = nullptr;
  const std::shared_ptr<const BuildRecipe::Answer>* held = nullptr;  // the held recipe's, with answered
  size_t context = NO_CONTEXT;  // where its context stands, when its hooks are asked
  // Its list is known to be the held build's of its uid: answered, without
  // accumulated terms then or now, or found the same.
  bool known_same = false;
  // Known the same and found among the held build's lists: a patched sheet keeps it.
  bool held_list = false;
  size_t part = NO_PART;  // where mark_held_lists found its list among the held build's
  // Asked, its hooks answered no luck terms, equipment scales, carries or
  // early conversions.
  bool plain = false;
  std::vector<AttributeExchange> exchanges;  // what it answered
  // And its late conversions as added, when it may answer.
  std::vector<std::shared_ptr<const AttributeConversion>> conversions;
  bool originals_read = false;  // by its declared reads, asked or answered
};

// Whether the source's answer may be held (its stat hooks read only its
// progress, or only what its definition declares), with what it declares:
// null for hooks that read only the progress.
struct AnswerReads {
  bool answerable = false;
  const StatHookReads* declared = nullptr;
};
AnswerReads answer_reads(const ContentDefinition& definition) {
  if (definition.stat_hooks_read_only_progress()) return {true, nullptr};
  const StatHookReads* declared = definition.stat_hook_reads();
  return {declared != nullptr, declared};
}
bool answerable(const ContentDefinition& definition) { return answer_reads(definition).answerable; }

// The tag counts the declared reads name, as the counts give them.
std::vector<int64_t> tag_values(const StatHookReads& reads, const CountMap& counts) {
  std::vector<int64_t> values;
  values.reserve(reads.tags.size());
  for (Id tag : reads.tags) values.push_back(counts.get(tag));
  return values;
}

// Whether the counts give the tag values, told without a copy of them.
bool same_tag_values(const StatHookReads& reads, const CountMap& counts, const std::vector<int64_t>& values) {
  if (values.size() != reads.tags.size()) return false;
  for (size_t i = 0; i < values.size(); ++i)
    if (counts.get(reads.tags[i]) != values[i]) return false;
  return true;
}

// A list from the given place on, as a range: its bounds are read once
// however much the loop body calls.
template <class T>
std::span<T> from_on(std::vector<T>& list, size_t first) {
  return std::span<T>(list).subspan(first);
}
template <class T>
std::span<const T> from_on(const std::vector<T>& list, size_t first) {
  return std::span<const T>(list).subspan(first);
}

Id family_of(ContentDefinition::Kind kind) {
  static const std::vector<Id> families = [] {
    std::vector<Id> ids;
    for (int k = 0; k < ContentDefinition::KIND_COUNT; ++k)
      ids.emplace_back(kind_name(static_cast<ContentDefinition::Kind>(k)));
    return ids;
  }();
  return families[static_cast<size_t>(kind)];
}

// Statuses spent by a rule act through adjustments while reserved, never
// through the build.
[[gnu::always_inline]] inline bool consumed_status(const ContentRegistry& registry,
                                                   const ContentDefinition& definition) {
  if (definition.kind != ContentDefinition::Kind::STATUS) return false;
  // The registry's kept cast: asked for every source of every assembly.
  const auto* status = registry.cast<StatusDefinition>(definition);
  return status && status->consume != StatusDefinition::Consume::NEVER;
}

// The input points into the state this assembly is handed to change.
ContentInstance* writable(const ContentInstance* instance) {
  return const_cast<ContentInstance*>(instance);
}

void stamp_family(Terms& terms, Id family) {
  for (ValueModifier& term : terms) term.source_family = family;
}

void append(Terms& terms, const Terms& more) {
  terms.insert(terms.end(), more.begin(), more.end());
}

template <class T>
void append(std::vector<T>& list, std::vector<T>&& more) {
  list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

const Dict* rolled_values(const Dict& luck_values, Id definition) {
  const Value* values = luck_values.find(definition);
  return values != nullptr && values->is_dict() ? &values->as_dict() : nullptr;
}

// The luck terms of one source: a copy of each fluctuation's template whose key
// has a stored value, with that value times the fluctuation's scale.
// Whether the source has any fluctuation.
bool add_luck_terms(const ContentDefinition& definition, const ContentContext& context, const Dict* rolled,
                    Terms& terms) {
  const std::vector<LuckFluctuation> fluctuations = definition.luck_fluctuations(context);
  for (const LuckFluctuation& fluctuation : fluctuations) {
    const Value* value = rolled != nullptr ? rolled->find(fluctuation.key) : nullptr;
    if (value == nullptr || !value->is_number()) continue;
    ValueModifier term = fluctuation.modifier;
    term.amount = Numeric::product(value->as_real(), fluctuation.scale);
    terms.push_back(std::move(term));
  }
  return !fluctuations.empty();
}

// The share of an item's term that counts: all of it while worn, otherwise the
// carries of its category on the term's stat.
double retained_share(const BuildSnapshot::EquipmentEntry& item, const ValueModifier& term,
                      const std::vector<UnequippedCarry>& carries) {
  if (item.equipped) return 1.0;
  double share = 0.0;
  for (const UnequippedCarry& carry : carries)
    if (carry.category == item.category && carry.stat == term.target) share += carry.ratio;
  return share;
}

const ContentInstance* first_item_instance(const BuildSnapshot::Input& input, const std::string& uid) {
  for (const BuildSnapshot::Item& item : input.items)
    if (item.instance->uid == uid) return item.instance;
  return nullptr;
}

// The owned equipment is made of the items in their order, so each is looked
// for from after the one before it; with the holdings verified, held against
// a search from the first.
const ContentInstance* item_instance(const BuildSnapshot::Input& input, const std::string& uid, size_t& from) {
  const ContentInstance* found = nullptr;
  for (size_t at = from; at < input.items.size(); ++at)
    if (input.items[at].instance->uid == uid) {
      found = input.items[at].instance;
      from = at + 1;
      break;
    }
  if (found == nullptr) found = first_item_instance(input, uid);
  WF_CHECK(!GameState::verify_holdings || found == first_item_instance(input, uid),
           "The item %s found after the one before it is another", uid);
  return found;
}

// Looked for from the first given on: the kept sources are no items with
// lists. The input's items and sources point at the same instances, told
// apart by their addresses; with the holdings verified, held against their uids.
const Source* source_of(const std::vector<Source>& sources, const ContentInstance& instance, size_t from) {
  const Source* found = nullptr;
  for (const Source& source : from_on(sources, from))
    if (source.instance == &instance) {
      found = &source;
      break;
    }
  if (GameState::verify_holdings) {
    const Source* by_uid = nullptr;
    for (const Source& source : from_on(sources, from))
      if (source.instance->uid == instance.uid) {
        by_uid = &source;
        break;
      }
    WF_CHECK(by_uid == found, "The source of item %s told by its address differs from its uid's",
             instance.uid);
  }
  return found;
}

std::vector<ValueModifier> amplified_terms(const EquipmentDefinition& definition,
                                           const ContentInstance& instance, const ModifierContext& context,
                                           const CalculationRules& rules, double base_amplification,
                                           const std::vector<EquipmentScale>& scales) {
  // Each term is amplified where it stands, by the scales its raw form matches.
  std::vector<ValueModifier> terms = definition.equipment_modifiers(context);
  for (ValueModifier& term : terms) {
    double amplification = base_amplification;
    double factor = 1.0;
    for (const EquipmentScale& scale : scales) {
      if (!scale.matches(instance, definition, term)) continue;
      amplification += scale.increase;
      factor *= scale.boost_factor;
    }
    EquipmentAmplifier::amplify(term, rules, amplification, instance.enhancement, factor);
  }
  return terms;
}

// The held answer of the item, when amplifying its terms again would give
// the same: items mostly keep their places.
const std::shared_ptr<const BuildRecipe::ItemAnswer>* held_item(const BuildRecipe* held, size_t at,
                                                                const ContentInstance& instance,
                                                                const EquipmentDefinition& definition,
                                                                double amplification) {
  if (held == nullptr) return nullptr;
  const std::vector<std::shared_ptr<const BuildRecipe::ItemAnswer>>& answers = held->item_answers;
  const uint64_t serial = instance.serial.value();
  const std::shared_ptr<const BuildRecipe::ItemAnswer>* found = nullptr;
  if (at < answers.size() && answers[at]->serial == serial) {
    found = &answers[at];
  } else {
    for (const std::shared_ptr<const BuildRecipe::ItemAnswer>& other : answers)
      if (other->serial == serial) found = &other;
  }
  if (found == nullptr) return nullptr;
  const BuildRecipe::ItemAnswer& answer = **found;
  if (answer.definition != &definition || answer.uid.str() != instance.uid ||
      !same_bits(answer.enhancement, instance.enhancement) ||
      !same_bits(answer.amplification, amplification) || !same_bits(answer.growth, instance.item_growth))
    return nullptr;
  return found;
}

bool same_carries(const std::vector<UnequippedCarry>& a, const std::vector<UnequippedCarry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.category == y.category && x.stat == y.stat && same_bits(x.ratio, y.ratio);
  });
}

// Whether what counts of the answer's amplified terms counts the same for the item now.
bool counts_same(const BuildRecipe::ItemAnswer& answer, const BuildSnapshot::EquipmentEntry& item,
                 const std::vector<UnequippedCarry>& carries) {
  return answer.equipped == item.equipped && answer.category == item.category &&
         (item.equipped || same_carries(answer.carries, carries));
}

bool on_amplification(const Terms& terms) {
  return std::any_of(terms.begin(), terms.end(),
                     [](const ValueModifier& term) { return term.target == EQUIPMENT_AMPLIFICATION; });
}

// What of an item's amplified terms counts, stamped as its list's.
Terms counted_terms(const BuildSnapshot::EquipmentEntry& item, const Terms& amplified,
                    const std::vector<UnequippedCarry>& carries, Id uid) {
  Terms counted;
  counted.reserve(amplified.size());
  for (const ValueModifier& term : amplified) {
    const double share = retained_share(item, term, carries);
    if (share == 0.0) continue;
    ValueModifier& copy = counted.emplace_back(term);
    copy.amount = Numeric::product(copy.amount, share);
    copy.source_family = EQUIPMENT_FAMILY;
    copy.source_uid = uid;
  }
  return counted;
}

// The item's answer in the build being made: the held one while it stands,
// else one of the held amplified terms or of terms amplified anew. Without
// scales, an item's amplified terms follow its own fields and the
// amplification alone. With the holdings verified, what is held is held
// against what is made anew.
template <class MakeContext>
std::shared_ptr<const BuildRecipe::ItemAnswer> item_answer(const BuildRecipe* held, const BuildRecipe& made,
                                                           const BuildSnapshot::EquipmentEntry& item,
                                                           const ContentInstance& instance,
                                                           const EquipmentDefinition& definition,
                                                           const std::vector<EquipmentScale>& scales,
                                                           const std::vector<UnequippedCarry>& carries,
                                                           const CalculationRules& rules, MakeContext&& context) {
  const double amplification = made.amplification;
  const std::shared_ptr<const BuildRecipe::ItemAnswer>* known =
      scales.empty() ? held_item(held, made.item_answers.size(), instance, definition, amplification) : nullptr;
  auto amplify = [&] { return amplified_terms(definition, instance, context(), rules, amplification, scales); };
  if (known != nullptr) {
    const BuildRecipe::ItemAnswer& answer = **known;
    WF_CHECK(!GameState::verify_holdings || StatSheet::same_terms(*answer.amplified, amplify()),
             "The held amplified terms of %s differ from those it amplifies now", item.uid.str());
    if (counts_same(answer, item, carries)) {
      WF_CHECK(!GameState::verify_holdings ||
                   StatSheet::same_terms(*answer.counted,
                                         counted_terms(item, *answer.amplified, carries, answer.uid)),
               "The held counted terms of %s differ from those that count now", item.uid.str());
      return *known;
    }
  }
  auto answer = std::make_shared<BuildRecipe::ItemAnswer>(BuildRecipe::ItemAnswer{
      .serial = instance.serial.value(),
      .uid = known != nullptr ? (*known)->uid : item.uid,
      .definition = &definition,
      .growth = instance.item_growth,
      .enhancement = instance.enhancement,
      .amplification = amplification,
      .amplified = known != nullptr ? (*known)->amplified : std::make_shared<const Terms>(amplify()),
      .equipped = item.equipped,
      .category = item.category,
      .carries = item.equipped ? std::vector<UnequippedCarry>() : carries,
      .counted = nullptr});
  answer->counted = std::make_shared<const Terms>(counted_terms(item, *answer->amplified, carries, answer->uid));
  answer->counted_amplifies = on_amplification(*answer->counted);
  return answer;
}

// Lists shared from one recipe to the next are the same without a look.
bool same_list(const Terms& a, const Terms& b) { return &a == &b || StatSheet::same_terms(a, b); }

bool same_parts(const std::vector<BuildRecipe::Part>& a, const std::vector<BuildRecipe::Part>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x.uid == y.uid && same_list(x.list(), y.list()); });
}

// The source's uid, interned when first asked for.
Id uid_of(Source& source) {
  if (source.uid.empty()) source.uid = source.instance->uid_key();
  return source.uid;
}

// The leading sources that the held build answered, in its order, with its
// very lists: what the walks over the sources would find of them is known
// from their count, and the new recipe takes their parts and answers over
// whole. Sources mostly arrive after those they find.
struct HeldPrefix {
  size_t sources = 0;
  size_t parts = 0;
  size_t answers = 0;
};

// The held assembly's leading sources that this one takes over as they
// stand: those of the leading inputs whose instances kept the revisions seen
// then. They are answered, in step with the held answers and lists, and hand
// the sheet, the reads and the recipe nothing but their answers; the walks
// over the sources start after them.
struct Kept {
  size_t inputs = 0;
  size_t sources = 0;
  size_t parts = 0;
  std::vector<BuildRecipe::KeptInput> walk;  // the held recipe's, cut to the inputs taken
  std::vector<uint32_t> hooked;              // the held recipe's, likewise
  std::vector<uint32_t> beyond;              // likewise, below sources
  bool unwalked = false;                     // told by the status list, which stands but for appends
};

// Begins after the kept sources, which are the held build's first.
HeldPrefix held_prefix(const std::vector<Source>& sources, const BuildRecipe* held, const Kept& kept) {
  HeldPrefix prefix{.sources = kept.sources, .parts = kept.parts, .answers = kept.sources};
  if (held == nullptr) return prefix;
  for (const Source& source : from_on(sources, kept.sources)) {
    // Taken as it is, without accumulated terms then or now.
    if (source.shared == nullptr || !source.known_same || prefix.answers == held->answers.size() ||
        source.held != &held->answers[prefix.answers])
      break;
    if (!(*source.shared)->empty()) {
      if (prefix.parts == held->sources.size()) break;
      const BuildRecipe::Part& part = held->sources[prefix.parts];
      if (part.uid != source.answered->uid || part.shared.get() != source.shared->get()) break;
      ++prefix.parts;
    }
    ++prefix.answers;
    ++prefix.sources;
  }
  return prefix;
}

// Whether the sources' lists, as the sheet is handed them, are the recorded
// ones in order; marks as known the sources whose lists are their uid's
// recorded ones, wherever those stand, and in kept the parts so found. The
// prefix's are found where they stand; the first kept sources of it are
// marked so already.
bool mark_held_lists(std::vector<Source>& sources, const std::vector<BuildRecipe::Part>& parts,
                     std::vector<uint8_t>& kept, const HeldPrefix& prefix, const Kept& taken = Kept(),
                     uint64_t parts_serial = UINT64_MAX) {
  kept.assign(parts.size(), 0);
  std::fill_n(kept.begin(), taken.parts, 1);
  size_t next = taken.parts;  // where the next source's part is looked for first
  for (size_t i = taken.sources; i < prefix.sources; ++i) {
    Source& source = sources[i];
    if (source.list().empty()) continue;
    source.part = next;
    source.held_list = true;
    kept[next++] = 1;
  }
  bool same = true;
  size_t found_parts = next;
  for (size_t i = prefix.sources; i < sources.size(); ++i) {
    Source& source = sources[i];
    const Terms& list = source.list();
    if (list.empty()) continue;
    const Id uid = uid_of(source);
    size_t at = next;
    if (at == parts.size() || parts[at].uid != uid) {
      same = false;
      if (source.instance->serial.value() > parts_serial) continue;
      at = 0;
      while (at < parts.size() && parts[at].uid != uid) ++at;
      if (at == parts.size()) continue;
    }
    next = at + 1;
    ++found_parts;
    source.part = at;
    if (!source.known_same) source.known_same = StatSheet::same_terms(parts[at].list(), list);
    source.held_list = source.known_same;
    kept[at] = source.known_same ? 1 : 0;
    same = same && source.known_same;
  }
  return same && found_parts == parts.size();
}

// mark_held_lists from the prefix on; with the holdings verified, beside the
// walk over every source, which must mark the same.
bool checked_held_lists(std::vector<Source>& sources, const std::vector<BuildRecipe::Part>& parts,
                        std::vector<uint8_t>& kept, const HeldPrefix& prefix, const Kept& taken,
                        uint64_t parts_serial) {
  if (!GameState::verify_holdings || prefix.sources == 0)
    return mark_held_lists(sources, parts, kept, prefix, taken,
                           GameState::verify_holdings ? UINT64_MAX : parts_serial);
  struct Marks {
    size_t part;
    bool held_list, known_same;
    bool operator==(const Marks&) const = default;
  };
  auto marks = [&] {
    std::vector<Marks> all;
    for (const Source& source : sources) all.push_back({source.part, source.held_list, source.known_same});
    return all;
  };
  const std::vector<Marks> before = marks();
  std::vector<uint8_t> walked;
  const bool same = mark_held_lists(sources, parts, walked, HeldPrefix());
  const std::vector<Marks> after = marks();
  for (size_t i = 0; i < sources.size(); ++i) {
    sources[i].part = before[i].part;
    sources[i].held_list = before[i].held_list;
    sources[i].known_same = before[i].known_same;
  }
  const bool found = mark_held_lists(sources, parts, kept, prefix, taken, parts_serial);
  WF_CHECK(found == same && kept == walked && marks() == after,
           "The held build's first %zu sources marked otherwise than found one by one", prefix.sources);
  return found;
}

// How many of the sources from the first given on hand the sheet a list.
size_t listed(const std::vector<Source>& sources, size_t from = 0) {
  return static_cast<size_t>(std::count_if(sources.begin() + static_cast<std::ptrdiff_t>(from), sources.end(),
                                           [](const Source& source) { return !source.list().empty(); }));
}

// Whether the sources' lists, as the sheet files them by uid, differ from the
// recorded ones, which mark_held_lists found to differ in order: lists that
// only changed places file the same. The kept sources' lists are the first
// recorded ones.
bool refiled(std::vector<Source>& sources, const std::vector<BuildRecipe::Part>& parts, const Kept& kept) {
  // A list added or gone, or the same uids in the same order with other
  // terms: told without a copy of the lists.
  if (kept.parts + listed(sources, kept.sources) != parts.size()) return true;
  auto part = parts.begin() + static_cast<std::ptrdiff_t>(kept.parts);
  bool in_order = true;
  for (Source& source : from_on(sources, kept.sources)) {
    if (source.list().empty()) continue;
    if ((part++)->uid != uid_of(source)) {
      in_order = false;
      break;
    }
  }
  if (in_order) return true;
  using Filed = std::pair<std::string_view, const Terms*>;
  std::vector<Filed> now, then;
  now.reserve(parts.size());
  for (const Source& source : sources)
    if (!source.list().empty()) now.emplace_back(source.instance->uid, &source.list());
  then.reserve(parts.size());
  for (const BuildRecipe::Part& part : parts) then.emplace_back(part.uid.str(), &part.list());
  auto by_uid = [](const Filed& a, const Filed& b) { return a.first < b.first; };
  std::stable_sort(now.begin(), now.end(), by_uid);
  std::stable_sort(then.begin(), then.end(), by_uid);
  return !std::equal(now.begin(), now.end(), then.begin(), then.end(), [](const Filed& a, const Filed& b) {
    return a.first == b.first && StatSheet::same_terms(*a.second, *b.second);
  });
}

// Where revisions vouch, a status's unchanged revision vouches for its
// progress; with the holdings verified, the progress is held against it all the same.
const Frozen<Dict>& progress_of(const ContentInstance& instance, const ContentDefinition& definition,
                                bool vouched) {
  if (!vouched || definition.kind != ContentDefinition::Kind::STATUS) return instance.frozen_progress();
  const Frozen<Dict>& held = instance.vouched_frozen_progress();
  WF_CHECK(!GameState::verify_holdings || same_bits(held.get(), instance.progress),
           "A status's progress changed under an unchanged revision: %s", instance.uid);
  return held;
}

// Whether the progress holds what the answer's hooks read of its own, key by key.
bool same_read_progress(const BuildRecipe::Answer& answer, const Dict& progress) {
  const Value& read = answer.read_progress;
  if (read.is_null()) return true;
  if (!read.is_dict()) return false;
  for (const auto& [key, whether] : read.as_dict()) {
    const Value* then = answer.progress.get().find(key);
    const Value* now = progress.find(key);
    if ((then == nullptr) != (now == nullptr) || (then != nullptr && !identical(*then, *now))) return false;
  }
  return true;
}

// Whether the progress gives the answer's hooks what they read then. A
// declared reader's counters move while the keys its hooks read stand.
[[gnu::always_inline]] inline bool progress_stands(const BuildRecipe::Answer& answer,
                                                   const Frozen<Dict>& progress, const StatHookReads* reads) {
  return answer.progress.same(progress) || (reads != nullptr && same_read_progress(answer, progress.get()));
}

// Whether the build (of whose counts a context is made now) gives what the
// answer's declared reads read when it was made.
// Inline: asked of every held answer with declared reads.
[[gnu::always_inline]] inline bool declared_stand(const StatHookReads& reads,
                                                  const BuildRecipe::Answer& answer,
                                                  const BuildSnapshot* build) {
  return build != nullptr && (!reads.level || answer.level == build->level) &&
         (!reads.loadout || answer.loadout == build->loadout) &&
         (!reads.qualities || answer.qualities == build->quality_counts) &&
         (!reads.worn || answer.worn == worn_counts(*build)) &&
         same_tag_values(reads, build->context_tag_counts(), answer.tag_values);
}

// The held answer for the source, when its hooks would answer the same:
// sources mostly keep their places, so the search starts where the last ended.
// Of a definition with declared reads, only while they read what they read
// then in the build (of whose counts a context is made now). The source is
// answerable, with reads as its definition declares.
const std::shared_ptr<const BuildRecipe::Answer>* held_answer(const BuildRecipe* held, const Source& source,
                                                              const StatHookReads* reads, size_t& from,
                                                              bool vouched, const BuildSnapshot* build = nullptr) {
  if (held == nullptr) return nullptr;
  const std::vector<std::shared_ptr<const BuildRecipe::Answer>>& answers = held->answers;
  const uint64_t serial = source.instance->serial.value();
  if (serial > held->last_serial) return nullptr;
  if (from >= answers.size()) from = 0;
  for (size_t n = 0, at = from; n < answers.size(); ++n, at = at + 1 == answers.size() ? 0 : at + 1) {
    const BuildRecipe::Answer& answer = *answers[at];
    if (answer.serial != serial) continue;
    WF_CHECK(!GameState::verify_holdings || answer.uid.str() == source.instance->uid,
             "An instance answered under another uid: %s", source.instance->uid);
    from = at + 1;
    if (answer.definition != source.definition) return nullptr;
    if (!progress_stands(answer, progress_of(*source.instance, *source.definition, vouched), reads))
      return nullptr;
    if (reads != nullptr && !declared_stand(*reads, answer, build)) return nullptr;
    return &answers[at];
  }
  return nullptr;
}

bool same_exchanges(const std::vector<AttributeExchange>& a, const std::vector<AttributeExchange>& b);

// Whether the conversions, stamped as the held ones, are those: the same
// templates and inputs, no conditions, and the same amounts from the sheet as
// it stands.
bool same_conversions(const std::vector<AttributeConversion>& now,
                      const std::vector<std::shared_ptr<const AttributeConversion>>& held,
                      const StatSheet& sheet) {
  return std::equal(now.begin(), now.end(), held.begin(), held.end(), [&](const auto& a, const auto& kept) {
    const AttributeConversion& b = *kept;
    if (a.condition || b.condition || !(a.modifier == b.modifier) || a.inputs != b.inputs) return false;
    return same_bits(a.formula(StatReader(sheet, a.inputs)), b.formula(StatReader(sheet, b.inputs)));
  });
}

// With the holdings verified, a held answer against asking the source's
// hooks (in a context that records nothing): the same terms, and nothing
// beyond them but the same exchanges and late conversions.
void check_answer(const BuildRecipe::Answer& answer, const Source& source, const ModifierContext& context,
                  const Dict* rolled, const StatSheet& sheet) {
  const ContentDefinition& definition = *source.definition;
  Terms terms = definition.modifiers(context);
  bool beyond = false;
  std::vector<AttributeExchange> exchanges;
  std::vector<AttributeConversion> conversions;
  if (definition.overrides_hooks_beyond_modifiers()) {
    beyond =
        add_luck_terms(definition, context, rolled, terms) || !definition.equipment_scales(context).empty() ||
        !definition.unequipped_carries(context).empty() || !definition.early_conversions(context).empty();
    exchanges = definition.attribute_exchanges(context);
    conversions = definition.conversions(context);
  }
  stamp_family(terms, source.family);
  for (AttributeConversion& conversion : conversions) {
    conversion.modifier.source_uid = answer.uid;
    conversion.modifier.source_family = source.family;
  }
  WF_CHECK(!beyond && StatSheet::same_terms(terms, *answer.terms) &&
               same_exchanges(exchanges, answer.exchanges) &&
               same_conversions(conversions, answer.conversions, sheet),
           "A held answer differs from what the hooks of %s answer now", source.instance->uid);
}

// Whether the definition's scales, carries, conversions and exchanges are all
// empty: the hooks past modifiers() but its luck and tags, which each asker
// reads in its own way.
bool scales_and_conversions_empty(const ContentDefinition& definition, const ModifierContext& context) {
  return definition.equipment_scales(context).empty() && definition.unequipped_carries(context).empty() &&
         definition.early_conversions(context).empty() && definition.conversions(context).empty() &&
         definition.attribute_exchanges(context).empty();
}

// With the holdings verified: a definition said to answer by modifiers()
// alone, whose other hooks the assembly and the build snapshot leave
// unasked, must answer nothing when they are asked (in a context that
// records nothing).
void check_modifiers_alone(const ContentDefinition& definition, const ModifierContext& context) {
  WF_CHECK(definition.luck_fluctuations(context).empty() && scales_and_conversions_empty(definition, context) &&
               definition.tag_contributions(context).empty(),
           "A definition said to answer by modifiers() alone answers more: %s", definition.id.str());
}

constexpr size_t UNTOLD = static_cast<size_t>(-1);

// How many kept inputs stand, told without a walk, else UNTOLD. With only
// appends to the list since, every kept status is still held at the revision
// seen; the inputs are sorted by order, so with the last kept one in its place
// none came before it, and all stand in theirs.
size_t kept_unwalked(const BuildRecipe& held, const std::vector<BuildRecipe::KeptInput>& walk,
                     const std::vector<BuildSnapshot::Source>& active, const StatusList& effects,
                     uint64_t registry) {
  const size_t count = walk.size();
  if (!held.kept_statuses || held.kept_registry != registry || held.kept_mark.size == 0 ||
      effects.unchanged_since(held.kept_mark) != held.kept_mark.size || count > active.size())
    return UNTOLD;
  const BuildRecipe::KeptInput& last = walk.back();
  if (last.instance != active[count - 1].instance || last.definition != active[count - 1].definition)
    return UNTOLD;
  return count;
}

// How many kept inputs stand as they were, walked over. One that is no
// status is looked at as held_answer looks (its revision, renewed by its
// counters, says little), with no accumulated terms.
size_t kept_walked(const std::vector<BuildRecipe::KeptInput>& walk,
                   const std::vector<BuildSnapshot::Source>& active) {
  const size_t most = std::min(walk.size(), active.size());
  size_t at = 0;
  for (; at < most; ++at) {
    const BuildRecipe::KeptInput& was = walk[at];
    const ContentInstance& instance = *active[at].instance;
    if (was.instance != &instance || was.definition != active[at].definition) break;
    if (const BuildRecipe::Answer* answer = was.unvouched) {
      if (answer->serial != instance.serial.value() || !instance.accumulated.empty() ||
          !progress_stands(*answer, instance.frozen_progress(), was.declared))
        break;
    } else if (was.revision != instance.revision.value()) {
      break;
    }
  }
  return at;
}

// Calls look for each source that may hand the build conversions or
// exchanges, in order: of the kept ones, those whose answers do; then every
// other. With the holdings verified, the kept ones passed over are held
// against their answers.
template <class Look>
void for_beyond(const Kept& kept, std::vector<Source>& sources, Look&& look) {
  if (GameState::verify_holdings)
    for (size_t i = 0, next = 0; i < kept.sources; ++i) {
      if (next < kept.beyond.size() && kept.beyond[next] == i) {
        ++next;
        continue;
      }
      WF_CHECK(sources[i].answered->conversions.empty() && sources[i].answered->exchanges.empty(),
               "A kept source told to convert or exchange nothing does: %s", sources[i].instance->uid);
    }
  for (uint32_t at : kept.beyond) look(sources[at]);
  for (Source& source : from_on(sources, kept.sources)) look(source);
}

// Cuts the kept inputs to the first count, and their sources with them.
void cut_kept(Kept& kept, size_t count, std::vector<Source>& sources) {
  kept.walk.resize(count);
  while (!kept.hooked.empty() && kept.hooked.back() >= count) kept.hooked.pop_back();
  kept.inputs = count;
  kept.sources = count != 0 ? kept.walk.back().sources_through : 0;
  kept.parts = count != 0 ? kept.walk.back().parts_through : 0;
  while (!kept.beyond.empty() && kept.beyond.back() >= kept.sources) kept.beyond.pop_back();
  sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(kept.sources), sources.end());
}

// Takes the held recipe's kept sources into sources, cut to the inputs that
// stand as they were; the recipe keeps none meanwhile.
Kept take_kept(const BuildRecipe* held, const BuildSnapshot::Input& input, bool vouched,
               const StatusList& effects, uint64_t registry, std::vector<Source>& sources) {
  Kept kept;
  if (held == nullptr || held->kept_inputs.empty()) return kept;
  std::vector<Source> taken = std::move(held->kept_sources);
  held->kept_sources.clear();
  kept.walk = std::move(held->kept_inputs);
  held->kept_inputs.clear();
  kept.hooked = std::move(held->kept_hooked);
  held->kept_hooked.clear();
  kept.beyond = std::move(held->kept_beyond);
  held->kept_beyond.clear();
  const std::vector<BuildSnapshot::Source>& active = input.active_sources;
  size_t at = 0;
  if (vouched) {
    at = kept_unwalked(*held, kept.walk, active, effects, registry);
    kept.unwalked = at != UNTOLD;
    if (at == UNTOLD) {
      at = kept_walked(kept.walk, active);
    } else {
      WF_CHECK(!GameState::verify_holdings || at == kept_walked(kept.walk, active),
               "The kept inputs told by the status list differ from a walk over them: %zu of %zu", at,
               kept.walk.size());
    }
  }
  if (at == 0) {
    cut_kept(kept, 0, taken);
    return kept;
  }
  sources = std::move(taken);
  cut_kept(kept, at, sources);
  return kept;
}

// Whether a context made of the build reads of it what one made of the
// held build read: all that hooks may declare they read.
bool reads_as(const BuildSnapshot& build, const BuildSnapshot& held) {
  return build.level == held.level && build.quality_counts == held.quality_counts &&
         build.tag_counts == held.tag_counts && build.loadout == held.loadout &&
         worn_counts(build) == worn_counts(held);
}

// The kept sources whose hooks read what they declare of the build answer
// as held only while they read the same of it: all at once while the build
// reads as the held one, else each looked at. On a sheet grown since, those
// that read the original values answer no more. The kept inputs are cut
// before the first whose source answers otherwise.
void keep_answers(const BuildRecipe& held, bool grown, const BuildSnapshot& build, Kept& kept,
                  std::vector<Source>& sources) {
  if (kept.inputs == 0) return;
  const bool reads_stand = held.snapshot != nullptr && reads_as(build, *held.snapshot);
  if (reads_stand && !grown) return;
  for (size_t i = 0, made = 0; i < kept.inputs; ++i) {
    const size_t through = kept.walk[i].sources_through;
    if (through == made) continue;  // a spent status, which made none
    made = through;
    const Source& source = sources[through - 1];
    const StatHookReads* reads = kept.walk[i].declared;
    if ((grown && source.answered->originals_read) ||
        (!reads_stand && reads != nullptr && !declared_stand(*reads, *source.answered, &build))) {
      cut_kept(kept, i, sources);
      return;
    }
  }
}

// What the construction of the build snapshot need not walk again: the kept
// inputs, and with the status list standing but for appends, the status
// categories it had. With the holdings verified, held against a walk.
BuildSnapshot::KnownHead known_head(const BuildRecipe* held, const BuildSnapshot::Input& input,
                                    const Kept& kept) {
  BuildSnapshot::KnownHead known;
  if (kept.inputs == 0) return known;
  known.sources = kept.inputs;
  known.hooked = kept.hooked;
  if (kept.unwalked && held->kept_categories <= input.status_categories.size()) {
    known.categories = held->kept_categories;
    known.distinct = held->kept_distinct;
  }
  if (!GameState::verify_holdings) return known;
  std::vector<uint32_t> hooked;
  for (size_t i = 0; i < known.sources; ++i)
    if (input.active_sources[i].definition->overrides_hooks_beyond_modifiers())
      hooked.push_back(static_cast<uint32_t>(i));
  std::vector<Id> distinct;
  for (Id category : std::span(input.status_categories).first(known.categories))
    if (std::find(distinct.begin(), distinct.end(), category) == distinct.end()) distinct.push_back(category);
  WF_CHECK(std::ranges::equal(hooked, known.hooked) && std::ranges::equal(distinct, known.distinct),
           "The head of the input kept for the build snapshot differs from a walk over it");
  return known;
}

// With the holdings verified, the kept sources against what the walk over
// them would find in the build: each its input's, answered by the held
// answer in its place with its list in its place, nothing else; an item's
// with no list, which the item's own would begin with.
void check_kept(const BuildRecipe& held, bool grown, const BuildSnapshot::Input& input,
                const BuildSnapshot& build, const std::vector<Source>& sources, const Kept& kept) {
  size_t at = 0, part = 0;
  for (size_t i = 0; i < kept.inputs; ++i) {
    const BuildSnapshot::Source& active = input.active_sources[i];
    // A status spent by rules makes no source.
    if (kept.walk[i].sources_through == at) {
      const auto* status = dynamic_cast<const StatusDefinition*>(active.definition);
      WF_CHECK(status != nullptr && status->consume != StatusDefinition::Consume::NEVER,
               "A kept input made no source but is no spent status: %s", active.instance->uid);
      continue;
    }
    WF_CHECK(at < sources.size() && sources[at].instance == active.instance,
             "A kept source out of its place: %s", active.instance->uid);
    const Source& source = sources[at];
    size_t from = at;
    const AnswerReads reads = answer_reads(*source.definition);
    const auto* found =
        reads.answerable ? held_answer(&held, source, reads.declared, from, true, &build) : nullptr;
    const BuildRecipe::Answer* answer = found != nullptr ? found->get() : nullptr;
    const bool listed = answer != nullptr && !answer->terms->empty();
    WF_CHECK(answer != nullptr && found == &held.answers[at] && source.answered == answer &&
                 source.shared == &answer->terms && source.known_same && source.uid == answer->uid &&
                 !answer->accumulated && source.instance->accumulated.empty() &&
                 source.originals_read == answer->originals_read && !(grown && answer->originals_read) &&
                 !source.definition->affects_numerical_scale &&
                 (!listed || source.definition->kind != ContentDefinition::Kind::EQUIPMENT) &&
                 source.terms.empty() && source.held_list == listed &&
                 (listed ? source.part == part : source.part == NO_PART) &&
                 (!listed || (part < held.sources.size() && held.sources[part].shared == *source.shared)),
             "A kept source is not what the held build answered for it: %s", active.instance->uid);
    part += listed ? 1 : 0;
    ++at;
  }
  WF_CHECK(at == kept.sources && part == kept.parts, "The kept inputs made %zu sources of %zu", at,
           kept.sources);
}

// Whether the walk below would stop at a source that is no status before
// any status, its head no status's alone, as told by the answers' serials
// alone, before any write: a source unanswered (most are) where it stands.
// A miss only walks further. kept_statuses: every kept input is vouched for.
bool stops_short(const BuildRecipe& recipe, const BuildSnapshot::Input& input, const Kept& kept,
                 const std::vector<Source>& sources, bool kept_statuses) {
  if (kept.inputs != 0 && kept_statuses) return false;
  size_t at = kept.sources;
  for (const BuildSnapshot::Source& active : from_on(input.active_sources, kept.inputs)) {
    if (active.definition->kind == ContentDefinition::Kind::STATUS) return false;
    if (at == sources.size() || sources[at].instance != active.instance) continue;
    if (at == recipe.answers.size() || recipe.answers[at]->serial != active.instance->serial.value())
      return true;
    ++at;
  }
  return false;
}

// One input more on a kept walk, as a walk over it leaves it: at its
// revision now, with the sources and lists made through it, and noted among
// the hooked ones where its hooks reach beyond modifiers.
void walk_input(std::vector<BuildRecipe::KeptInput>& walk, std::vector<uint32_t>& hooked, size_t at,
                const ContentInstance& instance, const ContentDefinition& definition, size_t sources, size_t parts,
                const BuildRecipe::Answer* unvouched = nullptr, const StatHookReads* declared = nullptr) {
  if (definition.overrides_hooks_beyond_modifiers()) hooked.push_back(static_cast<uint32_t>(at));
  walk.push_back({&instance, &definition, instance.revision.value(), static_cast<uint32_t>(sources),
                  static_cast<uint32_t>(parts), unvouched, declared});
}

// Hands recipe the sources for the next assembly, with the leading inputs
// whose sources it answered as they stand: the kept ones, then those after
// them while they keep in step with its answers and lists. A fresh recipe's
// answers are all as this assembly found them; a held one's only where the
// source was answered by it. The sources are the inputs' in their order, but
// the statuses spent by rules, which make none.
void keep_walk(const BuildRecipe& recipe, bool fresh, const BuildSnapshot::Input& input,
               const BuildSnapshot& build, const StatusList& effects, uint64_t registry, Kept& kept,
               std::vector<Source>& sources) {
  std::vector<BuildRecipe::KeptInput>& walk = kept.walk;
  bool statuses = std::ranges::all_of(walk, [](const auto& was) { return was.unvouched == nullptr; });
  if (stops_short(recipe, input, kept, sources, statuses)) return;
  size_t at = kept.sources, part = kept.parts;
  walk.reserve(input.active_sources.size());
  for (size_t i = kept.inputs; i < input.active_sources.size(); ++i) {
    const BuildSnapshot::Source& active = input.active_sources[i];
    const ContentInstance& instance = *active.instance;
    const BuildRecipe::Answer* unvouched = nullptr;
    const StatHookReads* declared = nullptr;
    if (at < sources.size() && sources[at].instance == &instance) {
      if (at == recipe.answers.size()) break;
      Source& source = sources[at];
      const BuildRecipe::Answer& answer = *recipe.answers[at];
      const ContentDefinition::Kind kind = active.definition->kind;
      const bool listed = !answer.terms->empty();
      // An item's list would begin its item's, which the items' walk finds
      // among the sources after the kept ones.
      if (answer.serial != instance.serial.value() || answer.definition != active.definition ||
          (!fresh && source.answered != &answer) ||
          (kind != ContentDefinition::Kind::STATUS && kind != ContentDefinition::Kind::TALENT &&
           (kind != ContentDefinition::Kind::EQUIPMENT || listed)) ||
          active.definition->affects_numerical_scale || answer.accumulated || !instance.accumulated.empty())
        break;
      if (listed && (part == recipe.sources.size() || recipe.sources[part].uid != answer.uid ||
                     recipe.sources[part].shared != answer.terms))
        break;
      // As the walk over an answered source leaves it.
      source.answered = &answer;
      source.held = &recipe.answers[at];
      source.shared = &answer.terms;
      source.uid = answer.uid;
      source.known_same = true;
      source.held_list = listed;
      source.part = listed ? part : NO_PART;
      source.context = NO_CONTEXT;
      source.terms.clear();
      source.exchanges.clear();
      source.conversions.clear();
      source.originals_read = answer.originals_read;
      part += listed ? 1 : 0;
      if (!answer.conversions.empty() || !answer.exchanges.empty())
        kept.beyond.push_back(static_cast<uint32_t>(at));
      ++at;
      declared = answer_reads(*active.definition).declared;
      if (kind != ContentDefinition::Kind::STATUS) {
        statuses = false;
        unvouched = &answer;
      }
    }
    walk_input(walk, kept.hooked, i, instance, *active.definition, at, part, unvouched, declared);
  }
  // Without any, the sources' room stays the next assembly's scratch. A head
  // of talents that stops at another, short of the statuses (which come and
  // go), would save the next assembly less than it costs to hand on.
  if (at == 0) return;
  const size_t stop = walk.size();
  if (!statuses && stop < input.active_sources.size() &&
      input.active_sources[stop].definition->kind != ContentDefinition::Kind::STATUS)
    return;
  sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(at), sources.end());
  recipe.kept_inputs = std::move(walk);
  recipe.kept_sources = std::move(sources);
  recipe.kept_mark = effects.mark();
  recipe.kept_registry = registry;
  recipe.kept_statuses = statuses;
  recipe.kept_hooked = std::move(kept.hooked);
  recipe.kept_beyond = std::move(kept.beyond);
  recipe.kept_categories = input.status_categories.size();
  recipe.kept_distinct = build.status_categories;
}

// Whether the recipe's first parts and answers are the prefix's own, as held.
bool took_prefix(const BuildRecipe& recipe, const std::vector<Source>& sources, const HeldPrefix& taken) {
  size_t part = 0, answer = 0;
  for (size_t i = 0; i < taken.sources; ++i) {
    const Source& source = sources[i];
    if (answer == recipe.answers.size() || recipe.answers[answer++].get() != source.answered) return false;
    if (source.list().empty()) continue;
    if (part == recipe.sources.size()) return false;
    const BuildRecipe::Part& made = recipe.sources[part++];
    if (made.uid != source.answered->uid || made.shared.get() != source.shared->get() || !made.terms.empty())
      return false;
  }
  return part == taken.parts && answer == taken.answers;
}

// The first count of held, then rest, into rest.
template <class T>
void splice_after(std::vector<T>& held, size_t count, std::vector<T>& rest) {
  held.erase(held.begin() + static_cast<std::ptrdiff_t>(count), held.end());
  append(held, std::move(rest));
  rest = std::move(held);
}

// A held answer's list for the new recipe: taken from the spent recipe's
// part that holds it, else shared.
std::shared_ptr<const Terms> carried_terms(const Source& source, BuildRecipe* spent, const HeldPrefix& taken) {
  if (spent != nullptr && source.part >= taken.parts && source.part < spent->sources.size()) {
    std::shared_ptr<const Terms>& held = spent->sources[source.part].shared;
    if (held.get() == source.shared->get()) return std::move(held);
  }
  return *source.shared;
}

// A held answer for the new recipe: taken from the spent recipe, else shared.
std::shared_ptr<const BuildRecipe::Answer> carried_answer(const Source& source, BuildRecipe* spent,
                                                          const HeldPrefix& taken) {
  if (spent == nullptr || source.held < spent->answers.data() + taken.answers) return *source.held;
  // The spent recipe's own, which nothing reads again once taken.
  auto& held = const_cast<std::shared_ptr<const BuildRecipe::Answer>&>(*source.held);
  if (held) return std::move(held);
  return std::make_shared<const BuildRecipe::Answer>(*source.answered);
}

// Extends the recipe's answer reads from the answer at the place on; the
// reads before it are the first answers' already.
void note_answer_reads(BuildRecipe& recipe, size_t from) {
  if (from == 0) {
    recipe.answer_reads.clear();
    recipe.reads_through.assign(1, 0);
    recipe.reads_number.renew();
  }
  for (size_t at = from; at < recipe.answers.size(); ++at) {
    const BuildRecipe::Answer& answer = *recipe.answers[at];
    if (!answer.read_progress.is_null()) recipe.answer_reads.append(answer.uid, answer.read_progress);
    recipe.reads_through.push_back(static_cast<uint32_t>(recipe.answer_reads.size()));
  }
}

// The sources' part of the recipe of a build made of them, in source order:
// their lists, and the answers carried over and those of the plain sources
// whose hooks read only their progress; own_reads holds what those hooks
// read, and answers are kept only when it does. Takes the sources' terms.
// The held build's recipe, when spent (this assembly holds it alone and drops
// it after), gives up what it shares with the new one instead of sharing it,
// the prefix's parts and answers whole.
void add_sources(BuildRecipe& recipe, std::vector<Source>& sources, const Dict* own_reads, bool vouched,
                 BuildRecipe* spent, const HeldPrefix& prefix, const BuildSnapshot& build) {
  static const auto NO_TERMS = std::make_shared<const Terms>();
  const HeldPrefix taken = spent != nullptr && own_reads != nullptr ? prefix : HeldPrefix();
  const size_t lists = GameState::verify_holdings ? listed(sources) : 0;
  recipe.sources.reserve(sources.size() - taken.sources);
  if (own_reads != nullptr) recipe.answers.reserve(sources.size() - taken.sources);
  // The prefix's answers are the spent recipe's.
  recipe.last_serial = taken.sources != 0 ? spent->last_serial : 0;
  recipe.parts_serial = taken.sources != 0 ? spent->parts_serial : 0;
  for (size_t i = taken.sources; i < sources.size(); ++i) {
    Source& source = sources[i];
    const ContentInstance& instance = *source.instance;
    recipe.parts_serial = std::max(recipe.parts_serial, instance.serial.value());
    const Id uid = uid_of(source);
    const size_t accumulated = instance.accumulated.size();
    const bool answers =
        own_reads != nullptr &&
        (source.answered || (source.plain && answerable(*source.definition)));
    // A new answer's own terms: the hooks' list less its accumulated terms.
    const bool new_answer = answers && !source.answered;
    std::shared_ptr<const Terms> own;
    if (new_answer && accumulated != 0)
      own = std::make_shared<const Terms>(source.terms.begin(),
                                          source.terms.end() - static_cast<std::ptrdiff_t>(accumulated));
    if (source.shared) {
      if (!(*source.shared)->empty()) {
        BuildRecipe::Part& part = recipe.sources.emplace_back();
        part.uid = uid;
        part.shared = carried_terms(source, spent, taken);
      }
    } else if (!source.terms.empty()) {
      if (new_answer && !own) {
        own = std::make_shared<const Terms>(std::move(source.terms));
        recipe.sources.push_back({uid, Terms(), own});
      } else {
        recipe.sources.push_back({uid, std::move(source.terms), nullptr});
      }
    }
    if (!answers) continue;
    recipe.last_serial = std::max(recipe.last_serial, instance.serial.value());
    if (source.answered) {
      if (source.answered->accumulated == (accumulated != 0)) {
        recipe.answers.push_back(carried_answer(source, spent, taken));
      } else {
        auto changed = std::make_shared<BuildRecipe::Answer>(*source.answered);
        changed->accumulated = accumulated != 0;
        recipe.answers.push_back(std::move(changed));
      }
      continue;
    }
    if (!own) own = NO_TERMS;
    // The counts stand through the assembly as its contexts read them.
    const StatHookReads* declared =
        source.definition->stat_hooks_read_only_progress() ? nullptr : source.definition->stat_hook_reads();
    const Value* read = own_reads->find(uid);
    Value kept_read = read ? *read : Value();
    kept_read.share();
    recipe.answers.push_back(std::make_shared<const BuildRecipe::Answer>(BuildRecipe::Answer{
        instance.serial.value(), uid, source.definition, progress_of(instance, *source.definition, vouched),
        std::move(kept_read), accumulated != 0, own, source.exchanges, std::move(source.conversions),
        declared != nullptr ? tag_values(*declared, build.context_tag_counts()) : std::vector<int64_t>(),
        build.level,
        declared != nullptr && declared->loadout ? build.loadout : std::vector<BuildSnapshot::LoadoutEntry>(),
        declared != nullptr && declared->qualities ? build.quality_counts : BuildSnapshot::QualityCounts{},
        declared != nullptr && declared->worn ? worn_counts(build) : WornCounts{},
        source.originals_read}));
  }
  // Noted past the prefix, the spent reads are cut back to it, which renews their number.
  const bool reads_taken = taken.sources != 0 && spent->reads_through.size() > taken.answers;
  if (reads_taken) {
    recipe.answer_reads = std::move(spent->answer_reads);
    recipe.reads_through = std::move(spent->reads_through);
    recipe.reads_number = std::move(spent->reads_number);
    if (recipe.reads_through.size() > taken.answers + 1) {
      recipe.answer_reads.truncate(recipe.reads_through[taken.answers]);
      recipe.reads_through.resize(taken.answers + 1);
      recipe.reads_number.renew();
    }
  }
  if (taken.sources != 0) {
    // The prefix's, then the rest made above.
    splice_after(spent->sources, taken.parts, recipe.sources);
    splice_after(spent->answers, taken.answers, recipe.answers);
  }
  // Only a recipe whose prefix is taken is likely to hand its reads on.
  if (taken.sources != 0) note_answer_reads(recipe, reads_taken ? taken.answers : 0);
  WF_CHECK(!GameState::verify_holdings || (recipe.sources.size() == lists && took_prefix(recipe, sources, taken)),
           "A recipe of %zu lists holds %zu, or not the first %zu sources' as held", lists, recipe.sources.size(),
           taken.sources);
}

// A list whose room the next assembly reuses once this one is done with it,
// instead of allocating its own. An assembly inside an assembly would find
// the room taken and make its own.
template <class T>
class Scratch {
 public:
  explicit Scratch(std::vector<T>& spare) : spare_(spare), list_(std::move(spare)) { list_.clear(); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    list_.clear();
    spare_ = std::move(list_);
  }
  std::vector<T>& list() { return list_; }

 private:
  std::vector<T>& spare_;
  std::vector<T> list_;
};

// Hands the fresh reads what the sources whose hooks read only their
// progress read, in source order. Each such source is its own instance, read
// by no other source's context, so its uid can stand only among the reads
// made before the assembly asked the sources: it is looked for there alone,
// and a lookup over the whole dictionary (which would index it) is spared.
class ReadReplay {
 public:
  // The reads may begin with the first held answer reads already (head_entries of them).
  ReadReplay(Dict* reads, size_t head_entries)
      : reads_(reads), before_(reads != nullptr ? reads->size() - head_entries : 0) {}

  void add(const Key& uid, const Value& read) {
    if (before_ > SCANNED) {
      merge_progress_read(*reads_, uid, read);
      return;
    }
    const auto prior = reads_->begin() + static_cast<std::ptrdiff_t>(before_);
    const auto found =
        std::find_if(reads_->begin(), prior, [&](const auto& entry) { return entry.first == uid; });
    WF_CHECK(!GameState::verify_holdings || found != prior || reads_->find(uid) == nullptr,
             "A progress read of %s made twice in one assembly", uid.text());
    if (found == prior) {
      reads_->append(uid, read);
      return;
    }
    Dict merged;
    merged.append(uid, found->second);
    merge_progress_read(merged, uid, read);
    found->second = std::move(merged.begin()->second);
  }

  // The reads of the first count sources, the held recipe's first answers,
  // before any other: without earlier reads, none can meet one, and each is
  // plainly appended; those of all the held answers are its reads whole.
  // Without earlier reads, they are the held answer reads' first, told in head.
  void add_answered(const BuildRecipe* held, const std::vector<Source>& sources, size_t count,
                    size_t head_entries, AnswerReadsHead* head) {
    if (count == 0) return;
    if (head != nullptr && before_ == 0 && held->reads_through.size() > count)
      *head = {held->reads_number.value(), held->reads_through[count]};
    const bool plain = before_ == 0 && !GameState::verify_holdings;
    if (head_entries != 0) {
      // Begun with the first held answer reads: the rest of those of the answers follow.
      const std::vector<Dict::Entry>& entries = held->answer_reads.entries();
      for (size_t i = head_entries; i < held->reads_through[count]; ++i)
        reads_->append(entries[i].first, entries[i].second);
    } else if (plain && held->reads_through.size() == count + 1) {
      *reads_ = held->answer_reads;
      return;
    } else {
      for (size_t i = 0; i < count; ++i) {
        const BuildRecipe::Answer& answer = *sources[i].answered;
        if (answer.read_progress.is_null()) continue;
        if (plain)
          reads_->append(answer.uid, answer.read_progress);
        else
          add(answer.uid, answer.read_progress);
      }
    }
    if (GameState::verify_holdings) check_answered(*held, sources, count);
  }

 private:
  // The held answer reads stand for the first answers' as they were added.
  void check_answered(const BuildRecipe& held, const std::vector<Source>& sources, size_t count) const {
    if (held.reads_through.size() <= count) return;  // none were noted for them
    bool same = held.answers.size() >= count;
    for (size_t i = 0; same && i < count; ++i) same = sources[i].answered == held.answers[i].get();
    const size_t reads = same ? held.reads_through[count] : 0;
    same = same && (before_ != 0 || reads_->size() == reads);
    for (size_t i = 0; same && before_ == 0 && i < reads; ++i) {
      const Dict::Entry& made = reads_->entries()[i];
      const Dict::Entry& kept = held.answer_reads.entries()[i];
      same = made.first == kept.first && identical(made.second, kept.second);
    }
    WF_CHECK(same, "The held answer reads differ from the first %zu answers' reads", count);
  }

  // Beyond this many earlier reads, a lookup is cheaper than a scan.
  static constexpr size_t SCANNED = 16;
  Dict* reads_;
  size_t before_;
};

// Begins the empty reads with the head reads of an earlier assembly, when
// they are the first of the held answer reads that the first count answers
// read, instead of a copy of those; how many entries they are. Unused, they
// are dropped.
size_t take_head_reads(const BuildRecipe* held, size_t count, Dict* reads, HeadReads* kept) {
  if (kept == nullptr || !kept->reads) return 0;
  const std::shared_ptr<Dict> taken = std::move(kept->reads);
  const AnswerReadsHead& head = kept->head;
  if (reads == nullptr || !reads->empty() || held == nullptr || count == 0 ||
      held->reads_through.size() <= count || head.reads != held->reads_number.value() || head.entries == 0 ||
      head.entries > held->reads_through[count] || taken->size() != head.entries)
    return 0;
  *reads = std::move(*taken);
  return head.entries;
}

// Whether the uid's list is among the held sources' kept ones.
// The first given are the kept sources', none of them an item's.
bool kept_part(const BuildRecipe& held, const std::vector<uint8_t>& kept, Id uid, size_t from) {
  for (size_t at = from; at < held.sources.size(); ++at)
    if (held.sources[at].uid == uid) return kept[at] != 0;
  return false;
}

bool same_exchanges(const std::vector<AttributeExchange>& a, const std::vector<AttributeExchange>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x.left == y.left && x.right == y.right; });
}

// Whether the sheet holds the part's list, as set_source files it.
bool holds_list(const StatSheet& sheet, const BuildRecipe::Part& part) {
  Terms stamped = part.list();
  for (ValueModifier& term : stamped) term.source_uid = part.uid;
  return StatSheet::same_terms(sheet.source_terms(part.uid.str()), stamped);
}

// The held items come in the order the build owns them, mostly the very
// same: the search begins past the last one found.
bool owned_item(const BuildSnapshot& build, Id uid, size_t& from) {
  const std::vector<BuildSnapshot::EquipmentEntry>& owned = build.owned_equipment;
  for (size_t i = 0; i < owned.size(); ++i) {
    const size_t at = from + i < owned.size() ? from + i : from + i - owned.size();
    if (owned[at].uid == uid) {
      from = at + 1;
      return true;
    }
  }
  return false;
}

// Whether the held recipe lists the item's very list.
bool held_item_list(const BuildRecipe& held, const BuildRecipe::Part& item) {
  return std::any_of(held.items.begin(), held.items.end(), [&](const BuildRecipe::Part& part) {
    return part.uid == item.uid && same_list(part.list(), item.list());
  });
}

// Whether any item is a source of a list of its own: the held build's, as
// its items' walk found, and the sources', whose items are equipment. With
// the holdings verified, held against a search of the item uids among the
// held lists and of the sources among the items.
bool items_listed(const BuildRecipe& held, const BuildSnapshot::Input& input,
                  const std::vector<Source>& sources) {
  bool listed = held.items_listed;
  for (const Source& source : sources) {
    if (listed && !GameState::verify_holdings) return true;
    if (source.definition->kind == ContentDefinition::Kind::EQUIPMENT && !source.list().empty())
      listed = listed || std::ranges::any_of(input.items, [&](const BuildSnapshot::Item& item) {
                 return item.instance == source.instance;
               });
  }
  if (!GameState::verify_holdings) return listed;
  bool found = false;
  for (const BuildRecipe::Part& item : held.items)
    for (const BuildRecipe::Part& part : held.sources) found = found || part.uid == item.uid;
  for (const Source& source : sources)
    for (const BuildSnapshot::Item& item : input.items)
      found = found || (!source.list().empty() && item.instance == source.instance);
  WF_CHECK(found == listed, "Items told to be sources of lists of their own otherwise than found");
  return listed;
}

// Whether the held item lists, none on the amplification, may stay while the
// items are amplified: no item is a source of a list of its own, which
// would be set over them.
bool item_lists_keep(const BuildRecipe& held, const BuildSnapshot::Input& input,
                     const std::vector<Source>& sources) {
  if (held.items.empty()) return false;
  WF_CHECK(!GameState::verify_holdings ||
               held.items_amplify == std::any_of(held.items.begin(), held.items.end(),
                                                 [](const BuildRecipe::Part& item) {
                                                   return on_amplification(item.list());
                                                 }),
           "The held items told to amplify otherwise than their lists");
  if (held.items_amplify) return false;
  return !items_listed(held, input, sources);
}

// Whether a patched sheet may keep the held item lists while the items are
// amplified: with no conversions kept, nothing reads them into the
// amplification but their own terms on it, of which they have none; and no
// item is a source of a list of its own, which would be set over them.
bool items_keep(const BuildRecipe& held, const BuildSnapshot::Input& input,
                const std::vector<Source>& sources, bool conversions_kept) {
  if (conversions_kept || held.items.empty()) return false;
  return item_lists_keep(held, input, sources);
}

// With the holdings verified, the sheet's lists against the recipe's: each
// item's its part, each other source's its own.
void check_lists_held(const StatSheet& sheet, const BuildRecipe& recipe) {
  auto holds = [&sheet](const BuildRecipe::Part& part) { return holds_list(sheet, part); };
  auto an_item = [&recipe](Id uid) {
    return std::any_of(recipe.items.begin(), recipe.items.end(),
                       [uid](const BuildRecipe::Part& item) { return item.uid == uid; });
  };
  for (const BuildRecipe::Part& part : recipe.sources)
    WF_CHECK(an_item(part.uid) || holds(part), "The sheet holds another list of %s than its last build",
             part.uid.str());
  for (const BuildRecipe::Part& item : recipe.items)
    WF_CHECK(holds(item), "The sheet holds another list of %s than its last build", item.uid.str());
}

// Adds stamped late conversions without conditions as the very objects, so
// that the next build adding them again lets the sheet carry the reads they
// reach. A sheet that kept the held build's conversions (which had no late
// ones) takes copies, which tell it that they changed.
void add_late(StatSheet& sheet, const std::vector<std::shared_ptr<const AttributeConversion>>& conversions,
              bool conversions_kept) {
  if (!conversions_kept) {
    sheet.add_conversions(conversions);
    return;
  }
  for (const std::shared_ptr<const AttributeConversion>& conversion : conversions)
    sheet.add_conversion(conversion->modifier.source_uid, conversion->modifier.source_family, *conversion);
}

// Whether the sheet, holding the lists of the build it answers from (grown
// since or not), holds the very conversions this build would add, in their
// order: the shared primary ones, then those of the answered sources, with
// no other source asked for any and none waiting for a condition. None
// reaches the amplification, which the items read before any late one is
// in. Then a patched sheet keeps them, and the items' lists with them.
bool late_conversions_stand(const StatSheet& sheet, const BuildRecipe& held, const BuildRecipe& made,
                            const Kept& kept, std::vector<Source>& sources, const std::vector<Id>& baked) {
  if (made.primary != held.primary || baked != held.baked || sheet.conditions_wait()) return false;
  // A source asked again, after a growth most often, is told first: the kept ones were answered.
  if (std::any_of(sources.begin() + static_cast<std::ptrdiff_t>(kept.sources), sources.end(),
                  [](const Source& source) {
                    return source.answered == nullptr &&
                           source.definition->overrides_hooks_beyond_modifiers();
                  }))
    return false;
  const std::vector<std::shared_ptr<const AttributeConversion>>& now = sheet.conversions();
  size_t at = 0;
  auto next_is = [&](const std::shared_ptr<const AttributeConversion>& conversion) {
    return conversion->modifier.target != EQUIPMENT_AMPLIFICATION && at < now.size() &&
           now[at++] == conversion;
  };
  for (const std::shared_ptr<const AttributeConversion>& conversion : *made.primary)
    if (std::find(baked.begin(), baked.end(), conversion->modifier.target) == baked.end() &&
        !next_is(conversion))
      return false;
  bool stand = true;
  for_beyond(kept, sources, [&](const Source& source) {
    if (source.answered == nullptr) return;
    for (const std::shared_ptr<const AttributeConversion>& conversion : source.answered->conversions)
      stand = stand && next_is(conversion);
  });
  return stand && at == now.size();
}

// A source's late conversion without a condition, stamped and added; kept
// with its answer when it may answer.
void add_late(StatSheet& sheet, Source& source, AttributeConversion conversion, bool kept,
              bool conversions_kept) {
  conversion.modifier.source_uid = uid_of(source);
  conversion.modifier.source_family = source.family;
  auto shared = std::make_shared<const AttributeConversion>(std::move(conversion));
  add_late(sheet, {shared}, conversions_kept);
  if (kept) source.conversions.push_back(std::move(shared));
}

// Conditions whose inputs read only themselves follow only the inputs' own
// growth; any other is decided again after a growth.
void record_conditions(const StatSheet& sheet, std::vector<std::pair<AttributeConversion, bool>> decided,
                       const std::vector<Id>& inputs, const StatAssembler::Tracking& tracking) {
  if (decided.empty()) return;
  GrowthConditions& conditions = *tracking.growth_conditions;
  conditions.alone =
      std::all_of(inputs.begin(), inputs.end(), [&sheet](Id input) { return sheet.reads_only_itself(input); });
  if (conditions.alone) tracking.growth_stats->insert(tracking.growth_stats->end(), inputs.begin(), inputs.end());
  if (!conditions.alone || GameState::verify_holdings) conditions.decided = std::move(decided);
}

// Whether a hook the assembly asks may read the level: a source's that
// declares no reads or declares the level, a scale's, or an item's. The
// first free inputs are known to read none (the same definitions as those
// found so before); free becomes how many lead that read none.
bool assembly_reads_level(const ContentRegistry& registry, const BuildSnapshot::Input& input,
                          const BuildSnapshot& build, size_t& free) {
  if (!build.owned_equipment.empty()) {
    free = 0;
    return true;
  }
  auto reads_level = [&](const BuildSnapshot::Source& active) {
    const ContentDefinition& definition = *active.definition;
    if (consumed_status(registry, definition)) return false;
    const AnswerReads reads = answer_reads(definition);
    return definition.affects_numerical_scale || !reads.answerable ||
           (reads.declared != nullptr && reads.declared->level);
  };
  const std::vector<BuildSnapshot::Source>& active = input.active_sources;
  WF_CHECK(!GameState::verify_holdings ||
               std::none_of(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(free), reads_level),
           "Inputs told to read no level read it");
  const auto found = std::find_if(active.begin() + static_cast<std::ptrdiff_t>(free), active.end(), reads_level);
  free = static_cast<size_t>(found - active.begin());
  return found != active.end();
}

// Whether every owned item answers as the held recipe's answer in its place:
// no scales, no item a source of a list of its own (none of the kept ones
// is), each item the answer's instance, definition, enhancement, growth
// and amplification, and counted as then. The items' walk then finds
// nothing but those answers, whose instances stand in the input's item
// order as the owned equipment does.
bool held_items_stand(const BuildRecipe* held, const BuildRecipe& made, const BuildSnapshot& build,
                      const BuildSnapshot::Input& input, const std::vector<Source>& sources, const Kept& kept,
                      const std::vector<EquipmentScale>& scales, const std::vector<UnequippedCarry>& carries,
                      const ContentRegistry& registry) {
  const std::vector<BuildSnapshot::EquipmentEntry>& owned = build.owned_equipment;
  if (held == nullptr || !scales.empty() || held->items_listed || held->item_answers.size() != owned.size())
    return false;
  for (const Source& source : from_on(sources, kept.sources))
    if (source.definition->kind == ContentDefinition::Kind::EQUIPMENT && !source.list().empty()) return false;
  size_t at = 0;
  for (size_t i = 0; i < owned.size(); ++i) {
    const BuildRecipe::ItemAnswer& answer = *held->item_answers[i];
    const BuildSnapshot::EquipmentEntry& item = owned[i];
    while (at < input.items.size() && input.items[at].instance->serial.value() != answer.serial) ++at;
    if (at == input.items.size()) return false;
    const ContentInstance& instance = *input.items[at++].instance;
    if (answer.uid != item.uid || instance.uid != item.uid.str() ||
        answer.definition != registry.find_as<EquipmentDefinition>(item.id) ||
        !same_bits(answer.enhancement, instance.enhancement) ||
        !same_bits(answer.amplification, made.amplification) || !same_bits(answer.growth, instance.item_growth) ||
        !counts_same(answer, item, carries))
      return false;
  }
  return true;
}

// The held answers of the items, found by held_items_stand to stand, taken
// as the items' walk takes them.
void take_held_items(const BuildRecipe& held, BuildRecipe& made, BuildSnapshot& build) {
  for (const std::shared_ptr<const BuildRecipe::ItemAnswer>& answer : held.item_answers) {
    build.item_attribute_terms.emplace_back(answer->uid, answer->amplified);
    if (answer->equipped) build.equipment_terms.emplace_back(answer->uid, answer->counted);
    made.items_amplify = made.items_amplify || answer->counted_amplifies;
    made.items.push_back({answer->uid, Terms(), answer->counted});
    made.item_answers.push_back(answer);
  }
}

// With the holdings verified, the items' walk against what held_items_stand told of it.
void check_held_items(const BuildRecipe& held, const BuildRecipe& made) {
  WF_CHECK(!made.items_listed && std::ranges::equal(made.item_answers, held.item_answers),
           "The items told to answer as held answered otherwise");
}

// Where the held recipe answers the written instance with an answer its
// hooks may give again alone, as a whole assembly would ask them: hooks that
// read the progress alone (or what they declare) and gave a list of terms, no accumulated ones, on
// a build of no exchanges, the same conversions kept. Beside items and late
// conversions, while nothing the items read moves (stands_beside tells of
// the terms) and the conversions are the held ones: no item lists a
// source's terms or amplifies, no conversion reaches the amplification,
// none waits for a condition or is any but the shared primary ones and the
// answers'. Where its list is among the held ones (its part), else NO_PART.
struct LoneAnswer {
  size_t answer = NO_PART;
  size_t part = NO_PART;
};
// Whether the sheet holds the held build as its answers and lists alone
// make it: no exchanges, no item a source of its own or on the
// amplification, no condition waiting, and no conversion but the held
// shared and answered ones, none onto the amplification. Inline: asked of
// every progress write and append at rest a build reads.
[[gnu::always_inline]] inline bool answers_alone(const StatSheet& sheet, const BuildRecipe* held) {
  if (held == nullptr || !held->exchanges.empty() || !held->snapshot || held->items_listed ||
      held->items_amplify || sheet.conditions_wait())
    return false;
  const std::vector<std::shared_ptr<const AttributeConversion>>& now = sheet.conversions();
  size_t held_conversions = held->primary ? held->primary->size() : 0;
  for (const auto& answer : held->answers) held_conversions += answer->conversions.size();
  // The baked attributes take none of the primary ones: fewer, never more.
  if (now.size() > held_conversions) return false;
  for (const std::shared_ptr<const AttributeConversion>& conversion : now) {
    if (conversion->modifier.target == EQUIPMENT_AMPLIFICATION) return false;
    auto among = [&](const std::vector<std::shared_ptr<const AttributeConversion>>& list) {
      return std::find(list.begin(), list.end(), conversion) != list.end();
    };
    if ((!held->primary || !among(*held->primary)) &&
        std::none_of(held->answers.begin(), held->answers.end(),
                     [&](const auto& answer) { return among(answer->conversions); }))
      return false;
  }
  return true;
}

LoneAnswer lone_answer(const StatSheet& sheet, const BuildRecipe* held, const ContentInstance& written,
                       const Value& kept_read) {
  if (!answers_alone(sheet, held)) return {};
  if (!written.accumulated.empty() || written.serial.value() > held->last_serial) return {};
  const uint64_t serial = written.serial.value();
  LoneAnswer lone;
  for (size_t at = 0; at < held->answers.size() && lone.answer == NO_PART; ++at)
    if (held->answers[at]->serial == serial) lone.answer = at;
  if (lone.answer == NO_PART) return {};
  const BuildRecipe::Answer& answer = *held->answers[lone.answer];
  const ContentDefinition& definition = *answer.definition;
  // Read by its own stat hooks alone: the snapshot's tag hooks read none of it.
  if (definition.id != written.definition_id || !answerable(definition) ||
      definition.affects_numerical_scale || answer.accumulated || answer.read_progress.is_null() ||
      !identical(answer.read_progress, kept_read) || answer.terms->empty() || !answer.conversions.empty() ||
      !answer.exchanges.empty() || answer.originals_read)
    return {};
  for (size_t at = 0; at < held->sources.size() && lone.part == NO_PART; ++at)
    if (held->sources[at].shared == answer.terms) lone.part = at;
  return lone.part == NO_PART ? LoneAnswer() : lone;
}

// Whether no answer of the recipe read the original values, which a growth moves.
bool reads_no_originals(const BuildRecipe& recipe) {
  return std::none_of(
      recipe.answers.begin(), recipe.answers.end(),
      [](const std::shared_ptr<const BuildRecipe::Answer>& answer) { return answer->originals_read; });
}

// Of a lone answer beside items: neither its held terms nor its new ones reach the amplification.
bool stands_beside(const BuildRecipe& held, const BuildRecipe::Answer& was, const Terms& terms) {
  return held.snapshot->owned_equipment.empty() || (!on_amplification(*was.terms) && !on_amplification(terms));
}

// Whether the source's hooks beyond its modifiers give nothing: no luck
// terms, scales, carries, conversions, exchanges or tag contributions, nor
// read any progress for the last (which the build snapshot asks).
bool gives_terms_alone(const ContentDefinition& definition, const ModifierContext& context,
                       const Dict* rolled, const ContentInstance& written,
                       const std::shared_ptr<const BuildSnapshot>& build) {
  if (!definition.overrides_hooks_beyond_modifiers()) return true;
  Terms luck;
  Dict tag_reads;
  return !add_luck_terms(definition, context, rolled, luck) && scales_and_conversions_empty(definition, context) &&
         definition.tag_contributions(ContentContext(written, build, &tag_reads)).empty() &&
         tag_reads.empty();
}

// The recipe with the answer in place of the one at its place, and the
// kept walk pointing at it as a walk over it would; its reads, no longer
// the held ones grown at their end, take a new number. How many kept
// inputs a walk over them would find standing: those before the source's.
size_t take_answer(BuildRecipe& recipe, const LoneAnswer& lone,
                   std::shared_ptr<const BuildRecipe::Answer> fresh, const ContentInstance& written) {
  size_t standing = recipe.kept_inputs.size();
  const std::shared_ptr<const BuildRecipe::Answer> spent = std::move(recipe.answers[lone.answer]);
  recipe.sources[lone.part].shared = fresh->terms;
  if (recipe.reads_through.size() > lone.answer + 1) {
    Dict::Entry& entry = recipe.answer_reads.begin()[recipe.reads_through[lone.answer]];
    WF_CHECK(entry.first == Key(fresh->uid), "The held answer reads of %s stand elsewhere", fresh->uid.str());
    entry.second = fresh->read_progress;
    recipe.reads_number.renew();
  }
  for (size_t at = 0; at < recipe.kept_inputs.size(); ++at) {
    BuildRecipe::KeptInput& input = recipe.kept_inputs[at];
    if (input.unvouched != spent.get()) continue;
    input.unvouched = fresh.get();
    input.revision = written.revision.value();
    standing = std::min(standing, at);
  }
  for (Source& source : recipe.kept_sources)
    if (source.answered == spent.get()) {
      source.answered = fresh.get();
      source.shared = &fresh->terms;
    }
  recipe.answers[lone.answer] = std::move(fresh);
  return standing;
}

// Of the first count kept inputs, how many lead the input now with the same
// definitions, all a hook's reading of the level follows: a status no build
// reads may have left the list since the kept walk was taken.
size_t leading_kept(const BuildRecipe& recipe, const BuildSnapshot::Input& input, size_t count) {
  const size_t most = std::min({count, recipe.kept_inputs.size(), input.active_sources.size()});
  size_t at = 0;
  while (at < most && recipe.kept_inputs[at].definition == input.active_sources[at].definition) ++at;
  return at;
}

// Whether the actor's shared primary conversions and baked attributes are
// the held build's: a patched assembly keeps the conversions only then.
[[gnu::always_inline]] inline bool keeps_primary(const ActorState& actor, const ContentRegistry& registry,
                                                 const BuildRecipe& held) {
  const ActorDefinition* identity = actor.identity_definition(registry);
  static const StatMap NO_YIELDS;
  return PrimaryAttributes::shared_conversions(
             identity != nullptr ? identity->primary_attribute : Id(),
             identity != nullptr ? identity->attribute_attack_yields : NO_YIELDS) == held.primary &&
         actor.baked_attributes == held.baked;
}

// The luck the actor's hooks roll with: the rival fights with the luck its own run rolled.
const Dict& luck_values_of(const GameState& state, Id actor_id) {
  return actor_id == ENEMY && state.battle.rival_history.has_value() ? state.battle.rival_luck_values
                                                                      : state.luck_values;
}

// As a patched assembly changes the sheet when one source's list changed
// (the list it held dropped, where it held one): the recipe taken back,
// which must be the one held.
std::shared_ptr<BuildRecipe> patch_one_list(StatSheet& sheet, const BuildRecipe* held, Id actor_id, Id uid,
                                            const Terms& terms, bool held_a_list) {
  sheet.reopen_sources(true);
  sheet.keep_held_sources();
  if (held_a_list) sheet.drop_held_source(uid);
  sheet.set_source(uid, terms);
  sheet.rebuild_index();
  WF_CHECK(!GameState::verify_holdings || sheet.indexed_as_listed(), "A patched index differs from its lists");
  sheet.resolve_conditions();
  std::shared_ptr<BuildRecipe> recipe = sheet.take_recipe();
  WF_CHECK(recipe.get() == held, "The recipe taken from %s is not the one held", actor_id.str());
  return recipe;
}

// What one source's hooks answer on the build, asked alone: its terms,
// stamped, and what they read of its own progress (null: nothing). None
// where they read anything else or give anything but terms.
struct AskedAlone {
  Terms terms;
  Value read;
};
[[gnu::always_inline]] inline std::optional<AskedAlone> ask_alone(
    const GameState& state, const ActorState& actor, const ContentDefinition& definition,
    const ContentInstance& instance, const std::shared_ptr<const BuildSnapshot>& build,
    const Frozen<StatMap>& originals) {
  Dict reads, resource_reads;
  std::vector<ThresholdCheck> thresholds;
  bool originals_read = false;
  const ModifierContext context(instance, build, originals, actor.hp, actor.mp, actor.gold, build->level,
                                &resource_reads, &reads, &thresholds, &originals_read);
  AskedAlone asked{definition.modifiers(context), Value()};
  const Value* own = reads.find(instance.uid_key());
  if (asked.terms.empty() || reads.size() != (own != nullptr ? 1 : 0) || !resource_reads.empty() ||
      !thresholds.empty() || originals_read ||
      !gives_terms_alone(definition, context, rolled_values(luck_values_of(state, actor.id), definition.id),
                         instance, build))
    return std::nullopt;
  if (own != nullptr) asked.read = *own;
  asked.read.share();
  stamp_family(asked.terms, family_of(definition.kind));
  return asked;
}

// Whether the status, appended since the held build, is the one input
// after the kept walk's, which holds every earlier input as the held
// build's sources answered them, and adds no status category.
bool appended_after_walk(const BuildRecipe& held, const BuildSnapshot::Input& input,
                         const ContentInstance& status, uint64_t registry) {
  const std::vector<BuildSnapshot::Source>& active = input.active_sources;
  const std::vector<BuildRecipe::KeptInput>& walk = held.kept_inputs;
  if (held.kept_registry != registry || active.size() != walk.size() + 1 ||
      active.back().instance != &status || held.kept_categories != input.status_categories.size() ||
      held.kept_sources.size() != held.answers.size() || walk.back().sources_through != held.answers.size() ||
      walk.back().parts_through != held.sources.size())
    return false;
  return kept_walked(walk, active) == walk.size();
}

// Without a kept walk, whether the input is one no walk keeps (its first
// source is of a kind the walk stops at), each input before the status
// answered by the held answer in its place, the held lists theirs in order,
// and the status adds no category the held build lacks.
bool appended_unwalked(const BuildRecipe& held, const BuildSnapshot::Input& input, const ContentInstance& status,
                       const ContentRegistry& registry) {
  using Kind = ContentDefinition::Kind;
  const std::vector<BuildSnapshot::Source>& active = input.active_sources;
  if (!held.kept_inputs.empty() || active.size() < 2 || active.back().instance != &status) return false;
  const Kind first = active.front().definition->kind;
  if (first == Kind::STATUS || first == Kind::TALENT || first == Kind::EQUIPMENT) return false;
  // A category the held build lacks would move what its snapshot says of statuses.
  const std::vector<Id>& had = held.snapshot->status_categories;
  for (Id category : input.status_categories)
    if (std::find(had.begin(), had.end(), category) == had.end()) return false;
  size_t answer = 0, part = 0;
  for (const BuildSnapshot::Source& source : std::span(active).first(active.size() - 1)) {
    const ContentDefinition& definition = *source.definition;
    if (consumed_status(registry, definition)) continue;
    if (answer == held.answers.size()) return false;
    const BuildRecipe::Answer& was = *held.answers[answer++];
    const ContentInstance& instance = *source.instance;
    if (was.serial != instance.serial.value() || was.definition != &definition || was.accumulated ||
        !instance.accumulated.empty() || definition.affects_numerical_scale ||
        !progress_stands(was, progress_of(instance, definition, true), answer_reads(definition).declared))
      return false;
    if (was.terms->empty()) continue;
    if (part == held.sources.size() || held.sources[part].shared != was.terms) return false;
    ++part;
  }
  return answer == held.answers.size() && part == held.sources.size();
}

// The answer a whole assembly would make of the appended status's hooks,
// which read its progress alone.
std::shared_ptr<const BuildRecipe::Answer> appended_answer(const ContentInstance& status,
                                                           const ContentDefinition& definition,
                                                           AskedAlone&& asked, const BuildSnapshot& build) {
  return std::make_shared<const BuildRecipe::Answer>(BuildRecipe::Answer{
      status.serial.value(), status.uid_key(), &definition, progress_of(status, definition, true),
      std::move(asked.read), false, std::make_shared<const Terms>(std::move(asked.terms)), {}, {}, {},
      build.level, {}, {}, {}, false});
}

// The kept walk one input longer, as a walk over the appended status leaves it.
void extend_walk(BuildRecipe& recipe, const ContentInstance& status, const BuildSnapshot::Input& input,
                 const StatusList& effects) {
  const ContentDefinition& definition = *recipe.answers.back()->definition;
  // The kept sources point at their answers where these stand now.
  for (size_t at = 0; at + 1 < recipe.answers.size(); ++at) recipe.kept_sources[at].held = &recipe.answers[at];
  Source& source = recipe.kept_sources.emplace_back();
  source.instance = writable(&status);
  source.definition = &definition;
  source.family = family_of(definition.kind);
  source.answered = recipe.answers.back().get();
  source.held = &recipe.answers.back();
  source.shared = &recipe.answers.back()->terms;
  source.uid = source.answered->uid;
  source.known_same = true;
  source.held_list = true;
  source.part = recipe.sources.size() - 1;
  walk_input(recipe.kept_inputs, recipe.kept_hooked, recipe.kept_inputs.size(), status, definition,
             recipe.answers.size(), recipe.sources.size());
  recipe.kept_mark = effects.mark();
  recipe.kept_categories = input.status_categories.size();
}

// The recipe with the appended status's answer and list after the held
// ones, its reads noted after theirs and its kept walk, if any, one input
// longer, as a walk over the status leaves them.
void append_answer(BuildRecipe& recipe, std::shared_ptr<const BuildRecipe::Answer> answer,
                   const ContentInstance& status, const BuildSnapshot::Input& input, const StatusList& effects) {
  const size_t from = recipe.answers.size();
  recipe.sources.push_back({answer->uid, Terms(), answer->terms});
  recipe.answers.push_back(std::move(answer));
  recipe.last_serial = std::max(recipe.last_serial, status.serial.value());
  recipe.parts_serial = std::max(recipe.parts_serial, status.serial.value());
  // Reads noted for every held answer grow by the new one's; else all are noted anew.
  note_answer_reads(recipe, recipe.reads_through.size() == from + 1 ? from : 0);
  if (!recipe.kept_inputs.empty()) extend_walk(recipe, status, input, effects);
}

// Whether the held build answers the written instance by hooks that read
// none of what the write moved: a write that only the build snapshot's tag
// contributions read.
bool written_unread(const BuildRecipe& held, const ContentInstance& written) {
  const uint64_t serial = written.serial.value();
  if (!written.accumulated.empty() || serial > held.last_serial) return false;
  for (const std::shared_ptr<const BuildRecipe::Answer>& answer : held.answers) {
    if (answer->serial != serial) continue;
    const ContentDefinition& definition = *answer->definition;
    return definition.id == written.definition_id && !answer->accumulated &&
           progress_stands(*answer, progress_of(written, definition, true), answer_reads(definition).declared);
  }
  return false;
}

// Whether the kept walk holds every active source of the input as the held
// build answered it: an assembly then walks none but those it asks again.
// Past the kept inputs that stand as they were (stale, where an assembly
// cuts the walk first), each source's answer stands on its progress as a
// walk over it finds; after the walk may come statuses spent by rules,
// appended since unseen by the build, which make no source.
bool walk_covers(const BuildRecipe& held, const BuildSnapshot::Input& input, const ContentRegistry& registry,
                 size_t& stale) {
  const std::vector<BuildRecipe::KeptInput>& walk = held.kept_inputs;
  const std::vector<BuildSnapshot::Source>& active = input.active_sources;
  if (walk.empty() || held.kept_registry != registry.serial.value() || walk.size() > active.size() ||
      held.kept_sources.size() != held.answers.size() || walk.back().sources_through != held.answers.size() ||
      walk.back().parts_through != held.sources.size())
    return false;
  for (const BuildSnapshot::Source& after : from_on(active, walk.size()))
    if (!consumed_status(registry, *after.definition)) return false;
  stale = kept_walked(walk, active);
  for (size_t at = stale, made = stale != 0 ? walk[stale - 1].sources_through : 0; at < walk.size(); ++at) {
    const BuildRecipe::KeptInput& kept = walk[at];
    const ContentInstance& instance = *active[at].instance;
    if (kept.instance != &instance || kept.definition != active[at].definition) return false;
    if (kept.sources_through == made) continue;  // a spent status, which made none
    made = kept.sources_through;
    const BuildRecipe::Answer& answer = *held.answers[made - 1];
    if (answer.serial != instance.serial.value() || !instance.accumulated.empty() ||
        !progress_stands(answer, progress_of(instance, *kept.definition, true), kept.declared))
      return false;
  }
  return true;
}

// The kept walk over the spent statuses after it, as a walk over them leaves it.
void walk_spent(BuildRecipe& recipe, const BuildSnapshot::Input& input) {
  for (size_t at = recipe.kept_inputs.size(); at < input.active_sources.size(); ++at) {
    const BuildSnapshot::Source& spent = input.active_sources[at];
    walk_input(recipe.kept_inputs, recipe.kept_hooked, at, *spent.instance, *spent.definition,
               recipe.answers.size(), recipe.sources.size());
  }
}

// The build snapshot as an assembly over the kept walk makes it, the stale
// inputs on walked again, with the held build's item terms, which stand
// with its items; reads receives what its tag hooks read of progress.
std::shared_ptr<BuildSnapshot> made_over_walk(const BuildRecipe& held, const BuildSnapshot::Input& input,
                                              const ContentRegistry& registry, const StatusList& effects,
                                              size_t stale, Dict& reads) {
  BuildSnapshot::KnownHead known;
  known.sources = stale;
  const std::vector<uint32_t>& hooked = held.kept_hooked;
  known.hooked = std::span(hooked).first(static_cast<size_t>(
      std::lower_bound(hooked.begin(), hooked.end(), static_cast<uint32_t>(stale)) - hooked.begin()));
  if (stale == held.kept_inputs.size() &&
      kept_unwalked(held, held.kept_inputs, input.active_sources, effects, registry.serial.value()) != UNTOLD &&
      held.kept_categories <= input.status_categories.size()) {
    known.categories = held.kept_categories;
    known.distinct = held.kept_distinct;
  }
  std::shared_ptr<BuildSnapshot> build =
      BuildSnapshot::make(input, registry, &reads, &known, held.snapshot.get(), GameState::verify_holdings);
  build->equipment_terms = held.snapshot->equipment_terms;
  build->item_attribute_terms = held.snapshot->item_attribute_terms;
  return build;
}

// Whether the build reads as the held one but for its tag counts, which
// moved. The base counts stand with them, which the count of distinct tags
// reads unseen by any declared read.
bool tags_moved_alone(const BuildSnapshot& build, const BuildSnapshot& held) {
  return build.tag_counts != held.tag_counts && build.level == held.level &&
         build.quality_counts == held.quality_counts && build.loadout == held.loadout &&
         build.id_counts == held.id_counts &&
         (&build.base_tag_counts() == &held.base_tag_counts() || build.base_tag_counts() == held.base_tag_counts()) &&
         build.equipment == held.equipment && build.owned_equipment == held.owned_equipment &&
         build.status_categories == held.status_categories && build.body_actions == held.body_actions &&
         build.unbodied_action == held.unbodied_action &&
         same_bits(build.encounter_evasion, held.encounter_evasion) && build.body_level == held.body_level;
}

// The one held answer whose declared reads the build no longer gives, where
// it may be asked again alone: its input in the kept walk (where an assembly cuts
// the walk), its answer and its list among the held ones.
struct TagReader {
  size_t input = NO_PART;
  size_t answer = NO_PART;
  size_t part = NO_PART;
};

// Whether the reader's hooks give a list of terms of their own alone, read
// of nothing of its progress or the original values, and nothing beyond them.
bool reasked_alone(const BuildRecipe::Answer& answer, const Source& source) {
  return !answer.definition->affects_numerical_scale && !answer.accumulated && answer.read_progress.is_null() &&
         !answer.terms->empty() && answer.conversions.empty() && answer.exchanges.empty() &&
         !answer.originals_read && source.instance->accumulated.empty();
}

TagReader lone_tag_reader(const BuildRecipe& held, const BuildSnapshot& build) {
  TagReader reader;
  for (size_t at = 0, made = 0; at < held.kept_inputs.size(); ++at) {
    const BuildRecipe::KeptInput& input = held.kept_inputs[at];
    if (input.sources_through == made) continue;  // a spent status, which made none
    made = input.sources_through;
    if (input.declared == nullptr || declared_stand(*input.declared, *held.answers[made - 1], &build)) continue;
    if (reader.input != NO_PART) return {};
    reader = {at, made - 1, NO_PART};
  }
  if (reader.input == NO_PART || !reasked_alone(*held.answers[reader.answer], held.kept_sources[reader.answer]))
    return {};
  const std::shared_ptr<const Terms>& terms = held.answers[reader.answer]->terms;
  for (size_t at = 0; at < held.sources.size() && reader.part == NO_PART; ++at)
    if (held.sources[at].shared == terms) reader.part = at;
  return reader.part == NO_PART ? TagReader() : reader;
}

// The reader's answer as an assembly makes it again: its terms, and the tag
// counts it read. The rest it declares stands.
std::shared_ptr<const BuildRecipe::Answer> reasked_answer(const BuildRecipe::Answer& was,
                                                          const ContentInstance& instance,
                                                          const StatHookReads& declared, Terms&& terms,
                                                          const BuildSnapshot& build) {
  auto fresh = std::make_shared<BuildRecipe::Answer>(was);
  fresh->progress = progress_of(instance, *was.definition, true);
  fresh->terms = std::make_shared<const Terms>(std::move(terms));
  fresh->tag_values = tag_values(declared, build.context_tag_counts());
  return fresh;
}

// The recipe with the reader's fresh answer in its place, and the kept walk
// from the cut on as a walk over it leaves it (its inputs at their revisions
// now, the spent statuses after it walked), as an assembly that cuts it
// there (at the reader or before) makes it.
void take_reader(BuildRecipe& recipe, const TagReader& reader, std::shared_ptr<const BuildRecipe::Answer> fresh,
                 size_t cut, const BuildSnapshot::Input& input, const BuildSnapshot& build,
                 const StatusList& effects) {
  const BuildRecipe::Answer* spent = recipe.answers[reader.answer].get();
  recipe.sources[reader.part].shared = fresh->terms;
  for (BuildRecipe::KeptInput& kept : from_on(recipe.kept_inputs, cut)) {
    if (kept.unvouched == spent) kept.unvouched = fresh.get();
    kept.revision = kept.instance->revision.value();
  }
  Source& source = recipe.kept_sources[reader.answer];
  source.answered = fresh.get();
  source.shared = &fresh->terms;
  recipe.answers[reader.answer] = std::move(fresh);
  walk_spent(recipe, input);
  recipe.kept_mark = effects.mark();
  recipe.kept_categories = input.status_categories.size();
  recipe.kept_distinct = build.status_categories;
}

// The patched recipe finished on the sheet with the build. With the holdings
// verified, the sheet holds its lists, and the source patched in (named by
// `answered` in the message) left the amplification the items were amplified
// with, which a whole assembly that finds every list held takes for the items'.
void finish_patched(StatSheet& sheet, const std::shared_ptr<BuildRecipe>& recipe,
                    const std::shared_ptr<BuildSnapshot>& build, Id actor_id, const char* answered) {
  recipe->snapshot = build;
  if (GameState::verify_holdings) {
    check_lists_held(sheet, *recipe);
    WF_CHECK(build->owned_equipment.empty() || same_bits(sheet.value(EQUIPMENT_AMPLIFICATION), recipe->amplification),
             "A source of %s %s moved the amplification its items were amplified with", actor_id.str(), answered);
  }
  sheet.finish_build(recipe);
}

// The progress reads as an assembly leaves them after the snapshot's: every
// answer's merged in, in source order.
void replay_answer_reads(const BuildRecipe& recipe, Dict& reads) {
  ReadReplay replay(&reads, 0);
  for (const std::shared_ptr<const BuildRecipe::Answer>& answer : recipe.answers)
    if (!answer->read_progress.is_null()) replay.add(answer->uid, answer->read_progress);
}

}  // namespace

std::shared_ptr<BuildSnapshot> StatAssembler::relevel(const GameState& state, const ContentRegistry& registry,
                                                      const BuildSnapshot::Input& input,
                                                      const BuildSnapshot& last, Dict& reads) {
  const StatSheet& sheet = state.actor(input.actor_id).stats;
  const BuildRecipe* recipe = sheet.recipe() != nullptr ? sheet.recipe() : sheet.last_recipe();
  if (recipe == nullptr || recipe->snapshot.get() != &last) return nullptr;
  // Of the construction, only the tag hooks may read the level: the build
  // stands while they give what they gave.
  std::shared_ptr<BuildSnapshot> build = BuildSnapshot::make(input, registry, &reads, nullptr, &last);
  build->equipment_terms = last.equipment_terms;
  build->item_attribute_terms = last.item_attribute_terms;
  const int64_t level = build->level;
  build->level = last.level;
  const bool same = build->same_as(last);
  build->level = level;
  return same ? build : nullptr;
}

void StatAssembler::hold_build(const StatSheet& sheet, std::shared_ptr<const BuildSnapshot> build) {
  const BuildRecipe* recipe = sheet.recipe() != nullptr ? sheet.recipe() : sheet.last_recipe();
  WF_CHECK(recipe != nullptr, "A build kept on a sheet without a recipe");
  recipe->snapshot = std::move(build);
}

std::shared_ptr<BuildSnapshot> StatAssembler::rebuild(GameState& state, const ContentRegistry& registry,
                                                      const BuildSnapshot::Input& input,
                                                      const Tracking& tracking,
                                                      std::shared_ptr<BuildSnapshot> build) {
  const Id actor_id = input.actor_id;
  if (tracking.reads_head != nullptr) *tracking.reads_head = AnswerReadsHead();
  ActorState& actor = state.actor(actor_id);
  StatSheet& sheet = actor.stats;
  // The hooks run as always, but the sheet is refilled only once their results
  // differ from what the build it holds was made of. Until then every sheet
  // state this assembly would pass through equals the held build's at the
  // same point, so what the held build read of it (the equipment
  // amplification) is what this one would read.
  const BuildRecipe* held = sheet.recipe();
  // A sheet changed since (a growth, a reset of its values) is refilled in
  // full, but the answers of its last recipe say what sources answer
  // whatever the sheet holds: all but those that read the original values,
  // which may have moved.
  const BuildRecipe* answering = held != nullptr ? held : sheet.last_recipe();
  thread_local std::vector<Source> spare_sources;
  Scratch<Source> source_scratch(spare_sources);
  std::vector<Source>& sources = source_scratch.list();
  // Taken over from the recipe that answers, grown since or not.
  Kept standing =
      take_kept(answering, input, tracking.revisions_vouch, actor.effects, registry.serial.value(), sources);
  if (!build) {
    const BuildSnapshot::KnownHead known = known_head(answering, input, standing);
    build = BuildSnapshot::make(input, registry, tracking.progress_reads, &known,
                                answering != nullptr ? answering->snapshot.get() : nullptr,
                                GameState::verify_holdings);
  }
  if (standing.inputs != 0) {
    keep_answers(*answering, held == nullptr, *build, standing, sources);
    if (GameState::verify_holdings) check_kept(*answering, held == nullptr, input, *build, sources, standing);
  }
  const Frozen<StatMap> originals = held != nullptr ? held->originals : sheet.shared_originals();
  BuildRecipe made;
  made.originals = originals;

  auto modifier_context = [&](const ContentInstance& instance) {
    return ModifierContext(instance, build, originals, actor.hp, actor.mp, actor.gold, build->level,
                           tracking.resource_reads, tracking.progress_reads, tracking.threshold_checks,
                           tracking.growth_read);
  };

  double source_scale = 1.0;
  std::vector<Id> scale_exempt_stats;
  // Room grows as a list's would: the kept sources are not moved on every arrival.
  if (const size_t room = input.active_sources.size() - standing.inputs + standing.sources;
      room > sources.capacity())
    sources.reserve(std::max(room, 2 * sources.capacity()));
  for (size_t at = standing.inputs; at < input.active_sources.size(); ++at) {
    const BuildSnapshot::Source& active = input.active_sources[at];
    const ContentDefinition& definition = *active.definition;
    if (consumed_status(registry, definition)) continue;
    if (definition.affects_numerical_scale) {
      const ContentContext context(*active.instance, build, tracking.progress_reads);
      source_scale = Numeric::product(source_scale, definition.numerical_scale_factor(context));
      append(scale_exempt_stats, definition.scale_exempt_stats(context));
    }
    Source& source = sources.emplace_back();
    source.instance = writable(active.instance);
    source.definition = &definition;
    source.family = family_of(definition.kind);
  }
  auto by_order = [](const Source& a, const Source& b) { return a.instance->order < b.instance->order; };
  bool sorted = false;  // then out of the inputs' order, and none kept for the next assembly
  // The kept ones were in order, and stay so while what follows them is.
  if (!std::is_sorted(
          sources.begin() + static_cast<std::ptrdiff_t>(standing.sources - (standing.sources != 0)),
          sources.end(), by_order)) {
    // Moved, they are walked as new.
    for (size_t i = 0; i < standing.sources; ++i) {
      Source fresh;
      fresh.instance = sources[i].instance;
      fresh.definition = sources[i].definition;
      fresh.family = sources[i].family;
      sources[i] = std::move(fresh);
    }
    standing = Kept();
    std::stable_sort(sources.begin(), sources.end(), by_order);
    sorted = true;
  }

  const Dict& luck_values = luck_values_of(state, actor_id);

  // A context never changes and nothing changes the run during an assembly,
  // so each source's context serves all of its passes. A source answered
  // from the held build needs none. The progress reads of the sources whose
  // hooks read only their progress are told apart, to be kept with their answers.
  Dict own_reads;
  thread_local std::vector<ModifierContext> spare_contexts;
  Scratch<ModifierContext> context_scratch(spare_contexts);
  std::vector<ModifierContext>& contexts = context_scratch.list();
  contexts.reserve(sources.size());
  size_t answer_from = standing.sources;
  size_t replayed = standing.sources;  // the answers' progress reads to replay, and the own reads after them
  // Whose reads of the originals are told apart.
  bool declared_sources =
      std::any_of(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(standing.sources),
                  [](const Source& source) { return source.originals_read; });
  for (Source& source : from_on(sources, standing.sources)) {
    // Asked only of the sources it may answer: most that read more are many.
    const AnswerReads answers = answer_reads(*source.definition);
    const bool may_answer = answers.answerable;
    source.held = may_answer ? held_answer(answering, source, answers.declared, answer_from,
                                           tracking.revisions_vouch, build.get())
                             : nullptr;
    if (source.held != nullptr && held == nullptr && (*source.held)->originals_read) source.held = nullptr;
    source.answered = source.held != nullptr ? source.held->get() : nullptr;
    if (source.answered) {
      source.uid = source.answered->uid;
      replayed += source.answered->read_progress.is_null() ? 0 : 1;
      source.originals_read = source.answered->originals_read;
      declared_sources = declared_sources || source.originals_read;
      continue;
    }
    Dict* reads = tracking.progress_reads != nullptr && may_answer ? &own_reads : tracking.progress_reads;
    replayed += reads == &own_reads ? 1 : 0;
    // A declared reader's read of the originals is kept with its answer.
    const bool declared = answers.declared != nullptr;
    declared_sources = declared_sources || declared;
    source.context = contexts.size();
    contexts.emplace_back(*source.instance, build, originals, actor.hp, actor.mp, actor.gold, build->level,
                          tracking.resource_reads, reads, tracking.threshold_checks,
                          declared ? &source.originals_read : tracking.growth_read);
  }

  const size_t head_entries =
      take_head_reads(held, standing.sources, tracking.progress_reads, tracking.head_reads);
  // Room for them at once, instead of growth step by step while they are
  // added; as much as growth would leave, for the reads that follow them.
  // Those the reads begin with are in.
  if (Dict* reads = tracking.progress_reads; reads != nullptr) {
    const size_t room = reads->entries().capacity();
    const size_t wanted = reads->size() + replayed - std::min(replayed, head_entries);
    if (wanted > room) reads->reserve(std::max(wanted, 2 * room));
  }
  ReadReplay replay(tracking.progress_reads, head_entries);
  std::vector<EquipmentScale> scales;
  std::vector<UnequippedCarry> carries;
  std::vector<std::pair<size_t, AttributeConversion>> early;
  if (tracking.progress_reads != nullptr)
    replay.add_answered(answering, sources, standing.sources, head_entries, tracking.reads_head);
  for (size_t i = standing.sources; i < sources.size(); ++i) {
    Source& source = sources[i];
    const ContentDefinition& definition = *source.definition;
    stamp_family(source.instance->accumulated, source.family);
    if (const BuildRecipe::Answer* answer = source.answered) {
      if (GameState::verify_holdings)
        check_answer(
            *answer, source,
            ModifierContext(*source.instance, build, originals, actor.hp, actor.mp, actor.gold, build->level),
            rolled_values(luck_values, definition.id), sheet);
      source.known_same = !answer->accumulated && source.instance->accumulated.empty();
      if (source.instance->accumulated.empty()) {
        source.shared = &answer->terms;
      } else {
        source.terms = *answer->terms;
        append(source.terms, source.instance->accumulated);
      }
      if (!answer->read_progress.is_null() && tracking.progress_reads != nullptr)
        replay.add(answer->uid, answer->read_progress);
      continue;
    }
    const ModifierContext& context = contexts[source.context];
    source.terms = definition.modifiers(context);
    // The hooks it does not override give nothing: a plain source, unasked.
    const bool beyond = definition.overrides_hooks_beyond_modifiers();
    const bool luck = beyond && add_luck_terms(definition, context, rolled_values(luck_values, definition.id),
                                               source.terms);
    append(source.terms, source.instance->accumulated);
    stamp_family(source.terms, source.family);
    source.plain = !luck;
    if (!beyond) {
      if (GameState::verify_holdings)
        check_modifiers_alone(definition, ModifierContext(*source.instance, build, originals, actor.hp,
                                                          actor.mp, actor.gold, build->level));
      continue;
    }
    const size_t held_scales = scales.size(), held_carries = carries.size(), held_early = early.size();
    append(scales, definition.equipment_scales(context));
    append(carries, definition.unequipped_carries(context));
    for (AttributeConversion& conversion : definition.early_conversions(context))
      early.emplace_back(i, std::move(conversion));
    source.plain =
        !luck && scales.size() == held_scales && carries.size() == held_carries && early.size() == held_early;
  }

  const HeldPrefix prefix = held_prefix(sources, held, standing);

  // Baked attributes were copied as final values and take no yields.
  const ActorDefinition* identity = actor.identity_definition(registry);
  const Id primary = identity != nullptr ? identity->primary_attribute : Id();
  static const StatMap NO_YIELDS;
  const StatMap& attack_yields = identity != nullptr ? identity->attribute_attack_yields : NO_YIELDS;
  // Without attack yields the list is one of a fixed few, kept by the primary
  // attribute, so an unchanged one compares equal to the held one.
  made.primary = PrimaryAttributes::shared_conversions(primary, attack_yields);

  // Whether the sheet is being refilled; once it is, each step below goes
  // straight to the sheet. Conversions made anew are never known to compute
  // the same, so a build with any is refilled and leaves no recipe.
  bool refilled = false;
  bool items_done = false;
  bool primary_done = false;
  // Whether the sheet, holding the held build, keeps the lists of the sources
  // whose terms are unchanged: only when some source's list really changes,
  // so that a build that comes out as the held one is still found the same.
  bool patch = false;
  // Whether a patched sheet keeps the held build's conversions, the shared
  // ones it would add again: a held build that is not late has no others.
  bool conversions_kept = false;
  // Whether those are a late build's, its late ones among them, which no source adds again.
  bool late_kept = false;
  std::vector<uint8_t> kept_parts;  // of the held build's sources, those whose lists stay
  // The recipe whose lists the sheet holds, to be patched: the held one, or
  // that of a build the sheet holds the lists of on other persisted values.
  const BuildRecipe* listed_by = held;
  // Whether a patched sheet keeps the held lists of the items still owned,
  // each until its own list is found to differ.
  bool items_kept = false;
  auto fill_sources = [&] {
    if (patch) {
      items_kept = late_kept ? item_lists_keep(*listed_by, input, sources)
                             : items_keep(*listed_by, input, sources, conversions_kept);
      // Every held list stays but those of the held uids that no source
      // kept: gone, changed, or an item's (which its own list replaces,
      // unless kept).
      // The kept sources' stay.
      sheet.reopen_sources(conversions_kept);
      sheet.keep_held_sources();
      for (size_t at = standing.parts; at < listed_by->sources.size(); ++at)
        if (!kept_parts[at]) sheet.drop_held_source(listed_by->sources[at].uid);
      size_t owned_from = 0;
      for (const BuildRecipe::Part& item : listed_by->items)
        if (!(items_kept ? owned_item(*build, item.uid, owned_from)
                         : kept_part(*listed_by, kept_parts, item.uid, standing.parts)))
          sheet.drop_held_source(item.uid);
    } else {
      sheet.reset_sources();
    }
    // The persisted numerical scale stays: only the sources' part is rebuilt.
    sheet.source_scale = source_scale;
    sheet.scale_exempt_stats = scale_exempt_stats;
    // An empty list reads as no list: the sheet was just emptied. A patched
    // sheet holds the kept sources' lists.
    for (Source& source : from_on(sources, patch ? standing.sources : 0)) {
      const Terms& list = source.list();
      if (list.empty()) continue;
      if (patch && source.held_list) continue;
      sheet.set_source(uid_of(source), list);
    }
    for (auto& [at, conversion] : early)
      sheet.add_conversion(sources[at].instance->uid, sources[at].family, std::move(conversion));
    sheet.rebuild_index();
    WF_CHECK(!GameState::verify_holdings || sheet.indexed_as_listed(),
             "A patched index differs from its lists");
    // Early conversions become plain terms that everything after them reads,
    // equipment amplification among them.
    if (!early.empty()) {
      sheet.resolve_conditions();
      for (Source& source : sources) append(source.terms, sheet.conversion_terms(source.instance->uid));
      sheet.clear_conversions();
      for (const Source& source : sources)
        if (!source.terms.empty()) sheet.set_source(source.instance->uid, source.terms);
      sheet.rebuild_index();
    }
  };
  auto fill_items = [&] {
    bool set = false;
    for (const BuildRecipe::Part& item : made.items) {
      if (items_kept && held_item_list(*listed_by, item)) {
        WF_CHECK(!GameState::verify_holdings || holds_list(sheet, item),
                 "A kept item list differs from the one set: %s", item.uid.str());
        continue;
      }
      sheet.set_source(item.uid, item.list());
      set = true;
    }
    // Kept whole, the item lists were indexed with the sources'.
    if (set) sheet.rebuild_index();
  };
  auto fill_primary = [&] {
    if (!conversions_kept) sheet.add_conversions(*made.primary, actor.baked_attributes);
  };
  // Brings the sheet to where the assembly stands.
  auto refill = [&] {
    if (refilled) return;
    refilled = true;
    fill_sources();
    if (items_done) fill_items();
    if (primary_done) fill_primary();
  };

  const bool same_scales = early.empty() && same_bits(source_scale, sheet.source_scale) &&
                           scale_exempt_stats == sheet.scale_exempt_stats;
  if (held == nullptr && same_scales && answering != nullptr && sheet.lists_as_finished()) {
    // Grown since (or its values reset), the sheet still holds the lists of
    // the last build: those that stand are kept, with the reads the growths
    // left standing.
    listed_by = answering;
    if (GameState::verify_holdings) check_lists_held(sheet, *listed_by);
    checked_held_lists(sources, listed_by->sources, kept_parts, prefix, standing, listed_by->parts_serial);
    patch = true;
    late_kept = conversions_kept =
        late_conversions_stand(sheet, *listed_by, made, standing, sources, actor.baked_attributes);
    refill();
  } else if (held == nullptr || !same_scales) {
    refill();
  } else if (held->late) {
    // Its late conversions are made anew, so it never comes out as the held
    // build: the sheet is patched, and carries the held reads of the targets
    // that neither the changed lists nor the new conversions reach. While
    // they are the very ones it holds, it keeps them.
    checked_held_lists(sources, held->sources, kept_parts, prefix, standing, held->parts_serial);
    patch = true;
    late_kept = conversions_kept =
        late_conversions_stand(sheet, *held, made, standing, sources, actor.baked_attributes);
    refill();
  } else if (!checked_held_lists(sources, held->sources, kept_parts, prefix, standing, held->parts_serial)) {
    patch = refiled(sources, held->sources, standing);
    conversions_kept = patch && made.primary == held->primary && actor.baked_attributes == held->baked;
    refill();
  }

  // The index holds no equipment terms while the items are amplified, so no
  // item's amplification feeds another's and all read the same amplification.
  // A held build without items read none.
  if (!build->owned_equipment.empty()) {
    if (!refilled && held->items.empty()) refill();
    made.amplification = refilled ? sheet.value(EQUIPMENT_AMPLIFICATION) : held->amplification;
    made.amplification_alone =
        refilled ? sheet.reads_only_itself(EQUIPMENT_AMPLIFICATION) : held->amplification_alone;
  }
  // One entry per item, placed once.
  build->item_attribute_terms.reserve(build->item_attribute_terms.size() + build->owned_equipment.size());
  build->equipment_terms.reserve(build->equipment_terms.size() + build->owned_equipment.size());
  made.items.reserve(build->owned_equipment.size());
  if (scales.empty()) made.item_answers.reserve(build->owned_equipment.size());
  size_t item_from = 0;
  const bool items_stand =
      held_items_stand(answering, made, *build, input, sources, standing, scales, carries, registry);
  if (items_stand && !GameState::verify_holdings) take_held_items(*answering, made, *build);
  for (const BuildSnapshot::EquipmentEntry& item : items_stand && !GameState::verify_holdings
                                                       ? std::span<const BuildSnapshot::EquipmentEntry>()
                                                       : std::span(build->owned_equipment)) {
    const ContentInstance* instance = item_instance(input, item.uid.str(), item_from);
    WF_CHECK(instance != nullptr, "Missing equipment instance: %s", item.uid.str());
    const auto* definition = registry.find_as<EquipmentDefinition>(item.id);
    WF_CHECK(definition != nullptr, "Missing equipment definition: %s", item.id.str());
    std::shared_ptr<const BuildRecipe::ItemAnswer> answer =
        item_answer(answering, made, item, *instance, *definition, scales, carries, sheet.rules(),
                    [&] { return modifier_context(*instance); });
    build->item_attribute_terms.emplace_back(answer->uid, answer->amplified);
    if (item.equipped) build->equipment_terms.emplace_back(answer->uid, answer->counted);
    // An item that is a source too lists its own terms first.
    const Source* source = source_of(sources, *instance, standing.sources);
    if (source != nullptr && !source->list().empty()) {
      made.items_listed = true;
      Terms terms = source->list();
      append(terms, *answer->counted);
      made.items_amplify = made.items_amplify || on_amplification(terms);
      made.items.push_back({answer->uid, std::move(terms), nullptr});
    } else {
      made.items_amplify = made.items_amplify || answer->counted_amplifies;
      made.items.push_back({answer->uid, Terms(), answer->counted});
    }
    if (scales.empty()) made.item_answers.push_back(std::move(answer));
  }
  if (items_stand && GameState::verify_holdings) check_held_items(*answering, made);
  items_done = true;
  if (refilled)
    fill_items();
  else if (!same_parts(made.items, held->items))
    refill();

  primary_done = true;
  if (refilled)
    fill_primary();
  else if (made.primary != held->primary || actor.baked_attributes != held->baked)
    refill();

  bool late = false;
  // A late conversion is evaluated where it is read, from the values then;
  // only its condition is decided here, once, from the values of its inputs.
  std::vector<Id> condition_inputs;
  std::vector<std::pair<AttributeConversion, bool>> decided;
  bool late_condition = false;
  for_beyond(standing, sources, [&](Source& source) {
    // An answered source's (every kept one's) are held, none of them conditional.
    if (const BuildRecipe::Answer* answer = source.answered) {
      if (!answer->conversions.empty()) {
        refill();
        if (!late_kept) add_late(sheet, answer->conversions, conversions_kept);
        late = true;
      }
      return;
    }
    if (!source.definition->overrides_hooks_beyond_modifiers()) return;
    // Those of a source that may answer are kept with its answer, while none is conditional.
    const bool kept = source.plain && answerable(*source.definition) && tracking.progress_reads != nullptr;
    for (AttributeConversion& conversion : source.definition->conversions(contexts[source.context])) {
      refill();
      late = true;
      if (!conversion.condition) {
        add_late(sheet, source, std::move(conversion), kept, conversions_kept);
        continue;
      }
      source.plain = false;
      late_condition = true;
      condition_inputs.insert(condition_inputs.end(), conversion.condition_inputs.begin(),
                              conversion.condition_inputs.end());
      // Kept only for checks through growth.
      if (tracking.growth_read != nullptr && tracking.growth_conditions != nullptr)
        decided.emplace_back(conversion, false);
      sheet.add_conversion(uid_of(source), source.family, std::move(conversion));
    }
  });
  if (refilled) {
    // Decided in the order they were added, before any is let in.
    const std::vector<uint8_t> held = sheet.resolve_conditions();
    WF_CHECK(decided.empty() || held.size() == decided.size(), "The sheet decided %zu conditions of %zu",
             held.size(), decided.size());
    for (size_t i = 0; i < decided.size(); ++i) decided[i].second = held[i] != 0;
  }

  // Exchanges read final values, so each sees everything before it.
  for_beyond(standing, sources, [&](Source& source) {
    // An answered source's are read where they are held.
    if (!source.answered && source.definition->overrides_hooks_beyond_modifiers())
      source.exchanges = source.definition->attribute_exchanges(contexts[source.context]);
    for (const AttributeExchange& exchange :
         source.answered ? source.answered->exchanges : source.exchanges) {
      if (refilled) sheet.exchange_attributes(exchange);
      made.exchanges.push_back(exchange);
    }
  });
  for (const auto& [uid, read] : own_reads) replay.add(uid, read);
  if (!refilled && !same_exchanges(made.exchanges, held->exchanges)) {
    // Only the shared conversions are read here, which read nothing else.
    refill();
    for (const AttributeExchange& exchange : made.exchanges) sheet.exchange_attributes(exchange);
  }
  // Early conversions, conditions and exchanges are read from computed
  // values once, here: any growth has the build assembled again. The
  // amplification, read before anything converts onto it, follows only its
  // own growth.
  const bool amplified = !build->owned_equipment.empty();
  if (tracking.growth_read && declared_sources &&
      std::any_of(sources.begin(), sources.end(), [](const Source& source) { return source.originals_read; }))
    *tracking.growth_read = true;
  if (tracking.growth_read) {
    if (!early.empty() || !made.exchanges.empty() ||
        ((late_condition || amplified) && tracking.growth_stats == nullptr) ||
        (late_condition && tracking.growth_conditions == nullptr) || (amplified && !made.amplification_alone)) {
      *tracking.growth_read = true;
    } else {
      if (amplified) tracking.growth_stats->push_back(EQUIPMENT_AMPLIFICATION);
      record_conditions(sheet, std::move(decided), condition_inputs, tracking);
    }
  }
  // The kept inputs are the very ones walked before, with the same definitions.
  size_t level_free = answering != nullptr ? std::min(answering->kept_level_free, standing.inputs) : 0;
  if (tracking.level_read != nullptr)
    *tracking.level_read = assembly_reads_level(registry, input, *build, level_free);
  else
    level_free = 0;
  // Unrefilled, the sheet holds this very build already.
  if (refilled) {
    std::shared_ptr<BuildRecipe> recipe;
    if (early.empty()) {
      const std::shared_ptr<BuildRecipe> spent = sheet.take_recipe();
      // Grown since, the recipe's answers that read the original values are
      // none of the sources', which hold the others.
      BuildRecipe* taken = spent.get() == answering && answering != nullptr ? spent.get() : nullptr;
      // Walked over, the kept sources point at their held answers where
      // they stand now.
      if (taken == nullptr || tracking.progress_reads == nullptr)
        for (size_t i = 0; i < standing.sources; ++i) sources[i].held = &answering->answers[i];
      add_sources(made, sources, tracking.progress_reads != nullptr ? &own_reads : nullptr,
                  tracking.revisions_vouch, taken, prefix, *build);
      made.baked = actor.baked_attributes;
      made.late = late;
      made.snapshot = build;
      recipe = std::make_shared<BuildRecipe>(std::move(made));
      if (tracking.revisions_vouch && tracking.progress_reads != nullptr && !sorted) {
        keep_walk(*recipe, true, input, *build, actor.effects, registry.serial.value(), standing, sources);
        recipe->kept_level_free = level_free;
      }
    }
    sheet.finish_build(std::move(recipe));
  } else {
    if (held != nullptr) held->snapshot = build;
    if (tracking.revisions_vouch && tracking.progress_reads != nullptr && !sorted) {
      keep_walk(*held, false, input, *build, actor.effects, registry.serial.value(), standing, sources);
      held->kept_level_free = level_free;
    }
  }
  return build;
}

std::vector<ValueModifier> StatAssembler::item_terms(const EquipmentDefinition& definition,
                                                     const ContentInstance& instance,
                                                     const ModifierContext& context, const StatSheet& sheet,
                                                     const std::vector<EquipmentScale>& scales) {
  return amplified_terms(definition, instance, context, sheet.rules(), sheet.value(EQUIPMENT_AMPLIFICATION),
                         scales);
}

namespace {

// The recipe a source asked again alone starts from: the sheet's own or,
// grown since, the grown one where nothing of the build read the original
// values (as a whole assembly, it then answers all but what read them: only
// the originals move). Whether it grew comes beside it.
struct HeldOrGrown {
  const BuildRecipe* recipe;
  bool grown;
};

HeldOrGrown held_or_grown(const StatSheet& sheet, bool originals_unread) {
  const BuildRecipe* held = sheet.recipe();
  if (held != nullptr || !originals_unread) return {held, false};
  const BuildRecipe* grown = sheet.grown_recipe();
  if (grown != nullptr && reads_no_originals(*grown)) return {grown, true};
  return {nullptr, false};
}

}  // namespace

std::shared_ptr<BuildSnapshot> StatAssembler::reanswer(
    GameState& state, const ContentRegistry& registry, Id actor_id,
    const std::function<const BuildSnapshot::Input&()>& input, const ContentInstance& written,
    const Value& kept_read, Value& read, bool* level_read, bool originals_unread) {
  ActorState& actor = state.actor(actor_id);
  StatSheet& sheet = actor.stats;
  const auto [held, grown] = held_or_grown(sheet, originals_unread);
  const LoneAnswer lone = lone_answer(sheet, held, written, kept_read);
  if (lone.answer == NO_PART) return nullptr;
  if (!keeps_primary(actor, registry, *held)) return nullptr;
  const BuildRecipe::Answer& was = *held->answers[lone.answer];
  const ContentDefinition& definition = *was.definition;
  // Nothing it is made of moved: the held build, made again.
  auto build = std::make_shared<BuildSnapshot>(*held->snapshot);
  const Frozen<StatMap> originals = grown ? sheet.shared_originals() : held->originals;
  std::optional<AskedAlone> asked = ask_alone(state, actor, definition, written, build, originals);
  if (!asked || asked->read.is_null() || !stands_beside(*held, was, asked->terms)) return nullptr;
  read = asked->read;
  auto fresh = std::make_shared<BuildRecipe::Answer>(was);
  fresh->progress = progress_of(written, definition, true);
  fresh->read_progress = read;
  fresh->terms = std::make_shared<const Terms>(std::move(asked->terms));
  fresh->level = build->level;
  const std::shared_ptr<BuildRecipe> recipe = patch_one_list(sheet, held, actor_id, was.uid, *fresh->terms, true);
  const size_t standing = take_answer(*recipe, lone, std::move(fresh), written);
  // Whether the build reads the level, and which leading inputs do not, is
  // told by the sources' definitions alone, which stand: as they were. The
  // verified mode finds them from the kept inputs that still lead the input,
  // as an assembly does: a status no build reads may have left it since.
  if (level_read == nullptr) {
    recipe->kept_level_free = 0;
  } else if (GameState::verify_holdings) {
    const BuildSnapshot::Input& now = input();
    size_t level_free = leading_kept(*recipe, now, std::min(recipe->kept_level_free, standing));
    WF_CHECK(assembly_reads_level(registry, now, *build, level_free) == *level_read,
             "The level reads of %s with %s asked again alone differ from its sources'", actor_id.str(),
             written.uid);
    recipe->kept_level_free = level_free;
  }
  recipe->snapshot = build;
  recipe->originals = originals;
  if (GameState::verify_holdings) {
    check_lists_held(sheet, *recipe);
    WF_CHECK(same_bits(recipe->originals.get(), sheet.originals()),
             "The originals kept with %s asked again alone are not the sheet's", written.uid);
    // A whole assembly that finds every list held takes the held amplification for the items'.
    WF_CHECK(build->owned_equipment.empty() ||
                 same_bits(sheet.value(EQUIPMENT_AMPLIFICATION), recipe->amplification),
             "A source of %s asked again alone moved the amplification its items were amplified with",
             actor_id.str());
  }
  sheet.finish_build(recipe);
  return build;
}

std::shared_ptr<BuildSnapshot> StatAssembler::answer_appended(
    GameState& state, const ContentRegistry& registry, Id actor_id,
    const std::function<const BuildSnapshot::Input&()>& walked, const ContentInstance& status, Value& read,
    bool* level_read) {
  ActorState& actor = state.actor(actor_id);
  StatSheet& sheet = actor.stats;
  const BuildRecipe* held = sheet.recipe();
  const ContentDefinition* definition = registry.find(status.definition_id);
  // A new source after every held one, answered by its progress alone.
  if (!answers_alone(sheet, held) || definition == nullptr ||
      definition->kind != ContentDefinition::Kind::STATUS || !definition->stat_hooks_read_only_progress() ||
      definition->affects_numerical_scale || consumed_status(registry, *definition) ||
      !status.accumulated.empty() || status.serial.value() <= std::max(held->last_serial, held->parts_serial))
    return nullptr;
  const BuildSnapshot::Input& input = walked();
  if (!(held->kept_inputs.empty() ? appended_unwalked(*held, input, status, registry)
                                   : appended_after_walk(*held, input, status, registry.serial.value())) ||
      !keeps_primary(actor, registry, *held))
    return nullptr;
  // No category and no hook beyond its terms: the snapshot is the held one's, made again.
  auto build = std::make_shared<BuildSnapshot>(*held->snapshot);
  std::optional<AskedAlone> asked = ask_alone(state, actor, *definition, status, build, held->originals);
  if (!asked || (!build->owned_equipment.empty() && on_amplification(asked->terms))) return nullptr;
  read = asked->read;
  std::shared_ptr<const BuildRecipe::Answer> answer = appended_answer(status, *definition, std::move(*asked), *build);
  const std::shared_ptr<BuildRecipe> recipe =
      patch_one_list(sheet, held, actor_id, answer->uid, *answer->terms, false);
  append_answer(*recipe, std::move(answer), status, input, actor.effects);
  // The inputs the kept walk held before the status read the level as then; the status is asked anew.
  const size_t walked_before = recipe->kept_inputs.empty() ? 0 : recipe->kept_inputs.size() - 1;
  size_t level_free = std::min(recipe->kept_level_free, walked_before);
  const bool reads_level = assembly_reads_level(registry, input, *build, level_free);
  if (level_read != nullptr) *level_read = reads_level;
  recipe->kept_level_free = level_read != nullptr ? level_free : 0;
  finish_patched(sheet, recipe, build, actor_id, "appended alone");
  return build;
}

std::shared_ptr<BuildSnapshot> StatAssembler::reanswer_tag_reader(
    GameState& state, const ContentRegistry& registry, Id actor_id,
    const std::function<const BuildSnapshot::Input&()>& input, const ContentInstance& written, Dict& reads,
    bool* level_read, bool originals_unread) {
  ActorState& actor = state.actor(actor_id);
  StatSheet& sheet = actor.stats;
  const auto [held, grown] = held_or_grown(sheet, originals_unread);
  if (!answers_alone(sheet, held) || !written_unread(*held, written) || !keeps_primary(actor, registry, *held))
    return nullptr;
  const BuildSnapshot::Input& now = input();
  size_t stale = 0;
  if (!walk_covers(*held, now, registry, stale)) return nullptr;
  std::shared_ptr<BuildSnapshot> build = made_over_walk(*held, now, registry, actor.effects, stale, reads);
  // Reads of none, the assembly would begin its reads with the held answers'.
  if (reads.empty() || !tags_moved_alone(*build, *held->snapshot)) return nullptr;
  const TagReader reader = lone_tag_reader(*held, *build);
  if (reader.part == NO_PART) return nullptr;
  const BuildRecipe::Answer& was = *held->answers[reader.answer];
  const ContentInstance& instance = *held->kept_sources[reader.answer].instance;
  const Frozen<StatMap> originals = grown ? sheet.shared_originals() : held->originals;
  std::optional<AskedAlone> asked = ask_alone(state, actor, *was.definition, instance, build, originals);
  if (!asked || !asked->read.is_null() || !stands_beside(*held, was, asked->terms)) return nullptr;
  std::shared_ptr<const BuildRecipe::Answer> fresh =
      reasked_answer(was, instance, *held->kept_inputs[reader.input].declared, std::move(asked->terms), *build);
  const std::shared_ptr<BuildRecipe> recipe = patch_one_list(sheet, held, actor_id, was.uid, *fresh->terms, true);
  const size_t cut = std::min(stale, reader.input);
  take_reader(*recipe, reader, std::move(fresh), cut, now, *build, actor.effects);
  replay_answer_reads(*recipe, reads);
  // The inputs before the cut read the level as they did; those from it on are asked anew.
  recipe->kept_level_free = level_read != nullptr ? std::min(recipe->kept_level_free, cut) : 0;
  WF_CHECK(level_read == nullptr || !GameState::verify_holdings ||
               assembly_reads_level(registry, now, *build, recipe->kept_level_free) == *level_read,
           "The level reads of %s with its tag counts moved differ from its sources'", actor_id.str());
  recipe->originals = originals;
  WF_CHECK(!GameState::verify_holdings || same_bits(originals.get(), sheet.originals()),
           "The originals kept with the tag counts of %s moved are not the sheet's", actor_id.str());
  finish_patched(sheet, recipe, build, actor_id, "asked again for its tag counts");
  return build;
}

StatAssembler::Reanswered StatAssembler::reanswered(const StatSheet& sheet) {
  Reanswered made;
  made.generation = sheet.generation();
  const BuildRecipe* recipe = sheet.recipe();
  made.recipe = recipe;
  if (recipe == nullptr) return made;
  made.late = recipe->late;
  if (made.late) {
    made.values = sheet.snapshot();
    return made;
  }
  std::vector<uintptr_t>& kept = made.kept;
  auto word = [&kept](const void* pointer) { kept.push_back(reinterpret_cast<uintptr_t>(pointer)); };
  for (const BuildRecipe::KeptInput& input : recipe->kept_inputs) {
    word(input.instance);
    word(input.definition);
    word(input.unvouched);
    word(input.declared);
    kept.insert(kept.end(),
                {static_cast<uintptr_t>(input.revision), input.sources_through, input.parts_through});
  }
  for (const Source& source : recipe->kept_sources) {
    word(source.answered);
    word(source.shared);
    word(source.held);
    kept.insert(kept.end(), {source.part, source.held_list, source.known_same});
  }
  for (const auto& answer : recipe->answers) word(answer.get());
  for (const BuildRecipe::Part& part : recipe->sources) word(part.shared.get());
  kept.insert(kept.end(), recipe->kept_hooked.begin(), recipe->kept_hooked.end());
  kept.insert(kept.end(), recipe->kept_beyond.begin(), recipe->kept_beyond.end());
  kept.insert(kept.end(), {recipe->kept_level_free, recipe->kept_categories, recipe->answer_reads.size()});
  return made;
}

}  // namespace wf
