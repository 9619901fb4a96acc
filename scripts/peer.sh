# Sourced by scripts/bench --peer: the real game and the peer shooter
# chromium-bsu, each in its own 800 x 600 Xvfb, played at once with fire
# held and the ship sweeping from side to side, measured over one common
# window of PEER_SECONDS. Frames are counted the same way for both, by the
# X server's reports of each window's changing picture
# (zelqar_frame_counter); CPU time is the process's user and system time
# from /proc/PID/stat over the window, every thread included.

PEER_SECONDS=15
PEER_LEVELS="1 10 49"
# Places of the title's controls at 800 x 600, as the menu documents lay them out.
FIRST_PROFILE="101 319"
PROCEED="205 357"
START="400 329"

peer_pids=()
peer_stop() {
  local pid
  for pid in "${peer_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${peer_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  peer_pids=()
}

# peer_display FILE: starts a private Xvfb whose display number lands in FILE.
peer_display() {
  : >"$1"
  Xvfb -displayfd 1 -noreset -screen 0 800x600x24 -nolisten tcp >"$1" 2>/dev/null &
  peer_pids+=($!)
  for _ in $(seq 1 100); do [ -s "$1" ] && break; sleep 0.1; done
  [ -s "$1" ] || { echo "bench: a peer display did not start" >&2; return 1; }
}

# peer_window DISPLAY SEARCH...: the id of the window that xdotool's search
# finds, within a minute.
peer_window() {
  local display="$1"
  shift
  DISPLAY="$display" timeout 60 xdotool search --sync "$@" | head -n1
}

peer_click() { # DISPLAY WINDOW "X Y"
  DISPLAY="$1" xdotool mousemove --window "$2" $3
  sleep 0.3
  DISPLAY="$1" xdotool mousedown 1
  sleep 0.15
  DISPLAY="$1" xdotool mouseup 1
}

peer_key() { # DISPLAY KEY: a press long enough for a slow frame to see
  DISPLAY="$1" xdotool keydown "$2"
  sleep 0.3
  DISPLAY="$1" xdotool keyup "$2"
}

# peer_sweep DISPLAY: left and right in turn, as a player sweeps the field.
peer_sweep() {
  while true; do
    for key in Left Right; do
      DISPLAY="$1" xdotool keydown "$key"
      sleep 1.5
      DISPLAY="$1" xdotool keyup "$key"
    done
  done
}

cpu_ticks() { # PID: user and system clock ticks so far
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# peer_game GAME_DIR FOLDER LEVEL DISPLAY: the real game from a private folder
# with a saved game at LEVEL, through its start-up screens into play.
peer_game() {
  local folder="$2" window
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$1/zelqar" "$folder/zelqar"
  for data in res res_hud res_rocket; do ln -s "$1/$data" "$folder/$data"; done
  "$top/build/tools/bench/zelqar_bench" --saved-game "$folder/profiles.dat" --level "$3"
  DISPLAY="$4" ZELQAR_NO_DIALOG=1 "$folder/zelqar" >/dev/null 2>&1 &
  game_pid=$!
  peer_pids+=($game_pid)
  window=$(peer_window "$4" --name '^Zelqar$')
  [ -n "$window" ] || { echo "bench: the game's window did not come" >&2; return 1; }
  game_window=$window
  sleep 8; peer_key "$4" space     # the splash
  sleep 4; peer_key "$4" space     # the saving information
  sleep 5; peer_click "$4" "$window" "$FIRST_PROFILE"
  sleep 1; peer_click "$4" "$window" "$PROCEED"
  sleep 12; peer_click "$4" "$window" "$START"   # after the logo's fly-in
  sleep 14                                       # the build, the warm-up and the intro
}

# peer_rival HOME DISPLAY: chromium-bsu at 800 x 600 without sound, from its
# menu into a new game.
peer_rival() {
  local window
  mkdir -p "$1"
  printf 'screenWidth 800\nscreenHeight 600\nfull_screen 0\nshow_fps 1\ngfxLevel 2\n' >"$1/.chromium-bsu"
  HOME="$1" DISPLAY="$2" /usr/games/chromium-bsu -w -na >/dev/null 2>&1 &
  rival_pid=$!
  peer_pids+=($rival_pid)
  window=$(peer_window "$2" --classname chromium-bsu)
  [ -n "$window" ] || { echo "bench: the peer's window did not come" >&2; return 1; }
  rival_window=$window
  sleep 3; peer_key "$2" Return
  sleep 3
}

# peer_measure BUILD GAME_DIR LEVEL: one level of BUILD's game beside the peer.
peer_measure() {
  local dir="$bench/peer/$1-$3" game_display rival_display
  mkdir -p "$dir"
  peer_display "$dir/game.display" || return 1
  peer_display "$dir/rival.display" || return 1
  game_display=":$(head -n1 "$dir/game.display")"
  rival_display=":$(head -n1 "$dir/rival.display")"
  echo "bench: $1 level $3 beside the peer" >&2
  peer_rival "$dir/home" "$rival_display" || return 1
  peer_game "$2" "$dir/game" "$3" "$game_display" || return 1
  DISPLAY="$game_display" xdotool keydown Control_L
  DISPLAY="$rival_display" xdotool keydown space
  peer_sweep "$game_display" & peer_pids+=($!)
  peer_sweep "$rival_display" & peer_pids+=($!)
  sleep 2
  local counter="$top/build/tools/framecount/zelqar_frame_counter"
  DISPLAY="$game_display" "$counter" "$game_window" "$PEER_SECONDS" >"$dir/game.frames" &
  local game_counter=$!
  DISPLAY="$rival_display" "$counter" "$rival_window" "$PEER_SECONDS" >"$dir/rival.frames" &
  local rival_counter=$!
  local game_cpu rival_cpu
  game_cpu=$(cpu_ticks "$game_pid")
  rival_cpu=$(cpu_ticks "$rival_pid")
  wait "$game_counter" "$rival_counter"
  game_cpu=$(( $(cpu_ticks "$game_pid") - game_cpu ))
  rival_cpu=$(( $(cpu_ticks "$rival_pid") - rival_cpu ))
  DISPLAY="$game_display" import -window root "$top/build/test-output/peer-$1-level$3.png" 2>/dev/null || true
  peer_stop
  awk -v build="$1" -v level="$3" -v seconds="$PEER_SECONDS" -v hz="$(getconf CLK_TCK)" \
      -v gf="$(cat "$dir/game.frames")" -v rf="$(cat "$dir/rival.frames")" \
      -v gc="$game_cpu" -v rc="$rival_cpu" 'BEGIN {
    gfps = gf / seconds; rfps = rf / seconds
    gms = gf ? gc * 1000 / hz / gf : 0; rms = rf ? rc * 1000 / hz / rf : 0
    printf "%s level %s frames per second: game %.1f, peer %.1f, game/peer %.2f\n", build, level, gfps, rfps, rfps ? gfps / rfps : 0
    printf "%s level %s CPU ms per frame: game %.1f, peer %.1f, game/peer %.2f\n", build, level, gms, rms, rms ? gms / rms : 0
  }' | tee -a "$bench/peer.txt"
}
