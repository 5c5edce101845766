#!/usr/bin/env bash
# The release archive as a clinic gets it: packed from this build by CPack, unpacked into an empty
# folder whose name has a blank and Chinese in it, checked for what it holds and what it links, started
# under its own Xvfb, and put into and taken out of the menu of a user with a fresh home folder.
# Usage: package_test.sh <cpack> <build folder> <source folder>
set -uo pipefail

CPACK=${1:?cpack}
BUILD=$(cd "${2:?build folder}" && pwd -P)
SOURCE=$(cd "${3:?source folder}" && pwd -P)
WORK=$(mktemp -d /tmp/qarn-package.XXXXXX)
XVFB_PID=
PROGRAM_PIDS=()
FAILURES=0
TITLE='qarn病例管理系统'

cleanup() {
  for pid in "${PROGRAM_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

wait_until() {
  local i
  for i in $(seq 1 150); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
window_named() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# A program started through the menu is no child of ours: once ended it may stay a zombie for a while.
process_gone() { [ ! -e "/proc/$1" ] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
inside_build_or_source() { [[ "$1" == "$BUILD"/* || "$1" == "$SOURCE"/* ]]; }

# --- the archive ------------------------------------------------------------------------------------
# Packed from the finished build: CPack installs what the build made and strips it.
if ! "$CPACK" -G TGZ --config "$BUILD/CPackConfig.cmake" -B "$WORK/dist" >"$WORK/cpack.log" 2>&1; then
  cat "$WORK/cpack.log"
  echo "FAIL: cpack did not make the archive"
  exit 1
fi
archives=("$WORK"/dist/qarn-*-linux-x86_64.tar.gz)
[ ${#archives[@]} -eq 1 ] && [ -f "${archives[0]}" ] || { echo "FAIL: no archive qarn-<version>-linux-x86_64.tar.gz"; exit 1; }
ARCHIVE=${archives[0]}

# One folder qarn/, and in it nothing that a build or a run leaves behind.
tar -tzf "$ARCHIVE" >"$WORK/listing" || fail "the archive cannot be listed"
grep -v '^qarn/' "$WORK/listing" | grep -q . && fail "entries outside qarn/: $(grep -v '^qarn/' "$WORK/listing" | head -3)"
grep -E '(^|/)(sqlite/|qarn_setting\.ini|[^/]*\.db$|CMakeFiles/|Testing/|tests/|Restart\.bat)' "$WORK/listing" &&
  fail "the archive holds files of a build or a run"

UNPACKED="$WORK/诊所 程序"
mkdir -p "$UNPACKED"
tar -xzf "$ARCHIVE" -C "$UNPACKED" || fail "the archive does not unpack"
RUN="$UNPACKED/qarn"
for file in qarn libQuorvane.so libqarn_sound.so libqarn_network.so 升级插件 安装桌面快捷方式.sh 资源数据/qarn.desktop 资源数据/帮助文档/index.html \
            资源数据/音效/启动.WAV 资源数据/音效/添加成功.WAV 资源数据/音效/删除成功.WAV 资源数据/音效/设置成功.WAV \
            资源数据/音效/加载.wav 资源数据/音效/正在导入数据.wav \
            资源数据/图标/qarn-{16,32,48,64,128,256}.png; do
  [ -f "$RUN/$file" ] || fail "the package lacks $file"
done
for program in qarn 升级插件 安装桌面快捷方式.sh; do
  [ -x "$RUN/$program" ] || fail "$program is not executable"
done

# Exactly our binaries: no test program or helper of the build came along.
binaries=$(find "$RUN" -type f -exec sh -c 'readelf -h "$1" >/dev/null 2>&1 && echo "${1#"$2"/}"' _ {} "$RUN" \; | sort)
expected=$(printf '%s\n' libQuorvane.so libqarn_sound.so libqarn_network.so qarn 升级插件 | sort)
[ "$binaries" = "$expected" ] || fail "binaries in the package: $(echo $binaries), expected: $(echo $expected)"

# Each program looks for libraries beside itself, and no binary remembers a folder of the build.
for program in qarn 升级插件; do
  runpath=$(readelf -d "$RUN/$program" | grep -E '\((RPATH|RUNPATH)\)' | sed -E 's/.*\[(.*)\]/\1/')
  [ "$runpath" = '$ORIGIN' ] || fail "$program has the run path '$runpath', expected \$ORIGIN"
done
# Sound and network come as plugins after the window is up; the program itself does without them,
# and loads libpq only when it first uses a server.
env -u LD_LIBRARY_PATH ldd "$RUN/qarn" | grep -E 'libQt6(Multimedia|Network)|libpq' &&
  fail "qarn links Qt Multimedia, Qt Network or libpq itself"
for binary in qarn libQuorvane.so libqarn_sound.so libqarn_network.so 升级插件; do
  # The search paths only: any other build path in a binary is debugging data, which the package strips.
  readelf -d "$RUN/$binary" | grep -E '\((RPATH|RUNPATH)\)' | grep -qF -e "$BUILD" -e "$SOURCE" &&
    fail "$binary has a run path into the build"
  libraries=$(env -u LD_LIBRARY_PATH ldd "$RUN/$binary" 2>&1) || fail "ldd cannot read $binary"
  grep -q 'not found' <<<"$libraries" && fail "$binary misses libraries: $(grep 'not found' <<<"$libraries" | tr -s ' \t' ' ')"
  while read -r path; do
    inside_build_or_source "$path" && fail "$binary loads $path from the build"
  done < <(awk '$2 == "=>" { print $3 }' <<<"$libraries")
done

# --- the program, started from the unpacked folder -----------------------------------------------------
# A display number nobody uses; another server may take the same number first, so try the next then.
# The lock file of a display names the server that holds it.
server_owns() { [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$2" ] && [ -e "/tmp/.X11-unix/X$1" ]; }
for n in $(seq 91 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  if wait_until server_owns "$n" "$XVFB_PID"; then export DISPLAY=":$n"; break; fi
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
done
[ -n "$XVFB_PID" ] || { echo "Xvfb did not start"; exit 1; }
wait_until xdotool getmouselocation || { echo "Xvfb does not answer"; exit 1; }
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS LD_LIBRARY_PATH XDG_DATA_HOME

# The pid of the program whose main window is shown, from the window itself.
main_window_pid() {
  local window
  window=$(xdotool search --onlyvisible --name "^$TITLE\$" | head -1)
  [ -n "$window" ] && xdotool getwindowpid "$window"
}
stop_main_window_program() {
  local pid
  pid=$(main_window_pid) || return
  PROGRAM_PIDS+=("$pid")
  kill "$pid"
  wait_until process_gone "$pid" || fail "the program did not end"
}

# From another working folder, so that only the program's own folder can receive its data.
mkdir "$WORK/elsewhere"
(cd "$WORK/elsewhere" && exec "$RUN/qarn") >"$WORK/qarn.log" 2>&1 &
PROGRAM_PIDS+=($!)
if wait_until window_named "^$TITLE\$"; then
  wait_until test -s "$RUN/资源数据/qarn_setting.ini" || fail "no 资源数据/qarn_setting.ini in the unpacked folder"
  [ -s "$RUN/sqlite/qarn_Case_data.db" ] || fail "no sqlite/qarn_Case_data.db in the unpacked folder"
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "the program wrote into its working folder: $(ls -A "$WORK/elsewhere")"
  pid=$(main_window_pid)
  [ "$(readlink -f "/proc/$pid/exe")" = "$(readlink -f "$RUN/qarn")" ] || fail "the window is not the unpacked program's"
  # Once idle it loads its plugins from its own folder.
  plugins_loaded() {
    grep -qF "$(readlink -f "$RUN/libqarn_sound.so")" "/proc/$pid/maps" &&
      grep -qF "$(readlink -f "$RUN/libqarn_network.so")" "/proc/$pid/maps"
  }
  wait_until plugins_loaded || fail "the program did not load its plugins from its folder"
  # What the running program has loaded, the libraries it opens by itself included.
  while read -r path; do
    inside_build_or_source "$path" && fail "the running program uses $path from the build"
  done < <(awk '$6 ~ /^\// { print $6 }' "/proc/$pid/maps" | sort -u)
  stop_main_window_program
else
  fail "no window titled $TITLE from the unpacked program"
  tail -5 "$WORK/qarn.log"
fi

# --- the menu entry ---------------------------------------------------------------------------------------
desktop-file-validate --no-hints "$RUN/资源数据/qarn.desktop" || fail "desktop-file-validate refuses the package's entry"

export HOME="$WORK/home"
mkdir "$HOME"
APPLICATIONS="$HOME/.local/share/applications"
ICONS="$HOME/.local/share/icons/hicolor"
# Run from another folder through a relative path, as a user typing it would.
(cd "$UNPACKED" && bash qarn/安装桌面快捷方式.sh) >"$WORK/shortcut.log" 2>&1 || fail "the shortcut script failed: $(cat "$WORK/shortcut.log")"
ENTRY="$APPLICATIONS/qarn.desktop"
if [ -f "$ENTRY" ]; then
  desktop-file-validate --no-hints "$ENTRY" || fail "desktop-file-validate refuses the installed entry"
  for size in 16 32 48 64 128 256; do
    cmp -s "$ICONS/${size}x${size}/apps/qarn.png" "$RUN/资源数据/图标/qarn-$size.png" || fail "no ${size}x${size} icon"
  done
  # The menu's own way of starting it: GLib reads the entry and runs what it names.
  gio launch "$ENTRY" >"$WORK/launch.log" 2>&1 || fail "gio cannot launch the entry: $(cat "$WORK/launch.log")"
  if wait_until window_named "^$TITLE\$"; then
    pid=$(main_window_pid)
    [ "$(readlink -f "/proc/$pid/exe")" = "$(readlink -f "$RUN/qarn")" ] || fail "the entry started another program"
    stop_main_window_program
  else
    fail "the menu entry did not start the program"
  fi
else
  fail "the shortcut script made no $ENTRY"
fi

bash "$RUN/安装桌面快捷方式.sh" --remove >>"$WORK/shortcut.log" 2>&1 || fail "the shortcut script failed to remove"
[ -e "$ENTRY" ] && fail "--remove left the entry"
find "$ICONS" -name qarn.png 2>/dev/null | grep -q . && fail "--remove left icons"

if [ "$FAILURES" -gt 0 ]; then
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "the release archive unpacks, runs and installs its menu entry"
