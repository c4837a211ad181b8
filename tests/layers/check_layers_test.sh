#!/bin/sh
# The layer check finds an include of a higher room however it is written, and passes a tree whose
# includes all go down.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail=0

mkdir -p "$tree/src/core" "$tree/src/app" "$tree/src/data"
printf '#include "core/values.h"\n#include <QString>\n' >"$tree/src/app/window.cpp"
printf '#include "core/values.h"\n' >"$tree/src/data/store.cpp"
if ! out=$(bash "$check" "$tree"); then
    echo "FAIL a tree whose includes go down is refused: $out"
    fail=1
fi

printf '#include "app/window.h"\n' >"$tree/src/core/quoted.cpp"
printf '#include "../app/window.h"\n' >"$tree/src/core/relative.cpp"
printf '#  include <app/window.h>\n' >"$tree/src/core/angled.cpp"
printf '#include <data/store.h>\n' >"$tree/src/core/angled_data.cpp"
out=$(bash "$check" "$tree")
status=$?
[ $status -ne 0 ] || { echo "FAIL the check passed a tree with includes that go up"; fail=1; }
for file in quoted relative angled angled_data; do
    case $out in
    *"src/core/$file.cpp:1: core (layer 0) includes "*) echo "ok   $file" ;;
    *) echo "FAIL $file.cpp not reported: $out"; fail=1 ;;
    esac
done
exit $fail
