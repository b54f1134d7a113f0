// The recent history of the run as short Chinese lines, one per published fact
// that tells the player something and one per change of the player's
// attributes. Kept in memory only, at most LIMIT lines, oldest first.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "model/records/game_fact.h"
#include "model/records/value_modifier.h"
#include "model/values/stat_map.h"
#include "platform/id.h"

namespace wf {

class ContentDefinition;
class ContentRegistry;
class GameState;

class ActivityLog {
 public:
  static constexpr size_t LIMIT = 100;
  void append(std::string text);  // ignores an empty text
  std::vector<std::string> entries() const { return {entries_.begin(), entries_.end()}; }
  void clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

 private:
  std::deque<std::string> entries_;
};

class ActivityLogFormatter {
 public:
  using Formatter = std::string (*)(const GameFact&, const ContentRegistry&, const GameState&);

  ActivityLogFormatter();
  // The fact's line, or empty text when its kind has none or its condition fails.
  std::string format_fact(const GameFact& fact, const ContentRegistry& registry,
                          const GameState& state) const;
  // The attribute-change line between two direct-value maps.
  static std::string attributes(const StatMap& before, const StatMap& after, const ContentDefinition* source);

  static std::string lead_in(const ContentDefinition* source);
  static std::string fact_lead_in(const GameFact& fact, const ContentRegistry& registry);
  // An amount rounded half to even, "%" and times 100 for "ratio"; ∞ for infinities.
  static std::string value(double amount, Id unit = Id("points"));
  static std::string term_text(const ValueModifier& term);

 private:
  void add(std::initializer_list<const char*> kinds, Formatter formatter);
  std::vector<std::pair<Id, Formatter>> formatters_;
};

}  // namespace wf
