#!/bin/sh
# The window host beside a general DOS emulator, under Xvfb: processor time in play,
# resident memory and threads, for kesh in the duel at its default window (as it
# chooses to draw, and with SDL_RENDER_DRIVER set to software and to opengl) and for
# Debian's dosbox running a tiny retrace loop in mode 13h (a program of our own,
# built below from its machine code) in its 640x400 window. The runs alternate,
# RUNS times each, and the script prints medians, ranges and the ratios.
#
# Each program draws through the X server, whose time is counted with it: the
# headline ratio is the program plus its X server against dosbox plus its own. kesh
# plays twice: holding a direction (the ship and the enemy move every frame), and
# restarting every few seconds with Space held, so that both missiles fly, ships are
# hit, and the briefing and the mode changes come round again.
#
#   bench/compare_window.sh [KESH] [RUNS] [SECONDS] [EARLIER]   (defaults: build/kesh 5 10)
#
# EARLIER, another build's kesh (an earlier commit's, say), plays both ways in the same
# rounds, so that a change is measured side by side: its rows and ratios come too,
# and this kesh's against it, round by round.
#
# It installs nothing: without Xvfb or xdotool it stops, without dosbox it measures
# kesh alone, and it says what is missing (scripts/setup-deps bench installs all).
set -eu

KESH=${1:-build/kesh}
RUNS=${2:-5}
SECONDS_EACH=${3:-10}
EARLIER=${4:-}

missing=""
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "compare_window: missing:$missing (scripts/setup-deps bench)" >&2
  exit 1
fi
if [ ! -x "$KESH" ]; then
  echo "compare_window: no kesh at $KESH (make build)" >&2
  exit 1
fi
KESH=$(cd "$(dirname "$KESH")" && pwd)/$(basename "$KESH")
if [ -n "$EARLIER" ]; then
  if [ ! -x "$EARLIER" ]; then
    echo "compare_window: no kesh at $EARLIER" >&2
    exit 1
  fi
  EARLIER=$(cd "$(dirname "$EARLIER")" && pwd)/$(basename "$EARLIER")
fi
have_dosbox=yes
if ! command -v dosbox >/dev/null 2>&1; then
  have_dosbox=""
  echo "compare_window: dosbox is not installed; measuring kesh alone (scripts/setup-deps bench)"
fi
ISSUE=$(cd "$(dirname "$0")/../issue" && pwd)
. "$(dirname "$0")/support/dos_peer.sh"
begin_runs

# Nanoseconds on a processor, all of a process's threads together: finer than the
# clock ticks of /proc/PID/stat, which count a hundredth of a second each.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.0f\n", t }'; }
status_field() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }

# Measures process $1 for SECONDS_EACH: processor % of one core, then RSS (MB),
# peak RSS (MB) and threads, as one line.
measure() {
  t0=$(cpu_ns "$1")
  x0=$(cpu_ns "$XVFB")
  start=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  t1=$(cpu_ns "$1")
  x1=$(cpu_ns "$XVFB")
  end=$(date +%s.%N)
  awk -v t0="$t0" -v t1="$t1" -v x0="$x0" -v x1="$x1" -v s="$start" -v e="$end" -v hz=1000000000 \
    -v rss="$(status_field "$1" VmRSS)" -v hwm="$(status_field "$1" VmHWM)" \
    -v threads="$(status_field "$1" Threads)" \
    'BEGIN { w = e - s; p = 100 * (t1 - t0) / hz / w; x = 100 * (x1 - x0) / hz / w
             printf "%.2f %.1f %.1f %d %.2f %.2f\n", p, rss / 1024, hwm / 1024, threads, x, p + x }'
}

# The restarting play: every 3 s leave the game and open it again, then fire and
# move with Space and a direction held, for the run and a little over. One xdotool
# sends it all, as one keyboard would: a new client for each step would have the X
# server greet it and hand it the keymap every time, work that no program caused.
restart_loop() {
  steps=""
  for _ in $(seq $((SECONDS_EACH / 3 + 2))); do
    steps="$steps keyup space keyup KP_Up key Escape key v i r u s space sleep 0.3"
    steps="$steps keydown KP_Up keydown space sleep 2.7"
  done
  # shellcheck disable=SC2086 # the steps are words for xdotool
  exec xdotool $steps 2>/dev/null
}

# run_kesh BUILD PLAY [VARIABLE=value...]: BUILD is the kesh to run, PLAY is "held" or
# "restart".
run_kesh() {
  build=$1
  play=$2
  shift 2
  start_x
  (cd "$ISSUE" && HOME="$WORK" exec env "$@" "$build" --window) >/dev/null 2>&1 &
  pid=$!
  xdotool search --sync --onlyvisible --name 'KESH Magazine' windowfocus --sync >/dev/null 2>&1
  xdotool key v i r u s space
  sleep 1
  if [ "$play" = restart ]; then
    restart_loop &
    loop=$!
    measure "$pid"
    kill "$loop" 2>/dev/null || true
    wait "$loop" 2>/dev/null || true
    xdotool keyup space 2>/dev/null || true
  else
    xdotool keydown KP_Up
    measure "$pid"
  fi
  xdotool keyup KP_Up 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  stop_x
}

run_dosbox() {
  start_x
  (cd "$WORK" && HOME="$WORK" exec dosbox -conf "$WORK/dosbox.conf" RETRACE.COM) >/dev/null 2>&1 &
  pid=$!
  xdotool search --sync --onlyvisible --name 'DOSBox' >/dev/null 2>&1
  sleep 2
  measure "$pid"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  stop_x
}

echo "kesh: $KESH; $RUNS runs of $SECONDS_EACH s each, alternating, under Xvfb 1280x1024"
[ -n "$EARLIER" ] && echo "earlier kesh: $EARLIER"
for file in kesh kesh_restart kesh_software kesh_gl dosbox earlier earlier_restart; do
  : >"$WORK/$file"
done
for run in $(seq "$RUNS"); do
  run_kesh "$KESH" held >>"$WORK/kesh"
  [ -n "$EARLIER" ] && run_kesh "$EARLIER" held >>"$WORK/earlier"
  run_kesh "$KESH" restart >>"$WORK/kesh_restart"
  [ -n "$EARLIER" ] && run_kesh "$EARLIER" restart >>"$WORK/earlier_restart"
  run_kesh "$KESH" held SDL_RENDER_DRIVER=software >>"$WORK/kesh_software"
  run_kesh "$KESH" held SDL_RENDER_DRIVER=opengl >>"$WORK/kesh_gl"
  [ -n "$have_dosbox" ] && run_dosbox >>"$WORK/dosbox"
  echo "  round $run done"
done

row() {
  printf '%-40s' "$1"
  for column in 6 1 5 2 3 4; do
    printf ' %20s' "$(stat_of "$2" "$column" | awk '{ printf "%s (%s-%s)", $1, $2, $3 }')"
  done
  printf '\n'
}
printf '%-40s %20s %20s %20s %20s %20s %20s\n' "" "with X server CPU %" "CPU % of a core" \
  "X server CPU %" "RSS MB" "peak RSS MB" "threads"
row "kesh in the duel, default window" "$WORK/kesh"
row "kesh, restarting every 3 s, firing" "$WORK/kesh_restart"
row "kesh, SDL_RENDER_DRIVER=software" "$WORK/kesh_software"
row "kesh, SDL_RENDER_DRIVER=opengl" "$WORK/kesh_gl"
if [ -n "$EARLIER" ]; then
  row "earlier kesh in the duel" "$WORK/earlier"
  row "earlier kesh, restarting" "$WORK/earlier_restart"
fi
# Ratios run by run, as the rounds alternate: their median and range. ratios A COLUMN
# COLUMN [B] divides A's column by B's (dosbox's by default).
ratios() {
  paste -d' ' "$1" "${4:-$WORK/dosbox}" | awk -v a="$2" -v b="$3" '{ split($0, f, " "); print f[a] / f[b + 6] }' |
    sort -g | awk '{ v[NR] = $1 } END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.2f (%.2f-%.2f)", m, v[1], v[NR] }'
}
if [ -n "$EARLIER" ]; then
  echo "kesh against the earlier kesh, program plus X server, median (range) of the rounds:"
  echo "  held direction:                          $(ratios "$WORK/kesh" 6 6 "$WORK/earlier")"
  echo "  restarting:                              $(ratios "$WORK/kesh_restart" 6 6 "$WORK/earlier_restart")"
fi
if [ -n "$have_dosbox" ]; then
  row "dosbox, retrace loop, 640x400 window" "$WORK/dosbox"
  echo "ratios to dosbox, median (range) of the rounds:"
  echo "  program plus X server, held direction:   $(ratios "$WORK/kesh" 6 6)"
  echo "  program plus X server, restarting:       $(ratios "$WORK/kesh_restart" 6 6)"
  echo "  program alone, held direction:           $(ratios "$WORK/kesh" 1 1)"
  echo "  program alone, restarting:               $(ratios "$WORK/kesh_restart" 1 1)"
  echo "  program alone, SDL_RENDER_DRIVER=software: $(ratios "$WORK/kesh_software" 1 1)"
  echo "  RSS, held direction:                     $(ratios "$WORK/kesh" 2 2)"
  if [ -n "$EARLIER" ]; then
    echo "  earlier, program plus X server, held:    $(ratios "$WORK/earlier" 6 6)"
    echo "  earlier, program plus X server, restarting: $(ratios "$WORK/earlier_restart" 6 6)"
  fi
fi
