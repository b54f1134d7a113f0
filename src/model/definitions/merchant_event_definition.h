// A merchant met on the journey: introduction pages, at most once per stage and
// chosen by the location where the merchant is met, then the shop page.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "model/definitions/event_definition.h"

namespace wf {

class MerchantEventDefinition : public EventDefinition {
 public:
  MerchantEventDefinition();

  // introductions must be set first: the pages they name start new chains.
  void load_merchant_manuscript(const std::string& path, Id merchant);
  Id entry_node_for(const WorldContext& context) const override;
  EffectList node_entered(Id node, const WorldContext& context) const override;
  // The event flag that marks this stage's introduction as seen.
  std::string seen_key(int64_t stage) const;

  std::map<int64_t, std::map<std::string, Id>> introductions;  // stage to (location title to page)
  Id merchant_id;
};

}  // namespace wf
