#!/usr/bin/env bash
# Where the late-run battle of the battle benchmark spends its time: the
# inclusive shares of status application and of status ticks and expiry,
# counted by callgrind over the benchmark's own loop. Run after a release build.
# By default only the first battle is played, the same one on every build, so
# that two builds' figures compare; a second argument (seconds) plays more.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/release/bench/wf_battle_flow_bench}
min_time=${2:-0}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Collected inside the loop that plays the battles: a toggle on the benchmark
# function itself also toggles on the battle-start lambda nested in it.
valgrind --tool=callgrind --callgrind-out-file="$out" \
  "--toggle-collect=*play_battles<*BM_LateRunBattles*" \
  "$bench" --benchmark_filter=LateRun "--benchmark_min_time=$min_time" >/dev/null 2>&1
# Each battle's rewards are claimed once, from the loop itself.
battles=$(callgrind_annotate --tree=calling "$out" |
  sed -n 's/.*> *???:wf::RewardController::claim_battle(wf::GameEngine&) (\([0-9,]*\)x).*/\1/p' |
  head -1 | tr -d ,)
callgrind_annotate --inclusive=yes --threshold=100 "$out" | awk -v battles="${battles:-0}" '
  function count(line) { gsub(/,/, "", line); split(line, parts, " "); return parts[1] + 0 }
  /PROGRAM TOTALS/ { total = count($0) }
  /\?\?\?:wf::StatusRules::apply\(/ { apply = count($0) }
  /\?\?\?:wf::StatusRules::tick\(/ { tick = count($0) }
  /\?\?\?:wf::StatusRules::expire\(/ { expire = count($0) }
  /\?\?\?:wf::content::RowStatus::(modifiers|before|react|on_tick)\(/ { hooks += count($0) }
  END {
    if (total == 0) { print "no profile"; exit 1 }
    printf "late-run battles, instructions: %d\n", total
    if (battles > 0) printf "instructions a battle:     %d (%d battles)\n", total / battles, battles
    printf "status application:        %5.1f%%\n", 100 * apply / total
    printf "status ticks and expiry:   %5.1f%%\n", 100 * (tick + expire) / total
    printf "status rows hooks:         %5.1f%%\n", 100 * hooks / total
  }'
