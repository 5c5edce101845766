#!/usr/bin/env bash
# Start-up of the program against the empty Qt window, each under a session bus of its own (without
# one, Qt would start a bus of its own on every start and the figures would be noise): first on X
# (an Xvfb of its own), then offscreen. Builds and generates the data as run.sh does.
#   bash bench/startup.sh [runs]          (default 15 of each; run.sh's environment applies)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-15}
filter='--benchmark_filter=startup/process_to_idle_main_window'

# Xvfb picks a free display and tells it through the descriptor.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "bench/startup.sh: Xvfb did not start" >&2; exit 1; }
display=":$(head -1 "$display_file")"

echo "== on X ($display), session bus"
DISPLAY=$display dbus-run-session -- bash "$root/bench/run.sh" "$filter" --startup-runs "$runs" --startup-platform xcb
echo "== offscreen, session bus"
dbus-run-session -- bash "$root/bench/run.sh" "$filter" --startup-runs "$runs" --startup-platform offscreen
