/*
 * Turns catalog text into checked cues and answers whether a cue can play. load reads the file and
 * hands its text to load_text, which parses it and runs one CueReader per cue object. A cue that
 * passes goes into cues_, with its position kept under its id in index_; the messages of the
 * others are gathered and returned together. The later questions all look cues up through index_,
 * so they judge whatever the last load left in place.
 */
#include "presentation/audio_catalog.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"
#include "platform/printf_format.h"
#include "platform/record.h"
#include "platform/resource_root.h"
#include "platform/value_json.h"

namespace wf {
namespace {

bool is_group(std::string_view text) {
  return std::find(AudioCatalog::GROUPS.begin(), AudioCatalog::GROUPS.end(), text) !=
         AudioCatalog::GROUPS.end();
}

// A relative path below assets/ that no ".." leads out of: the catalog may
// name nothing else of the machine.
bool inside_assets(std::string_view path) {
  // A backslash is refused outright because some platforms read it as a separator, while the split
  // below looks only at "/" and would take "..\x" for an ordinary part.
  if (!path.starts_with("assets/") || path.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // The <= lets the loop see the empty part after a trailing slash. For "assets/" the first part
  // is "assets", start becomes 7, equal to the size, and the part found there is empty, so the
  // path is refused; with < it would pass.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

bool ends_with_ogg(std::string_view path) {
  // For a shorter path size() - 4 would wrap and substr would throw.
  if (path.size() < 4) return false;
  std::string tail(path.substr(path.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return tail == ".ogg";
}

const Value* string_entry(const Value& record, const char* key) {
  const Value& found = entry_or_null(record, key);
  return found.is_string() ? &found : nullptr;
}

// One cue object checked into `cue`; its problems go to `out`.
class CueReader {
 public:
  CueReader(const std::string& file, size_t index, std::vector<std::string>& out)
      : file_(file), index_(index), out_(out) {}

  // Stops at the first problem outside the variants, so after false the cue may be half filled and
  // the caller must drop it. An empty variants list passes here; one_shot_problem and
  // ambience_problem refuse such a cue later.
  bool read(const Value& record, AudioCatalog::Cue& cue) {
    if (!record.is_dict()) return problem("is not an object");
    const Value* id = string_entry(record, "id");
    if (!id || id->as_string().empty()) return problem("needs an \"id\" string");
    label_ = id->as_string();
    cue.id = Id(label_);
    const Value& loop = entry_or_null(record, "loop");
    if (!loop.is_bool()) return problem("needs \"loop\" true or false");
    cue.loop = loop.as_bool();
    // A loop skips this check, and its group stays empty even when the object names one.
    if (!cue.loop) {
      const Value* group = string_entry(record, "group");
      if (!group || !is_group(group->as_string()))
        return problem("needs a \"group\" of ui, journey, combat, magic or ambience");
      cue.group = Id(group->as_string());
    }
    const Value& variants = entry_or_null(record, "variants");
    if (!variants.is_array()) return problem("needs a \"variants\" list");
    bool whole = true;
    // read_variant stands left of && so that it runs even after an earlier variant failed; the
    // other way round the first failure would hide the problems of the rest.
    for (const Value& variant : variants.as_array()) whole = read_variant(variant, cue) && whole;
    return whole;
  }

 private:
  bool read_variant(const Value& record, AudioCatalog::Cue& cue) {
    const Value* path = record.is_dict() ? string_entry(record, "path") : nullptr;
    if (!path) return problem("has a variant without a \"path\" string");
    const std::string& text = path->as_string();
    if (!inside_assets(text)) return problem(printf_format("names a sound outside assets/: %s", text));
    if (cue.loop && !ends_with_ogg(text))
      return problem(printf_format("loops a sound that is no Ogg file: %s", text));
    const Value& role = entry_or_null(record, "role");
    if (!cue.loop && !role.is_string()) return problem(printf_format("needs a \"role\" string for %s", text));
    cue.variants.push_back({text, role.is_string() ? Id(role.as_string()) : Id()});
    return true;
  }

  bool problem(const std::string& what) {
    if (label_.empty())
      out_.push_back(printf_format("%s: cue %d %s", file_, index_, what));
    else
      out_.push_back(printf_format("%s: cue %s %s", file_, label_, what));
    return false;
  }

  const std::string& file_;
  size_t index_;
  std::vector<std::string>& out_;
  std::string label_;
};

}  // namespace

std::vector<std::string> AudioCatalog::load(const std::string& path) {
  std::string text;
  // A read failure returns before load_text clears anything, so the cues of an earlier load stay
  // in force.
  Err err = read_text_file(resource_path(path), text, MAX_BYTES);
  if (err != Err::OK)
    return {printf_format("Cannot read the audio catalog %s: %s", path, std::string(err_text(err)))};
  return load_text(text, path);
}

std::vector<std::string> AudioCatalog::load_text(std::string_view text, const std::string& path) {
  // Cleared before parsing, so invalid text leaves an empty catalog. Pointers that find gave out
  // earlier are no longer valid from here on.
  cues_.clear();
  index_.clear();
  JsonResult parsed = parse_json(text);
  if (parsed.error != Err::OK) return {printf_format("Invalid audio catalog: %s (%s)", path, parsed.message)};
  const Value& list = entry_or_null(parsed.value, "cues");
  if (!list.is_array()) return {printf_format("Invalid audio catalog: %s (no \"cues\" list)", path)};
  std::vector<std::string> problems;
  for (size_t i = 0; i < list.as_array().size(); ++i) {
    Cue cue;
    if (!CueReader(path, i, problems).read(list.as_array()[i], cue)) continue;
    // emplace leaves an existing entry alone and returns it, so at->second is the slot of the
    // earlier cue. For ids a, b, a the third cue overwrites slot 0, and cues_ ends as the new a,
    // then b. A repeat that fails its checks never gets here, so the earlier cue stays.
    auto [at, fresh] = index_.emplace(cue.id, cues_.size());
    if (fresh) {
      cues_.push_back(std::move(cue));
    } else {
      cues_[at->second] = std::move(cue);
    }
  }
  return problems;
}

const AudioCatalog::Cue* AudioCatalog::find(Id id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &cues_[it->second];
}

std::string AudioCatalog::one_shot_problem(Id id, Id role) const {
  const Cue* cue = find(id);
  if (!cue) return printf_format("Unknown sound cue: %s", id.str());
  if (cue->loop) return printf_format("Use set_ambience for persistent sounds: %s", id.str());
  // An empty role accepts any variant, but one must exist: any_of over an empty list is false.
  bool any = std::any_of(cue->variants.begin(), cue->variants.end(),
                         [&](const Variant& variant) { return role.empty() || variant.role == role; });
  if (!any) return printf_format("Sound role is not configured: %s / %s", id.str(), role.str());
  return {};
}

std::string AudioCatalog::ambience_problem(Id id) const {
  const Cue* cue = find(id);
  if (!cue || !cue->loop || cue->variants.empty())
    return printf_format("Unknown ambient sound: %s", id.str());
  return {};
}

const std::vector<std::pair<Id, Id>>& AudioCatalog::program_cues() {
  // Built once, on the first call, then shared. An empty role means that any recording will do.
  static const std::vector<std::pair<Id, Id>> list = [] {
    std::vector<std::pair<Id, Id>> out;
    for (const char* id : {"ui.confirm",
                           "ui.coins",
                           "ui.item_pickup",
                           "ui.level_up",
                           "ui.page_turn",
                           "ui.talent_combine",
                           "ui.talent_reveal",
                           "journey.bronze_bell",
                           "journey.drink",
                           "journey.footstep_dirt",
                           "journey.footstep_stone",
                           "journey.footstep_water",
                           "journey.metal_latch",
                           "combat.arrow",
                           "combat.battle_horn",
                           "combat.blade_hit",
                           "combat.body_fall",
                           "combat.heavy_impact",
                           "combat.hurt",
                           "combat.metal_block",
                           "combat.weapon_swing",
                           "magic.charge",
                           "magic.fire",
                           "magic.ice",
                           "magic.lightning",
                           "magic.portal",
                           "magic.restore"})
      out.emplace_back(Id(id), Id());
    // Interactions with things of the journey knock on wood.
    out.emplace_back(Id("journey.object_contact"), Id("wood"));
    return out;
  }();
  return list;
}

std::vector<std::string> AudioCatalog::check_program_cues() const {
  std::vector<std::string> problems;
  for (const auto& [id, role] : program_cues())
    if (std::string problem = one_shot_problem(id, role); !problem.empty())
      problems.push_back("The program's own sound: " + problem);
  return problems;
}

}  // namespace wf
