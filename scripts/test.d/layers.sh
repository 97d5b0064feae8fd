#!/bin/bash
# Holds every include of the runner's sources to the layer map
# (scripts/layers.txt); needs no build.
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 scripts/check-layers.py
