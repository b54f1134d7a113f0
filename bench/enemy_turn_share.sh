#!/usr/bin/env bash
# The share of the enemy's turn in whole battles against the shipped enemies,
# counted by callgrind in instructions: one iteration (ten battles) of each
# enemy's BM_EnemyTurnShare, once with every task collected and once with only
# the enemy's. Build the release preset first.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/release/bench/wf_enemy_battle_bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
instructions() { sed -n 's/^totals: *//p' "$1" | awk '{print $1}'; }
for i in 0 1 2 3; do
  for mode in all enemy; do
    if [ "$mode" = enemy ]; then export WF_CALLGRIND_ENEMY=1; else unset WF_CALLGRIND_ENEMY; fi
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$mode.$i" \
      "$bench" --benchmark_filter="BM_EnemyTurnShare/$i\$" --benchmark_min_time=0 >"$out/$mode.$i.log" 2>&1
  done
  enemy=$(grep -o 'enemy\.[a-z_]*' "$out/all.$i.log" | tail -1)
  awk -v name="$enemy" -v all="$(instructions "$out/all.$i")" -v mine="$(instructions "$out/enemy.$i")" \
    'BEGIN { printf "%s: the enemy'"'"'s turn is %.1f%% of %d instructions (ten battles)\n", name, 100 * mine / all, all }'
done
