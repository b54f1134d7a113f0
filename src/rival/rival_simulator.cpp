#include "rival/rival_simulator.h"

namespace wf {

bool RivalSimulator::has_checkpoint(const Dict& record) {
  const Value* checkpoint = record.find("checkpoint");
  if (!checkpoint || !checkpoint->is_dict()) return false;
  const Value* run = checkpoint->as_dict().find("run");
  if (!run || !run->is_dict()) return false;
  const Value* character = run->as_dict().find("character_id");
  return character && character->is_string() && !character->as_string().empty();
}

}  // namespace wf
