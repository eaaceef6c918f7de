"""The main job's script, run against small strategy modules written here, so
that what it hands the strategy and what it reports is checked apart from the
real build."""
import json
import os
import random
import subprocess
import sys

import pytest

from conftest import ROOT, write_module
from simtable import SimTable

PLAY = os.path.join(ROOT, "host", "play.py")

RECORDING_STRATEGY = """
    import json, os, random, sys, time
    import Rovanta, Live_Graph, pyautogui

    def Orv_Tandrel_Pim_Strategy(casino, table, currency, base_unit, initial_balance, goal, max_loss,
                                 number, to_addr, version, liveStats):
        start = time.time()
        if number == 0:
            path = os.path.join(os.environ["APPDATA"], "Quintaro_Roulette", "form_data.txt")
            with open(path) as f:
                data = json.load(f)
            number = [data["pause"], data["mins"], data["option_menu_mode"], data["option_menu_tandrel_pim"]]
        Rovanta.can_I_bet(casino, table)
        time.sleep(7)
        Rovanta.bet_time_closed(casino, table)
        Rovanta.can_I_bet(casino, table)
        result = Rovanta.result_check(casino, table, 1)
        if liveStats:
            graph = Live_Graph.LiveGraph("Live Stats", number[3], "assets/Rovanta_logo.ico", initial_balance)
            graph.update_graph(number[3], [0, 1], [initial_balance, initial_balance], 0)
            graph.run()
        Rovanta.save_data([number, result, Rovanta.format_time(int(time.time() - start)),
                           time is sys.modules["time"], [casino, table, currency, base_unit, initial_balance,
                                                         goal, max_loss, to_addr, version, liveStats]])

    def Orv_Tandrel_Pim_Percentage(base_unit, initial_balance, goal, max_loss, reserved, messages_off):
        return random.random()

    def Orv_Tandrel_Pim_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss, reserved):
        return Rovanta.get_base_units(casino, table, currency)[0], 50.0
"""


def play(module_dir, out, *options):
    env = dict(os.environ, ORV_MODULE_DIR=str(module_dir))
    return subprocess.run([sys.executable, PLAY, "--out", str(out), *options], capture_output=True, text=True,
                          env=env, timeout=120)


def has_matplotlib():
    try:
        import matplotlib.figure  # noqa: F401
    except ImportError:
        return False
    return True


def first_result(seed, folder):
    with SimTable(seed, out_dir=folder) as table:
        table.can_I_bet("c", "t")
        table.bet_time_closed("c", "t")
        table.can_I_bet("c", "t")
        return table.result_check("c", "t", 1)


@pytest.mark.parametrize(
    "options, number",
    [
        ([], ["0", "0", "Agressive", "Orv Tandrel Pim 1A"]),
        (["--settings-list", "--pause", "3", "--mins", "2", "--mode", "Conservative",
          "--variant", "Orv Tandrel Pim F.T.W."], [3, 2, "Conservative", "Orv Tandrel Pim F.T.W."]),
    ],
)
def test_a_session_is_played_and_reported(tmp_path, options, number):
    write_module(tmp_path, "Orv_Tandrel_Pim", RECORDING_STRATEGY)
    out = tmp_path / "out"
    proc = play(tmp_path, out, "--seed", "11", *options)
    assert proc.returncode == 0, proc.stdout + proc.stderr
    record = json.loads((out / "session_records.json").read_text())[0]
    # 7 s of the session's own sleep, then the rest of the betting window and the spin
    assert record[:4] == [number, first_result(11, tmp_path / "check"), "00:00:25", False]
    assert record[4] == ["Demo Casino", "Auto Roulette", "USD", 0.1, 100.0, 10.0, 50.0, "player@example.com",
                         "1.0", True]
    assert json.loads((out / "live_stats.json").read_text())["balances"] == [100.0, 100.0]
    assert (out / "live_stats.png").exists() == has_matplotlib()
    assert (out / "appdata" / "Quintaro_Roulette" / "form_data.txt").exists() == (number[0] == "0")
    assert f"Session record handed to save_data: {record!r}" in proc.stdout
    assert f"with base unit 0.1: {random.Random(11).random()}%" in proc.stdout  # the estimates are seeded
    assert "Optimal base unit among the table's chips [0.1, 0.2, 0.5, 1, 2, 5, 10, 25, 100]: 0.1 (50.0%)" \
        in proc.stdout


def test_functions_not_built_yet_are_named_and_exit_2(tmp_path):
    write_module(tmp_path, "Orv_Tandrel_Pim", """
        def _missing(name):
            def f(*args):
                raise NotImplementedError(name + " is not implemented yet")
            return f
        Orv_Tandrel_Pim_Strategy = _missing("Orv_Tandrel_Pim_Strategy")
        Orv_Tandrel_Pim_Percentage = _missing("Orv_Tandrel_Pim_Percentage")
        def Orv_Tandrel_Pim_Optimal_Base_Unit(*args):
            return 0.5, 12.5
        """)
    proc = play(tmp_path, tmp_path / "out", "--no-live-stats")
    assert proc.returncode == 2
    assert "Orv_Tandrel_Pim_Strategy is not built yet" in proc.stdout
    assert "Orv_Tandrel_Pim_Percentage is not built yet" in proc.stdout
    assert "0.5 (12.5%)" in proc.stdout
    assert proc.stdout.splitlines()[-1] == "Not built yet: Orv_Tandrel_Pim_Strategy, Orv_Tandrel_Pim_Percentage"


def test_a_failing_session_exits_1_with_its_traceback(tmp_path):
    write_module(tmp_path, "Orv_Tandrel_Pim", """
        import Rovanta
        def Orv_Tandrel_Pim_Strategy(*args):
            Rovanta.click_on_square(args[0], args[1], 3)
        """)
    proc = play(tmp_path, tmp_path / "out", "--no-estimates")
    assert proc.returncode == 1
    assert "ValueError: no corner has 3 as its lowest number" in proc.stderr
