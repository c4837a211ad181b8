#!/bin/sh
# Reads Korimo's accessible tree the way a screen reader does: over the desktop's accessibility bus
# (AT-SPI), with the real program on a virtual X display and a private D-Bus session of its own.
# Skipped (77) where the bus, the display or the Python bindings are missing; scripts/setup.sh
# --test installs them.
set -eu
build=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3 # Debian's own, which has the AT-SPI bindings

skip() { echo "SKIP: $*"; exit 77; }
command -v xvfb-run >/dev/null 2>&1 || skip "no xvfb-run"
command -v dbus-run-session >/dev/null 2>&1 || skip "no dbus-run-session"
command -v dbus-update-activation-environment >/dev/null 2>&1 || skip "no dbus-update-activation-environment"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "no at-spi-bus-launcher"
"$python" -c 'import pyatspi' 2>/dev/null || skip "no python3-pyatspi"

# A portable copy of the program whose working file holds the sample cycles, so that the grids
# have rows and the chart a curve; the build's own working file is never touched. The reference
# update service answers the update window from a folder of its own.
rm -rf "$work"
mkdir -p "$work/program/Data" "$work/home" "$work/service"
cp "$build/korimo" "$work/program/korimo"
cp "$build/Data/Data_Demo.mdb" "$work/program/Data/Data_Demo.mdb"
cp "$build/Data/Data_Demo.mdb" "$work/program/Data/Data.mdb"

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
status=0
# The bus starts the accessibility registry, which types and clicks for the script on the virtual
# display: it is told which display that is.
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
  sh -c 'dbus-update-activation-environment DISPLAY XAUTHORITY && exec "$0" "$@"' \
  "$python" "$here/read_tree.py" "$work/program/korimo" "$build/korimo-update-service" "$work/service" || status=$?
[ "$status" -eq 0 ] && rm -rf "$work"
exit "$status"
