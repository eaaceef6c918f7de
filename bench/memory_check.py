"""Memory check: a million calls of the strategy module's small functions
(successes and every kind of error) must leave resident memory flat.

Run: ORV_MODULE_DIR=build/modules python3 bench/memory_check.py [calls]
Exits non-zero when the resident set grew by more than the allowed slack.
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.environ.get("ORV_MODULE_DIR", os.path.join(ROOT, "build", "modules")), os.path.join(ROOT, "host")]

import Orv_Tandrel_Pim as m  # noqa: E402

SLACK_KB = 2048


def resident_kb():
    with open("/proc/self/statm") as f:
        pages = int(f.read().split()[1])
    return pages * os.sysconf("SC_PAGE_SIZE") // 1024


def one_round(i):
    x = i / 100.0
    m.round_to_previous_multiple_of_0_05(x)
    m.round_to_next_multiple_of_0_05(x)
    m.round_to_next_multiple_of_0_16(x)
    m.round_to_next_multiple_of_0_8(i)
    m.nearest_multiple_of_4(0.1, x)
    m.nearest_multiple_of_5(base_unit=1, value=i)
    m.process_pause_mins({"pause": i})
    for call in (
        lambda: m.nearest_multiple_of_4(0, x),
        lambda: m.nearest_multiple_of_5(1, value=2, bogus=3),
        lambda: m.round_to_next_multiple_of_0_05(float("nan")),
        lambda: m.round_to_next_multiple_of_0_4(number=x),
    ):
        try:
            call()
        except (TypeError, ValueError, ZeroDivisionError):
            pass


def main():
    calls = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    per_round = 11
    rounds = calls // per_round
    for i in range(rounds // 10):
        one_round(i)
    before = resident_kb()
    for i in range(rounds):
        one_round(i)
    after = resident_kb()
    grown = after - before
    print(f"{rounds * per_round} calls: resident {before} kB -> {after} kB ({grown:+d} kB)")
    if grown > SLACK_KB:
        print(f"resident memory grew by more than {SLACK_KB} kB", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
