# Helpers for the showcase scenes in scripts/demo.d. Sourced by scripts/demo.

demo_pids=()

# Uses the caller's DISPLAY, or starts a private headless server. No window
# manager runs there: a scene that needs one starts its own.
demo_start_display() {
  if [[ -n "${DISPLAY:-}" ]]; then
    demo_headless=0
    return
  fi
  demo_headless=1
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  demo_pids+=($!)
  local number
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
  echo "Headless X server on $DISPLAY"
}

# Runs a program in the background with its output shown; its pid is left
# in demo_last_pid. Scenes run in subshells: each stops what it spawned
# (demo_stop) before it ends.
demo_spawn() {
  demo_windows_before=$(demo_top_level_windows)
  "$@" &
  demo_last_pid=$!
}

# Ids of the visible children of the root window, the root included.
demo_top_level_windows() {
  xdotool search --onlyvisible --maxdepth 1 --name "" 2>/dev/null || true
}

# Runs the command until it succeeds, for about ten seconds at most.
demo_retry() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    ((tries < 100)) || return 1
    sleep 0.1
  done
}

# Waits until a top-level window whose WM_NAME or class contains $1, or
# any new window when $1 is empty, is mapped; prints its id.
demo_wait_window() {
  demo_retry demo_find_window "$1"
}

demo_find_window() {
  local pattern=$1 id
  if [[ -n "$pattern" ]]; then
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
  else
    # Windows without a name only show up in a search for the empty name,
    # which also finds the root and what was there before.
    id=$(demo_top_level_windows | grep -vxF -f <(printf '%s\n' ${demo_windows_before:-}) |
      tail -n 1 || true)
  fi
  [[ -n "$id" ]] && echo "$id"
}

# Waits until the file $1 holds $3 (default 1) lines equal to $2.
demo_wait_output() {
  demo_retry demo_counts_at_least "${3:-1}" grep -cxF -- "$2" "$1"
}

# Waits until the file $1 holds $3 (default 1) lines that start with $2.
demo_wait_output_starting() {
  demo_retry demo_counts_at_least "${3:-1}" \
    awk -v p="$2" 'index($0, p) == 1 { n++ } END { print n + 0 }' "$1"
}

# Succeeds when the command, run now, prints a number of at least $1.
demo_counts_at_least() {
  local least=$1 seen
  shift
  seen=$("$@" 2>/dev/null) || true
  ((${seen:-0} >= least))
}

# Saves a PNG of the window $2 (or the root window) as $VEXAL_SHOTS/$1.png.
demo_shot() {
  local name=$1 window=${2:-}
  local path=$VEXAL_SHOTS/$name.png
  if [[ "$demo_headless" == 1 ]]; then
    "$VEXAL_BIN/xshot" "$path" $window
    echo "Screenshot: $path"
  fi
}

# Stops what the scenes left running.
demo_stop() {
  local pid
  for pid in "$@"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

demo_cleanup() {
  local pid
  for ((i = ${#demo_pids[@]} - 1; i >= 0; i--)); do
    pid=${demo_pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
