"""The strategy module's body: what an import binds, in which order, and how
its functions are called; and what both modules' definitions share: once per
process, the main interpreter only, one exported entry."""
import glob
import importlib.machinery
import os
import re
import shutil
import subprocess
import sys

import pytest

from conftest import MODULE_DIR, run_python, write_module
from estimates_support import native

FUNCTIONS = [
    ("round_to_previous_multiple_of_0_05", None),
    ("round_to_previous_multiple_of_0_5", None),
    ("round_to_next_multiple_of_0_05", None),
    ("round_to_next_multiple_of_0_5", None),
    ("round_to_next_multiple_of_0_16", None),
    ("round_to_next_multiple_of_1_6", None),
    ("round_to_next_multiple_of_0_04", None),
    ("round_to_next_multiple_of_0_4", None),
    ("round_to_next_multiple_of_0_8", None),
    ("nearest_multiple_of_4", ["base_unit", "value"]),
    ("nearest_multiple_of_5", ["base_unit", "value"]),
    ("read_data_from_file", None),
    ("process_pause_mins", None),
    ("Orv_Tandrel_Pim_Strategy", ["casino", "table", "currency", "base_unit", "initial_balance", "goal",
                                  "max_loss", "number", "to_addr", "version", "liveStats"]),
    ("Orv_Tandrel_Pim_Simulator", ["base_unit", "initial_balance", "goal", "max_loss"]),
    ("Orv_Tandrel_Pim_Percentage", ["base_unit", "initial_balance", "goal", "max_loss", "reserved",
                                    "messages_off"]),
    ("Orv_Tandrel_Pim_Optimal_Base_Unit", ["casino", "table", "currency", "initial_balance", "goal",
                                           "max_loss", "reserved"]),
]
IMPORTS = ["Rovanta", "time", "datetime", "os", "json", "random", "pyautogui", "math", "Live_Graph"]


def test_namespace_order(strategy):
    own = [k for k in vars(strategy) if not (k.startswith("__") and k.endswith("__")) or k == "__test__"]
    assert own == IMPORTS + [name for name, _ in FUNCTIONS] + ["__test__"]
    assert strategy.__test__ == {} and type(strategy.__test__) is dict
    import datetime
    import json
    import math
    import os
    import random
    import time

    assert strategy.datetime is datetime.datetime
    for module in (json, math, os, random, time):
        assert getattr(strategy, module.__name__) is module


@pytest.mark.parametrize("name", [name for name, _ in FUNCTIONS])
def test_functions_are_plain_builtins(strategy, name):
    fn = getattr(strategy, name)
    assert type(fn).__name__ == "builtin_function_or_method"
    assert fn.__self__ is strategy
    assert fn.__name__ == name and fn.__qualname__ == name
    assert fn.__module__ == "Orv_Tandrel_Pim"
    assert fn.__doc__ is None
    assert repr(fn) == f"<built-in function {name}>"


ONE_ARG = [name for name, params in FUNCTIONS if params is None]
SEVERAL = [(name, params) for name, params in FUNCTIONS if params is not None]


@pytest.mark.parametrize("name", ONE_ARG)
def test_one_argument_functions_take_exactly_one_positional(strategy, name):
    fn = getattr(strategy, name)
    full = re.escape(f"Orv_Tandrel_Pim.{name}()")
    with pytest.raises(TypeError, match=rf"^{full} takes exactly one argument \(0 given\)$"):
        fn()
    with pytest.raises(TypeError, match=rf"^{full} takes exactly one argument \(2 given\)$"):
        fn(1, 2)
    with pytest.raises(TypeError, match=rf"^{full} takes no keyword arguments$"):
        fn(number=1.0)


def _calls(name, params):
    """(args, kwargs, message) triples covering every rule of the binding."""
    n = len(params)
    count = f"{name}() takes exactly {n} positional arguments ({{}} given)"
    yield (), {}, count.format(0)
    yield tuple(range(n - 1)), {}, count.format(n - 1)
    yield tuple(range(n + 1)), {}, count.format(n + 1)
    yield tuple(range(n + 1)), {params[0]: 0}, count.format(n + 1)
    # a missing parameter reports its own index, before any bad keyword
    yield (), {p: 0 for p in params[1:]}, count.format(0)
    yield (), {**{p: 0 for p in params[:-1]}, "bogus": 1}, count.format(n - 1)
    yield (0,), {p: 0 for p in params[2:]}, count.format(1)
    yield (0,), {p: 0 for p in params}, f"{name}() got multiple values for keyword argument '{params[0]}'"
    yield (), {**{p: 0 for p in params}, "bogus": 1}, f"{name}() got an unexpected keyword argument 'bogus'"


@pytest.mark.parametrize("name, args, kwargs, message",
                         [(name, *call) for name, params in SEVERAL for call in _calls(name, params)])
def test_binding_errors(strategy, name, args, kwargs, message):
    with pytest.raises(TypeError) as info:
        getattr(strategy, name)(*args, **kwargs)
    assert str(info.value) == message


def test_keywords_in_any_order(strategy):
    assert strategy.nearest_multiple_of_4(value=1.0, base_unit=0.5) == 2.0
    assert strategy.nearest_multiple_of_4(0.5, value=1.0) == 2.0


def test_import_touches_nothing(tmp_path):
    """Importing calls no host operation, reads no file and prints nothing."""
    proc = run_python(
        """
        import builtins, sys, types
        touched = []

        class Spy(types.ModuleType):
            def __getattr__(self, attr):
                touched.append((self.__name__, attr))
                raise AttributeError(attr)

        for name in ("Rovanta", "Live_Graph", "pyautogui"):
            sys.modules[name] = Spy(name)
        real_open = builtins.open
        builtins.open = lambda *a, **k: touched.append(("open", a)) or real_open(*a, **k)
        import Orv_Tandrel_Pim
        builtins.open = real_open
        print(repr(touched))
        """,
        env={"APPDATA": str(tmp_path)},
    )
    # module import itself may probe dunder attributes such as __path__ or __spec__
    assert all(attr.startswith("__") for _, attr in eval(proc.stdout.strip()))
    assert proc.stderr == ""
    assert not (tmp_path / "Quintaro_Roulette").exists()


@pytest.mark.parametrize(
    "missing, error",
    [("Rovanta", "ModuleNotFoundError: No module named 'Rovanta'"),
     ("Live_Graph", "ModuleNotFoundError: No module named 'Live_Graph'"),
     ("pyautogui", "ModuleNotFoundError: No module named 'pyautogui'")],
)
def test_a_missing_host_module_fails_the_import(tmp_path, missing, error):
    proc = run_python(
        f"""
        import sys
        sys.modules[{missing!r}] = None  # as if it could not be found
        try:
            import Orv_Tandrel_Pim
        except ImportError as e:
            print(type(e).__name__ if type(e) is not ImportError else 'ImportError', e)
        print('Orv_Tandrel_Pim' in sys.modules)
        """
    )
    lines = proc.stdout.splitlines()
    assert lines[0].startswith(error.split(":")[0]) and missing in lines[0]
    assert lines[1] == "False"


def test_import_error_of_the_host_module_itself_propagates(tmp_path):
    write_module(tmp_path, "Live_Graph", "raise RuntimeError('no display')\n")
    proc = run_python(
        """
        import sys
        try:
            import Orv_Tandrel_Pim
        except RuntimeError as e:
            print('RuntimeError', e)
        print(sorted(k for k in ('Rovanta', 'pyautogui', 'Orv_Tandrel_Pim') if k in sys.modules))
        try:
            import Orv_Tandrel_Pim
        except RuntimeError as e:
            print('again', e)
        """,
        path=[str(tmp_path)],
    )
    assert proc.stdout.splitlines() == ["RuntimeError no display", "['Rovanta', 'pyautogui']", "again no display"]


@pytest.mark.parametrize("builtin", ["round", "open", "min", "range", "max"])
def test_missing_builtin_fails_with_name_error(builtin):
    proc = run_python(
        f"""
        import builtins, sys
        saved = builtins.{builtin}
        del builtins.{builtin}
        try:
            import Orv_Tandrel_Pim
        except NameError as e:
            print(e)
        finally:
            builtins.{builtin} = saved
        print('Rovanta' in sys.modules)
        """
    )
    assert proc.stdout.splitlines() == [f"name '{builtin}' is not defined", "False"]


def test_kept_builtins_ignore_later_rebinding(strategy, monkeypatch):
    import builtins

    monkeypatch.setattr(builtins, "round", lambda *a: 999)
    assert strategy.round_to_next_multiple_of_0_05(1.23) == 1.25


def test_second_import_gives_the_same_module(strategy):
    proc = run_python(
        """
        import importlib, sys
        import Orv_Tandrel_Pim as first
        spec, fn = first.__spec__, first.nearest_multiple_of_4
        del sys.modules['Orv_Tandrel_Pim']
        import Orv_Tandrel_Pim as second
        print(second is first, second.__spec__ is spec, second.nearest_multiple_of_4 is fn)
        print(importlib.reload(second) is first, first.nearest_multiple_of_4 is fn)
        """
    )
    assert proc.stdout.splitlines() == ["True True True", "True True"]


def test_failed_import_runs_the_body_again(tmp_path):
    write_module(tmp_path, "Live_Graph", """
        import os
        if not os.path.exists(os.environ['ORV_FLAG']):
            open(os.environ['ORV_FLAG'], 'w').close()
            raise ImportError('first time')
        """)
    proc = run_python(
        """
        try:
            import Orv_Tandrel_Pim
        except ImportError as e:
            print('failed', e)
        import Orv_Tandrel_Pim
        print(Orv_Tandrel_Pim.round_to_next_multiple_of_0_8(1.0))
        """,
        path=[str(tmp_path)],
        env={"ORV_FLAG": str(tmp_path / "flag")},
    )
    assert proc.stdout.splitlines() == ["failed first time", "1.6"]


# ------------------------------------------------ the module definitions

MODULES = ["Orv_Tandrel_Pim", "Add_strategy_Orv_Tandrel_Pim"]
# The installer's body edits the front-end files of sys._MEIPASS: an empty
# folder there gives it nothing to edit.
QUIET_IMPORT = "import sys, tempfile; sys._MEIPASS = tempfile.mkdtemp()\n"


def _library(name):
    found = [path for suffix in importlib.machinery.EXTENSION_SUFFIXES
             for path in glob.glob(os.path.join(MODULE_DIR, name + suffix))]
    assert len(found) == 1, found
    return found[0]


@pytest.mark.parametrize("name", MODULES)
def test_the_library_exports_only_its_init_entry(name):
    nm = shutil.which("nm")
    if not nm or not sys.platform.startswith("linux"):
        pytest.skip("needs nm and an ELF library")
    listing = subprocess.run([nm, "-D", "--defined-only", _library(name)], capture_output=True, text=True,
                             check=True).stdout
    assert [line.split()[-1] for line in listing.splitlines() if line.strip()] == [f"PyInit_{name}"]


# Runs `code` in a sub-interpreter; what the code writes to the file
# descriptor `fd` comes back to the main interpreter through a pipe.
SUBINTERPRETER_ROUTES = {
    "run_in_subinterp": ("_testcapi", "_testcapi.run_in_subinterp(code)"),
    "interpreters": ("_xxsubinterpreters", "_xxsubinterpreters.run_string(_xxsubinterpreters.create(), code)"),
}
def _try_import(name):
    """Code that imports `name` and writes the outcome to the descriptor FD."""
    return f"""
import os
try:
    import {name}
    outcome = 'imported'
except ImportError as e:
    outcome = f'{{type(e).__name__}} {{e.name}}: {{e}}'
os.write(FD, outcome.encode())
"""


def _in_subinterpreter(route, name, before="", after=""):
    module, run = SUBINTERPRETER_ROUTES[route]
    return run_python(
        QUIET_IMPORT
        + f"""
import os, {module}
read_end, fd = os.pipe()
code = {_try_import(name)!r}.replace('FD', str(fd))
def sub():
    {run}
    return os.read(read_end, 1000).decode()
outcomes = [sub()]
{before}
import {name}
main = {name}
outcomes.append(sub())
{after}
print(repr(outcomes))
"""
    )


@pytest.mark.parametrize("route", SUBINTERPRETER_ROUTES)
@pytest.mark.parametrize("name", MODULES)
def test_a_sub_interpreter_cannot_import_the_module(name, route):
    """Before and after the main interpreter's import: ImportError in the
    sub-interpreter, and the main interpreter's module is unaffected."""
    pytest.importorskip(SUBINTERPRETER_ROUTES[route][0])
    proc = _in_subinterpreter(route, name, after=f"assert sys.modules[{name!r}] is main")
    refusal = f"ImportError {name}: {name} cannot be imported in a sub-interpreter"
    declared = f"ImportError None: module {name} does not support loading in subinterpreters"
    outcomes = eval(proc.stdout.splitlines()[-1])
    assert len(outcomes) == 2
    for outcome in outcomes:
        # 3.12 refuses an isolated interpreter itself, on the definition's word
        assert outcome.startswith(refusal) or (sys.version_info >= (3, 12) and outcome == declared), outcome


@pytest.mark.skipif(sys.version_info < (3, 12), reason="the multiple-interpreters slot is new in 3.12")
@pytest.mark.parametrize("name", MODULES)
def test_the_definition_declares_one_interpreter_only(name):
    """A legacy sub-interpreter that checks its extensions refuses the module on
    the definition's declaration alone, before the module's own refusal runs."""
    _testcapi = pytest.importorskip("_testcapi")
    config = dict(use_main_obmalloc=True, allow_fork=True, allow_exec=True, allow_threads=True,
                  allow_daemon_threads=True, check_multi_interp_extensions=True)
    try:
        _testcapi.run_in_subinterp_with_config("pass", **config, gil=1)  # 1: the shared GIL
        config["gil"] = 1
    except TypeError:
        config["own_gil"] = False
    proc = run_python(
        QUIET_IMPORT
        + f"""
import os, _testcapi
read_end, fd = os.pipe()
code = {_try_import(name)!r}.replace('FD', str(fd))
_testcapi.run_in_subinterp_with_config(code, **{config!r})
print(os.read(read_end, 1000).decode())
"""
    )
    assert proc.stdout.splitlines()[-1] == f"ImportError None: module {name} does not support loading in subinterpreters"


@pytest.mark.parametrize("name", MODULES)
def test_a_re_import_leaves_every_attribute_as_the_user_left_it(name):
    proc = run_python(
        QUIET_IMPORT
        + f"""
import sys
import {name} as first
first.__file__, first.__package__, first.__name__ = 'mine', 'pkg', 'renamed'
first.__cached__ = 'also mine'
del first.__loader__
first.__test__['kept'] = True
before = dict(vars(first))
del sys.modules[{name!r}]
import {name} as again
changed = sorted(k for k in set(before) | set(vars(again)) if before.get(k, KeyError) is not vars(again).get(k, KeyError))
print(again is first, changed)
"""
    )
    assert proc.stdout.splitlines()[-1] == "True []"


def test_a_retry_after_a_failed_import_starts_clean():
    """What the failed first import kept is released with it; the retry keeps
    the builtins of its own moment, exactly as a first successful import does."""
    measure = """
import builtins, datetime, json, math, random, sys, time
kept = {name: getattr(builtins, name) for name in ('round', 'open', 'min', 'range', 'max')}
kept['random'] = random
def counts():
    return {name: sys.getrefcount(obj) for name, obj in kept.items()}
before = counts()
"""
    failing_first = measure + """
def fake_round(*args):
    return 'fake'
fake_count = sys.getrefcount(fake_round)
builtins.round = fake_round
sys.modules['Live_Graph'] = None
try:
    import Orv_Tandrel_Pim
except ImportError:
    pass
builtins.round = kept['round']
del sys.modules['Live_Graph']
print(counts() == before, sys.getrefcount(fake_round) == fake_count)
import Orv_Tandrel_Pim
print(Orv_Tandrel_Pim.round_to_next_multiple_of_0_05(1.23))
print(sorted((name, count - before[name]) for name, count in counts().items()))
"""
    succeeding_first = measure + """
import Orv_Tandrel_Pim
print(sorted((name, count - before[name]) for name, count in counts().items()))
"""
    failed, retried, deltas = run_python(failing_first).stdout.splitlines()
    assert failed == "True True"
    assert retried == "1.25"
    assert deltas == run_python(succeeding_first).stdout.strip()


CPP_EXCEPTIONS = [
    # kind the helper throws, the Python error it becomes, its message
    ("python", KeyError, "'set by the interpreter'"),
    ("value_error", ValueError, "pybind11 value error"),
    ("index_error", IndexError, "pybind11 index error"),
    ("bad_alloc", MemoryError, ""),
    ("runtime_error", SystemError, "plain C++ error"),
    ("other", SystemError, "unknown C++ exception"),
]


@pytest.mark.parametrize("kind, error, message", CPP_EXCEPTIONS)
def test_module_bodies_and_functions_translate_cpp_exceptions_alike(kind, error, message):
    helper = native()
    for run in (helper.function_raising, helper.body_raising):
        with pytest.raises(error) as info:
            run(kind)
        assert type(info.value) is error and str(info.value) == message


class _ExitRecorder:
    """A context manager that keeps what __exit__ is given, the exception
    being handled meanwhile, and then answers `answer` (raises OSError for
    "raise")."""

    def __init__(self, answer):
        self.answer = answer
        self.exits = []

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.exits.append((exc_info, sys.exc_info()[1]))
        if self.answer == "raise":
            raise OSError("exit failed")
        return self.answer


@pytest.mark.parametrize("kind, error, message", CPP_EXCEPTIONS)
def test_with_blocks_hand_every_cpp_exception_to_exit_translated(kind, error, message):
    """The shared with-block code that both modules use: a C++ exception of
    the body reaches __exit__ as its Python error, as the one being handled;
    it goes on, is suppressed, or is the context of __exit__'s own error, as
    the with statement has it."""
    helper = native()
    goes_on = _ExitRecorder(False)
    with pytest.raises(error) as info:
        helper.with_raising(goes_on, kind)
    assert type(info.value) is error and str(info.value) == message
    [((exc_type, value, traceback), handled)] = goes_on.exits
    assert exc_type is error and value is info.value and handled is info.value
    assert traceback is None  # raised in C++: no Python frame has seen it yet

    suppressing = _ExitRecorder(True)
    assert helper.with_raising(suppressing, kind) is False
    assert type(suppressing.exits[0][0][1]) is error

    with pytest.raises(OSError, match="^exit failed$") as info:
        helper.with_raising(_ExitRecorder("raise"), kind)
    assert type(info.value.__context__) is error and str(info.value.__context__) == message
