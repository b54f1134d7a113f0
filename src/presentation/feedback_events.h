// The floating-text events over an actor (short words, misses, searches, hp
// damage and losses, recoveries) and the attribute gains of a command, in the
// presentation-event format.
#pragma once

#include <string_view>
#include <vector>

#include "model/records/game_fact.h"
#include "platform/value.h"

namespace wf {

class FeedbackEvents {
 public:
  // The text events of one fact: none, one, or for a revival several.
  static Array from_fact(const GameFact& fact);
  static Array from_facts(const std::vector<FactRef>& facts);
  // One "attribute" event per calculation target that ends higher in `after`
  // than in `before` (missing targets count as 0), in the order of `after`.
  static Array attribute_gains(const Dict& before, const Dict& after);
};

// Fact-data reads that tolerate a missing key or a wrong type. Fact data is a
// small dictionary read many times per settle: a plain scan by text saves
// making a key for every read.
namespace fact_data {
const Value* find(const Dict& data, std::string_view key);
double real(const Dict& data, std::string_view key, double fallback = 0.0);
bool flag(const Dict& data, std::string_view key);
Id id(const Dict& data, std::string_view key);
// The string at key as a Value ("" when absent), without interning it.
Value text(const Dict& data, std::string_view key);
bool text_is(const Dict& data, std::string_view key, std::string_view expected);
}  // namespace fact_data

}  // namespace wf
