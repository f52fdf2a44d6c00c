# shapeshow: points, a poly-line, segments, rectangles and arcs drawn on
# every exposure; it prints only events other than Expose, and ends when
# its connection does, so it is stopped from outside.
log=$(mktemp)
echo "\$ shapeshow"
demo_spawn "$VEXAL_BIN/shapeshow" >"$log"
pid=$demo_last_pid
win=$(demo_wait_window "")
# Its output marks no drawing; the first one follows the mapping that
# the wait above saw at once, well before xdotool's own round trip ends.
xdotool getwindowgeometry "$win" >/dev/null
demo_shot shapeshow "$win"
demo_stop "$pid"
echo "(stopped from outside after $(wc -l <"$log") lines of output: Expose is all it saw)"
cat "$log"
rm -f "$log"
