// Fixture content for the session benchmarks: numbered talents
// ("talent.000", "天赋000", ...) and characters ("character.00", ...).
#pragma once

#include <memory>
#include <vector>

#include "model/definitions/character_definition.h"
#include "model/definitions/content_registry.h"
#include "platform/printf_format.h"

namespace wf::bench {

struct BenchTalent : ContentDefinition {
  BenchTalent() { kind = Kind::TALENT; }
};

// Each character starts with the first `starting_talents` talents.
inline ContentRegistry talents_and_characters(int talents, int characters, double starting_gold = 0.0,
                                              int starting_talents = 0) {
  std::vector<std::unique_ptr<ContentDefinition>> list;
  for (int i = 0; i < talents; ++i) {
    auto talent = std::make_unique<BenchTalent>();
    talent->id = Id(wf::printf_format("talent.%03d", i));
    talent->display_name = wf::printf_format("天赋%03d", i);
    list.push_back(std::move(talent));
  }
  for (int i = 0; i < characters; ++i) {
    auto character = std::make_unique<CharacterDefinition>();
    character->id = Id(wf::printf_format("character.%02d", i));
    character->display_name = wf::printf_format("角色%02d", i);
    character->starting_gold = starting_gold;
    for (int t = 0; t < starting_talents && t < talents; ++t)
      character->starting_content.push_back(Id(wf::printf_format("talent.%03d", t)));
    list.push_back(std::move(character));
  }
  ContentRegistry made;
  made.commit(std::move(list));
  return made;
}

}  // namespace wf::bench
