"""The "Orv Dacro Tandrel Pim F.T.W." loop: the Dacro ladder on a set chosen
by the scan inside the open window, laid corner-outer with 0.01 s after each
corner click, and moved after every settled spin by the end rows and the
outer columns.  Base unit 1.0 and initial balance 1000.0."""
import pytest

from dacro_trace import DACRO_1A, DACRO_FTW, DacroPasses, DacroRoad
from recording_host import ScriptExhausted
from session_trace import A1, B1, UNREAD, closed, opened, play, script


def run(strategy, road, **options):
    with pytest.raises(ScriptExhausted):
        play(strategy, road, live=True, **options)


def next_opening(road):
    """The opening test of the pass the script has no answer for."""
    return [road.at_table("can_I_bet")]


def test_session_to_the_goal_with_passes_before_a_set_is_chosen(strategy, make_host):
    # Pass 1, window closed: no scan; its result 0 is read (spin 1) but not
    # settled.  Pass 2: the scan reads the 13 latest results (0, then the
    # first 12 of the history), none in column 1 or 3 of rows 2 to 11 (the
    # 13th of the history, 15, is never read): graph point, clicks, no stake,
    # the refresh with the start-up stake; its result 9 is read, not settled.
    # Pass 3: the scan takes 9 at once: numbers_1B.  Then, never scanning
    # again: 20 lost on 4 (column 1: swap to numbers_1A), 30 lost on 36 (end
    # row of column 3: numbers_1B), 65 won on 33 (+117), 20 placed afresh won
    # on 5 (+36), the repeat lost on 34 (end row of column 1: numbers_1A),
    # 30 won on 20 (+54): 1022, the goal of 20 is passed.
    history = (32, 5, 35, 2, 1, 3, 34, 36, 8, 11, 14, 26, 15)
    host = make_host(history=history, **script(closed(0), opened(9), opened(4), opened(36), opened(33), opened(5),
                                              opened(34), opened(20)))
    road = DacroRoad(1000.0, variant=DACRO_FTW)
    play(strategy, road, goal=20.0, max_loss=500.0, live=True)
    p = DacroPasses(road)
    p.closed()
    p.opened(1000.0, [], 20.0, scan=13)
    road.numbers = B1
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0, scan=1)
    road.numbers = A1
    p.opened(980.0, road.stake(30.0, 6.0, 980.0), 30.0)
    road.numbers = B1
    p.opened(950.0, road.stake(65.0, 13.0, 950.0), 65.0)
    p.opened(1002.0, road.stake(20.0, 4.0, 1002.0), 20.0)
    p.opened(1018.0, road.repeat(), 20.0)
    road.numbers = A1
    p.opened(998.0, road.stake(30.0, 6.0, 998.0), 30.0)
    spins, balances = p.end_point(1022.0)
    end = host.expect(road.start_up(live=True) + p.events
                      + road.end(spins=spins, balances=balances, balance=1022.0, label="Won", base_unit=1.0,
                                 goal=20.0, bet=30.0, live=True))
    assert end == len(host.trace)


# Latest result 31 chooses numbers_1A, 6 numbers_1B, each after one host call.
CHOSEN_BY = {A1: (31,), B1: (6,)}


@pytest.mark.parametrize("start_set, loss, next_set", [
    (A1, 33, B1), (A1, 9, B1),                           # the uncovered column 3: swap
    (B1, 4, A1), (B1, 31, A1),                           # the uncovered column 1: swap
    (A1, 3, B1), (A1, 36, B1), (B1, 3, B1), (B1, 36, B1),  # end rows of column 3: numbers_1B
    (A1, 1, A1), (A1, 34, A1), (B1, 1, A1), (B1, 34, A1),  # end rows of column 1: numbers_1A
    (A1, 0, A1), (A1, 2, A1), (A1, 35, A1),              # zero and the end rows of column 2: no move
    (B1, 0, B1), (B1, 2, B1), (B1, 35, B1),
])
def test_a_loss_moves_the_set_by_the_row_and_column_of_the_result(strategy, make_host, start_set, loss, next_set):
    # The level-2 stake after the loss is placed afresh on the main corners
    # of the set the loss left.
    host = make_host(history=CHOSEN_BY[start_set], **script(opened(loss), opened(UNREAD)))
    road = DacroRoad(1000.0, variant=DACRO_FTW, numbers=start_set)
    run(strategy, road)
    p = DacroPasses(road)
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0, scan=1)
    road.numbers = next_set
    p.opened(980.0, road.stake(30.0, 6.0, 980.0), 30.0, read=UNREAD)
    end = host.expect(p.events + next_opening(road), start=len(road.start_up(live=True)))
    assert end == len(host.trace)


@pytest.mark.parametrize("start_set, win", [(A1, 5), (B1, 5), (A1, 4), (B1, 33)])
def test_a_win_keeps_the_set_and_the_repeat_lays_it_again(strategy, make_host, start_set, win):
    # The win at level 1 keeps the set; the next stake is the host's repeat;
    # a loss on 0 moves nothing, and the level-2 stake lies on the same set.
    host = make_host(history=CHOSEN_BY[start_set], **script(opened(win), opened(0), opened(UNREAD)))
    road = DacroRoad(1000.0, variant=DACRO_FTW, numbers=start_set)
    run(strategy, road)
    p = DacroPasses(road)
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0), 20.0, scan=1)
    p.opened(1016.0, road.repeat(), 20.0)
    p.opened(996.0, road.stake(30.0, 6.0, 996.0), 30.0, read=UNREAD)
    end = host.expect(p.events + next_opening(road), start=len(road.start_up(live=True)))
    assert end == len(host.trace)


# ---------------------------------------------------------------------------
# The placement's form: whole-stake (chip-outer, 0.05 s) in the fixed-set
# loops, corner-outer (chips chosen again for every corner, 0.01 s) here.

@pytest.mark.parametrize("variant", [DACRO_1A, DACRO_FTW])
def test_old_way_with_two_chips(strategy, make_host, variant):
    host = make_host(**script(opened(UNREAD), answers={"find_best_combination": {2.0: 1, 1.0: 2}}))
    road = DacroRoad(1000.0, variant=variant, numbers=B1 if variant == DACRO_FTW else None)
    run(strategy, road)
    p = DacroPasses(road)
    # The default history's latest results: 32 (column 2), then 15 (column 3).
    p.opened(1000.0, road.stake(20.0, 4.0, 1000.0, chips=[(2.0, 1), (1.0, 2)]), 20.0, read=UNREAD,
             scan=2 if variant == DACRO_FTW else 0)
    end = host.expect(p.events + next_opening(road), start=len(road.start_up(live=True)))
    assert end == len(host.trace)


@pytest.mark.parametrize("variant", [DACRO_1A, DACRO_FTW])
def test_placement_plan(strategy, make_host, variant):
    # The host's plan, asked twice: 0.5 on each corner and one press of the
    # double button, no chip and two presses, 2.0 on each corner.
    plan = ([0.5, 0, 2.0], [1, 2, 0])
    host = make_host(**script(opened(UNREAD), answers={"optimize_bet_placement": [plan, plan]}))
    road = DacroRoad(1000.0, variant=variant, numbers=B1 if variant == DACRO_FTW else None)
    run(strategy, road)
    p = DacroPasses(road)
    p.opened(1000.0, road.planned_stake(20.0, 1000.0, *plan), 20.0, read=UNREAD,
             scan=2 if variant == DACRO_FTW else 0)
    end = host.expect(p.events + next_opening(road), start=len(road.start_up(live=True)))
    assert end == len(host.trace)
