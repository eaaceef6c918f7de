"""The strategy module's body: what an import binds, in which order, and how
its functions are called."""
import re

import pytest

from conftest import run_python, write_module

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
