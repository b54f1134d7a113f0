/*
 * Goes through a rival record key by key and returns the text for the first thing wrong, or an
 * empty string. Apart from the record's own type, each key is checked only if present, so a partly
 * filled record passes. Both the opening and current checkpoints and the recent ones go through
 * the same checkpoint check. The commands are checked before the recent checkpoints, because their
 * number limits which indexes those may have.
 */
#include "rival/rival_record.h"

#include <charconv>
#include <cstdint>

#include "platform/printf_format.h"
#include "rival/record_parts.h"
#include "rival/rival_simulator.h"
#include "session/save_schema.h"

namespace wf {
namespace {

using record_parts::part;

// Accepts text that is wholly one signed 64-bit number. "-12" passes, while "", "+12", "12 " and a
// number out of range do not.
bool decimal(const Value& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.as_string();
  int64_t parsed = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  return code == std::errc() && end == text.data() + text.size();
}

// Upper-case digits are refused, so a checksum has just one accepted spelling.
bool hex_checksum(const Value& value) {
  if (!value.is_string() || value.as_string().size() != RivalRecord::CHECKSUM_LENGTH) return false;
  for (char c : value.as_string())
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A rival's checkpoint: of this build's versions, within the run bounds, and
// a rival run itself (whose record never holds a rival of its own).
std::string checkpoint_problem(const Value& checkpoint, const char* key) {
  // The order matters: type, then versions, then bounds, and only then is the run inside looked
  // at.
  if (!checkpoint.is_dict()) return printf_format("Malformed rival record: %s", key);
  if (!SaveSchema::is_supported(part(checkpoint, "schema_version"), part(checkpoint, "content_revision")))
    return printf_format("Unsupported rival record version in %s; migration required", key);
  if (!SaveSchema::within_bounds(checkpoint)) return printf_format("Rival record too large: %s", key);
  const Value& run = part(checkpoint, "run");
  const Value& own = part(run, "rival");
  if (!run.is_dict() || !(own.is_null() || own.is_dict()))
    return printf_format("Malformed rival record: %s", key);
  // Only the keys that make up a simulated rival are refused. Others may stand here, as a rival's
  // own run notes final_ready in this same dict when its journey is done.
  for (const char* nested : {"seed", "opening", "checkpoint", "commands", "recent"})
    if (own.is_dict() && own.as_dict().contains(nested))
      return printf_format("Malformed rival record: %s holds a rival", key);
  return "";
}

// The length is tested before the entries, so an oversized list is refused without being walked.
// One bad entry refuses the whole list.
std::string commands_problem(const Value& commands) {
  if (!commands.is_array()) return "Malformed rival record: commands";
  if (commands.as_array().size() > RivalRecord::MAX_COMMANDS)
    return printf_format("Rival record too large: %d commands, at most %d", commands.as_array().size(),
                         RivalRecord::MAX_COMMANDS);
  for (const Value& entry : commands.as_array())
    if (!part(entry, "command").is_dict() || !hex_checksum(part(entry, "checksum")))
      return "Malformed rival record: commands";
  return "";
}

// The keys are positions in the command list, from 1 up to one less than its length. With 10
// commands, 1 to 9 pass and 0 and 10 do not; with one command or none, only an empty dict passes.
std::string recent_problem(const Value& recent, size_t commands) {
  if (!recent.is_dict()) return "Malformed rival record: recent";
  if (recent.as_dict().size() > static_cast<size_t>(RivalSimulator::RECENT_CHECKPOINTS))
    return "Rival record too large: recent";
  for (const auto& [index, checkpoint] : recent.as_dict()) {
    if (!index.is_int() || index.as_int() < 1 || static_cast<size_t>(index.as_int()) >= commands)
      return "Malformed rival record: recent";
    if (std::string problem = checkpoint_problem(checkpoint, "recent"); !problem.empty()) return problem;
  }
  return "";
}

}  // namespace

// A null record stands for a run without a rival and is accepted.
std::string RivalRecord::problem(const Value& record) {
  if (record.is_null()) return "";
  if (!record.is_dict()) return "Malformed rival record";
  const Dict& rival = record.as_dict();
  // The seed is kept as decimal text, so a plain number is refused here.
  if (const Value* seed = rival.find("seed"); seed && !decimal(*seed)) return "Malformed rival record: seed";
  if (const Value* target = rival.find("target"); target && (!target->is_int() || target->as_int() < 0))
    return "Malformed rival record: target";
  for (const char* key : {"opening", "checkpoint"})
    if (const Value* checkpoint = rival.find(key))
      if (std::string problem = checkpoint_problem(*checkpoint, key); !problem.empty()) return problem;
  // Stays 0 when no commands are listed, and then any recent checkpoint is refused.
  size_t commands = 0;
  if (const Value* listed = rival.find("commands")) {
    if (std::string problem = commands_problem(*listed); !problem.empty()) return problem;
    commands = listed->as_array().size();
  }
  if (const Value* recent = rival.find("recent"))
    if (std::string problem = recent_problem(*recent, commands); !problem.empty()) return problem;
  // A flag must be a real boolean, since the rules read any other type as not set.
  for (const char* key : {"infinity_notice", "final_waiting", "final_ready", "final_queued"})
    if (const Value* flag = rival.find(key); flag && !flag->is_bool())
      return printf_format("Malformed rival record: %s", key);
  if (const Value* duel = rival.find("duel"); duel && !duel->is_dict()) return "Malformed rival record: duel";
  // As with the commands, the count is limited before the entries are looked at.
  if (const Value* fought = rival.find("fought_stories")) {
    if (!fought->is_array()) return "Malformed rival record: fought_stories";
    if (fought->as_array().size() > MAX_FOUGHT_STORIES) return "Rival record too large: fought_stories";
    for (const Value& story : fought->as_array())
      if (!story.is_string()) return "Malformed rival record: fought_stories";
  }
  return "";
}

}  // namespace wf
