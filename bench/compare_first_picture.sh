#!/bin/sh
# The window's start beside a general DOS emulator's, under Xvfb: the time from the
# program's start to the first picture in its window (more than one colour, as the X
# server sees it, by build/bench/first_picture), for kesh opening its menu and for
# Debian's dosbox starting the retrace loop of bench/compare_window.sh. The runs
# alternate, RUNS times each, each on a fresh X server, and the script prints
# medians, ranges and the ratio of the medians.
#
#   bench/compare_first_picture.sh [KESH] [RUNS]   (defaults: build/kesh 9)
set -eu

KESH=${1:-build/kesh}
RUNS=${2:-9}
TOOL=$(dirname "$KESH")/bench/first_picture
for tool in Xvfb dosbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "compare_first_picture: missing $tool (scripts/setup-deps bench)" >&2
    exit 1
  fi
done
if [ ! -x "$KESH" ] || [ ! -x "$TOOL" ]; then
  echo "compare_first_picture: no kesh or no $TOOL (make build-all)" >&2
  exit 1
fi
KESH=$(cd "$(dirname "$KESH")" && pwd)/$(basename "$KESH")
TOOL=$(cd "$(dirname "$TOOL")" && pwd)/$(basename "$TOOL")
ISSUE=$(cd "$(dirname "$0")/../issue" && pwd)
. "$(dirname "$0")/support/dos_peer.sh"
begin_runs

: >"$WORK/kesh" >"$WORK/dosbox" >"$WORK/ratio"
for run in $(seq "$RUNS"); do
  start_x
  k=$(cd "$ISSUE" && HOME="$WORK" "$TOOL" "$KESH" --window 2>/dev/null)
  stop_x
  start_x
  d=$(cd "$WORK" && HOME="$WORK" "$TOOL" dosbox -conf "$WORK/dosbox.conf" RETRACE.COM 2>/dev/null)
  stop_x
  echo "$k" >>"$WORK/kesh"
  echo "$d" >>"$WORK/dosbox"
  awk -v k="$k" -v d="$d" 'BEGIN { printf "%.3f\n", k / d }' >>"$WORK/ratio"
done
show() { stat_of "$2" 1 | awk -v what="$1" '{ printf "%-44s %s (%s-%s)\n", what, $1, $2, $3 }'; }
echo "exec to the first picture, ms, median (range) of $RUNS runs each, alternating:"
show "kesh --window, its menu" "$WORK/kesh"
show "dosbox, its window" "$WORK/dosbox"
show "ratio kesh / dosbox, run by run" "$WORK/ratio"
