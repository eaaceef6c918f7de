"""Helpers for the tests of the simulator and the estimates.

- ScriptedRandom stands in for the module global `random`: its choice()
  returns scripted results and logs every fetch of `choice` and every call.
- state_drawing(results) is a state of the standard generator from which
  random.choice(range(37)) returns exactly `results` (then 0s): the native
  draws and the interpreter's draws can be scripted alike.  block_state()
  scripts the top six bits of a whole block, rejected draws included.
- native() is the test-only helper module built next to the modules
  (<build>/test_modules/orv_test_native).
- isolated (autouse where imported): each test leaves the generator's state
  and the strategy module's namespace, order included, as it found them.
"""
import contextlib
import os
import random
import signal
import subprocess
import sys
import types

import pytest

from conftest import MODULE_DIR

TEST_MODULE_DIR = os.path.join(os.path.dirname(MODULE_DIR), "test_modules")
TESTS_DIR = os.path.dirname(os.path.abspath(__file__))

WORDS = 624


def native():
    if TEST_MODULE_DIR not in sys.path:
        sys.path.insert(0, TEST_MODULE_DIR)
    import orv_test_native

    return orv_test_native


@pytest.fixture
def isolated(strategy):
    state = random.getstate()
    namespace = dict(vars(strategy))
    yield
    vars(strategy).clear()
    vars(strategy).update(namespace)
    random.setstate(state)


class ScriptedRandom:
    """A `random` whose choice() returns `results` in order."""

    def __init__(self, results):
        self.results = list(results)
        self.log = []

    def __getattr__(self, name):
        if name != "choice":
            raise AttributeError(name)
        self.log.append("fetch choice")
        return self._choice

    def _choice(self, seq):
        self.log.append(("call", type(seq), seq))
        if not self.results:
            raise AssertionError("a draw beyond the script")
        return self.results.pop(0)

    def expected_log(self, draws):
        return ["fetch choice", ("call", range, range(37))] * draws


def generic_random():
    """A `random` that is not the standard module but draws from its generator:
    it sends the simulator down the interpreter's path with the same draws."""
    return types.SimpleNamespace(choice=random.choice)


def _untemper(y):
    y ^= y >> 18
    y ^= (y << 15) & 0xEFC60000
    x = y
    for _ in range(5):
        x = y ^ ((x << 7) & 0x9D2C5680 & 0xFFFFFFFF)
    x &= 0xFFFFFFFF
    z = x
    for _ in range(3):
        z = x ^ (z >> 11)
    return z & 0xFFFFFFFF


def block_state(tops, index=0):
    """A random.getstate() value whose block words give the six top bits
    `tops` (0 to 63) once tempered, then 0s; the next word is words[index]."""
    assert len(tops) <= WORDS and all(0 <= t < 64 for t in tops) and 0 <= index <= WORDS
    words = [_untemper(t << 26) for t in tops] + [0] * (WORDS - len(tops))
    return (3, tuple(words) + (index,), None)


def state_drawing(results):
    """A random.getstate() value whose next draws of choice(range(37)) are `results`."""
    assert len(results) < WORDS and all(0 <= r < 37 for r in results)
    return block_state(results)


def draws_made():
    """Draws since state_drawing() (one word each while below 624)."""
    return random.getstate()[1][-1]


@contextlib.contextmanager
def interrupt_after(seconds, signum=signal.SIGINT):
    """Sends this process a real signal after `seconds` (Ctrl-C by default),
    from another process: a thread could not run while a native loop holds
    the interpreter's lock.  On leaving, a signal not yet sent never is."""
    code = f"import os, time; time.sleep({seconds}); os.kill({os.getpid()}, {int(signum)})"
    sender = subprocess.Popen([sys.executable, "-c", code])
    try:
        yield sender
    finally:
        sender.kill()
        sender.wait()
