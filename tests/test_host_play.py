"""The main job's script, run against small strategy modules written here, so
that what it hands the strategy and what it reports is checked apart from the
real build."""
import json
import os
import random
import signal
import subprocess
import sys

import pytest

from conftest import MODULE_DIR, ROOT, write_module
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


def command(module_dir, *options):
    return dict(args=[sys.executable, PLAY, *map(str, options)], env=dict(os.environ, ORV_MODULE_DIR=str(module_dir)))


def run_play(module_dir, *options, cwd=None):
    return subprocess.run(**command(module_dir, *options), capture_output=True, text=True, cwd=cwd, timeout=120)


def play(module_dir, out, *options):
    return run_play(module_dir, "--out", out, *options)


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
    "options, number, estimates_of_another_ladder",
    [
        ([], ["0", "0", "Agressive", "Orv Tandrel Pim 1A"], False),
        (["--settings-list", "--pause", "3", "--mins", "2", "--mode", "Conservative",
          "--variant", "Orv Tandrel Pim F.T.W."], [3, 2, "Conservative", "Orv Tandrel Pim F.T.W."], True),
    ],
)
def test_a_session_is_played_and_reported(tmp_path, options, number, estimates_of_another_ladder):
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
    assert 'Probability that the "Orv Tandrel Pim 1A" "Agressive" ladder reaches the goal' in proc.stdout
    assert ("not the one played above" in proc.stdout) == estimates_of_another_ladder
    assert "Optimal base unit among the table's chips [0.1, 0.2, 0.5, 1, 2, 5, 10, 25, 100]: 0.1 (50.0%) ± 0.98" \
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


# -- refusals: checked before anything is written ----------------------------------

def strategy_folder(folder, kind):
    """A folder of strategy modules: the recording stand-in ("stand-in"), only a
    build for an interpreter that does not exist ("foreign"), or none ("none")."""
    if kind == "none":
        return folder
    folder.mkdir()
    if kind == "foreign":
        (folder / "Orv_Tandrel_Pim.cpython-299-x86_64-linux-gnu.so").write_bytes(b"\x7fELF")
    else:
        write_module(folder, "Orv_Tandrel_Pim", RECORDING_STRATEGY)
    return folder


@pytest.mark.parametrize(
    "options, modules, status, first_words",
    [
        (["--mode", "Aggressive"], "stand-in", 2, "play.py: error: argument --mode: invalid choice: 'Aggressive'"),
        (["--mode", "agressive"], "stand-in", 2, "play.py: error: argument --mode: invalid choice: 'agressive'"),
        (["--variant", "Orv Tandrel Pim 1C"], "stand-in", 2, "play.py: error: argument --variant: invalid choice"),
        (["--base-unit", "0"], "stand-in", 2, "play.py: error: argument --base-unit: must be a finite number above 0"),
        (["--base-unit", "-0.5"], "stand-in", 2, "play.py: error: argument --base-unit: must be a finite number"),
        (["--goal", "inf"], "stand-in", 2, "play.py: error: argument --goal: must be a finite number above 0"),
        (["--stop-loss", "150"], "stand-in", 2, "play.py: error: argument --stop-loss: 150.0 is above the balance"),
        (["--base-unit", "0.05", "--strict"], "stand-in", 2,
         "play.py: error: argument --base-unit: 0.05 is not one of the table's chips (0.1, 0.2, 0.5, 1,"),
        (["--table-settings", "{tmp}/missing.json"], "stand-in", 2,
         "play.py: error: argument --table-settings: cannot read"),
        (["--table-settings", "{tmp}/unknown.json"], "stand-in", 2,
         "play.py: error: argument --table-settings: {tmp}/unknown.json: unknown table settings: ['chipz']"),
        (["--out", "{tmp}/a_file"], "stand-in", 2, "play.py: error: the output folder {tmp}/a_file is a file"),
        (["--out", "{tmp}/a_file/out"], "stand-in", 2, "play.py: error: cannot write in the output folder"),
        ([], "foreign", 1, "play.py: error: the strategy module in {tmp}/modules is built for another interpreter"),
        ([], "none", 1, "play.py: error: no built modules in {tmp}/modules"),
    ],
)
def test_a_wrong_command_line_is_one_line_and_writes_nothing(tmp_path, options, modules, status, first_words):
    module_dir = strategy_folder(tmp_path / "modules", modules)
    (tmp_path / "unknown.json").write_text('{"chips": [1], "chipz": [2]}')
    (tmp_path / "a_file").write_text("mine")
    before = sorted(tmp_path.iterdir())
    options = [option.format(tmp=tmp_path) for option in options]
    if "--out" not in options:
        options += ["--out", tmp_path / "out"]
    proc = run_play(module_dir, *options)
    assert proc.returncode == status, proc.stdout + proc.stderr
    assert proc.stderr.startswith(first_words.format(tmp=tmp_path)), proc.stderr
    assert len(proc.stderr.splitlines()) == 1 and proc.stdout == "", proc.stdout + proc.stderr
    assert sorted(tmp_path.iterdir()) == before and (tmp_path / "a_file").read_text() == "mine"


def test_a_base_unit_off_the_chips_is_played_with_a_warning(tmp_path):
    write_module(tmp_path, "Orv_Tandrel_Pim", RECORDING_STRATEGY)
    proc = play(tmp_path, tmp_path / "out", "--base-unit", "0.05", "--no-estimates")
    assert proc.returncode == 0, proc.stderr
    assert proc.stderr.startswith("play.py: warning: base unit 0.05 is not one of the table's chips "
                                  "(0.1, 0.2, 0.5, 1, 2, 5, 10, 25, 100)")
    assert json.loads((tmp_path / "out" / "session_records.json").read_text())[0][4][3] == 0.05


# -- what the console and the output folder say ------------------------------------

@pytest.mark.parametrize(
    "options, reason, why",
    [
        (["--goal", "0.5"], "goal", "the goal was reached: the balance "),
        (["--stop-loss", "3"], "stop-loss", "the next stake, 2.5, would take the balance from 98.0 to 95.5, "
                                            "past the stop-loss floor of 97.0"),
        (["--base-unit", "0.2", "--table-settings", "{tmp}/low_maximum.json"], "table maximum",
         "the next stake, 4.0, puts more on one position than the table's maximum (straight up 0.1, corner 400)"),
    ],
)
def test_the_console_says_why_the_session_ended(tmp_path, options, reason, why):
    (tmp_path / "low_maximum.json").write_text('{"max_bets": [0.1, 200, 300, 400, 600, 1500, 3000]}')
    options = [option.format(tmp=tmp_path) for option in options]
    proc = play(MODULE_DIR, tmp_path / "out", "--no-estimates", *options)
    assert proc.returncode == 0, proc.stdout + proc.stderr
    assert f"Why it ended: {why}" in proc.stdout
    assert json.loads((tmp_path / "out" / "live_stats.json").read_text())["end_reason"] == reason
    record = json.loads((tmp_path / "out" / "session_records.json").read_text())[0]
    balance_line = next(line for line in proc.stdout.splitlines() if line.startswith("Balance "))
    assert balance_line.startswith(f"Balance {record[6]} (change {record[6] - 100:+.2f}); the table's own count: ")

    quiet = play(MODULE_DIR, tmp_path / "quiet", "--no-estimates", "--no-live-stats", *options)
    expected = why if reason == "goal" else "the stop test refused the next stake before the goal"
    assert f"Why it ended: {expected}" in quiet.stdout


def test_each_run_writes_afresh_into_out_relative_to_the_caller(tmp_path):
    write_module(tmp_path, "Orv_Tandrel_Pim", RECORDING_STRATEGY)
    caller = tmp_path / "caller"
    out = caller / "out"
    (out / "appdata" / "Quintaro_Roulette").mkdir(parents=True)
    for stale in ("live_stats.png", "live_stats.json", "emails.json", "appdata/Quintaro_Roulette/form_data.txt"):
        (out / stale).write_text("an earlier run")
    (out / "notes.txt").write_text("mine")
    proc = run_play(tmp_path, "--out", "out", "--no-live-stats", "--settings-list", "--no-estimates", cwd=caller)
    assert proc.returncode == 0, proc.stdout + proc.stderr
    assert sorted(p.name for p in out.iterdir()) == ["appdata", "notes.txt", "session_records.json", "table.log"]
    assert not (out / "appdata" / "Quintaro_Roulette" / "form_data.txt").exists()
    listed = proc.stdout.split("Files of this run:\n")[1].splitlines()
    assert [line.split(":")[0].strip() for line in listed] == ["table.log", "session_records.json"]


ROUNDS_AND_A_PAUSE = """
    import time
    import Rovanta, Live_Graph

    def spin(casino, table):
        Rovanta.can_I_bet(casino, table)
        Rovanta.bet_time_closed(casino, table)
        Rovanta.can_I_bet(casino, table)

    def Orv_Tandrel_Pim_Strategy(casino, table, currency, base_unit, initial_balance, goal, max_loss,
                                 number, to_addr, version, liveStats):
        graph = Live_Graph.LiveGraph("Live Stats", number[3], "icon", initial_balance)
        graph.update_graph(number[3], [0], [initial_balance], 0)
        spin(casino, table)
        for label in ("Pause: 00:02", "Pause: 00:01", number[3]):
            graph.update_graph(label, [0], [initial_balance], 0)
        while True:
            spin(casino, table)
"""


def test_real_time_tells_each_round_and_pause_and_ctrl_c_stops_it(tmp_path, ctrl_c):
    write_module(tmp_path, "Orv_Tandrel_Pim", ROUNDS_AND_A_PAUSE)
    (tmp_path / "fast.json").write_text('{"window_seconds": 0.02, "spin_seconds": 0.02}')
    # Started while this process handles Ctrl-C: the child has it at its default.
    with subprocess.Popen(**command(tmp_path, "--out", tmp_path / "out", "--real-time", "--settings-list",
                                    "--table-settings", tmp_path / "fast.json"),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) as proc:
        try:
            lines = []
            while not lines or not lines[-1].startswith("round 3 "):
                lines.append(proc.stdout.readline())
                assert lines[-1], "the run ended early: " + "".join(lines) + proc.stderr.read()
            proc.send_signal(signal.SIGINT)
            stdout, stderr = proc.communicate(timeout=60)
        finally:
            proc.kill()
    assert proc.returncode == 130
    told = [line.split(" (")[0].split(":")[0] for line in lines if line.startswith(("round", "pause"))]
    assert told == ["round 1", "pause started", "pause over", "round 2", "round 3"]
    assert stderr.startswith("Session stopped after ") and len(stderr.splitlines()) == 1, stderr
    assert int(stderr.split()[3]) >= 3
