#!/usr/bin/env python3
"""The main job: plays one live session of the strategy on the simulated table,
then runs the probability estimate and the base-unit search.

It does what the host does: writes the front end's settings file (or passes
the settings list itself with --settings-list), calls
Orv_Tandrel_Pim_Strategy, and shows what the session handed over (the
session record, the saved balances, the report e-mail, the balance PNG) and
why the session ended.  Unless --real-time is given, the strategy's `time` is
a virtual clock shared with the table, so the run is fast but the session's
own durations are those of a real table; with --real-time every round and
every pause is reported as it happens.

Everything the command line asks for is checked before anything is written:
the variant and mode are the system's own names (the mode is spelled
"Agressive"), money values are finite and above 0, and a base unit that is not
one of the table's chips is played with a warning (refused with --strict).
The output folder (--out, else $ORV_OUTPUT_DIR, else ./out, relative to the
caller's working folder) keeps other files, but the files a run writes there
are removed first, so what is listed afterwards is this run's.

The built modules are taken from ORV_MODULE_DIR (default: build/modules of
this checkout).  Exit status: 0 when everything ran; 2 for a wrong command
line (an option's value, a --table-settings file that is missing or wrong, an
output folder that cannot be written), and also when a function of the
strategy module is not built yet; 1 when the run failed (modules missing or
built for another interpreter, the session or an estimate failing); 130 after
Ctrl-C.  Ordinary errors are one line on stderr; a traceback means a fault of
the program.
"""
import argparse
import importlib.machinery
import math
import os
import random
import sys
import time
import traceback

HOST_DIR = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HOST_DIR)
PROG = "play.py"

RUN_FAILED = 1
USAGE = 2
NOT_BUILT = 2
INTERRUPTED = 130

VARIANTS = ("Orv Tandrel Pim 1A", "Orv Tandrel Pim 1B", "Orv Tandrel Pim F.T.W.",
            "Orv Dacro Tandrel Pim 1A", "Orv Dacro Tandrel Pim 1B", "Orv Dacro Tandrel Pim F.T.W.")
MODES = ("Agressive", "Conservative")
# The ladder that the strategy's simulator plays, whatever variant was played live.
ESTIMATED_LADDER = ("Orv Tandrel Pim 1A", "Agressive")
SIMULATED_SESSIONS = 10000


class Refusal(Exception):
    """An ordinary error: told in one line, the run ends with `status`."""

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status


class OneLineParser(argparse.ArgumentParser):
    """Tells a wrong command line in one line (the usage is in --help)."""

    def error(self, message):
        self.exit(USAGE, f"{self.prog}: error: {message} (see --help)\n")


def rounds(n):
    return f"{n} round" if n == 1 else f"{n} rounds"


def money(text):
    """An amount of money: a finite number above 0."""
    value = float(text)
    if not (math.isfinite(value) and value > 0):
        raise argparse.ArgumentTypeError(f"must be a finite number above 0, not {text!r}")
    return value


def count(text):
    """A whole number, 0 or more."""
    value = int(text)
    if value < 0:
        raise argparse.ArgumentTypeError(f"must be 0 or more, not {text!r}")
    return value


money.__name__ = "amount"  # argparse names the type in its message on a non-number
count.__name__ = "whole number"


def parse_args(argv):
    p = OneLineParser(prog=PROG, description="Play one session of Orv Tandrel Pim on the simulated table.")
    p.add_argument("--variant", default="Orv Tandrel Pim 1A", choices=VARIANTS)
    p.add_argument("--mode", default="Agressive", choices=MODES,
                   help="the ladder's mode, spelled as the system spells it (the Dacro variants have one ladder)")
    p.add_argument("--base-unit", type=money, default=0.1, help="value of one betting unit; best a chip of the table")
    p.add_argument("--strict", action="store_true", help="refuse a base unit that is not one of the table's chips")
    p.add_argument("--balance", type=money, default=100.0, help="starting balance")
    p.add_argument("--goal", type=money, default=10.0, help="profit target")
    p.add_argument("--stop-loss", type=money, default=50.0, help="maximum loss, at most the balance")
    p.add_argument("--seed", type=int, default=7, help="seed of the table and of the estimates")
    p.add_argument("--live-stats", action=argparse.BooleanOptionalAction, default=True,
                   help="show the live graph (written as a PNG when the session ends)")
    p.add_argument("--out", default=None,
                   help="output folder, relative to the working folder (default: $ORV_OUTPUT_DIR or ./out)")
    p.add_argument("--pause", type=count, default=0, help="pause after this many losses (0: never)")
    p.add_argument("--mins", type=count, default=0, help="length of a pause in minutes")
    p.add_argument("--real-time", action="store_true",
                   help="really sleep, and let the table's rounds take real time too (default: virtual clock); "
                        "reports every round and pause")
    p.add_argument("--settings-list", action="store_true",
                   help="pass [pause, mins, mode, variant] to the strategy instead of writing the settings file")
    p.add_argument("--no-estimates", action="store_true", help="skip the probability and base-unit estimates")
    p.add_argument("--table-settings", default=None, help="JSON file of table settings (chips, max_bets, ...)")
    p.add_argument("--casino", default="Demo Casino")
    p.add_argument("--table", default="Auto Roulette")
    p.add_argument("--currency", default="USD")
    p.add_argument("--to", dest="to_addr", default="player@example.com", help="report e-mail recipient")
    p.add_argument("--host-version", default="1.0", help="the host's version argument, passed through")
    args = p.parse_args(argv)
    if args.stop_loss > args.balance:
        p.error(f"argument --stop-loss: {args.stop_loss} is above the balance {args.balance}")
    return args


def module_folder():
    module_dir = os.path.abspath(os.environ.get("ORV_MODULE_DIR") or os.path.join(ROOT, "build", "modules"))
    if not os.path.isdir(module_dir):
        raise Refusal(f"no built modules in {module_dir}: build them first "
                      "(cmake -S . -B build && cmake --build build) or set ORV_MODULE_DIR", RUN_FAILED)
    return module_dir


def put_on_path(*folders):
    for folder in folders:
        if folder not in sys.path:
            sys.path.insert(0, folder)


def import_strategy(module_dir):
    """The strategy module, or a Refusal that says why it cannot be loaded."""
    try:
        import Orv_Tandrel_Pim
    except ImportError as e:
        raise Refusal(why_not_loaded(module_dir, e), RUN_FAILED) from e
    return Orv_Tandrel_Pim


def why_not_loaded(module_dir, error):
    stem = "Orv_Tandrel_Pim"
    builds = sorted(name for name in os.listdir(module_dir)
                    if name.startswith(stem + ".") and name.endswith((".so", ".pyd")))
    suffixes = importlib.machinery.EXTENSION_SUFFIXES
    if builds and not any(name[len(stem):] in suffixes for name in builds):
        return (f"the strategy module in {module_dir} is built for another interpreter ({', '.join(builds)}); "
                f"this is Python {sys.version.split()[0]}, which loads {suffixes[0]}: build for it with "
                f"-DORV_PYTHON={sys.executable} or set ORV_MODULE_DIR")
    if not builds and not os.path.exists(os.path.join(module_dir, "Orv_Tandrel_Pim.py")):
        return f"no strategy module in {module_dir}: build it first or set ORV_MODULE_DIR"
    lines = [line for line in str(error).splitlines() if line.strip()]
    return f"the strategy module in {module_dir} cannot be loaded: {lines[0] if lines else type(error).__name__}"


def open_table(args, clock, out):
    import simtable

    try:
        return simtable.SimTable(args.seed, settings=args.table_settings, clock=clock, out_dir=out)
    except OSError as e:
        raise Refusal(f"argument --table-settings: cannot read {args.table_settings}: {e.strerror}", USAGE) from e
    except ValueError as e:
        raise Refusal(f"argument --table-settings: {args.table_settings}: {e}", USAGE) from e


def check_base_unit(args, table):
    """A base unit that is no chip of the table: a warning, or with --strict a refusal."""
    if args.base_unit in table.chips:
        return
    chips = ", ".join(str(chip) for chip in table.chips)
    if args.strict:
        raise Refusal(f"argument --base-unit: {args.base_unit} is not one of the table's chips ({chips})", USAGE)
    print(f"{PROG}: warning: base unit {args.base_unit} is not one of the table's chips ({chips}): the table may "
          "not lay its stakes exactly, so the session's balance may not match the table's count "
          "(--strict refuses it)", file=sys.stderr)


def prepare_output():
    import Live_Graph
    import frontend
    import outdir
    import simtable

    owned = (*simtable.OUTPUT_FILES, *Live_Graph.OUTPUT_FILES, frontend.settings_path("appdata"))
    try:
        outdir.prepare(owned)
    except outdir.FolderError as e:
        raise Refusal(f"{e} (choose another with --out)", USAGE) from e


def call(missing, name, fn, *args):
    """Calls a strategy function; a function not built yet is noted in `missing`."""
    try:
        return True, fn(*args)
    except NotImplementedError as e:
        print(f"{name} is not built yet ({e})")
        missing.append(name)
        return False, None


def main(argv=None):
    try:
        return run(parse_args(sys.argv[1:] if argv is None else argv))
    except Refusal as e:
        print(f"{PROG}: error: {e}", file=sys.stderr)
        return e.status
    except KeyboardInterrupt:
        print("Stopped (interrupted).", file=sys.stderr)
        return INTERRUPTED


def run(args):
    module_dir = module_folder()
    put_on_path(HOST_DIR, module_dir)
    import Live_Graph
    import Rovanta
    import outcome
    import outdir
    from virtual_time import VirtualClock

    outdir.OUTPUT_DIR = os.path.abspath(args.out) if args.out else None
    out = outdir.folder()
    clock = time if args.real_time else VirtualClock(start=time.time())
    table = open_table(args, clock, out)
    check_base_unit(args, table)
    strategy = import_strategy(module_dir)
    prepare_output()

    Rovanta.use(table)
    Live_Graph.limits = outcome.Limits.of(args.balance, args.goal, args.stop_loss, table.maxima)
    Live_Graph.last_graph = None
    if args.real_time:
        table.progress = Live_Graph.progress = lambda line: print(line, flush=True)
    else:
        strategy.time = clock

    missing = []
    status = play_session(args, strategy, table, clock, out, missing)
    if status is not None:
        return status
    if not args.no_estimates:
        status = run_estimates(args, strategy, table, missing)
        if status is not None:
            return status
    if missing:
        print(f"Not built yet: {', '.join(missing)}")
        return NOT_BUILT
    return 0


def settings_argument(args, out):
    """What the session gets as `number`: the settings list, or 0 after the
    settings file has been written."""
    import frontend

    if args.settings_list:
        number = [args.pause, args.mins, args.mode, args.variant]
        print(f"Settings passed as {number}")
        return number
    appdata = os.path.join(out, "appdata")
    os.environ["APPDATA"] = appdata
    path = frontend.write_form_data(appdata, frontend.form_fields(args.variant, args.mode, args.pause, args.mins))
    print(f"Settings file written: {path}")
    return 0


def announce(args, table):
    mode = args.mode if "Dacro" not in args.variant else "one ladder, no mode"
    print(f"Playing {args.variant} ({mode}) at {args.casino} / {args.table}: base unit {args.base_unit}, "
          f"balance {args.balance}, goal {args.goal}, stop loss {args.stop_loss}, seed {args.seed}", flush=True)
    if args.pause and not args.live_stats:
        print("Without the live graph a pause takes no time (the strategy counts it down on the graph).")
    if args.real_time:
        config = table.config
        print(f"Real time: a round of the table takes about {config['window_seconds'] + config['spin_seconds']:g} s; "
              "each round and each pause is reported.", flush=True)


def play_session(args, strategy, table, clock, out, missing):
    """Plays the session and reports it; returns an exit status when the run
    ends here, else None."""
    import Live_Graph
    import simtable

    number = settings_argument(args, out)
    announce(args, table)
    started = clock.time()
    log = table.file_path(simtable.LOG_NAME)
    try:
        played, _ = call(missing, "Orv_Tandrel_Pim_Strategy", strategy.Orv_Tandrel_Pim_Strategy,
                         args.casino, args.table, args.currency, args.base_unit, args.balance, args.goal,
                         args.stop_loss, number, args.to_addr, args.host_version, args.live_stats)
    except KeyboardInterrupt:
        print(f"Session stopped after {rounds(table.rounds_played)} (interrupted); the table log is {log}",
              file=sys.stderr)
        return INTERRUPTED
    except simtable.TableClosed as e:
        raise Refusal(f"{e} before the session ended; the table log is {log}", RUN_FAILED) from e
    except Exception:
        traceback.print_exc()
        print(f"The session failed after {rounds(table.rounds_played)}; the table log is {log}")
        return RUN_FAILED
    finally:
        table.close()
    if played:
        report_session(table, clock.time() - started, Live_Graph.last_graph if args.live_stats else None)
    return None


def final_balance(table, graph):
    """The session's final balance: from its record, else from the graph."""
    if table.records and len(table.records[-1]) > 6 and isinstance(table.records[-1][6], (int, float)):
        return table.records[-1][6]
    if graph is not None and graph.balances:
        return graph.balances[-1]
    return None


def report_session(table, seconds, graph):
    import Live_Graph
    import outcome
    import outdir
    import simtable

    limits = Live_Graph.limits
    print(f"Session over after {rounds(table.rounds_played)} of the table, "
          f"{simtable.format_time(seconds)} of table time.")
    balance = final_balance(table, graph)
    if balance is not None:
        stake = graph.bet if graph is not None else None
        reason = outcome.end_reason(limits, balance, stake)
        print(f"Why it ended: {outcome.describe(reason, limits, balance, stake)}.")
    if table.records:
        record = table.records[-1]
        print(f"Session record handed to save_data: {record}")
        fields = ("date", "casino", "variant", "base unit", "initial balance", "goal", "balance", "result", "time")
        for name, value in zip(fields, record):
            print(f"  {name:>15}: {value}")
    else:
        print("No session record was saved.")
    if balance is not None:
        change = round(balance - limits.initial_balance, 2)
        table_net = (table.returned_cents - table.staked_cents) / 100
        print(f"Balance {balance} (change {change:+.2f}); the table's own count: "
              f"staked {table.staked_cents / 100:.2f}, returned {table.returned_cents / 100:.2f}, net {table_net:+.2f}")
        if round(change - table_net, 2):
            print(f"  the session's balance is {round(change - table_net, 2):+.2f} off the table's count: the "
                  "strategy keeps its own count and never reads what the table placed or paid")
    print("Files of this run:")
    for name in simtable.OUTPUT_FILES:
        path = table.file_path(name)
        if os.path.exists(path):
            print(f"  {name:>20}: {path}")
    if graph is not None:
        if graph.png_path:
            print(f"  {'balance graph':>20}: {graph.png_path}")
        elif graph.png_error:
            print(f"  no balance graph PNG ({graph.png_error}); the curve is in {outdir.path(Live_Graph.JSON_NAME)}")
        else:
            print("  the live graph was not run, so no PNG was written")


def margin(percentage):
    """The 95% margin, in percentage points, of a share of SIMULATED_SESSIONS sessions."""
    share = min(max(percentage / 100, 0.0), 1.0)
    return 196 * math.sqrt(share * (1 - share) / SIMULATED_SESSIONS)


def run_estimates(args, strategy, table, missing):
    """Runs and prints the estimates; returns an exit status when the run ends
    here, else None."""
    ladder = " ".join(f'"{name}"' for name in ESTIMATED_LADDER)
    played = (args.variant, args.mode if "Dacro" not in args.variant else "Agressive")
    other = "" if played == ESTIMATED_LADDER else " (the simulator plays that ladder only, not the one played above)"
    random.seed(args.seed)
    print(f"Estimates of the {ladder} ladder{other}, each a share of {SIMULATED_SESSIONS} simulated sessions "
          "with its 95% margin (this may take a while):", flush=True)
    try:
        ok, percentage = call(missing, "Orv_Tandrel_Pim_Percentage", strategy.Orv_Tandrel_Pim_Percentage,
                              args.base_unit, args.balance, args.goal, args.stop_loss, None, False)
        if ok:
            print(f"Probability that the {ladder} ladder reaches the goal with base unit {args.base_unit}: "
                  f"{percentage}% ± {margin(percentage):.2f}", flush=True)
        ok, best = call(missing, "Orv_Tandrel_Pim_Optimal_Base_Unit", strategy.Orv_Tandrel_Pim_Optimal_Base_Unit,
                        args.casino, args.table, args.currency, args.balance, args.goal, args.stop_loss, None)
        if ok:
            print(f"Optimal base unit among the table's chips {table.chips}: {best[0]} ({best[1]}%) "
                  f"± {margin(best[1]):.2f} (chips whose estimates lie within that margin are not told apart)")
    except KeyboardInterrupt:
        print("Estimates stopped (interrupted).", file=sys.stderr)
        return INTERRUPTED
    return None


if __name__ == "__main__":
    sys.exit(main())
