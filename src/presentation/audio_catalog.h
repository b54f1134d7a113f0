// The audio catalog: every sound cue by id, a one-shot on one of five groups or
// a loop for the ambience, with its interchangeable recordings (variants) and
// the role labels that let a caller pick among them. It is checked whole when
// it loads, and the sounds that content and the program's own code name are
// checked against it then, so a wrong id stops start-up with its source
// instead of failing in the middle of a run.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/id.h"

namespace wf {

class AudioCatalog {
 public:
  static constexpr const char* PATH = "assets/audio/catalog.json";
  // In bus order: each plays on "SFX_" followed by the group.
  static constexpr std::array<std::string_view, 5> GROUPS{"ui", "journey", "combat", "magic", "ambience"};
  static constexpr size_t MAX_BYTES = size_t{1} << 20;

  struct Variant {
    std::string path;  // under the resource root, inside assets/
    Id role;           // empty: no role
  };
  struct Cue {
    Id id;
    bool loop = false;  // a persistent loop, for the ambience only
    Id group;           // one-shots
    std::vector<Variant> variants;
  };

  // Reads and checks the file (relative paths under the resource root in
  // force). Empty when it loaded; otherwise every problem, naming the file.
  std::vector<std::string> load(const std::string& path = PATH);
  std::vector<std::string> load_text(std::string_view text, const std::string& path);

  const Cue* find(Id id) const;
  // In file order; a later cue with an id replaces the earlier in its place.
  const std::vector<Cue>& cues() const { return cues_; }
  bool empty() const { return cues_.empty(); }

  // Why `play(id, role)` would fail, or empty when it can play.
  std::string one_shot_problem(Id id, Id role = Id()) const;
  // Why `set_ambience(id)` would fail, or empty.
  std::string ambience_problem(Id id) const;

  // The one-shots that the program's own code plays, with the role it asks for.
  static const std::vector<std::pair<Id, Id>>& program_cues();
  // A message for each of them that cannot play.
  std::vector<std::string> check_program_cues() const;

 private:
  std::vector<Cue> cues_;
  std::unordered_map<Id, size_t> index_;
};

}  // namespace wf
