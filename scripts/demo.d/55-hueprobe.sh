# hueprobe: five colours allocated in a colormap of its own, then the code
# of every event (12 Expose, 2 KeyPress); stopped from outside.
log=$(mktemp)
echo "\$ hueprobe"
demo_spawn "$VEXAL_BIN/hueprobe" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
demo_wait_output "$log" "Waiting for events..."
xdotool keydown --window "$win" a 2>/dev/null
demo_wait_output "$log" "Received event: 2"
demo_shot hueprobe "$win"
demo_stop "$pid"
cat "$log"
rm -f "$log"
