#!/usr/bin/env bash
# The share of the capture and the replay checksum in each command of the whole
# fixture run carrying 0, 200 or 2,000 more items, counted by callgrind in
# instructions over the runs after the first: the command (execution and
# pump), the capture, the checksum and, inside it, SHA-256. Build the release
# preset first.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/release/bench/wf_command_checksum_bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for carried in 0 200 2000; do
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$carried" \
    "$bench" --benchmark_filter="carried:$carried/" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes --threshold=100 "$out/$carried" | awk -v carried="$carried" '
    function take(pattern) { if ($0 ~ pattern) { gsub(",", "", $1); return $1 } return 0 }
    { command += take("GameCommand::execute\\(") + take("GameEngine::pump\\(");
      capture += take("GameEngine::capture_checkpoint\\(\\)");
      checksum += take("ReplayCodec::checksum");
      hash += take("wf::Sha256::update\\(") }
    END { printf "carried %s: command %d, capture %d, checksum %d (SHA-256 %d) instructions: capture and checksum %.1f%%, SHA-256 %.1f%%\n",
          carried, command, capture, checksum, hash, 100 * (capture + checksum) / (command + capture + checksum),
          100 * hash / (command + capture + checksum) }'
done
