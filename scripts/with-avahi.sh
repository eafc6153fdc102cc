#!/bin/bash
# Runs a command next to a private, real DNS-SD responder: a fresh network namespace (loopback only),
# a private /run, a system D-Bus and avahi-daemon bound to lo. Needs root (unshare).
#
#   unshare --net --mount scripts/with-avahi.sh <command...>
#
# Inside <command>, `avahi-publish -s "NAME" _http._tcp PORT &` announces a service, and any
# libavahi-client program (the app's browser included) sees it within about a second.
# Host name of the responder: velkhost.local, address 127.0.0.1 (see tests/e2e/avahi-test.conf).
set -u
conf=$(cd "$(dirname "$0")/../tests/e2e" && pwd)/avahi-test.conf
work=$(mktemp -d)
mount -t tmpfs tmpfs /run && mkdir -p /run/dbus || exit 90
ip link set lo up || exit 91
dbus-daemon --system --fork --print-pid >"$work/dbus.pid" || exit 92
avahi-daemon -f "$conf" --no-drop-root --no-chroot >"$work/avahi.log" 2>&1 &
avahi=$!
ready=0
for _ in $(seq 1 100); do
  if dbus-send --system --print-reply --dest=org.freedesktop.Avahi / \
       org.freedesktop.Avahi.Server.GetState 2>/dev/null | grep -q 'int32 2'; then
    ready=1; break
  fi
  sleep 0.05
done
if [ "$ready" != 1 ]; then echo "avahi-daemon did not become ready"; cat "$work/avahi.log"; exit 93; fi
"$@"
rc=$?
kill "$avahi"; wait "$avahi" 2>/dev/null
kill "$(cat "$work/dbus.pid")"
rm -rf "$work"
exit $rc
