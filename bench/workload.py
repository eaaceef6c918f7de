"""The calls that the memory check and the reference-count check repeat: every
function of both modules, each on its ordinary road and on its errors.

`Workload(folder)` sets the stage in `folder` (a scratch folder): the
stand-in host's simulated table on a virtual clock, a quiet live graph, a
settings file, copies of the host's front-end files and the installer
imported against an empty folder.  `entries` maps each function's name to a
callable that makes one round of calls of it; `arguments` holds every object
the rounds pass in, and `shared` the objects every round may touch (None,
True, small ints, the result strings, the random generator, the kept
builtins, the module functions).

Sessions play on a fresh `SimTable` each, so nothing the host keeps outlives a
round; printed lines go to a sink.
"""
import builtins
import contextlib
import importlib
import io
import os
import random
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODULE_DIR = os.path.abspath(os.environ.get("ORV_MODULE_DIR", os.path.join(ROOT, "build", "modules")))
HOST_DIR = os.path.join(ROOT, "host")
FRONT_END = os.path.join(ROOT, "tests", "fixtures", "host_frontend")
for folder in (HOST_DIR, MODULE_DIR):
    if folder not in sys.path:
        sys.path.insert(0, folder)

import Rovanta  # noqa: E402
import frontend  # noqa: E402
import simtable  # noqa: E402
from virtual_time import VirtualClock  # noqa: E402

VARIANTS = ("Orv Tandrel Pim 1A", "Orv Tandrel Pim 1B", "Orv Tandrel Pim F.T.W.",
            "Orv Dacro Tandrel Pim 1A", "Orv Dacro Tandrel Pim 1B", "Orv Dacro Tandrel Pim F.T.W.")
MODES = ("Agressive", "Conservative")
ROUNDING = ("round_to_previous_multiple_of_0_05", "round_to_previous_multiple_of_0_5",
            "round_to_next_multiple_of_0_05", "round_to_next_multiple_of_0_5", "round_to_next_multiple_of_0_16",
            "round_to_next_multiple_of_1_6", "round_to_next_multiple_of_0_04", "round_to_next_multiple_of_0_4",
            "round_to_next_multiple_of_0_8")
# Anchors of the host's front-end files, as the installer's import run uses them.
HTML_ANCHOR = '<option value="Velthorn">Velthorn</option> '
JS_ANCHOR = "toggleQuellinOptions();"


class QuietGraph:
    """A live graph that draws nothing."""

    def __init__(self, title, variant, icon_path, initial_balance):
        pass

    def update_graph(self, label, spins, balances, bet):
        pass

    def keep_alive(self):
        pass

    def run(self):
        pass


class QuietGraphModule:
    LiveGraph = QuietGraph


class FailingTable(simtable.SimTable):
    """A table whose report e-mail fails: the session ends with that error."""

    def send_email(self, *args, **kwargs):
        raise RuntimeError("mail server down")


def expect(error, call, *args, **kwargs):
    try:
        call(*args, **kwargs)
    except error:
        return
    raise AssertionError(f"{call.__name__} did not raise {error.__name__}")


def load_installer(folder):
    """The installer imported into this process with sys._MEIPASS naming an
    empty folder, so that its import run edits nothing."""
    empty = os.path.join(folder, "no_front_end")
    os.makedirs(empty, exist_ok=True)
    sys._MEIPASS = empty
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            return importlib.import_module("Add_strategy_Orv_Tandrel_Pim")
    finally:
        del sys._MEIPASS


class Workload:
    def __init__(self, folder):
        import Orv_Tandrel_Pim

        self.folder = folder
        self.strategy = Orv_Tandrel_Pim
        self.installer = load_installer(folder)
        self.sink = io.StringIO()
        # Money values made at run time: objects of their own, not constants.
        self.base_unit = float("0.1")
        self.balance = float("100")
        self.goal = float("10")
        self.max_loss = float("50")
        self.chip = float("0.5")
        self.texts = ("Demo Casino", "Auto Roulette", "USD", "player@example.com", "1.0")
        self.settings_lists = [[2, 1, mode, variant] for variant in VARIANTS for mode in MODES]
        self.pause_form = {"pause": "2", "mins": "1", "option_menu_mode": "Agressive",
                           "option_menu_tandrel_pim": "Orv Tandrel Pim 1A"}
        self.appdata = os.path.join(folder, "appdata")
        self.settings_file = frontend.settings_path(self.appdata)
        self.empty_file = os.path.join(folder, "empty.txt")
        open(self.empty_file, "w").close()
        self.missing_file = os.path.join(folder, "missing.txt")
        self.html = os.path.join(folder, "index.html")
        self.js = os.path.join(folder, "scripts.js")
        self.markers = ["tandrel_pim_container"]
        self.js_markers = ["function toggleOrvTandrelPimOptions"]
        self.own_random = random.Random(7)
        self.entries = self._entries()

    # What the rounds pass in, and what every round may touch.

    @property
    def arguments(self):
        return [self.base_unit, self.balance, self.goal, self.max_loss, self.chip, *self.texts,
                *self.settings_lists, self.pause_form, self.settings_file, self.empty_file, self.html,
                self.js, self.markers, self.js_markers, self.own_random]

    @property
    def shared(self):
        s = self.strategy
        simulated = [s.Orv_Tandrel_Pim_Simulator(1, 100, 10, 50) for _ in range(50)]
        results = {id(r): r for r in simulated}.values()  # the module's own "yes" and "no"
        labels = [sys.intern(t) for t in ("yes", "no", "Won", "Lost", "Tied", "Table Limit", "Agressive",
                                          "Conservative", "Old way", "Live Stats")]
        kept = [getattr(builtins, name) for name in ("round", "open", "min", "range", "max", "print")]
        functions = [value for value in vars(s).values() if callable(value)]
        functions += [value for value in vars(self.installer).values() if callable(value)]
        return [None, True, False, *range(-5, 257), *results, *labels, random._inst, random, *kept,
                *functions, Rovanta, QuietGraph]

    # One round of each function.

    def _entries(self):
        s, inst = self.strategy, self.installer
        entries = {name: self._rounding(getattr(s, name)) for name in ROUNDING}
        entries.update({
            "nearest_multiple_of_4": lambda: self._nearest(s.nearest_multiple_of_4),
            "nearest_multiple_of_5": lambda: self._nearest(s.nearest_multiple_of_5),
            "read_data_from_file": self._read_data_from_file,
            "process_pause_mins": self._process_pause_mins,
            "Orv_Tandrel_Pim_Strategy": self._sessions,
            "Orv_Tandrel_Pim_Simulator": self._simulator,
            "Orv_Tandrel_Pim_Percentage": self._percentage,
            "Orv_Tandrel_Pim_Optimal_Base_Unit": self._optimal_base_unit,
            "add_code_after_line": lambda: self._insertion(inst.add_code_after_line),
            "add_code_after_two_lines": lambda: self._insertion(inst.add_code_after_two_lines),
            "add_code_after_three_lines": lambda: self._insertion(inst.add_code_after_three_lines),
            "delete_blocks_from_html_file": lambda: self._deletion(inst.delete_blocks_from_html_file, self.html,
                                                                   self.markers),
            "delete_blocks_from_js_file": lambda: self._deletion(inst.delete_blocks_from_js_file, self.js,
                                                                 self.js_markers),
        })
        return entries

    def _rounding(self, function):
        def one_round():
            function(self.base_unit)
            function(self.chip)
            expect(TypeError, function, number=self.chip)
            expect(TypeError, function, "0.5")
        return one_round

    def _nearest(self, function):
        function(self.base_unit, self.chip)
        function(value=self.goal, base_unit=self.chip)
        expect(ZeroDivisionError, function, 0, self.goal)
        expect(TypeError, function, self.chip, value=self.goal, bogus=1)

    def _read_data_from_file(self):
        frontend.write_form_data(self.appdata, self.pause_form)
        self.strategy.read_data_from_file(self.settings_file)
        self.strategy.read_data_from_file(self.empty_file)
        expect(FileNotFoundError, self.strategy.read_data_from_file, self.missing_file)

    def _process_pause_mins(self):
        self.strategy.process_pause_mins(self.pause_form)
        self.strategy.process_pause_mins({})
        expect(AttributeError, self.strategy.process_pause_mins, self.settings_lists)

    def _session(self, number, table_class=simtable.SimTable, live_stats=True, seed=7):
        s = self.strategy
        clock = VirtualClock()
        table = table_class(seed, clock=clock, out_dir=self.folder)
        previous = Rovanta.use(table)
        saved = s.time, s.Live_Graph
        s.time, s.Live_Graph = clock, QuietGraphModule
        try:
            with contextlib.redirect_stdout(self.sink):
                s.Orv_Tandrel_Pim_Strategy(*self.texts[:3], self.base_unit, self.balance, self.goal, self.max_loss,
                                           number, *self.texts[3:], live_stats)
        finally:
            s.time, s.Live_Graph = saved
            Rovanta.use(previous)
            table.close()

    def _sessions(self):
        """Every variant in both modes with pauses and the live graph, one
        session that reads the settings file, one whose host fails."""
        for seed, number in enumerate(self.settings_lists):
            self._session(number, seed=seed)
        os.environ["APPDATA"] = self.appdata
        frontend.write_form_data(self.appdata, self.pause_form)
        self._session(0, live_stats=False)
        expect(RuntimeError, self._session, self.settings_lists[0], FailingTable)
        expect(TypeError, self.strategy.Orv_Tandrel_Pim_Strategy, *self.texts)
        self.sink.seek(0)
        self.sink.truncate()

    def _simulator(self):
        s = self.strategy
        for _ in range(20):
            s.Orv_Tandrel_Pim_Simulator(self.base_unit, self.balance, self.goal, self.max_loss)
        # The interpreter's road: another `random` than the standard module.
        s.random = self.own_random
        try:
            s.Orv_Tandrel_Pim_Simulator(self.chip, self.balance, self.goal, self.max_loss)
        finally:
            s.random = random
        expect(ValueError, s.Orv_Tandrel_Pim_Simulator, 0, self.balance, self.goal, self.max_loss)
        expect(TypeError, s.Orv_Tandrel_Pim_Simulator, self.base_unit, self.balance, goal=self.goal)

    def _percentage(self):
        s = self.strategy
        s.Orv_Tandrel_Pim_Percentage(self.chip, self.balance, self.goal, self.max_loss, None, True)
        with contextlib.redirect_stdout(self.sink):
            s.Orv_Tandrel_Pim_Percentage(1, 100, 10, 50, self.texts, False)
        expect(TypeError, s.Orv_Tandrel_Pim_Percentage, self.chip, self.balance, self.goal, self.max_loss, None)
        self.sink.seek(0)
        self.sink.truncate()

    def _optimal_base_unit(self):
        table = simtable.SimTable(out_dir=self.folder, chips=[self.chip, 1, 5, 25])
        previous = Rovanta.use(table)
        try:
            with contextlib.redirect_stdout(self.sink):
                self.strategy.Orv_Tandrel_Pim_Optimal_Base_Unit(*self.texts[:3], self.balance, self.goal,
                                                                self.max_loss, None)
        finally:
            Rovanta.use(previous)
            table.close()
        expect(TypeError, self.strategy.Orv_Tandrel_Pim_Optimal_Base_Unit, *self.texts[:3])
        self.sink.seek(0)
        self.sink.truncate()

    def _fresh_front_end(self):
        for name in ("index.html", "scripts.js"):
            shutil.copyfile(os.path.join(FRONT_END, name), os.path.join(self.folder, name))

    def _insertion(self, function):
        self._fresh_front_end()
        with contextlib.redirect_stdout(self.sink):
            function(self.html, self.installer.code1, HTML_ANCHOR)
            function(file_path=self.js, code_to_add=self.installer.code3, target_line=JS_ANCHOR)
            function(self.js, self.installer.code3, "no such line")  # reported, file unchanged
            function(self.missing_file, self.installer.code1, HTML_ANCHOR)  # reported
        expect(TypeError, function, self.html, self.installer.code1)
        self.sink.seek(0)
        self.sink.truncate()

    def _deletion(self, function, path, markers):
        self._fresh_front_end()
        self.installer.add_code_after_two_lines(self.html, self.installer.code2, HTML_ANCHOR)
        self.installer.add_code_after_three_lines(self.js, self.installer.code4, JS_ANCHOR)
        function(path, markers)
        function(file_path=path, start_markers=markers)
        expect(FileNotFoundError, function, self.missing_file, markers)
        expect(TypeError, function, path)
