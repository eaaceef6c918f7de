"""Shared test set-up: where the built modules and the stand-in host live.

The suite runs against the extension modules of one build folder, named by
ORV_MODULE_DIR (default: build/modules of this checkout).  The stand-in host
modules (Rovanta, Live_Graph, pyautogui) come from host/; the recording host
(recording_host.py) and the other shared fixtures live beside the tests.
"""
import os
import signal
import subprocess
import sys
import textwrap

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODULE_DIR = os.path.abspath(os.environ.get("ORV_MODULE_DIR", os.path.join(ROOT, "build", "modules")))
HOST_DIR = os.path.join(ROOT, "host")
FIXTURES = os.path.join(ROOT, "tests", "fixtures")

for path in (HOST_DIR, MODULE_DIR):
    if path not in sys.path:
        sys.path.insert(0, path)

# The shared fixtures: make_host (recording host), installer, isolated (estimates).
pytest_plugins = ["recording_host", "installer_support", "estimates_support"]


@pytest.fixture(scope="session")
def strategy():
    """The strategy module, imported once for the whole session."""
    import Orv_Tandrel_Pim

    return Orv_Tandrel_Pim


@pytest.fixture
def ctrl_c():
    """Ctrl-C (SIGINT) raises KeyboardInterrupt for the test's duration, and a
    child started meanwhile has it at its default, even where the suite was
    started with it ignored (a script's `&`, nohup); the handler found is put
    back afterwards."""
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    if previous is not None:
        signal.signal(signal.SIGINT, previous)


def run_python(code, *, path=(), env=None, cwd=None, check=True):
    """Runs `code` in a fresh interpreter (the one running the tests).

    `path` goes in front of sys.path; the module folder and the stand-in host
    follow it, so a test can shadow a host module with one of its own.  Returns the completed
    process (stdout and stderr as text).
    """
    full_env = dict(os.environ)
    full_env["PYTHONPATH"] = os.pathsep.join(
        [*path, MODULE_DIR, HOST_DIR, *(p for p in full_env.get("PYTHONPATH", "").split(os.pathsep) if p)]
    )
    if env:
        full_env.update(env)
    proc = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True,
        text=True,
        env=full_env,
        cwd=cwd,
        timeout=120,
    )
    if check and proc.returncode != 0:
        raise AssertionError(f"child failed ({proc.returncode}):\n{proc.stdout}\n{proc.stderr}")
    return proc


def write_module(folder, name, source=""):
    """Writes a one-file Python module `name` into `folder` (a test's tmp_path)."""
    path = os.path.join(str(folder), name + ".py")
    with open(path, "w") as f:
        f.write(textwrap.dedent(source))
    return path
