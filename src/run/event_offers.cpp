#include "run/event_offers.h"

namespace wf {

void EventOffers::after_step(GameEngine&) {}

void EventOffers::after_region_change(GameEngine&) {}

}  // namespace wf
