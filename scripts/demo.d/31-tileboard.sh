# tileboard: four buttons sized by their labels; each drag step leaves a
# dot of the button's colour at its top-left corner. Escape ends it.
log=$(mktemp)
echo "\$ tileboard"
demo_spawn "$VEXAL_BIN/tileboard" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
# The buttons are registered before the window is shown.
yellow=$(sed -n 's/^registered button: \([0-9]*\) to 1$/\1/p' "$log")
xdotool mousemove --window "$win" 55 55 mousedown 1 \
  mousemove --window "$win" 80 90 mousemove --window "$win" 110 130 \
  mousemove --window "$win" 140 180 mouseup 1
xdotool mousemove --window "$win" 205 55 mousedown 1 \
  mousemove --window "$win" 180 90 mousemove --window "$win" 160 130 mouseup 1
demo_wait_output "$log" "release: $yellow"
demo_shot tileboard "$win"
xdotool keydown --window "$win" Escape 2>/dev/null
wait "$pid"
echo "(exit code $?)"
cat "$log"
rm -f "$log"
