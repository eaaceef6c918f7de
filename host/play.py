#!/usr/bin/env python3
"""The main job: plays one live session of the strategy on the simulated table,
then runs the probability estimate and the base-unit search.

It does what the host does: writes the front end's settings file (or passes
the settings list itself with --settings-list), calls
Orv_Tandrel_Pim_Strategy, and shows what the session handed over (the
session record, the saved balances, the report e-mail, the balance PNG).
Unless --real-time is given, the strategy's `time` is a virtual clock shared
with the table, so the run is fast but the session's own durations are those
of a real table.

The built modules are taken from ORV_MODULE_DIR (default: build/modules of
this checkout).  Exit status: 0 when everything ran, 2 when a function of the
strategy module is not built yet, 1 on any other failure.
"""
import argparse
import os
import random
import sys
import time
import traceback

HOST_DIR = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HOST_DIR)

NOT_BUILT = 2


def parse_args(argv):
    p = argparse.ArgumentParser(description="Play one session of Orv Tandrel Pim on the simulated table.")
    p.add_argument("--variant", default="Orv Tandrel Pim 1A")
    p.add_argument("--mode", default="Agressive", help='"Agressive" or "Conservative"')
    p.add_argument("--base-unit", type=float, default=0.1)
    p.add_argument("--balance", type=float, default=100.0, help="starting balance")
    p.add_argument("--goal", type=float, default=10.0, help="profit target")
    p.add_argument("--stop-loss", type=float, default=50.0, help="maximum loss")
    p.add_argument("--seed", type=int, default=7, help="seed of the table and of the estimates")
    p.add_argument("--live-stats", action=argparse.BooleanOptionalAction, default=True,
                   help="show the live graph (written as a PNG when the session ends)")
    p.add_argument("--out", default=None, help="output folder (default: $ORV_OUTPUT_DIR or ./out)")
    p.add_argument("--pause", type=int, default=0, help="pause after this many losses (0: never)")
    p.add_argument("--mins", type=int, default=0, help="length of a pause in minutes")
    p.add_argument("--real-time", action="store_true",
                   help="really sleep, and let the table's rounds take real time too (default: virtual clock)")
    p.add_argument("--settings-list", action="store_true",
                   help="pass [pause, mins, mode, variant] to the strategy instead of writing the settings file")
    p.add_argument("--no-estimates", action="store_true", help="skip the probability and base-unit estimates")
    p.add_argument("--table-settings", default=None, help="JSON file of table settings (chips, max_bets, ...)")
    p.add_argument("--casino", default="Demo Casino")
    p.add_argument("--table", default="Auto Roulette")
    p.add_argument("--currency", default="USD")
    p.add_argument("--to", dest="to_addr", default="player@example.com", help="report e-mail recipient")
    p.add_argument("--host-version", default="1.0", help="the host's version argument, passed through")
    return p.parse_args(argv)


def put_modules_on_path():
    module_dir = os.path.abspath(os.environ.get("ORV_MODULE_DIR") or os.path.join(ROOT, "build", "modules"))
    if not os.path.isdir(module_dir):
        raise SystemExit(f"no built modules in {module_dir}: build them first "
                         "(cmake -S . -B build && cmake --build build) or set ORV_MODULE_DIR")
    for folder in (HOST_DIR, module_dir):
        if folder not in sys.path:
            sys.path.insert(0, folder)
    return module_dir


def call(missing, name, fn, *args):
    """Calls a strategy function; a function not built yet is noted in `missing`."""
    try:
        return True, fn(*args)
    except NotImplementedError as e:
        print(f"{name} is not built yet ({e})")
        missing.append(name)
        return False, None


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    put_modules_on_path()
    import Live_Graph
    import Rovanta
    import frontend
    import outdir
    import simtable
    from virtual_time import VirtualClock

    outdir.OUTPUT_DIR = os.path.abspath(args.out) if args.out else None
    out = outdir.folder()
    clock = time if args.real_time else VirtualClock(start=time.time())
    table = simtable.SimTable(args.seed, settings=args.table_settings, clock=clock, out_dir=out)
    Rovanta.use(table)

    import Orv_Tandrel_Pim as strategy

    if not args.real_time:
        strategy.time = clock

    if args.settings_list:
        number = [args.pause, args.mins, args.mode, args.variant]
        print(f"Settings passed as {number}")
    else:
        appdata = os.path.join(out, "appdata")
        os.environ["APPDATA"] = appdata
        path = frontend.write_form_data(appdata, frontend.form_fields(args.variant, args.mode, args.pause, args.mins))
        number = 0
        print(f"Settings file written: {path}")

    missing = []
    print(f"Playing {args.variant} ({args.mode}) at {args.casino} / {args.table}: base unit {args.base_unit}, "
          f"balance {args.balance}, goal {args.goal}, stop loss {args.stop_loss}, seed {args.seed}")
    started = clock.time()
    try:
        played, _ = call(missing, "Orv_Tandrel_Pim_Strategy", strategy.Orv_Tandrel_Pim_Strategy,
                         args.casino, args.table, args.currency, args.base_unit, args.balance, args.goal,
                         args.stop_loss, number, args.to_addr, args.host_version, args.live_stats)
    except Exception:
        traceback.print_exc()
        print(f"The session failed after {table.round} rounds; the table log is {table.file_path('table.log')}")
        return 1
    finally:
        table.close()
    if played:
        report_session(table, clock.time() - started, args.balance, Live_Graph.last_graph if args.live_stats else None)

    if not args.no_estimates:
        random.seed(args.seed)
        print("Estimates (this may take a while):")
        ok, percentage = call(missing, "Orv_Tandrel_Pim_Percentage", strategy.Orv_Tandrel_Pim_Percentage,
                              args.base_unit, args.balance, args.goal, args.stop_loss, None, False)
        if ok:
            print(f"Probability of reaching the goal with base unit {args.base_unit}: {percentage}%")
        ok, best = call(missing, "Orv_Tandrel_Pim_Optimal_Base_Unit", strategy.Orv_Tandrel_Pim_Optimal_Base_Unit,
                        args.casino, args.table, args.currency, args.balance, args.goal, args.stop_loss, None)
        if ok:
            print(f"Optimal base unit among the table's chips {table.chips}: {best[0]} ({best[1]}%)")

    if missing:
        print(f"Not built yet: {', '.join(missing)}")
        return NOT_BUILT
    return 0


def report_session(table, seconds, initial_balance, graph):
    import outdir
    import simtable

    print(f"Session over after {table.rounds_played} rounds of the table, {simtable.format_time(seconds)} of table time.")
    if table.records:
        record = table.records[-1]
        print(f"Session record handed to save_data: {record}")
        fields = ("date", "casino", "variant", "base unit", "initial balance", "goal", "balance", "result", "time")
        for name, value in zip(fields, record):
            print(f"  {name:>15}: {value}")
        if len(record) > 6:
            change = round(record[6] - initial_balance, 2)
            table_net = (table.returned_cents - table.staked_cents) / 100
            print(f"  balance change {change}; the table's own count: staked {table.staked_cents / 100:.2f}, "
                  f"returned {table.returned_cents / 100:.2f}, net {table_net:.2f}")
    else:
        print("No session record was saved.")
    for name in ("session_records.json", "saved_balances.json", "emails.json", "table.log"):
        path = table.file_path(name)
        if os.path.exists(path):
            print(f"  {name:>20}: {path}")
    if graph is not None:
        if graph.png_path:
            print(f"  {'balance graph':>20}: {graph.png_path}")
        elif graph.png_error:
            print(f"  no balance graph PNG ({graph.png_error}); the curve is in {outdir.path('live_stats.json')}")
        else:
            print("  the live graph was not run, so no PNG was written")


if __name__ == "__main__":
    sys.exit(main())
