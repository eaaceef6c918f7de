# Shared settings of the set-up, test and main-job scripts (sourced).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Debian's interpreter: the default build and the one the tests run under.
PYTHON=/usr/bin/python3
BUILD_DIR="$ROOT/build"
BUILD_DIR_312="$ROOT/build-py312"
# The suite once more, under AddressSanitizer and UndefinedBehaviorSanitizer,
# from a build with a multi-config generator (as the host's Windows build uses).
BUILD_DIR_SANITIZE="$ROOT/build-sanitize"
SANITIZE_CONFIG=RelWithDebInfo

# The host embeds Python 3.12: find one that has its C headers, if any.
find_python312() {
    local candidate
    for candidate in "$(command -v python3.12 2>/dev/null)" "$HOME"/.pyenv/versions/3.12*/bin/python3.12 \
        /root/.pyenv/versions/3.12*/bin/python3.12 /usr/local/bin/python3.12; do
        [ -x "$candidate" ] || continue
        if "$candidate" -c 'import os, sys, sysconfig; sys.exit(not os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")))' 2>/dev/null; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}
