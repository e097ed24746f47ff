# What the window benchmarks share, sourced by them: a fresh Xvfb for each run, and
# the DOS program that dosbox runs beside kesh. WORK is the caller's scratch folder.

# The DOS program, 64 bytes: mode 13h, then at every vertical retrace (port 3DAh,
# bit 3) one line of the frame filled with the colour of the round, until a key.
#   mov ax,13h / int 10h / mov ax,0A000h / mov es,ax / xor di,di / mov bl,1
#   next: mov dx,3DAh / w1: in al,dx / test al,8 / jnz w1 / w2: in al,dx / test al,8 / jz w2
#   mov al,bl / mov cx,320 / rep stosb / cmp di,64000 / jb keep / xor di,di / inc bl
#   keep: mov ah,1 / int 16h / jz next / mov ah,0 / int 16h
#   mov ax,3 / int 10h / mov ax,4C00h / int 21h
# And dosbox's settings: a window of 640x400, no sound.
write_dos_peer() {
  printf '\270\023\000\315\020\270\000\240\216\300\061\377\263\001' >"$WORK/RETRACE.COM"
  printf '\272\332\003\354\250\010\165\373\354\250\010\164\373' >>"$WORK/RETRACE.COM"
  printf '\210\330\271\100\001\363\252\201\377\000\372\162\004\061\377\376\303' >>"$WORK/RETRACE.COM"
  printf '\264\001\315\026\164\334\264\000\315\026' >>"$WORK/RETRACE.COM"
  printf '\270\003\000\315\020\270\000\114\315\041' >>"$WORK/RETRACE.COM"
  cat >"$WORK/dosbox.conf" <<'CONF'
[sdl]
fullscreen=false
[render]
scaler=normal2x
[mixer]
nosound=true
[speaker]
pcspeaker=false
CONF
}

# The scratch folder WORK, its removal and the X server's at the end however the
# script ends, and the DOS program in it.
begin_runs() {
  WORK=$(mktemp -d)
  XVFB=""
  trap end_runs EXIT INT TERM
  write_dos_peer
}
end_runs() {
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null || true
  rm -rf "$WORK"
}

# A fresh X server for each run: XVFB is its process, DISPLAY its name.
start_x() {
  rm -f "$WORK/display"
  # A black root, so that a window shown before its first picture is one colour.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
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

# Median and range of column $2 of file $1, as "median low high".
stat_of() {
  cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s %s %s\n", m, v[1], v[NR] }'
}
