/*
 * Keeps the run's history and carries it to and from a record. write alone sets the record's
 * layout, and to_record runs it through a ValueBuilder; from_record is the strict way back. The
 * sets are dictionaries with the value true, so a lookup needs just the key. A new field belongs
 * in write, from_record, add_to and the same_bits pair together, or records, fingerprints and
 * comparisons will disagree.
 */
#include "run/run_history.h"

#include <cstdlib>

#include "model/values/numeric.h"
#include "platform/fingerprint.h"
#include "platform/printf_format.h"
#include "platform/record.h"
#include "platform/value_builder.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

// The keys of a stored map, each with the value true whatever was stored.
bool read_flags(const Dict& stored, Dict& out) {
  Dict flags;
  for (const auto& [key, value] : stored) {
    // A key that is not text fails the whole map, and out keeps its old content because it is
    // assigned after the loop.
    if (!key.is_string()) return false;
    flags.set(key, true);
  }
  out = std::move(flags);
  return true;
}

}  // namespace

Value RunHistory::to_record() const {
  ValueBuilder out;
  write(out);
  return out.take();
}

template <class Out>
void RunHistory::write(Out& out) const {
  // The size is announced before the fields and must match them: 7, or 8 when there are rival
  // purchases.
  out.dict(7 + !rival_purchases.empty());
  out.list("visited_locations", visited_locations);
  out.list("milestones", milestones);
  out.field("selected_talents", written_talents_.of(selected_talents));
  out.field("purchase_spent", purchase_spent);
  out.field("quality_firsts", quality_firsts);
  out.field("acquisitions", written_acquisitions_.of(acquisitions));
  out.field("claimed_rewards", claimed_rewards);
  if (!rival_purchases.empty()) out.field("rival_purchases", rival_purchases);
  out.end();
}

// The template's body is in this file, so an output type used elsewhere needs its own line here to
// link.
template void RunHistory::write(ValueWriter&) const;
template void RunHistory::write(ValueBuilder&) const;

Err RunHistory::from_record(const Value& record, RunHistory& out) {
  RecordReader r(record);
  RunHistory history;
  const Array& visited = r.array("visited_locations");
  const Array& milestones = r.array("milestones");
  const Dict& selected = r.dict("selected_talents");
  history.purchase_spent = Numeric::normalized(r.real("purchase_spent"));
  const Dict& firsts = r.dict("quality_firsts");
  const Dict& acquisitions = r.dict("acquisitions");
  const Dict& claimed = r.dict("claimed_rewards");
  const Dict& rival = r.dict_or_empty("rival_purchases");
  // The loops below may look into the containers once this has passed. They fill a local history
  // that is moved to out at the end, so a refused record leaves out unchanged.
  if (!r.ok()) return Err::INVALID_DATA;
  for (const Value& place : visited) {
    if (!place.is_string()) return Err::INVALID_DATA;
    history.visited_locations.push_back(place.as_string());
  }
  for (const Value& milestone : milestones) {
    if (!milestone.is_string()) return Err::INVALID_DATA;
    history.milestones.push_back(milestone.as_id());
  }
  if (!read_flags(selected, history.selected_talents) || !read_flags(claimed, history.claimed_rewards) ||
      !read_flags(rival, history.rival_purchases))
    return Err::INVALID_DATA;
  for (const auto& [key, id] : firsts) {
    int64_t quality = 0;
    if (key.is_int()) {
      quality = key.as_int();
    } else {
      // Text keys from a JSON round trip still name the quality by number.
      const std::string& text = key.as_string();
      char* end = nullptr;
      // The whole text must be a number: "3" gives 3, while "3a" stops at the a and is refused.
      // Empty text needs its own test, since the end pointer would then already stand on the
      // terminator.
      quality = std::strtoll(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0') return Err::INVALID_DATA;
    }
    if (!id.is_string()) return Err::INVALID_DATA;
    history.quality_firsts.set(quality, id);
  }
  for (const auto& [key, count] : acquisitions) {
    int64_t number = 0;
    if (!key.is_string() || !read_whole_number(count, number)) return Err::INVALID_DATA;
    history.acquisitions.set(key, number);
  }
  out = std::move(history);
  return Err::OK;
}

// Stage 2 and a merchant with the id "smith" give "2/smith".
std::string RunHistory::purchase_key(int64_t stage, Id merchant_id) {
  return wf::printf_format("%d/%s", stage, merchant_id.str());
}

void RunHistory::record_acquisition(Id id) {
  // Indexing adds an empty value for a new id. It counts as 0, so the first acquisition stores 1
  // and the next one 2.
  Value& count = acquisitions[id];
  count = (count.is_int() ? count.as_int() : 0) + 1;
}

bool RunHistory::claim(Id key) {
  if (claimed_rewards.contains(key)) return false;
  claimed_rewards.set(key, true);
  return true;
}

void RunHistory::record_quality_first(int64_t quality, Id id) {
  if (!quality_firsts.contains(quality)) quality_firsts.set(quality, id);
}

namespace {

// Most of the history's dictionaries are empty: those compare without a call.
bool same_dict(const Dict& a, const Dict& b) {
  return a.size() == b.size() && (a.empty() || wf::same_bits(a, b));
}

}  // namespace

bool RunHistory::same_bits(const RunHistory& other) const {
  return same_bits_but_claims(other) && same_dict(claimed_rewards, other.claimed_rewards);
}

// The spent money is compared by its bits, so 0.0 and -0.0 count as different.
bool RunHistory::same_bits_but_claims(const RunHistory& other) const {
  return visited_locations == other.visited_locations && milestones == other.milestones &&
         same_dict(selected_talents, other.selected_talents) &&
         wf::same_bits(purchase_spent, other.purchase_spent) &&
         same_dict(quality_firsts, other.quality_firsts) && same_dict(acquisitions, other.acquisitions) &&
         same_dict(rival_purchases, other.rival_purchases);
}

// Each list is preceded by its length, so that one place "a" with one milestone "b" does not feed
// the same sequence as two places "a" and "b". Changing the order of the calls changes the
// fingerprint.
void RunHistory::add_to(Fingerprint& print) const {
  print.add(static_cast<int64_t>(visited_locations.size()));
  for (const std::string& place : visited_locations) print.add(std::string_view(place));
  print.add(static_cast<int64_t>(milestones.size()));
  for (Id id : milestones) print.add(id);
  print.add(selected_talents).add(purchase_spent).add(quality_firsts).add(acquisitions).add(claimed_rewards);
  print.add(rival_purchases);
}

}  // namespace wf
