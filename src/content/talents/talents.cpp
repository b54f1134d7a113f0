#include "content/talents/talents.h"

namespace wf::content {

void register_talents(DefinitionTable& table) {
  talents_white_rabbit::add(table);
}

}  // namespace wf::content
