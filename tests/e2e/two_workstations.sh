#!/usr/bin/env bash
# Two copies of the real program under one Xvfb, both on one private PostgreSQL cluster, each set up
# as the README says (scripts/clinic-workstation.sh). The program is observed through the server's
# tables, its X11 windows and what it copies to the clipboard.
# Last, a third PC copies its local database of 1,000 patients to an empty server database.
# Usage: two_workstations.sh <run directory of the build> <clipboard reader> <source folder> [data generator]
set -uo pipefail

BUILD_RUN=${1:?run directory of the build}
READ_CLIPBOARD=${2:?clipboard reader}
SOURCE=${3:?source folder}
GENERATE=${4:-}
WORK=$(mktemp -d /tmp/qarn-e2e-pg.XXXXXX)
CLUSTER="$SOURCE/tests/pgcluster/pg-cluster.sh"
XVFB_PID=
PIDS=()
FAILURES=0
TITLE='qarn病例管理系统'

cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  # What the programs logged, for a failure that only shows on a busy machine.
  if [ "$FAILURES" -gt 0 ]; then
    for log in "$WORK"/*.log; do echo "--- $log"; tail -n 15 "$log"; done
  fi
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
# No mousemove --sync here or below: it waits for the pointer to move, which never comes when the
# pointer is already there; XTEST delivers the move and the click in order anyway.
click_from_corner() {
  local window
  window=$(windows_of "$1" "$2" | head -1)
  [ -n "$window" ] || return 1
  xdotool windowraise "$window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH - $3)) $((Y + HEIGHT - $4)) click 1
}
# Answers the box with that title by Enter, again if a busy program took the key before the box was
# ready, until it is gone.
press_enter_on() {
  local window try
  window=$(windows_of "$1" "$2" | head -1)
  [ -n "$window" ] || return 1
  for try in 1 2 3; do
    xdotool windowraise "$window"
    xdotool windowfocus --sync "$window" key Return
    wait_briefly eval "! has_window $1 '$2'" && return 0
    window=$(windows_of "$1" "$2" | head -1)
    [ -n "$window" ] || return 0
  done
  return 1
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
# B's list, without anything pressed on B, a second after $1 (date +%s.%N): the first row's name
# through its context menu.
first_row_of_b_after() {
  local main_b
  main_b=$(windows_of "$B" "^$TITLE\$" | head -1)
  xdotool windowraise "$main_b"
  sleep "$(awk -v since="$1" -v now="$(date +%s.%N)" 'BEGIN { left = 1 - (now - since); print (left > 0 ? left : 0) }')"
  eval "$(xdotool getwindowgeometry --shell "$main_b")"
  xdotool mousemove $((X + 100)) $((Y + 178)) click 3
  sleep 0.3
  xdotool mousemove $((X + 195)) $((Y + 227)) click 1
  sleep 0.3
  "$READ_CLIPBOARD" 2>/dev/null
}
listed=$(first_row_of_b_after "$stored_at")
[ "$listed" = 张三 ] && echo "ok: B lists the patient A added within a second" ||
  fail "B's first row is '$listed' a second after A stored 张三"

# Raises workstation $1's main window and clicks its list's first row; sets the caller's `main`.
click_first_row() {
  main=$(windows_of "$1" "^$TITLE\$" | head -1)
  xdotool windowraise "$main"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + 100)) $((Y + 178)) click 1
}

# --- A and B edit the same case: A saves first; B is told, shows A's text, and saves again -------------
# Everything by keyboard: Enter on the list's row opens the case viewer, whose date list has the
# focus; Down picks the one visit, and 编辑病例 is two steps on.
declare -A VIEWER
open_case_edit() {
  local main
  click_first_row "$1"
  xdotool windowfocus --sync "$main" key Return
  # The viewer has no title of its own: it is the window that takes the focus.
  wait_until eval '[ "$(xdotool getwindowfocus)" != "$main" ]' || return 1
  VIEWER[$1]=$(xdotool getwindowfocus)
  sleep 0.5
  xdotool key Down Tab Tab Return
  wait_until has_window "$1" '^编辑张三病例$'
}
# In the edit window the nine texts follow 诊疗号, 诊疗医师, 就诊日期, 时, 分 and 年龄; after them come
# 导入病例模板 and 确定编辑. Replaces the text of the box the focus is in.
type_text() {
  # Typing Chinese remaps a spare key code, and the first character typed after that can be lost.
  xdotool type "${1:0:1}"
  xdotool key ctrl+a BackSpace
  xdotool type --delay 200 "$1"
}
# Copies the text of the box the focus is in and prints it.
copied_text() {
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  "$READ_CLIPBOARD" 2>/dev/null
}
# The text of the program's message box with that title (Ctrl+C copies it).
message_of() {
  xdotool windowfocus --sync "$(windows_of "$1" "$2" | head -1)" key ctrl+c
  sleep 0.3
  "$READ_CLIPBOARD" 2>/dev/null
}
case_column() { sql "SELECT $1 FROM cases"; }
focus_case_edit() { xdotool windowfocus --sync "$(windows_of "$1" '^编辑张三病例$' | head -1)"; }
A_TEXT='腰椎间盘突出'
B_TEXT='卧床休息两周'

open_case_edit "$A" || fail "A: no 编辑张三病例"
open_case_edit "$B" || fail "B: no 编辑张三病例"
original_principle=$(case_column treatment_principle)
# A writes 诊断 (ten steps on) and saves (six steps on).
focus_case_edit "$A"
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
type_text "$A_TEXT"
xdotool key Tab Tab Tab Tab Tab Tab Return
wait_until has_window "$A" '^恭喜$' && press_enter_on "$A" '^恭喜$'
wait_until test "$(case_column diagnosis)" = "$A_TEXT" || fail "A's edit of the case was not stored"
# B, on the case as it was opened, writes 治疗原则 (eleven steps on) and saves (five steps on).
focus_case_edit "$B"
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
type_text "$B_TEXT"
xdotool key Tab Tab Tab Tab Tab Return
if wait_until has_window "$B" '^错误$'; then
  told=$(message_of "$B" '^错误$')
  [[ "$told" == *'该记录已被其他电脑修改，已显示最新内容，请重新修改后保存。'* ]] ||
    fail "B was told '$told'"
  press_enter_on "$B" '^错误$'
  [ "$(case_column diagnosis)/$(case_column treatment_principle)" = "$A_TEXT/$original_principle" ] &&
    echo "ok: B is told of A's edit of the case, which stays" ||
    fail "B's save overwrote A's: $(case_column diagnosis)/$(case_column treatment_principle)"
else
  fail "B saved over A's edit of the case without a message: $(case_column diagnosis)"
fi
# The focus is back on 确定编辑: 诊断 is six steps back, 治疗原则 the one after it.
sleep 0.5
focus_case_edit "$B"
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
shown=$(copied_text)
[ "$shown" = "$A_TEXT" ] && echo "ok: B's edit window shows A's stored text" || fail "B's window shows 诊断 '$shown'"
xdotool key Tab
type_text "$B_TEXT"
xdotool key Tab Tab Tab Tab Tab Return
wait_until has_window "$B" '^恭喜$' && press_enter_on "$B" '^恭喜$'
wait_until test "$(case_column treatment_principle)" = "$B_TEXT" &&
  [ "$(case_column diagnosis)" = "$A_TEXT" ] && echo "ok: after B saves again, the server holds both texts" ||
  fail "the server holds 诊断 '$(case_column diagnosis)', 治疗原则 '$(case_column treatment_principle)'"
# Both viewers close.
for workstation in "$A" "$B"; do
  wait_briefly eval "! has_window $workstation '^编辑张三病例\$'"
  xdotool windowfocus --sync "${VIEWER[$workstation]}" key Escape
done

# --- the server stops while A saves: A is told, nothing is stored; after the restart A saves ----------
open_patient_edit() {
  local main
  click_first_row "$1"
  xdotool windowfocus --sync "$main" key alt+g
  wait_until has_window "$1" '^修改患者基本信息$'
}
type_name() {
  local window
  window=$(windows_of "$1" '^修改患者基本信息$' | head -1)
  xdotool windowraise "$window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 390)) $((Y + 55)) click 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 200 "$2"
}
save_patient() { click_from_corner "$1" '^修改患者基本信息$' 257 41; }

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
[ "$(sql "SELECT name FROM patient_info")" = 张三 ] || fail "half a save reached the server: $(sql "SELECT name FROM patient_info")"
[ "$(sql "SELECT count(*) FROM patient_info")/$(sql "SELECT count(*) FROM cases")" = 1/1 ] ||
  fail "the server holds other rows than one patient with one case"
save_patient "$A"
wait_until has_window "$A" '^恭喜$' && press_enter_on "$A" '^恭喜$'
wait_until test "$(sql "SELECT name FROM patient_info")" = 王五 && echo "ok: a save during the outage is not stored, and is after the restart" ||
  fail "A's save after the restart did not reach the server"
# B sat idle through the outage: it lists A's save within a second, and was told of nothing.
listed=$(first_row_of_b_after "$(date +%s.%N)")
[ "$listed" = 王五 ] && ! has_window "$B" '^错误$' && echo "ok: B, idle through the outage, lists A's save" ||
  fail "B's first row is '$listed' a second after A's save after the restart"

# --- a third PC copies its local records through 选项 → 数据存储设置 to an empty server database ---------
sql_in() { psql -X -At "$1" -c "$2" 2>/dev/null; }
# What the local table holds, read as the program reads it (NULL as 0 or the empty text), and what
# the server's holds: every column but the server's own, one row a line, in record order.
local_rows() {
  local select= column
  for column in $2; do
    if [ "${column#*:}" = integer ]; then
      select+="coalesce(CAST(${column%%:*} AS INTEGER), 0),"
    else
      select+="coalesce(CAST(${column%%:*} AS TEXT), ''),"
    fi
  done
  sqlite3 -batch -separator $'\x1f' "$1" "SELECT ${select%,} FROM $3 ORDER BY rowid"
}
server_rows() {
  local names= column
  for column in $2; do names+="${column%%:*},"; done
  psql -X -At -F $'\x1f' "$1" -c "SELECT ${names%,} FROM $3 ORDER BY id"
}
# Its database, made by the benchmarks' generator: 1,000 patients, 3,000 cases, doctors, phrases.
copy_local_records() {
  local dir="$WORK/C" copy_db main told try table columns local_sum server_sum
  for pid in "$A" "$B"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  psql -X -q "$CONNINFO" -c "CREATE DATABASE qarn_copy OWNER qarn" || { fail "no database qarn_copy"; return; }
  copy_db="${CONNINFO/dbname=postgres/dbname=qarn_copy}"
  mkdir -p "$dir/sqlite" "$WORK/runtime-C"
  chmod 700 "$WORK/runtime-C"
  cp "$BUILD_RUN/qarn" "$BUILD_RUN/libQuorvane.so" "$BUILD_RUN/libqarn_sound.so" "$BUILD_RUN/libqarn_network.so" \
     "$BUILD_RUN/升级插件" "$dir/"
  "$GENERATE" --patients 1000 --cases 3000 --seed 26 --out "$dir/sqlite/qarn_Case_data.db" >/dev/null 2>&1 ||
    { fail "the generator made no database"; return; }
  XDG_RUNTIME_DIR="$WORK/runtime-C" "$dir/qarn" >>"$WORK/C.log" 2>&1 &
  C=$!
  PIDS+=("$C")
  wait_until has_window "$C" "^$TITLE\$" || { fail "C shows no main window"; return; }
  sleep 1
  main=$(windows_of "$C" "^$TITLE\$" | head -1)
  xdotool windowraise "$main"
  # Alt alone, then P, opens 选项 with its first item marked; 数据存储设置 is the fifth.
  xdotool windowfocus --sync "$main" key alt
  xdotool key p
  sleep 0.5
  xdotool key Down Down Down Down Return
  wait_until has_window "$C" '^数据存储设置$' || { fail "C: no 数据存储设置"; return; }
  xdotool windowfocus --sync "$(windows_of "$C" '^数据存储设置$' | head -1)"
  # 本机 has the focus: → picks 服务器; then 地址, 端口, 数据库; 用户 qarn and 加密 stay; past 密码 and
  # 测试连接 to 复制本机病例到服务器.
  xdotool key Right Tab
  xdotool type --delay 20 "$PG_HOST"
  xdotool key Tab ctrl+a
  xdotool type --delay 20 "$PG_PORT"
  xdotool key Tab ctrl+a
  xdotool type --delay 20 qarn_copy
  xdotool key Tab Tab Tab Tab Tab Return
  # 把本机的全部病例复制到服务器吗？ answered 是, then the result.
  wait_until has_window "$C" '^信息：$' || { fail "C: no question before copying"; return; }
  press_enter_on "$C" '^信息：$'
  wait_until eval '[ "$(sql_in "$copy_db" "SELECT count(*) FROM patient_info")" = 1000 ]'
  told=
  for try in 1 2 3 4 5; do
    if has_window "$C" '^信息：$'; then
      told=$(message_of "$C" '^信息：$')
      [[ "$told" == *复制完成* ]] && break
    fi
    sleep 0.5
  done
  [[ "$told" == *'复制完成：1000 位患者，3000 份病例。'* ]] || fail "C was told '$told' after copying"
  press_enter_on "$C" '^信息：$'
  for table in $(sqlite3 "$dir/sqlite/qarn_Case_data.db" \
                   "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"); do
    columns=$(sql_in "$copy_db" "SELECT string_agg(column_name || ':' || data_type, ' ' ORDER BY ordinal_position)
      FROM information_schema.columns WHERE table_name = '$table' AND column_name NOT IN ('id', 'row_version', 'change_seq')")
    if [ -n "$columns" ] && local_sum=$(local_rows "$dir/sqlite/qarn_Case_data.db" "$columns" "$table" | md5sum) &&
       server_sum=$(server_rows "$copy_db" "$columns" "$table" | md5sum) && [ "$local_sum" = "$server_sum" ]; then
      COPIED_TABLES=$((COPIED_TABLES + 1))
    else
      fail "table $table differs on the server"
    fi
  done
  echo "copied: $(sql_in "$copy_db" "SELECT (SELECT count(*) FROM patient_info) || ' patients, ' ||
                                            (SELECT count(*) FROM cases) || ' cases'")"
}
COPIED_TABLES=0
if [ -n "$GENERATE" ]; then
  copy_local_records
  [ "$COPIED_TABLES" = 13 ] && echo "ok: 1,000 local patients copied to the server, all 13 tables equal" ||
    fail "$COPIED_TABLES of 13 tables equal on the server"
else
  echo "note: no data generator: the copy to the server is not tried"
fi

exit $((FAILURES > 0))
