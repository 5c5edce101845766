#!/usr/bin/env bash
# 把“qarn病例管理系统”加入本用户的应用程序菜单（含图标），指向本脚本所在的文件夹。
# 用法：bash 安装桌面快捷方式.sh            加入菜单
#       bash 安装桌面快捷方式.sh --remove   从菜单中移除
# Writes the menu entry and the icons into the user's data folder (~/.local/share), or removes them.
set -euo pipefail

usage() {
  echo "用法：bash 安装桌面快捷方式.sh [--remove]"
  echo "  不加参数：把 qarn病例管理系统 加入应用程序菜单"
  echo "  --remove：从应用程序菜单中移除"
}

remove=no
case "${1:-}" in
  "") ;;
  --remove) remove=yes ;;
  -h | --help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac

# The folder of this script, symbolic links resolved; the x keeps a name that ends in a line break.
script=$(readlink -f -- "${BASH_SOURCE[0]}"; echo x)
script=${script%$'\nx'}
here=${script%/*}

# The desktop's own choice of data folder, when it names one; otherwise ~/.local/share.
data_home=${XDG_DATA_HOME:-}
[[ "$data_home" == /* ]] || data_home=$HOME/.local/share
entry=$data_home/applications/qarn.desktop
icon_sizes=(16 32 48 64 128 256)
icon_file() { echo "$data_home/icons/hicolor/$1x$1/apps/qarn.png"; }

# Menus and icon caches notice changes sooner when told; none of these tools is required.
refresh_desktop() {
  touch "$data_home/icons/hicolor" 2>/dev/null || true
  if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$data_home/applications" 2>/dev/null || true
  fi
  if [ -e "$data_home/icons/hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -q -t -f "$data_home/icons/hicolor" 2>/dev/null || true
  fi
}

if [ "$remove" = yes ]; then
  rm -f -- "$entry"
  for size in "${icon_sizes[@]}"; do rm -f -- "$(icon_file "$size")"; done
  refresh_desktop
  echo "已从应用程序菜单中移除 qarn病例管理系统。程序文件夹和病例数据都没有改动。"
  exit 0
fi

if [ ! -x "$here/qarn" ] || [ ! -f "$here/资源数据/qarn.desktop" ]; then
  echo "在 $here 中找不到程序 qarn，请在解压出的 qarn 文件夹中运行本脚本。" >&2
  exit 1
fi
# A menu entry is one line of UTF-8 text: a folder name with a line break or a tab, or one that is
# not UTF-8, cannot be written into it.
if [[ "$here" == *[[:cntrl:]]* ]] || ! printf '%s' "$here" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
  echo "文件夹名称中含有换行等特殊字符，无法加入菜单。请把文件夹改名后再运行本脚本：$here" >&2
  exit 1
fi

# Escapes of a desktop entry: inside the quoted argument of Exec a backslash, double quote, backquote
# and dollar sign take a backslash, % is doubled; then every value's backslashes are doubled once more.
string_value() { local s=${1//\\/\\\\}; printf '%s' "$s"; }
exec_argument() {
  local s=$1
  s=${s//\\/\\\\}
  s=${s//\"/\\\"}
  s=${s//\`/\\\`}
  s=${s//\$/\\\$}
  s=${s//%/%%}
  string_value "\"$s\""
}

mkdir -p -- "$data_home/applications"
temporary=$(mktemp "$data_home/applications/.qarn.desktop.XXXXXX")
trap 'rm -f -- "$temporary"' EXIT
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    Exec=*)
      # GLib looks for the program of Exec before it turns %% back into %, so such a path goes through env.
      launcher=
      [[ "$here" == *%* ]] && launcher='env '
      printf 'Exec=%s%s\n' "$launcher" "$(exec_argument "$here/qarn")"
      printf 'TryExec=%s\n' "$(string_value "$here/qarn")"
      ;;
    TryExec=*) ;;
    *) printf '%s\n' "$line" ;;
  esac
done <"$here/资源数据/qarn.desktop" >"$temporary"
chmod 644 "$temporary"
mv -f -- "$temporary" "$entry"
trap - EXIT

for size in "${icon_sizes[@]}"; do
  target=$(icon_file "$size")
  mkdir -p -- "$(dirname -- "$target")"
  cp -f -- "$here/资源数据/图标/qarn-$size.png" "$target"
done
refresh_desktop
echo "已把 qarn病例管理系统 加入应用程序菜单（在“办公”类中）。"
echo "程序位置：$here"
echo "如果以后移动了这个文件夹，请在新位置再运行一次本脚本。"
