# tileshift: four "Drag me" windows; presses, releases and drag steps are
# traced. Escape ends it.
log=$(mktemp)
echo "\$ tileshift"
demo_spawn "$VEXAL_BIN/tileshift" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
# Each step is taken by the program before the pointer moves on.
xdotool mousemove --window "$win" 60 55 mousedown 1 mousemove --window "$win" 90 100
demo_wait_output_starting "$log" "motion:" 1
xdotool mousemove --window "$win" 130 200 mouseup 1
demo_wait_output_starting "$log" "release:" 1
demo_shot tileshift "$win"
xdotool keydown --window "$win" Escape 2>/dev/null
wait "$pid"
echo "(exit code $?)"
cat "$log"
rm -f "$log"
