#!/usr/bin/env bash
# Runs clang-tidy with the root .clang-tidy over every source of src/, using
# the compile commands of build/ (made by scripts/build.sh). Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/compile_commands.json ]; then
  bash scripts/build.sh
fi
run-clang-tidy -p build -j 2 -quiet "$PWD/src/.*\.cpp\$"
