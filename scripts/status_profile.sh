#!/usr/bin/env bash
# Where the late-run battle of the battle benchmark spends its time: the
# inclusive shares of status application and of status ticks and expiry,
# counted by callgrind over the benchmark's own loop. Run after a release build.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/release/bench/wf_battle_flow_bench}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" \
  "--toggle-collect=wf::(anonymous namespace)::BM_LateRunBattles(benchmark::State&)" \
  "$bench" --benchmark_filter=LateRun --benchmark_min_time=1 >/dev/null 2>&1
callgrind_annotate --inclusive=yes "$out" | awk '
  function count(line) { gsub(/,/, "", line); split(line, parts, " "); return parts[1] + 0 }
  /PROGRAM TOTALS/ { total = count($0) }
  /\?\?\?:wf::StatusRules::apply\(/ { apply = count($0) }
  /\?\?\?:wf::StatusRules::tick\(/ { tick = count($0) }
  /\?\?\?:wf::StatusRules::expire\(/ { expire = count($0) }
  /\?\?\?:wf::content::RowStatus::(modifiers|before|react|on_tick)\(/ { hooks += count($0) }
  END {
    if (total == 0) { print "no profile"; exit 1 }
    printf "late-run battles, instructions: %d\n", total
    printf "status application:        %5.1f%%\n", 100 * apply / total
    printf "status ticks and expiry:   %5.1f%%\n", 100 * (tick + expire) / total
    printf "status rows hooks:         %5.1f%%\n", 100 * hooks / total
  }'
