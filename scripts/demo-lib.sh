# Helpers for the showcase scenes in scripts/demo.d. Sourced by scripts/demo.

demo_pids=()

# Uses the caller's DISPLAY, or starts a private headless server and an
# openbox on it.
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

# Waits until a top-level window whose WM_NAME or class contains $1, or
# any new window when $1 is empty, is mapped; prints its id.
demo_wait_window() {
  local pattern=$1 tries=0 id
  while ((tries < 100)); do
    if [[ -n "$pattern" ]]; then
      id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    else
      # Windows without a name only show up in a search for the empty
      # name, which also finds the root and what was there before.
      id=$(demo_top_level_windows | grep -vxF -f <(printf '%s\n' ${demo_windows_before:-}) |
        tail -n 1 || true)
    fi
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  return 1
}

# Waits until the file $1 holds $3 (default 1) lines equal to $2.
demo_wait_output() {
  local file=$1 line=$2 count=${3:-1} tries=0 seen
  while ((tries < 100)); do
    seen=$(grep -cxF -- "$line" "$file" 2>/dev/null) || true
    if ((${seen:-0} >= count)); then
      return 0
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  return 1
}

# Waits until the file $1 holds $3 (default 1) lines that start with $2.
demo_wait_output_starting() {
  local file=$1 prefix=$2 count=${3:-1} tries=0 seen
  while ((tries < 100)); do
    seen=$(awk -v p="$prefix" 'index($0, p) == 1 { n++ } END { print n + 0 }' "$file" 2>/dev/null) || true
    if ((${seen:-0} >= count)); then
      return 0
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  return 1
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
