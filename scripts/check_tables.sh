#!/usr/bin/env bash
# Fails when a file of src/ outside the data layer holds a statement on the tables Comment or
# Heat. CycleStore (src/data/cycle_store.h) is the one way the commands reach them; the only
# statements of their own are those of the main window's two grids, which show the tables' rows
# and store what is typed into them, and they live in src/records/grid_statements.h alone.
# A statement is told by an SQL word before the table's name (from, into, update, join, table,
# on), in any case, in code and comments alike: a comment that shows a statement on the tables
# outside the data layer is as misleading as the statement.
# Usage: check_tables.sh [tree]   (the tree holding src/; the repository's by default)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

allowed=src/records/grid_statements.h
pattern='\b(from|into|update|join|table|on)[[:space:]]+(Comment|Heat)\b'

found=$(grep -rniE --include='*.cpp' --include='*.h' "$pattern" src \
  | grep -vE "^(src/data/|$allowed:)" || true)
if [[ -n "$found" ]]; then
  echo "SQL on Comment or Heat outside src/data/ (go through CycleStore; the grids' own statements"
  echo "belong in $allowed):"
  echo "$found"
  exit 1
fi
