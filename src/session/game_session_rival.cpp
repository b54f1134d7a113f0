// The session's share for the rival traveller: idle-frame catch-up, its news
// in Chinese, the watching session and its document, the items of its panel,
// and the development entry that begins effects without a command.
#include <algorithm>

#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "engine/unavailable_answer.h"
#include "model/definitions/content_definition.h"
#include "platform/printf_format.h"
#include "rival/rival_rules.h"
#include "rival/rival_simulator.h"
#include "session/game_session.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;
using names::RIVAL_ENEMY;

using Kind = ContentDefinition::Kind;

// Kind and equipped come in as arguments and are not read off the instance, which lets
// `enemy_items` list a loaded potion as an unequipped consumable. The kind goes out as its integer
// value.
Dict item_entry(const ContentInstance& instance, Kind kind, bool equipped) {
  return Dict{{"id", instance.definition_id.str()},
              {"kind", static_cast<int64_t>(kind)},
              {"equipped", equipped},
              {"quantity", instance.quantity},
              {"enhancement", instance.enhancement}};
}

// The instances of the rival's saved run; a record that does not read is left out.
std::vector<ContentInstance> saved_instances(const Dict& rival) {
  std::vector<ContentInstance> out;
  // Each step down through checkpoint, run and instances turns into null when the key is missing
  // or holds another type, so a rival without a saved run gives an empty list and no error.
  const Value* checkpoint = rival.find("checkpoint");
  const Value* run = checkpoint && checkpoint->is_dict() ? checkpoint->as_dict().find("run") : nullptr;
  const Value* records = run && run->is_dict() ? run->as_dict().find("instances") : nullptr;
  if (!records || !records->is_array()) return out;
  for (const Value& record : records->as_array()) {
    ContentInstance instance;
    if (ContentInstance::from_record(record, instance) == Err::OK) out.push_back(std::move(instance));
  }
  return out;
}

// Quality numbers as talents carry them; anything else shows as it came.
std::string quality_label(const Value& quality) {
  // The index is the quality number: 0 reads "R" and 5 reads "EX", while 6 or -1 falls through and
  // shows as the number itself.
  static const char* const LABELS[] = {"R", "SR", "SSR", "UR", "UR+", "EX"};
  if (quality.is_int() && quality.as_int() >= 0 && quality.as_int() < int64_t(std::size(LABELS)))
    return LABELS[quality.as_int()];
  // A null quality, which the caller passes when the news entry has none, ends here as "?".
  return quality.is_number() ? quality.debug_text() : "?";
}

// A missing key and a value that is no string both read as empty text, so a malformed news entry
// still gives a message.
std::string text_of(const Dict& item, const char* key) {
  const Value* value = item.find(key);
  return value && value->is_string() ? value->as_string() : "";
}

}  // namespace

// The pointer is borrowed from the engine and goes with it. Null means there is no run or the run
// has no simulator, and callers must check for both.
RivalSimulator* GameSession::rival() const {
  return engine_ ? engine_->rival_simulator.get() : nullptr;
}

// A simulator that stands in an error does not count as pending even when it is behind. Otherwise
// `rival_frame` would keep asking for frames for a catch-up that cannot finish.
bool GameSession::rival_pending() const {
  RivalSimulator* simulator = rival();
  return simulator && engine_->live && simulator->error() == Err::OK && simulator->is_behind(*engine_);
}

void GameSession::rival_frame() {
  const int64_t budget = sync_requested_ ? SYNC_BUDGET_USEC : IDLE_BUDGET_USEC;
  const int64_t start = clock_->now_usec();
  // Each pump gets what is left of the budget: with 4000 to spend and 1500 gone, the next may use
  // 2500. One that runs over, to 4100 say, ends the loop, and the rest waits for the next frame.
  for (int64_t spent = 0; rival_pending() && spent < budget; spent = clock_->now_usec() - start)
    rival()->pump(*engine_, std::max<int64_t>(1, budget - spent));
  publish_rival_news();
  // The news goes out on each frame, also while the rival is still behind. Pending is asked afresh
  // afterwards, because the listeners have run in between.
  if (rival_pending()) return;
  processing_ = false;
  if (!sync_requested_) return;
  // Cleared before the signal goes out, so a listener that calls `ensure_rival_synced` again can
  // set it anew without losing the request.
  sync_requested_ = false;
  RivalSimulator* simulator = rival();
  rival_synced.emit(simulator ? simulator->error() : Err::OK);
}

// True means there is nothing to wait for, which includes a run without a rival and a simulator
// stopped by an error. False without a run or while busy requests nothing, so the caller has to
// ask again; otherwise it sets both flags and `rival_frame` answers later through `rival_synced`.
bool GameSession::ensure_rival_synced() {
  if (!engine_ || is_busy()) return false;
  RivalSimulator* simulator = rival();
  if (!simulator || (simulator->error() == Err::OK && !simulator->is_behind(*engine_))) return true;
  sync_requested_ = true;
  processing_ = true;
  return false;
}

std::string GameSession::rival_name() const {
  // No lookup of an id the catalog lacks: the rival's content may not be there.
  std::string name = content_name(RIVAL_ENEMY);
  return name.empty() ? RIVAL_ENEMY.str() : name;
}

void GameSession::publish_rival_news() {
  RivalSimulator* simulator = rival();
  if (!simulator) return;
  // Taken before the replay check, so entries that arise in replay mode are dropped here and not
  // announced once it ends.
  Array news = simulator->take_news();
  if (replay_mode || news.empty()) return;
  const std::string name = rival_name();
  std::vector<std::string> messages;
  for (const Value& entry : news) {
    if (!entry.is_dict()) continue;
    const Dict& item = entry.as_dict();
    if (text_of(item, "kind") == "infinity") {
      messages.push_back(printf_format("%s 已抵达「无限」", name));
    } else {
      // An entry of another kind than "infinity" counts as an item gained: quality 2 puts "SSR"
      // before the quoted name.
      const Value* quality = item.find("quality");
      messages.push_back(printf_format("%s 取得了 %s「%s」", name,
                                       quality_label(quality ? *quality : Value()), text_of(item, "name")));
    }
  }
  if (!messages.empty()) rival_news.emit(messages);
}

// The new session gets a copy of this one's setup, so both use the same timer queue, which must
// outlive them. It starts without a run; the caller owns it and loads one.
std::unique_ptr<GameSession> GameSession::rival_session() const {
  if (!engine_ || is_busy() || !RivalSimulator::has_checkpoint(engine_->state.rival)) return nullptr;
  auto session = std::make_unique<GameSession>(setup_);
  session->initialize(*registry_, nullptr);
  return session;
}

Dict GameSession::rival_recording() const {
  Dict document;
  if (!engine_) return document;
  const Dict& record = engine_->state.rival;
  const Value* latest = record.find("checkpoint");
  const Value* opening = record.find("opening");
  // Without a recorded opening the latest checkpoint stands in for it, so both keys then hold the
  // same value.
  if (!opening || opening->is_null()) opening = latest;
  const Value* commands = record.find("commands");
  const Value* saved = record.find("recent");
  Dict recent = saved && saved->is_dict() ? saved->as_dict() : Dict();
  // The simulator's checkpoints in memory are laid over the saved ones, and on a shared index the
  // one in memory wins. This works on a copy, so the run's own record is unchanged.
  if (RivalSimulator* simulator = rival())
    for (const auto& [index, checkpoint] : simulator->checkpoints()) recent.set(index, checkpoint);
  document.append("opening", opening ? *opening : Value());
  document.append("latest", latest ? *latest : Value());
  document.append("commands", commands && commands->is_array() ? *commands : Value(Array()));
  document.append("recent", std::move(recent));
  return document;
}

// The try spans the whole body, so a failed check, the one for a missing run included, discards
// the items gathered so far and returns the unavailable answer.
Array GameSession::enemy_items() const try {
  WF_CHECK(engine_ != nullptr, "enemy_items without a run");
  const GameState& state = engine_->state;
  const BattleState& battle = state.battle;
  auto definition_of = [this](const ContentInstance& instance) {
    return registry_->find(instance.definition_id);
  };
  Array items;
  // Here the battle's own instances are the source, listed in `item_order`. An instance whose
  // definition the registry lacks is skipped.
  if (battle.is_active() && battle.rival_history) {
    for (const std::string& uid : state.item_order) {
      const InstanceRef instance = state.find_instance(uid);
      if (!instance || !instance->owned_by(ENEMY)) continue;
      if (const ContentDefinition* definition = definition_of(*instance))
        items.push_back(item_entry(*instance, definition->kind, instance->equipped));
    }
    return items;
  }
  const bool potions_loaded =
      battle.is_active() && battle.encounter.rival_duel && battle.rival_potions_loaded;
  for (const ContentInstance& instance : saved_instances(state.rival)) {
    const ContentDefinition* definition = definition_of(instance);
    // In its own saved run the rival is the player, so its items are owned by PLAYER there and by
    // ENEMY in the battle above and below.
    if (!definition || !instance.owned_by(PLAYER)) continue;
    if (definition->kind != Kind::EQUIPMENT && definition->kind != Kind::CONSUMABLE) continue;
    // Recovery items in the save are passed over once the battle has loaded them, since the last
    // loop lists the live ones. With 5 saved and 3 left in battle, the panel shows a single entry
    // of 3.
    if (potions_loaded && RivalRules::is_battle_recovery_item(*definition)) continue;
    items.push_back(item_entry(instance, definition->kind, instance.equipped));
  }
  if (!potions_loaded) return items;
  for (const InstanceRef& instance : state.instances) {
    const ContentDefinition* definition = definition_of(*instance);
    if (definition && instance->owned_by(ENEMY) &&
        RivalRules::is_battle_recovery_item(*definition))
      items.push_back(item_entry(*instance, Kind::CONSUMABLE, false));
  }
  return items;
} catch (const CheckFailure& failure) {
  return unavailable_list(failure, Id());
}

Err GameSession::submit(const EffectList& effects) {
  const Id op("submit");
  if (replay_mode || !engine_) return report(op, Err::UNAVAILABLE);
  if (Err err = engine_->begin(effects, op); err != Err::OK) return report(op, err);
  // The cached snapshot is dropped only after the engine has accepted the effects, so a refused
  // call leaves it in place.
  snapshot_cache_ = Value();
  return begin_busy(op);
}

}  // namespace wf
