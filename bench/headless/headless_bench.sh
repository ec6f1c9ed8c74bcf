#!/usr/bin/env bash
# How much faster than real time the headless host runs whole sessions, as `make bench` runs it:
#   bench/headless/headless_bench.sh [BUILD]
# Four sessions, each run five times (the median wall time counts): the editor a minute at rest,
# a minute with the mouse moving over the grid, a minute in which the left button is held for
# 26.5 s in 53 strokes and the object is saved at the end, and num's whole count with the
# sample digits. Each line gives the session's length on the emulated clock, the wall time and
# their ratio.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=5

for program in pixane num; do
  [ -x "$build/$program" ] || { echo "headless bench: $build/$program is not built" >&2; exit 1; }
done
[ -f "$build/samples/numb.std" ] || { echo "headless bench: $build/samples/numb.std is not made" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sessions, every command placed with `at` so that each lasts exactly as long as it says.
# The editor ends at 60 s with Esc and y; a grid cell (r, c) is at screen pixel (52 + 5c, 66 + 5r).
{
  echo "key Space"
  echo "at 500"
  echo "mouse 77 92"
  echo "at 59990"
  echo "key Esc"
  echo "key y"
} >"$work/rest.script"

{
  echo "key Space"
  for ((t = 500; t < 59990; t += 20)); do
    i=$(( t / 20 ))
    echo "at $t"
    echo "mouse $(( 52 + 5 * (i % 16) )) $(( 66 + 5 * (i / 16 % 16) ))"
  done
  echo "at 59990"
  echo "key Esc"
  echo "key y"
} >"$work/moving.script"

{
  echo "key Space"
  t=500
  for ((s = 0; s < 53; s++)); do
    r=$(( s % 16 ))
    echo "at $t"
    echo "mouse 52 $(( 66 + 5 * r ))"
    echo "press left"
    for ((c = 1; c <= 10; c++)); do
      echo "at $(( t + 50 * c ))"
      [ "$c" -lt 10 ] && echo "mouse $(( 52 + 5 * c )) $(( 66 + 5 * r ))"
    done
    echo "release left"
    t=$(( t + 1100 ))
  done
  echo "at 58900"
  echo "key s"
  echo "at 59000"
  echo "type bench"
  echo "key Enter"
  echo "at 59990"
  echo "key Esc"
  echo "key y"
} >"$work/strokes.script"

printf 'key Space\nwait 12000\nkey Space\n' >"$work/num.script"

# run PROGRAM SCRIPT: the median wall time of $runs runs, in ms.
run() {
  local dir="$work/run-$2"
  : >"$work/times"
  for _ in $(seq "$runs"); do
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$build/samples/numb.std" "$dir/"
    local t0 t1
    t0=$(date +%s%N)
    (cd "$dir" && PIXANE_HOST=headless PIXANE_SCRIPT="$work/$2.script" "$build/$1" >/dev/null 2>&1) || true
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000 )) >>"$work/times"
  done
  sort -n "$work/times" | awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%.1f\n", $1 / 1000 }'
}

printf "%-44s %10s %10s %12s\n" "headless host, whole sessions" "emulated s" "wall ms" "x real time"
report() {
  local ms
  ms=$(run "$2" "$3")
  awk -v label="$1" -v s="$4" -v ms="$ms" 'BEGIN { printf "%-44s %10.1f %10.1f %12.0f\n", label, s, ms, s * 1000 / ms }'
}
report "pixane at rest" pixane rest 60
report "pixane, the mouse moving over the grid" pixane moving 60
report "pixane, the button held 26.5 s, then a save" pixane strokes 60
report "num's whole count" num num 12
echo "(the median of $runs runs each, process start included; machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores)"
