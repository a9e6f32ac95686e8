#!/usr/bin/env bash
# Installs the dependencies and builds reviv into build/ (program in build/bin).
# With CI set (as CI services do: CI=true), compiler warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "${CI:-}" in
  "" | false | 0) ci=false ;;
  *) ci=true; options+=(-DREVIV_WERROR=ON) ;;
esac
if [ ! -f build/CMakeCache.txt ]; then
  generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  cmake -S . -B build "${generator[@]}" "${options[@]}"
elif [ "$ci" = true ]; then
  cmake -S . -B build -DREVIV_WERROR=ON
fi
cmake --build build -j2
