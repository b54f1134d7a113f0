/*
 * Plays runs at random and checks them as they go. Each step turns the session's snapshot into
 * weighted commands, picks one, or now and then a bad one, performs it, and checks the engine, the
 * checksum and a checkpoint round trip. A run that no fault stopped is then played back from its
 * recording and must settle to the same checksums. Problems are gathered in the report with the
 * commands that led to them. The choices come from one generator seeded from the run's seed, so a
 * seed and its snapshots decide what is played.
 */
#include "support/random_play.h"

#include <time.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/content_registry.h"
#include "platform/record.h"
#include "platform/rng.h"
#include "platform/value_codec.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "support/session_harness.h"

namespace wf {
namespace {

using SoakKind = ContentDefinition::Kind;

const auto& soak_at = entry_or_null;

// Like the other readers below, this gives a neutral value when the entry has another type, so a
// part the snapshot does not show simply adds no offer.
bool soak_flag(const Value& record, const char* key) {
  const Value& value = soak_at(record, key);
  return value.is_bool() && value.as_bool();
}

std::string soak_text(const Value& record, const char* key) {
  const Value& value = soak_at(record, key);
  return value.is_string() ? value.as_string() : "";
}

int64_t soak_number(const Value& record, const char* key) {
  int64_t out = 0;
  return read_whole_number(soak_at(record, key), out) ? out : 0;
}

// The result is a reference, into the record or to the static empty list, so it may be used only
// while the record lives.
const Array& soak_list(const Value& record, const char* key) {
  static const Array EMPTY;
  const Value& value = soak_at(record, key);
  return value.is_array() ? value.as_array() : EMPTY;
}

// Numbers and flags never count as filled, whatever their value.
bool soak_filled(const Value& record, const char* key) {
  const Value& value = soak_at(record, key);
  return (value.is_dict() && !value.as_dict().empty()) || (value.is_array() && !value.as_array().empty()) ||
         (value.is_string() && !value.as_string().empty());
}

// The thread's processor time: the disk's waits (the autosave's sync) do not
// hide a slow rule.
int64_t soak_thread_usec() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // Seconds are widened before the product, and the rest of a microsecond is cut off: 2 s and
  // 500,000 ns give 2,000,500.
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

// The commands the snapshot offers, each with the weight of its pick: what
// blocks play first (a draw, a battle, its rewards, an open event), else the
// journey's entries and steps, and the inventory's commands beside any of them
// at the least weight.
class SoakOffers {
 public:
  SoakOffers(const Value& snapshot, GameSession& session, Rng& rng)
      : snap_(snapshot), session_(session), rng_(rng) {
    // These are pointers into the snapshot, which must therefore outlive this object and stay
    // unchanged.
    for (const Value& entry : soak_list(snap_, "owned")) owned_.push_back(&entry);
    // The order of the calls is the precedence: the first stage that answers true keeps the later
    // ones from offering, and travel comes only when none of them blocks.
    if (!draw() && !battle() && !rewards() && !event()) travel();
    inventory();
  }

  // One of the offers by weight; null when nothing is offered.
  Value pick() {
    // Weights are taken off the draw until it falls below zero. With weights 10, 3 and 1 the total
    // is 14; a draw of 10 is 0 after the first offer and -3 after the second, so the second is
    // picked.
    int64_t total = 0;
    for (const auto& [command, weight] : offers_) total += weight;
    // Without offers the range of the draw would be empty; the null tells step() to end the run
    // with a problem.
    if (total == 0) return Value();
    int64_t draw = rng_.random_int(0, total - 1);
    for (const auto& [command, weight] : offers_)
      if ((draw -= weight) < 0) return command;
    return Value();
  }

  // An owned uid of the kind (any kind when none is given), or empty.
  std::string owned_uid(std::initializer_list<SoakKind> kinds = {}) {
    std::vector<std::string> uids;
    for (const Value* entry : owned_) {
      const SoakKind kind = static_cast<SoakKind>(soak_number(*entry, "kind"));
      if (kinds.size() == 0 || std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
        uids.push_back(soak_text(*entry, "uid"));
    }
    // The generator is asked only when a uid matched, so it never has to pick from an empty list.
    return uids.empty() ? "" : uids[rng_.random_index(uids.size())];
  }

 private:
  void add(int64_t weight, std::string_view op, Array args = {}) {
    offers_.emplace_back(GameCommand::make(op, std::move(args)), weight);
  }

  // Each stage offers its commands and answers whether it blocks the later ones.
  bool draw() {
    const Value& draw = soak_at(snap_, "draw");
    // An optional draw that does not block play is left to travel(), which offers to open it.
    if (!soak_flag(draw, "blocks_play")) return false;
    const Array& candidates = soak_list(draw, "candidates");
    const Array& replacing = soak_list(draw, "replacement_required");
    for (size_t i = 0; i < candidates.size(); ++i) {
      // The two lists run side by side; a candidate beyond the end of the second needs no
      // replacement. A needed one is a random owned talent, or empty text when none is owned.
      const bool replace = i < replacing.size() && replacing[i].is_bool() && replacing[i].as_bool();
      add(10, "select", {static_cast<int64_t>(i), replace ? owned_uid({SoakKind::TALENT}) : ""});
    }
    if (soak_flag(draw, "can_refresh")) add(3, "refresh");
    if (!soak_flag(draw, "required")) add(1, "suspend_draw");
    return true;
  }

  bool battle() {
    const Value& battle = soak_at(snap_, "battle");
    // Escape alone does not make this stage block: if no branch below applies, the stage answers
    // false and later offers stand beside it.
    if (soak_flag(soak_at(snap_, "escape"), "available")) add(1, "escape");
    if (soak_filled(snap_, "pending_battle")) {
      add(10, "confirm");
    } else if (soak_number(battle, "phase") == 1) {
      add(10, "spin");
    } else if (soak_filled(snap_, "body_offer")) {
      // The rewards wait for the answer to an open body offer.
      const Value& body = soak_at(snap_, "body_offer");
      // While an imprint is being chosen, neither taking nor declining the body is offered.
      if (soak_flag(body, "choosing_imprint")) {
        for (const Value& imprint : soak_list(body, "imprints"))
          add(5, "body_imprint", {soak_text(imprint, "id")});
      } else {
        if (soak_flag(body, "available")) add(5, "body", {true});
        // Declining is offered even when the body cannot be taken, so this state always has an
        // answer.
        add(5, "body", {false});
      }
    } else if (soak_filled(battle, "pending_rewards")) {
      add(10, "claim_battle");
    } else {
      return false;
    }
    return true;
  }

  bool rewards() {
    const Array& rewards = soak_list(snap_, "rewards");
    if (rewards.empty()) return false;
    for (const Value& reward : rewards)
      if (soak_flag(reward, "available")) add(4, "claim", {soak_text(reward, "uid")});
    // These two do not depend on any single reward being available, so a list of unavailable
    // rewards still leaves something to pick.
    add(6, "claim_all");
    add(3, "rewards_done");
    return true;
  }

  bool event() {
    if (!soak_filled(soak_at(snap_, "events"), "current")) return false;
    const Value& current = soak_at(soak_at(snap_, "events"), "current");
    for (const Value& choice : soak_list(current, "choices"))
      if (soak_flag(choice, "available")) add(10, "choice", {soak_text(choice, "id")});
    if (soak_flag(current, "allow_leave")) add(2, "leave");
    // A merchant's commands join the choices of the open event; without a merchant the event still
    // blocks travel.
    if (!soak_filled(snap_, "merchant")) return true;
    const Value& merchant = soak_at(snap_, "merchant");
    const std::string uid = soak_text(merchant, "uid");
    // The status is an Err stored as a number, and goods with any code but OK get no offer.
    for (const Value& goods : soak_list(merchant, "goods"))
      if (soak_number(goods, "status") == static_cast<int64_t>(Err::OK))
        add(2, "buy", {uid, soak_text(goods, "offer_id")});
    if (soak_flag(merchant, "can_refresh")) add(1, "restock", {uid});
    for (const Value* entry : owned_)
      if (soak_flag(*entry, "can_sell")) add(1, "sell", {soak_text(*entry, "uid")});
    return true;
  }

  void travel() {
    const Value& draw = soak_at(snap_, "draw");
    if (soak_number(draw, "chances") > 0 && soak_flag(draw, "can_open")) add(5, "draw");
    const Value& journey = soak_at(snap_, "journey");
    if (soak_flag(journey, "can_advance")) add(10, "advance");
    if (soak_flag(journey, "can_challenge_boss")) add(10, "boss");
    for (const Value& entry : soak_list(soak_at(snap_, "events"), "entries"))
      if (soak_filled(entry, "uid")) add(6, "event", {soak_text(entry, "uid")});
    const Value& courtyard = soak_at(snap_, "courtyard");
    if (soak_flag(courtyard, "can_open")) add(2, "courtyard_open");
    if (soak_flag(courtyard, "previewing")) {
      if (soak_flag(courtyard, "can_challenge")) add(5, "courtyard_fight");
      // Leaving is offered for the whole preview, so a courtyard that cannot be challenged does
      // not hold the run.
      add(2, "courtyard_leave");
    }
  }

  void inventory() {
    // Each entry adds its own offers at weight 1, so a large inventory takes a larger share of the
    // picks although each single command stays rare.
    for (const Value* entry : owned_) {
      const std::string uid = soak_text(*entry, "uid");
      if (soak_flag(*entry, "use_available")) {
        // Targets come from the session, not the snapshot. One is drawn here, so each usable item
        // is offered once; an item without targets is sent with empty text.
        const Array targets = session_.item_targets(uid);
        add(1, "use", {uid, targets.empty() ? Value("") : targets[rng_.random_index(targets.size())]});
      }
      if (soak_flag(*entry, "equipped"))
        add(1, "equip", {uid, false});
      else if (soak_flag(*entry, "can_equip"))
        add(1, "equip", {uid, true});
    }
    // Only one discard is offered however many items are owned, which keeps a run from throwing
    // its inventory away too quickly.
    if (const std::string item = owned_uid({SoakKind::EQUIPMENT, SoakKind::CONSUMABLE}); !item.empty())
      add(1, "discard_item", {item});
    loadout();
  }

  // A shuffled pick of the owned actions, fitted to the wheel. A body's
  // actions cannot be taken off, so every pick keeps them; a soul without a
  // body slots only its own.
  void loadout() {
    const Array& body = soak_list(snap_, "body_actions");
    if (soak_filled(snap_, "unbodied_action")) {
      if (!body.empty()) add(1, "loadout", {body});
      return;
    }
    Array actions;
    for (const Value* entry : owned_) {
      if (static_cast<SoakKind>(soak_number(*entry, "kind")) != SoakKind::ACTION) continue;
      const Value& id = soak_at(*entry, "id");
      // Two of the three values keep the action. The draw is made for a body's actions too,
      // although they stay whatever it gives.
      const bool picked = rng_.random_int(0, 2) > 0;
      // Inserting at a random place, the end included, is what shuffles the pick.
      if (picked || std::find(body.begin(), body.end(), id) != body.end())
        actions.insert(actions.begin() + static_cast<ptrdiff_t>(rng_.random_int(0, int64_t(actions.size()))),
                       id);
    }
    if (!actions.empty()) add(1, "loadout", {fitted(std::move(actions))});
  }

  // The pick as it is when the rules take it; else without the actions, in
  // the pick's order, that no room is left for.
  Array fitted(Array actions) {
    std::vector<Id> ids;
    for (const Value& id : actions) ids.push_back(Id(id.as_string()));
    // The preview supplies the verdict, the capacity and the cost of each action, so the rules for
    // costs are not repeated here.
    const Value plan(session_.preview_loadout(ids));
    if (soak_flag(plan, "can_apply")) return actions;
    const Value& costs = soak_at(plan, "costs");
    int64_t room = soak_number(plan, "capacity");
    Array kept;
    // An action that is too dear is passed over and the walk goes on, so a cheaper one behind it
    // may still fit. With room for 5 and costs 3, 4 and 2, the first leaves 2, the second is
    // dropped and the third fills the wheel.
    for (const Value& id : actions) {
      const int64_t cost = soak_number(costs, id.as_string().c_str());
      if (cost > room) continue;
      room -= cost;
      kept.push_back(id);
    }
    return kept;
  }

  const Value& snap_;
  GameSession& session_;
  Rng& rng_;
  std::vector<const Value*> owned_;
  std::vector<std::pair<Value, int64_t>> offers_;
};

// A command the run should refuse, or one of another state that it may take.
Value soak_bad_command(const Value& snapshot, SoakOffers& offers, Rng& rng) {
  static const char* const UNKNOWN_ID_OPS[] = {"event", "choice", "claim",  "sell",    "use",
                                               "equip", "buy",    "battle", "restock", "body_imprint"};
  static const char* const PLAIN_OPS[] = {
      "advance",         "leave",   "boss",         "courtyard_open", "courtyard_leave",
      "courtyard_fight", "draw",    "refresh",      "suspend_draw",   "spin",
      "escape",          "confirm", "claim_battle", "claim_all",      "rewards_done"};
  // Drawn before the sort is chosen, though only the sort with owned items reads it; it is empty
  // when nothing is owned.
  const std::string uid = offers.owned_uid();
  switch (rng.random_int(0, 4)) {
    case 0: {
      const std::string op = UNKNOWN_ID_OPS[rng.random_index(std::size(UNKNOWN_ID_OPS))];
      // Buy and equip take a second argument, which is given here so that the unknown id is what
      // is wrong with them.
      if (op == "buy") return GameCommand::make(op, {"i99999999:start", "offer.none"});
      if (op == "equip") return GameCommand::make(op, {"i99999999", true});
      return GameCommand::make(
          op, {op == "choice" || op == "battle" || op == "body_imprint" ? "none.such" : "i99999999"});
    }
    case 1: {
      const int64_t candidates =
          static_cast<int64_t>(soak_list(soak_at(snapshot, "draw"), "candidates").size());
      // The edges of the index: below zero, one past the last, well past it, and beyond 32 bits.
      // Three candidates give -1, 3, 10 and 1099511627776; with no draw open the second is 0.
      const int64_t indexes[] = {-1, candidates, candidates + 7, int64_t{1} << 40};
      return GameCommand::make("select", {indexes[rng.random_index(std::size(indexes))], ""});
    }
    case 2:
      // One of these may happen to suit the current state and be accepted; step() then checks it
      // like any other command.
      return GameCommand::make(PLAIN_OPS[rng.random_index(std::size(PLAIN_OPS))]);
    case 3: {
      // An owned item where another kind is meant, or used again right away.
      const char* ops[] = {"use", "sell", "discard_item", "claim", "event"};
      return GameCommand::make(ops[rng.random_index(std::size(ops))], {uid});
    }
    default: {
      // Records no interface makes.
      const Value records[] = {
          GameCommand::make("select", {"first"}),
          GameCommand::make("buy"),
          GameCommand::make("fly"),
          Value(Dict{{"op", "advance"}, {"args", "none"}}),
          Value(int64_t{5}),
          GameCommand::make("rival_duel_result", {Dict()}),
          GameCommand::make("loadout", {Array{"none.such", 3}}),
      };
      // These break the shape instead of the ids: text for an index, missing arguments, text where
      // the argument list belongs, a bare number for a whole record.
      return records[rng.random_index(std::size(records))];
    }
  }
}

// The checkpoint, encoded, decoded and loaded into a fresh engine, captures
// to the same bytes; the reason when not.
std::string soak_round_trip_fault(GameSession& session) {
  const Bytes bytes = encode_value(session.checkpoint());
  Value decoded;
  if (decode_value(bytes, decoded) != Err::OK) return "the checkpoint does not decode";
  std::unique_ptr<GameEngine> loaded = session.prepare_engine(decoded);
  if (!loaded) return "the checkpoint does not load";
  // Encoded bytes are compared, so a difference that shows only in the encoding is a fault too.
  if (encode_value(loaded->capture_checkpoint()) != bytes)
    return "the loaded checkpoint captures other bytes";
  return "";
}

class SoakRun {
 public:
  // The seed is mixed with a constant so that the picks do not repeat the sequence of a generator
  // started from the plain seed, which the run itself is given.
  SoakRun(const ContentRegistry& registry, const std::string& directory, const RandomPlay::Options& options,
          RandomPlayReport& report)
      : h_(registry, directory), options_(options), report_(report), rng_(report.seed ^ 0x5eed) {
    // The character's milestone is unlocked before play() starts the run, so characters that begin
    // locked can be played as well.
    if (const auto* character = registry.find_as<CharacterDefinition>(report.character);
        character && !character->unlock_milestone.empty())
      h_.progress.unlock({character->unlock_milestone});
  }

  void play() {
    if (Err err = h_.new_run(report_.character, report_.seed); err != Err::OK)
      return problem("the run does not start: " + std::string(err_text(err)));
    if (std::string failure = h_.failure(); !failure.empty()) return problem("the start failed: " + failure);
    // The baseline for refusals before the first accepted command. It is not added to checksums_,
    // which holds accepted commands only.
    checksum_ = h_.checksum();
    bool going = true;
    while (report_.commands < options_.max_commands) {
      if (RunController::is_finished(*h_.session.engine())) {
        report_.finished = true;
        break;
      }
      if (!(going = step())) break;
    }
    const GameEngine& engine = *h_.session.engine();
    const ActorState* player = engine.state.find_actor(names::PLAYER);
    // Reaching the end of the journey is not enough: the player must also exist and be alive.
    report_.completed = engine.state.journey.phase == JourneyState::Phase::COMPLETE && player && player->alive;
    report_.region = engine.state.journey.region_id;
    // Only a run that finished or used up its commands is played back. A run that step() stopped
    // has already reported why.
    if (going) check_recording();
  }

 private:
  // One command and its checks; false when the run cannot go on.
  bool step() {
    // The snapshot is a named local because the offers point into it. They are built even for a
    // bad command, which borrows an owned uid from them.
    const Value snapshot = h_.session.snapshot();
    SoakOffers offers(snapshot, h_.session, rng_);
    // With bad_one_in at 20 about one command in twenty is bad; at 1 every command is.
    const bool bad = rng_.random_int(1, options_.bad_one_in) == 1;
    Value command = bad ? soak_bad_command(snapshot, offers, rng_) : offers.pick();
    if (command.is_null()) {
      problem("nothing is offered");
      return false;
    }
    const int64_t began = soak_thread_usec();
    const Err err = h_.perform(command);
    // The time covers the command alone, not the snapshot, the checksum or the round trip.
    const int64_t usec = soak_thread_usec() - began;
    ++report_.commands;
    report_.bad += bad;
    // Noted before the checks, so that the command that caused a problem is the last line of its
    // report.
    recent_.push_back(command.debug_text() + " -> " + std::string(err_text(err)));
    if (recent_.size() > 12) recent_.pop_front();
    if (usec > report_.slowest_usec) {
      report_.slowest_usec = usec;
      report_.slowest_command = command.debug_text();
    }
    // A failed engine and an unsettled session come before the command's own result, since the
    // checks further down need a run at rest.
    if (std::string failure = h_.failure(); !failure.empty()) {
      problem("the engine failed: " + failure);
      return false;
    }
    if (h_.session.is_busy()) {
      problem("the command never settled");
      return false;
    }
    if (err != Err::OK) {
      // Bad or offered, a refused command must leave the run as the last accepted one, or the
      // start, left it.
      if (h_.checksum() != checksum_) problem("a refused command changed the run");
      // What the snapshot offers must be taken now and then, or the run is stuck.
      if (!bad && ++refused_in_a_row_ > MAX_REFUSED_IN_A_ROW) {
        problem("every offered command is refused");
        return false;
      }
      return true;
    }
    // An accepted bad command says nothing about whether the offers work, so it leaves the count
    // alone.
    if (!bad) refused_in_a_row_ = 0;
    ++report_.accepted;
    checksum_ = h_.checksum();
    // One entry for each accepted command, in order; check_recording() compares both the recording
    // and the playback with this list.
    checksums_.push_back(checksum_);
    // A fault here is reported but does not end the run, because the live engine can still go on.
    if (std::string fault = soak_round_trip_fault(h_.session); !fault.empty()) problem(fault);
    return true;
  }

  void check_recording() {
    // What was recorded during the run is compared before what the playback settles to, so a wrong
    // recording can be told from a playback that takes another course.
    if (h_.recorded_checksums() != checksums_) problem("the recording holds other checksums than the run");
    std::string error;
    const std::vector<std::string> replayed = h_.play_back(error);
    // A playback that stopped early has an incomplete list, so only its error is reported.
    if (!error.empty())
      problem("the playback stopped: " + error);
    else if (replayed != checksums_)
      problem("the playback settled to other checksums");
    h_.player.close();
  }

  void problem(const std::string& what) {
    // Character, seed and command number say which run to repeat and how far; the recent commands
    // follow, oldest first.
    std::string text = what + " (" + report_.character.str() + " seed " + std::to_string(report_.seed) +
                       ", command " + std::to_string(report_.commands) + "); last commands:";
    for (const std::string& line : recent_) text += "\n  " + line;
    report_.problems.push_back(std::move(text));
  }

  SessionHarness h_;
  // Options and report belong to the caller and must outlive this object.
  const RandomPlay::Options& options_;
  RandomPlayReport& report_;
  Rng rng_;
  std::string checksum_;                // of the run as it stands
  std::vector<std::string> checksums_;  // after each accepted command
  std::deque<std::string> recent_;
  int64_t refused_in_a_row_ = 0;  // offered commands only
  static constexpr int64_t MAX_REFUSED_IN_A_ROW = 100;
};

}  // namespace

RandomPlay::RandomPlay(const ContentRegistry& registry, std::string directory)
    : RandomPlay(registry, std::move(directory), Options()) {}

RandomPlay::RandomPlay(const ContentRegistry& registry, std::string directory, Options options)
    : registry_(registry), directory_(std::move(directory)), options_(options) {}

RandomPlayReport RandomPlay::play(Id character, int64_t seed) {
  RandomPlayReport report;
  report.character = character;
  report.seed = seed;
  // Each pair of character and seed has its own folder, so runs of different pairs do not share
  // files.
  const std::string folder = directory_ + "/" + character.str() + "-" + std::to_string(seed);
  {
    // The inner block destroys the harness before the folder is removed, so the session no longer
    // uses files that are being deleted.
    SoakRun run(registry_, folder, options_, report);
    run.play();
  }
  // Taking the error code keeps a failed removal from throwing, so the report is returned either
  // way.
  std::error_code ignored;
  if (!options_.keep_files) std::filesystem::remove_all(folder, ignored);
  return report;
}

std::vector<Id> RandomPlay::characters() const {
  return listed(true);
}

std::vector<Id> RandomPlay::every_character() const {
  return listed(false);
}

std::vector<Id> RandomPlay::listed(bool unlocked_only) const {
  // The session is given pointers to the clock and the timers, so both are declared first and
  // outlive it.
  ManualClock clock;
  TimerQueue timers;
  GameSession::Setup setup;
  setup.clock = &clock;
  setup.timers = &timers;
  GameSession session(std::move(setup));
  session.initialize(registry_, nullptr);
  std::vector<Id> out;
  // The session's own list decides what is unlocked; no run is started to find out.
  for (const Value& character : session.characters())
    if (!unlocked_only || soak_flag(character, "unlocked")) out.push_back(Id(soak_text(character, "id")));
  return out;
}

}  // namespace wf
