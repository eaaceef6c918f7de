"""Reference-count check: no function of either module may keep or drop a
reference to what it is given or to the objects every call shares.

For every function (see workload.py: successes, errors, whole sessions of
every variant with the stand-in host, estimates, the installer's edits) it
makes n rounds, reads sys.getrefcount of every argument object and of the
shared objects (None, True, small ints, the result strings, the standard
random generator, the kept builtins, the module functions), and reads them
again after 2n and 3n rounds, each time with the interpreter's type attribute
cache emptied first.  A reference leaked once per call shows as a
growth of n in each stretch, one released once too often as a fall of n in
each: either fails the check.

Run: ORV_MODULE_DIR=build/modules python3 bench/refcount_check.py [scale]
Exits non-zero when any count moved, naming the function and the objects.
"""
import gc
import os
from array import array
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from workload import Workload  # noqa: E402

# Rounds n per function; cheap functions get more.
ROUNDS = {
    "read_data_from_file": 200,
    "Orv_Tandrel_Pim_Strategy": 4,
    "Orv_Tandrel_Pim_Simulator": 100,
    "Orv_Tandrel_Pim_Percentage": 20,
    "Orv_Tandrel_Pim_Optimal_Base_Unit": 10,
    "add_code_after_line": 100,
    "add_code_after_two_lines": 100,
    "add_code_after_three_lines": 100,
    "delete_blocks_from_html_file": 100,
    "delete_blocks_from_js_file": 100,
}
DEFAULT_ROUNDS = 1000
WARM_UP = 3  # rounds of warm-up per round measured


def counts(objects):
    """The counts, held in an array: a list would hold small ints and so
    move their counts."""
    gc.collect()
    # Every empty slot of the interpreter's type attribute cache holds a
    # reference to None (a filled one, to the attribute's name), so each
    # lookup that fills an empty slot lets go of one to None: its count falls
    # for as long as the calls keep finding new (type, name) pairs.  Emptied
    # before each reading, the cache holds the same references at every
    # reading, however many slots the calls in between filled.
    sys._clear_type_cache()
    return array("q", (sys.getrefcount(o) for o in objects))


def moved(one_round, rounds, objects):
    """(object, counts after n, 2n and 3n rounds) of every object whose count
    moved by a whole reference per call, the same way, in both stretches of n
    rounds.  A reference kept or dropped once per call moves a count by n or
    more in each stretch; something the interpreter or the host fills once (a
    lazily made object, a table that grows) moves it in one stretch, or by
    less than a reference a call, and is no fault of the function."""
    marks = []
    for _ in range(3):
        for _ in range(rounds):
            one_round()
        marks.append(counts(objects))
    changes = []
    for o, a, b, c in zip(objects, *marks):
        grew = b - a >= rounds and c - b >= rounds
        fell = a - b >= rounds and b - c >= rounds
        if grew or fell:
            changes.append((o, a, b, c))
    return changes


def main():
    scale = float(sys.argv[1]) if len(sys.argv) > 1 else 1.0
    failed = []
    with tempfile.TemporaryDirectory() as folder:
        work = Workload(folder)
        objects = work.arguments + work.shared
        rounds_of = {name: max(1, int(ROUNDS.get(name, DEFAULT_ROUNDS) * scale)) for name in work.entries}
        # A warm-up of everything first: the interpreter's own caches (of the
        # stand-in host's Python code among them) fill and settle.
        for name, one_round in work.entries.items():
            for _ in range(WARM_UP * rounds_of[name]):
                one_round()
        print(f"{len(objects)} objects watched")
        for name, one_round in work.entries.items():
            rounds = rounds_of[name]
            changes = moved(one_round, rounds, objects)
            print(f"{name:>36}: {rounds:>5}, {2 * rounds:>5} and {3 * rounds:>5} rounds: "
                  + ("counts flat" if not changes else f"{len(changes)} counts moved"))
            for o, a, b, c in changes:
                print(f"{'':>38}{type(o).__name__} {o!r:.60}: {a} -> {b} -> {c}")
            if changes:
                failed.append(name)
    if failed:
        print(f"reference counts moved: {', '.join(failed)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
