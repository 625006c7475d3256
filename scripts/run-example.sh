#!/usr/bin/env bash
# Runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "no program is built yet"
