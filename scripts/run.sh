#!/usr/bin/env bash
# Installs, builds and starts reviv.
#   scripts/run.sh          the program against the service named in build/bin/db/service.ini
#                           (the real map service when that file is absent)
#   scripts/run.sh --sim    also starts the map service simulator on 127.0.0.1:18080 and points
#                           build/bin/db/service.ini at it; delete that file to use the real service again
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ "${1:-}" = "--sim" ]; then
  build/tools/mapsim/mapsim --port 18080 &
  sim=$!
  trap 'kill $sim 2>/dev/null || true' EXIT
  mkdir -p build/bin/db
  printf '[set]\r\nhost=127.0.0.1:18080\r\niplocation=http://127.0.0.1:18080/iplocation\r\n' > build/bin/db/service.ini
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting reviv under Xvfb (xvfb-run)."
  exec_cmd=(xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/reviv)
else
  exec_cmd=(build/bin/reviv)
fi
"${exec_cmd[@]}"
