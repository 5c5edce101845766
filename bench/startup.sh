#!/usr/bin/env bash
# Start-up of the program against the empty Qt window, each under a session bus of its own (without
# one, Qt would start a bus of its own on every start and the figures would be noise): first on X
# (an Xvfb of its own), then offscreen. Builds and generates the data as run.sh does.
#   bash bench/startup.sh [runs]          (default 15 of each; run.sh's environment applies)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-15}
filter='--benchmark_filter=startup/process_to_idle_main_window'

# An Xvfb of its own on the first display from :40 on that nothing holds (no lock file, no socket),
# trying the next one if it still fails to start there (another server may have just taken it).
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null' EXIT
for number in $(seq 40 99); do
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
  # -noreset: the server must not start over each time its last client (one start) goes.
  Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp -noreset 2>/dev/null &
  xvfb=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$number" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$number" ]; then
    display=":$number"
    break
  fi
  kill "$xvfb" 2>/dev/null || true
  xvfb=
done
[ -n "$xvfb" ] || { echo "bench/startup.sh: no Xvfb could start on :40 to :99" >&2; exit 1; }

echo "== on X ($display), session bus"
DISPLAY=$display dbus-run-session -- bash "$root/bench/run.sh" "$filter" --startup-runs "$runs" --startup-platform xcb
echo "== offscreen, session bus"
dbus-run-session -- bash "$root/bench/run.sh" "$filter" --startup-runs "$runs" --startup-platform offscreen
