// The automatic player's choices for a run played by clicks in a real window:
// the window run asks this tool what to press next, presses it, and says so;
// the tool keeps a headless twin of the window's run (the same commands from
// the same save), so it answers from the run as it stands between autosaves,
// and checks the twin against each autosave the game writes.
//
//   wf_window_guide scan CHARACTER FIRST_SEED COUNT
//     plays each seed's run headless as the window would be told to and
//     prints how it ended: "seed S: victory final_duel 1 commands N", and
//     the commands it would have no press for ("use:3")
//   wf_window_guide prepare CHARACTER DATA_DIRECTORY
//     unlocks the character in the player's data; prints "character N", its
//     place in the character list
//   wf_window_guide begin CHARACTER SEED DATA_DIRECTORY
//     begins the seed's run there, as the character screen does (to try the
//     follow mode without a window)
//   wf_window_guide follow CHARACTER SAVES_DIRECTORY
//     continues the window's autosave and talks on its standard streams:
//     prints "press OP WHERE..." (see where()), reads "done" after the window
//     pressed it, or "check" once the window's autosave changed, answered
//     with "same" or "differs: ...", or "reload" once the window went home
//     and continued its autosave again, answered with "ready". "over" when
//     the run has ended.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

#include "autoplay_driver.h"
#include "autoplay_session.h"
#include "engine/game_engine.h"
#include "model/definitions/content_definition.h"
#include "fixtures/shipped_catalog.h"
#include "platform/check.h"
#include "platform/value.h"
#include "player_autopilot.h"
#include "window_presses.h"
#include "presentation/journey_display.h"
#include "run/run_controller.h"
#include "session/checkpoint_file.h"
#include "session/game_command.h"
#include "session/game_session.h"
#include "session/player_progress.h"

namespace {

namespace fs = std::filesystem;
using namespace wf::window_presses;
using wf::Array;
using wf::Dict;
using wf::GameCommand;
using wf::Value;

const wf::Id FINALE("story.rival_traveler.finale");
constexpr int64_t MAX_COMMANDS = 6000;

bool is_item(const Value& entry) {
  const Value& kind = part(entry, "kind");
  return kind.is_number() && (int64_t(kind.as_real()) == int64_t(wf::ContentDefinition::Kind::EQUIPMENT) ||
                              int64_t(kind.as_real()) == int64_t(wf::ContentDefinition::Kind::CONSUMABLE));
}

// A use on a target picks it in a modal of its own, which lists the owned
// entries the item may go on in their order: " target INDEX", or "".
std::string target(const Value& command, const Value& view, const wf::GameSession& session) {
  const Array& args = list(command, "args");
  if (args.size() < 2 || !args[1].is_string() || args[1].as_string().empty()) return "";
  const Array targets = session.item_targets(argument(command, 0));
  int index = 0;
  for (const Value& entry : list(view, "owned")) {
    const Value& uid = part(entry, "uid");
    if (std::find(targets.begin(), targets.end(), uid) == targets.end()) continue;
    if (uid.is_string() && uid.as_string() == args[1].as_string()) return " target " + std::to_string(index);
    ++index;
  }
  return " target none";
}

// An owned item's tile in the bag, and the button of its details that
// issues the command: "bag INDEX BUTTON_X PRESSES [target N] [battle]". The details' buttons
// stand centred in a row, 150 wide with 12 between: 出售 where it sells, 使用
// or 装备/卸下 where it is used, 丢弃 (pressed twice: it asks first).
std::string bag(const Value& command, const Value& view, const wf::GameSession& session) {
  const std::string op = GameCommand::op_of(command);
  int index = 0;
  for (const Value& entry : list(view, "owned")) {
    if (!is_item(entry)) continue;
    if (text(entry, "uid") != argument(command, 0)) {
      ++index;
      continue;
    }
    const bool consumable =
        int64_t(part(entry, "kind").as_real()) == int64_t(wf::ContentDefinition::Kind::CONSUMABLE);
    std::vector<std::string> buttons;
    if (flag(entry, "can_sell")) buttons.push_back("sell");
    if (!consumable || flag(Value(session.content_details(wf::Id(text(entry, "id")))), "can_use"))
      buttons.push_back("use");
    buttons.push_back("discard_item");
    const std::string wanted = op == "equip" ? "use" : op;
    for (size_t at = 0; at < buttons.size(); ++at) {
      if (buttons[at] != wanted) continue;
      const double width = double(buttons.size()) * 150 + double(buttons.size() - 1) * 12;
      const int x = int(800 - width / 2 + double(at) * 162 + 75);
      return "bag " + std::to_string(index) + " " + std::to_string(x) + " " + (op == "discard_item" ? "2" : "1") +
             target(command, view, session) +
             (wf::JourneyDisplay::battle_running(view.as_dict()) ? " battle" : "");
    }
    return "";
  }
  return "";
}

// A card taken while the talents are full asks which talent it replaces, in
// a modal listing the talents that hold a slot (not the dormant), three a
// row, twelve a page; a page of fewer than three shares the row's width among
// them: " replace PAGE ROW COLUMN COLUMNS", or "".
std::string replaced(const Value& command, const Value& view) {
  constexpr int PAGE = 12, COLUMNS = 3;
  const std::string uid = argument(command, 1);
  if (uid.empty()) return "";
  std::vector<std::string> listed;
  for (const Value& entry : list(view, "owned")) {
    const Value& kind = part(entry, "kind");
    if (kind.is_number() && int64_t(kind.as_real()) == int64_t(wf::ContentDefinition::Kind::TALENT) &&
        !flag(entry, "dormant"))
      listed.push_back(text(entry, "uid"));
  }
  const auto found = std::find(listed.begin(), listed.end(), uid);
  if (found == listed.end()) return " replace none";
  const int index = int(found - listed.begin());
  const int on_page = std::min(PAGE, int(listed.size()) - index / PAGE * PAGE);
  return " replace " + std::to_string(index / PAGE) + " " + std::to_string(index % PAGE / COLUMNS) + " " +
         std::to_string(index % COLUMNS) + " " + std::to_string(std::min(COLUMNS, on_page));
}

// The loadout modal's row of the one action a change puts on or takes off,
// six rows a page: "loadout PAGE ROW equip|unequip battle|journey" (opened
// by 配置 in a battle, by 编辑 outside one).
std::string loadout_row(const Value& command, const Value& view) {
  const Array& args = list(command, "args");
  if (args.empty() || !args[0].is_array()) return "";
  std::vector<std::string> now, wanted;
  for (const Value& id : list(view, "loadout"))
    if (id.is_string()) now.push_back(id.as_string());
  for (const Value& id : args[0].as_array())
    if (id.is_string()) wanted.push_back(id.as_string());
  const bool on = wanted.size() > now.size();
  const std::string& changed = on ? wanted.back() : [&]() -> const std::string& {
    for (const std::string& id : now)
      if (std::find(wanted.begin(), wanted.end(), id) == wanted.end()) return id;
    return now.front();
  }();
  const std::string unbodied = text(view, "unbodied_action");
  int index = 0;
  for (const Value& entry : list(view, "owned")) {
    const Value& kind = part(entry, "kind");
    if (!kind.is_number() || int64_t(kind.as_real()) != int64_t(wf::ContentDefinition::Kind::ACTION)) continue;
    const std::string id = text(entry, "id");
    if (!unbodied.empty() && id != unbodied) continue;
    if (id == changed) {
      const bool battle = wf::JourneyDisplay::battle_running(view.as_dict());
      return "loadout " + std::to_string(index / 6) + " " + std::to_string(index % 6) + " " +
             (on ? "equip " : "unequip ") + (battle ? "battle" : "journey");
    }
    ++index;
  }
  return "";
}

// Where the window presses to issue a command, in words the window run maps
// to its points: "dock SLOT PRESSES [shop]" (see dock_press), "spin" (also a
// duel's 开始战斗), "escape", "draw_open", "card INDEX COUNT", "refresh",
// "suspend", "offer INDEX" (the shelf's offer, then 购买), "claim_all [shop]",
// "rewards_done [shop]", "bag ..." (see bag()), "loadout ..." (see
// loadout_row()). Empty where the window has no press for it.
std::string where(const Value& command, const Value& view, const wf::GameSession& session) {
  const std::string op = GameCommand::op_of(command);
  if (std::string dock = dock_press(command, view); !dock.empty()) return dock;
  if (op == "confirm") return "spin";  // a duel's 开始战斗
  if (op == "spin") return "spin";
  if (op == "escape") return "escape";
  if (op == "draw") return "draw_open";
  if (op == "refresh") return "refresh";
  if (op == "suspend_draw") return "suspend";
  if (op == "select") {
    const size_t count = list(part(view, "draw"), "candidates").size();
    return "card " + argument(command, 0) + " " + std::to_string(count) + replaced(command, view);
  }
  if (op == "equip" || op == "use" || op == "sell" || op == "discard_item") return bag(command, view, session);
  if (op == "loadout") return loadout_row(command, view);
  // 领取战利品 on the dock opens the rewards when they wait unopened.
  const std::string shop =
      wf::JourneyDisplay::merchant_open(view.as_dict()) ? " shop " + std::to_string(shelf_rows(view)) : "";
  if (op == "claim_all") return "claim_all" + shop;
  if (op == "rewards_done") return "rewards_done" + shop;
  if (op == "buy") {
    const Array& goods = list(part(view, "merchant"), "goods");
    // The shelf's first page only: the window does not turn the shelf's pages.
    for (size_t i = 0; i < goods.size() && i < SHELF_COLUMNS * SHELF_ROWS; ++i)
      if (text(goods[i], "offer_id") == argument(command, 1)) return "offer " + std::to_string(i);
    return "";
  }
  return "";
}

// A loadout the player sets in its modal one action at a time (卸下 takes
// one off, 装上轮盘 puts one on at the end): the automatic player's wheel as
// the first such change towards it. It compares wheels as sets of actions,
// so it asks again until the wheel holds them.
Value one_change(const wf::GameEngine& engine, const Value& command) {
  const Array& args = list(command, "args");
  if (args.empty() || !args[0].is_array()) return command;
  std::vector<wf::Id> wanted;
  for (const Value& id : args[0].as_array())
    if (id.is_string()) wanted.push_back(wf::Id(id.as_string()));
  const std::vector<wf::Id>& now = engine.state.loadout;
  auto holds = [](const std::vector<wf::Id>& ids, wf::Id id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  std::vector<wf::Id> changed;
  for (wf::Id id : now)
    if (!holds(wanted, id)) {
      for (wf::Id kept : now)
        if (kept != id) changed.push_back(kept);
      break;
    }
  if (changed.empty() && now.size() <= wanted.size())
    for (wf::Id id : wanted)
      if (!holds(now, id)) {
        changed = now;
        changed.push_back(id);
        break;
      }
  if (changed.empty()) return command;
  Array ids;
  for (wf::Id id : changed) ids.push_back(id.str());
  return GameCommand::make("loadout", {Value(std::move(ids))});
}

// The command the window is told to issue next: the automatic player's own,
// a loadout as its first change, a single reward taken as 全部领取 (the
// reward modal's tiles are not pressed).
Value next_command(wf::GameEngine& engine) {
  if (wf::RunController::is_finished(engine)) return Dict();
  try {
    Value command = wf::PlayerAutopilot::next_command(engine);
    const std::string op = GameCommand::op_of(command);
    if (op == "loadout") return one_change(engine, command);
    if (op == "claim") return GameCommand::make("claim_all");
    return command;
  } catch (const wf::CheckFailure& failure) {
    std::fprintf(stderr, "the automatic player failed: %s\n", failure.what());
    return Dict();
  }
}

bool finale_open(wf::GameEngine& engine) {
  const Value view = engine.view();
  return text(part(part(view, "events"), "current"), "definition_id") == FINALE.str() ||
         text(part(part(view, "events"), "current"), "id") == FINALE.str();
}

class Scratch {
 public:
  Scratch() {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "wf-window-guide-XXXXXX").string();
    if (!error && ::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

int scan(wf::Id character, int64_t first, int64_t count) {
  for (int64_t seed = first; seed < first + count; ++seed) {
    const Scratch scratch;
    wf::AutoplayDriver driver(wf::fixtures::shipped_catalog(), wf::AutoplayFiles::under(scratch.path().string()),
                              [](const std::string&) {});
    if (driver.start(character, seed) != wf::Err::OK) return 1;
    bool finale = false;
    int64_t commands = 0;
    std::map<std::string, int64_t> unpressable;
    std::string stop;
    for (; commands < MAX_COMMANDS; ++commands) {
      wf::GameEngine& engine = driver.engine();
      if (wf::RunController::is_finished(engine)) break;
      finale = finale || finale_open(engine);
      const Value command = next_command(engine);
      if (!filled(command)) {
        stop = "no answer";
        break;
      }
      const Value view = engine.view();
      if (const std::string at = where(command, view, driver.session().session());
          at.empty() || at.find("none") != std::string::npos) {
        ++unpressable[GameCommand::op_of(command)];
      } else if (at.rfind("bag ", 0) == 0 && wf::JourneyDisplay::battle_running(view.as_dict())) {
        // An item's details in a battle do not take its use: the window cannot follow.
        ++unpressable["bag_in_battle"];
      }
      try {
        if (const wf::Err err = driver.session().perform(command); err != wf::Err::OK) {
          stop = "refused " + command.debug_text() + " (" + std::string(wf::err_text(err)) + ")";
          break;
        }
      } catch (const wf::CheckFailure& failure) {
        stop = "failed after " + command.debug_text() + ": " + failure.what();
        break;
      }
    }
    if (stop.empty() && !wf::RunController::is_finished(driver.engine())) stop = "the command limit came first";
    if (stop.empty()) stop = driver.ending().kind == wf::RunEnding::Kind::VICTORY ? "victory" : "defeat";
    std::printf("seed %lld: %s final_duel %d commands %lld", static_cast<long long>(seed), stop.c_str(), int(finale),
                static_cast<long long>(commands));
    for (const auto& [op, times] : unpressable) std::printf(" %s:%lld", op.c_str(), static_cast<long long>(times));
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

// The save's listed facts but its time, which two sessions never share.
Dict facts(const fs::path& save) {
  Dict out;
  try {
    const Value header(wf::CheckpointFile::header(save.string()));
    const Value& metadata = part(part(header, "header"), "metadata");
    if (metadata.is_dict())
      for (const auto& [key, value] : metadata.as_dict())
        if (key.is_string() && key.as_string() != "saved_at" && !value.is_array() && !value.is_dict())
          out.append(key.as_string(), value);
  } catch (const std::exception& error) {
    out.append("unreadable", error.what());
  }
  return out;
}

// The player's milestones unlocked in the data directory, so the character
// is offered; prints its place in the character list ("character N").
int prepare(wf::Id character, const fs::path& data) {
  std::error_code error;
  fs::create_directories(data, error);
  wf::PlayerProgress progress;
  progress.load_file((data / "player_progress.cfg").string());
  if (progress.unlock({wf::Id(wf::PlayerProgress::CAMPAIGN_COMPLETED)}) != wf::Err::OK) return 1;
  const Scratch scratch;
  wf::AutoplaySession listing(wf::fixtures::shipped_catalog(), wf::AutoplayFiles::under(scratch.path().string()),
                              progress, [](const std::string&) {});
  const Array characters = listing.session().characters();
  for (size_t i = 0; i < characters.size(); ++i)
    if (text(characters[i], "id") == character.str()) {
      std::printf("character %zu\n", i);
      return 0;
    }
  std::printf("failed: no character %s\n", character.str().c_str());
  return 1;
}

// A run begun in the data directory as the character screen begins one, and
// left at its first autosave: the follow mode can be tried without a window.
int begin(wf::Id character, int64_t seed, const fs::path& data) {
  wf::PlayerProgress progress;
  progress.unlock({wf::Id(wf::PlayerProgress::CAMPAIGN_COMPLETED)});
  wf::AutoplaySession session(wf::fixtures::shipped_catalog(), wf::AutoplayFiles::under(data.string()), progress,
                              [](const std::string&) {});
  return session.new_run(character, seed) == wf::Err::OK ? 0 : 1;
}

// The twin: a headless session continued from the window's autosave, as
// "继续旅途" continues it; made again from it when the window continues anew.
class Twin {
 public:
  Twin(const fs::path& window_saves, const wf::AutoplayFiles& files) : window_saves_(window_saves), files_(files) {
    progress_.unlock({wf::Id(wf::PlayerProgress::CAMPAIGN_COMPLETED)});
  }
  // Empty, or why the autosave does not continue.
  std::string continue_window_run() {
    session_.reset();
    std::error_code error;
    fs::create_directories(files_.saves, error);
    fs::copy_file(window_saves_ / "resume.save", fs::path(files_.saves) / "resume.save",
                  fs::copy_options::overwrite_existing, error);
    if (error) return "the window's autosave does not copy: " + error.message();
    session_ = std::make_unique<wf::AutoplaySession>(wf::fixtures::shipped_catalog(), files_, progress_,
                                                     [](const std::string&) {});
    if (const wf::Err err = session_->slots().continue_run(); err != wf::Err::OK)
      return "the window's autosave does not load: " + std::string(wf::err_text(err));
    session_->settle();
    return "";
  }
  wf::AutoplaySession& session() { return *session_; }
  // The window's autosave and the twin's own tell the same run.
  std::string compare() const {
    // A run that ended leaves no autosave behind.
    std::error_code error;
    const bool window_kept = fs::exists(window_saves_ / "resume.save", error);
    if (window_kept != fs::exists(fs::path(files_.saves) / "resume.save", error))
      return window_kept ? "differs: the guide's run left no autosave" : "differs: the window's run left no autosave";
    if (!window_kept) return "same";
    const Dict window = facts(window_saves_ / "resume.save");
    const Dict own = facts(fs::path(files_.saves) / "resume.save");
    if (Value(window) == Value(own)) return "same";
    return "differs: window " + Value(window).debug_text() + ", guide " + Value(own).debug_text();
  }

 private:
  fs::path window_saves_;
  wf::AutoplayFiles files_;
  wf::PlayerProgress progress_;
  std::unique_ptr<wf::AutoplaySession> session_;
};

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int follow(const fs::path& window_saves) {
  const Scratch scratch;
  Twin twin(window_saves, wf::AutoplayFiles::under(scratch.path().string()));
  if (std::string refusal = twin.continue_window_run(); !refusal.empty()) {
    say("failed: " + refusal);
    return 1;
  }
  say("ready");
  std::string line;
  while (true) {
    wf::GameEngine& engine = *twin.session().session().engine();
    const Value command = next_command(engine);
    if (!filled(command)) {
      if (!wf::RunController::is_finished(engine)) {
        say("failed: no answer");
        return 0;
      }
      // The window still checks the autosave its last press removed.
      say("over");
      while (std::getline(std::cin, line) && line == "check") say(twin.compare());
      return 0;
    }
    const std::string at = where(command, engine.view(), twin.session().session());
    say("press " + GameCommand::op_of(command) + " " + (at.empty() ? "none" : at) +
        (finale_open(engine) ? " finale" : ""));
    while (std::getline(std::cin, line) && line == "check") say(twin.compare());
    if (line == "reload") {
      // The window went home and continued its autosave: so does the twin.
      const std::string refusal = twin.continue_window_run();
      say(refusal.empty() ? "ready" : "failed: " + refusal);
      if (!refusal.empty()) return 1;
      continue;
    }
    if (line != "done") return 0;
    if (const wf::Err err = twin.session().perform(command); err != wf::Err::OK) {
      say("failed: the twin refused " + command.debug_text() + ": " + std::string(wf::err_text(err)));
      return 1;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "scan")
    return scan(wf::Id(args[1]), std::stoll(args[2]), std::stoll(args[3]));
  if (args.size() == 3 && args[0] == "follow") return follow(args[2]);
  if (args.size() == 4 && args[0] == "begin") return begin(wf::Id(args[1]), std::stoll(args[2]), args[3]);
  if (args.size() == 3 && args[0] == "prepare") return prepare(wf::Id(args[1]), args[2]);
  std::fprintf(stderr,
               "usage: wf_window_guide scan CHARACTER FIRST_SEED COUNT\n"
               "       wf_window_guide follow CHARACTER SAVES_DIRECTORY\n"
               "       wf_window_guide prepare CHARACTER DATA_DIRECTORY\n"
               "       wf_window_guide begin CHARACTER SEED DATA_DIRECTORY\n");
  return 2;
}
