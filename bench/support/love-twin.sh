# The shared half of the benchmarks that race each scene against its LOVE
# twin under one private Xvfb (bench/scene, bench/particles). A run.sh sets
# `here` (its folder) and `bench` (its program's name), sources this file and
# calls love_twin_setup with its own arguments, [BUILD_DIR [SCENE...]]; that
# sets `build`, `runs` (RUNS, 3 by default) and `scenes` (all the program's
# scenes when none is named). love_twin_run then runs one scene once on each
# side, printing both result lines and leaving them in `ours` and `theirs`.
love_twin_setup() {
  build="${1:-$here/../../build}"
  shift || true
  . "$here/../../scripts/xvfb.sh"
  trap 'xvfb_stop_all' EXIT
  command -v love >/dev/null || { echo "love is not installed (Debian package love)" >&2; exit 1; }
  if [ -z "${DISPLAY:-}" ]; then xvfb_start || exit 1; fi
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
  # llvmpipe starts a rasteriser thread a CPU it may run on; both sides get
  # the same count, stated here rather than left to each process.
  export LP_NUM_THREADS="${LP_NUM_THREADS:-$(nproc)}"
  runs="${RUNS:-3}"
  scenes=("$@")
  if [ "${#scenes[@]}" = 0 ]; then
    mapfile -t scenes < <("$build/$bench" --list | cut -d' ' -f1)
  fi
}

love_twin_run() {
  ours="$("$build/$bench" --scene "$1" "$here" | grep '^quoxel')" || { echo "$bench $1 failed" >&2; exit 1; }
  theirs="$(love "$here/love" "$1" 2>/dev/null | grep '^love')" || { echo "the LOVE scene $1 failed" >&2; exit 1; }
  echo "$ours"
  echo "$theirs"
}

# The smaller and the larger of a best-so-far (empty or 0 at first) and a figure.
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (b + 0 > a + 0) ? b : a }'; }
