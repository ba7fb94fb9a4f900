#!/usr/bin/env bash
# Fails when a file under SRC includes a header from a layer it may not include (one above
# its own, or one beside it: on its own line of ARCHITECTURE.md's drawing, or in the other
# column), or when code outside the system's layer includes an operating-system header.
#   check_layers.sh SRC [library|cdainfo]
# The drawing is the library's (src/), or cdainfo's rooms (tools/cdainfo/) over the layers of
# the library it uses.
set -uo pipefail
src=${1:?usage: check_layers.sh SRC [library|cdainfo]}
drawing=${2:-library}
# The drawings of ARCHITECTURE.md, one line per layer: the layer, then every layer it may
# include. "cdafields" is the public interface, below them all. A new layer is one more line.
library_rules=(
  "cdafields"
  "base       cdafields"
  "disc       cdafields base"
  "titles     cdafields base disc text database"
  "database   cdafields base profile text"
  "lookup     cdafields base disc titles"
  "text       cdafields base"
  "host       cdafields base"
  "track      cdafields base"
  "profile    cdafields base"
  "values     cdafields base text host track"
  "cdplayer   cdafields base text host track"
  "platform   cdafields base profile"
  "plugin     cdafields base text host track profile values cdplayer platform"
)
# cdainfo's rooms. The library's layers it uses are below them all; the lines that name them
# alone make them layers a room may include, not rooms of the tool.
library_used="cdafields base text disc titles database lookup"
cdainfo_rules=(
  "cdafields" "base" "text" "disc" "titles" "database" "lookup"
  "system        $library_used"
  "output        $library_used system"
  "plugin_host   $library_used system output"
  "disc_command  $library_used system output plugin_host"
  "command_line  $library_used system output plugin_host disc_command"
)
# Headers only the system's layer may include: the operating system's, and the web and hash
# libraries'.
os_headers='windows\.h|unistd\.h|dlfcn\.h|fcntl\.h|link\.h|pthread\.h|errno\.h|sys/[a-z_]+\.h'
os_headers+='|dirent\.h|conio\.h|shellapi\.h|winhttp\.h|bcrypt\.h|wincrypt\.h|curl/[a-z_]+\.h|openssl/[a-z_]+\.h'
case $drawing in
  library) rules=("${library_rules[@]}"); os_layer=platform ;;
  cdainfo) rules=("${cdainfo_rules[@]}"); os_layer=system ;;
  *) echo "check_layers: no drawing named $drawing" >&2; exit 2 ;;
esac

declare -A below
for rule in "${rules[@]}"; do
  read -r layer allowed <<<"$rule"
  below[$layer]=" $allowed "
done

faults=0
fault() { echo "$1" >&2; faults=$((faults + 1)); }

while IFS= read -r file; do
  rel=${file#"$src"/}
  layer=${rel%%/*}
  [ "$layer" = "$rel" ] && { fault "$rel: every source file belongs to a layer folder"; continue; }
  { [ "$layer" = cdafields ] || [ -z "${below[$layer]+set}" ]; } &&
    { fault "$rel: $layer/ is not a layer"; continue; }
  while IFS= read -r line; do
    number=${line%%:*}
    if [[ $line =~ \#include[[:space:]]*\"([^\"/]+)/ ]]; then
      target=${BASH_REMATCH[1]}
      if [ -z "${below[$target]+set}" ]; then
        fault "$rel:$number: includes from $target/, which is not a layer"
      elif [ "$target" != "$layer" ] && [[ ${below[$layer]} != *" $target "* ]]; then
        if [[ ${below[$target]} == *" $layer "* ]]; then
          fault "$rel:$number: $layer/ includes from $target/, a layer above it"
        else
          fault "$rel:$number: $layer/ includes from $target/, a layer beside it"
        fi
      fi
    elif [[ $line =~ \#include[[:space:]]*\" ]]; then
      fault "$rel:$number: name the layer folder of every header it includes"
    elif [[ $line =~ \#include[[:space:]]*\<($os_headers)\> ]] && [ "$layer" != "$os_layer" ]; then
      fault "$rel:$number: only $os_layer/ includes OS headers (${BASH_REMATCH[1]})"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$faults" -gt 0 ]; then
  echo "check_layers: $faults include(s) against the layering in $src" >&2
  exit 1
fi
echo "check_layers: every include in $src runs down the layers"
