#!/usr/bin/env bash
# The main job: sets everything up, then plays one session of the strategy on
# the simulated table and runs the estimates.  Options: see host/play.py --help.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"
bash scripts/setup.sh
ORV_MODULE_DIR="$BUILD_DIR/modules" exec "$PYTHON" host/play.py "$@"
