/*
 * Answers tag questions from one label list, built from BUILD_TAG_TABLE on first use, and makes
 * tag contributions that are computed by a formula.
 */
#include "model/values/build_tags.h"

#include <algorithm>

namespace wf {

const std::vector<std::pair<Id, std::string>>& BuildTags::tag_labels() {
  static const std::vector<std::pair<Id, std::string>> labels = [] {
    std::vector<std::pair<Id, std::string>> made;
    for (const BuildTagEntry& entry : BUILD_TAG_TABLE) made.emplace_back(Id(entry.id), std::string(entry.label));
    return made;
  }();
  return labels;
}

// A linear scan by id; the table is short.
bool BuildTags::is_tag(Id tag) {
  const auto& labels = tag_labels();
  return std::any_of(labels.begin(), labels.end(), [&](const auto& entry) { return entry.first == tag; });
}

const std::string& BuildTags::label(Id tag) {
  for (const auto& [id, text] : tag_labels())
    if (id == tag) return text;
  return tag.str();
}

// The fixed amount stays 0 here, because the count comes from the formula applied to the inputs'
// counts.
TagContribution TagContribution::conversion(Id tag, std::vector<Id> inputs, Formula calculation) {
  TagContribution contribution(tag);
  contribution.inputs = std::move(inputs);
  contribution.formula = std::move(calculation);
  return contribution;
}

}  // namespace wf
