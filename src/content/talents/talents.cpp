#include "content/talents/talents.h"

#include "content/talents_artifact/talents_artifact.h"
#include "content/talents_travel/talents_travel.h"

namespace wf::content {

void register_talents(DefinitionTable& table) {
  talents_white_rabbit::add(table);
  talents_travel::add(table);
  add_consumables(table);
}

}  // namespace wf::content
