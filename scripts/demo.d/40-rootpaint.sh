# rootpaint: the starting command returns at once; the daemon it leaves
# behind has the root window painted red, then sleeps.
mark="rootpaint-demo-$$-$RANDOM"
echo "\$ rootpaint"
ROOTPAINT_DEMO_MARK="$mark" "$VEXAL_BIN/rootpaint"
echo "(exit code $?; the daemon went on in the background)"

# Ours is the rootpaint whose environment carries the mark; any other
# rootpaint on this machine is left alone.
rootpaint_ours() {
  local pid
  for pid in $(pgrep -x rootpaint || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "ROOTPAINT_DEMO_MARK=$mark"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}
if ! daemon=$(demo_retry rootpaint_ours); then
  echo "no rootpaint daemon found"
  exit 1
fi
echo "daemon: pid $daemon, session $(ps -o sid= -p "$daemon" | tr -d ' '), terminal $(ps -o tty= -p "$daemon" | tr -d ' ')"

# The colour is set once the daemon has reached its sleep.
rootpaint_sleeping() {
  [[ "$(cat "/proc/$daemon/wchan" 2>/dev/null)" == *nanosleep* ]]
}
demo_retry rootpaint_sleeping || true
demo_shot rootpaint
kill "$daemon"
rootpaint_gone() {
  ! kill -0 "$daemon" 2>/dev/null
}
demo_retry rootpaint_gone || echo "rootpaint $daemon did not stop"
