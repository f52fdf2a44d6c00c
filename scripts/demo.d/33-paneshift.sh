# paneshift: one "Drag me" window, dragged without a trace; it prints only
# "bye!" when Escape ends it.
log=$(mktemp)
echo "\$ paneshift"
demo_spawn "$VEXAL_BIN/paneshift" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
xdotool mousemove --window "$win" 10 5 mousedown 1 \
  mousemove --window "$win" 60 80 mousemove --window "$win" 130 150 mouseup 1
# Nothing is printed during the drag: wait for the window to arrive where
# the pointer left it.
for _ in $(seq 100); do
  xwininfo -children -id "$win" | grep -q '50x15+120+145' && break
  sleep 0.1
done
demo_shot paneshift "$win"
xdotool keydown --window "$win" Escape 2>/dev/null
wait "$pid"
echo "(exit code $?)"
cat "$log"
rm -f "$log"
