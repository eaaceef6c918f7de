"""Left-to-right evaluation in the live session: where one expression has two
or more operands that each call into the interpreter, they run in the order
the interpreter evaluates them, callee before arguments, left operand before
right.  Money values are numbers that log every operation, host modules are
proxies that log every lookup; each case asserts a stretch of that log, or
which of two errors reaches the caller."""
import math

import pytest

from recording_host import ScriptExhausted
from session_trace import A1, CONSERVATIVE, UNREAD, Road, closed, opened, play, script

LOG = []


def show(x):
    return repr(x.value if isinstance(x, Num) else x)


class Num:
    """A float that logs each operation as text (and raises where `fail`
    names that text) and gives Nums back."""

    fail = {}

    def __init__(self, value):
        self.value = float(value)

    def _op(self, text, result):
        LOG.append(text)
        if text in Num.fail:
            raise Num.fail[text]
        return result

    def _binary(self, symbol, other, fn, reflected=False):
        o = other.value if isinstance(other, Num) else other
        a, b = (o, self.value) if reflected else (self.value, o)
        text = f"{show(other) if reflected else show(self)} {symbol} {show(self) if reflected else show(other)}"
        return self._op(text, Num(fn(a, b)))

    def __add__(self, o): return self._binary("+", o, lambda a, b: a + b)
    def __radd__(self, o): return self._binary("+", o, lambda a, b: a + b, True)
    def __sub__(self, o): return self._binary("-", o, lambda a, b: a - b)
    def __rsub__(self, o): return self._binary("-", o, lambda a, b: a - b, True)
    def __mul__(self, o): return self._binary("*", o, lambda a, b: a * b)
    def __rmul__(self, o): return self._binary("*", o, lambda a, b: a * b, True)
    def __truediv__(self, o): return self._binary("/", o, lambda a, b: a / b)
    def __rtruediv__(self, o): return self._binary("/", o, lambda a, b: a / b, True)
    def __neg__(self): return self._op(f"-{show(self)}", Num(-self.value))
    def __round__(self, n=None): return self._op(f"round({show(self)})", Num(round(self.value, n)))
    def __int__(self): return int(self.value)
    def __ceil__(self): return self._op(f"ceil({show(self)})", math.ceil(self.value))
    def __float__(self): return self.value
    def __hash__(self): return hash(self.value)

    def _compare(self, symbol, other, fn):
        o = other.value if isinstance(other, Num) else other
        return self._op(f"{show(self)} {symbol} {show(other)}", fn(self.value, o))

    def __lt__(self, o): return self._compare("<", o, lambda a, b: a < b)
    def __le__(self, o): return self._compare("<=", o, lambda a, b: a <= b)
    def __gt__(self, o): return self._compare(">", o, lambda a, b: a > b)
    def __ge__(self, o): return self._compare(">=", o, lambda a, b: a >= b)
    def __eq__(self, o): return self._compare("==", o, lambda a, b: a == b)
    def __ne__(self, o): return self._compare("!=", o, lambda a, b: a != b)

    def __repr__(self): return f"Num({self.value!r})"


class Lookups:
    """A module stand-in that logs each attribute looked up on it."""

    def __init__(self, name, target):
        self._name, self._target = name, target

    def __getattr__(self, attribute):
        LOG.append(f"{self._name}.{attribute}")
        return getattr(self._target, attribute)


@pytest.fixture
def log():
    LOG.clear()
    Num.fail = {}
    yield LOG
    LOG.clear()
    Num.fail = {}


def marker(text, answers):
    """A host answer that writes `text` into the log before answering."""
    answers = iter(answers)

    def answer(*args):
        LOG.append(text)
        return next(answers)

    return answer


def assert_run(log, expected):
    """`expected` stands in the log as one unbroken run."""
    starts = [i for i, entry in enumerate(log) if entry == expected[0]]
    assert any(log[i:i + len(expected)] == expected for i in starts), (expected, log)


ROAD = Road(Num(1000.0))


def logged_session(make_host, strategy, passes, *, mode=CONSERVATIVE):
    host = make_host(**script(*passes, opened(UNREAD)))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD, mode=mode, base_unit=Num(1.0), goal=Num(10000.0), max_loss=Num(5000.0))
    return host


# ---------------------------------------------------------------------------
# Money expressions of the ladders.

@pytest.mark.parametrize(
    "results, expected",
    [
        pytest.param([0, 0, 0, 0], ["1000.0 - 868.0", "round(132.0)", "-2 * 58.0", "3.6 * 58.0", "round(208.8)",
                                    "-116.0 + 208.8", "92.80000000000001 > 132.0"],
                     id="loss side: (-2 * bet_amount) + round(3.6 * bet_amount, 2) > difference"),
        pytest.param([0, 0, 0, 4], ["1000.0 - 958.0", "round(42.0)", "-58.0", "1.8 * 58.0", "round(104.4)",
                                    "-58.0 + 104.4", "46.400000000000006 > 42.0"],
                     id="win side: (-bet_amount) + round(1.8 * bet_amount, 2) > difference"),
    ],
)
def test_conservative_check_weighs_the_net_win_left_to_right(strategy, make_host, log, results, expected):
    # 1A "Conservative": stakes of 20, 25 and 29 units lost, then the
    # level-4 stake of 58 (the 29 units doubled) lost, or won on the edge 4.
    logged_session(make_host, strategy, [opened(r) for r in results])
    assert_run(log, expected)


def test_drawdown_test_computes_the_deficit_before_its_bound(strategy, make_host, log):
    # Two losses read in closed windows: level 3 with no deficit.  The
    # deficit is measured before each bound (7 units, then 4 units).
    logged_session(make_host, strategy, [closed(0), closed(0)])
    assert_run(log, ["1000.0 - 1000.0", "round(0.0)", "7 * 1.0", "round(7.0)", "0.0 <= 7.0",
                     "1000.0 - 1000.0", "round(0.0)", "4 * 1.0", "round(4.0)", "0.0 <= 4.0"])


# ---------------------------------------------------------------------------
# Host calls: the operation is looked up before its arguments run.

def test_host_operations_are_looked_up_before_their_arguments(strategy, make_host, monkeypatch, log):
    host = make_host(**script(opened(UNREAD)))
    monkeypatch.setattr(strategy, "Rovanta", Lookups("Rovanta", host.rovanta))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD, base_unit=Num(1.0), goal=Num(10000.0), max_loss=Num(5000.0), live=True)
    # The straight-up plan: round(base_unit, 2) after the lookup.
    assert_run(log, ["1.0 > 100", "Rovanta.find_best_combination", "round(1.0)", "Rovanta.click_at_base_unit"])


def test_focus_clicks_divide_width_then_height_after_the_lookup(strategy, make_host, monkeypatch, log):
    host = make_host(**script(opened(UNREAD)), screen=(Num(1920), Num(1080)))
    monkeypatch.setattr(strategy, "Rovanta", Lookups("Rovanta", host.rovanta))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD)
    start = log.index("Rovanta.click_at")
    clicks = [entry for entry in log[start:] if entry == "Rovanta.click_at" or "/ 2" in entry][:6]
    assert clicks == ["Rovanta.click_at", "1920.0 / 2", "1080.0 / 2"] * 2


def test_live_graph_method_is_looked_up_before_the_rounded_stake(strategy, make_host, log):
    class Window:
        def __init__(self, *args):
            pass

        def __getattr__(self, name):
            LOG.append(f"live_graph.{name}")
            return lambda *args: None

    make_host(**script(opened(UNREAD), answers={"LiveGraph": Window}))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD, base_unit=Num(1.0), goal=Num(10000.0), max_loss=Num(5000.0), live=True)
    refresh = log.index("live_graph.update_graph", log.index("live_graph.keep_alive"))
    assert log[refresh:refresh + 3] == ["live_graph.update_graph", "round(20.0)", "live_graph.keep_alive"]


# ---------------------------------------------------------------------------
# Which error reaches the caller.

class Unordered:
    """A chip value that cannot be compared: min() of a list of two fails."""

    def __lt__(self, other):
        raise TypeError("chips cannot be compared")

    __gt__ = __lt__


@pytest.mark.parametrize(
    "case, error",
    [
        ("pause chip: the missing operation before min()", AttributeError),
        ("focus clicks: the width before the height", ZeroDivisionError),
    ],
)
def test_the_first_failing_operand_wins(strategy, make_host, log, case, error):
    if case.startswith("pause"):
        def chips(*args):  # the host loses its chip selection as the pause starts
            del host.rovanta.click_at_base_unit
            return [Unordered(), Unordered()]

        host = make_host(**script(opened(0), opened(UNREAD), answers={"get_base_units": chips}))
        settings = [1, 0, "Agressive", A1]
    else:
        Num.fail = {"1920.0 / 2": ZeroDivisionError("width"), "1080.0 / 2": ValueError("height")}
        host = make_host(**script(opened(UNREAD)), screen=(Num(1920), Num(1080)))
        settings = None
    with pytest.raises(error):
        play(strategy, ROAD, settings=settings)


def test_block_rounding_looks_up_math_ceil_before_dividing(strategy, monkeypatch, log):
    monkeypatch.setattr(strategy, "math", Lookups("math", math))
    assert strategy.nearest_multiple_of_4(Num(0.5), Num(3.0)).value == 4.0
    assert log == ["4 * 0.5", "math.ceil", "3.0 / 2.0", "ceil(1.5)", "2 * 2.0", "round(4.0)"]
