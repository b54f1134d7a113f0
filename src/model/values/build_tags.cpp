#include "model/values/build_tags.h"

#include <algorithm>

namespace wf {

const std::vector<std::pair<Id, std::string>>& BuildTags::tag_labels() {
  static const std::vector<std::pair<Id, std::string>> labels = {
      {"travel", "旅行"},   {"martial", "武技"},   {"magic", "魔法"}, {"guard", "守护"},
      {"evasion", "闪避"},  {"critical", "会心"},  {"blood", "鲜血"}, {"echo", "余响"},
      {"rotation", "轮转"}, {"knowledge", "求知"}, {"trade", "贸易"}, {"artifact", "器物"},
      {"luck", "幸运"},     {"curse", "七咒"},     {"lost", "迷失"}};
  return labels;
}

bool BuildTags::is_tag(Id tag) {
  const auto& labels = tag_labels();
  return std::any_of(labels.begin(), labels.end(), [&](const auto& entry) { return entry.first == tag; });
}

const std::string& BuildTags::label(Id tag) {
  for (const auto& [id, text] : tag_labels())
    if (id == tag) return text;
  return tag.str();
}

TagContribution TagContribution::conversion(Id tag, std::vector<Id> inputs, Formula calculation) {
  TagContribution contribution(tag);
  contribution.inputs = std::move(inputs);
  contribution.formula = std::move(calculation);
  return contribution;
}

}  // namespace wf
