"""Recording host for tests: a scripted stand-in for everything the strategy
talks to, with one trace of every call, sleep and printed line.

Quick start
-----------
::

    from recording_host import RecordingHost, ScriptExhausted

    def test_first_spin(strategy, monkeypatch):
        host = RecordingHost(results=[5])          # one spin, won on 5
        host.install(strategy, monkeypatch)        # Rovanta, time, Live_Graph, pyautogui
        with host.capture_prints(), pytest.raises(ScriptExhausted):
            strategy.Orv_Tandrel_Pim_Strategy("Stake_us", "Instant Roulette", "USD", 0.1, 100, 10, 50,
                                              [0, 0, "Agressive", "Orv Tandrel Pim 1A"], "a@b.c", "v1", True)
        host.expect([("LiveGraph", ("Live Stats", "Orv Tandrel Pim 1A", "assets/Rovanta_logo.ico", 100)),
                     ("update_graph", ("Orv Tandrel Pim 1A", [0], [100], 0)),
                     "keep_alive"], start=host.index("LiveGraph"))
        assert host.calls("result_check")[0].args == ("Stake_us", "Instant Roulette", 1)

The trace
---------
`host.trace` is one list of `Event(name, args, kwargs)` named tuples (they
compare equal to plain `(name, args, kwargs)` tuples), in call order:

- host operations under their own names, e.g.
  `("can_I_bet", ("Stake_us", "Instant Roulette"), {})`,
  `("send_email", (...11 fields...), {"from_addr": "..."})`;
- the live graph: `("LiveGraph", (title, variant, icon, balance), {})`,
  `("update_graph", (label, spins, balances, bet), {})`, `("keep_alive", (), {})`,
  `("run", (), {})`;
- `("size", (), {})` for `pyautogui.size()`;
- `("sleep", (seconds,), {})` for the fake `time.sleep`, and, only with
  `record_time=True`, `("time", (), {})` for `time.time()`;
- `("print", (line,), {})` for each line printed inside `capture_prints()`.

`args` is always a tuple and `kwargs` a dict.  Lists, tuples and dicts among
the arguments are copied when the call is made (recursively), so later
changes to the strategy's own lists do not show in the trace; every other
argument is the very object passed (identity checks work).  A call whose
arguments do not fit the host's layout (wrong count, unknown keyword) raises
TypeError and is not recorded.

Answers
-------
`host.answer(name, spec)` (or `answers={name: spec}` in the constructor)
scripts what a call returns; `name` is any event name above except "print".
`spec` is:

- a `list`: one item per call, in order; an item that is a `Raise` raises
  its exception instead.  When the list is used up, the next call raises
  `ScriptExhausted`;
- `Raise(exception)`: every call raises it;
- `Const(value)`: every call returns `value` (use it to return a list or a
  callable itself);
- any other callable: called with the call's own arguments (`*args,
  **kwargs`); its result is the answer;
- anything else: returned by every call.

Answers are the very objects scripted, never copies.  Defaults: `can_I_bet`
True, `bet_time_closed` True, `is_light` False, `max_bets` [100, 0, 0, 200],
`get_base_units` [0.1, 0.5, 1, 5, 25], `find_best_combination` {amount: 1},
`optimize_bet_placement` "Old way", `format_time` "HH:MM:SS" of its
argument, `size` (1920, 1080) (the `screen` option), `LiveGraph` a recording
graph object, `time` the fake clock's reading, everything else None.  A
scripted `sleep` answer does not change that sleeping moves the clock.

Results and spins
-----------------
`result_check(casino, table, k)` answers `history[k - 1]`: `history` holds
the table's results newest first (k = 1 is the latest).  A spin happens when
`can_I_bet` answers true after a true `bet_time_closed`, the table reopening
after the wheel stopped: the next number of the `results` script is then put
in front of `history`.  When `results` is used up, that `can_I_bet` call
(already recorded) raises `ScriptExhausted`, which ends the session; so
`results=[5, 17]` plays exactly two spins.  `results=None` turns spins off
(`history` never changes).  A `k` beyond `history` raises `ScriptExhausted`,
a `k` below 1 ValueError.  `host.spins` counts the spins so far.  Scripting
`result_check` yourself replaces this model for its answers only.

Limits
------
`max_events` (default 100000) caps the trace: the event past it raises
`TraceLimitExceeded`, so a session that never ends fails fast.

Pieces to install
-----------------
- `host.rovanta`: module-like namespace with every `Rovanta` operation;
- `host.time`: fake `time` (`time()`, `monotonic()`, `perf_counter()`,
  `sleep()`); `sleep` records and moves the virtual clock, `host.time.now` is
  the clock (starts at `clock_start`), `host.time.slept` the sum of sleeps;
- `host.live_graph_module`: namespace with the recording `LiveGraph`;
- `host.pyautogui`: namespace with the recording `size()`.
`host.install(module, monkeypatch)` binds the four as the module globals
`Rovanta`, `time`, `Live_Graph` and `pyautogui` of `module` (restored by
monkeypatch at the end of the test; without monkeypatch it returns a function
that restores them).  `Rovanta.use(host.rovanta)` makes the stand-in
`Rovanta` module itself answer through the host.

Printed lines
-------------
`with host.capture_prints(echo=False):` swaps `sys.stdout` for a writer that
records every complete line as a "print" event (a last line without newline
is recorded when the block ends); `echo=True` also writes it through.

Assertion helpers
-----------------
- `host.calls(name)`: the events of that name; `host.args(name)`: their args;
- `host.names(only=None)`: the event names in order (optionally only those in
  `only`); `host.index(name, start=0)`: position of the next such event;
- `host.events(start=0, stop=None, only=None)`: a slice of the trace,
  optionally only events whose name is in `only`;
- `host.expect(expected, start=0, only=None, strict=True)`: asserts that the
  trace from `start` (after filtering by `only`) begins with `expected` and
  returns the trace position just after the last matched event, so checks
  can be chained.  An expected entry is `(name, args, kwargs)`, `(name, args)`
  (kwargs empty) or just `name` (any arguments); `ANY` matches any value at
  any depth.  `strict` compares types too (1 is not 1.0, True is not 1, a
  list is not a tuple).  The error shows the first difference in context;
- `assert_events(actual, expected, strict=True)`: the same check, for whole
  lists of events;
- `same(expected, actual, strict=True)`: the comparison itself.

pytest fixture
--------------
`make_host` (every test has it: tests/conftest.py registers this module): a factory that builds a
`RecordingHost(**options)`, installs it into `Orv_Tandrel_Pim` and captures
prints for the rest of the test: `host = make_host(results=[5, 0])`.
"""
import contextlib
import inspect
import io
import math
import operator
import sys
import types
from collections import namedtuple

import pytest

import Live_Graph as _live_graph_standin
import Rovanta as _rovanta_standin
from simtable import format_time
from virtual_time import VirtualClock

Event = namedtuple("Event", "name args kwargs")

DEFAULT_HISTORY = (32, 15, 19, 4, 21, 2, 25, 17, 34, 6, 27, 13, 36)


class ScriptExhausted(RuntimeError):
    """The session asked for more than the test scripted."""


class TraceLimitExceeded(RuntimeError):
    """The trace reached its `max_events` cap."""


class Raise:
    """An answer that raises `exception`."""

    def __init__(self, exception):
        self.exception = exception

    def __repr__(self):
        return f"Raise({self.exception!r})"


class Const:
    """An answer that returns `value` itself on every call."""

    def __init__(self, value):
        self.value = value

    def __repr__(self):
        return f"Const({self.value!r})"


class _Any:
    def __repr__(self):
        return "ANY"


ANY = _Any()


def _freeze(value):
    if isinstance(value, list):
        return [_freeze(v) for v in value]
    if isinstance(value, tuple) and not hasattr(value, "_fields"):
        return tuple(_freeze(v) for v in value)
    if isinstance(value, dict):
        return {k: _freeze(v) for k, v in value.items()}
    return value


class _Script:
    """One operation's answers, from a spec (see the module's text)."""

    def __init__(self, name, spec):
        self.name = name
        self.items = None
        self.used = 0
        if isinstance(spec, list):
            self.items = list(spec)
        self.spec = spec

    def answer(self, args, kwargs):
        spec = self.spec
        if self.items is not None:
            if self.used >= len(self.items):
                raise ScriptExhausted(f"{self.name}: all {len(self.items)} scripted answers are used")
            item = self.items[self.used]
            self.used += 1
            if isinstance(item, Raise):
                raise item.exception
            return item
        if isinstance(spec, Raise):
            raise spec.exception
        if isinstance(spec, Const):
            return spec.value
        if callable(spec):
            return spec(*args, **kwargs)
        return spec


def same(expected, actual, strict=True):
    """Whether `actual` matches `expected`: equal values, and with `strict`
    also the same types at every depth; `ANY` in `expected` matches anything."""
    if expected is ANY:
        return True
    if isinstance(expected, (list, tuple)) and isinstance(actual, (list, tuple)):
        plain = (tuple, Event)
        kinds_match = type(expected) is type(actual) or (isinstance(expected, plain) and isinstance(actual, plain))
        if strict and not kinds_match:
            return False
        return len(expected) == len(actual) and all(same(e, a, strict) for e, a in zip(expected, actual))
    if isinstance(expected, dict) and isinstance(actual, dict):
        if strict and type(expected) is not type(actual):
            return False
        return expected.keys() == actual.keys() and all(same(v, actual[k], strict) for k, v in expected.items())
    if strict and type(expected) is not type(actual):
        return False
    if isinstance(expected, float) and isinstance(actual, float) and math.isnan(expected) and math.isnan(actual):
        return True
    return expected == actual


def _as_event(entry):
    if isinstance(entry, str):
        return Event(entry, ANY, ANY)
    if len(entry) == 2:
        return Event(entry[0], entry[1], {})
    return Event(*entry)


def _describe_mismatch(position, expected, actual_events, context):
    lines = [f"trace differs at expected entry {position}:"]
    lines.append(f"  expected: {expected!r}")
    if position < len(actual_events):
        lines.append(f"  actual:   {tuple(actual_events[position])!r}")
    else:
        lines.append(f"  actual:   (trace ends after {len(actual_events)} events)")
    before = actual_events[max(0, position - context):position]
    if before:
        lines.append("  after:")
        lines.extend(f"    {tuple(e)!r}" for e in before)
    return "\n".join(lines)


def assert_events(actual, expected, strict=True, context=3):
    """Asserts that the events `actual` match `expected` entry by entry (see
    `RecordingHost.expect` for the entry forms)."""
    expected = [_as_event(e) for e in expected]
    for i, want in enumerate(expected):
        if i >= len(actual) or not same(want, actual[i], strict):
            raise AssertionError(_describe_mismatch(i, want, actual, context))
    if len(actual) != len(expected):
        raise AssertionError(f"trace has {len(actual) - len(expected)} more events than expected; "
                             f"the first is {tuple(actual[len(expected)])!r}")


class _PrintRecorder(io.TextIOBase):
    def __init__(self, host, echo):
        self._host = host
        self._echo = echo
        self._pending = ""

    def writable(self):
        return True

    def write(self, text):
        if self._echo is not None:
            self._echo.write(text)
        self._pending += text
        while "\n" in self._pending:
            line, self._pending = self._pending.split("\n", 1)
            self._host._record("print", (line,), {})
        return len(text)

    def finish(self):
        if self._pending:
            line, self._pending = self._pending, ""
            self._host._record("print", (line,), {})


class _RecordingClock(VirtualClock):
    def __init__(self, host, start):
        super().__init__(start)
        self._host = host

    def time(self):
        return self._host._call("time", (), {}, record=self._host.record_time)

    def monotonic(self):
        return self.now

    perf_counter = monotonic

    def sleep(self, seconds):
        self._host._call("sleep", (seconds,), {})
        super().sleep(seconds)


class _RecordingGraph:
    """The object that the recording `LiveGraph(...)` gives by default."""

    def __init__(self, host):
        self._host = host

    def update_graph(self, *args, **kwargs):
        return self._host._checked_call("update_graph", args, kwargs)

    def keep_alive(self, *args, **kwargs):
        return self._host._checked_call("keep_alive", args, kwargs)

    def run(self, *args, **kwargs):
        return self._host._checked_call("run", args, kwargs)


def _method_signature(method):
    params = list(inspect.signature(method).parameters.values())[1:]  # without self
    return inspect.Signature(params)


_SIGNATURES = {name: inspect.signature(getattr(_rovanta_standin, name)) for name in _rovanta_standin.OPERATIONS}
_SIGNATURES.update(
    LiveGraph=_method_signature(_live_graph_standin.LiveGraph.__init__),
    update_graph=_method_signature(_live_graph_standin.LiveGraph.update_graph),
    keep_alive=_method_signature(_live_graph_standin.LiveGraph.keep_alive),
    run=_method_signature(_live_graph_standin.LiveGraph.run),
    size=inspect.Signature(),
)
_ANSWERABLE = frozenset(_SIGNATURES) | {"sleep", "time"}


class RecordingHost:
    """A scripted, recording host; see the module's text for the whole API.

    Options: `results` (spins' winning numbers in play order; None: no
    spins), `history` (past results, newest first), `screen` (what
    `pyautogui.size()` answers), `clock_start` (the fake clock's start),
    `max_events` (trace cap), `record_time` (record `time()` calls too),
    `answers` (dict name -> spec, as `answer`).
    """

    def __init__(self, *, results=(), history=DEFAULT_HISTORY, screen=(1920, 1080),
                 clock_start=1_700_000_000.0, max_events=100_000, record_time=False, answers=None):
        self.trace = []
        self.max_events = max_events
        self.record_time = record_time
        self.results = None if results is None else list(results)
        self.history = list(history)
        self.spins = 0
        self._closed = False
        self.time = _RecordingClock(self, clock_start)
        self._scripts = {}
        defaults = {
            "can_I_bet": True,
            "bet_time_closed": True,
            "is_light": False,
            "max_bets": Const([100, 0, 0, 200]),
            "get_base_units": Const([0.1, 0.5, 1, 5, 25]),
            "find_best_combination": lambda casino, table, currency, amount, version: {amount: 1},
            "optimize_bet_placement": "Old way",
            "format_time": format_time,
            "result_check": self._result_from_history,
            "size": Const(screen),
            "LiveGraph": lambda *args, **kwargs: _RecordingGraph(self),
            "time": lambda: self.time.now,
        }
        for name in _ANSWERABLE:
            self.answer(name, defaults.get(name))
        for name, spec in (answers or {}).items():
            self.answer(name, spec)

        self.rovanta = types.ModuleType("Rovanta", "Recording host operations")
        for name in _rovanta_standin.OPERATIONS:
            setattr(self.rovanta, name, self._operation(name))
        self.live_graph_module = types.ModuleType("Live_Graph", "Recording live graph")
        self.live_graph_module.LiveGraph = lambda *args, **kwargs: self._checked_call("LiveGraph", args, kwargs)
        self.pyautogui = types.ModuleType("pyautogui", "Recording pyautogui")
        self.pyautogui.size = lambda *args, **kwargs: self._checked_call("size", args, kwargs)

    # -- scripting ----------------------------------------------------------

    def answer(self, name, spec):
        """Scripts the answers of `name` (see the module's text); returns the
        host, so calls can be chained."""
        if name not in _ANSWERABLE:
            raise ValueError(f"no operation {name!r} to answer; known: {sorted(_ANSWERABLE)}")
        self._scripts[name] = _Script(name, spec)
        return self

    def _result_from_history(self, casino, table, k):
        k = operator.index(k)
        if k < 1:
            raise ValueError(f"result_check: k must be 1 or more, not {k}")
        if k > len(self.history):
            raise ScriptExhausted(f"result_check: asked for result {k}, the history holds {len(self.history)}")
        return self.history[k - 1]

    def _next_spin(self):
        if self.results is None:
            return
        if self.spins >= len(self.results):
            raise ScriptExhausted(f"results: all {len(self.results)} scripted spins are played")
        self.history.insert(0, self.results[self.spins])
        self.spins += 1

    # -- recording ----------------------------------------------------------

    def _record(self, name, args, kwargs):
        if len(self.trace) >= self.max_events:
            raise TraceLimitExceeded(f"the trace reached {self.max_events} events (last: {self.trace[-1].name})")
        self.trace.append(Event(name, _freeze(tuple(args)), _freeze(dict(kwargs))))

    def _call(self, name, args, kwargs, record=True):
        if record:
            self._record(name, args, kwargs)
        value = self._scripts[name].answer(args, kwargs)
        if name == "bet_time_closed" and value:
            self._closed = True
        elif name == "can_I_bet" and value and self._closed:
            self._closed = False
            self._next_spin()
        return value

    def _checked_call(self, name, args, kwargs):
        try:
            _SIGNATURES[name].bind(*args, **kwargs)
        except TypeError as e:
            raise TypeError(f"{name}(): {e}") from None
        return self._call(name, args, kwargs)

    def _operation(self, name):
        def operation(*args, **kwargs):
            return self._checked_call(name, args, kwargs)

        operation.__name__ = operation.__qualname__ = name
        operation.__signature__ = _SIGNATURES[name]
        return operation

    @contextlib.contextmanager
    def capture_prints(self, echo=False):
        """Records printed lines as "print" events while the block runs."""
        recorder = _PrintRecorder(self, sys.stdout if echo else None)
        saved, sys.stdout = sys.stdout, recorder
        try:
            yield self
        finally:
            sys.stdout = saved
            recorder.finish()

    def install(self, module, monkeypatch=None):
        """Binds the recorders as `module`'s globals Rovanta, time, Live_Graph
        and pyautogui.  With monkeypatch they are restored after the test;
        without, the returned function restores them."""
        pieces = {"Rovanta": self.rovanta, "time": self.time,
                  "Live_Graph": self.live_graph_module, "pyautogui": self.pyautogui}
        if monkeypatch is not None:
            for name, value in pieces.items():
                monkeypatch.setattr(module, name, value)
            return None
        saved = {name: getattr(module, name) for name in pieces}
        for name, value in pieces.items():
            setattr(module, name, value)

        def restore():
            for name, value in saved.items():
                setattr(module, name, value)

        return restore

    # -- reading the trace ----------------------------------------------------

    def calls(self, name):
        return [e for e in self.trace if e.name == name]

    def args(self, name):
        return [e.args for e in self.trace if e.name == name]

    def names(self, only=None):
        return [e.name for e in self.trace if only is None or e.name in only]

    def index(self, name, start=0):
        """Trace position of the first event `name` at or after `start`."""
        for i in range(start, len(self.trace)):
            if self.trace[i].name == name:
                return i
        raise ValueError(f"no event {name!r} in the trace from position {start}")

    def events(self, start=0, stop=None, only=None):
        return [e for e in self.trace[start:stop] if only is None or e.name in only]

    def expect(self, expected, start=0, only=None, strict=True, context=3):
        """Asserts that the trace from `start` (only events named in `only`,
        when given) begins with `expected`; returns the trace position after
        the last matched event."""
        positions = [i for i in range(start, len(self.trace)) if only is None or self.trace[i].name in only]
        picked = [self.trace[i] for i in positions]
        try:
            assert_events(picked[:len(expected)], expected, strict, context)
        except AssertionError as e:
            raise AssertionError(f"{e}\n  (compared from trace position {start}, only={only!r})") from None
        return positions[len(expected) - 1] + 1 if expected else start


@pytest.fixture
def make_host(monkeypatch):
    """Factory of recording hosts installed into `Orv_Tandrel_Pim`, with
    prints captured until the test ends: `host = make_host(results=[5])`."""
    import Orv_Tandrel_Pim

    with contextlib.ExitStack() as stack:
        def make(**options):
            host = RecordingHost(**options)
            host.install(Orv_Tandrel_Pim, monkeypatch)
            stack.enter_context(host.capture_prints())
            return host

        yield make
