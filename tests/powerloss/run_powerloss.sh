#!/usr/bin/env bash
# Cuts the power under each save path at its counted calls and checks what comes back.
#
#   run_powerloss.sh <power_driver> <power_cut.so> [<path>...]
#
# A small ext4 image on a loop device is mounted here; power_driver makes each save path's starting
# state on it, and that image is kept. For every crash point the image is put back, the driver runs
# the saves with power_cut.so preloaded, which shuts the file system down without flushing its log
# at that call; the image is then unmounted and mounted again (the journal is replayed, as when the
# power comes back) and the driver reads the state as the program's next start would find it.
#
# The states a save path may leave are recorded first by a run on an ordinary folder: state r after
# r saves. After a cut with r saves reported done, the state must be state r or state r+1 (the save
# under way). An earlier state is a lost save; anything else (a state of no save, a damaged database,
# a settings file of neither version, an archive that does not restore) is a partial one.
#
# Then the I/O error table: the k-th write or sync of a file fails with EIO or ENOSPC, once or from
# then on. The driver must report the failure, and after the next start the files the user keeps must
# be byte for byte those of the saves reported before it, with no other file beside them.
#
# Two workers (POWER_LOSS_WORKERS), each with an image, a loop device and a mount of its own, take the
# save paths in turn. Exit code 77 (skipped) without root, the tools or a loop device.
set -uo pipefail

driver=$1
shim=$2
shift 2
all_paths=(new_patient add_case delete_patient edit_case template_import backup settings restore restore_two_renames
           restore_recovery)
paths=("$@")
[ ${#paths[@]} -gt 0 ] || paths=("${all_paths[@]}")
# Save paths with many writes: every sync, rename and removal, and this many writes spread over the run.
large_paths=" backup restore restore_two_renames "
sampled_writes=12
# The I/O error table fails every sync of a file, and this many writes spread over the run.
failed_writes=3

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "needs root to attach a loop device and mount it"
for tool in losetup mkfs.ext4 mount umount mountpoint unzip sha256sum; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/install-deps.sh installs it)"
done

# In memory where there is a tmpfs: the image's own writes then cost no disk.
work=$(mktemp -d "$([ -d /dev/shm ] && echo /dev/shm || echo /tmp)/qarn-powerloss.XXXXXX")
workers=${POWER_LOSS_WORKERS:-2}
cleanup() {
  local w running
  running=$(jobs -p)
  [ -z "$running" ] || { kill $running 2>/dev/null; wait 2>/dev/null; }
  for w in "$work"/w*; do
    [ -d "$w" ] || continue
    if mountpoint -q "$w/mnt"; then umount "$w/mnt" 2>/dev/null || umount -l "$w/mnt"; fi
    [ -s "$w/loop" ] && losetup -d "$(cat "$w/loop")" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A loop device for the image; where the device nodes are missing (a container), they are made.
attach() {
  loop=$(losetup -f --show "$1" 2>/dev/null) && return 0
  [ -e /dev/loop-control ] || mknod /dev/loop-control c 10 237 2>/dev/null
  local free
  free=$(losetup -f 2>/dev/null) || return 1
  [ -e "$free" ] || mknod "$free" b 7 "${free#/dev/loop}" 2>/dev/null || return 1
  loop=$(losetup --show "$free" "$1" 2>/dev/null)
}

# Worker i's folder, mount point and loop device.
use_worker() {
  w=$work/w$1
  mnt=$w/mnt
  root=$mnt/root
  loop=$(cat "$w/loop" 2>/dev/null)
}

truncate -s 8M "$work/empty.img"
mkfs.ext4 -q -F "$work/empty.img" || skip "mkfs.ext4 failed"
for ((i = 0; i < workers; i++)); do
  use_worker $i
  mkdir -p "$mnt"
  cp "$work/empty.img" "$w/disk.img"
  attach "$w/disk.img" || skip "no loop device can be attached"
  echo "$loop" >"$w/loop"
  mount -t ext4 "$loop" "$mnt" 2>/dev/null || skip "the image does not mount"
  umount "$mnt"
done

# Under AddressSanitizer its runtime must come first among the preloaded libraries.
preload=$shim
asan=$(ldd "$driver" | awk '/libasan/ { print $3 }')
[ -n "$asan" ] && preload="$asan $shim"
put_back() { dd if="$1" of="$loop" bs=1M status=none; }
remount() {
  umount "$mnt" || { echo "umount failed"; return 1; }
  mount -t ext4 "$loop" "$mnt"
}
unmount() { umount "$mnt"; }
reported() { [ -s "$w/report" ] && wc -l <"$w/report" || echo 0; }

# Every archive under its final name passes Info-ZIP's own test.
archives_test() {
  local zip
  for zip in "$root"/backup/*.zip; do
    [ -e "$zip" ] || continue
    unzip -tqq "$zip" >/dev/null 2>&1 || { echo "unzip -t fails on ${zip##*/}"; return 1; }
  done
}

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

run_path() {
  local path=$1 scratch=$w/scratch-$1
  # The states the saves pass through, on an ordinary folder.
  "$driver" prepare "$path" "$scratch" || { fail "$path: prepare failed"; return; }
  : >"$w/states"
  "$driver" state "$path" "$scratch" >>"$w/states"
  : >"$w/report"
  "$driver" run "$path" "$scratch" "$w/report" "$w/states" >/dev/null || { fail "$path: the saves fail"; return; }
  mapfile -t states <"$w/states"
  local saves=$((${#states[@]} - 1))
  if grep -q '^broken' "$w/states"; then fail "$path: a state of the undisturbed run is broken"; return; fi

  # The starting image, and the calls of an undisturbed run on it.
  put_back "$work/empty.img"
  mount -t ext4 "$loop" "$mnt" && "$driver" prepare "$path" "$root" && unmount || { fail "$path: prepare failed"; return; }
  dd if="$loop" of="$w/base.img" bs=1M status=none
  mount -t ext4 "$loop" "$mnt"
  : >"$w/report"
  rm -f "$w/calls"
  POWER_CUT_MODE=count POWER_CUT_MOUNT=$mnt POWER_CUT_LOG=$w/calls LD_PRELOAD=$preload \
    "$driver" run "$path" "$root" "$w/report" >/dev/null
  unmount
  local total
  total=$(wc -l <"$w/calls")

  # Crash points: every call (and the moment after the last), or for large paths every call but
  # the writes, of which a spread sample.
  local points=()
  if [[ "$large_paths" == *" $path "* ]]; then
    local writes stride
    writes=$(grep -cE '^[0-9]+ (write|pwrite|pwrite64) ' "$w/calls")
    stride=$(((writes + sampled_writes - 1) / sampled_writes))
    mapfile -t points < <(awk -v s="$stride" '$2 ~ /^(write|pwrite|pwrite64)$/ { if (w++ % s) next } { print $1 }' "$w/calls")
  else
    mapfile -t points < <(seq 1 "$total")
  fi
  points+=($((total + 1)))

  local lost=0 partial=0 n rc r state call
  for n in "${points[@]}"; do
    call=$(sed -n "${n}p" "$w/calls" | cut -d' ' -f2,4-)
    [ -n "$call" ] || call="after the last call"
    put_back "$w/base.img"
    mount -t ext4 "$loop" "$mnt"
    : >"$w/report"
    POWER_CUT_MODE=cut POWER_CUT_AT=$n POWER_CUT_MOUNT=$mnt LD_PRELOAD=$preload \
      "$driver" run "$path" "$root" "$w/report" >"$w/out" 2>&1
    rc=$?
    if [ $rc -ne 86 ]; then
      fail "$path crash point $n ($call): the cut did not happen (exit $rc: $(head -c 300 "$w/out"))"
      unmount
      continue
    fi
    remount || { fail "$path crash point $n: no remount"; continue; }
    r=$(reported)
    state=$("$driver" state "$path" "$root")
    if ! archives_test; then
      partial=$((partial + 1))
      fail "$path crash point $n ($call): an archive under its final name fails unzip -t"
    elif [ "${state%% *}" = "${states[$r]%% *}" ] || { [ $r -lt $saves ] && [ "${state%% *}" = "${states[$((r + 1))]%% *}" ]; }; then
      :
    elif printf '%s\n' "${states[@]::$r}" | cut -d' ' -f1 | grep -qxF "${state%% *}"; then
      lost=$((lost + 1))
      fail "$path crash point $n ($call): $r saves reported done, an earlier state came back"
    else
      partial=$((partial + 1))
      fail "$path crash point $n ($call): $r saves reported done, the state is none of the saves' ($state)"
    fi
    unmount
  done
  echo "$path: ${#points[@]} crash points, $lost lost, $partial partial"

  # The I/O error table.
  local data k errno persist runs=0 wrong=0 ks=()
  mapfile -t data < <(awk '$3 == "data" { print $2, $4 }' "$w/calls")
  [ ${#data[@]} -gt 0 ] && mapfile -t ks < <(printf '%s\n' "${data[@]}" | awk -v s="$failed_writes" -v n="${#data[@]}" \
    '{ k++ } $1 !~ /write/ || (k - 1) % int((n + s - 1) / s) == 0 { print k }')
  for k in "${ks[@]}"; do
    for errno in EIO ENOSPC; do
      for persist in 0 1; do
        runs=$((runs + 1))
        put_back "$w/base.img"
        mount -t ext4 "$loop" "$mnt"
        : >"$w/report"
        POWER_CUT_MODE=fail POWER_CUT_AT=$k POWER_CUT_ERRNO=$errno POWER_CUT_PERSIST=$persist POWER_CUT_MOUNT=$mnt \
          LD_PRELOAD=$preload "$driver" run "$path" "$root" "$w/report" >"$w/out" 2>&1
        rc=$?
        r=$(reported)
        state=$("$driver" state "$path" "$root")
        local what="$path: $errno at write/sync $k (${data[$((k - 1))]})$([ $persist = 1 ] && echo ' and after')"
        if [ $rc -ne 1 ] || ! grep -q '^failed:' "$w/out"; then
          wrong=$((wrong + 1))
          fail "$what: no failure reported (exit $rc)"
        elif [ "$state" != "${states[$r]}" ]; then
          wrong=$((wrong + 1))
          local fields=("records" "bytes" "file names") i
          local got=($state) want=(${states[$r]})
          for i in 0 1 2; do
            [ "${got[$i]:-}" = "${want[$i]:-}" ] || fail "$what: $r saves reported done, the ${fields[$i]} differ ($state)"
          done
          ls -laR "$root" | head -40
        fi
        unmount
      done
    done
  done
  echo "$path: I/O errors at ${#ks[@]} of ${#data[@]} writes and syncs, EIO and ENOSPC, once and persistent: $runs runs, $wrong wrong"
}

for ((i = 0; i < workers; i++)); do
  (
    use_worker $i
    for ((p = i; p < ${#paths[@]}; p += workers)); do
      run_path "${paths[$p]}" >"$work/out-${paths[$p]}" 2>&1
    done
  ) &
done
wait
for path in "${paths[@]}"; do
  cat "$work/out-$path"
done
failures=$(cat "${paths[@]/#/$work/out-}" | grep -c '^FAIL')
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
