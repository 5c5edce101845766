# Shared by the end-to-end scripts (sourced): failure counting, polling, and a private Xvfb.
# Expects FAILURES and WORK to be set by the script.

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

# Polls a command every tenth of a second until it succeeds, at most the given number of times.
poll() {
  local tries=$1 i
  shift
  for i in $(seq 1 "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
# 10 s at most; 2 s for a step that may need a second try.
wait_until() { poll 100 "$@"; }
wait_briefly() { poll 20 "$@"; }
process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Starts Xvfb at 1920x1080 on a display number nobody uses and sets XVFB_PID and DISPLAY_NUMBER.
# Runs started at the same moment may pick the same one: the server that loses the display's lock
# exits without writing its number, and its run tries the next one.
start_private_xvfb() {
  local n
  for n in $(seq 91 199); do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
    : >"$WORK/display"
    # -noreset: by default the server resets when its last client leaves and refuses connections meanwhile.
    Xvfb ":$n" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_until eval '[ -s "$WORK/display" ] || process_gone "$XVFB_PID"'
    if [ -s "$WORK/display" ]; then DISPLAY_NUMBER=$n; return 0; fi
    kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; XVFB_PID=
  done
  return 1
}
