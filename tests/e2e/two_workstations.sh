#!/usr/bin/env bash
# Two copies of the real program under one Xvfb, both on one private PostgreSQL cluster, each set up
# as the README says (scripts/clinic-workstation.sh). The program is observed through the server's
# tables, its X11 windows and what it copies to the clipboard.
# Usage: two_workstations.sh <run directory of the build> <clipboard reader> <source folder>
set -uo pipefail

BUILD_RUN=${1:?run directory of the build}
READ_CLIPBOARD=${2:?clipboard reader}
SOURCE=${3:?source folder}
WORK=$(mktemp -d /tmp/qarn-e2e-pg.XXXXXX)
CLUSTER="$SOURCE/tests/pgcluster/pg-cluster.sh"
XVFB_PID=
PIDS=()
FAILURES=0
TITLE='qarn病例管理系统'

cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  bash "$CLUSTER" stop "$WORK/pg" >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
# The windows of one program with that title, largest first (Qt gives a program more windows of the
# same name than the one shown).
windows_of() {
  local window
  for window in $(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$((WIDTH * HEIGHT)) $window"
  done | sort -rn | cut -d' ' -f2
}
has_window() { [ -n "$(windows_of "$1" "$2")" ]; }
# Raises the program's window with that title and clicks at the offset from its right and bottom edges.
click_from_corner() {
  local window
  window=$(windows_of "$1" "$2" | head -1)
  [ -n "$window" ] || return 1
  xdotool windowraise "$window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --sync $((X + WIDTH - $3)) $((Y + HEIGHT - $4)) click 1
}
press_enter_on() {
  local window
  window=$(windows_of "$1" "$2" | head -1)
  [ -n "$window" ] || return 1
  xdotool windowraise "$window"
  xdotool windowfocus --sync "$window" key Return
}

# --- the server, as the clinic's main PC would hold it ------------------------------------------------
bash "$CLUSTER" start "$WORK/pg" >/dev/null || { echo "no PostgreSQL cluster"; exit 1; }
CONNINFO=$(cat "$WORK/pg/conninfo")
PG_DIR=$(cat "$WORK/pg/dir")
PG_HOST=$(sed -E 's/.*host=([^ ]+).*/\1/' <<<"$CONNINFO")
PG_PORT=$(sed -E 's/.*port=([^ ]+).*/\1/' <<<"$CONNINFO")
PG_BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
psql -X -q "$CONNINFO" -c "CREATE ROLE qarn LOGIN SUPERUSER" -c "CREATE DATABASE qarn OWNER qarn" || exit 1
CLINIC="${CONNINFO/dbname=postgres/dbname=qarn}"
sql() { psql -X -At "$CLINIC" -c "$1" 2>/dev/null; }
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
stop_server() { as_postgres "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate -w stop >/dev/null; }
start_server() {
  as_postgres "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$PG_DIR' -c port=$PG_PORT -c fsync=off" start >/dev/null
}

start_private_xvfb || { echo "Xvfb did not start on a free display"; exit 1; }
export DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$WORK/data"
unset DBUS_SESSION_BUS_ADDRESS
wait_until xdotool getmouselocation || { echo "Xvfb does not answer"; exit 1; }

# Each workstation: the installed files, pointed at the server by the README's command, with a
# runtime folder of its own (one copy per user session is allowed).
start_workstation() {
  local dir="$WORK/$1"
  mkdir -p "$dir" "$WORK/runtime-$1"
  chmod 700 "$WORK/runtime-$1"
  cp "$BUILD_RUN/qarn" "$BUILD_RUN/libQuorvane.so" "$BUILD_RUN/libqarn_sound.so" "$BUILD_RUN/libqarn_network.so" \
     "$BUILD_RUN/升级插件" "$dir/"
  bash "$SOURCE/scripts/clinic-workstation.sh" "$PG_HOST" "$dir" "$PG_PORT" disable >/dev/null || return 1
  XDG_RUNTIME_DIR="$WORK/runtime-$1" "$dir/qarn" >>"$WORK/$1.log" 2>&1 &
  LAST_PID=$!
  PIDS+=("$LAST_PID")
}

start_workstation A
A=$LAST_PID
wait_until has_window "$A" "^$TITLE\$" || { echo "FAIL: A shows no main window"; cat "$WORK/A.log"; exit 1; }
# The first start made the tables; a doctor spares both copies the reminder.
wait_until test "$(sql "SELECT count(*) FROM doctors")" = 0 || { echo "FAIL: A made no tables"; exit 1; }
sql "INSERT INTO doctors (name, employee_id) VALUES ('王医生', 'D1')" >/dev/null
if wait_until has_window "$A" '^提示$'; then
  press_enter_on "$A" '^提示$'
  wait_until has_window "$A" '^医师管理$' && xdotool windowfocus --sync "$(windows_of "$A" '^医师管理$' | head -1)" key Escape
fi
start_workstation B
B=$LAST_PID
wait_until has_window "$B" "^$TITLE\$" || { echo "FAIL: B shows no main window"; exit 1; }
sleep 1

# --- A adds a patient through 新建病例; B lists it within a second -------------------------------------
# The doctor reminder of A's first start may come late, over the main window: answer it (提示, then
# 医师管理) before pressing 新建病例's key again.
open_new_case() {
  local try main
  for try in 1 2 3; do
    if has_window "$1" '^提示$'; then press_enter_on "$1" '^提示$'; sleep 0.5; fi
    if has_window "$1" '^医师管理$'; then
      xdotool windowfocus --sync "$(windows_of "$1" '^医师管理$' | head -1)" key Escape
      sleep 0.5
    fi
    main=$(windows_of "$1" "^$TITLE\$" | head -1)
    xdotool windowraise "$main"
    xdotool windowfocus --sync "$main" key alt+q
    poll 50 has_window "$1" '^新建病例$' && return 0
  done
  return 1
}
open_new_case "$A" || fail "A: no 新建病例"
sleep 0.5
form=$(windows_of "$A" '^新建病例$' | head -1)
xdotool windowfocus --sync "$form"
# Typing Chinese remaps a spare key code, and the first character typed after that can be lost.
xdotool type '张'
xdotool key ctrl+a BackSpace
xdotool type --delay 200 '张三'
xdotool key Tab Tab Tab Tab Tab
xdotool type --delay 30 '13800138000'
xdotool key Tab Tab Tab Tab
xdotool type --delay 200 '腰痛三天'
# 确定添加 at the bottom right, beside 取消.
click_from_corner "$A" '^新建病例$' 245 40
wait_until test "$(sql "SELECT name FROM patient_info")" = 张三 || fail "A: the patient was not stored"
stored_at=$(date +%s.%N)
wait_until has_window "$A" '^恭喜$' && press_enter_on "$A" '^恭喜$'
# B's list, without anything pressed on B: the first row's name through its context menu.
main_b=$(windows_of "$B" "^$TITLE\$" | head -1)
xdotool windowraise "$main_b"
sleep "$(awk -v since="$stored_at" -v now="$(date +%s.%N)" 'BEGIN { left = 1 - (now - since); print (left > 0 ? left : 0) }')"
eval "$(xdotool getwindowgeometry --shell "$main_b")"
xdotool mousemove --sync $((X + 100)) $((Y + 178)) click 3
sleep 0.3
xdotool mousemove --sync $((X + 195)) $((Y + 227)) click 1
sleep 0.3
listed=$("$READ_CLIPBOARD" 2>/dev/null)
[ "$listed" = 张三 ] && echo "ok: B lists the patient A added within a second" ||
  fail "B's first row is '$listed' a second after A stored 张三"

# --- A and B edit the same patient: A saves first, B is told and nothing of A's is lost ---------------
open_patient_edit() {
  local main
  main=$(windows_of "$1" "^$TITLE\$" | head -1)
  xdotool windowraise "$main"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --sync $((X + 100)) $((Y + 178)) click 1
  xdotool windowfocus --sync "$main" key alt+g
  wait_until has_window "$1" '^修改患者基本信息$'
}
type_name() {
  local window
  window=$(windows_of "$1" '^修改患者基本信息$' | head -1)
  xdotool windowraise "$window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --sync $((X + 390)) $((Y + 55)) click 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 200 "$2"
}
save_patient() { click_from_corner "$1" '^修改患者基本信息$' 257 41; }

open_patient_edit "$A" || fail "A: no 修改患者基本信息"
open_patient_edit "$B" || fail "B: no 修改患者基本信息"
type_name "$A" '张三丰'
save_patient "$A"
wait_until has_window "$A" '^恭喜$' && press_enter_on "$A" '^恭喜$'
wait_until test "$(sql "SELECT name FROM patient_info")" = 张三丰 || fail "A's edit was not stored"
type_name "$B" '张三四'
save_patient "$B"
if wait_until has_window "$B" '^错误$'; then
  press_enter_on "$B" '^错误$'
  sleep 0.5
  [ "$(sql "SELECT name FROM patient_info")" = 张三丰 ] && echo "ok: B is told of A's edit, which stays" ||
    fail "B's edit overwrote A's: $(sql "SELECT name FROM patient_info")"
else
  fail "B saved over A's edit without a message: $(sql "SELECT name FROM patient_info")"
fi
# B's form now shows A's name; B cancels.
click_from_corner "$B" '^修改患者基本信息$' 90 41

# --- the server stops while A saves: A is told, nothing is stored; after the restart A saves ----------
wait_until eval "! has_window $A '^修改患者基本信息\$'"
open_patient_edit "$A" || fail "A: no 修改患者基本信息 again"
type_name "$A" '王五'
stop_server
save_patient "$A"
if wait_until has_window "$A" '^错误$'; then
  press_enter_on "$A" '^错误$'
else
  fail "A was not told that the save failed"
fi
kill -0 "$A" 2>/dev/null || fail "A ended when the server stopped"
start_server || fail "the server did not start again"
[ "$(sql "SELECT name FROM patient_info")" = 张三丰 ] || fail "half a save reached the server: $(sql "SELECT name FROM patient_info")"
[ "$(sql "SELECT count(*) FROM patient_info")/$(sql "SELECT count(*) FROM cases")" = 1/1 ] ||
  fail "the server holds other rows than one patient with one case"
save_patient "$A"
wait_until has_window "$A" '^恭喜$' && press_enter_on "$A" '^恭喜$'
wait_until test "$(sql "SELECT name FROM patient_info")" = 王五 && echo "ok: a save during the outage is not stored, and is after the restart" ||
  fail "A's save after the restart did not reach the server"

exit $((FAILURES > 0))
