#!/usr/bin/env bash
# Sets up, builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
cmake --build --preset release
# CI runs the window run itself, beside its other steps (.ci/run).
if [ "${WF_WINDOW_RUN_LATER:-0}" = 1 ]; then
  ctest --preset release -LE window
else
  ctest --preset release
fi
