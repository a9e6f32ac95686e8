#!/usr/bin/env bash
# Builds the core library and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ and runs them (offscreen).
# Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ ! -f build-sanitize/CMakeCache.txt ]; then
  generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  cmake -S . -B build-sanitize "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREVIV_SANITIZE=ON
fi
cmake --build build-sanitize -j2 --target core-tests
cd build-sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/../tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest -L core -j2 --output-on-failure --timeout 600
