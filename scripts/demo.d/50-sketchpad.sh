# sketchpad: the drawing window narrates every step of clearing it to
# white and filling a red square; a key pressed in the window ends it.
log=$(mktemp)
echo "\$ sketchpad"
demo_spawn "$VEXAL_BIN/sketchpad" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
demo_wait_output "$log" "Flushing the connection..." 4
demo_shot sketchpad "$win"
xdotool key --window "$win" q 2>/dev/null
wait "$pid"
echo "(exit code $?)"
cat "$log"
rm -f "$log"
