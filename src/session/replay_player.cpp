/*
 * Drives a GameSession through commands_, where position_ counts the commands already applied and
 * anchors_ maps such counts to checkpoints. In playback, process sends the next command and sets
 * awaiting_; on_settled then compares checksums, moves position_ on and sets the wait before the
 * next command. In a seek, seek_to picks a starting checkpoint, seek_slice re-runs commands in
 * seek_engine_ over as many frames as it needs, and restore_point installs the result. Errors on
 * these paths end in fail, which pauses the player and blocks playback until a restore or a new
 * open clears error_.
 */
#include "session/replay_player.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/game_engine.h"
#include "platform/check.h"
#include "platform/digest.h"
#include "platform/printf_format.h"
#include "platform/record.h"
#include "platform/value_codec.h"
#include "session/game_command.h"
#include "session/game_session.h"
#include "session/replay_codec.h"
#include "session/replay_store.h"
#include "session/save_schema.h"

namespace wf {
namespace {

const auto& entry = entry_or_null;

struct OpLabel {
  const char* op;
  const char* label;
};

// Matched on op by command_label. An op without a row is shown as its raw text, so the table may
// lag behind the commands without breaking playback.
constexpr OpLabel OP_LABELS[] = {
    {"advance", "前进"},
    {"rival_duel_result", "结算对决"},
    {"event", "进入事件"},
    {"choice", "作出选择"},
    {"leave", "离开事件"},
    {"boss", "挑战首领"},
    {"courtyard_open", "查看铃铛挑战"},
    {"courtyard_leave", "返回旅途"},
    {"courtyard_fight", "挑战铃铛"},
    {"draw", "抽取天赋"},
    {"refresh", "重抽天赋"},
    {"select", "选择天赋"},
    {"suspend_draw", "收起天赋候选"},
    {"spin", "转动转盘"},
    {"escape", "尝试逃跑"},
    {"confirm", "开始战斗"},
    {"use", "使用物品"},
    {"equip", "调整装备"},
    {"loadout", "配置转盘"},
    {"claim_battle", "获取战利品"},
    {"body", "选择躯体"},
    {"body_imprint", "保留躯体行动"},
    {"claim", "领取物品"},
    {"claim_all", "一键领取"},
    {"rewards_done", "结束领取"},
    {"discard_item", "丢弃物品"},
    {"buy", "购买物品"},
    {"sell", "出售物品"},
    {"restock", "刷新商人"},
};

// A missing or non-text field reads as empty, so a frame without a checksum fails the comparison
// like one with a wrong checksum.
std::string text_or_empty(const Value& value) {
  return value.is_string() ? value.as_string() : std::string();
}

// Returns a reference into the argument or to the shared empty array, so the argument must outlive
// the loop or lookup that uses the result.
const Array& array_or_empty(const Value& value) {
  static const Array EMPTY;
  return value.is_array() ? value.as_array() : EMPTY;
}

// The entry of a list of records whose key holds the text; null when none does.
const Value* record_with(const Value& list, const char* key, const Value& wanted) {
  // Guards the as_string call below. The result points into list, which the caller must keep alive
  // while using it.
  if (!wanted.is_string()) return nullptr;
  for (const Value& item : array_or_empty(list))
    if (text_or_empty(entry(item, key)) == wanted.as_string()) return &item;
  return nullptr;
}

// Document keys are command counts: integers, or their decimal text when the
// document went through a format without integer keys.
bool recent_count(const Key& key, int64_t& out) {
  if (key.is_int()) {
    out = key.as_int();
    return true;
  }
  const std::string& text = key.as_string();
  // At most 18 digits keeps std::stoll within int64_t, whose largest value has 19. "48" gives 48,
  // while "-3", "4a" and an empty text are refused.
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
  out = std::stoll(text);
  return true;
}

}  // namespace

// Both connections capture this, so the session must outlive the player and the destructor must
// disconnect them. Settles of the human run arrive here too; the handlers ignore them because
// active_ and awaiting_ are not both set.
ReplayPlayer::ReplayPlayer(GameSession& session, const ReplayStore* store, std::string identity,
                           const Clock* clock)
    : session_(session),
      store_(store),
      identity_(std::move(identity)),
      clock_(clock ? clock : &SteadyClock::instance()) {
  settled_connection_ = session_.command_settled.connect(
      [this](const Value& command, const Value& checkpoint) { on_settled(command, checkpoint); });
  reported_connection_ =
      session_.reported.connect([this](Id operation, Err error, const std::string& details) {
        on_reported(operation, error, details);
      });
}

ReplayPlayer::~ReplayPlayer() {
  session_.command_settled.disconnect(settled_connection_);
  session_.reported.disconnect(reported_connection_);
}

bool ReplayPlayer::session_busy() const {
  return session_.is_busy();
}

// The index must lie in [0, size()), as nothing is checked here. The reference points into
// commands_ and ends when that array is replaced or cleared.
const Value& ReplayPlayer::frame_command(int64_t index) const {
  return entry(commands_[static_cast<size_t>(index)], "command");
}

std::string ReplayPlayer::frame_checksum(int64_t index) const {
  return text_or_empty(entry(commands_[static_cast<size_t>(index)], "checksum"));
}

Value ReplayPlayer::current_command() const {
  // At the end position_ equals size() and no command is next, so the answer is an empty
  // dictionary, as it is after close has emptied commands_.
  if (position_ < 0 || position_ >= size()) return Dict();
  const Value& command = frame_command(position_);
  return command.is_dict() ? command : Value(Dict());
}

// Hands the error back so that callers can return it directly. The flags are set before the
// signals, so listeners already see a paused player with no seek running. position_ stays where it
// was, and with awaiting_ cleared a late settle of the failed command is ignored.
Err ReplayPlayer::fail(const std::string& text, Err error) {
  end_seek();
  paused_ = true;
  awaiting_ = false;
  error_ = true;
  message_ = text;
  failed.emit(text);
  state_changed.emit();
  return error;
}

Err ReplayPlayer::open(const std::string& id) {
  // One recording at a time: opening over an open one would suspend the replay
  // in place of the human run.
  if (session_.is_busy() || active_) return Err::BUSY;
  WF_CHECK(store_ != nullptr, "open without a replay store");
  // The recording's keys stay only when it opens.
  ProvisionalIds ids;
  Value document(store_->read(id));
  const Value& read_error = entry(document, "error");
  // A result without an integer "error" counts as a failure, so success has to be stated by the
  // store.
  const Err error = read_error.is_int() ? static_cast<Err>(read_error.as_int()) : Err::FAILED;
  if (error != Err::OK) return fail(text_or_empty(entry(document, "message")), error);
  // Taken from the document, not copied: a long run's frames would stand twice.
  Array frames;
  if (Value* listed = document.as_dict().find("commands"); listed && listed->is_array())
    frames = std::move(listed->as_array());
  // This and the opening below are references into document. Moving the commands out left the
  // header in place, and document lives until the method returns.
  const Value& header = entry(document, "header");
  if (text_or_empty(entry(header, "identity")) != identity_)
    return fail("这局记录使用了不同的规则或内容版本", Err::INVALID_DATA);

  // A run whose resolution failed captures no state: there is nothing to
  // give back, and close then leaves the session without a run.
  suspended_ = session_.has_run() ? session_.checkpoint() : Value();
  if (suspended_.is_dict() && suspended_.as_dict().empty()) suspended_ = Value();
  const Value& opening = entry(header, "checkpoint");
  // No play makes a run this large: the file was made by hand.
  if (!SaveSchema::within_bounds(opening)) return fail("无法恢复回播起点", Err::FILE_CORRUPT);
  session_.replay_mode = true;
  if (Err err = session_.restore_for_replay(opening); err != Err::OK) {
    session_.replay_mode = false;
    suspended_ = Value();
    return fail("无法恢复回播起点", err);
  }
  // The frames must be in place before an anchor is kept: keep_anchor compares the index with
  // size() and would otherwise measure against the previous recording.
  commands_ = std::move(frames);
  forget_anchors();
  rival_document_ = Value();
  keep_anchor(0, opening);
  position_ = 0;
  active_ = true;
  paused_ = true;
  speed_ = 1.0;
  awaiting_ = presenting_ = error_ = false;
  delay_ = 0.0;
  message_ = "已暂停";
  action_text_.clear();
  ids.keep();
  state_changed.emit();
  return Err::OK;
}

Err ReplayPlayer::open_rival(const Value& document) {
  // Never null after this, even for an unusable document. Non-null is what marks rival mode for
  // restart, seek_latest and the longer wait in on_settled.
  rival_document_ = document.is_dict() ? document : Value(Dict());
  commands_ = array_or_empty(entry(rival_document_, "commands"));
  forget_anchors();
  keep_anchor(0, entry(rival_document_, "opening"));
  // The end index is permanent whatever its spacing. With no commands both calls use index 0, and
  // the latest checkpoint replaces the opening.
  keep_anchor(size(), entry(rival_document_, "latest"));
  const Value& recent = entry(rival_document_, "recent");
  if (recent.is_dict()) {
    // Oldest count first, so that the retention keeps the latest ones.
    std::vector<std::pair<int64_t, const Value*>> counts;
    for (const auto& [key, checkpoint] : recent.as_dict()) {
      int64_t count = 0;
      // Counts outside 0 to size() have no place in this document and are dropped. The pointers
      // stay good because rival_document_ is not changed while they are in use.
      if (recent_count(key, count) && count >= 0 && count <= size()) counts.emplace_back(count, &checkpoint);
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [count, checkpoint] : counts) keep_anchor(count, *checkpoint);
  }
  session_.replay_mode = true;
  speed_ = 1.0;
  // The viewer starts at the end of the rival's run, and active_ follows from whether that restore
  // worked.
  const Err err = restore_point(entry(rival_document_, "latest"), size());
  active_ = err == Err::OK;
  state_changed.emit();
  return err;
}

// Only rival mode has an opening and a latest checkpoint at hand in the document, so for a stored
// recording this and seek_latest do nothing.
void ReplayPlayer::restart() {
  if (!active_ || rival_document_.is_null()) return;
  restore_point(entry(rival_document_, "opening"), 0);
}

void ReplayPlayer::seek_latest() {
  if (!active_ || rival_document_.is_null()) return;
  restore_point(entry(rival_document_, "latest"), size());
}

// Allowed after an error, unlike step, and so a way out of one: if command 6 fails with position_
// at 5, this seeks to 4 and a successful restore clears error_.
void ReplayPlayer::previous() {
  if (active_ && position_ > 0) seek_to(position_ - 1);
}

void ReplayPlayer::step() {
  if (active_ && !error_ && position_ < size()) seek_to(position_ + 1);
}

void ReplayPlayer::toggle_pause() {
  if (!active_) return;
  if (paused_) {
    // At the end there is nothing left to play, unless the last command is still being presented;
    // then resuming lets process finish and report the end.
    if (error_ || is_seeking() || (position_ >= size() && !presenting_)) return;
    paused_ = false;
    message_.clear();
  } else {
    paused_ = true;
    message_ = "已暂停";
  }
  state_changed.emit();
}

// Scales how fast process uses up delay_, so a change also affects the wait already running. At
// speed 2, COMMAND_WAIT lasts half a second.
void ReplayPlayer::set_speed(double value) {
  speed_ = value;
  state_changed.emit();
}

Value ReplayPlayer::checkpoint_of(const Anchor& anchor) {
  // Whether packed is empty tells the two kinds apart; thin_permanent_anchors relies on the same
  // test.
  if (anchor.packed.empty()) return anchor.plain;
  Bytes encoded;
  Value out;
  if (zstd_decompress_exact(anchor.packed, anchor.encoded_size, encoded) != Err::OK ||
      decode_value(encoded, out) != Err::OK)
    return Value();
  return out;
}

// The map, the recent list and the byte count must be reset together. permanent_bytes_ is
// unsigned, and a count that no longer matched the map could wrap around when sizes are
// subtracted.
void ReplayPlayer::forget_anchors() {
  anchors_.clear();
  recent_anchors_.clear();
  permanent_spacing_ = PERMANENT_EVERY;
  permanent_bytes_ = 0;
}

void ReplayPlayer::thin_permanent_anchors() {
  permanent_spacing_ *= 2;
  for (auto at = anchors_.begin(); at != anchors_.end();) {
    const int64_t index = at->first;
    const bool permanent = !at->second.packed.empty();
    // Going from 24 to 48 drops 24, 72 and 120 and keeps 0, 48 and 96. Index 0 stays because
    // seek_to needs some anchor at or below any target, and size() stays as the end. Plain anchors
    // are left to the recent list.
    if (permanent && index != 0 && index != size() && index % permanent_spacing_ != 0) {
      permanent_bytes_ -= at->second.packed.size();
      at = anchors_.erase(at);
    } else {
      ++at;
    }
  }
}

// Keeps the state reached after index commands. A multiple of the current spacing, or the end, is
// packed as permanent; other indexes stay plain and join the recent list.
void ReplayPlayer::keep_anchor(int64_t index, Value checkpoint) {
  Anchor& anchor = anchors_[index];
  // An index may be visited again, so its old packed size leaves the total before the new one is
  // added. For a new or plain anchor this subtracts zero.
  permanent_bytes_ -= anchor.packed.size();
  if (index % permanent_spacing_ == 0 || index == size()) {
    const Bytes encoded = encode_value(checkpoint);
    anchor.plain = Value();
    anchor.packed = zstd_compress(encoded);
    anchor.encoded_size = encoded.size();
    permanent_bytes_ += anchor.packed.size();
    // One doubling may not free enough, so it repeats until the total fits or the spacing reaches
    // the length of the run. The anchor just packed can itself be dropped here, so the reference
    // to it must not be used afterwards.
    while (permanent_bytes_ > permanent_budget_bytes && permanent_spacing_ < size()) {
      const size_t before = anchors_.size();
      thin_permanent_anchors();
      if (anchors_.size() == before) break;  // only the ends are left
    }
    return;
  }
  anchor.plain = std::move(checkpoint);
  anchor.packed = Bytes();
  anchor.encoded_size = 0;
  // A revisited index moves to the newest end instead of being listed twice. With two listings,
  // evicting the older one would erase the anchor while the list still named it.
  auto listed = std::find(recent_anchors_.begin(), recent_anchors_.end(), index);
  if (listed != recent_anchors_.end()) recent_anchors_.erase(listed);
  recent_anchors_.push_back(index);
  if (recent_anchors_.size() > MAX_RECENT_ANCHORS) {
    anchors_.erase(recent_anchors_.front());
    recent_anchors_.pop_front();
  }
}

void ReplayPlayer::end_seek() {
  seek_engine_.reset();
}

// Puts the session at a state and resets the playback flags to paused, which also clears an
// earlier error. A prepared engine is installed as it is; without one the session restores from
// the checkpoint.
Err ReplayPlayer::restore_point(const Value& checkpoint, int64_t index, std::unique_ptr<GameEngine> engine) {
  // Tested before end_seek, so a refused call leaves a running seek untouched.
  if (session_.is_busy()) return Err::BUSY;
  end_seek();
  const Err err = engine ? session_.install_prepared(std::move(engine), checkpoint)
                         : session_.restore_for_replay(checkpoint);
  if (err != Err::OK) return fail("无法恢复回播进度", err);
  position_ = index;
  paused_ = true;
  awaiting_ = presenting_ = error_ = false;
  delay_ = 0.0;
  action_text_.clear();
  message_ = index == size() ? "最新进度" : "已暂停";
  state_changed.emit();
  return Err::OK;
}

void ReplayPlayer::seek_to(int64_t index) {
  // An index outside the document has no state to land on.
  if (!active_ || is_seeking() || session_.is_busy() || index < 0 || index > size()) return;
  seek_target_ = index;
  // A kept state is restored within this call, so no seek starts and process has nothing to
  // continue.
  if (auto anchor = anchors_.find(index); anchor != anchors_.end()) {
    restore_point(checkpoint_of(anchor->second), index);
    return;
  }
  Value start;
  // A failed run has no state to go on from; the anchors still do.
  if (index == position_ + 1 && !error_ && session_.has_run() && !session_.engine()->is_failed()) {
    start = session_.checkpoint();
    seek_cursor_ = position_;
  } else {
    // The nearest anchor at or below the target. With anchors at 0, 24 and 48 and a target of 30,
    // upper_bound finds 48 and prev gives 24, so commands 24 to 29 are re-run.
    auto below = std::prev(anchors_.upper_bound(index));
    start = checkpoint_of(below->second);
    seek_cursor_ = below->first;
  }
  // From here is_seeking is true and process runs slices. The session keeps its present state
  // until the finished engine is installed.
  seek_engine_ = session_.prepare_engine(start);
  if (!seek_engine_) {
    fail("无法恢复上一步", Err::INVALID_DATA);
    return;
  }
  paused_ = true;
  message_ = "正在定位";
  state_changed.emit();
}

void ReplayPlayer::seek_slice() {
  const int64_t began = clock_->now_usec();
  GameEngine* side = seek_engine_.get();
  // The clock is read between passes, so a pass begun just under the budget still runs to its end.
  while (clock_->now_usec() - began < SLICE_BUDGET_USEC) {
    // A command that did not finish in an earlier frame leaves the engine busy. Skipping this
    // block then keeps it from being executed a second time.
    if (!side->is_busy()) {
      if (seek_cursor_ == seek_target_) {
        if (session_.is_busy()) return;  // installed once the session is idle
        const Value reached = side->capture_checkpoint();
        // The engine is moved into the parameter first, so the end_seek inside restore_point finds
        // seek_engine_ empty and does not destroy the engine being installed.
        restore_point(reached, seek_target_, std::move(seek_engine_));
        return;
      }
      CommandResult result =
          GameCommand::execute(*side, frame_command(seek_cursor_), session_.command_table());
      if (result.error != Err::OK) {
        fail(wf::printf_format("无法重现第 %d 步", seek_cursor_ + 1), result.error);
        return;
      }
    }
    side->pump(SIDE_PUMP_TASKS, SIDE_PUMP_BUDGET_USEC);
    if (side->is_busy()) return;
    if (side->is_failed()) {
      fail(wf::printf_format("无法重现第 %d 步", seek_cursor_ + 1), Err::INVALID_DATA);
      return;
    }
    Value checkpoint = side->capture_checkpoint();
    // Each re-run command must match its recorded checksum before its state is kept, so a seek
    // cannot build anchors on a run that has drifted from the recording.
    if (ReplayCodec::checksum(checkpoint) != frame_checksum(seek_cursor_)) {
      fail(wf::printf_format("第 %d 步结算与记录不一致", seek_cursor_ + 1), Err::INVALID_DATA);
      return;
    }
    ++seek_cursor_;
    keep_anchor(seek_cursor_, std::move(checkpoint));
  }
}

void ReplayPlayer::process(double frame_seconds) {
  // Comes before the pause test, because seek_to pauses the player and a seek must still advance.
  if (active_ && is_seeking()) {
    seek_slice();
    return;
  }
  if (!active_ || paused_ || awaiting_) return;
  // Runs down even while the interface's gate is closed, so a long presentation uses up the wait
  // instead of adding to it.
  delay_ -= frame_seconds * speed_;
  if (ready_for_command && !ready_for_command()) return;
  if (presenting_) {
    presenting_ = false;
    // The end is reported here, not in on_settled, so the last command is presented before
    // playback stops.
    if (position_ == size()) {
      paused_ = true;
      message_ = "已播放完毕";
      state_changed.emit();
      return;
    }
  }
  if (position_ >= size() || delay_ > 0) return;
  const Value& command = frame_command(position_);
  action_text_ = command_label(command);
  // Set before the call, because on_settled drops a settle that arrives while awaiting_ is false.
  awaiting_ = true;
  if (Err err = session_.replay_command(command); err != Err::OK) {
    fail(wf::printf_format("第 %d 步操作失败：%s", position_ + 1, std::string(err_player_text(err))), err);
    return;
  }
  state_changed.emit();
}

void ReplayPlayer::on_settled(const Value& command, const Value& checkpoint) {
  if (!active_ || !awaiting_) return;
  // position_ still names the command just settled; it moves on only after the checksum matches.
  if (ReplayCodec::checksum(checkpoint) != frame_checksum(position_)) {
    fail(wf::printf_format("第 %d 步结算与记录不一致，回播已停止", position_ + 1), Err::INVALID_DATA);
    return;
  }
  ++position_;
  keep_anchor(position_, checkpoint);
  awaiting_ = false;
  presenting_ = true;
  delay_ = text_or_empty(entry(command, "op")) == "spin" ? SPIN_WAIT : COMMAND_WAIT;
  // Only a rival view lengthens the wait for a blocking draw, so a stored recording does not pay
  // for a snapshot here.
  if (!rival_document_.is_null()) {
    const Value snapshot = session_.snapshot();
    const Value& blocks = entry(entry(snapshot, "draw"), "blocks_play");
    if (blocks.is_bool() && blocks.as_bool()) delay_ = BLOCKING_DRAW_WAIT;
  }
  state_changed.emit();
}

void ReplayPlayer::on_reported(Id operation, Err error, const std::string& details) {
  // A failed resolution is reported here, and without this the player would stay in awaiting_.
  // Other operations and successes are left alone.
  if (!active_ || !awaiting_ || operation != Id("resolution") || error == Err::OK) return;
  fail("结算失败：" + details, error);
}

void ReplayPlayer::close() {
  WF_CHECK(!session_.is_busy(), "close while the session is busy");
  active_ = false;
  paused_ = true;
  // A failed open may have left nothing of the session to give back.
  if (session_.replay_mode) {
    if (!suspended_.is_null()) {
      // Restored while replay mode still holds: the recorder then goes on with
      // the human run's recording instead of beginning a new one.
      WF_CHECK(session_.restore_for_replay(suspended_) == Err::OK, "Cannot restore the suspended human run");
    } else {
      session_.clear_replay();
    }
    session_.replay_mode = false;
  }
  commands_.clear();
  forget_anchors();
  end_seek();
  suspended_ = Value();
  state_changed.emit();
  closed.emit();
}

// Reads the session as it stands now. process builds the label before sending the command, while
// the choice, candidate or item it names is still in the snapshot. What cannot be found gives an
// empty detail.
std::string ReplayPlayer::detail_of(const std::string& op, const Array& args) const {
  static const Value NONE;
  const Value& first = args.empty() ? NONE : args[0];
  // Names of ids from the recording: an id the catalog lacks shows as itself.
  auto name_of = [this](const Value& id) {
    if (!id.is_string()) return std::string();
    const std::string name = session_.content_name(Id(id.as_string()));
    return name.empty() ? id.as_string() : name;
  };
  if (op == "choice") {
    const Value snapshot = session_.snapshot();
    const Value* choice =
        record_with(entry(entry(entry(snapshot, "events"), "current"), "choices"), "id", first);
    return choice ? text_or_empty(entry(*choice, "text")) : "";
  }
  if (op == "select") {
    int64_t index = 0;
    // The index comes from the recording and is checked on both sides: with three candidates, 0 to
    // 2 name one, and -1 or 3 gives no detail.
    if (!read_whole_number(first, index) || index < 0) return "";
    const Value snapshot = session_.snapshot();
    const Array& candidates = array_or_empty(entry(entry(snapshot, "draw"), "candidates"));
    if (index >= static_cast<int64_t>(candidates.size())) return "";
    const Value& candidate = candidates[static_cast<size_t>(index)];
    // A candidate is either a record with an "id" or the id itself.
    return name_of(candidate.is_dict() ? entry(candidate, "id") : candidate);
  }
  if (op == "use" || op == "equip" || op == "discard_item" || op == "sell") {
    const Value snapshot = session_.snapshot();
    const Value* owned = record_with(entry(snapshot, "owned"), "uid", first);
    return owned ? text_or_empty(entry(*owned, "name")) : "";
  }
  if (op == "loadout") {
    std::string names;
    for (const Value& id : array_or_empty(first)) {
      if (!names.empty()) names += "、";
      names += name_of(id);
    }
    return names;
  }
  return "";
}

// Joins label, detail and reason, leaving out empty parts: a "sell" whose item is found reads
// "出售物品：" and the item's name, and just "出售物品" when it is not.
std::string ReplayPlayer::command_label(const Value& command) const {
  const std::string op = text_or_empty(entry(command, "op"));
  std::string label = op;
  for (const OpLabel& row : OP_LABELS)
    if (op == row.op) label = row.label;
  if (const std::string detail = detail_of(op, array_or_empty(entry(command, "args"))); !detail.empty())
    label += "：" + detail;
  if (const std::string reason = text_or_empty(entry(command, "reason")); !reason.empty())
    label += "：" + reason;
  return label;
}

}  // namespace wf
