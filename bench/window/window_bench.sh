#!/usr/bin/env bash
# The window host under a virtual X display (Xvfb), as `make bench` runs it:
#   bench/window/window_bench.sh [BUILD]
# For pixane at rest in its main loop, pixane at its quit question and anim playing it measures
# the CPU the process uses (all its threads, as a share of one core over 10 s), its peak memory,
# the time from its start to the first non-black picture on the screen (seen from outside, by
# another X client), and the mean and the worst interval between the frame boundaries it was
# handed (the retraces its program returned from) over the same 10 s.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
seconds=10
tick=$(getconf CLK_TCK)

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
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# start PROGRAM DIR: runs it under the probe; sets program_pid, first_ms, window.
start() {
  : >"$work/probe.txt"
  "$probe" "$display" "$2" "$build/$1" "PIXANE_RETRACE_LOG=$work/retrace.log" >"$work/probe.txt" &
  probe_pid=$!
  for _ in $(seq 400); do [ -s "$work/probe.txt" ] && break; sleep 0.05; done
  read -r program_pid first_ms <"$work/probe.txt"
  window=$(xdo search --sync --onlyvisible --pid "$program_pid" | head -1)
  xdo windowfocus --sync "$window"
}

# measure LABEL FIRST_MS: CPU, peak memory and frame boundaries over the next $seconds seconds.
measure() {
  local before after t0 t1
  sleep 1
  before=$(wc -l <"$work/retrace.log")
  t0=$(ticks "$program_pid")
  sleep "$seconds"
  t1=$(ticks "$program_pid")
  after=$(wc -l <"$work/retrace.log")
  sed -n "$((before + 1)),${after}p" "$work/retrace.log" |
    awk -v label="$1" -v first="$2" -v cpu="$(( t1 - t0 ))" -v tick="$tick" -v s="$seconds" -v kb="$(peak_kb "$program_pid")" '
      NR == 1 { first_index = $1; first_t = $2 }
      NR > 1 { d = ($2 - t) / 1e6; if (d > worst) worst = d }
      { t = $2; index_ = $1 }
      END {
        frames = index_ - first_index
        mean = (t - first_t) / 1e6 / frames
        printf "%-28s %6.1f %8.1f %10s %10.3f %9.3f %9.2f %7d\n", label, 100 * cpu / tick / s, kb / 1024,
               first, 1000 / mean, mean, worst, frames + 1 - NR
      }'
}

finish() {
  wait "$probe_pid" || true
  probe_pid=""
}

printf "%-28s %6s %8s %10s %10s %9s %9s %7s\n" "window host, Xvfb" "CPU %" "peak MB" "first ms" "retrace Hz" "mean ms" "worst ms" "missed"

mkdir -p "$work/pixane"
start pixane "$work/pixane"
xdo key space  # past the banner, into the main loop
measure "pixane at rest" "$first_ms"
xdo key Escape
measure "pixane at its quit question" "-"
xdo key y
finish

mkdir -p "$work/anim"
cp "$build/samples/mirx1.std" "$work/anim/"
start anim "$work/anim"
measure "anim playing" "$first_ms"
xdo key space
finish

echo "(nominal: 70.086 Hz, 14.268 ms; machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores)"
