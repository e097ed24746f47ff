#!/bin/sh
# The window host beside a general DOS emulator, under Xvfb: processor time in play,
# resident memory and threads, for kesh in the duel at its default window (as it
# chooses to draw, and with SDL_RENDER_DRIVER set to software and to opengl) and for
# Debian's dosbox running a tiny retrace loop in mode 13h (a program of our own,
# built below from its machine code) in its 640x400 window. The runs alternate,
# RUNS times each, and the script prints medians, ranges and the ratios.
#
#   bench/compare_window.sh [KESH] [RUNS] [SECONDS]   (defaults: build/kesh 5 10)
#
# It installs nothing: without Xvfb or xdotool it stops, without dosbox it measures
# kesh alone, and it says what is missing (scripts/setup-deps bench installs all).
set -eu

KESH=${1:-build/kesh}
RUNS=${2:-5}
SECONDS_EACH=${3:-10}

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
have_dosbox=yes
if ! command -v dosbox >/dev/null 2>&1; then
  have_dosbox=""
  echo "compare_window: dosbox is not installed; measuring kesh alone (scripts/setup-deps bench)"
fi
ISSUE=$(cd "$(dirname "$0")/../issue" && pwd)
WORK=$(mktemp -d)
XVFB=""
cleanup() {
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# The DOS program, 64 bytes: mode 13h, then at every vertical retrace (port 3DAh,
# bit 3) one line of the frame filled with the colour of the round, until a key.
#   mov ax,13h / int 10h / mov ax,0A000h / mov es,ax / xor di,di / mov bl,1
#   next: mov dx,3DAh / w1: in al,dx / test al,8 / jnz w1 / w2: in al,dx / test al,8 / jz w2
#   mov al,bl / mov cx,320 / rep stosb / cmp di,64000 / jb keep / xor di,di / inc bl
#   keep: mov ah,1 / int 16h / jz next / mov ah,0 / int 16h
#   mov ax,3 / int 10h / mov ax,4C00h / int 21h
printf '\270\023\000\315\020\270\000\240\216\300\061\377\263\001' >"$WORK/RETRACE.COM"
printf '\272\332\003\354\250\010\165\373\354\250\010\164\373' >>"$WORK/RETRACE.COM"
printf '\210\330\271\100\001\363\252\201\377\000\372\162\004\061\377\376\303' >>"$WORK/RETRACE.COM"
printf '\264\001\315\026\164\334\264\000\315\026' >>"$WORK/RETRACE.COM"
printf '\270\003\000\315\020\270\000\114\315\041' >>"$WORK/RETRACE.COM"
cat >"$WORK/dosbox.conf" <<'EOF'
[sdl]
fullscreen=false
[render]
scaler=normal2x
[mixer]
nosound=true
[speaker]
pcspeaker=false
EOF

# A fresh X server for each run.
start_x() {
  rm -f "$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB=$!
  for _ in $(seq 50); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  DISPLAY=:$(head -n 1 "$WORK/display")
  export DISPLAY
}
stop_x() {
  kill "$XVFB" 2>/dev/null || true
  wait "$XVFB" 2>/dev/null || true
  XVFB=""
}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
status_field() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }

# Measures process $1 for SECONDS_EACH: processor % of one core, then RSS (MB),
# peak RSS (MB) and threads, as one line.
measure() {
  hz=$(getconf CLK_TCK)
  t0=$(ticks "$1")
  x0=$(ticks "$XVFB")
  start=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  t1=$(ticks "$1")
  x1=$(ticks "$XVFB")
  end=$(date +%s.%N)
  awk -v t0="$t0" -v t1="$t1" -v x0="$x0" -v x1="$x1" -v s="$start" -v e="$end" -v hz="$hz" \
    -v rss="$(status_field "$1" VmRSS)" -v hwm="$(status_field "$1" VmHWM)" \
    -v threads="$(status_field "$1" Threads)" \
    'BEGIN { w = e - s; printf "%.2f %.1f %.1f %d %.2f\n", 100 * (t1 - t0) / hz / w, rss / 1024, hwm / 1024, threads, 100 * (x1 - x0) / hz / w }'
}

run_kesh() {
  start_x
  (cd "$ISSUE" && HOME="$WORK" exec env "$@" "$KESH" --window) >/dev/null 2>&1 &
  pid=$!
  xdotool search --sync --onlyvisible --name 'KESH Magazine' windowfocus --sync >/dev/null 2>&1
  xdotool key v i r u s space
  sleep 1
  xdotool keydown KP_Up
  measure "$pid"
  xdotool keyup KP_Up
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
: >"$WORK/kesh" >"$WORK/kesh_software" >"$WORK/kesh_gl" >"$WORK/dosbox"
for run in $(seq "$RUNS"); do
  run_kesh >>"$WORK/kesh"
  run_kesh SDL_RENDER_DRIVER=software >>"$WORK/kesh_software"
  run_kesh SDL_RENDER_DRIVER=opengl >>"$WORK/kesh_gl"
  [ -n "$have_dosbox" ] && run_dosbox >>"$WORK/dosbox"
  echo "  round $run done"
done

# Median and range of column $2 of file $1.
stat_of() {
  cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s %s %s\n", m, v[1], v[NR] }'
}
row() {
  printf '%-40s' "$1"
  for column in 1 2 3 4 5; do
    printf ' %20s' "$(stat_of "$2" "$column" | awk '{ printf "%s (%s-%s)", $1, $2, $3 }')"
  done
  printf '\n'
}
printf '%-40s %20s %20s %20s %20s %20s\n' "" "CPU % of a core" "RSS MB" "peak RSS MB" \
  "threads" "X server CPU %"
row "kesh in the duel, default window" "$WORK/kesh"
row "kesh, SDL_RENDER_DRIVER=software" "$WORK/kesh_software"
row "kesh, SDL_RENDER_DRIVER=opengl" "$WORK/kesh_gl"
if [ -n "$have_dosbox" ]; then
  row "dosbox, retrace loop, 640x400 window" "$WORK/dosbox"
  kesh_cpu=$(stat_of "$WORK/kesh" 1 | cut -d' ' -f1)
  soft_cpu=$(stat_of "$WORK/kesh_software" 1 | cut -d' ' -f1)
  dosbox_cpu=$(stat_of "$WORK/dosbox" 1 | cut -d' ' -f1)
  kesh_rss=$(stat_of "$WORK/kesh" 2 | cut -d' ' -f1)
  dosbox_rss=$(stat_of "$WORK/dosbox" 2 | cut -d' ' -f1)
  awk -v k="$kesh_cpu" -v s="$soft_cpu" -v d="$dosbox_cpu" -v kr="$kesh_rss" -v dr="$dosbox_rss" \
    'BEGIN { printf "ratios to dosbox (medians): CPU %.2f, CPU with SDL_RENDER_DRIVER=software %.2f, RSS %.2f\n", k / d, s / d, kr / dr }'
fi
