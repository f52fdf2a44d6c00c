# vexal_session: a short session on a private session bus, with a
# temporary HOME, a window manager stand-in that leaves at once and a
# pkill stand-in, so that no real vexalbg or vexaltray is stopped. Then
# a SetConfig call and a Shutdown call through dbus-send.
work=$(mktemp -d)
mkdir -p "$work/home/.vexal" "$work/bin"
cat >"$work/bin/vexal" <<'SCRIPT'
#!/bin/sh
echo "(window manager stand-in: started, leaving at once)"
SCRIPT
cat >"$work/bin/pkill" <<'SCRIPT'
#!/bin/sh
echo "(pkill stand-in: would stop $*)"
SCRIPT
chmod +x "$work/bin/vexal" "$work/bin/pkill"

dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/address" 2>/dev/null &
bus_pid=$!
session_pid=
# Also when a step fails part-way, nothing of the scene stays behind.
trap 'demo_stop $session_pid "$bus_pid"; rm -rf "$work"' EXIT
demo_retry test -s "$work/address"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/address")
service=org.vexal.SessionManager

echo "\$ HOME=$work/home vexal_session"
HOME="$work/home" PATH="$work/bin:$PATH" "$VEXAL_BIN/vexal_session" >"$work/output" 2>&1 &
session_pid=$!
service_on_bus() {
  dbus-send --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    "string:$service" 2>/dev/null | grep -q "boolean true"
}
demo_retry service_on_bus
# Calls are served once the first window manager has exited.
demo_wait_output "$work/output" "(window manager stand-in: started, leaving at once)" || true

echo "\$ dbus-send ... $service.SetConfig string:WindowManager string:openbox"
dbus-send --print-reply --dest=$service / $service.SetConfig string:WindowManager string:openbox
echo "\$ dbus-send ... $service.Shutdown"
dbus-send --print-reply --dest=$service / $service.Shutdown
wait "$session_pid"
echo "(vexal_session exit code $?)"
echo "--- its output"
cat "$work/output"
echo "--- ~/.config/vexal-session.conf"
cat "$work/home/.config/vexal-session.conf"
echo "--- ~/.vexal/session.log"
cat "$work/home/.vexal/session.log"

