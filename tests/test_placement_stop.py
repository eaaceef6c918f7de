"""The stop test before every stake (the stop-loss floor first, then the
per-position amount against the table maximum, both strict) and the
deduction after it."""
import pytest

from recording_host import ScriptExhausted
from session_trace import AGRESSIVE, CONSERVATIVE, UNREAD, Road, closed, opened, play, script, stop


def record(host):
    """The session record handed to save_data."""
    return host.calls("save_data")[0].args[0]


def placed_passes(host):
    """How many passes placed a stake (each placement asks the host for its chips or repeats)."""
    stakes = {"find_best_combination", "click_at_repeat", "optimize_bet_placement"}
    names = host.names()
    count, placing = 0, False
    for name in names:
        if name == "can_I_bet":
            placing = True
        elif placing and name in stakes:
            count, placing = count + 1, False
        elif name in ("bet_time_closed", "save_balance"):
            placing = False
    return count


@pytest.mark.parametrize(
    "mode, max_loss, maxima, placed",
    [
        # 100.0 - 20.0 lands exactly on the floor 100.0 - 20.0: placed
        (AGRESSIVE, 20.0, [100, 0, 0, 200], True),
        (AGRESSIVE, 19.99, [100, 0, 0, 200], False),
        # straight-up form: u = 1.0 against max_straight_up
        (AGRESSIVE, 50.0, [1.0, 0, 0, 200], True),
        (AGRESSIVE, 50.0, [0.99, 0, 0, 200], False),
        # the straight-up ladder never compares with max_corner
        (AGRESSIVE, 50.0, [100, 0, 0, 0.01], True),
        # 29-unit form at the 20-unit corner stake: round(5 * 20.0 / 29, 2) = 3.45
        (CONSERVATIVE, 50.0, [100, 0, 0, 3.45], True),
        (CONSERVATIVE, 50.0, [100, 0, 0, 3.44], False),
    ],
)
def test_first_stake_at_the_boundaries(strategy, make_host, mode, max_loss, maxima, placed):
    host = make_host(**script(stop() if not placed else opened(UNREAD), answers={"max_bets": [maxima]}))
    road = Road(100.0)
    if placed:
        with pytest.raises(ScriptExhausted):
            play(strategy, road, mode=mode, max_loss=max_loss)
        assert placed_passes(host) == 1
    else:
        play(strategy, road, mode=mode, max_loss=max_loss)
        # refused after the focus clicks: nothing placed, nothing deducted
        calls = [name for name in host.names() if name != "print"]
        assert calls[3:8] == ["can_I_bet", "click_at", "sleep", "click_at", "format_time"]
        assert record(host)[6:8] == [100.0, "Tied"]


def test_floor_is_tested_before_the_table_maximum(strategy, make_host):
    # A maximum that cannot be compared with a number: with the floor
    # refusing first it is never compared; otherwise the comparison raises.
    host = make_host(**script(stop(), answers={"max_bets": [["no limit", 0, 0, 200]]}))
    play(strategy, Road(100.0), max_loss=0.0)
    assert record(host)[7] == "Tied"

    make_host(**script(stop(), answers={"max_bets": [["no limit", 0, 0, 200]]}))
    with pytest.raises(TypeError, match="'>' not supported"):
        play(strategy, Road(100.0), max_loss=50.0)


def test_corner_ladder_refuses_the_25_unit_stake_above_the_corner_maximum(strategy, make_host):
    # max_corner 3.5: level 1 (3.45) is placed, level 2 (4.31) refused.
    host = make_host(**script(opened(0), stop(), answers={"max_bets": [[100, 0, 0, 3.5]]}))
    play(strategy, Road(1000.0), mode=CONSERVATIVE, live=True)
    assert placed_passes(host) == 1
    assert record(host)[6:8] == [980.0, "Lost"]
    assert host.calls("update_graph")[-1].args[3] == 25.0  # the refused stake, at the session end


def test_floor_compares_the_unrounded_stake(strategy, make_host):
    # base_unit 0.56: 91.44 - 11.2 - 14.0 = 66.24 at level 3, where the stake
    # is 29 * 0.56 = 16.240000000000002 and the floor 91.44 - 41.44 = 50.0:
    # 66.24 - 16.240000000000002 < 50.0 ends the play, although deducting
    # 16.24 would leave exactly 50.0.
    host = make_host(**script(opened(0), opened(0), stop()))
    play(strategy, Road(91.44), base_unit=0.56, max_loss=41.44, live=True)
    assert placed_passes(host) == 2
    assert record(host)[6:8] == [66.24, "Lost"]


def test_doubled_straight_up_form_and_the_deductions(strategy, make_host):
    # base_unit 0.1, max_straight_up 1.6: levels 4 to 7 test 0.2, 0.4, 0.8
    # and 1.6 per number (placed), level 8 tests 3.2 (refused).  The stakes
    # 2 ** (level - 3) * 29 * 0.1 are deducted rounded: 5.8, 11.6, 23.2, 46.4.
    host = make_host(**script(*[opened(0)] * 7, stop(), answers={"max_bets": [[1.6, 0, 0, 200]]}))
    play(strategy, Road(400.0), base_unit=0.1, max_loss=400.0, live=True)
    graph = host.calls("update_graph")
    assert [e.args[3] for e in graph[1:]] == [2.0, 2.5, 2.9, 5.8, 11.6, 23.2, 46.4, 92.8]
    assert graph[-1].args[2] == [400.0, 398.0, 395.5, 392.6, 386.8, 375.2, 352.0, 305.6, 305.6]
    assert record(host)[6:8] == [305.6, "Lost"]


def test_a_pause_runs_before_a_refused_stake(strategy, make_host):
    # Pause count 1: the level-2 pass pauses (chip selected, resync, focus
    # clicks), then its stake is refused by the floor (955.0 < 970.0).
    host = make_host(**script(opened(0), stop(), answers={"bet_time_closed": [True, False]}))
    road = Road(1000.0)
    play(strategy, road, max_loss=30.0, settings=[1, 1, AGRESSIVE, road.variant])
    second = host.index("can_I_bet", host.index("result_check"))
    host.expect(road.opening()
                + [road.at_table("get_base_units", "EUR"), road.select(0.1, 980.0),
                   road.at_table("bet_time_closed")] + road.focus() + [("format_time", (0,))],
                start=second)


def test_table_limit_label(strategy, make_host):
    # Two level-1 wins settled in closed windows (+36 each, 172.0), three
    # losses likewise: level 4 at 172.0, where the doubled 58 is refused by
    # max_straight_up 1.5 (2 units a number).  172 - 58 is not below 100.
    host = make_host(**script(closed(5), closed(5), closed(0), closed(0), closed(0), stop(),
                              answers={"max_bets": [[1.5, 0, 0, 200]]}))
    play(strategy, Road(100.0), goal=100.0, max_loss=100.0)
    assert placed_passes(host) == 0
    assert record(host)[6:8] == [172.0, "Table Limit"]
