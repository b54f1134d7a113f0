// The white rabbit's three memory goals: the progress keys its character
// counts and its notice shows, and the count that meets each. One place, so
// the notice's text and the awakening can never disagree.
#pragma once

#include <cstdint>

#include "content/kit/vocabulary.h"

namespace wf::content::white_rabbit_goals {

constexpr int64_t GOAL_COUNT = 7;
constexpr Name KILLS = "kills", ROSES = "roses", LOST = "lost";
constexpr Name GOALS[] = {KILLS, ROSES, LOST};

}  // namespace wf::content::white_rabbit_goals
