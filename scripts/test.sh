#!/usr/bin/env bash
# Sets up, builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
cmake --build --preset release
ctest --preset release
