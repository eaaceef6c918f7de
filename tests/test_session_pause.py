"""The pause after a set number of losses: when it is due, its countdown on the
live graph, the black-and-undo keep-alive on light tables, the resync and the
focus clicks.  1A "Agressive", base unit 1.0, initial balance 1000.0."""
import pytest

from recording_host import ScriptExhausted
from session_trace import A1, AGRESSIVE, UNREAD, Road, opened, play, script

ROAD = Road(1000.0)


def pauses_at(host):
    """Pass numbers (from 1) of the pauses, in sessions whose passes all read
    their result: a pause starts with get_base_units."""
    return [1 + host.names()[:i].count("result_check")
            for i, name in enumerate(host.names()) if name == "get_base_units"]


def second_pass(host):
    """Trace position of the second pass's opening (the first pass read a result)."""
    return host.index("can_I_bet", host.index("result_check"))


def session(make_host, strategy, passes, pause_count, mins=1, live=False, road=ROAD, base_unit=1.0, **answers):
    host = make_host(**script(*passes, answers=answers or None))
    with pytest.raises(ScriptExhausted):
        play(strategy, road, base_unit=base_unit, settings=[pause_count, mins, AGRESSIVE, A1], live=live)
    return host


def pause_start(road, balance, chip=0.1):
    return [road.at_table("get_base_units", "EUR"), road.select(chip, balance)]


def countdown(road, minutes, bet, spins, balances):
    events = []
    for i in range(minutes * 60):
        left = minutes * 60 - i
        events += road.graph(spins, balances, bet, label=f"Pause: {left // 60:02d}:{left % 60:02d}")
        events.append(("sleep", (0.8,)))
    return events + road.graph(spins, balances, bet)


@pytest.mark.parametrize(
    "pause_count, outcomes, paused",
    [
        (0, [0, 0, 0, 0], []),             # never
        (3, [0, 0, 0, 5], [4]),            # after three losses (Level_pause 4)
        (3, [0] * 6 + [5], [4, 7]),        # and again after six
        (1, [0, 0, 5], [2, 3]),            # after every loss; never on the first pass
        (2, [0, 0, 4, 5], [3]),            # pass 4: Level_pause 3 after a win that kept level 3: not due
    ],
)
def test_when_a_pause_is_due(strategy, make_host, pause_count, outcomes, paused):
    passes = [opened(result, pause_resync=i in paused) for i, result in enumerate(outcomes, start=1)]
    host = session(make_host, strategy, passes, pause_count)
    assert pauses_at(host) == paused


def test_pause_without_live_stats_takes_no_time(strategy, make_host):
    # The smallest chip by the interpreter's min, the resync, the focus
    # clicks, then the stake.
    host = session(make_host, strategy, [opened(0), opened(UNREAD, pause_resync=True)], 1,
                   get_base_units=[[5, 0.5, 1]])
    host.expect(ROAD.opening() + pause_start(ROAD, 980.0, chip=0.5) + [ROAD.at_table("bet_time_closed")]
                + ROAD.focus() + ROAD.repeat(paced=True), start=second_pass(host))


def test_resync_waits_for_the_window_when_the_spin_is_closing(strategy, make_host):
    # bet_time_closed true in the resync: can_I_bet is asked, its answer unused.
    # The recording host counts that can_I_bet as the table reopening: 17 is
    # put in front of the history, never read.
    host = make_host(results=[0, 17], answers={"bet_time_closed": [True, True], "can_I_bet": [True] * 4})
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD, settings=[1, 1, AGRESSIVE, A1])
    host.expect(ROAD.opening() + pause_start(ROAD, 980.0)
                + [ROAD.at_table("bet_time_closed"), ROAD.at_table("can_I_bet")] + ROAD.focus(),
                start=second_pass(host))


def test_five_minute_countdown(strategy, make_host):
    host = session(make_host, strategy, [opened(0), opened(UNREAD, pause_resync=True)], 1, mins=5, live=True)
    host.expect(ROAD.opening() + pause_start(ROAD, 980.0)
                + countdown(ROAD, 5, 20.0, [0, 1], [1000.0, 980.0])
                + [ROAD.at_table("bet_time_closed")] + ROAD.focus(), start=second_pass(host))
    labels = [e.args[0] for e in host.calls("update_graph") if e.args[0].startswith("Pause: ")]
    assert (len(labels), labels[0], labels[-1]) == (300, "Pause: 05:00", "Pause: 00:01")
    assert host.names().count("is_light") == 1  # start-up only: the step index never passes 300


def test_countdown_passes_the_stake_unrounded(strategy, make_host):
    # base_unit 0.1, pause count 3: the level-4 pass pauses with the stake
    # last set, 29 * 0.1 = 2.9000000000000004, unrounded on every label; its
    # own refresh then shows the level-4 stake rounded.
    host = session(make_host, strategy, [opened(0)] * 3 + [opened(UNREAD, pause_resync=True)], 3,
                   live=True, road=Road(100.0), base_unit=0.1)
    bets = [e.args[3] for e in host.calls("update_graph")]
    assert bets[-62:] == [2.9000000000000004] * 61 + [5.8]


def test_pause_of_zero_minutes_with_live_stats_shows_the_variant_again(strategy, make_host):
    host = session(make_host, strategy, [opened(0), opened(UNREAD, pause_resync=True)], 1, mins=0, live=True)
    host.expect(ROAD.opening() + pause_start(ROAD, 980.0) + ROAD.graph([0, 1], [1000.0, 980.0], 20.0)
                + [ROAD.at_table("bet_time_closed")] + ROAD.focus(), start=second_pass(host))


def test_a_pause_whose_pass_reads_no_result_runs_again(strategy, make_host):
    host = session(make_host, strategy,
                   [opened(0), opened(UNREAD, pause_resync=True), opened(UNREAD, pause_resync=True)], 1)
    assert host.names().count("get_base_units") == 2


def light_answers(light_steps):
    """is_light answers: False at start-up, then per countdown call from step
    301 on, True exactly at the steps in `light_steps`."""
    return [False] + [step in light_steps for step in range(301, 360)]


@pytest.mark.parametrize(
    "light_steps, keep_alive_at",
    [
        (set(range(301, 360)), [301]),                                # light throughout: once
        (set(range(301, 320)) | set(range(321, 360)), [301, 321]),    # not light at 320: re-armed
        (set(), []),
    ],
)
def test_light_table_during_a_long_pause_with_live_stats(strategy, make_host, light_steps, keep_alive_at):
    # Six minutes: steps 0 to 359; the black-and-undo may first act at 301.
    host = session(make_host, strategy, [opened(0), opened(UNREAD, pause_resync=True)], 1, mins=6, live=True,
                   is_light=light_answers(light_steps))
    labels = [e.args[0] for e in host.calls("update_graph")]
    # the step of each is_light call and black-and-undo: the countdown label shown after it
    steps = []
    for i, e in enumerate(host.trace):
        if e.name == "click_on_black":
            next_label = next(t.args[0] for t in host.trace[i:] if t.name == "update_graph")
            minutes, seconds = map(int, next_label[len("Pause: "):].split(":"))
            steps.append(360 - (minutes * 60 + seconds))
            host.expect([ROAD.at_table("click_on_black"), ("sleep", (0.2,)),
                         ROAD.at_table("click_at_undo", 980.0, 1000.0)], start=i)
    assert steps == keep_alive_at
    assert host.names().count("is_light") == 1 + 59
    assert "Pause: 06:00" in labels


@pytest.mark.parametrize(
    "casino, table, resync",
    [
        ("Stake_us", "Live Roulette", True),
        ("Roulette House", "Pragmatic Roulette Classic", True),
        ("Roulette House", "Instant Roulette", False),
    ],
)
def test_tables_without_the_keep_alive(strategy, make_host, casino, table, resync):
    road = Road(1000.0, casino=casino, table=table)
    host = session(make_host, strategy, [opened(0), opened(UNREAD, pause_resync=resync)], 1, mins=6, live=True,
                   road=road, is_light=[False] + [True] * 60)
    assert host.names().count("is_light") == 1  # start-up only
    assert "click_on_black" not in host.names()
    last_step = max(i for i, e in enumerate(host.trace) if e.name == "update_graph" and e.args[0] == "Pause: 00:01")
    expected = ([road.at_table("bet_time_closed")] if resync else []) + road.focus()
    host.expect([("keep_alive", ()), ("sleep", (0.8,))] + road.graph([0, 1], [1000.0, 980.0], 20.0) + expected,
                start=last_step + 1)


@pytest.mark.parametrize("mins", [2 ** 62, 2 ** 70])
def test_a_pause_longer_than_sys_maxsize_steps_counts_down_as_the_interpreter_would(strategy, make_host, mins):
    # mins * 60 steps is beyond sys.maxsize: the countdown still runs step by
    # step.  The graph stops the session at its third countdown label.
    host = make_host(**script(opened(0), opened(UNREAD, pause_resync=True), answers={"update_graph": [None] * 4}))
    with pytest.raises(ScriptExhausted):
        play(strategy, ROAD, settings=[1, mins, AGRESSIVE, A1], live=True)
    left = [mins * 60 - i for i in range(3)]
    labels = [f"Pause: {n // 60:02d}:{n % 60:02d}" for n in left]
    expected = []
    for label in labels[:2]:
        expected += ROAD.graph([0, 1], [1000.0, 980.0], 20.0, label=label) + [("sleep", (0.8,))]
    host.expect(ROAD.opening() + pause_start(ROAD, 980.0) + expected
                + [("update_graph", (labels[2], [0, 1], [1000.0, 980.0], 20.0))],
                start=second_pass(host))
    assert host.trace[-1].name == "update_graph"
