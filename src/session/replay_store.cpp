/*
 * Maps recording ids to files in one directory and creates, lists and reads what is stored there.
 * An id that comes from data has to pass valid_id before it becomes part of a path, and path()
 * answers a malformed one with an empty string. A recording goes through new_id, create, frames
 * stored by the caller in the returned file, and write_metadata; from then on entries can list it,
 * and read gives its header and frames back. The store remembers nothing about recordings, so each
 * call looks at the directory again.
 */
#include "session/replay_store.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <span>

#include "platform/files.h"
#include "platform/value_json.h"
#include "session/replay_codec.h"
#include "session/save_schema.h"

namespace wf {

namespace {

Dict failure(Err err, const char* message) {
  return Dict{{"error", static_cast<int64_t>(err)}, {"message", message}};
}

// Strictly longer: the bare name ".json" doesn't match, so the stem that callers cut off has at
// least one character.
bool ends_with(const std::string& name, std::string_view suffix) {
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// These are the two final results of ReplayWriter::result_of and must stay spelled as they are
// there; with any other text the entry isn't listed.
bool is_finished(const Value& result) {
  return result.is_string() && (result.as_string() == "已通关" || result.as_string() == "已战败");
}

}  // namespace

ReplayStore::ReplayStore(std::string directory, WallClock& clock)
    : directory_(std::move(directory)), clock_(clock) {}

std::string ReplayStore::new_id() const {
  const std::string stamp = file_date_time_text(clock_.local_now()) + "-";
  // The microseconds count from the program's start: a program started again
  // within the same second (a tool run after run) would hit an id already
  // taken and replace that recording.
  for (int64_t usec = clock_.usec_since_start();; ++usec) {
    std::string id = stamp + std::to_string(usec);
    // The ".json" name counts as taken too, or write_metadata would later replace metadata whose
    // replay is gone. Nothing is reserved here: the id is taken once create makes the file.
    if (!file_exists(path(id)) && !file_exists(join_path(directory_, id + ".json"))) return id;
  }
}

bool ReplayStore::valid_id(const std::string& id) {
  // The date-time part has a fixed shape: digits, with "-", "T" and "-" at
  // their places; then "-" and up to 19 digits.
  static constexpr std::string_view SHAPE = "dddd-dd-ddTdd-dd-dd-";
  // SHAPE has 20 characters, so lengths 21 to 39 pass and the count has at least one digit.
  // "0000-00-00T00-00-00-7" (21) is accepted: the form is tested, not whether the date exists.
  if (id.size() <= SHAPE.size() || id.size() > SHAPE.size() + 19) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const char want = i < SHAPE.size() ? SHAPE[i] : 'd';
    // The cast is needed because isdigit is undefined for a negative char, which bytes of UTF-8
    // text can be.
    const bool digit = std::isdigit(static_cast<unsigned char>(id[i])) != 0;
    if (want == 'd' ? !digit : id[i] != want) return false;
  }
  return true;
}

std::string ReplayStore::path(const std::string& id) const {
  return valid_id(id) ? join_path(directory_, id + ".replay") : std::string();
}

std::unique_ptr<StoredValueFile> ReplayStore::create(const Dict& header, Err& error) const {
  const Value* id = header.find("id");
  const std::string file = id != nullptr && id->is_string() ? path(id->as_string()) : std::string();
  if (file.empty()) {
    error = Err::INVALID_PARAMETER;
    return nullptr;
  }
  if (error = make_directories(directory_); error != Err::OK) return nullptr;
  auto out = std::make_unique<StoredValueFile>();
  if (error = out->open(file); error != Err::OK) return nullptr;
  // The header must be the first value, as read_frames takes the first one for it. Flushing at
  // once makes a full disk show up here and not at the first frame.
  out->store(Value(header));
  if (error = out->flush(); error != Err::OK) {
    // A partial file that nothing lists would only take the disk.
    out.reset();
    // The writer object is destroyed before the removal, since Windows can refuse to delete a file
    // that is still open.
    remove_file(file);
    return nullptr;
  }
  return out;
}

// Just the id is checked. Metadata with an unfinished result would be written as well, but entries
// would pass over it.
Err ReplayStore::write_metadata(const Dict& metadata) const {
  const Value* id = metadata.find("id");
  if (id == nullptr || !id->is_string() || !valid_id(id->as_string())) return Err::INVALID_PARAMETER;
  if (Err err = make_directories(directory_); err != Err::OK) return err;
  const std::string text = to_json_text(Value(metadata), "\t");
  // Replaced whole, so a crash never leaves a torn file that the list would skip.
  return replace_file(join_path(directory_, id->as_string() + ".json"),
                      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Array ReplayStore::entries() const {
  std::vector<std::string> names;
  if (!directory_exists(directory_) || list_directory(directory_, names) != Err::OK) return {};
  Array found;
  for (const std::string& name : names) {
    constexpr std::string_view SUFFIX = ".json";
    if (!ends_with(name, SUFFIX)) continue;
    // One guard per file, made before the parse: each continue below drops it without keep().
    ProvisionalIds ids;
    std::string text;
    if (read_text_file(join_path(directory_, name), text, MAX_METADATA_SIZE) != Err::OK) continue;
    JsonResult parsed;
    // Caught per file, so one that exhausts memory costs its own entry and not the whole list.
    try {
      parsed = parse_json(text);
    } catch (const std::bad_alloc&) {
      continue;
    }
    if (parsed.error != Err::OK || !parsed.value.is_dict()) continue;
    const Dict& metadata = parsed.value.as_dict();
    const Value* id = metadata.find("id");
    const Value* result = metadata.find("result");
    // The replays screen opens the recording by this id: it must be the file's own.
    if (id == nullptr || !id->is_string() || id->as_string() != name.substr(0, name.size() - SUFFIX.size()) ||
        !valid_id(id->as_string()) || result == nullptr || !is_finished(*result))
      continue;
    // The pointers metadata, id and result refer into parsed.value and can't be used after this
    // move.
    found.push_back(std::move(parsed.value));
    ids.keep();
  }
  // A missing date becomes "" and sorts last. Comparing as text gives time order because the
  // writer's dates have a fixed width with the year first.
  auto created = [](const Value& entry) {
    const Value* at = entry.as_dict().find("created");
    return at != nullptr && at->is_string() ? at->as_string() : std::string();
  };
  std::stable_sort(found.begin(), found.end(),
                   [&](const Value& a, const Value& b) { return created(a) > created(b); });
  return found;
}

Dict ReplayStore::read(const std::string& id, int64_t limit) const {
  // A file that exhausts memory is damaged.
  try {
    return read_frames(id, limit);
  } catch (const std::bad_alloc&) {
    return failure(Err::FILE_CORRUPT, "回播操作记录损坏");
  }
}

Dict ReplayStore::read_frames(const std::string& id, int64_t limit) const {
  const std::string file = path(id);
  // An empty id, which ReplayWriter passes when a record has none, ends here too.
  if (file.empty()) return failure(Err::FILE_NOT_FOUND, "无法打开回播");
  ProvisionalIds ids;
  StoredValueFileReader in;
  if (Err err = in.open(file, MAX_VALUE_SIZE, MAX_FILE_SIZE, MAX_DECODED_SIZE); err != Err::OK) {
    return failure(err == Err::INVALID_DATA ? Err::FILE_CORRUPT : err, "无法打开回播");
  }
  Value header;
  const Value* format = nullptr;
  if (in.next(header) == Err::OK && header.is_dict()) format = header.as_dict().find("format");
  if (format == nullptr || !format->is_int() || format->as_int() != ReplayCodec::FORMAT)
    return failure(Err::FILE_UNRECOGNIZED, "回播格式不受支持");
  Array frames;
  // With limit 3, a file whose fourth frame is cut off reads as OK; without a limit the same file
  // is corrupt. Limit 0 reads the header alone.
  while ((limit < 0 || static_cast<int64_t>(frames.size()) < limit) && in.position() < in.length()) {
    Value frame;
    // The count is compared before the push, so exactly MAX_FRAMES frames pass and one more fails.
    if (in.next(frame) != Err::OK || !frame.is_dict() || frames.size() == SaveSchema::MAX_FRAMES)
      return failure(Err::FILE_CORRUPT, "回播操作记录损坏");
    frames.push_back(std::move(frame));
  }
  ids.keep();
  return Dict{{"error", static_cast<int64_t>(Err::OK)},
              {"header", std::move(header)},
              {"commands", std::move(frames)}};
}

// A .tmp that write_metadata is still filling looks the same as a stale one, so this must not run
// alongside it.
void ReplayStore::remove_stale_files() const {
  std::vector<std::string> names;
  if (!directory_exists(directory_) || list_directory(directory_, names) != Err::OK) return;
  // Only names of our own form: "<id>.json.tmp".
  constexpr std::string_view SUFFIX = ".json.tmp";
  for (const std::string& name : names)
    if (ends_with(name, SUFFIX) && valid_id(name.substr(0, name.size() - SUFFIX.size())))
      remove_file(join_path(directory_, name));
}

}  // namespace wf
