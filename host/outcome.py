"""Why a session ended, told from what the strategy shows the host.

A session ends in one of three ways: its balance reached the goal, or the
stop test refused the next stake because it would take the balance below the
stop-loss floor or because it puts more on one position than the table's
maximum for that kind of bet.  The strategy does not say which; the host sees
the final balance (the session record) and, when live statistics are on, the
stake last set, which the session end shows the live graph rounded to cents
(the refused stake after a stop).  `end_reason` reads the way out from these.
"""
from collections import namedtuple

GOAL = "goal"
STOP_LOSS = "stop-loss"
TABLE_MAXIMUM = "table maximum"
REFUSED = "refused"  # the stop test refused the next stake; which of its two tests is not known


class Limits(namedtuple("Limits", "initial_balance goal max_loss maxima")):
    """The session's money limits as the strategy uses them (rounded to cents)
    and the table's maxima (straight up first, corner fourth)."""

    @classmethod
    def of(cls, initial_balance, goal, max_loss, maxima):
        return cls(round(initial_balance, 2), round(goal, 2), round(max_loss, 2), list(maxima))

    @property
    def target(self):
        return self.initial_balance + self.goal

    @property
    def floor(self):
        return round(self.initial_balance - self.max_loss, 2)


def _cents(amount):
    return round(amount * 100)


def end_reason(limits, balance, next_stake):
    """GOAL, STOP_LOSS, TABLE_MAXIMUM, or REFUSED when the stake is unknown
    (None) or the figures do not single out one of the stop test's two tests.

    The stop test compares the unrounded stake, so a stake that, rounded,
    lands the balance exactly on the floor may have passed it.  No position
    holds more than the whole stake, so a stake within the smaller of the
    straight-up and corner maxima cannot have been refused by them."""
    if balance >= limits.target:
        return GOAL
    if next_stake is None:
        return REFUSED
    after, floor = _cents(balance) - _cents(next_stake), _cents(limits.floor)
    could_pass_maximum = next_stake + 0.005 > min(limits.maxima[0], limits.maxima[3])
    if after < floor or (after == floor and not could_pass_maximum):
        return STOP_LOSS
    if after > floor and could_pass_maximum:
        return TABLE_MAXIMUM
    return REFUSED


def describe(reason, limits, balance, next_stake):
    """The console's sentence for `reason`."""
    if reason == GOAL:
        return f"the goal was reached: the balance {balance} is at or above {round(limits.target, 2)}"
    if reason == STOP_LOSS:
        after = round(balance - next_stake, 2)
        return (f"the next stake, {next_stake}, would take the balance from {balance} to {after}, "
                f"past the stop-loss floor of {limits.floor}")
    if reason == TABLE_MAXIMUM:
        return (f"the next stake, {next_stake}, puts more on one position than the table's maximum "
                f"(straight up {limits.maxima[0]}, corner {limits.maxima[3]})")
    if next_stake is None:
        return (f"the stop test refused the next stake before the goal: it would pass the stop-loss floor of "
                f"{limits.floor} or the table's maximum for a position (only the live graph, off in this run, "
                f"is shown the refused stake)")
    return (f"the stop test refused the next stake, {next_stake}, before the goal (balance {balance}, stop-loss "
            f"floor {limits.floor}, table maxima straight up {limits.maxima[0]}, corner {limits.maxima[3]})")


def caption(reason, next_stake):
    """A short note for the graph's title: the last stake and what became of it."""
    if reason == GOAL:
        return f"goal reached, last stake placed {next_stake}"
    if reason == STOP_LOSS:
        return f"last stake {next_stake} refused (stop-loss)"
    if reason == TABLE_MAXIMUM:
        return f"last stake {next_stake} refused (table maximum)"
    return f"last stake {next_stake} refused"
