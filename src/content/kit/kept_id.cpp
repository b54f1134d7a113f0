#include "content/kit/kept_id.h"

#include "engine/game_state.h"
#include "platform/check.h"

namespace wf::content::detail {

const bool& checking_kept_ids = GameState::verify_holdings;

Id keep_id(std::atomic<Id>& slot, std::string_view text) {
  const Id made(text);
  const Id kept = slot.load(std::memory_order_acquire);
  WF_CHECK(kept.empty() || kept == made, "A row's kept id %s is not the id of its text %s", kept.str(),
           made.str());
  // Two threads may both fill an empty slot: with the same id.
  if (kept.empty()) slot.store(made, std::memory_order_release);
  return made;
}

}  // namespace wf::content::detail
