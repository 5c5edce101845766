#!/usr/bin/env bash
# Fails when a source folder includes a header from a folder it may not use, so that the
# dependencies of src/ keep running one way (docs/ARCHITECTURE.md):
#   text, platform  <-  datastore  <-  records  <-  ui  <-  window folders  <-  app
# server (the records on a PostgreSQL server) sits on records beside ui.
# update (the update check, shared with the upgrader) sits on datastore beside records; archive
# (backup archives) sits on datastore's SQLite wrapper too, below the backup windows, with only
# platform's widget-free headers.
# A window folder includes from another window folder only that folder's *Openers.h.
# No folder above records (ui, the window folders, app) includes datastore: windows and commands
# read and write through records/RecordStore.h, and records/ClinicSettings.h brings the settings.
set -euo pipefail
cd "$(dirname "$0")/../src"

windows="patients cases printing phrases templates doctors backup storage"
# Platform headers that need no widgets, which the widget-free folders may use.
core_platform="platform/Clock.h platform/Random.h platform/Directories.h platform/ProgramEnd.h platform/SingleInstance.h platform/DurableFiles.h platform/UserAccount.h"
# Folders below the windows that may use those headers.
core_platform_users="records datastore archive server"

allowed_folders() {
  case "$1" in
    text) echo "text" ;;
    platform) echo "platform" ;;
    datastore) echo "datastore text" ;;
    records) echo "records datastore text" ;;
    update) echo "update datastore text" ;;
    server) echo "server records datastore text" ;;
    archive) echo "archive datastore" ;;
    ui) echo "ui records text platform" ;;
    storage) echo "storage server ui records text platform" ;;
    app) echo "app $windows server ui records text platform archive update" ;;
    *) echo "$1 ui records text platform archive" ;;
  esac
}

is_window_folder() { [[ " $windows " == *" $1 "* ]]; }

status=0
for folder in */; do
  folder=${folder%/}
  allowed=$(allowed_folders "$folder")
  [ "$allowed" = "*" ] && continue
  while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    target=${header%%/*}
    [ "$target" = "$header" ] && continue  # a header beside the file
    ok=no
    for permitted in $allowed; do [ "$target" = "$permitted" ] && ok=yes; done
    if [ $ok = no ] && [[ " $core_platform_users " == *" $folder "* ]] && [[ " $core_platform " == *" $header "* ]]; then
      ok=yes
    fi
    if [ $ok = no ] && is_window_folder "$folder" && is_window_folder "$target" && [[ "$header" == *Openers.h ]]; then
      ok=yes
    fi
    if [ $ok = no ]; then
      echo "$file includes $header: $folder may not use $target"
      status=1
    fi
  done < <(grep -H '^#include "' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done
[ $status -eq 0 ] && echo "includes run one way"
exit $status
