"""The simulator and the estimate in plain Python, written the straightforward
way from the rules of the 1A "Agressive" ladder: the reference that the tests
hold the module's roads against and that the benchmark times them against.

Like the module, it draws through its module global `random` (rebind it to
script the draws) and rounds with the builtin `round`, and it refuses a base
unit equal to 0 where the module does (the module also refuses the tiny
units whose sessions cannot end; this one would play those for ever).
"""
import random

NUMBERS_1A = [4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23, 25, 26, 28, 29, 31, 32]


def _beyond_floats(value):
    """An int that no float equals."""
    if type(value) is not int:
        return False
    try:
        return float(value) != value
    except OverflowError:
        return True


def _values_kept(base_unit, balance, last_balance):
    """Whether the balance and the recovery target stay as they are while
    nothing pays: float stakes turn an int balance that no float equals into
    a float at the deduction, and such an int recovery target stays until a
    win sets it anew (until then a win at level 3 or more may keep the level,
    which climbs until its stake overflows)."""
    return type(base_unit) is not float or not (_beyond_floats(balance) or _beyond_floats(last_balance))


def simulator(base_unit, initial_balance, goal, max_loss):
    initial_balance = round(initial_balance, 2)
    balance = round(initial_balance, 2)
    max_loss = round(max_loss, 2)
    goal = round(goal, 2)
    winning_numbers = list(NUMBERS_1A)
    level = 1
    last_balance = round(initial_balance, 2)
    can_i_double = None
    bet_amount = None
    checked = False
    while balance < initial_balance + goal:
        if level == 1:
            bet_amount = 20 * round(base_unit, 2)
        elif level == 2:
            bet_amount = 25 * round(base_unit, 2)
        elif level == 3:
            bet_amount = 29 * round(base_unit, 2)
        elif can_i_double:
            bet_amount = 2 ** (level - 3) * 29 * round(base_unit, 2)
        if balance - bet_amount < initial_balance - max_loss:
            break
        if not checked and _values_kept(base_unit, balance, last_balance):
            # A base unit of 0 stakes and pays 0: this session could never end.
            checked = True
            if base_unit == 0:
                raise ValueError(f"this simulated session cannot end: with a base unit of {base_unit!r} every "
                                 "stake rounds to 0, and no win at any level changes the balance")
        balance = round(balance - round(bet_amount, 2), 2)
        result = random.choice(range(37))
        if result in winning_numbers:
            if level == 1:
                balance = round(balance + round(36 * base_unit, 2), 2)
                last_balance = round(balance, 2)
            elif level == 2:
                balance = round(balance + round(45 * base_unit, 2), 2)
                last_balance = round(balance, 2)
                level = 1
            else:
                if level >= 4:
                    can_i_double = False
                edge = result == 4 or result == 5 or result == 31 or result == 32
                units = (45 if edge else 54) * 2 ** (level - 3)
                balance = round(balance + round(units * base_unit, 2), 2)
                if balance >= last_balance:
                    last_balance = round(balance, 2)
                    level = 1
        else:
            level += 1
            can_i_double = True
    return "yes" if balance >= initial_balance + goal else "no"


def percentage(base_unit, initial_balance, goal, max_loss):
    result = 0
    for _ in range(10000):
        result += simulator(base_unit, initial_balance, goal, max_loss) == "yes"
    return round(result * 100 / 10000, 2)


def optimal_base_unit(base_units, initial_balance, goal, max_loss):
    """The base-unit search over the chips `base_units`, as the module makes
    it (a chip of 0 or less is not admissible)."""
    percentages = []
    for base_unit in base_units:
        if base_unit <= goal and base_unit <= initial_balance and base_unit <= max_loss and base_unit > 0:
            percentages.append(percentage(base_unit, initial_balance, goal, max_loss))
        else:
            percentages.append(0.0)
    max_percentage = max(percentages)
    return base_units[percentages.index(max_percentage)], max_percentage
