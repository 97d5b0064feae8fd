#!/bin/bash
# End-to-end checks of the runner's start-up without a game file.
set -uo pipefail
runner="$1"
demo_game="${2:-}"
work="$(mktemp -d /tmp/quoxel-e2e-startup.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home" "$work/cache" "$work/elsewhere"
# A copy, not a link: the runner changes to the directory of its own file.
cp "$runner" "$work/bin/Quoxel"
export HOME="$work/home" XDG_CACHE_HOME="$work/cache"
unset DISPLAY

passed=0
failed=0
check() {  # name, condition already evaluated as $?
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

# run <args...>: runs the runner from $work/elsewhere (as the user that
# as_user switches to, when set); sets out, err, status.
as_user=()
run() {
  local limit=()
  [ -n "${run_limited:-}" ] && limit=(timeout 5)
  (cd "$work/elsewhere" && "${limit[@]}" "${as_user[@]}" "$work/bin/Quoxel" "$@" >"$work/out" 2>"$work/err")
  status=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
}

banner=$'\n***************************************\n*     Ziziworks Linux Runner V1.3    *\n***************************************\t '

# No arguments: the banner, the command line, and the missing game.
run
expected="$banner
CommandLine: -game game.unx
ExeName= $work/bin/Quoxel
MemoryManager allocated: N
FAILED to load File game.unx
ShowMessage: Unable to find game!!: game.unx"
actual="$(printf '%s' "$out" | sed -E 's/^(MemoryManager allocated: )-?[0-9]+$/\1N/')"
[ "$actual" = "$expected" ] && [ "$status" -eq 1 ]
check "no game: exact output and status 1" $?
if [ "$actual" != "$expected" ]; then diff <(echo "$expected") <(echo "$actual"); fi

# A game file in the working directory is not the one looked for: the
# runner changes to its own directory first.
printf 'FORM' >"$work/elsewhere/game.unx"
run
grep -qx 'ShowMessage: Unable to find game!!: game.unx' <<<"$out" && [ "$status" -eq 1 ]
check "looks in its own directory, not the working one" $?
rm "$work/elsewhere/game.unx"

# Arguments are joined with blanks quoted, and a user's -game is overridden.
run "two words" -game mine.unx 'say"hi"' $'tab\there'
grep -qxF "CommandLine: \"two words\" -game mine.unx say\"hi\" \"tab	here\" -game game.unx" <<<"$out"
check "joined command line" $?
grep -qx 'ShowMessage: Unable to find game!!: game.unx' <<<"$out" && [ "$status" -eq 1 ]
check "the appended -game game.unx wins" $?

# -debugoutput switches the start-up trace on and copies every line to a file.
run -debugoutput "$work/trace.log"
grep -qx 'RunnerLoadGame: game.unx' <<<"$out" && grep -q 'Ziziworks Runner v1.0(999)\[r32908\]' <<<"$out" \
  && grep -qx 'Create Error Form' <<<"$out" && [ "$status" -eq 1 ]
check "trace lines with -debugoutput" $?
grep -qx 'RunnerLoadGame: game.unx' "$work/trace.log" && grep -qx 'FAILED to load File game.unx' "$work/trace.log"
check "debug output file receives the lines" $?
run
! grep -q 'RunnerLoadGame' <<<"$out"
check "no trace lines without -debugoutput" $?

# -headless and unknown options change nothing here.
run -headless -nosuchoption 12
grep -qx 'ShowMessage: Unable to find game!!: game.unx' <<<"$out" && [ "$status" -eq 1 ]
check "headless and unknown options" $?

# A command line longer than its 8,192-byte block is refused cleanly.
run "$(head -c 9000 /dev/zero | tr '\0' 'a')"
[ "$status" -eq 1 ] && grep -q 'longer than 8191 bytes' <<<"$err" && ! grep -q 'CommandLine:' <<<"$out"
check "over-long command line" $?

# An argument's unbalanced quote is closed when the arguments are joined, so
# the appended -game still names the game.
run '"unbalanced'
grep -qF 'CommandLine: "unbalanced" -game game.unx' <<<"$out" && [ "$status" -eq 1 ] \
  && grep -qx 'ShowMessage: Unable to find game!!: game.unx' <<<"$out"
check "an unbalanced quote leaves the appended game option" $?

# A token longer than 4,095 bytes is cut, with a message.
run "$(head -c 5000 /dev/zero | tr '\0' 'b')"
grep -q 'token longer than 4095 bytes was cut' <<<"$out" && [ "$status" -eq 1 ]
check "long token cut" $?

# A value option given last would take the appended "-game" as its value:
# the runner names the option and what it needs, and ends with status 1.
while read -r option needs; do
  for given in "" "a-value"; do
    # -profiledump needs two values: one is not enough either.
    [ -z "$given" ] || [ "$option" = "-profiledump" ] || continue
    run "$option" $given
    expected="Command line: $option needs $needs after it"
    [ "$status" -eq 1 ] && [ "$err" = "$expected" ] && ! grep -q 'Unable to find game' <<<"$out"
    check "$option $given given last: says what is missing" $?
    [ "$err" = "$expected" ] || echo "  stderr: $err"
  done
done <<'OPTIONS'
-minidumpdir a directory
-game a game file
-exit a game file
-dir a directory
-zzdebugpath a path
-record a file name
-playback a file name
-output a file name
-debugoutput a file name
-profiledump a file name and a frame count
-sleepmargin a number
-monitor a monitor (span, main or a number)
OPTIONS

# With their values, and after unknown options, the start-up goes on as
# before: to the missing game.
for line in "-sleepmargin 5" "-output o.log" "-record r.rec" "-profiledump p.txt 3" "-monitor span" "-nosuchoption" \
            "-sleepmargin 5 -nosuchoption"; do
  read -ra arguments <<<"$line"
  run "${arguments[@]}"
  [ "$status" -eq 1 ] && [ -z "$err" ] && grep -qx 'ShowMessage: Unable to find game!!: game.unx' <<<"$out"
  check "$line: runs on to the missing game" $?
done

# A game file that is there but cannot be read says so beside the usual
# texts. The reasons are what cat says of the same file.
unreadable() {  # case name, the path the runner tries, the entry that cannot be read, reason
  run_limited=1 run
  expected="FAILED to load File $2
$3 exists but cannot be read: $4
ShowMessage: Unable to find game!!: $2
$3 exists but cannot be read: $4"
  [ "$status" -eq 1 ] && [ -n "$4" ] && [ "$(tail -n 4 <<<"$out")" = "$expected" ]
  check "unreadable game file: $1" $?
}
cat_reason() { "${as_user[@]}" cat "$1" 2>&1 >/dev/null | sed 's/^cat: .*: //'; }
mkdir "$work/bin/game.unx"
unreadable "a directory" game.unx game.unx "$(cat_reason "$work/bin/game.unx")"
rmdir "$work/bin/game.unx"
# The bundle is searched first; a directory there is passed over but named.
mkdir -p "$work/bin/assets/game.unx"
unreadable "a directory in the bundle" game.unx assets/game.unx "$(cat_reason "$work/bin/assets/game.unx")"
rm -rf "$work/bin/assets"
ln -s game.unx "$work/bin/game.unx"
unreadable "a link to itself" game.unx game.unx "$(cat_reason "$work/bin/game.unx")"
rm "$work/bin/game.unx"
# A pipe is never opened: reading it would wait for a writer.
mkfifo "$work/bin/game.unx"
unreadable "a pipe" game.unx game.unx "Not a regular file"
rm "$work/bin/game.unx"
# Mode 000 keeps out everyone but root, so as root the runner runs as nobody.
mkdir -p "$work/bin/assets"
printf 'FORM' >"$work/bin/assets/game.unx"
chmod 000 "$work/bin/assets/game.unx"
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work" "$work/bin" "$work/bin/assets" "$work/elsewhere"
  chmod 777 "$work/home" "$work/cache"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
unreadable "mode 000" assets/game.unx assets/game.unx "$(cat_reason "$work/bin/assets/game.unx")"
as_user=()
rm -rf "$work/bin/assets"

# With a game file the start-up goes on; a game that cannot be loaded must
# not end with status 0.
if [ -n "$demo_game" ] && [ -f "$demo_game" ]; then
  mkdir -p "$work/bin/assets"
  cp "$demo_game" "$work/bin/assets/game.unx"
  # A game that runs is stopped after a while; only how a start-up ends is checked.
  run_limited=1 run -headless
  [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || [ "$status" -eq 124 ]
  check "runs with the demo game without crashing (status $status)" $?
  if grep -qx 'Failed to load the game' <<<"$out"; then
    [ "$status" -eq 1 ]
    check "a failed load ends with status 1" $?
  fi

  # Temporaries that killed saves left in the game's save area go once the
  # header has named it (before the window: this runs without a display).
  area="$HOME/.config/QuoxelDemo"  # the demo's project name
  mkdir -p "$area/slots"
  (exit 0) & ended=$!
  wait "$ended"
  stale=("$area/.save.dat.$ended-0.tmp" "$area/slots/.slot1.$ended-12.tmp")
  kept=("$area/.save.dat.$ended-0.tmp.bak" "$area/save.dat" "$area/.save.dat.$$-0.tmp" "$HOME/.config/.save.dat.$ended-0.tmp")
  for file in "${stale[@]}" "${kept[@]}"; do printf 'partial' >"$file"; done
  run_limited=1 run -headless
  gone=0; for file in "${stale[@]}"; do [ -e "$file" ] || gone=$((gone + 1)); done
  there=0; for file in "${kept[@]}"; do [ -e "$file" ] && there=$((there + 1)); done
  [ "$gone" -eq "${#stale[@]}" ] && [ "$there" -eq "${#kept[@]}" ] \
    && grep -qxF "Removed 2 temporary files that interrupted saves left in $area//" <<<"$out"
  check "stale temporaries removed at start, others kept ($gone gone, $there kept)" $?
  rm -rf "$work/bin/assets" "$HOME/.config"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
