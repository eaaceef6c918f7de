"""Memory check: many calls of every function of both modules (successes and
every kind of error, whole sessions of every variant, estimates, the
installer's edits) must leave resident memory flat.

Run: ORV_MODULE_DIR=build/modules python3 bench/memory_check.py [scale]
Each function's rounds are measured on their own, after a tenth of them as a
warm-up; `scale` (default 1.0) multiplies the number of rounds.  Exits
non-zero when the resident set grew by more than the allowed slack for any
function.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from workload import Workload  # noqa: E402

SLACK_KB = 2048

# Rounds per function: about a million calls of the small helpers in all,
# a few hundred sessions, thousands of simulated sessions and file edits.
ROUNDS = {
    "nearest_multiple_of_4": 60_000,
    "nearest_multiple_of_5": 60_000,
    "read_data_from_file": 5_000,
    "process_pause_mins": 100_000,
    "Orv_Tandrel_Pim_Strategy": 40,
    "Orv_Tandrel_Pim_Simulator": 5_000,
    "Orv_Tandrel_Pim_Percentage": 400,
    "Orv_Tandrel_Pim_Optimal_Base_Unit": 150,
    "add_code_after_line": 2_000,
    "add_code_after_two_lines": 2_000,
    "add_code_after_three_lines": 2_000,
    "delete_blocks_from_html_file": 2_000,
    "delete_blocks_from_js_file": 2_000,
}
ROUNDING_ROUNDS = 25_000


def resident_kb():
    with open("/proc/self/statm") as f:
        pages = int(f.read().split()[1])
    return pages * os.sysconf("SC_PAGE_SIZE") // 1024


def measure(one_round, rounds):
    for _ in range(max(1, rounds // 10)):
        one_round()
    before = resident_kb()
    for _ in range(rounds):
        one_round()
    return before, resident_kb()


def main():
    scale = float(sys.argv[1]) if len(sys.argv) > 1 else 1.0
    failed = []
    with tempfile.TemporaryDirectory() as folder:
        work = Workload(folder)
        for name, one_round in work.entries.items():
            rounds = max(1, int(ROUNDS.get(name, ROUNDING_ROUNDS) * scale))
            before, after = measure(one_round, rounds)
            grown = after - before
            print(f"{name:>36}: {rounds:>7} rounds, resident {before} kB -> {after} kB ({grown:+d} kB)")
            if grown > SLACK_KB:
                failed.append(name)
    if failed:
        print(f"resident memory grew by more than {SLACK_KB} kB: {', '.join(failed)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
