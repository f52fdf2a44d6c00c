# shapeshow: points, a poly-line, segments, rectangles and arcs drawn on
# every exposure; it prints only events other than Expose, and ends when
# its connection does, so it is stopped from outside.
log=$(mktemp)
echo "\$ shapeshow"
demo_spawn "$VEXAL_BIN/shapeshow" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
# Nothing to wait on in its output: a round trip through xdotool's own
# connection lets the server finish the first drawing before the shot.
xdotool getwindowgeometry "$win" >/dev/null
demo_shot shapeshow "$win"
demo_stop "$pid"
cat "$log"
rm -f "$log"
