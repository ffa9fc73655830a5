#!/usr/bin/env bash
# The include rule of the source tree: a file in src/<layer>/ includes only headers of its own layer and of
# the layers below it (docs/ARCHITECTURE.md). A job includes another job only where it calls that job's
# routines (the "uses" lines of tools/layers.txt, which CMakeLists.txt reads too). The hosts are a branch
# beside the program: no base layer or job includes them, a host includes only the base layers it stands
# on and the hosts' common folder (the first named). The shell includes anything. Prints every include
# that breaks the rule and fails when there is one.
set -u
cd "$(dirname "$0")/.."

# The layer lists and the pairs of jobs, from tools/layers.txt (CMakeLists.txt reads the same file).
base=()
hosts=()
hosts_on=
jobs=()
declare -A JOB_USES=()
while read -r kind rest; do
  case "$kind" in
    base) read -r -a base <<<"$rest" ;;
    hosts) read -r hosts_on rest <<<"$rest"; hosts_on=${hosts_on%:}; read -r -a hosts <<<"$rest" ;;
    jobs) read -r -a jobs <<<"$rest" ;;
    uses) read -r job used <<<"$rest"; JOB_USES[$job]="$used" ;;
    ''|'#'*) ;;
    *) echo "check_layers: tools/layers.txt: unknown line '$kind $rest'"; exit 1 ;;
  esac
done < tools/layers.txt

# The position of a base layer, 100 for a job, 200 for the shell, "host" for a host, empty for anything else.
rank_of() {
  local i
  for i in "${!base[@]}"; do [ "${base[$i]}" = "$1" ] && { echo "$i"; return; }; done
  for i in "${hosts[@]}"; do [ "$i" = "$1" ] && { echo host; return; }; done
  for i in "${jobs[@]}"; do [ "$i" = "$1" ] && { echo 100; return; }; done
  [ "$1" = shell ] && echo 200
}

hosts_rank=$(rank_of "$hosts_on")
case "$hosts_rank" in
  ''|host|100|200) echo "check_layers: tools/layers.txt: the hosts stand on '$hosts_on', which is no base layer"; exit 1 ;;
esac
hosts_common=${hosts[0]:-}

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
    elif [ "$own" = 200 ]; then
      :
    elif [ "$rank" = host ]; then
      if [ "$own" != host ]; then
        what=$([ "$own" -eq 100 ] && echo "the job" || echo "the base layer")
        echo "$file: $what $layer includes the host folder $target/, which only the shell may ($line)"; bad=1
      elif [ "$target" != "$hosts_common" ] || [ "$layer" = "$hosts_common" ]; then
        echo "$file: the host folder $layer/ includes $target/; a host includes only $hosts_common/ of the hosts ($line)"
        bad=1
      fi
    elif [ "$own" = host ]; then
      if [ "$rank" -gt "$hosts_rank" ]; then
        echo "$file: the host folder $layer/ includes $target/, above the layers the hosts stand on (up to $hosts_on/) ($line)"
        bad=1
      fi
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
