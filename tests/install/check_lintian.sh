#!/bin/sh
# Builds the Debian package of the build with CPack into a scratch folder and has lintian, Debian's
# package checker, look at it: no error and no warning may remain. Skipped (77) where lintian is
# not installed; scripts/setup.sh --test installs it.
set -eu
build=$1
work=$2

command -v lintian >/dev/null 2>&1 || { echo "SKIP: lintian is not installed"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
[ -d "$work" ] && chmod -R u+w "$work" && rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/korimo_*.deb)

# Informational notes and pedantic hints are shown, but only errors and warnings fail the test.
if ! lintian --fail-on error,warning --display-info "$deb"; then
  fail "lintian reports errors or warnings on $(basename "$deb")"
fi
rm -rf "$work"
echo "lintian finds no error and no warning in $(basename "$deb")"
