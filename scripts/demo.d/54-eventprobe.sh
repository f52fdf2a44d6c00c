# eventprobe: one line per event of its black window; two keys are sent
# to it, then it is stopped from outside, as it never ends on its own.
log=$(mktemp)
echo "\$ eventprobe"
demo_spawn "$VEXAL_BIN/eventprobe" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
demo_wait_output "$log" "Expose event received"
xdotool keydown --window "$win" a 2>/dev/null
xdotool keydown --window "$win" b 2>/dev/null
demo_wait_output "$log" "Key press event received" 2
demo_shot eventprobe "$win"
demo_stop "$pid"
cat "$log"
rm -f "$log"
