#!/usr/bin/env bash
# The main job: sets everything up, then plays one session of the strategy on
# the simulated table and runs the estimates.  Options: see host/play.py --help.
# It runs in the caller's working folder, so --out and --table-settings are
# taken relative to it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$ROOT/scripts/setup.sh"
ORV_MODULE_DIR="$BUILD_DIR/modules" exec "$PYTHON" "$ROOT/host/play.py" "$@"
