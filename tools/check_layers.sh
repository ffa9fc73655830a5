#!/usr/bin/env bash
# The include rule of the source tree: a file in src/<layer>/ includes only headers of its own layer and of
# the layers below it (docs/ARCHITECTURE.md). A job includes another job only where it calls that job's
# routines (the "uses" lines of tools/layers.txt, which CMakeLists.txt reads too). Prints every include
# that breaks the rule and fails when there is one.
set -u
cd "$(dirname "$0")/.."

# The layer lists and the pairs of jobs, from tools/layers.txt (CMakeLists.txt reads the same file).
base=()
jobs=()
declare -A JOB_USES=()
while read -r kind rest; do
  case "$kind" in
    base) read -r -a base <<<"$rest" ;;
    jobs) read -r -a jobs <<<"$rest" ;;
    uses) read -r job used <<<"$rest"; JOB_USES[$job]="$used" ;;
    ''|'#'*) ;;
    *) echo "check_layers: tools/layers.txt: unknown line '$kind $rest'"; exit 1 ;;
  esac
done < tools/layers.txt

rank_of() {  # the position of a base layer, 100 for a job, 200 for the shell, empty for anything else
  local i
  for i in "${!base[@]}"; do [ "${base[$i]}" = "$1" ] && { echo "$i"; return; }; done
  for i in "${jobs[@]}"; do [ "$i" = "$1" ] && { echo 100; return; }; done
  [ "$1" = shell ] && echo 200
}

bad=0
while IFS= read -r file; do
  layer=${file#src/}; layer=${layer%%/*}
  own=$(rank_of "$layer")
  [ -n "$own" ] || { echo "$file: not in a layer folder"; bad=1; continue; }
  while IFS= read -r line; do
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"/]*\)\/.*".*/\1/p' <<<"$line")
    [ -n "$target" ] || continue
    [ "$target" = "$layer" ] && continue
    rank=$(rank_of "$target")
    if [ -z "$rank" ]; then
      echo "$file: includes \"$target/...\", which is no layer"; bad=1
    elif [ "$own" -eq 100 ] && [ "$rank" -eq 100 ]; then
      case " ${JOB_USES[$layer]:-} " in
        *" $target "*) ;;
        *) echo "$file: the job $layer includes the job $target ($line)"; bad=1 ;;
      esac
    elif [ "$rank" -gt "$own" ]; then
      echo "$file: $layer includes the higher layer $target ($line)"; bad=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

if [ "$bad" -ne 0 ]; then
  echo "check_layers: includes against the layer order (see docs/ARCHITECTURE.md)"
  exit 1
fi
echo "check_layers: every include keeps to the layer order"
