"""The per-spin cycle of a live session: one pass per spin, the four kinds of
pass, the loop test, and the graph point and refresh of each pass."""
import pytest

from recording_host import Raise, ScriptExhausted
from session_trace import NO_REOPEN, UNREAD, Road, closed, opened, play, play_until_exhausted, script


def test_road_of_one_spin(strategy, make_host):
    # 1A "Agressive", level 1: the stake of 20 units straight up, a covered 5
    # credits 36 units, the goal is reached and the session ends.
    host = make_host(**script(opened(5)))
    road = Road(100.0)
    play(strategy, road, base_unit=1.0, goal=16.0, max_loss=50.0, live=True)
    end = host.expect(
        road.start_up(live=True)
        + road.opening()
        + road.straight_up(1.0, 100.0)
        + road.graph([0], [100.0], 20.0)
        + road.result()
        + road.end(spins=[0, 1], balances=[100.0, 116.0], balance=116.0, label="Won", base_unit=1.0,
                   goal=16.0, bet=20.0, live=True))
    assert end == len(host.trace)


def test_road_without_live_stats_never_touches_the_graph(strategy, make_host):
    host = make_host(**script(opened(5)))
    road = Road(100.0)
    play(strategy, road, goal=16.0, live=False)
    host.expect(road.start_up() + road.opening() + road.straight_up(1.0, 100.0) + road.result()
                + road.end(spins=[0, 1], balances=[100.0, 116.0], balance=116.0, label="Won", base_unit=1.0,
                           goal=16.0))
    assert not {"LiveGraph", "update_graph", "keep_alive", "run"} & set(host.names())


# The four kinds of pass, each followed by an open pass that shows what the
# first one left behind (its graph point, its stake and the level it chose).
# 1A "Agressive", base unit 1.0, initial balance 1000.0.
ROAD = Road(1000.0)
LEVEL_1 = ROAD.straight_up(1.0, 1000.0)
OPEN_LEVEL_1 = ROAD.opening() + LEVEL_1 + ROAD.graph([0], [1000.0], 20.0)


@pytest.mark.parametrize(
    "first, first_events, point, stake",
    [
        pytest.param(opened(0), OPEN_LEVEL_1 + ROAD.result(),
                     ([0, 1], [1000.0, 980.0], 25.0), ROAD.repeat(paced=True) + ROAD.main_corners(1.0, 980.0),
                     id="open, result read: settled (loss, level 2)"),
        pytest.param(opened(UNREAD), OPEN_LEVEL_1 + [ROAD.at_table("bet_time_closed")],
                     ([0, 0], [1000.0, 980.0], 20.0), ROAD.straight_up(1.0, 980.0),
                     id="open, betting time not closed: stake stays deducted, same level again"),
        pytest.param(opened(NO_REOPEN), OPEN_LEVEL_1 + ROAD.result()[:2],
                     ([0, 0], [1000.0, 980.0], 20.0), ROAD.straight_up(1.0, 980.0),
                     id="open, next window not open: stake stays deducted, same level again"),
        pytest.param(closed(0), [ROAD.at_table("can_I_bet")] + ROAD.result(),
                     ([1], [1000.0], 25.0), ROAD.repeat(paced=True) + ROAD.main_corners(1.0, 1000.0),
                     id="closed, result read: loss settled without a stake, spin index skips"),
        pytest.param(closed(5), [ROAD.at_table("can_I_bet")] + ROAD.result(),
                     ([1], [1036.0], 20.0), ROAD.repeat(),
                     id="closed, covered result read: credited without a stake, then the level-1 repeat"),
        pytest.param(closed(UNREAD), [ROAD.at_table("can_I_bet"), ROAD.at_table("bet_time_closed")],
                     ([0], [1000.0], 20.0), LEVEL_1,
                     id="closed, nothing read: nothing changes"),
    ],
)
def test_four_kinds_of_pass(strategy, make_host, first, first_events, point, stake):
    host = make_host(**script(first, opened(UNREAD)))
    with pytest.raises(ScriptExhausted):  # at the third pass's opening
        play(strategy, ROAD, live=True)
    spins, balances, bet = point
    host.expect(first_events + ROAD.opening() + stake + ROAD.graph(spins, balances, bet)
                + [ROAD.at_table("bet_time_closed"), ROAD.at_table("can_I_bet")],
                start=len(ROAD.start_up(live=True)))


@pytest.mark.parametrize("goal", [0.0, -5.0])
def test_no_pass_runs_when_the_goal_is_already_reached(strategy, make_host, goal):
    host = make_host()
    road = Road(100.0)
    play(strategy, road, goal=goal)
    host.expect(road.start_up() + road.end(spins=[0], balances=[100.0], balance=100.0, label="Won",
                                           base_unit=1.0, goal=goal))


def test_balance_equal_to_the_target_ends_the_loop(strategy, make_host):
    # 100 - 20 + 36 = 116 = initial_balance + goal: the strict loop test fails.
    host = make_host(**script(opened(5), opened(5)))
    road = Road(100.0)
    play(strategy, road, goal=16.0)
    assert host.names(only={"can_I_bet"}) == ["can_I_bet", "can_I_bet"]  # one pass: opening and result wait
    assert host.calls("save_data")[0].args[0][6:8] == [116.0, "Won"]


def test_spin_index_follows_results_read(strategy, make_host):
    # Results read in closed passes count; unread passes do not.
    host = make_host(**script(closed(0), opened(UNREAD), closed(0), opened(UNREAD)))
    play_until_exhausted(strategy, Road(1000.0), live=True)
    points = [e.args[1:3] for e in host.calls("update_graph")[1:]]
    # pass 2 at level 2 (25 units) with index 1; pass 4 at level 3 (29 units) with index 2
    assert points == [([1], [1000.0]), ([1, 2], [1000.0, 975.0])]


def test_host_error_ends_the_call_without_the_session_end(strategy, make_host):
    error = RuntimeError("table gone")
    host = make_host(**script(opened(0), opened(0), answers={"click_at": [None, None, Raise(error)]}))
    with pytest.raises(RuntimeError) as raised:
        play(strategy, Road(1000.0), live=True)
    assert raised.value is error
    assert host.trace[-1] == ("click_at", (960.0, 540.0), {})
    assert not {"save_balance", "save_data", "send_email", "run"} & set(host.names())


def test_coordinates_are_true_divisions_of_the_screen_size(strategy, make_host):
    host = make_host(screen=(1919, 1081), **script(opened(UNREAD)))
    play_until_exhausted(strategy, Road(1000.0, screen=(1919, 1081)))
    assert host.args("click_at") == [(959.5, 540.5), (959.5, 540.5)]


# liveStats is asked afresh at every use.  When start-up found it false, no
# window was opened, and a later true answer uses a window that does not
# exist: the interpreter's UnboundLocalError for live_graph, before anything
# of that use runs.  Each case: the settings, the answers of liveStats's
# __bool__ (the last one repeats), the host's results, and the event after
# which the session stops.

class Truths:
    """An object whose truth value follows a script."""

    def __init__(self, answers):
        self.answers = list(answers)
        self.asked = 0

    def __bool__(self):
        answer = self.answers[min(self.asked, len(self.answers) - 1)]
        self.asked += 1
        return answer


UNBOUND = "cannot access local variable 'live_graph' where it is not associated with a value"
NO_LOOP = [0, 0, "Agressive", "No such variant"]
PAUSE_EVERY_LOSS = [1, 1, "Agressive", "Orv Tandrel Pim 1A"]


@pytest.mark.parametrize(
    "settings, truths, results, asked, last_event",
    [
        pytest.param(None, [False, True], [5], 2, "click_on_number", id="per-spin refresh"),
        pytest.param(NO_LOOP, [False, True], [], 2, "is_light", id="session end refresh"),
        pytest.param(NO_LOOP, [False, False, True], [], 3, "send_email", id="session end run"),
        pytest.param(PAUSE_EVERY_LOSS, [False, False, True], [0], 3, "click_at_base_unit",
                     id="pause countdown"),
    ],
)
def test_a_window_never_opened_is_an_unbound_local(strategy, make_host, settings, truths, results, asked,
                                                    last_event):
    host = make_host(results=results)
    live = Truths(truths)
    with pytest.raises(UnboundLocalError) as raised:
        play(strategy, ROAD, goal=10.0, settings=settings, live=live)
    assert str(raised.value) == UNBOUND
    assert live.asked == asked
    assert host.names()[-1] == last_event
    assert not {"LiveGraph", "update_graph", "keep_alive", "run"} & set(host.names())


# Start-up, the pass's refresh, the end's refresh and run ask one answer each.
@pytest.mark.parametrize(
    "truths, windows, updates, runs",
    [
        ([True, False], 1, 1, 0),
        ([True, False, True], 1, 2, 1),
        ([True, True, False, True], 1, 2, 1),
        ([False], 0, 0, 0),
    ],
)
def test_a_window_opened_at_start_up_serves_every_later_true_answer(strategy, make_host, truths, windows,
                                                                    updates, runs):
    host = make_host(results=[5])
    live = Truths(truths)
    play(strategy, ROAD, goal=10.0, live=live)
    assert live.asked == 4
    assert [host.names().count(name) for name in ("LiveGraph", "update_graph", "keep_alive", "run")] == [
        windows, updates, updates, runs]
