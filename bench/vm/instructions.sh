#!/bin/bash
# The VM benchmark's rows counted in instructions rather than time, a figure
# that does not move with the machine's load: each program of bench_vm and
# its Lua 5.4 twin run once under `valgrind --tool=callgrind`.
#
# Ours counts only the part bench_vm times (it turns callgrind's collection
# on and off around it), so loading the game is left out. Lua's count is the
# whole run of its file less the run of a file that only reads the clock and
# prints, which is the interpreter's start-up and its ending.
#
# Prints, a row a program, our instructions, Lua's, the ratio ours / Lua and
# the results of both (which must agree), then the geometric mean of the
# ratios. The counts do not depend on the machine's load, so the rows run
# side by side.
#   usage: bench/vm/instructions.sh [BUILD [PROGRAM...]]   (BUILD: build)
#   environment: JOBS (rows at a time, 4), CPUS (the cores to use, 2-14)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build}" && pwd)"
shift || true
jobs="${JOBS:-4}"
cpus="${CPUS:-2-14}"
work="$(mktemp -d /tmp/qx-vm-instructions.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# The instructions callgrind counted, from its report on stderr.
counted() { sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$1"; }

printf 'local start = os.clock()\nprint(os.clock() - start, 0)\n' > "$work/startup.lua"
taskset -c "$cpus" valgrind --tool=callgrind --callgrind-out-file=/dev/null lua5.4 "$work/startup.lua" \
    > /dev/null 2> "$work/startup.err"
startup="$(counted "$work/startup.err")"

"$build/bench_vm" "$here" --list > "$work/list"
if [ $# -gt 0 ]; then
  for name in "$@"; do grep "^$name " "$work/list"; done > "$work/chosen"
else
  cp "$work/list" "$work/chosen"
fi

# One row: our side and Lua's, each under callgrind, into $work/<script>.<twin>.*
# (a script may have two twins).
row() {
  local script="$1" lua="$2"
  local key="$script.${lua%.lua}"
  taskset -c "$cpus" nice valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
      "$build/bench_vm" "$here" "$script" --once > "$work/$key.ours" 2> "$work/$key.ours.err" || true
  taskset -c "$cpus" nice valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      lua5.4 "$here/$lua" > "$work/$key.lua" 2> "$work/$key.lua.err" || true
}
export -f row
export work build here cpus
xargs -P "$jobs" -L 1 bash -c 'row "$0" "$1"' < "$work/chosen"

printf '%-26s %16s %16s %8s   %s\n' program "ours (instr)" "Lua (instr)" ratio "results (ours / Lua)"
while read -r script lua; do
  key="$script.${lua%.lua}"
  name="$script"
  [ "$(grep -c "^$script " "$work/chosen")" -gt 1 ] && name="$script/${lua%.lua}"
  ours="$(counted "$work/$key.ours.err")"
  theirs="$(counted "$work/$key.lua.err")"
  if [ -z "$ours" ] || [ -z "$theirs" ]; then
    printf '%-26s %16s\n' "$name" "(failed)"
    continue
  fi
  theirs=$((theirs - startup))
  result="$(tail -1 "$work/$key.ours") / $(head -1 "$work/$key.lua" | awk '{ $1 = ""; sub(/^ /, ""); print }')"
  awk -v s="$name" -v o="$ours" -v l="$theirs" -v r="$result" \
      'BEGIN { printf "%-26s %16.0f %16.0f %8.2f   %s\n", s, o, l, o / l, r }'
done < "$work/chosen" | tee "$work/rows"
awk '$4 + 0 > 0 { sum += log($4); n++ } END { if (n) printf "%-26s %42.2f\n", "geometric mean", exp(sum / n) }' "$work/rows"
printf '(Lua start-up subtracted: %s instructions)\n' "$startup"
