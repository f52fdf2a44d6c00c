# paneshift: one "Drag me" window, dragged without a trace; it prints only
# "bye!" when Escape ends it.
log=$(mktemp)
echo "\$ paneshift"
demo_spawn "$VEXAL_BIN/paneshift" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
# Nothing is printed during the drag: each step waits until the window is
# where the pointer took it.
pane_at() {
  xwininfo -children -id "$win" | grep -q "50x15+$1  "
}
xdotool mousemove --window "$win" 10 5 mousedown 1 mousemove --window "$win" 60 80
demo_retry pane_at 50+75
xdotool mousemove --window "$win" 130 150 mouseup 1
demo_retry pane_at 120+145
demo_shot paneshift "$win"
xdotool keydown --window "$win" Escape 2>/dev/null
wait "$pid"
echo "(exit code $?)"
cat "$log"
rm -f "$log"
