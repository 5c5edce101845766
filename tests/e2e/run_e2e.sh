#!/usr/bin/env bash
# End-to-end tests of the real program under its own Xvfb, each from a fresh temporary run directory.
# Usage: run_e2e.sh <run directory of the build> <close-window helper> [case]
# The clipboard reader, qarn_e2e_read_clipboard, sits beside the close-window helper.
# Without a case every case runs; CTest runs each case as a test of its own.
# The program is observed only through files, processes and X11 windows.
set -uo pipefail

BUILD_RUN=${1:?run directory of the build}
CLOSE_WINDOW=${2:?close-window helper}
SELECTED=${3:-all}
READ_CLIPBOARD=$(dirname "$CLOSE_WINDOW")/qarn_e2e_read_clipboard
WORK=$(mktemp -d /tmp/qarn-e2e.XXXXXX)
XVFB_PID=
TRAYER_PID=
PROGRAM_PIDS=()
FAILURES=0
TITLE='qarn病例管理系统'

cleanup() {
  for pid in "${PROGRAM_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PROGRAM_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  # A program that restarted itself is no child of this script.
  pkill -f "^$WORK/" 2>/dev/null
  [ -n "$TRAYER_PID" ] && kill "$TRAYER_PID" 2>/dev/null && wait "$TRAYER_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
# The program builds its idle-time indexes on a connection of its own; a look from outside waits
# out that lock instead of reading "database is locked".
sql() { sqlite3 -cmd '.timeout 10000' "$@"; }
# Each case reports ok only when it added no failure.
begin_case() { CASE_START=$FAILURES; }
end_case() { [ "$FAILURES" -eq "$CASE_START" ] && echo "ok: $*"; }

window_named() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# Answers a message box the way a user does: focus it and press Enter (through XTEST, as a real key).
press_enter_on() {
  local window
  window=$(xdotool search --onlyvisible --name "$1" | head -1)
  [ -n "$window" ] || return 1
  xdotool windowfocus --sync "$window" key Return
}

start_private_xvfb || { echo "Xvfb did not start on a free display"; exit 1; }
export DISPLAY=":$DISPLAY_NUMBER"
wait_until xdotool getmouselocation || { echo "Xvfb does not answer"; exit 1; }

# The single-instance lock lives in the per-user runtime folder; these tests get their own.
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Data a restore moves to the trash goes to a trash of this run, not the user's.
export XDG_DATA_HOME="$WORK/data"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
# The tray icon goes to the X11 tray host below, not to a desktop's D-Bus tray.
unset DBUS_SESSION_BUS_ADDRESS

# A tray host for the notification-area icon; without one the tray cases are skipped.
if command -v trayer >/dev/null; then
  trayer --edge top --align right --widthtype request --height 32 >"$WORK/trayer.log" 2>&1 &
  TRAYER_PID=$!
  wait_until xdotool search --name '^panel$' || { kill "$TRAYER_PID"; TRAYER_PID=; }
fi
[ -n "$TRAYER_PID" ] || echo "note: no tray host (trayer): tray cases skipped"

# A run directory as installed: the program, the report library, the plugins and the upgrader only.
new_run_dir() {
  local dir="$WORK/$1"
  mkdir -p "$dir"
  cp "$BUILD_RUN/qarn" "$BUILD_RUN/libQuorvane.so" "$BUILD_RUN/libqarn_sound.so" "$BUILD_RUN/libqarn_network.so" \
     "$BUILD_RUN/升级插件" "$dir/"
  echo "$dir"
}

start_program() {
  "$1/qarn" >>"$WORK/$(basename "$1").log" 2>&1 &
  LAST_PID=$!
  PROGRAM_PIDS+=("$LAST_PID")
}

stop_program() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# --- first start makes both folders, the database and the settings file -------------------------
first_start() {
  begin_case
  local run
  run=$(new_run_dir first)
  start_program "$run"
  local pid=$LAST_PID
  if ! wait_until window_named "^$TITLE\$"; then fail "first start: no window titled $TITLE"; stop_program "$pid"; return; fi
  wait_until test -s "$run/资源数据/qarn_setting.ini" || fail "first start: no settings file"
  [ -d "$run/sqlite" ] || fail "first start: no sqlite folder"
  [ -d "$run/资源数据" ] || fail "first start: no 资源数据 folder"
  local tables
  tables=$(sql "file:$run/sqlite/qarn_Case_data.db?mode=ro" "select count(*) from sqlite_master where type='table'" 2>&1)
  [ "$tables" = 13 ] || fail "first start: database has '$tables' tables, expected 13"
  # The defaults turn on the name-or-phone fuzzy search for the next start.
  iconv -f GB18030 -t UTF-8 "$run/资源数据/qarn_setting.ini" | grep -q '^模糊搜索=1' ||
    fail "first start: defaults without 模糊搜索=1"
  kill -0 "$pid" 2>/dev/null || fail "first start: the program ended"
  stop_program "$pid"
  end_case "first start"
}

# --- a second copy shows its message and ends; the first keeps running ------------------------------
second_copy() {
  begin_case
  local run
  run=$(new_run_dir second)
  start_program "$run"
  local first=$LAST_PID
  wait_until window_named "^$TITLE\$" || { fail "second copy: first copy has no window"; stop_program "$first"; return; }
  start_program "$run"
  local second=$LAST_PID
  if wait_until window_named '^友情提醒:$'; then
    press_enter_on '^友情提醒:$'
    wait_until process_gone "$second" || fail "second copy: did not end after its message"
  else
    fail "second copy: no window titled 友情提醒:"
  fi
  kill -0 "$first" 2>/dev/null || fail "second copy: the first copy ended"
  stop_program "$second"
  stop_program "$first"
  end_case "second copy"
}

# --- a crashed copy does not block the next start ---------------------------------------------------
after_crash() {
  begin_case
  local run
  run=$(new_run_dir crash)
  start_program "$run"
  local first=$LAST_PID
  wait_until window_named "^$TITLE\$" || { fail "after crash: no window"; stop_program "$first"; return; }
  kill -9 "$first"
  wait "$first" 2>/dev/null
  start_program "$run"
  local next=$LAST_PID
  wait_until window_named "^$TITLE\$" && ! window_named '^友情提醒:$' || fail "after crash: next start refused"
  stop_program "$next"
  end_case "after crash"
}

# --- a missing report library ends the program with its message -------------------------------------
missing_library() {
  begin_case
  local run
  run=$(new_run_dir nolib)
  rm "$run/libQuorvane.so"
  start_program "$run"
  local pid=$LAST_PID
  if wait_until window_named '^错误$'; then
    press_enter_on '^错误$'
    wait_until process_gone "$pid" || fail "missing library: program did not end"
  else
    fail "missing library: no window titled 错误"
  fi
  window_named "^$TITLE\$" && fail "missing library: main window shown"
  [ -e "$run/sqlite/qarn_Case_data.db" ] && fail "missing library: database made"
  stop_program "$pid"
  end_case "missing library"
}

# --- a damaged database file is reported and left byte for byte ---------------------------------------
damaged_database() {
  begin_case
  local run
  run=$(new_run_dir damaged)
  mkdir -p "$run/sqlite"
  head -c 3000 /dev/urandom >"$run/sqlite/qarn_Case_data.db"
  cp "$run/sqlite/qarn_Case_data.db" "$WORK/damaged.copy"
  start_program "$run"
  local pid=$LAST_PID
  if wait_until window_named '^错误$'; then
    press_enter_on '^错误$'
    wait_until process_gone "$pid" || fail "damaged database: program did not end"
  else
    fail "damaged database: no window titled 错误"
  fi
  cmp -s "$run/sqlite/qarn_Case_data.db" "$WORK/damaged.copy" || fail "damaged database: file changed"
  [ -e "$run/资源数据/qarn_setting.ini" ] && fail "damaged database: settings written"
  stop_program "$pid"
  end_case "damaged database"
}

# --- hiding into the tray and back, and the two ways to end --------------------------------------------

main_window_shown() { window_named "^$TITLE\$"; }
main_window_hidden() { ! window_named "^$TITLE\$"; }

# A run directory whose database already lists a doctor, so that the start shows no reminder.
new_run_dir_with_doctor() {
  local dir
  dir=$(new_run_dir "$1")
  mkdir -p "$dir/sqlite"
  sql "$dir/sqlite/qarn_Case_data.db" \
    "create table doctors(name TEXT, gender INTEGER, phone TEXT, employee_id TEXT, id_card TEXT, specialty TEXT);
     insert into doctors values('张医师', 0, '', '', '', '');"
  echo "$dir"
}

# Starts a program with a doctor and waits for its main window; the pid is in LAST_PID.
# The start-up has ended once the program, idle after it, has loaded its plugins; the tray icon and
# the hot key come after the window's first paint, before that.
start_up_ended() { grep -q 'libqarn_network\.so' "/proc/$LAST_PID/maps"; }
start_ready_program() {
  local run
  run=$(new_run_dir_with_doctor "$1")
  start_program "$run"
  wait_until main_window_shown && wait_until start_up_ended
}

# The single icon in the tray host's panel.
click_tray_icon() {
  local panel
  panel=$(xdotool search --name '^panel$' | head -1)
  [ -n "$panel" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$panel")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click "$1"
}

program_windows() { xdotool search --onlyvisible --classname '^qarn$' | wc -l; }
# The icon is a small window of the program, embedded into the panel some time after the start.
tray_icon_embedded() {
  local window
  for window in $(xdotool search --onlyvisible --classname '^qarn$'); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ] && return 0
  done
  return 1
}
tray_menu_open() { [ "$(program_windows)" -ge 3 ]; }
# A window of the program that was not among $1 and is as tall as a menu of two items. A count of the
# windows is not enough: the icon's tooltip comes and goes as the pointer rests on it.
new_menu_window() {
  local window
  for window in $(xdotool search --onlyvisible --classname '^qarn$' 2>/dev/null); do
    grep -qx "$window" <<<"$1" && continue
    HEIGHT=0
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
    [ "$HEIGHT" -ge 50 ] && return 0
  done
  return 1
}

# Thirty presses in a row each hide or show the program; none is lost.
hot_key_presses() {
  local press lost=0
  for press in $(seq 1 30); do
    if [ $((press % 2)) = 1 ]; then
      xdotool key ctrl+shift+comma
      wait_until main_window_hidden || { lost=$((lost + 1)); echo "press $press did not hide"; }
    else
      xdotool key ctrl+shift+comma
      wait_until main_window_shown || { lost=$((lost + 1)); echo "press $press did not show"; }
    fi
  done
  [ "$lost" -eq 0 ]
}

hot_key() {
  begin_case
  start_ready_program hotkey || { fail "hot key: no main window"; stop_program "$LAST_PID"; return; }
  local pid=$LAST_PID
  hot_key_presses || fail "hot key: presses were lost"
  kill -0 "$pid" 2>/dev/null || fail "hot key: the program ended"
  stop_program "$pid"
  end_case "hot key hides and shows, thirty times"
}

hot_key_under_window_manager() {
  begin_case
  openbox >"$WORK/openbox.log" 2>&1 &
  local wm=$!
  start_ready_program hotkeywm || { fail "hot key with openbox: no main window"; stop_program "$LAST_PID"; kill "$wm"; return; }
  local pid=$LAST_PID
  # The window manager maps the window some time after the program shows it.
  sleep 1
  hot_key_presses || fail "hot key with openbox: presses were lost"
  stop_program "$pid"
  kill "$wm"; wait "$wm" 2>/dev/null
  end_case "hot key hides and shows under a window manager, thirty times"
}

# A window opened modally goes into the tray with the program and comes back still open.
hot_key_with_open_window() {
  begin_case
  local run
  run=$(new_run_dir hotkeymodal)
  start_program "$run"
  local pid=$LAST_PID
  # Without a doctor the start reminds and opens the doctor list.
  if wait_until window_named '^提示$'; then press_enter_on '^提示$'; else fail "open window: no reminder"; fi
  wait_until window_named '^医师管理$' || { fail "open window: no 医师管理"; stop_program "$pid"; return; }
  xdotool key ctrl+shift+comma
  wait_until eval '! window_named "^医师管理\$" && main_window_hidden' || fail "open window: not hidden"
  xdotool key ctrl+shift+comma
  wait_until eval 'window_named "^医师管理\$" && main_window_shown' || fail "open window: not back"
  stop_program "$pid"
  end_case "hot key hides and shows a modal window"
}

tray_click() {
  begin_case
  start_ready_program trayclick || { fail "tray click: no main window"; stop_program "$LAST_PID"; return; }
  local pid=$LAST_PID
  wait_until tray_icon_embedded || fail "tray click: no tray icon"
  click_tray_icon 1
  wait_until main_window_hidden || fail "tray click: the program was not hidden"
  click_tray_icon 1
  wait_until main_window_shown || fail "tray click: the program did not come back"
  stop_program "$pid"
  end_case "tray click hides and shows"
}

# While a modal window is open the icon still hides and shows the program, and its menu opens.
tray_click_with_open_window() {
  begin_case
  local run
  run=$(new_run_dir traymodal)
  start_program "$run"
  local pid=$LAST_PID
  if wait_until window_named '^提示$'; then press_enter_on '^提示$'; else fail "tray with open window: no reminder"; fi
  wait_until window_named '^医师管理$' || { fail "tray with open window: no 医师管理"; stop_program "$pid"; return; }
  wait_until tray_icon_embedded || fail "tray with open window: no tray icon"
  click_tray_icon 1
  wait_until eval '! window_named "^医师管理\$" && main_window_hidden' || fail "tray with open window: not hidden"
  click_tray_icon 1
  wait_until eval 'window_named "^医师管理\$" && main_window_shown' || fail "tray with open window: not back"
  local before
  before=$(xdotool search --onlyvisible --classname '^qarn$' 2>/dev/null)
  click_tray_icon 3
  wait_until new_menu_window "$before" || fail "tray with open window: no menu"
  xdotool key Escape
  stop_program "$pid"
  end_case "the tray icon works while a modal window is open"
}

tray_exit() {
  begin_case
  start_ready_program trayexit || { fail "tray exit: no main window"; stop_program "$LAST_PID"; return; }
  local pid=$LAST_PID
  # The tray menu opens at the pointer as the program's third window (after the main window and the
  # icon); Up from no item picks the last one, 退出.
  wait_until tray_icon_embedded || fail "tray exit: no tray icon"
  click_tray_icon 3
  if wait_until tray_menu_open; then
    xdotool key Up Return
  else
    fail "tray exit: no tray menu"
  fi
  wait_until process_gone "$pid" || fail "tray exit: the program did not end"
  local code
  wait "$pid"; code=$?
  [ "$code" -eq 0 ] || fail "tray exit: the program ended with code $code"
  window_named '^提示$' && fail "tray exit: a question was asked"
  stop_program "$pid"
  end_case "tray exit ends without a question"
}

close_asks() {
  begin_case
  start_ready_program closeasks || { fail "close: no main window"; stop_program "$LAST_PID"; return; }
  local pid=$LAST_PID window
  window=$(xdotool search --onlyvisible --name "^$TITLE\$" | head -1)
  "$CLOSE_WINDOW" "$window"
  if wait_until window_named '^提示$'; then
    # Cancel keeps the program.
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^提示$' | head -1)" key Escape
    wait_until eval '! window_named "^提示\$"' || fail "close: the question stayed after Cancel"
    kill -0 "$pid" 2>/dev/null || fail "close: Cancel ended the program"
    wait_until main_window_shown || fail "close: Cancel did not keep the main window"
    "$CLOSE_WINDOW" "$window"
    if wait_until window_named '^提示$'; then
      press_enter_on '^提示$'
      wait_until process_gone "$pid" || fail "close: OK did not end the program"
      local code
      wait "$pid"; code=$?
      [ "$code" -eq 0 ] || fail "close: the program ended with code $code"
    else
      fail "close: no question the second time"
    fi
  else
    fail "close: no question titled 提示"
  fi
  stop_program "$pid"
  end_case "closing asks first"
}

# --- a new case saved with 打印病例 leaves its case report, here as a PDF ----------------------------------
focus_window_named() {
  local window
  window=$(xdotool search --onlyvisible --name "$1" | head -1)
  [ -n "$window" ] && xdotool windowfocus --sync "$window"
}

print_new_case() {
  begin_case
  local run pdf="$WORK/case-report.pdf"
  run=$(new_run_dir_with_doctor printcase)
  # The report library, not the program, reads this: each form goes to the file instead of a preview.
  export QUORVANE_PDF_OUT="$pdf"
  start_program "$run"
  unset QUORVANE_PDF_OUT
  local pid=$LAST_PID
  wait_until main_window_shown || { fail "print: no main window"; stop_program "$pid"; return; }
  focus_window_named "^$TITLE\$" && xdotool key alt+q
  wait_until window_named '^新建病例$' || { fail "print: no 新建病例"; stop_program "$pid"; return; }
  sleep 0.5
  focus_window_named '^新建病例$'
  # Typing Chinese remaps a spare key code, and the first character typed after that can be lost.
  xdotool type '张'
  xdotool key ctrl+a BackSpace
  # The name box has the focus; the telephone is five boxes on, the chief complaint four more.
  xdotool type --delay 200 '张三'
  xdotool key Tab Tab Tab Tab Tab
  xdotool type --delay 30 '13800138000'
  xdotool key Tab Tab Tab Tab
  xdotool type --delay 200 '腰痛三天'
  # Back through the patient boxes to the buttons at the end of the chain, which runs left to right
  # (导入病例模板, 确定添加, 打印病例, 打印处置单, 取消): 打印病例 is the 12th.
  xdotool key --delay 20 shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab \
    shift+Tab shift+Tab shift+Tab shift+Tab Return
  # No clinic name yet: the question is answered No, the confirmation Yes.
  if wait_until window_named '^信息：$'; then
    focus_window_named '^信息：$' && xdotool key Escape
  else
    fail "print: no clinic-name question"
  fi
  if wait_until window_named '^提示$'; then press_enter_on '^提示$'; else fail "print: no confirmation"; fi
  if wait_until test -s "$pdf"; then
    local text
    text=$(pdftotext "$pdf" - 2>&1)
    grep -q '张三' <<<"$text" || fail "print: the PDF lacks the patient's name"
    grep -q '腰痛三天' <<<"$text" || fail "print: the PDF lacks the chief complaint"
  else
    fail "print: no PDF"
  fi
  wait_until eval '! window_named "^新建病例\$"' || fail "print: 新建病例 stayed open"
  local stored
  stored=$(sql "file:$run/sqlite/qarn_Case_data.db?mode=ro" "select chief_complaint from cases" 2>&1)
  [ "$stored" = '腰痛三天' ] || fail "print: stored case is '$stored'"
  stop_program "$pid"
  end_case "a new case saved with 打印病例 is printed"
}

# --- the context-menu key in 主诉 of a new case opens its picker; a phrase gathered lands in the field -----
phrase_picker() {
  begin_case
  local run
  run=$(new_run_dir_with_doctor phrases)
  sql "$run/sqlite/qarn_Case_data.db" \
    "create table chief_complaint_phrases(location INTEGER, phrase TEXT);
     insert into chief_complaint_phrases values(1, '颈部僵硬'), (0, '头痛三天'), (0, '伴恶心');"
  start_program "$run"
  local pid=$LAST_PID main form picker
  wait_until main_window_shown || { fail "phrase picker: no main window"; stop_program "$pid"; return; }
  main=$(xdotool search --onlyvisible --name "^$TITLE\$" | head -1)
  xdotool windowfocus --sync "$main" key alt+q
  wait_until window_named '^新建病例$' || { fail "phrase picker: no 新建病例"; stop_program "$pid"; return; }
  form=$(xdotool search --onlyvisible --name '^新建病例$' | head -1)
  sleep 0.5
  # From 姓名 past the eight other personal fields to 主诉, the first case text.
  xdotool windowfocus --sync "$form" key --delay 50 Tab Tab Tab Tab Tab Tab Tab Tab Tab Menu
  if ! wait_until window_named '^快捷短语-主诉$'; then
    fail "phrase picker: the context-menu key in 主诉 opened no picker"
    stop_program "$pid"
    return
  fi
  picker=$(xdotool search --onlyvisible --name '^快捷短语-主诉$' | head -1)
  # The picker opens on 头面部 with its list focused: Enter gathers the first phrase of it.
  xdotool windowfocus --sync "$picker" key Return
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$picker")"
  # 确定添加 is the button at the bottom right.
  xdotool mousemove --sync $((X + WIDTH - 90)) $((Y + HEIGHT - 40)) click 1
  wait_until eval '! window_named "^快捷短语-主诉\$"' || fail "phrase picker: 确定添加 did not close the picker"
  xdotool windowfocus --sync "$form" key ctrl+a ctrl+c
  local text
  text=$("$READ_CLIPBOARD")
  [ "$text" = 头痛三天 ] || fail "phrase picker: 主诉 holds '$text', expected 头痛三天"
  stop_program "$pid"
  end_case "a phrase picked with the context-menu key lands in 主诉"
}

# --- a backup made with 立即备份 is restored through the file dialog; the program restarts with it ----------
# A window of the program that is not among the given ones and wider than a menu or the tray icon.
new_wide_window() {
  local window
  for window in $(xdotool search --onlyvisible --classname '^qarn$'); do
    grep -qx "$window" <<<"$1" && continue
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -gt 600 ] && echo "$window" && return 0
  done
  return 1
}
program_pids_of() { pgrep -f "^$1/qarn\$"; }

# A program whose settings name a backup folder, started with a doctor; sets run, pid and backups.
start_with_backup_folder() {
  backups="$WORK/backups-$1"
  run=$(new_run_dir_with_doctor "$1")
  mkdir -p "$backups" "$run/资源数据"
  printf '[数据库]\r\n备份目录=%s\r\n' "$backups" | iconv -f UTF-8 -t GB18030 >"$run/资源数据/qarn_setting.ini"
  start_program "$run"
  pid=$LAST_PID
  wait_until main_window_shown
}

# Opens 选项 → 数据备份还原设置, the fourth item, and sets backup to its window.
open_backup_window() {
  local main before shown
  main=$(xdotool search --onlyvisible --name "^$TITLE\$" | head -1)
  xdotool windowfocus --sync "$main"
  # The tray icon is a window too: it must be counted before the menu is looked for.
  [ -n "$TRAYER_PID" ] && wait_until tray_icon_embedded
  before=$(program_windows)
  shown=$(xdotool search --onlyvisible --classname '^qarn$')
  # Alt+P presses 打印处置单 inside the window; Alt alone, then P, opens the menu 选项, which shows
  # as a window of its own.
  xdotool key alt
  xdotool key p
  wait_until eval '[ "$(program_windows)" -gt "$before" ]' || return 1
  xdotool key Down Down Down Return
  # BackupWindow has no title of its own: it is the new wide window of the program.
  wait_until eval 'backup=$(new_wide_window "$shown")' && [ -n "$backup" ]
}

# After a restore or a wipe the program ends with code 0 and starts again from its own path.
expect_restart() {
  wait_until process_gone "$pid" || fail "$1: the program did not end for the restart"
  local code
  wait "$pid"; code=$?
  [ "$code" -eq 0 ] || fail "$1: the program ended with code $code"
  # The restarted program is no child of this script; it is found by its path.
  wait_until program_pids_of "$run" || fail "$1: the program did not start again"
}

stop_restarted() {
  local again
  for again in $(program_pids_of "$run"); do kill "$again"; done
  wait_until eval '! program_pids_of "$run"' || fail "$1: the restarted program did not end"
}

backup_restore() {
  begin_case
  local run pid backups backup
  start_with_backup_folder restore || { fail "restore: no main window"; stop_program "$pid"; return; }
  local db="$run/sqlite/qarn_Case_data.db"
  open_backup_window || { fail "restore: no backup window"; stop_program "$pid"; return; }
  # The folder box has the focus; 立即备份 is five steps on, 还原备份数据 one more.
  xdotool windowfocus --sync "$backup" key Tab Tab Tab Tab Tab Return
  if wait_until window_named '^恭喜$'; then press_enter_on '^恭喜$'; else fail "restore: no 备份成功"; fi
  local archives
  archives=("$backups"/*.zip)
  [ "${#archives[@]}" -eq 1 ] && [ -s "${archives[0]}" ] || fail "restore: no archive in the backup folder"
  # Typing Chinese through the file dialog is unreliable, so the archive is picked under a plain name.
  cp "${archives[0]}" "$WORK/restore.zip"
  sql "$db" "insert into patient_info(name, phone, medical_record_id) values('李四', '13900000000', '20240305001')"
  xdotool windowfocus --sync "$backup" key Tab Return
  if wait_until window_named '^请选择备份文件$'; then
    focus_window_named '^请选择备份文件$'
    xdotool type --delay 30 "$WORK/restore.zip"
    xdotool key Return
  else
    fail "restore: no file dialog"
  fi
  if wait_until window_named '^恭喜$'; then press_enter_on '^恭喜$'; else fail "restore: no 还原成功"; fi
  expect_restart restore
  wait_until main_window_shown || fail "restore: the restarted program shows no main window"
  local names
  names=$(sql "file:$db?mode=ro" "select count(*) from patient_info where name = '李四'" 2>&1)
  [ "$names" = 0 ] || fail "restore: the patient added after the backup is still there ($names)"
  [ -e "$run/files" ] && fail "restore: the replaced data went into the run folder"
  stop_restarted restore
  end_case "a backup restored brings the program back without later data"
}

# --- 清空全部数据 after its three questions: the restart starts empty, asks for a doctor, keeps settings --
backup_wipe() {
  begin_case
  local run pid backups backup
  start_with_backup_folder wipe || { fail "wipe: no main window"; stop_program "$pid"; return; }
  local db="$run/sqlite/qarn_Case_data.db"
  sql "$db" "insert into patient_info(name, phone, medical_record_id) values('李四', '13900000000', '20240305001')"
  open_backup_window || { fail "wipe: no backup window"; stop_program "$pid"; return; }
  # 清空全部数据 is seven steps on from the folder box.
  xdotool windowfocus --sync "$backup" key Tab Tab Tab Tab Tab Tab Tab Return
  local title question
  for title in 重要提示 重要提示 最后提示; do
    wait_until window_named "^$title\$" || { fail "wipe: no question $title"; continue; }
    question=$(xdotool search --onlyvisible --name "^$title\$" | head -1)
    # Enter alone answers 取消 at a question that destroys data: the confirming button is one step back.
    xdotool windowfocus --sync "$question" key shift+Tab Return
    # The second question has the first one's title: it counts only once the first has gone.
    wait_until eval '! xdotool search --onlyvisible --name "^$title\$" | grep -qx "$question"'
  done
  if wait_until window_named '^恭喜$'; then press_enter_on '^恭喜$'; else fail "wipe: no 已清空"; fi
  expect_restart wipe
  # An empty database has no doctor: the start reminds of one.
  wait_until window_named '^提示$' || fail "wipe: the restarted program did not ask for a doctor"
  local rows
  rows=$(sql "file:$db?mode=ro" "select (select count(*) from patient_info) + (select count(*) from doctors)" 2>&1)
  [ "$rows" = 0 ] || fail "wipe: the database still holds $rows patients and doctors"
  iconv -f GB18030 -t UTF-8 "$run/资源数据/qarn_setting.ini" | grep -qx "备份目录=$backups"$'\r' ||
    fail "wipe: the settings lost the backup folder"
  stop_restarted wipe
  end_case "清空全部数据 restarts with no patients and no doctors and keeps the settings"
}

CASES=(first_start second_copy after_crash missing_library damaged_database hot_key hot_key_under_window_manager
       hot_key_with_open_window close_asks print_new_case phrase_picker backup_restore
       backup_wipe)
TRAY_CASES=(tray_click tray_exit tray_click_with_open_window)
case_known() {
  local name
  for name in "${CASES[@]}" "${TRAY_CASES[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}
if [ "$SELECTED" = all ]; then
  for name in "${CASES[@]}"; do "$name"; done
  if [ -n "$TRAYER_PID" ]; then
    for name in "${TRAY_CASES[@]}"; do "$name"; done
  fi
elif ! case_known "$SELECTED"; then
  echo "no such case: $SELECTED"
  exit 2
elif [[ " ${TRAY_CASES[*]} " == *" $SELECTED "* ]] && [ -z "$TRAYER_PID" ]; then
  echo "skipped: $SELECTED needs a tray host"
else
  "$SELECTED"
fi

if [ "$FAILURES" -gt 0 ]; then
  echo "$FAILURES failure(s)"
  for log in "$WORK"/*.log; do echo "--- $log"; tail -8 "$log"; done
  exit 1
fi
echo "all end-to-end tests passed"
