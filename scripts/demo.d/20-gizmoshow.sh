# gizmoshow: two labels (Russian, and Hebrew drawn right to left) and a
# button that prints "Button clicked!". A press outside the button only
# reports the press; the window manager's close request ends it cleanly.
log=$(mktemp)
echo "\$ gizmoshow"
demo_spawn "$VEXAL_BIN/gizmoshow" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
demo_wait_output "$log" "Drawing widget 2" 2
xdotool mousemove --window "$win" 200 165 click 1
xdotool mousemove --window "$win" 20 20 click 1
demo_wait_output "$log" "ButtonPress event received" 2
demo_shot gizmoshow "$win"

# The close request comes from a window manager: bring openbox for it
# when none runs, and wait until it manages the window.
wm_pid=
if ! wmctrl -m >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  wm_pid=$!
fi
win_hex=$(printf '0x%08x' "$win")
for _ in $(seq 100); do
  wmctrl -l 2>/dev/null | grep -q "^$win_hex " && break
  sleep 0.1
done
wmctrl -i -c "$win"
demo_wait_output "$log" "Cleanup complete" || demo_stop "$pid"
wait "$pid"
echo "(exit code $?)"
[[ -n "$wm_pid" ]] && demo_stop "$wm_pid"
cat "$log"
rm -f "$log"
