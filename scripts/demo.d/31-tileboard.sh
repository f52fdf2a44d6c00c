# tileboard: four buttons sized by their labels; each drag step leaves a
# dot of the button's colour at its top-left corner. Escape ends it.
log=$(mktemp)
echo "\$ tileboard"
demo_spawn "$VEXAL_BIN/tileboard" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
# Each step is taken by the program before the pointer moves on, so the
# pressed point stays under the pointer.
steps=0
drag() {
  local x=$1 y=$2
  shift 2
  xdotool mousemove --window "$win" "$x" "$y" mousedown 1
  while (($# >= 2)); do
    xdotool mousemove --window "$win" "$1" "$2"
    steps=$((steps + 1))
    demo_wait_output_starting "$log" "motion:" "$steps"
    shift 2
  done
  xdotool mouseup 1
}
drag 55 55 80 90 110 130 140 180
drag 205 55 185 90 165 130 150 170
drag 205 105 240 140 270 190
demo_shot tileboard "$win"
xdotool keydown --window "$win" Escape 2>/dev/null
wait "$pid"
echo "(exit code $?)"
cat "$log"
rm -f "$log"
