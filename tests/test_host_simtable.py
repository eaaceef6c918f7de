"""The simulated table of the stand-in host: chip splits, placement plans, the
betting-window state machine, chips on the table, records and the Rovanta
delegation that the main job relies on."""
import json
import random

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import Live_Graph
import Rovanta
import outcome
import outdir
import simtable
from simtable import OLD_WAY, SimTable, chip_plan, combination, to_cents
from virtual_time import VirtualClock

CHIPS = [0.1, 0.2, 0.5, 1, 2, 5, 10, 25, 100]


def plan_total_cents(plan, positions):
    """What a plan lays on the table: each step's chip on every position, then
    the double button pressed as often as the step says."""
    bets, doubles = plan
    total = 0
    for chip, presses in zip(bets, doubles):
        if chip != 0:
            total += positions * to_cents(chip)
        total <<= max(presses, 0)
    return total


@pytest.fixture
def make_table(tmp_path):
    """Factory of tables logging into tmp_path, each closed when the test ends."""
    tables = []

    def make(seed, **options):
        table = SimTable(seed, **{"out_dir": tmp_path, **options})
        tables.append(table)
        return table

    yield make
    for table in tables:
        table.close()


@pytest.fixture
def table(make_table):
    return make_table(7)


# -- chip splits and plans ---------------------------------------------------

@pytest.mark.parametrize(
    "amount, chips, expected",
    [
        (0.1, CHIPS, {0.1: 1}),
        (1.7, CHIPS, {1: 1, 0.5: 1, 0.2: 1}),
        (2.9000000000000004, CHIPS, {2: 1, 0.5: 1, 0.2: 2}),
        (137.3, CHIPS, {100: 1, 25: 1, 10: 1, 2: 1, 0.2: 1, 0.1: 1}),
        (0.6, [0.2, 0.5], {0.2: 3}),  # largest first would leave 0.1 over
        (0.0, CHIPS, {}),
    ],
)
def test_combination_makes_up_the_amount_largest_chip_first(amount, chips, expected):
    counts = combination(amount, chips)
    assert counts == expected
    assert list(counts) == sorted(counts, reverse=True)
    assert all(type(n) is int for n in counts.values())


def test_combination_keys_are_the_tables_own_chips():
    chips = [0.1, 1, 5]
    counts = combination(6.1, chips)
    assert [type(c) for c in counts] == [int, int, float]
    assert all(any(c is chip for chip in chips) for c in counts)


def test_combination_that_cannot_be_exact_falls_short_by_less_than_a_chip():
    counts = combination(0.13, CHIPS)
    assert counts == {0.1: 1}


@settings(max_examples=200, deadline=None, database=None)
@given(cents=st.integers(min_value=1, max_value=50_000),
       chips=st.sets(st.sampled_from(CHIPS[1:]), max_size=5))
def test_combination_is_exact_whenever_the_smallest_chip_divides_the_amount(cents, chips):
    chips = [0.1, *sorted(chips)]
    counts = combination(cents * 10 / 100, chips)
    assert sum(to_cents(c) * n for c, n in counts.items()) == cents * 10


@pytest.mark.parametrize(
    "amount, expected",
    [
        (8.0, ([0.2], [3])),  # 1.6 a corner: one 0.2 chip doubled three times
        (4.0, ([0.2], [2])),
        (2.5, OLD_WAY),  # 0.5 a corner is one chip already
        (5.0, OLD_WAY),
        (0.65, OLD_WAY),  # 0.13 a corner cannot be made with these chips
        (1.01, OLD_WAY),  # not an even split over five corners
        (0.0, OLD_WAY),
    ],
)
def test_plan_or_old_way(amount, expected):
    assert chip_plan(amount, CHIPS, 5) == expected


@settings(max_examples=300, deadline=None, database=None)
@given(cents=st.integers(min_value=1, max_value=200_000), positions=st.sampled_from([4, 5]),
       chips=st.sampled_from([CHIPS, [0.1, 0.5, 1, 5, 25], [0.2, 1, 5], [0.25, 1, 10]]))
def test_a_plan_always_adds_up_to_the_amount(cents, positions, chips):
    plan = chip_plan(cents / 100, chips, positions)
    if plan == OLD_WAY:
        return
    bets, doubles = plan
    assert len(bets) == len(doubles) and bets
    assert all(any(b is c for c in chips) for b in bets)
    assert all(type(d) is int and d >= 0 for d in doubles)
    assert plan_total_cents(plan, positions) == cents


def test_table_operations_use_the_tables_chips(make_table):
    table = make_table(1, chips=[0.25, 1, 10])
    assert table.get_base_units("c", "t", "USD") == [0.25, 1, 10]
    assert table.find_best_combination("c", "t", "USD", 1.5, "v") == {1: 1, 0.25: 2}
    assert table.optimize_bet_placement("c", "t", "USD", 5, 10.0, "v") == ([1], [1])
    assert table.optimize_bet_placement("c", "t", "USD", 5, 2.5, "v") == ([0.25], [1])
    assert table.optimize_bet_placement("c", "t", "USD", 5, 5.0, "v") == OLD_WAY


# -- betting window ------------------------------------------------------------

def test_a_round_opens_closes_and_announces_its_result(make_table):
    clock = VirtualClock(start=0)
    table = make_table(3, clock=clock, window_seconds=15, spin_seconds=10)
    before = list(table.history)
    assert table.can_I_bet("c", "t") is True
    assert table.can_I_bet("c", "t") is True  # still the same open round
    clock.sleep(4)
    assert table.bet_time_closed("c", "t") is True
    assert clock.now == 15 and not table.open
    assert table.bet_time_closed("c", "t") is True  # already closed: nothing changes
    assert clock.now == 15 and table.history == before
    assert table.can_I_bet("c", "t") is True  # the wheel stopped, the next round opens
    assert clock.now == 25 and table.round == 2 and table.rounds_played == 1
    assert table.history[1:] == before
    assert table.result_check("c", "t", 1) == table.history[0]
    assert table.result_check("c", "t", 2) == before[0]


def test_results_are_seeded_and_leave_the_shared_generator_alone(make_table):
    state = random.getstate()

    def play(seed):
        t = make_table(seed)
        for _ in range(5):
            t.can_I_bet("c", "t")
            t.bet_time_closed("c", "t")
        t.can_I_bet("c", "t")
        return t.history

    first = play(11)
    assert play(11) == first and play(12) != first
    assert len(first) == 25 and all(0 <= r <= 36 for r in first)
    assert random.getstate() == state


@pytest.mark.parametrize("k", [0, 21])
def test_result_check_outside_the_history_raises(table, k):
    with pytest.raises(IndexError):
        table.result_check("c", "t", k)


def test_missed_windows(make_table):
    table = make_table(5, hiccup_rate=1.0)
    assert table.can_I_bet("c", "t") is False  # missed: the round closes unplayed
    assert not table.open
    assert table.bet_time_closed("c", "t") is True
    assert table.can_I_bet("c", "t") is True  # the next round opens
    assert table.bet_time_closed("c", "t") is False  # did not see it close
    assert table.open


def test_light_phase_and_table_close(make_table):
    table = make_table(5, light_polls=2, max_rounds=2)
    assert [table.is_light("c", "t") for _ in range(4)] == [True, True, False, False]
    table.bet_time_closed("c", "t")
    table.can_I_bet("c", "t")
    table.bet_time_closed("c", "t")
    with pytest.raises(simtable.TableClosed):
        table.can_I_bet("c", "t")


# -- chips on the table ----------------------------------------------------------

def test_chips_repeat_double_and_undo(table):
    table.click_at_base_unit("c", "t", "USD", 0.5, 100, 100, "v")
    table.click_on_number("c", "t", 17)
    table.click_on_number("c", "t", 17)
    table.click_on_square("c", "t", 4)
    assert table.layout() == {("number", 17): 100, ("corner", 4): 50}
    table.bet_time_closed("c", "t")
    table.click_on_number("c", "t", 5)  # betting closed: ignored
    assert table.locked == {("number", 17): 100, ("corner", 4): 50}
    table.can_I_bet("c", "t")
    assert table.layout() == {}
    table.click_at_repeat("c", "t", 100, "v")
    table.click_at_double("c", "t", 100, "v")
    assert table.layout() == {("number", 17): 200, ("corner", 4): 100}
    table.click_on_black("c", "t")
    table.click_at_undo("c", "t", 100, 100)  # takes the black chip back
    table.click_at_undo("c", "t", 100, 100)  # then the double
    assert table.layout() == {("number", 17): 100, ("corner", 4): 50}


def test_settled_stakes_are_counted(table):
    table.click_at_base_unit("c", "t", "USD", 1, 100, 100, "v")
    for n in range(37):
        table.click_on_number("c", "t", n)
    table.bet_time_closed("c", "t")
    table.can_I_bet("c", "t")
    assert (table.staked_cents, table.returned_cents) == (3700, 3600)


@pytest.mark.parametrize(
    "position, result, expected",
    [(("number", 17), 17, 36), (("number", 17), 18, 0), (("corner", 4), 8, 9), (("corner", 4), 6, 0),
     (("black",), 2, 2), (("black",), 1, 0), (("black",), 0, 0)],
)
def test_payout(position, result, expected):
    assert simtable.payout(position, result) == expected


@pytest.mark.parametrize(
    "call",
    [lambda t: t.click_on_square("c", "t", 3), lambda t: t.click_on_square("c", "t", 33),
     lambda t: t.click_on_number("c", "t", 37),
     lambda t: t.click_at_base_unit("c", "t", "USD", 0.3, 100, 100, "v")],
)
def test_impossible_clicks_raise(table, call):
    table.click_at_base_unit("c", "t", "USD", 1, 100, 100, "v")
    with pytest.raises(ValueError):
        call(table)


def test_a_click_before_any_chip_is_selected_raises(table):
    with pytest.raises(RuntimeError):
        table.click_on_number("c", "t", 1)


# -- settings, records and delegation -------------------------------------------

def test_settings_file_and_its_checks(tmp_path, make_table):
    path = tmp_path / "table.json"
    path.write_text(json.dumps({"chips": [1, 5], "max_bets": [10, 20, 30, 40]}))
    table = make_table(1, settings=str(path), chips=[2, 5])
    assert table.get_base_units("c", "t", "USD") == [2, 5]
    assert table.max_bets("c", "t") == [10, 20, 30, 40]
    for bad in ({"chip": [1]}, {"history_size": 12}, {"max_bets": [1, 2, 3]}, {"chips": [0]}, {"chips": ["1"]},
                {"max_bets": [1, 2, 3, None]}, {"history_size": 20.0}, {"max_rounds": 0}, {"light_polls": -1},
                {"window_seconds": -1}, {"spin_seconds": "10"}, {"hiccup_rate": 1.5}, [["chips", [1]]]):
        with pytest.raises(ValueError):
            SimTable(1, settings=bad, out_dir=tmp_path)


@pytest.mark.parametrize("seconds, text", [(0, "00:00:00"), (59, "00:00:59"), (3661, "01:01:01"),
                                           (360000, "100:00:00")])
def test_format_time(seconds, text):
    assert simtable.format_time(seconds) == text


def test_records_are_written_as_json(table, tmp_path):
    table.save_balance([0, 1])
    table.save_balance([100, 98.0])
    table.save_data(["26/12/2026", "c", "Orv Tandrel Pim 1A", 0.1, 100, 10, 110.0, "Won", "00:10:00"])
    table.send_email("c", "t", "to@x", "Won", "USD", 0.1, 100, 110.0, 10, "00:10:00", "Orv Tandrel Pim 1A",
                     from_addr="from@x")
    assert json.loads((tmp_path / "saved_balances.json").read_text()) == [[0, 1], [100, 98.0]]
    assert json.loads((tmp_path / "session_records.json").read_text())[0][7] == "Won"
    email = json.loads((tmp_path / "emails.json").read_text())[0]
    assert (email["from_addr"], email["to_addr"], email["balance"], email["variant"]) == \
        ("from@x", "to@x", 110.0, "Orv Tandrel Pim 1A")


def test_rovanta_hands_every_operation_to_its_backend(monkeypatch):
    calls = []

    class Backend:
        def __getattr__(self, name):
            return lambda *args, **kwargs: calls.append((name, args, kwargs)) or name

    monkeypatch.setattr(Rovanta, "_backend", None)
    assert isinstance(Rovanta.backend(), SimTable)  # the default, made on first use
    backend = Backend()
    Rovanta.use(backend)
    assert Rovanta.can_I_bet("c", "t") == "can_I_bet"
    Rovanta.send_email(*range(11), from_addr="f")
    assert calls == [("can_I_bet", ("c", "t"), {}), ("send_email", tuple(range(11)), {"from_addr": "f"})]
    assert Rovanta.use(None) is backend
    assert all(callable(getattr(Rovanta, name)) for name in Rovanta.OPERATIONS)


def test_live_graph_writes_the_balance_png(tmp_path, monkeypatch):
    pytest.importorskip("matplotlib.figure", reason="no matplotlib for this interpreter")
    monkeypatch.setattr(outdir, "OUTPUT_DIR", str(tmp_path / "out"))
    graph = Live_Graph.LiveGraph("Live Stats", "Orv Tandrel Pim 1A", "assets/Rovanta_logo.ico", 100)
    graph.update_graph("Orv Tandrel Pim 1A", [0, 1, 2], [100, 98.0, 101.6], 2.0)
    graph.keep_alive()
    with pytest.raises(ValueError):
        graph.update_graph("Orv Tandrel Pim 1A", [0, 1], [100], 2.0)
    path = graph.run()
    assert path == str(tmp_path / "out" / "live_stats.png") and Live_Graph.last_graph is graph
    with open(path, "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n"
    curve = json.loads((tmp_path / "out" / "live_stats.json").read_text())
    assert (curve["spins"], curve["balances"], curve["bet"]) == ([0, 1, 2], [100, 98.0, 101.6], 2.0)


LIMITS = outcome.Limits.of(100, 10, 50, [100, 200, 300, 400])


@pytest.mark.parametrize(
    "limits, balance, stake, reason",
    [
        (LIMITS, 110.0, 2.0, outcome.GOAL),
        (LIMITS, 70.6, 46.4, outcome.STOP_LOSS),
        (LIMITS, 66.24, 16.24, outcome.STOP_LOSS),  # lands on the floor rounded: the unrounded stake passed it
        (outcome.Limits.of(100, 10, 50, [10, 200, 300, 10]), 66.24, 16.24, outcome.REFUSED),  # or the maximum
        (outcome.Limits.of(100, 10, 50, [0.1, 200, 300, 400]), 100.0, 4.0, outcome.TABLE_MAXIMUM),
        (LIMITS, 100.0, 4.0, outcome.REFUSED),  # neither test would refuse it
        (LIMITS, 100.0, None, outcome.REFUSED),  # no live graph: the refused stake is not known
    ],
)
def test_end_reason(limits, balance, stake, reason):
    assert outcome.end_reason(limits, balance, stake) == reason


@pytest.mark.parametrize(
    "limits, balances, bet, title",
    [
        (None, [100, 98.0], 2.0, "Live Stats: Orv Tandrel Pim 1A\nlast balance 98.0, last stake 2.0"),
        (LIMITS, [100, 110.5], 2.0, "Live Stats: Orv Tandrel Pim 1A\nlast balance 110.5, goal reached, "
                                    "last stake placed 2.0"),
        (LIMITS, [100, 70.6], 46.4, "Live Stats: Orv Tandrel Pim 1A\nlast balance 70.6, "
                                    "last stake 46.4 refused (stop-loss)"),
    ],
)
def test_live_graph_title_tells_the_last_stake(monkeypatch, limits, balances, bet, title):
    monkeypatch.setattr(Live_Graph, "limits", limits)
    graph = Live_Graph.LiveGraph("Live Stats", "Orv Tandrel Pim 1A", "assets/Rovanta_logo.ico", 100)
    graph.update_graph("Orv Tandrel Pim 1A", [0, 1], balances, bet)
    assert graph.title_text() == title
