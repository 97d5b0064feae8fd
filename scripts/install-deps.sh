#!/bin/bash
# Installs the Debian packages listed in packages.txt that are not installed yet.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# The flex panel tests' outside oracle: npm's yoga-layout at one pinned
# version, under the tests (never committed, linked or bundled).
oracle="$here/../tests/flexpanel/oracle"
if ! grep -qs '"version": "3.2.1"' "$oracle/node_modules/yoga-layout/package.json"; then
  if command -v npm > /dev/null; then
    mkdir -p "$oracle"
    npm install --no-save --no-audit --no-fund --prefix "$oracle" yoga-layout@3.2.1 > /dev/null
  else
    echo "npm not found: the flex panel oracle (yoga-layout 3.2.1) is not installed" >&2
  fi
fi

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done < "$here/packages.txt"
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
