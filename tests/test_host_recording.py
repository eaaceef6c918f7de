"""The recording host that the strategy's tests drive sessions with: scripted
answers, the spin model, the trace and its helpers."""
import sys
import types

import pytest

from recording_host import (ANY, Const, Raise, RecordingHost, ScriptExhausted, TraceLimitExceeded, assert_events,
                            same)

C, T = "Stake_us", "Instant Roulette"


# -- answers ---------------------------------------------------------------------

@pytest.mark.parametrize(
    "spec, calls, expected",
    [
        (False, 3, [False, False, False]),
        ([True, False], 2, [True, False]),
        (Const([100, 0, 0, 300]), 2, [[100, 0, 0, 300], [100, 0, 0, 300]]),
        (lambda casino, table: casino == C and table == T, 1, [True]),
    ],
)
def test_answer_specs(spec, calls, expected):
    host = RecordingHost(answers={"can_I_bet": spec})
    assert [host.rovanta.can_I_bet(C, T) for _ in range(calls)] == expected


def test_answers_are_the_scripted_objects_themselves():
    maxima, plan, chip = [10, 0, 0, 20], ([0.5, 0], [1, 2]), 0.30000000000000004
    host = RecordingHost(answers={"max_bets": Const(maxima), "optimize_bet_placement": [plan, "Old way"],
                                  "get_base_units": Const([chip])})
    assert host.rovanta.max_bets(C, T) is maxima
    assert host.rovanta.optimize_bet_placement(C, T, "USD", 5, 2.5, "v") is plan
    assert host.rovanta.get_base_units(C, T, "USD")[0] is chip
    host.rovanta.click_at_base_unit(C, T, "USD", chip, 100, 100, "v")
    assert host.calls("click_at_base_unit")[0].args[3] is chip


def test_a_used_up_list_and_raise_answers():
    host = RecordingHost().answer("is_light", [True, Raise(OSError("screen lost")), False])
    assert host.rovanta.is_light(C, T) is True
    with pytest.raises(OSError, match="screen lost"):
        host.rovanta.is_light(C, T)
    assert host.rovanta.is_light(C, T) is False
    with pytest.raises(ScriptExhausted, match="is_light"):
        host.rovanta.is_light(C, T)
    assert host.names() == ["is_light"] * 4  # every call is in the trace, also the failing ones
    host.answer("update_graph", Raise(RuntimeError("window closed")))
    graph = host.live_graph_module.LiveGraph("Live Stats", "v", "icon", 100)
    with pytest.raises(RuntimeError):
        graph.update_graph("v", [0], [100], 0)


def test_defaults():
    host = RecordingHost()
    r = host.rovanta
    assert (r.can_I_bet(C, T), r.bet_time_closed(C, T), r.is_light(C, T)) == (True, True, False)
    assert r.max_bets(C, T) == [100, 0, 0, 200] and r.get_base_units(C, T, "USD") == [0.1, 0.5, 1, 5, 25]
    amount = 2.9000000000000004
    assert list(r.find_best_combination(C, T, "USD", amount, "v").items()) == [(amount, 1)]
    assert r.optimize_bet_placement(C, T, "USD", 5, 2.5, "v") == "Old way"
    assert r.format_time(3725) == "01:02:05"
    assert r.mute(C, T) is None and r.send_email(*range(11), from_addr="x") is None
    assert host.pyautogui.size() == (1920, 1080)
    assert RecordingHost(screen=(1919, 1079)).pyautogui.size() == (1919, 1079)


def test_unknown_names_and_wrong_arguments_are_refused():
    host = RecordingHost()
    with pytest.raises(ValueError):
        host.answer("can_i_bet", True)
    with pytest.raises(AttributeError):
        host.rovanta.place_bet  # noqa: B018
    for call in (lambda: host.rovanta.click_at(1), lambda: host.rovanta.speak_message("hi"),
                 lambda: host.rovanta.send_email(*range(11), sender="x"),
                 lambda: host.live_graph_module.LiveGraph("Live Stats", "v", "icon")):
        with pytest.raises(TypeError):
            call()
    assert host.trace == []


# -- spins and results --------------------------------------------------------------

def one_spin(host):
    host.rovanta.bet_time_closed(C, T)
    host.rovanta.can_I_bet(C, T)
    return host.rovanta.result_check(C, T, 1)


def test_spins_take_the_scripted_results_in_order():
    host = RecordingHost(results=[5, 17], history=[0, 9, 13])
    assert host.rovanta.can_I_bet(C, T) is True  # opening test: no spin yet
    assert host.rovanta.result_check(C, T, 3) == 13
    assert one_spin(host) == 5
    host.rovanta.can_I_bet(C, T)  # window already open again: no new spin
    assert one_spin(host) == 17
    assert [host.rovanta.result_check(C, T, k) for k in (1, 2, 3, 4, 5)] == [17, 5, 0, 9, 13]
    assert host.spins == 2
    host.rovanta.bet_time_closed(C, T)
    with pytest.raises(ScriptExhausted, match="results"):
        host.rovanta.can_I_bet(C, T)
    assert host.names()[-1] == "can_I_bet"


def test_a_false_answer_plays_no_spin_and_results_none_plays_none():
    host = RecordingHost(results=[8], answers={"can_I_bet": [False, True]})
    host.rovanta.bet_time_closed(C, T)
    host.rovanta.can_I_bet(C, T)  # False: the table has not reopened
    assert host.spins == 0
    host.rovanta.can_I_bet(C, T)
    assert host.spins == 1 and host.rovanta.result_check(C, T, 1) == 8
    fixed = RecordingHost(results=None, history=[3] * 13)
    assert [one_spin(fixed) for _ in range(3)] == [3, 3, 3]


@pytest.mark.parametrize("k, error", [(14, ScriptExhausted), (0, ValueError)])
def test_result_check_beyond_the_history(k, error):
    with pytest.raises(error):
        RecordingHost().rovanta.result_check(C, T, k)


def test_the_trace_is_capped():
    host = RecordingHost(max_events=3)
    for _ in range(3):
        host.time.sleep(0.01)
    with pytest.raises(TraceLimitExceeded):
        host.rovanta.can_I_bet(C, T)


# -- trace contents -------------------------------------------------------------------

def test_arguments_are_copied_at_call_time():
    host = RecordingHost()
    graph = host.live_graph_module.LiveGraph("Live Stats", "Orv Tandrel Pim 1A", "assets/Rovanta_logo.ico", 100.0)
    spins, balances = [0], [100.0]
    graph.update_graph("Orv Tandrel Pim 1A", spins, balances, 0)
    spins.append(1)
    balances.append(98.0)
    graph.update_graph("Orv Tandrel Pim 1A", spins, balances, 2.0)
    graph.keep_alive()
    assert host.trace == [
        ("LiveGraph", ("Live Stats", "Orv Tandrel Pim 1A", "assets/Rovanta_logo.ico", 100.0), {}),
        ("update_graph", ("Orv Tandrel Pim 1A", [0], [100.0], 0), {}),
        ("update_graph", ("Orv Tandrel Pim 1A", [0, 1], [100.0, 98.0], 2.0), {}),
        ("keep_alive", (), {}),
    ]


def test_fake_time_records_sleeps_and_moves_the_clock():
    host = RecordingHost(clock_start=1000.0)
    assert host.time.time() == 1000.0
    host.time.sleep(7)
    host.time.sleep(0.5)
    assert host.time.time() == 1007.5 and host.time.slept == 7.5
    with pytest.raises(ValueError):
        host.time.sleep(-1)
    assert host.args("sleep") == [(7,), (0.5,), (-1,)]
    timed = RecordingHost(record_time=True, answers={"time": [10.0, 70.9]})
    assert (timed.time.time(), timed.time.time()) == (10.0, 70.9)
    assert timed.names() == ["time", "time"]


def test_prints_land_in_the_trace():
    host = RecordingHost()
    saved = sys.stdout
    with host.capture_prints():
        print("You are in conservative mode")
        host.rovanta.can_I_bet(C, T)
        print("a", 1, sep="-", end="")
        print(" b")
        print("tail", end="")
    assert sys.stdout is saved
    assert host.trace == [("print", ("You are in conservative mode",), {}), ("can_I_bet", (C, T), {}),
                          ("print", ("a-1 b",), {}), ("print", ("tail",), {})]


def test_install_rebinds_the_module_globals(strategy, monkeypatch):
    host = RecordingHost()
    host.install(strategy, monkeypatch)
    assert (strategy.Rovanta, strategy.time, strategy.Live_Graph, strategy.pyautogui) == \
        (host.rovanta, host.time, host.live_graph_module, host.pyautogui)
    module = types.ModuleType("m")
    module.Rovanta = module.time = module.Live_Graph = module.pyautogui = "real"
    restore = RecordingHost().install(module)
    assert module.time != "real"
    restore()
    assert (module.Rovanta, module.time, module.Live_Graph, module.pyautogui) == ("real",) * 4


def test_make_host_installs_and_captures(strategy, make_host):
    host = make_host(results=[4])
    strategy.Rovanta.bet_time_closed(C, T)
    strategy.Rovanta.can_I_bet(C, T)
    strategy.time.sleep(0.01)
    print("line")
    assert host.trace == [("bet_time_closed", (C, T), {}), ("can_I_bet", (C, T), {}), ("sleep", (0.01,), {}),
                          ("print", ("line",), {})]


# -- comparing -------------------------------------------------------------------------

@pytest.mark.parametrize(
    "expected, actual, strict, result",
    [
        (1, 1.0, True, False),
        (1, 1.0, False, True),
        (1, True, True, False),
        ([0], (0,), True, False),
        ((ANY, [1, ANY]), ("x", [1, {"k": 2}]), True, True),
        ({"a": 1}, {"a": 1, "b": 2}, True, False),
        (float("nan"), float("nan"), True, True),
        (2.9, 2.9000000000000004, True, False),
    ],
)
def test_same(expected, actual, strict, result):
    assert same(expected, actual, strict) is result


def test_expect_matches_slices_and_chains():
    host = RecordingHost()
    r = host.rovanta
    r.can_I_bet(C, T)
    r.click_at(960.0, 540.0)
    host.time.sleep(0.01)
    r.click_at(960.0, 540.0)
    r.send_email(*range(11), from_addr="me")
    pos = host.expect(["can_I_bet", ("click_at", (960.0, 540.0))])
    assert pos == 2
    assert host.expect([("click_at", (960.0, 540.0))], start=pos, only={"click_at"}) == 4
    host.expect([("send_email", tuple(range(11)), {"from_addr": ANY})], start=host.index("send_email"))
    with pytest.raises(AssertionError, match="expected entry 1"):
        host.expect(["can_I_bet", ("click_at", (960, 540))])  # ints, not the floats passed
    with pytest.raises(AssertionError, match="trace ends"):
        host.expect(["send_email", "can_I_bet"], start=4)
    host.expect([("click_at", (960, 540))], start=1, strict=False)


def test_assert_events_wants_the_whole_list():
    events = RecordingHost().trace
    assert_events(events, [])
    host = RecordingHost()
    host.rovanta.mute(C, T)
    host.rovanta.speak_message()
    with pytest.raises(AssertionError, match="more events"):
        assert_events(host.trace, [("mute", (C, T))])
    assert_events(host.trace, [("mute", (C, T)), ("speak_message", ())])
