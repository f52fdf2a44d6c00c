# inkpane: three letters A in the server font 9x15 and a black square,
# each start-up step traced; any key ends it.
log=$(mktemp)
echo "\$ inkpane"
demo_spawn "$VEXAL_BIN/inkpane" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
demo_wait_output "$log" "Text and rectangle drawn"
demo_shot inkpane "$win"
xdotool key --window "$win" q 2>/dev/null
wait "$pid"
echo "(exit code $?)"
cat "$log"
rm -f "$log"
