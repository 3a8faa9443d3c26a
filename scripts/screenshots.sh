#!/usr/bin/env bash
# Draws the README's screenshots again with `carsim shot` (no display
# needed): docs/screenshots/{menu,driving,garage}.png from the scripts in
# scripts/screenshots/, each played headless on a fresh store first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mkdir -p "$root/docs/screenshots"
for shot in menu driving garage; do
  "$root/scripts/run" --prefs :memory: shot --script "$root/scripts/screenshots/$shot.txt" \
    --out "$root/docs/screenshots/$shot.png"
done
