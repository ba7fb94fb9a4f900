#!/usr/bin/env bash
# Fails when a file under SRC includes a header from a layer above its own, or when code outside
# platform/ includes an operating-system header. The layers, bottom first, are the folders of
# src/ in the order ARCHITECTURE.md gives; "cdafields/" is the public interface, below them all.
#   check_layers.sh SRC
set -uo pipefail
src=${1:?usage: check_layers.sh SRC}
layers=(cdafields base disc titles text host track values profile cdplayer platform plugin)
# Headers only the platform layer may include.
os_headers='windows\.h|unistd\.h|dlfcn\.h|fcntl\.h|link\.h|pthread\.h|errno\.h|sys/[a-z_]+\.h'

rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

faults=0
fault() { echo "$1" >&2; faults=$((faults + 1)); }

while IFS= read -r file; do
  rel=${file#"$src"/}
  layer=${rel%%/*}
  [ "$layer" = "$rel" ] && { fault "$rel: every source file belongs to a layer folder"; continue; }
  own=$(rank "$layer")
  [ "$own" -lt 1 ] && { fault "$rel: $layer/ is not a layer"; continue; }
  while IFS= read -r line; do
    number=${line%%:*}
    if [[ $line =~ \#include[[:space:]]*\"([^\"/]+)/ ]]; then
      target=${BASH_REMATCH[1]}
      theirs=$(rank "$target")
      if [ "$theirs" -lt 0 ]; then
        fault "$rel:$number: includes from $target/, which is not a layer"
      elif [ "$theirs" -gt "$own" ]; then
        fault "$rel:$number: $layer/ includes from $target/, a layer above it"
      fi
    elif [[ $line =~ \#include[[:space:]]*\" ]]; then
      fault "$rel:$number: name the layer folder of every header it includes"
    elif [[ $line =~ \#include[[:space:]]*\<($os_headers)\> ]] && [ "$layer" != platform ]; then
      fault "$rel:$number: only platform/ includes OS headers (${BASH_REMATCH[1]})"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$faults" -gt 0 ]; then
  echo "check_layers: $faults include(s) against the layering in $src" >&2
  exit 1
fi
echo "check_layers: every include in $src runs down the layers"
