#!/usr/bin/env bash
# Fails when a file of src/ includes a header of a room in a higher layer. The build already fails
# on an include of a library that is not linked; this check also catches a link that should not
# be there (a lower room linking a higher one to reach its headers). The layers, from the bottom:
#   0  core
#   1  platform data net widgets
#   2  chart curve records analysis backup privacy update
#   3  app
# Rooms in the same layer may use each other. A new folder of src/ must be given its layer here.
# An include is read however it is written: "room/x.h", "../room/x.h" or <room/x.h>.
# Usage: check_layers.sh [tree]   (the tree holding src/; the repository's by default)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A layer=(
  [core]=0
  [platform]=1 [data]=1 [net]=1 [widgets]=1
  [chart]=2 [curve]=2 [records]=2 [analysis]=2 [backup]=2 [privacy]=2 [update]=2
  [app]=3
)

status=0
for dir in src/*/; do
  room=$(basename "$dir")
  if [[ -z "${layer[$room]+set}" ]]; then
    echo "src/$room has no layer in scripts/check_layers.sh"
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    used=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](\.\.\/)*([a-z_]+)\/.*/\2/' <<<"$text")
    [[ -n "${layer[$used]+set}" ]] || continue
    if (( layer[$used] > layer[$room] )); then
      echo "$file:$line: $room (layer ${layer[$room]}) includes $used (layer ${layer[$used]})"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](\.\./)*[a-z_]+/' "$dir" || true)
done
exit $status
