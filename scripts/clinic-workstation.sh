#!/usr/bin/env bash
# Points one workstation's program at the clinic's server: writes [数据库] 存储位置=服务器 and the
# [服务器] keys into the program's settings file (a GBK INI file), keeping every other line.
# The password is never written there; the program asks it once at start-up unless ~/.pgpass has it.
# Usage: clinic-workstation.sh SERVER [PROGRAM_FOLDER] [PORT] [ENCRYPTION]
#   SERVER          the main PC's address as clinic-server.sh printed it (or a socket folder)
#   PROGRAM_FOLDER  the folder of the program qarn (default: the current folder)
#   PORT            default 5432
#   ENCRYPTION      libpq's sslmode, default require (clinic-server.sh turns TLS on)
set -euo pipefail
server=${1:?usage: clinic-workstation.sh SERVER [PROGRAM_FOLDER] [PORT] [ENCRYPTION]}
folder=${2:-.}
port=${3:-5432}
encryption=${4:-require}
case "$port" in ''|*[!0-9]*) echo "port must be a number: $port" >&2; exit 1 ;; esac
case "$server$encryption" in *$'\n'*|*$'\r'*|*=*|*'['*|*']'*) echo "no line breaks, = or brackets" >&2; exit 1 ;; esac
[ -x "$folder/qarn" ] || { echo "no program qarn in $folder" >&2; exit 1; }

mkdir -p "$folder/资源数据"
settings="$folder/资源数据/qarn_setting.ini"
current=$(mktemp)
updated=$(mktemp)
trap 'rm -f "$current" "$updated"' EXIT
if [ -f "$settings" ]; then iconv -f GBK -t UTF-8 "$settings" | tr -d '\r' >"$current"; fi

# Drops the old 存储位置 and the whole [服务器] section, then writes the new values.
awk -v server="$server" -v port="$port" -v mode="$encryption" '
  function section_of(line) { sub(/^[ \t]*\[/, "", line); sub(/\][ \t]*$/, "", line); return line }
  /^[ \t]*\[.*\][ \t]*$/ {
    name = section_of($0)
    skipping = (name == "服务器")
    if (skipping) next
    print
    if (name == "数据库") { print "存储位置=服务器"; placed = 1 }
    next
  }
  skipping { next }
  name == "数据库" && /^[ \t]*存储位置[ \t]*=/ { next }
  { print }
  END {
    if (!placed) { print "[数据库]"; print "存储位置=服务器" }
    print "[服务器]"
    print "地址=" server
    print "端口=" port
    print "数据库=qarn"
    print "用户=qarn"
    print "加密=" mode
  }' "$current" | sed 's/$/\r/' | iconv -f UTF-8 -t GBK >"$updated"
# The program reads either the old file or the new one, never half of it.
cp "$updated" "$settings.new"
mv -f "$settings.new" "$settings"
echo "$settings now points at $server:$port (database qarn, user qarn, encryption $encryption)."
echo "Start the program: $folder/qarn"
