#!/usr/bin/env bash
# Installs, builds and starts reviv.
#   scripts/run.sh          the program against the service named in build/bin/db/service.ini
#                           (the real map service when that file is absent)
#   scripts/run.sh --sim    also starts the map service simulator on 127.0.0.1:18080 and points
#                           build/bin/db/service.ini at it while the program runs; when the program
#                           ends (or crashes, or this script is interrupted) the previous service.ini
#                           comes back, or the file is removed if there was none
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ "${1:-}" = "--sim" ]; then
  ini=build/bin/db/service.ini
  mkdir -p build/bin/db
  saved=""
  if [ -e "$ini" ]; then
    saved=$(mktemp)
    cp -p "$ini" "$saved"
  fi
  sim=""
  app=""
  restore() {
    for pid in $app $sim; do
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    done
    if [ -n "$saved" ]; then
      cp -p "$saved" "$ini" && rm -f "$saved"
    else
      rm -f "$ini"
    fi
  }
  trap restore EXIT
  # A signal ends the script through exit, so the EXIT trap runs.
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  build/tools/mapsim/mapsim --port 18080 &
  sim=$!
  printf '[set]\r\nhost=127.0.0.1:18080\r\niplocation=http://127.0.0.1:18080/iplocation\r\n' > "$ini"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting reviv under Xvfb (xvfb-run)."
  run_cmd=(xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/reviv)
else
  run_cmd=(build/bin/reviv)
fi
if [ "${1:-}" = "--sim" ]; then
  # Not exec: the script stays to put service.ini back when the program ends.
  # The program runs in the background so that a signal to the script is
  # handled at once (ending the program too), not after the program has ended.
  "${run_cmd[@]}" &
  app=$!
  wait "$app"
else
  "${run_cmd[@]}"
fi
