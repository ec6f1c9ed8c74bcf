#!/usr/bin/env bash
# The window host under a virtual X display (Xvfb), as `make bench` runs it:
#   bench/window/window_bench.sh [BUILD]
# For pixane at its banner, at rest in its main loop with the cursor on the grid, at its quit
# question and anim playing it measures the CPU the process uses (all its threads, as a share
# of one core over 10 s), its peak memory, and the mean and the worst interval between the frame
# boundaries it was handed (the retraces its program returned from) over the same 10 s.
# Then, over several starts, the time from a program's start to its window appearing and to
# its first non-black picture (seen from outside, by another X client); and the pointer's lag:
# the pointer moved between two grid cells many times, from the move to the changed pixels of
# the window, and the same moves under the headless host, from the move to the first frame that
# shows the cursor there; the difference is the window host's own.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
seconds=10
starts=7
moves=80

for tool in Xvfb xdotool cmake awk; do
  command -v "$tool" >/dev/null || { echo "window bench: $tool is missing (make deps installs it)" >&2; exit 1; }
done
for program in pixane anim; do
  [ -x "$build/$program" ] || { echo "window bench: $build/$program is not built" >&2; exit 1; }
done
[ -f "$build/samples/mirx1.std" ] || { echo "window bench: $build/samples/mirx1.std is not made" >&2; exit 1; }

probe_build="$build/bench/window"
cmake -S "$here" -B "$probe_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$probe_build" >/dev/null
probe="$probe_build/first_frame"
lag_probe="$probe_build/pointer_lag"

work=$(mktemp -d)
xvfb_pid=""
probe_pid=""
cleanup() {
  # Only what this script started, by its process id.
  if [ -n "$probe_pid" ] && kill -0 "$probe_pid" 2>/dev/null; then
    program_pid=$(cut -d' ' -f1 "$work/probe.txt" 2>/dev/null || true)
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it when it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window bench: Xvfb did not start" >&2; exit 1; }
display=":$(head -1 "$work/display")"

xdo() { DISPLAY="$display" xdotool "$@"; }
# CPU time of all the process's threads, in ns.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d\n", ns }'; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# start PROGRAM DIR: runs it under the probe; sets program_pid, first_ms, map_ms, window.
start() {
  : >"$work/probe.txt"
  "$probe" "$display" "$2" "$build/$1" "PIXANE_RETRACE_LOG=$work/retrace.log" >"$work/probe.txt" &
  probe_pid=$!
  for _ in $(seq 400); do [ -s "$work/probe.txt" ] && break; sleep 0.05; done
  read -r program_pid first_ms map_ms <"$work/probe.txt"
  window=$(xdo search --sync --onlyvisible --pid "$program_pid" | head -1)
  xdo windowfocus --sync "$window"
}

# over_grid: the pointer on cell (5, 5) of the editor's zoomed grid (screen pixel 77, 92).
over_grid() {
  local w h
  eval "$(xdo getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
  w=$WIDTH h=$HEIGHT
  if (( w * 3 > h * 4 )); then
    xdo mousemove --window "$window" $(( (w - h * 4 / 3) / 2 + 77 * h * 4 / 3 / 320 )) $(( 92 * h / 200 ))
  else
    xdo mousemove --window "$window" $(( 77 * w / 320 )) $(( (h - w * 3 / 4) / 2 + 92 * w * 3 / 4 / 200 ))
  fi
}

# measure LABEL: CPU, peak memory and frame boundaries over the next $seconds seconds.
measure() {
  local before after t0 t1
  sleep 1
  before=$(wc -l <"$work/retrace.log")
  t0=$(cpu_ns "$program_pid")
  sleep "$seconds"
  t1=$(cpu_ns "$program_pid")
  after=$(wc -l <"$work/retrace.log")
  sed -n "$((before + 1)),${after}p" "$work/retrace.log" |
    awk -v label="$1" -v cpu="$(( t1 - t0 ))" -v s="$seconds" -v kb="$(peak_kb "$program_pid")" '
      NR == 1 { first_index = $1; first_t = $2 }
      NR > 1 { d = ($2 - t) / 1e6; if (d > worst) worst = d }
      { t = $2; index_ = $1 }
      END {
        frames = index_ - first_index
        mean = (t - first_t) / 1e6 / frames
        printf "%-36s %6.2f %8.1f %10.3f %9.3f %9.2f %7d\n", label, 100 * cpu / 1e9 / s, kb / 1024,
               1000 / mean, mean, worst, frames + 1 - NR
      }'
}

# stats LABEL FILE: the median and the 95th percentile of the numbers in FILE (one a line).
stats() {
  sort -n "$2" | awk -v label="$1" '
    { v[NR] = $1 }
    END {
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      p = v[int(0.95 * NR + 0.999)]
      printf "%-36s %8.1f %8.1f %8.1f %8.1f %6d\n", label, m, p, v[1], v[NR], NR
    }'
}

finish() {
  wait "$probe_pid" || true
  probe_pid=""
}

printf "%-36s %6s %8s %10s %9s %9s %7s\n" "window host, Xvfb" "CPU %" "peak MB" "retrace Hz" "mean ms" "worst ms" "missed"

mkdir -p "$work/pixane"
start pixane "$work/pixane"
measure "pixane at its banner"
xdo key space  # past the banner, into the main loop
over_grid
measure "pixane at rest, cursor on the grid"
xdo key Escape
measure "pixane at its quit question"
xdo key y
finish

mkdir -p "$work/anim"
cp "$build/samples/mirx1.std" "$work/anim/"
start anim "$work/anim"
measure "anim playing"
xdo key space
finish

echo
printf "%-36s %8s %8s %8s %8s %6s\n" "from the start, ms" "median" "95th %" "least" "most" "runs"
for program in pixane anim; do
  : >"$work/map.txt"
  : >"$work/first.txt"
  : >"$work/after.txt"
  for _ in $(seq "$starts"); do
    start "$program" "$work/$program"
    echo "$map_ms" >>"$work/map.txt"
    echo "$first_ms" >>"$work/first.txt"
    awk -v f="$first_ms" -v m="$map_ms" 'BEGIN { print f - m }' >>"$work/after.txt"
    if [ "$program" = pixane ]; then xdo key space; sleep 0.2; xdo key Escape; sleep 0.1; xdo key y; else xdo key space; fi
    finish
  done
  stats "$program: window appears" "$work/map.txt"
  stats "$program: first picture" "$work/first.txt"
  stats "$program: first picture after the window" "$work/after.txt"
done

echo
printf "%-36s %8s %8s %8s %8s %6s\n" "pointer's lag, ms" "median" "95th %" "least" "most" "moves"
start pixane "$work/pixane"
xdo key space
sleep 0.5
"$lag_probe" window "$display" "$window" "$moves" >"$work/lag-window.txt"
xdo key Escape
sleep 0.1
xdo key y
finish
mkdir -p "$work/headless"
"$lag_probe" headless "$build/pixane" "$work/headless" "$moves" >"$work/lag-headless.txt"
stats "window host" "$work/lag-window.txt"
stats "headless host" "$work/lag-headless.txt"
paste <(stats w "$work/lag-window.txt") <(stats h "$work/lag-headless.txt") |
  awk -v label="the window host's own (difference)" '{ printf "%-36s %8.1f %8.1f\n", label, $2 - $8, $3 - $9 }'

echo "(nominal: 70.086 Hz, 14.268 ms; machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores)"
