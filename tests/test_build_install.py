"""`cmake --install` of the build the suite runs against puts both modules and
their stubs, as built, into the chosen prefix."""
import filecmp
import os
import re
import subprocess

import pytest

from conftest import MODULE_DIR

BUILD_DIR = os.path.dirname(MODULE_DIR)
CACHE = os.path.join(BUILD_DIR, "CMakeCache.txt")


def cache_entry(name):
    with open(CACHE) as f:
        match = re.search(rf"^{name}:[A-Z]+=(.*)$", f.read(), re.MULTILINE)
    return match.group(1) if match else ""


@pytest.fixture(scope="module")
def install_command():
    if not os.path.exists(CACHE):
        pytest.skip(f"{MODULE_DIR} is not a CMake build's module folder")
    # ctest names the configuration it tests; a single-config build has one.
    config = os.environ.get("ORV_BUILD_CONFIG") or cache_entry("CMAKE_BUILD_TYPE")
    if not config:
        pytest.skip("multi-config build run outside ctest: no configuration to install")
    return [cache_entry("CMAKE_COMMAND"), "--install", BUILD_DIR, "--config", config]


def test_install_puts_modules_and_stubs_in_the_prefix(install_command, tmp_path):
    subprocess.run([*install_command, "--prefix", str(tmp_path)], check=True, capture_output=True, text=True)
    built = sorted(name for name in os.listdir(MODULE_DIR) if name.endswith((".so", ".pyd", ".pyi")))
    assert len(built) == 4
    assert sorted(os.listdir(tmp_path)) == built
    for name in built:
        assert filecmp.cmp(os.path.join(MODULE_DIR, name), os.path.join(tmp_path, name), shallow=False), name
