// The run's lasting history: places visited, milestones, selected talents,
// money spent at merchants, the first talent of each quality, acquisitions,
// once-only claims and the rival's purchases. Its record is part of every
// checkpoint and save; a duel with the rival carries the rival run's history
// in the same form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/shared_list.h"
#include "platform/value.h"

namespace wf {

class Fingerprint;

class RunHistory {
 public:
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  // Every key but "rival_purchases" is required.
  static Err from_record(const Value& record, RunHistory& out);
  // "%d/%s": the stage and the merchant.
  static std::string purchase_key(int64_t stage, Id merchant_id);
  void record_acquisition(Id id);
  // False when the key was claimed before; otherwise claims it.
  bool claim(Id key);
  // The first talent of a quality is remembered; later ones are not.
  void record_quality_first(int64_t quality, Id id);
  void add_to(Fingerprint& print) const;
  // Every field the same, reals by their bits: what add_to would feed alike, without a hash.
  bool same_bits(const RunHistory& other) const;
  // The same but for the once claims, which only claim() itself reads: what
  // a build can see of the history.
  bool same_bits_but_claims(const RunHistory& other) const;

  std::vector<std::string> visited_locations;  // "region/location", in order of first visit
  std::vector<Id> milestones;
  Dict selected_talents;  // talent id -> true
  double purchase_spent = 0.0;
  Dict quality_firsts;   // quality (integer key) -> talent id
  Dict acquisitions;     // content id -> count
  Dict claimed_rewards;  // key -> true
  Dict rival_purchases;  // purchase key -> true; written only when not empty

 private:
  // The long dictionaries, which grow seldom, as last written.
  SharedCopy written_talents_, written_acquisitions_;
};

}  // namespace wf
