#!/bin/bash
# A game written for other platforms: every one of their built-ins called
# once, its printed value and lines compared with the table placeholders.py
# writes from the platforms' name lists.
# usage: placeholders_test.sh GAMEBUILD RUNNER
set -uo pipefail
work="$(mktemp -d /tmp/quoxel-placeholders.XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$(dirname "$0")/placeholders.py" "$work/placeholders.game" "$work/placeholders.expected" || exit 1
bash "$(dirname "$0")/../run_case.sh" "$1" "$2" "$work/placeholders.game" "$work/placeholders.expected"
