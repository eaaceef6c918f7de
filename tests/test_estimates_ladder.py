"""One ladder table, four roads: the same scripted results played by a live
"Orv Tandrel Pim 1A" "Agressive" session on the recording host (table maxima
out of reach), by the simulator over the interpreter's objects and in native
numbers, and by the pure-Python reference simulator give the same answer
after the same number of spins."""
import random

import pytest

import reference_simulator
from estimates_support import ScriptedRandom, draws_made, state_drawing
from recording_host import Const
from session_trace import A1, AGRESSIVE, CASINO, CURRENCY, TABLE, TO_ADDR, VERSION, opened, script, stop

pytestmark = pytest.mark.usefixtures("isolated")

OUT_OF_REACH = Const([10**9, 0, 0, 10**9])  # max_straight_up, ..., max_corner

# (base_unit, initial_balance, goal, max_loss), every result the session draws
LADDER = {
    "a level-1 win reaches the goal": ((1.0, 100.0, 16.0, 100.0), [7]),
    "ints: a level-2 reset below the target, then wins": ((1, 100, 30, 100), [0, 7, 7, 7]),
    "level 3: an inner win restores": ((1.0, 1000.0, 20.0, 1000.0), [0, 0, 19, 7, 7]),
    "level 3: an edge win falls short, the 29 units again": ((1.0, 1000.0, 10.0, 1000.0), [0, 0, 4, 19, 7]),
    "levels 4 and 5: repeat, double, an edge win restores": ((1.0, 1000.0, 35.0, 1000.0), [0, 0, 0, 0, 19, 5, 7]),
    "a level-4 repeat after an inner win, then a loss doubles": ((1.0, 1000.0, 70.0, 1000.0),
                                                                 [0, 0, 0, 19, 0, 32, 7]),
    "a climb to level 7 and back": ((0.5, 2000.0, 5.0, 2000.0), [0, 0, 0, 0, 0, 0, 22, 7]),
    "the stop-loss ends at level 4": ((1.0, 100.0, 50.0, 80.0), [0, 0, 0]),
    "stakes from the rounded unit, payouts from the unrounded": ((0.125, 99.99, 5.55, 33.33),
                                                                 [0, 7, 0, 0, 31, 7, 7, 7, 7]),
}


def live(strategy, make_host, args, results):
    host = make_host(**script(*[opened(r) for r in results], stop(), answers={"max_bets": OUT_OF_REACH}))
    base_unit, initial_balance, goal, max_loss = args
    strategy.Orv_Tandrel_Pim_Strategy(CASINO, TABLE, CURRENCY, base_unit, initial_balance, goal, max_loss,
                                      [0, 0, AGRESSIVE, A1], TO_ADDR, VERSION, False)
    (record,) = host.args("save_data")
    label = record[0][7]
    return ("yes" if label == "Won" else "no"), len(host.calls("result_check"))


def scripted(simulator, owner, monkeypatch, args, results):
    drawn = ScriptedRandom(results)
    monkeypatch.setattr(owner, "random", drawn)
    answer = simulator(*args)
    return answer, len(results) - len(drawn.results)


def native(strategy, args, results):
    random.setstate(state_drawing(results))
    return strategy.Orv_Tandrel_Pim_Simulator(*args), draws_made()


@pytest.mark.parametrize("args, results", LADDER.values(), ids=LADDER.keys())
def test_one_ladder_on_every_road(strategy, make_host, monkeypatch, args, results):
    expected = scripted(reference_simulator.simulator, reference_simulator, monkeypatch, args, results)
    assert expected[1] == len(results)  # the script is the whole session
    assert live(strategy, make_host, args, results) == expected
    assert native(strategy, args, results) == expected
    assert scripted(strategy.Orv_Tandrel_Pim_Simulator, strategy, monkeypatch, args, results) == expected
