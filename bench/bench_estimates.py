"""Benchmark of the estimates (a script, not a test).

Run (after building; the test helper module comes with the build):

    ORV_MODULE_DIR=build/modules python3 bench/bench_estimates.py [seed]

In one process, from one seed, for each argument set it times
Orv_Tandrel_Pim_Percentage against the pure-Python simulator of the test
suite (tests/reference_simulator.py: the same rules, written the
straightforward way), both started from the same generator state, and checks
that both give the same percentage and leave the generator in the same
state.  It prints the ratio, the nanoseconds per simulated spin, and next to
them the nanoseconds per draw of a C++ loop that only draws the same numbers
from the same state (test helper orv_test_native), with the scalar engine
and, where the processor runs AVX2, with the vector one.  The estimates draw
as ORV_DRAWS says (see the README); run it with ORV_DRAWS=scalar and
ORV_DRAWS=avx2 to compare the two.  Then, per set, one
Orv_Tandrel_Pim_Simulator call against one call of the pure-Python simulator
(the mean of many calls in a row, checked alike), and
Orv_Tandrel_Pim_Optimal_Base_Unit over six chip values, with a small
stand-in for the host's Rovanta, against the same search in pure Python.

Targets, each reported as met or missed (the ratios are for Python 3.11):
every float set's estimate at least 150x faster than pure Python and the int
set at least 65x; ns per spin on the long float sets at most 1.6x the ns per
draw of the scalar draw-only loop; one simulator call at least as fast as a
pure-Python one on every set (3.11 and 3.12); the search at least 170x
faster.  Exits non-zero when a result differs (never because of a missed
target; it only reports those).
"""
import contextlib
import io
import os
import random
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODULE_DIR = os.path.abspath(os.environ.get("ORV_MODULE_DIR", os.path.join(ROOT, "build", "modules")))
sys.path[:0] = [MODULE_DIR, os.path.join(os.path.dirname(MODULE_DIR), "test_modules"), os.path.join(ROOT, "host"),
                os.path.join(ROOT, "tests")]

import Orv_Tandrel_Pim as strategy  # noqa: E402
import orv_test_native  # noqa: E402
import reference_simulator  # noqa: E402
from reference_simulator import percentage as python_percentage  # noqa: E402

# (base_unit, initial_balance, goal, max_loss)
LONG_FLOAT_SETS = [(0.1, 100.0, 10.0, 50.0), (0.1, 100.0, 50.0, 50.0)]
FLOAT_SETS = [
    (0.1, 100.0, 10.0, 50.0),
    (0.5, 100.0, 10.0, 50.0),
    (1.0, 100.0, 10.0, 50.0),
    (0.1, 100.0, 50.0, 50.0),
    (0.5, 100.0, 50.0, 50.0),
]
INT_SETS = [(1, 100, 10, 50)]
CHIPS = [0.1, 0.2, 0.5, 1, 2, 5]


# The draw-only loop's engines: scalar, and AVX2 where the processor runs it.
VECTOR_PATHS = [False, True] if orv_test_native.avx2_supported() else [False]
REPEAT_NATIVE = 7
REPEAT_PYTHON = 3


def timed(fn, *args):
    start = time.perf_counter_ns()
    value = fn(*args)
    return value, time.perf_counter_ns() - start


def best(repeat, state, fn, *args):
    """Best time of `repeat` runs, each from the generator state `state`:
    (value, ns, generator state after)."""
    runs = []
    for _ in range(repeat):
        random.setstate(state)
        value, ns = timed(fn, *args)
        runs.append((ns, value, random.getstate()))
    assert all(value == runs[0][1] and after == runs[0][2] for _, value, after in runs)
    ns, value, after = min(runs, key=lambda run: run[0])
    return value, ns, after


FLOAT_RATIO, INT_RATIO, SPIN_PER_DRAW, SEARCH_RATIO = 150, 65, 1.6, 170
SINGLE_CALLS = 2000
missed = []


def verdict(met, what):
    if not met:
        missed.append(what)
    return "ok" if met else "MISSED"


def bench_set(args, target):
    """Runs one set from the generator's current state; leaves it advanced."""
    before = random.getstate()
    native, native_ns, after_native = best(REPEAT_NATIVE, before, strategy.Orv_Tandrel_Pim_Percentage,
                                           *args, None, True)
    python, python_ns, after_python = best(REPEAT_PYTHON, before, python_percentage, *args)
    random.setstate(after_native)

    spins = orv_test_native.draws_between(before[1], after_native[1], 10**10)
    same = native == python and after_native == after_python
    per_draw = {}
    for avx2 in VECTOR_PATHS:
        draw_runs = [orv_test_native.draw_only(before[1], spins, avx2) for _ in range(REPEAT_NATIVE)]
        same &= all(state == after_native[1] for _, state, _ in draw_runs)
        per_draw[avx2] = min(ns for _, _, ns in draw_runs) / spins
    ratio = python_ns / native_ns
    per_spin = native_ns / spins
    spin_per_draw = per_spin / per_draw[False]
    avx2_draw = f"{per_draw[True]:7.1f}" if True in per_draw else f"{'-':>7}"
    checks = [verdict(ratio >= target, f"{args}: ratio {ratio:.1f}x < {target}x")]
    if args in LONG_FLOAT_SETS:
        checks.append(verdict(spin_per_draw <= SPIN_PER_DRAW,
                              f"{args}: ns/spin {spin_per_draw:.2f}x the scalar ns/draw > {SPIN_PER_DRAW}x"))
    print(
        f"{str(args):28} {native:7.2f} {'same' if same else 'DIFFERENT':>9} "
        f"{python_ns / 1e6:9.1f} {native_ns / 1e6:8.2f} {ratio:7.1f}x (>= {target}x) "
        f"{spins:9d} {per_spin:7.1f} {per_draw[False]:7.1f} {spin_per_draw:5.2f}x {avx2_draw}  {' '.join(checks)}"
    )
    return same


def calls(simulator, args):
    return [simulator(*args) for _ in range(SINGLE_CALLS)]


def bench_single_call(args):
    """SINGLE_CALLS simulator calls in a row, of each, from the same state."""
    before = random.getstate()
    native, native_ns, after_native = best(REPEAT_NATIVE, before, calls, strategy.Orv_Tandrel_Pim_Simulator, args)
    python, python_ns, after_python = best(REPEAT_PYTHON, before, calls, reference_simulator.simulator, args)
    random.setstate(after_native)
    same = native == python and after_native == after_python
    native_us, python_us = native_ns / SINGLE_CALLS / 1e3, python_ns / SINGLE_CALLS / 1e3
    check = verdict(native_us <= python_us, f"{args}: one call {native_us:.2f} us > {python_us:.2f} us in Python")
    print(f"{str(args):28} {'same' if same else 'DIFFERENT':>9} {python_us:9.2f} {native_us:9.2f} "
          f"{python_us / native_us:7.1f}x  {check}")
    return same


class StandInRovanta:
    """Just the host operation the search calls."""

    def get_base_units(self, casino, table, currency):
        return list(CHIPS)


def bench_search():
    host = strategy.Rovanta
    strategy.Rovanta = StandInRovanta()
    money = (100.0, 10.0, 50.0)
    try:
        before = random.getstate()
        with contextlib.redirect_stdout(io.StringIO()):  # the search's own line, once per run
            found, ns, after = best(REPEAT_NATIVE, before, strategy.Orv_Tandrel_Pim_Optimal_Base_Unit,
                                    "Casino", "Table", "EUR", *money, None)
        python, python_ns, after_python = best(REPEAT_PYTHON, before, reference_simulator.optimal_base_unit, CHIPS,
                                               *money)
        random.setstate(after)
    finally:
        strategy.Rovanta = host
    same = found == python and after == after_python
    ratio = python_ns / ns
    check = verdict(ratio >= SEARCH_RATIO, f"search: ratio {ratio:.1f}x < {SEARCH_RATIO}x")
    print(f"Orv_Tandrel_Pim_Optimal_Base_Unit over {CHIPS} {money}: {'same' if same else 'DIFFERENT'}, "
          f"{python_ns / 1e6:.1f} ms in Python, {ns / 1e6:.2f} ms, {ratio:.1f}x (>= {SEARCH_RATIO}x) -> "
          f"chip {found[0]!r}, {found[1]}%  {check}")
    return same


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 20240611
    random.seed(seed)
    print(f"Python {sys.version.split()[0]}, seed {seed}, ORV_DRAWS={os.environ.get('ORV_DRAWS', '')!r}, "
          f"AVX2 {'available' if orv_test_native.avx2_supported() else 'not available'}")
    print(f"{'set':28} {'percent':>7} {'check':>9} {'python ms':>9} {'native ms':>8} {'ratio':>8} "
          f"{'':10} {'spins':>9} {'ns/spin':>7} {'ns/draw':>7} {'spin/draw':>9} {'avx2 ns/draw':>12}")
    ok = True
    for args in FLOAT_SETS:
        ok &= bench_set(args, FLOAT_RATIO)
    for args in INT_SETS:
        ok &= bench_set(args, INT_RATIO)
    print(f"\none simulator call, mean of {SINGLE_CALLS} in a row:")
    print(f"{'set':28} {'check':>9} {'python us':>9} {'native us':>9} {'ratio':>8}")
    for args in FLOAT_SETS + INT_SETS:
        ok &= bench_single_call(args)
    print()
    ok &= bench_search()
    print("targets: " + ("all met" if not missed else "missed: " + "; ".join(missed)))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
