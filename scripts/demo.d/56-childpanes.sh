# childpanes: four panes on top of one another in a 54 x 54 window; once
# the window is enlarged the server moves each to its corner. Escape ends it.
echo "\$ childpanes"
demo_spawn "$VEXAL_BIN/childpanes"
pid=$demo_last_pid
win=$(demo_wait_window "")
demo_shot childpanes-start "$win"
xdotool windowsize --sync "$win" 200 150
demo_shot childpanes-enlarged "$win"
xdotool keydown --window "$win" Escape 2>/dev/null
wait "$pid"
echo "(exit code $?)"
