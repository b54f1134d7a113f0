// Names the rules read and write in many places: actors, query and record
// keys, stats and resources, interned once. Header only, so every part of the
// game may use it; the content vocabulary (vocabulary.h) checks the names that
// rows write against the rules' tables.
#pragma once

#include "platform/id.h"

namespace wf::names {

// An inline constant is one object for the whole program, made at start-up before the
// namespace-scope objects a source file defines below its include of this header. The text
// identifies an id, not the constant's name: an Id made elsewhere from "action_id" equals this
// one, so changing a text here parts it from places that spell it out.
inline const Id ACTION_ID{"action_id"};
inline const Id ACTOR_ID{"actor_id"};
inline const Id ACTUAL{"actual"};
inline const Id ALLOW_DEAD_ACTOR{"allow_dead_actor"};
inline const Id AMOUNT{"amount"};
inline const Id BALANCE_AFTER{"balance_after"};
inline const Id BASE{"base"};
inline const Id BATTLE{"battle"};
inline const Id BLOCK_FLAT{"block_flat"};
inline const Id CANCELLED{"cancelled"};
inline const Id COOLDOWN{"cooldown"};
inline const Id CRITICAL{"critical"};
inline const Id CRITICAL_COUNT{"critical_count"};
inline const Id CRITICAL_PROBABILITIES{"critical_probabilities"};
inline const Id CRIT_CHANCE{"crit_chance"};
inline const Id CRIT_MULTIPLIER{"crit_multiplier"};
inline const Id DAMAGE{"damage"};
inline const Id DAMAGE_TYPE{"damage_type"};
inline const Id DAMAGE_TYPES{"damage_types"};
inline const Id DIRECT{"direct"};
inline const Id EMPTY_WHEEL{"empty_wheel"};
inline const Id ENEMY{"enemy"};
inline const Id EXECUTION_ID{"execution_id"};
inline const Id GOLD{"gold"};
inline const Id HEALING_DISABLED{"healing_disabled"};
inline const Id HP{"hp"};
inline const Id HP_MAX{"hp_max"};
// Separate from IDS: a value stored under "id" is not found under "ids".
inline const Id ID{"id"};
inline const Id IDS{"ids"};
inline const Id IGNORES_IMMUNITY{"ignores_immunity"};
inline const Id INDEX{"index"};
inline const Id INVERTED{"inverted"};
inline const Id INVERT_RECIPIENTS{"invert_recipients"};
inline const Id LANDING{"landing"};
inline const Id MERGED_ATTACK{"merged_attack"};
inline const Id MP{"mp"};
inline const Id MP_MAX{"mp_max"};
inline const Id NORMAL_ATTACK{"normal_attack"};
inline const Id NORMAL_ATTACK_EFFECTS{"normal_attack_effects"};
inline const Id ORIGIN_CRITICAL{"origin_critical"};
// The text is "overflow", unlike the constant's name. Some C libraries define OVERFLOW as a macro
// in math.h, which would replace a constant called that.
inline const Id OVERFLOW_AMOUNT{"overflow"};
inline const Id OVERFLOW_MP{"overflow_mp"};
inline const Id PLAYER{"player"};
inline const Id PLAYER_ALIVE{"player_alive"};
inline const Id PLAYER_CHAIN_LIMIT{"player_chain_limit"};
inline const Id POINT{"point"};
inline const Id POOL{"pool"};
inline const Id PREVENTED{"prevented"};
inline const Id REASON{"reason"};
inline const Id REDUCTION_IGNORED{"reduction_ignored"};
inline const Id REJECTED{"rejected"};
inline const Id REQUESTED{"requested"};
inline const Id RESOLVED{"resolved"};
inline const Id RESOURCE_MAX{"resource_max"};
// A dotted text, unlike the other names here. ENEMY ("enemy") is a different id and does not match
// this one.
inline const Id RIVAL_ENEMY{"enemy.rival_traveler"};
inline const Id ROULETTE_CAPACITY{"roulette_capacity"};
inline const Id SOURCE_UID{"source_uid"};
inline const Id SPIN{"spin"};
inline const Id SPINS{"spins"};
inline const Id STAT{"stat"};
inline const Id TARGET_ID{"target_id"};
inline const Id UID{"uid"};
// Timer records hold their clock unit under this key, as an integer. With another text here the
// unit in an already saved record would not be found, and awaited_count would take that timer as
// ready.
inline const Id UNIT{"unit"};
inline const Id UNPAID_RESOURCES{"unpaid_resources"};
inline const Id WEIGHTS{"weights"};

}  // namespace wf::names
