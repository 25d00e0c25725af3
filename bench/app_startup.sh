#!/usr/bin/env bash
# Start-up to the main window: the time from starting build/velunor on a copy
# of the sample with fresh settings until its main window is shown, under a
# virtual X server. Run twice: with a crowded temporary and home folder
# (VELUNOR_BENCH_CROWD entries each, default 10000) and, as the peer, the
# same build with both empty. Prints min/median/max of VELUNOR_BENCH_RUNS
# runs (default 5) for each and their ratio.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELUNOR_BUILD_DIR:-$root/build}
runs=${VELUNOR_BENCH_RUNS:-5}
crowd=${VELUNOR_BENCH_CROWD:-10000}
work=$(mktemp -d "${TMPDIR:-/tmp}/velunor-bench-startup-XXXXXX")
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$work/display")

# One run: prints the seconds to the main window.
run_once() {
  local place=$1 settings
  settings=$(mktemp -d "$work/settings-XXXXXX")
  cp -r "$build/sample" "$settings/sample"
  python3 "$root/scripts/set-setting" "$settings/velunor.ini" App Project "$settings/sample/sample.orv"
  local start end pid
  start=$(date +%s%N)
  HOME=$place/home TMPDIR=$place/tmp XDG_CONFIG_HOME=$place/home/.config XDG_RUNTIME_DIR=$place/run \
    "$build/velunor" -prmdir "$settings" > /dev/null 2>&1 &
  pid=$!
  while :; do
    if xdotool search --onlyvisible --name '^Velunor Version' > /dev/null 2>&1; then break; fi
    if ! kill -0 "$pid" 2>/dev/null; then echo "velunor ended before its window showed" >&2; return 1; fi
    sleep 0.01
  done
  end=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$settings"
  echo "scale=3; ($end - $start) / 1000000000" | bc
}

make_place() {
  local place=$1 n=$2
  mkdir -p "$place/home" "$place/tmp" "$place/run"
  chmod 700 "$place/run"
  python3 - "$place" "$n" <<'PY'
import os, sys
place, n = sys.argv[1], int(sys.argv[2])
for sub in ("home", "tmp"):
    for i in range(n):
        open(os.path.join(place, sub, f"entry-{i:05d}.dat"), "w").close()
PY
}

stats() { sort -n | awk '{a[NR]=$1} END {printf "min %.3f  median %.3f  max %.3f", a[1], a[int((NR+1)/2)], a[NR]}'; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

make_place "$work/crowded" "$crowd"
make_place "$work/empty" 0
: > "$work/crowded.times"; : > "$work/empty.times"
for _ in $(seq "$runs"); do
  run_once "$work/empty" >> "$work/empty.times"
  run_once "$work/crowded" >> "$work/crowded.times"
done
echo "start-up, empty /tmp and home:      $(stats < "$work/empty.times") s"
echo "start-up, $crowd entries in each: $(stats < "$work/crowded.times") s"
echo "start-up crowded over empty (medians): ratio $(awk -v a="$(median < "$work/crowded.times")" -v b="$(median < "$work/empty.times")" 'BEGIN {printf "%.2f", a / b}')"
