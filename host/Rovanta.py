"""Stand-in for the host's main module `Rovanta`.

Every operation that the strategy calls is a module function here with the
host's argument layout; each one hands the call on to the current backend,
an object with methods of the same names and arguments.  The default backend
is a `simtable.SimTable` with default settings, created at the first call;
`use(backend)` installs another one (for example a `SimTable` built by the
play script, or the test suite's recording host's `rovanta` namespace) and returns the one
it replaces.  Importing this module does nothing else.
"""

_backend = None


def use(backend):
    """Makes `backend` answer every operation from now on (None: go back to a
    fresh default table at the next call).  Returns the previous backend."""
    global _backend
    previous, _backend = _backend, backend
    return previous


def backend():
    """The current backend, creating the default simulated table if none."""
    global _backend
    if _backend is None:
        import simtable

        _backend = simtable.SimTable()
    return _backend


# Table state.

def can_I_bet(casino, table):
    return backend().can_I_bet(casino, table)


def bet_time_closed(casino, table):
    return backend().bet_time_closed(casino, table)


def result_check(casino, table, k):
    return backend().result_check(casino, table, k)


def is_light(casino, table):
    return backend().is_light(casino, table)


def max_bets(casino, table):
    return backend().max_bets(casino, table)


def get_base_units(casino, table, currency):
    return backend().get_base_units(casino, table, currency)


# Sound.

def mute(casino, table):
    return backend().mute(casino, table)


def speak_message():
    return backend().speak_message()


# Chips and placement.

def find_best_combination(casino, table, currency, amount, version):
    return backend().find_best_combination(casino, table, currency, amount, version)


def optimize_bet_placement(casino, table, currency, positions, amount, version):
    return backend().optimize_bet_placement(casino, table, currency, positions, amount, version)


def click_at(x, y):
    return backend().click_at(x, y)


def click_at_base_unit(casino, table, currency, chip, balance, initial_balance, version):
    return backend().click_at_base_unit(casino, table, currency, chip, balance, initial_balance, version)


def click_on_number(casino, table, n):
    return backend().click_on_number(casino, table, n)


def click_on_square(casino, table, n):
    return backend().click_on_square(casino, table, n)


def click_on_black(casino, table):
    return backend().click_on_black(casino, table)


def click_at_undo(casino, table, balance, initial_balance):
    return backend().click_at_undo(casino, table, balance, initial_balance)


def click_at_repeat(casino, table, initial_balance, version):
    return backend().click_at_repeat(casino, table, initial_balance, version)


def click_at_double(casino, table, initial_balance, version):
    return backend().click_at_double(casino, table, initial_balance, version)


# Records and report.

def format_time(seconds):
    return backend().format_time(seconds)


def save_balance(values):
    return backend().save_balance(values)


def save_data(record):
    return backend().save_data(record)


def send_email(casino, table, to_addr, result, currency, base_unit, initial_balance, balance, goal,
               total_time, variant, from_addr=None):
    return backend().send_email(casino, table, to_addr, result, currency, base_unit, initial_balance,
                                balance, goal, total_time, variant, from_addr=from_addr)


# The names of the operations above, in the order they are defined.
OPERATIONS = (
    "can_I_bet", "bet_time_closed", "result_check", "is_light", "max_bets", "get_base_units",
    "mute", "speak_message",
    "find_best_combination", "optimize_bet_placement", "click_at", "click_at_base_unit",
    "click_on_number", "click_on_square", "click_on_black", "click_at_undo", "click_at_repeat",
    "click_at_double",
    "format_time", "save_balance", "save_data", "send_email",
)
