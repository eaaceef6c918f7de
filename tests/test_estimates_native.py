"""The native road of the estimates: exact rounding, the generator engine,
when native draws are used, and native against generic results."""
import _random
import array
import builtins
import math
import random
import struct

import pytest

from conftest import run_python
from estimates_support import TESTS_DIR, block_state, draws_made, generic_random, native, state_drawing

pytestmark = pytest.mark.usefixtures("isolated")

INF = math.inf
NAN = math.nan


@pytest.fixture(scope="module")
def helper():
    return native()


def require_avx2(helper):
    if not helper.avx2_supported():
        pytest.skip("this processor cannot run AVX2")


@pytest.fixture(params=[False, True], ids=["scalar", "avx2"])
def avx2(request, helper):
    """The engine's block work: one word at a time, or with AVX2."""
    if request.param:
        require_avx2(helper)
    return request.param


@pytest.fixture(params=["scalar", "avx2"])
def forced_draws(request, helper):
    """ORV_DRAWS forcing either way for the native draws of the strategy module
    (its own patcher: outcomes() undoes the test's monkeypatch halfway)."""
    if request.param == "avx2":
        require_avx2(helper)
    with pytest.MonkeyPatch.context() as patch:
        patch.setenv("ORV_DRAWS", request.param)
        yield request.param


# --- round(x, 2) on doubles -------------------------------------------------

def doubles():
    rng = random.Random(20240611)
    values = array.array("d")
    # Any bit pattern: huge, tiny, subnormal, negative, NaN payloads, infinities.
    values.extend(struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0] for _ in range(200_000))
    # Multiples of 1/8: the exact halfway cases (odd eighths) and their
    # neighbours, up to where eighths stop being exact.
    eighths = [rng.randrange(-2**53, 2**53) / 2**rng.randrange(3, 8) for _ in range(500_000)]
    values.extend(eighths)
    values.extend(math.nextafter(x, INF) for x in eighths[:250_000])
    values.extend(math.nextafter(x, -INF) for x in eighths[250_000:])
    # Two-decimal amounts and their neighbours, as money takes them.
    cents = [rng.randrange(-10**12, 10**12) / 100 for _ in range(600_000)]
    values.extend(cents)
    values.extend(math.nextafter(x, INF) for x in cents[:300_000])
    values.extend(x * (1 + 2**-52) for x in cents[300_000:])
    # Uniform over several scales, incl. where 100x passes 2^53.
    for scale in (1e-3, 1.0, 1e3, 1e9, 1e14, 1e15, 4e15, 1e17, 1e300):
        values.extend(rng.uniform(-scale, scale) for _ in range(100_000))
    # Sums and differences like a balance's.
    values.extend(rng.randrange(10**6) / 100 - rng.randrange(10**4) / 100 * rng.choice((20, 25, 29, 58))
                  for _ in range(200_000))
    values.extend([0.0, -0.0, INF, -INF, NAN, -NAN, 5e-324, -5e-324, 2.2250738585072014e-308,
                   1.7976931348623157e308, -1.7976931348623157e308, 0.125, 0.375, 2.675, 0.005, 0.015,
                   1.005, -0.125, -0.001, 0.004999999999999999, 2.0**52, 2.0**53, 2.0**52 + 0.5, 4.5e15])
    return values


def test_round2_equals_the_interpreters_round(helper):
    values = doubles()
    assert len(values) > 3_000_000
    expected = array.array("d", map(round, values, [2] * len(values)))
    got = helper.round2_all(values)
    if got != expected.tobytes():
        result = array.array("d")
        result.frombytes(got)
        wrong = [(x, r, e) for x, r, e in zip(values, result, expected) if struct.pack("<d", r) != struct.pack("<d", e)]
        pytest.fail(f"{len(wrong)} values differ, e.g. {wrong[:5]}")


def test_round2_keeps_signs_and_specials(helper):
    assert math.copysign(1, helper.round2(-0.001)) == -1
    assert math.copysign(1, helper.round2(-0.0)) == -1
    assert math.copysign(1, helper.round2(0.001)) == 1
    assert math.isnan(helper.round2(NAN)) and helper.round2(-INF) == -INF
    assert (helper.round2(0.125), helper.round2(0.375), helper.round2(2.675)) == (0.12, 0.38, 2.67)


# --- the generator engine ----------------------------------------------------

def positions():
    """Generator states at several positions, from several seeds."""
    for seed in (0, 1, 12345, 2**70 + 3, "text"):
        random.seed(seed)
        for skip in (0, 1, 300, 623, 624, 1000):
            random.seed(seed)
            for _ in range(skip):
                random.getrandbits(32)
            yield random.getstate()


def test_engine_draws_as_the_standard_choice(helper, avx2):
    for state in positions():
        random.setstate(state)
        draws, after = helper.draws(state[1], 3000, avx2)
        assert draws == [random.choice(range(37)) for _ in range(3000)]
        assert after == random.getstate()[1]


# Blocks whose accepted words (top six bits below 37) sit where the vector
# code's groups of eight and the block's end can go wrong.
BLOCKS = {
    "none accepted": [50] * 624,
    "only the last word": [50] * 623 + [5],
    "only the first word": [5] + [50] * 623,
    "first and last lane of each eight": [36 if i % 8 in (0, 7) else 37 for i in range(624)],
    "every other word": [i % 37 if i % 2 else 63 for i in range(624)],
    "all accepted": [i % 37 for i in range(624)],
    "none past word 600": [i % 37 for i in range(600)] + [40] * 24,
}


@pytest.mark.parametrize("tops", BLOCKS.values(), ids=BLOCKS.keys())
@pytest.mark.parametrize("index", [0, 1, 5, 8, 616, 617, 622, 623, 624])
def test_engine_draws_across_scripted_blocks(helper, avx2, tops, index):
    state = block_state(tops, index)
    random.setstate(state)
    draws, after = helper.draws(state[1], 1500, avx2)
    assert draws == [random.choice(range(37)) for _ in range(1500)]
    assert after == random.getstate()[1]


def test_vector_and_scalar_engines_agree(helper):
    require_avx2(helper)
    rng = random.Random(2024)
    for seed in range(300):
        random.seed(seed)
        random.getrandbits(32 * rng.randrange(0, 2000))
        state = random.getstate()[1]
        count = rng.choice([0, 1, 7, 8, 9, 600, rng.randrange(10_000)])
        assert helper.draws(state, count, True) == helper.draws(state, count, False)
        # Handed from one engine to the other part-way, as the estimates hand
        # the state back and take it again.
        parts = [rng.randrange(700) for _ in range(6)]
        draws, part_state = [], state
        for i, part in enumerate(parts):
            more, part_state = helper.draws(part_state, part, i % 2 == 0)
            draws += more
        assert (draws, part_state) == helper.draws(state, sum(parts), False)
        assert helper.words(state, 1300, True) == helper.words(state, 1300, False)


def test_engine_words_as_getrandbits_and_std_mt19937(helper, avx2):
    for state in positions():
        random.setstate(state)
        words, after = helper.words(state[1], 2000, avx2)
        assert words == [random.getrandbits(32) for _ in range(2000)] and after == random.getstate()[1]
        if state[1][-1] == 624:  # where std::mt19937's textual state maps exactly
            assert helper.std_words(state[1], 2000) == words


def test_draws_between_counts_draws(helper):
    random.seed(5)
    before = random.getstate()
    for _ in range(1234):
        random.choice(range(37))
    assert helper.draws_between(before[1], random.getstate()[1], 10**6) == 1234
    assert helper.draws_between(random.getstate()[1], before[1], 10**4) == -1


# --- when the draws are native -----------------------------------------------

class SubRandom(random.Random):
    def getrandbits(self, k):
        return 0


def always_first(self, seq):
    return seq[0]


class Patches:
    """Sets attributes and puts back exactly what was there: an attribute
    that was only inherited (or missing) is deleted again."""

    def __init__(self):
        self.undo = []

    def set(self, target, name, value):
        own = vars(target)
        data_descriptor = any(hasattr(vars(k).get(name), "__set__") for k in type(target).__mro__)
        if name in own or data_descriptor:
            old = own[name] if name in own else getattr(target, name)
            self.undo.append(lambda: setattr(target, name, old))
        else:
            self.undo.append(lambda: delattr(target, name))
        setattr(target, name, value)

    def restore(self):
        while self.undo:
            self.undo.pop()()


# Each makes random.choice(range(37)) give 0 whatever the generator's state.
PATCHES = {
    "random.choice": lambda p: p.set(random, "choice", lambda seq: 0),
    "Random._randbelow": lambda p: p.set(random.Random, "_randbelow", lambda self, n: 0),
    "the instance's _randbelow": lambda p: p.set(random._inst, "_randbelow", lambda n: 0),
    "Random.getrandbits": lambda p: p.set(random.Random, "getrandbits", lambda self, k: 0),
    "the instance's getrandbits": lambda p: p.set(random._inst, "getrandbits", lambda k: 0),
    "_random.Random.getrandbits": lambda p: p.set(_random.Random, "getrandbits", lambda self, k: 0),
    "the instance's class": lambda p: p.set(random._inst, "__class__", SubRandom),
    "len in the random module": lambda p: p.set(random, "len", lambda seq: 1),
    "builtin len": lambda p: p.set(builtins, "len", lambda seq, len=len: 1 if type(seq) is range else len(seq)),
    "the code of Random.choice": lambda p: p.set(random.Random.choice, "__code__", always_first.__code__),
}


@pytest.mark.parametrize("patch", PATCHES.values(), ids=PATCHES.keys())
def test_anything_patched_on_the_way_is_used(strategy, patch):
    # The generator would draw wins; the patched road draws 0 (losses).
    wins = state_drawing([7] * 10)
    random.setstate(wins)
    assert strategy.Orv_Tandrel_Pim_Simulator(1, 100, 16, 100) == "yes" and draws_made() == 1
    random.setstate(wins)
    patches = Patches()
    try:
        patch(patches)
        # 80, 55, 26, then the level-4 stake of 58 passes the stop-loss.
        answer = strategy.Orv_Tandrel_Pim_Simulator(1, 100, 16, 100)
        percentage = strategy.Orv_Tandrel_Pim_Percentage(1, 100, 16, 100, None, True)
    finally:
        patches.restore()
    assert (answer, percentage) == ("no", 0.0)
    random.setstate(wins)
    assert strategy.Orv_Tandrel_Pim_Simulator(1, 100, 16, 100) == "yes" and draws_made() == 1


def test_a_round_replaced_before_the_import_is_used(tmp_path):
    # The module keeps the round that builtins holds at its import; a
    # replacement there (cents rounded down) must reach every session.
    code = """
        import builtins, math, random
        real_round = builtins.round

        def round(x, n=None):
            if type(x) is float and n == 2:
                return math.floor(x * 100) / 100
            return real_round(x) if n is None else real_round(x, n)

        builtins.round = round
        import Orv_Tandrel_Pim as strategy
        import reference_simulator

        for args in [(0.135, 100.0, 10.0, 50.0), (0.125, 99.99, 5.55, 33.33)]:
            random.seed(repr(args))
            before = random.getstate()
            got = strategy.Orv_Tandrel_Pim_Percentage(*args, None, True)
            after = random.getstate()
            random.setstate(before)
            expected = reference_simulator.percentage(*args)
            assert (got, after) == (expected, random.getstate()), (args, got, expected)
            random.setstate(before)
            one = strategy.Orv_Tandrel_Pim_Simulator(*args), random.getstate()
            random.setstate(before)
            assert one == (reference_simulator.simulator(*args), random.getstate()), args
        print("same")
    """
    assert run_python(code, path=[TESTS_DIR]).stdout == "same\n"


def test_gauss_state_untouched(strategy):
    random.seed(3)
    random.gauss(0, 1)
    kept = random.getstate()[2]
    assert kept is not None
    strategy.Orv_Tandrel_Pim_Percentage(0.5, 100.0, 10.0, 50.0, None, True)
    assert random.getstate()[2] == kept


# --- native against generic ----------------------------------------------------

def outcomes(strategy, monkeypatch, args, sessions, road):
    """Answers (or the exception) of `sessions` simulator calls, and the state after."""
    if road == "generic":
        monkeypatch.setattr(strategy, "random", generic_random())
    answers = []
    try:
        for _ in range(sessions):
            answers.append(strategy.Orv_Tandrel_Pim_Simulator(*args))
    except Exception as error:  # both roads must fail alike
        answers.append((type(error), str(error)))
    finally:
        monkeypatch.undo()
    return answers, random.getstate()


def argument_sets():
    rng = random.Random(77)
    awkward = [0.1, 0.125, 0.135, 2.675, 0.005, 0.015, 0.1 + 0.2, 1 / 3, 0.3, 0.7, 1.005, 0.25, 0.49999999999999994]
    sets = []
    for _ in range(30):
        unit = rng.choice(awkward) * rng.choice((1, 1, 2, 5, 10))
        sets.append((unit, rng.choice((100.0, 99.99, 100, 1000.5)), rng.choice((10, 10.0, 5.55, 50.0)),
                     rng.choice((50, 50.0, 33.33, 100.0))))
    for _ in range(15):
        unit = rng.randrange(1, 20)
        sets.append((unit, rng.randrange(50, 5000), rng.randrange(1, 500), rng.randrange(20, 2000)))
    sets += [
        # Negative values.
        (-0.1, 100.0, 10.0, 50.0), (-1, 100, 10, 50), (0.5, -100.0, 10.0, 50.0), (1, 100, -10, 50),
        (0.5, 100.0, 10.0, -50.0), (-0.126, 100.0, 30.0, 50.0),
        # NaN and infinities.
        (NAN, 100.0, 10.0, 50.0), (1.0, NAN, 10.0, 50.0), (1.0, 100.0, NAN, 50.0), (1.0, 100.0, 10.0, NAN),
        (1.0, 100.0, 10.0, INF), (1.0, 100.0, INF, 50.0), (INF, 100.0, 10.0, 50.0), (-INF, 100.0, 10.0, 50.0),
        (1.0, INF, 10.0, 50.0), (1.0, -INF, 10.0, 50.0), (1.0, 100.0, -INF, 50.0), (1.0, 100.0, 10.0, -INF),
        (1e308, 1e308, 1e308, INF), (0.5, 100, 10, INF), (1, 100, 10.0, INF),
        # Ints and floats mixed.
        (0.5, 100, 10, 50), (1, 100.0, 10, 50), (1, 100, 10.0, 50), (1, 100, 10, 50.0), (0.25, 100, 10.5, 50),
        # Big ints: exact in ints, some past 2^53 (interpreter only), some near it.
        (2**45, 2**52, 2**48, 2**52 - 1), (3, 2**53 + 1, 100, 1000), (2**60, 2**62, 2**61, 2**62),
        (1, 2**53 - 100, 50, 2**40), (7, 10**30, 10, 10**29),
        # Large floats: cents no longer exact, doubles are.
        (1e9, 1e12, 1e11, 1e13), (3.3e10, 2.2e12, 5.5e11, 1.1e13), (0.01, 4.4e12, 10.0, 50.0),
        (123.45, 1e15, 1e3, 1e4), (0.1, 2.0**46, 3.0, 5.0),
        # Tiny units that still end.
        (0.004, 100.0, 1.0, 50.0), (0.0002, 100.0, 0.05, 50.0), (-0.004, 100.0, 10.0, 0.5),
        (0.0001, 100.0, 0.5, 50.0), (-0.0001, 100.0, 10.0, 0.05),
        # Refused.
        (0, 100, 10, 50), (5e-324, 100.0, 10.0, 50.0), (1e-300, 1e30, 1e20, 50.0),
    ]
    return sets


@pytest.mark.parametrize("args", argument_sets(), ids=str)
def test_native_equals_generic(strategy, monkeypatch, forced_draws, args):
    random.seed(repr(args))
    before = random.getstate()
    native_answers, native_after = outcomes(strategy, monkeypatch, args, 300, "native")
    random.setstate(before)
    generic_answers, generic_after = outcomes(strategy, monkeypatch, args, 300, "generic")
    assert native_answers == generic_answers
    assert native_after == generic_after


ESTIMATES = [(0.1, 100.0, 10.0, 50.0), (1, 100, 10, 50), (0.125, 99.99, 5.55, 33.33), (1.0, 100.0, 10.0, NAN),
             (2**45, 2**52, 2**48, 2**52 - 1)]


@pytest.mark.parametrize("args", ESTIMATES, ids=str)
def test_native_estimate_equals_generic(strategy, monkeypatch, forced_draws, args):
    random.seed(repr(args))
    before = random.getstate()
    native_percentage = strategy.Orv_Tandrel_Pim_Percentage(*args, None, True)
    native_after = random.getstate()
    random.setstate(before)
    monkeypatch.setattr(strategy, "random", generic_random())
    generic_percentage = strategy.Orv_Tandrel_Pim_Percentage(*args, None, True)
    assert native_percentage == generic_percentage and random.getstate() == native_after


# Scripted sessions that leave the native arithmetic half-way.
HANDOVERS = {
    "past level 60 in doubles": ((1.0, 100.0, 10.0, 2.0**70), [0] * 67),
    "ints nearing 2^53 at level 9": ((2**40, 2**52, 2**48, 2**52 - 1), [0] * 8 + [7, 7]),
    "cents to doubles at level 9": ((1e9, 1e10, 1e9, 1e15), [0] * 12 + [7, 7]),
    "an int unit past 2^53 at once, float balance": ((2**50, 100.0, 10.0, 2.0**60), [0] * 7),
    "int balance past 2^53 at once": ((2**48, 2**52, 2**40, 2**53 - 1), [7]),
}


@pytest.mark.parametrize("road", ["native", "generic"])
@pytest.mark.parametrize("args, results", HANDOVERS.values(), ids=HANDOVERS.keys())
def test_sessions_handed_over_midway(strategy, monkeypatch, forced_draws, road, args, results):
    random.setstate(state_drawing(results))
    answers, after = outcomes(strategy, monkeypatch, args, 1, road)
    random.setstate(state_drawing(results))
    expected = outcomes(strategy, monkeypatch, args, 1, "generic")
    assert (answers, after) == expected
    assert draws_made() == len(results)


# Single simulator calls that run long: the first spins draw through the
# generator's getrandbits, then its state is taken and drawn from here, and
# handed back and taken again at each check for signals (every 2^18 spins).
LONG_CALLS = {
    "the state taken mid-session": ((0.0002, 100.0, 30.0, 50.0), 2048),
    "and handed back at a check for signals": ((0.0002, 100.0, 3500.0, 50.0), 2**18),
}


@pytest.mark.parametrize("args, beyond", LONG_CALLS.values(), ids=LONG_CALLS.keys())
def test_a_long_simulator_call(strategy, monkeypatch, helper, forced_draws, args, beyond):
    random.seed(repr(args))
    before = random.getstate()
    native_road = outcomes(strategy, monkeypatch, args, 1, "native")
    assert helper.draws_between(before[1], native_road[1][1], 10**7) > beyond
    random.setstate(before)
    assert native_road == outcomes(strategy, monkeypatch, args, 1, "generic")


# --- the ORV_DRAWS setting ------------------------------------------------------

SETTINGS = {
    "unset": (None, None),
    "empty": ("", None),
    "auto": ("auto", None),
    "scalar": ("scalar", None),
    "upper case": ("AVX2", "ORV_DRAWS must be 'scalar', 'avx2' or 'auto', not 'AVX2'"),
    "padded": (" scalar", "ORV_DRAWS must be 'scalar', 'avx2' or 'auto', not ' scalar'"),
    "another name": ("sse2", "ORV_DRAWS must be 'scalar', 'avx2' or 'auto', not 'sse2'"),
}


@pytest.mark.parametrize("value, error", SETTINGS.values(), ids=SETTINGS.keys())
def test_draws_setting(strategy, monkeypatch, value, error):
    random.seed(11)
    before = random.getstate()
    expected = outcomes(strategy, monkeypatch, (0.5, 100.0, 10.0, 50.0), 20, "generic")
    random.setstate(before)
    if value is None:
        monkeypatch.delenv("ORV_DRAWS", raising=False)
    else:
        monkeypatch.setenv("ORV_DRAWS", value)
    if error is None:
        assert outcomes(strategy, monkeypatch, (0.5, 100.0, 10.0, 50.0), 20, "native") == expected
        return
    for call in (lambda: strategy.Orv_Tandrel_Pim_Simulator(0.5, 100.0, 10.0, 50.0),
                 lambda: strategy.Orv_Tandrel_Pim_Percentage(0.5, 100.0, 10.0, 50.0, None, True)):
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value) == error and random.getstate() == before
    # Only the native draws read it.
    monkeypatch.setattr(strategy, "random", generic_random())
    assert strategy.Orv_Tandrel_Pim_Simulator(0.5, 100.0, 10.0, 50.0) == expected[0][0]


def test_avx2_forced_without_the_instructions(strategy, helper, monkeypatch):
    if helper.avx2_supported():
        pytest.skip("this processor runs AVX2")
    monkeypatch.setenv("ORV_DRAWS", "avx2")
    before = random.getstate()
    with pytest.raises(RuntimeError, match="ORV_DRAWS=avx2, but this processor cannot run AVX2 instructions"):
        strategy.Orv_Tandrel_Pim_Percentage(0.5, 100.0, 10.0, 50.0, None, True)
    assert random.getstate() == before
