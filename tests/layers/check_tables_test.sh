#!/bin/sh
# The table check finds a statement on Comment or Heat in any room but the data layer, however it
# is written, and passes the data layer and the grids' own statements.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail=0

mkdir -p "$tree/src/data" "$tree/src/records" "$tree/src/curve" "$tree/src/app"
printf 'Statement s = connection_.statement(QStringLiteral("delete from Heat where 编号=?"));\n' \
    >"$tree/src/data/cycle_store.cpp"
printf 'return QStringLiteral("select * from Comment");\nreturn QStringLiteral("select * from Heat where 编号=");\n' \
    >"$tree/src/records/grid_statements.h"
printf '// The tables Comment and Heat go through CycleStore.\nCycleStore(connection).daysOf(id);\n' \
    >"$tree/src/curve/draw.cpp"
if ! out=$(bash "$check" "$tree"); then
    echo "FAIL a tree with statements only in the data layer and the grids' file is refused: $out"
    fail=1
fi

# One file per way of writing a statement on the tables.
n=0
while IFS='|' read -r room text; do
    n=$((n + 1))
    printf '%s\n' "$text" >"$tree/src/$room/case$n.cpp"
done <<'CASES'
curve|scratch.setSql(QStringLiteral("select Max(体温) as MaxT from Heat where 编号=") + id);
records|q.setSql(QStringLiteral("delete * from Heat where 编号=") + id);
records|Statement s = c.statement(QStringLiteral("INSERT INTO Comment (起始日期) VALUES (?)"));
app|c.execute(QStringLiteral("update   comment set 天数=1"));
app|QStringLiteral("select h.编号 from Heat h join Comment c on c.编号 = h.编号");
curve|Query& cycles;  // "select * from Comment"
CASES
out=$(bash "$check" "$tree")
status=$?
[ $status -ne 0 ] || { echo "FAIL the check passed a tree with statements outside the data layer"; fail=1; }
i=0
while [ $i -lt $n ]; do
    i=$((i + 1))
    case $out in
    *"/case$i.cpp:1:"*) echo "ok   case $i" ;;
    *) echo "FAIL case $i not reported: $out"; fail=1 ;;
    esac
done
for file in src/data/cycle_store.cpp src/records/grid_statements.h src/curve/draw.cpp; do
    case $out in
    *"$file:"*) echo "FAIL $file reported: $out"; fail=1 ;;
    esac
done
exit $fail
