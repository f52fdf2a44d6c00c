# knobpush: a free button "xy" and the sliders "x" and "y"; every drag step
# shows the control's position as a percentage of the window's size along
# the top edge. Escape (key code 9) ends it.
log=$(mktemp)
echo "\$ knobpush"
demo_spawn "$VEXAL_BIN/knobpush" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
demo_wait_output "$log" "5"
# One drag per control, each a single step that the program has taken
# before the next drag begins.
xdotool mousemove --window "$win" 60 60 mousedown 1 mousemove --window "$win" 100 150 mouseup 1
demo_wait_output "$log" "DRAGGABLE:"
xdotool mousemove --window "$win" 210 60 mousedown 1 mousemove --window "$win" 250 200 mouseup 1
demo_wait_output "$log" "DRAGGABLE_X:"
xdotool mousemove --window "$win" 60 110 mousedown 1 mousemove --window "$win" 150 230 mouseup 1
demo_wait_output "$log" "DRAGGABLE_Y:"
demo_shot knobpush "$win"
xdotool keydown --window "$win" Escape 2>/dev/null
wait "$pid"
echo "(exit code $?)"
cat "$log"
rm -f "$log"
