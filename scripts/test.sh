#!/usr/bin/env bash
# Sets everything up, then runs the whole suite against each build: Debian's
# python3 and, when present, Python 3.12 (the host's version).  Extra
# arguments go to pytest.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"
bash scripts/setup.sh || exit 1

status=0
echo "== layering"
"$PYTHON" scripts/check_layers.py || status=1
echo "== tests: $("$PYTHON" --version)"
ORV_MODULE_DIR="$BUILD_DIR/modules" "$PYTHON" -m pytest -q tests "$@" || status=1
if python312="$(find_python312)" && [ -d "$BUILD_DIR_312/modules" ]; then
    echo "== tests: $("$python312" --version)"
    # Debian's pytest and hypothesis are pure Python and run under 3.12 too.
    PYTHONPATH=/usr/lib/python3/dist-packages ORV_MODULE_DIR="$BUILD_DIR_312/modules" \
        "$python312" -m pytest -q -p no:cacheprovider -W "ignore::DeprecationWarning:_pytest.assertion.rewrite" tests "$@" || status=1
fi
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer: ctest -C $SANITIZE_CONFIG"
# Warnings are errors here, so that none creeps in.
if cmake -S . -B "$BUILD_DIR_SANITIZE" -G "Ninja Multi-Config" -DORV_PYTHON="$PYTHON" -DORV_SANITIZE=ON \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >&2 &&
   cmake --build "$BUILD_DIR_SANITIZE" --config "$SANITIZE_CONFIG" -j"$(nproc 2>/dev/null || echo 2)" >&2; then
    ctest --test-dir "$BUILD_DIR_SANITIZE" -C "$SANITIZE_CONFIG" --output-on-failure || status=1
else
    status=1
fi
echo "== memory check"
ORV_MODULE_DIR="$BUILD_DIR/modules" "$PYTHON" bench/memory_check.py || status=1
echo "== reference-count check"
ORV_MODULE_DIR="$BUILD_DIR/modules" "$PYTHON" bench/refcount_check.py || status=1
exit $status
