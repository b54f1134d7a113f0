// Ids of shipped content that the tests of several families name.
#pragma once

#include "platform/id.h"

namespace wf::content_ids {

inline const Id DAMAGE_SHIELD{"status.common.damage_shield"};
inline const Id TRAVELER{"character.traveler"};
inline const Id WHITE_RABBIT{"character.white_rabbit"};
inline const Id RABBIT_NOTICE{"talent.white_rabbit_notice"};

}  // namespace wf::content_ids
