#!/usr/bin/env bash
# The main job: sets everything up, then plays one session of the strategy on
# the simulated table and runs the estimates.  Options: see host/play.py --help.
# It runs in the caller's working folder, so --out and --table-settings are
# taken relative to it.  The set-up's own output goes to a log, shown only
# when the set-up fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
mkdir -p "$BUILD_DIR"
setup_log="$BUILD_DIR/setup.log"
echo "Setting up (packages, build; log: $setup_log) ..." >&2
if ! bash "$ROOT/scripts/setup.sh" >"$setup_log" 2>&1; then
    tail -n 40 "$setup_log" >&2
    echo "play.sh: error: the set-up failed; the whole log is $setup_log" >&2
    exit 1
fi
ORV_MODULE_DIR="$BUILD_DIR/modules" exec "$PYTHON" "$ROOT/host/play.py" "$@"
