#!/usr/bin/env bash
# Takes the help document's screenshots from the real program: under its own Xvfb with a window
# manager, on a small made-up clinic, each window opened through the program's own buttons, menus and
# keys, and saved as resources/help/images/<name>.png.
# A window that does not open (not built yet, or opened some other way now) is reported and skipped,
# and its old picture, if any, is kept; run the script again whenever windows are added or changed.
# Usage: bash scripts/screenshots.sh [run directory]   (default build/run, built when missing)
# To look at the windows on another screen, without touching the help's pictures:
#   SCREEN_SIZE=1366x768 SCREEN_DPI=144 SHOTS_DIR=/tmp/shots bash scripts/screenshots.sh
# SCREEN_DPI is the desktop's font resolution (Xft.dpi), which Qt scales every window by.
set -uo pipefail
cd "$(dirname "$0")/.."
SOURCE_TREE=$PWD
OUT=${SHOTS_DIR:-$SOURCE_TREE/resources/help/images}
SCREEN_SIZE=${SCREEN_SIZE:-1920x1080}
SCREEN_DPI=${SCREEN_DPI:-96}
SOURCE_RUN=${1:-$SOURCE_TREE/build/run}
TITLE='qarn病例管理系统'

# --- tools and the program ---------------------------------------------------------------------------
needed=(xvfb:Xvfb openbox:openbox xdotool:xdotool scrot:scrot x11-utils:xwininfo sqlite3:sqlite3)
missing=()
for pair in "${needed[@]}"; do command -v "${pair#*:}" >/dev/null || missing+=("${pair%%:*}"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null ||
    { DEBIAN_FRONTEND=noninteractive apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null; } ||
    { echo "cannot install ${missing[*]}"; exit 1; }
fi
if [ ! -x "$SOURCE_RUN/qarn" ]; then
  [ $# -eq 0 ] || { echo "no program in $SOURCE_RUN"; exit 1; }
  bash scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && cmake --build build --target qarn ||
    { echo "the program does not build"; exit 1; }
fi

WORK=$(mktemp -d /tmp/qarn-screenshots.XXXXXX)
RUN=$WORK/qarn
XVFB_PID=
WM_PID=
PROGRAM_PID=
cleanup() {
  [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null && wait "$PROGRAM_PID" 2>/dev/null
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

wait_until() {
  local tries=$1 i
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# A display number nobody uses; another server may take the same number first, so try the next then.
# The lock file of a display names the server that holds it.
server_owns() { [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$2" ] && [ -e "/tmp/.X11-unix/X$1" ]; }
for n in $(seq 120 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 "${SCREEN_SIZE}x24" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  wait_until 100 server_owns "$n" "$XVFB_PID" && wait_until 100 xdotool getmouselocation && break
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
done
[ -n "$XVFB_PID" ] || { echo "Xvfb did not start"; exit 1; }
# What a desktop's display settings store; Qt reads it when the program starts.
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$SCREEN_DPI"
openbox >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
wait_until 100 xprop -root _NET_SUPPORTING_WM_CHECK || { echo "openbox did not start"; exit 1; }

export XDG_RUNTIME_DIR=$WORK/runtime HOME=$WORK/home QT_QPA_PLATFORM=xcb LANG=C.UTF-8
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$HOME"
unset DBUS_SESSION_BUS_ADDRESS LD_LIBRARY_PATH

mkdir -p "$RUN" "$OUT"
cp "$SOURCE_RUN/qarn" "$SOURCE_RUN/libQuorvane.so" "$SOURCE_RUN/libqarn_sound.so" "$SOURCE_RUN/libqarn_network.so" \
   "$SOURCE_RUN/升级插件" "$RUN/"
mkdir "$RUN/资源数据"
cp -r "$SOURCE_RUN/资源数据/音效" "$RUN/资源数据/"

# --- looking at windows ------------------------------------------------------------------------------
program_windows() { xdotool search --onlyvisible --classname '^qarn$' 2>/dev/null | sort; }
window_title() { xdotool getwindowname "$1" 2>/dev/null; }
window_shown() { program_windows | grep -qx "$1"; }
window_gone() { ! window_shown "$1"; }

# Waits (10 s, or $2 tenths of a second) for a program window that was not there before (BEFORE) and
# whose title matches $1; leaves its id in NEW_WINDOW.
NEW_WINDOW=
await_new_window() {
  local pattern=$1 i w
  NEW_WINDOW=
  for ((i = 0; i < ${2:-100}; i++)); do
    for w in $(comm -13 <(echo "$BEFORE") <(program_windows)); do
      if [[ "$(window_title "$w")" =~ $pattern ]]; then
        NEW_WINDOW=$w
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# The window manager's frame around a window: its ancestor just below the root window.
frame_of() {
  local window=$1 root parent
  while :; do
    read -r root parent < <(xwininfo -tree -id "$window" |
      awk '/Root window id:/ { r = $4 } /Parent window id:/ { p = $4 } END { print r, p }')
    { [ -z "$parent" ] || [ "$parent" = "$root" ]; } && break
    window=$parent
  done
  echo "$window"
}

# Saves a window with its frame, and whatever lies over it (an open menu), as it is on the screen.
shoot() {
  local name=$1 window=$2 x y width height
  sleep 1  # the window's own timers fill it shortly after it shows
  eval "$(xwininfo -id "$(frame_of "$window")" |
    awk -F: '/Absolute upper-left X/ { print "x=" $2 } /Absolute upper-left Y/ { print "y=" $2 }
             /^ *Width/ { print "width=" $2 } /^ *Height/ { print "height=" $2 }' | tr -d ' ')"
  if scrot --overwrite --autoselect "$x,$y,$width,$height" "$OUT/$name.png" 2>>"$WORK/scrot.log"; then
    echo "ok       $name.png  ($(window_title "$window"))"
    SHOT+=("$name")
  else
    echo "FAILED   $name.png: scrot could not save it"
  fi
}

SHOT=()
MISSING=()
missing() {
  echo "missing  $1.png: $2"
  MISSING+=("$1")
}

# Closes a window as its user would: Escape, else the window manager's close (Alt+F4).
close_window() {
  local window=$1
  window_shown "$window" || return 0
  xdotool windowactivate --sync "$window" key Escape 2>/dev/null
  wait_until 20 window_gone "$window" && return 0
  xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null
  wait_until 30 window_gone "$window"
}

# Closes every window that opened since BEFORE, newest first.
close_new_windows() {
  local w
  for w in $(comm -13 <(echo "$BEFORE") <(program_windows) | tac); do close_window "$w"; done
}

focus() { xdotool windowactivate --sync "$1" >/dev/null 2>&1; sleep 0.3; }
keys() { xdotool key --delay 150 "$@"; }
# A click at a point of a window given in hundredths of its width and height (inside its frame).
# The place is read from the X server: xdotool's own window offsets count the frame in twice.
click_at() {
  local window=$1 across=$2 down=$3 x y width height
  eval "$(xwininfo -id "$window" |
    awk -F: '/Absolute upper-left X/ { print "x=" $2 } /Absolute upper-left Y/ { print "y=" $2 }
             /^ *Width/ { print "width=" $2 } /^ *Height/ { print "height=" $2 }' | tr -d ' ')"
  xdotool mousemove --sync $((x + width * across / 100)) $((y + height * down / 100)) click "${4:-1}"
}
# The first value at 96 dpi, the second where Qt scales the windows up (a desktop above 96 dpi): on
# the smaller logical screen some windows break their rows of buttons into lines.
by_dpi() { if [ "$SCREEN_DPI" -gt 96 ]; then echo "$2"; else echo "$1"; fi; }
# Opens item ITEM (from 0) of menu MENU (0 查看, 1 选项, 2 关于) of the main window from the keyboard.
menu_item() {
  local menu=$1 item=$2 i
  focus "$MAIN"
  keys alt+k
  for ((i = 0; i < menu; i++)); do keys Right; done
  for ((i = 0; i < item; i++)); do keys Down; done
  keys Return
}

# One window: ACTION opens it, a window titled PATTERN is expected, and is saved as NAME.
# Leaves the window's id in SHOWN (empty when it did not open); the caller closes it.
SHOWN=
step() {
  local name=$1 pattern=$2 description=$3
  shift 3
  BEFORE=$(program_windows)
  "$@"
  if await_new_window "$pattern"; then
    SHOWN=$NEW_WINDOW
    shoot "$name" "$SHOWN"
  else
    SHOWN=
    local others
    others=$(comm -13 <(echo "$BEFORE") <(program_windows) | while read -r w; do printf '“%s” ' "$(window_title "$w")"; done)
    missing "$name" "$description did not open${others:+ (instead: $others)}"
    close_new_windows
  fi
}

start_program() {
  (cd "$WORK" && exec "$RUN/qarn") >>"$WORK/qarn.log" 2>&1 &
  PROGRAM_PID=$!
}
stop_program() {
  kill "$PROGRAM_PID" 2>/dev/null
  wait "$PROGRAM_PID" 2>/dev/null
  PROGRAM_PID=
}

# --- the first start: an empty clinic, which asks for a doctor first ---------------------------------------
BEFORE=$(program_windows)
start_program
if await_new_window '^提示$' 300; then
  shoot first-start-doctor-reminder "$NEW_WINDOW"
else
  missing first-start-doctor-reminder "the reminder to add a doctor did not show"
fi
wait_until 100 test -s "$RUN/sqlite/qarn_Case_data.db" && wait_until 100 test -s "$RUN/资源数据/qarn_setting.ini" ||
  { echo "the program made no database or settings file"; tail -5 "$WORK/qarn.log"; exit 1; }
stop_program

# --- a small made-up clinic: two doctors, six patients, their cases, phrases and templates ----------------
today=$(date +%Y-%m-%d)
sqlite3 "$RUN/sqlite/qarn_Case_data.db" <<SQL || { echo "the example clinic could not be stored"; exit 1; }
BEGIN;
INSERT INTO doctors VALUES ('张明华', 0, '13800001111', '01', '', '推拿、正骨，擅长颈肩腰腿痛');
INSERT INTO doctors VALUES ('李秀英', 1, '13900002222', '02', '', '中医内科，妇科调理');
INSERT INTO patient_info VALUES ('王建国', 0, 58, '汉族', 1, '13812345678', '', '城东区和平路12号', '退休教师', '2024-3-5-9-7-3482913', '腰椎间盘突出症', '', '', '', '', '');
INSERT INTO patient_info VALUES ('刘桂兰', 1, 63, '汉族', 1, '13698765432', '', '城南区幸福里3栋201', '退休', '2024-3-6-10-21-44127', '肩周炎', '', '', '', '', '');
INSERT INTO patient_info VALUES ('陈志强', 0, 41, '汉族', 1, '15011223344', '', '开发区创业大道88号', '司机', '2024-4-2-15-3-9918374', '颈椎病（神经根型）', '', '', '', '', '');
INSERT INTO patient_info VALUES ('赵丽娟', 1, 35, '满族', 1, '18622334455', '', '城西区文化街6号', '会计', '2024-5-18-8-40-12655', '腰肌劳损', '', '', '', '', '');
INSERT INTO patient_info VALUES ('孙海涛', 0, 27, '回族', 0, '13344556677', '', '城北区体育场路9号', '健身教练', '2024-6-9-16-5-33871', '踝关节扭伤', '', '', '', '', '');
INSERT INTO patient_info VALUES ('周玉梅', 1, 71, '汉族', 3, '13155667788', '', '城东区菜市口5号', '退休', '2024-7-1-9-30-70211', '膝骨关节炎', '', '', '', '', '');
INSERT INTO cases VALUES ('0001', '腰痛伴左下肢麻木两周', '两周前搬重物后出现腰痛，逐渐加重，伴左小腿外侧麻木。', 'L4/5棘突旁压痛，直腿抬高试验左侧40度阳性。', '高血压病史五年。', '腰椎间盘突出症', '舒筋通络，活血止痛', '腰部推拿，每日一次，十次为一疗程。', '注意卧床休息，避免弯腰负重。', '', '张明华', '2024-03-05 09:07:00', '2024-3-5-9-7-3482913', 58, '', '', '', '', '', '', '');
INSERT INTO cases VALUES ('0002', '腰痛减轻，左下肢麻木仍有', '推拿五次后腰痛明显减轻。', 'L4/5棘突旁轻压痛，直腿抬高试验左侧60度。', '高血压病史五年。', '腰椎间盘突出症', '舒筋通络', '继续腰部推拿，加下肢点穴。', '', '', '张明华', '$today 09:30:00', '2024-3-5-9-7-3482913', 58, '', '', '', '', '', '', '');
INSERT INTO cases VALUES ('0003', '右肩疼痛、抬举受限三个月', '三个月前无明显诱因右肩疼痛，夜间加重。', '右肩外展60度，后伸受限，肩前压痛。', '无', '肩周炎', '松解粘连，滑利关节', '肩部推拿配合功能锻炼。', '每日做爬墙练习。', '', '李秀英', '$today 10:15:00', '2024-3-6-10-21-44127', 63, '', '', '', '', '', '', '');
INSERT INTO cases VALUES ('0004', '颈部疼痛伴右上肢放射痛一月', '长期伏案开车，一月来颈痛，右手拇指麻木。', 'C5/6旁压痛，臂丛牵拉试验右侧阳性。', '无', '颈椎病（神经根型）', '舒筋活络，理筋整复', '颈部推拿，牵引。', '', '', '张明华', '2024-04-02 15:03:00', '2024-4-2-15-3-9918374', 41, '', '', '', '', '', '', '');
INSERT INTO cases VALUES ('0005', '腰部酸痛半年', '久坐后腰部酸痛，休息后缓解。', '两侧腰肌紧张，压痛不明显。', '无', '腰肌劳损', '温经通络', '腰部推拿，艾灸。', '', '', '李秀英', '2024-05-18 08:40:00', '2024-5-18-8-40-12655', 35, '', '', '', '', '', '', '');
INSERT INTO cases VALUES ('0006', '右踝扭伤后肿痛两天', '打篮球时扭伤右踝。', '右外踝肿胀，压痛，无骨擦感。', '无', '踝关节扭伤', '消肿止痛', '冷敷，手法理筋。', '', '', '张明华', '2024-06-09 16:05:00', '2024-6-9-16-5-33871', 27, '', '', '', '', '', '', '');
INSERT INTO cases VALUES ('0007', '双膝疼痛，上下楼加重', '双膝疼痛五年，近来加重。', '双膝骨摩擦感，内侧压痛。', '糖尿病。', '膝骨关节炎', '补益肝肾，通络止痛', '膝部推拿，中药熏洗。', '', '', '李秀英', '$today 14:20:00', '2024-7-1-9-30-70211', 71, '', '', '', '', '', '', '');
INSERT INTO chief_complaint_phrases VALUES (0, '头痛'), (0, '头晕、头胀'), (3, '腰痛'), (3, '腰痛伴下肢麻木'), (1, '颈部疼痛'), (1, '肩部疼痛、活动受限'), (6, '膝关节疼痛');
INSERT INTO diagnosis_phrases VALUES (3, '腰椎间盘突出症'), (3, '腰肌劳损'), (1, '颈椎病'), (1, '肩周炎');
INSERT INTO prescription_phrases VALUES (3, '腰部推拿，每日一次，十次为一疗程。');
INSERT INTO address_phrases VALUES ('城东区和平路'), ('城南区幸福里');
INSERT INTO case_templates VALUES ('腰痛', '', '腰部压痛，直腿抬高试验阳性。', '', '腰椎间盘突出症', '舒筋通络，活血止痛', '腰部推拿，每日一次，十次为一疗程。', '', '', '', '腰椎间盘突出症', '', '', '', '', '');
INSERT INTO case_templates VALUES ('颈部疼痛', '', '颈部压痛，活动受限。', '', '颈椎病', '舒筋活络', '颈部推拿，牵引。', '', '', '', '颈椎病', '', '', '', '', '');
INSERT INTO case_templates VALUES ('肩部疼痛、活动受限', '', '肩关节活动受限。', '', '肩周炎', '松解粘连，滑利关节', '肩部推拿配合功能锻炼。', '', '', '', '肩周炎', '', '', '', '', '');
COMMIT;
SQL
printf '[诊所机构信息]\r\n诊所名称=仁和中医推拿诊所\r\n诊所简称=仁和诊所\r\n联系电话=0571-88886666\r\n机构代码=PDY12345678\r\n法人姓名=张明华\r\n' |
  iconv -f UTF-8 -t GB18030 >>"$RUN/资源数据/qarn_setting.ini"

# --- every window, opened the way a doctor opens it ----------------------------------------------------------
BEFORE=$(program_windows)
start_program
await_new_window "^$TITLE\$" 300 || { echo "the main window did not show"; tail -5 "$WORK/qarn.log"; exit 1; }
MAIN=$NEW_WINDOW
shoot main-window "$MAIN"

menu_shot() {
  local name=$1 menu=$2 i
  focus "$MAIN"
  keys alt+k
  for ((i = 0; i < menu; i++)); do keys Right; done
  shoot "$name" "$MAIN"
  keys Escape Escape
}
menu_shot menu-view 0
menu_shot menu-options 1
menu_shot menu-about 2

new_case() { focus "$MAIN"; keys alt+q; }
step new-case '^新建病例$' "新建病例 (Alt+Q)" new_case
if [ -n "$SHOWN" ]; then
  NEW_CASE=$SHOWN
  # The window starts in 姓名. 导入病例模板 is five Tab stops before it: the buttons are visited from
  # left to right, and the two print buttons show in the example clinic. Keys reach both wherever a
  # small screen puts them.
  template_picker() { focus "$NEW_CASE"; keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Return; }
  step template-picker '^选择病例模板$' "选择病例模板 (导入病例模板 of 新建病例)" template_picker
  [ -n "$SHOWN" ] && close_window "$SHOWN"
  # Back in 导入病例模板: five Tab stops on is 姓名 again, and 主诉 nine after that. The menu key there
  # opens the quick phrases of that field, as a right click does.
  phrase_picker() {
    focus "$NEW_CASE"
    keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Menu
  }
  step phrase-picker '^快捷短语' "快捷短语 (right click in 主诉 of 新建病例)" phrase_picker
  if [ -n "$SHOWN" ]; then
    # A double click on the first phrase gathers it into the box below; the picture shows that.
    focus "$SHOWN"
    click_at "$SHOWN" 40 3
    xdotool click --repeat 2 --delay 100 1
    window_shown "$SHOWN" && shoot phrase-picker "$SHOWN"
    close_window "$SHOWN"
  fi
  BEFORE=$(program_windows | grep -vx "$NEW_CASE")
  close_new_windows
fi

# The buttons below the list act on the patient chosen in it: 王建国, its first row.
select_patient() {
  focus "$MAIN"
  # Where Qt scales the window (a desktop above 96 dpi) the list's first rows sit lower in it.
  click_at "$MAIN" 10 "$(by_dpi 27 45)"
  keys ctrl+Home  # the click lands on one of the first rows, whatever the screen; the first is wanted
  sleep 0.5
}

case_view() { select_patient; keys Return; }
# The viewer has no title of its own, so the window manager shows the program's name.
step case-view "^\$|^$TITLE\$" "病例查看 (Enter on a patient)" case_view
if [ -n "$SHOWN" ]; then
  CASE_VIEW=$SHOWN
  # The second visit of the date list, then 编辑病例 beside it.
  focus "$CASE_VIEW"
  click_at "$CASE_VIEW" 15 5
  keys Down Return
  sleep 0.5
  shoot case-view-visit "$CASE_VIEW"
  edit_case() { focus "$CASE_VIEW"; click_at "$CASE_VIEW" "$(by_dpi 64 89)" "$(by_dpi 5 12)"; }
  step edit-case '^编辑.*病例$' "编辑病例 (病例查看 → 编辑病例)" edit_case
  [ -n "$SHOWN" ] && close_window "$SHOWN"
  # 打印/导出 asks first and then shows the report library's preview.
  report_preview() {
    focus "$CASE_VIEW"
    click_at "$CASE_VIEW" 8 93
    local question
    for question in 1 2 3 4 5 6 7 8 9 10; do
      xdotool search --onlyvisible --name '^提示$' >/dev/null 2>&1 && { keys Return; break; }
      sleep 0.2
    done
  }
  step report-preview '^打印预览' "病例打印预览 (病例查看 → 打印/导出)" report_preview
  [ -n "$SHOWN" ] && close_window "$SHOWN"
  BEFORE=$(program_windows | grep -vx "$CASE_VIEW")
  close_new_windows
  close_window "$CASE_VIEW"
fi

# Alt and the button's letter press it, also where a menu shares the letter.
add_case() { select_patient; keys alt+a; }
add_case_answered() {
  add_case
  sleep 1
  local w
  w=$(xdotool search --onlyvisible --name '^提示$' 2>/dev/null | head -1)
  if [ -n "$w" ]; then
    shoot add-case-import-question "$w"
    xdotool windowactivate --sync "$w" key Return
  fi
}
step add-case '^患者：.*；病例记录增加$' "增加病例记录 (Alt+A)" add_case_answered
[ -n "$SHOWN" ] && close_window "$SHOWN"

edit_patient() { select_patient; keys alt+g; }
step edit-patient '^修改患者基本信息$' "修改患者基本信息 (Alt+G)" edit_patient
[ -n "$SHOWN" ] && close_window "$SHOWN"

disposal_form() { select_patient; keys alt+p; }
step disposal-form '^打印处置单$' "打印处置单 (Alt+P)" disposal_form
[ -n "$SHOWN" ] && close_window "$SHOWN"

case_query() { focus "$MAIN"; keys alt+c; }
step case-query '^病例高级查询$' "病例高级查询 (Alt+C)" case_query
if [ -n "$SHOWN" ]; then
  CASE_QUERY=$SHOWN
  # 查询 at the top right lists today's cases; the picture is taken again with them.
  focus "$CASE_QUERY"
  click_at "$CASE_QUERY" "$(by_dpi 93 88)" "$(by_dpi 6 23)"
  sleep 1
  shoot case-query "$CASE_QUERY"
  case_info() { focus "$CASE_QUERY"; click_at "$CASE_QUERY" 10 "$(by_dpi 17 41)"; keys Return; }
  step case-info '^病例信息$' "病例信息 (Enter on a case of 病例高级查询)" case_info
  [ -n "$SHOWN" ] && close_window "$SHOWN"
  close_window "$CASE_QUERY"
fi

overview() { menu_item 0 1; }
step overview '^qarn病例系统数据概览$' "数据概览 (查看 → 数据概览)" overview
[ -n "$SHOWN" ] && close_window "$SHOWN"

clinic_info() { menu_item 1 0; }
step clinic-info '^诊所信息配置$' "诊所信息设置 (选项 → 诊所信息设置)" clinic_info
[ -n "$SHOWN" ] && close_window "$SHOWN"

templates() { menu_item 1 1; }
step templates "模板|^\$|^$TITLE\$" "病例模板管理 (选项 → 病例模板管理)" templates
if [ -n "$SHOWN" ]; then
  TEMPLATES=$SHOWN
  add_template() { focus "$TEMPLATES"; click_at "$TEMPLATES" "$(by_dpi 6 10)" "$(by_dpi 93 78)"; }
  step add-template '^添加病例模板$' "添加病例模板 (病例模板管理 → 添加模板)" add_template
  [ -n "$SHOWN" ] && close_window "$SHOWN"
  close_window "$TEMPLATES"
fi

phrase_settings() { menu_item 1 2; }
step phrase-settings '^快捷短语设置$' "快捷短语管理 (选项 → 快捷短语管理)" phrase_settings
[ -n "$SHOWN" ] && close_window "$SHOWN"

backup() { menu_item 1 3; }
# These windows have no title of their own either.
step backup "^ *\$|^$TITLE\$" "数据备份还原设置 (选项 → 数据备份还原设置)" backup
[ -n "$SHOWN" ] && close_window "$SHOWN"

storage_settings() { menu_item 1 4; }
step storage-settings '^数据存储设置$' "数据存储设置 (选项 → 数据存储设置)" storage_settings
[ -n "$SHOWN" ] && close_window "$SHOWN"

doctors() { menu_item 1 5; }
step doctors '^医师管理$' "医师管理 (选项 → 医师管理)" doctors
[ -n "$SHOWN" ] && close_window "$SHOWN"

print_settings() { menu_item 1 6; }
step print-settings "^ *\$|^$TITLE\$" "打印内容设置 (选项 → 打印内容设置)" print_settings
[ -n "$SHOWN" ] && close_window "$SHOWN"

about() { menu_item 2 3; }
step about '^关于$' "关于程序 (关于 → 关于程序)" about
[ -n "$SHOWN" ] && close_window "$SHOWN"

# Closing the main window asks first, and names the hot key; Cancel keeps the program.
close_question() { focus "$MAIN"; keys alt+F4; }
step close-question '^提示$' "the question on closing the main window" close_question
[ -n "$SHOWN" ] && { xdotool windowactivate --sync "$SHOWN" key Escape; wait_until 20 window_gone "$SHOWN"; }

stop_program
echo
echo "${#SHOT[@]} screenshot(s) saved in ${OUT#"$SOURCE_TREE"/}; ${#MISSING[@]} window(s) missing${MISSING[*]:+: ${MISSING[*]}}"
