// Real hook contexts over one empty instance, for tests of hooks whose base
// behaviour reads little or nothing of its context.
#pragma once

#include "model/contexts/content_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/records/content_instance.h"
#include "platform/rng.h"

namespace wf {

struct PlainContexts {
  ContentInstance instance;
  Rng rng{1};
  ContentContext content{instance, nullptr};
  RuleContext rule{instance, nullptr, StatMap(), rng};
  ModifierContext modifier{instance, nullptr, StatMap(), 0, 0, 0};
};

}  // namespace wf
