// The session over the interpreter's objects: every amount is whatever the
// interpreter's arithmetic makes of the arguments, every rounding the kept
// round, every draw random.choice(range(37)) through the module global.
#include "strategy/estimates/interpreter_runs.hpp"
#include "strategy/estimates/session.hpp"
#include "strategy/table/ladder_1a.hpp"
#include "strategy/table/number_sets.hpp"

#include <limits>
#include <optional>

namespace orv::strategy::estimates {
namespace {

using namespace pyops;

const Name kYes{"yes"};
const Name kNo{"no"};
const Name kChoice{"choice"};

// The module global `random`, looked up now, and its choice(range(37)).
object draw(const Namespace& globals) {
    object random = globals.get(names::random);
    object choice = steal_or_throw(PyObject_GetAttr(random.ptr(), kChoice.get()));
    object numbers = steal_or_throw(PyObject_CallOneArg(kept().range, integer(37).ptr()));
    return steal_or_throw(PyObject_CallOneArg(choice.ptr(), numbers.ptr()));
}

using ladder_1a::first_doubling_level;

// 2^(level-3) * units, as an exact int.
object doubled(long long units, long long level) {
    return steal_or_throw(PyNumber_Lshift(integer(units).ptr(), integer(level - 3).ptr()));
}

object payout(handle base_unit, long long level, bool inner) {
    if (level < first_doubling_level)
        return round2(mul(integer(ladder_1a::paid_units(ladder_1a::fixed_levels[level - 1], inner)), base_unit));
    return round2(mul(doubled(ladder_1a::paid_units(ladder_1a::doubling_base, inner), level), base_unit));
}

bool every_win_resets(long long level) {
    return level < first_doubling_level && ladder_1a::fixed_levels[level - 1].win_resets;
}

bool exact_number(handle value) { return PyFloat_CheckExact(value.ptr()) || PyLong_CheckExact(value.ptr()); }

bool is_positive_infinity(handle value) {
    return PyFloat_CheckExact(value.ptr()) && PyFloat_AS_DOUBLE(value.ptr()) == std::numeric_limits<double>::infinity();
}

bool is_minus_infinity_or_nan(handle value) {
    return PyFloat_CheckExact(value.ptr()) && !(PyFloat_AS_DOUBLE(value.ptr()) > -std::numeric_limits<double>::infinity());
}

// The double nearest an exact int, or nothing when the int lies beyond a
// double's range.
std::optional<double> nearest_double(handle value) {
    const double d = PyLong_AsDouble(value.ptr());
    if (d == -1.0 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
        PyErr_Clear();
        return std::nullopt;
    }
    return d;
}

// An exact int or float as a double; an int beyond a double's range as the
// largest double of its sign (it is only ever the balance of a session with
// an int unit of 0, whose payouts are all 0).
double as_double(handle value) {
    if (PyFloat_CheckExact(value.ptr())) return PyFloat_AS_DOUBLE(value.ptr());
    if (const auto d = nearest_double(value)) return *d;
    const double largest = std::numeric_limits<double>::max();
    return lt(value, integer(0)) ? -largest : largest;
}

// Whether the session can be judged on exact values: exact ints and floats
// and the real round, whose operations have no effects to observe.
bool judged_exactly(const GenericSession& s) {
    if (!is_builtins_function(kept().round, "round")) return false;
    for (const object* value : {&s.base_unit, &s.balance, &s.initial_balance, &s.goal, &s.max_loss})
        if (!exact_number(*value)) return false;
    return true;
}

const char* exact_reason(const GenericSession& s) {
    object target = add(s.initial_balance, s.goal);
    object stop_bound = sub(s.initial_balance, s.max_loss);
    return endless_reason(as_double(s.base_unit), as_double(s.balance), is_positive_infinity(target),
                          is_minus_infinity_or_nan(stop_bound));
}

// Whether `value` is an exact int that no double equals (beyond 2^53, with
// bits a double cannot hold, or beyond a double's range).
bool int_beyond_doubles(handle value) {
    if (!PyLong_CheckExact(value.ptr())) return false;
    int overflow = 0;
    const long long small = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (!overflow) {
        if (small == -1 && PyErr_Occurred()) throw py::error_already_set();
        constexpr long long exact_ints = 1LL << 53;
        if (small >= -exact_ints && small <= exact_ints) return false;
    }
    const auto nearest = nearest_double(value);
    return !nearest || !eq(value, steal_or_throw(PyLong_FromDouble(*nearest)));
}

// Whether the balance and the recovery target are values the session keeps.
// Float stakes (a float unit and the real round) turn an int balance that
// no double equals into the nearest double at the next deduction, and an
// int last_balance like that stays until a win sets it anew: the first may
// move the balance to an end, the second keeps wins at level 3 or more from
// resetting the level, which then climbs until its stake overflows.  Both
// start as the same value, and a win sets last_balance to the balance.  Int
// stakes keep every amount an exact int.
bool values_kept(const GenericSession& s) {
    if (!PyFloat_CheckExact(s.base_unit.ptr()) || !is_builtins_function(kept().round, "round")) return true;
    return !int_beyond_doubles(s.balance) && !int_beyond_doubles(s.last_balance);
}

// The check for an end, at a spin that has passed its stop test; false when
// it waits for a later spin, until the values are kept.  Any other number
// type (a bool among them: it is the int it holds) is judged by
// `base_unit == 0` alone, compared once by the interpreter: a unit equal to 0
// stakes and pays 0 at every level.
bool checked_for_an_end(const GenericSession& s) {
    if (!values_kept(s)) return false;
    const char* reason = nullptr;
    if (judged_exactly(s)) {
        reason = exact_reason(s);
    } else if (eq(s.base_unit, integer(0))) {
        reason = zero_unit_reason;
    }
    if (reason) refuse_endless(s.base_unit.ptr(), reason);
    return true;
}

}  // namespace

PyObject* yes_string() { return kYes.get(); }

object answer(bool yes) {
    return py::reinterpret_borrow<object>(yes ? kYes.get() : kNo.get());
}

object fresh_stake(handle base_unit, long long level) {
    object unit = round2(base_unit);
    if (level < first_doubling_level) return mul(integer(ladder_1a::fixed_levels[level - 1].stake), unit);
    return mul(doubled(ladder_1a::doubling_base.stake, level), unit);
}

GenericSession start_generic(const SessionArgs& args) {
    interpreter_may_run();
    GenericSession s;
    s.base_unit = py::reinterpret_borrow<object>(args.base_unit);
    s.initial_balance = round2(args.initial_balance);
    s.balance = round2(s.initial_balance);
    s.max_loss = round2(args.max_loss);
    s.goal = round2(args.goal);
    s.last_balance = round2(s.initial_balance);
    s.bet_amount = py::none();
    return s;
}

bool finish_generic(PyObject* module, GenericSession& s) {
    interpreter_may_run();
    Namespace globals(module);
    object winning_numbers = number_list(numbers_1A);
    for (;;) {
        if (PyErr_CheckSignals() < 0) throw py::error_already_set();
        if (!lt(s.balance, add(s.initial_balance, s.goal))) break;

        if (s.level < first_doubling_level || s.can_i_double) s.bet_amount = fresh_stake(s.base_unit, s.level);
        object left = sub(s.balance, s.bet_amount);  // operands left to right, as the interpreter
        object stop_bound = sub(s.initial_balance, s.max_loss);
        if (lt(left, stop_bound)) break;
        if (!s.checked) s.checked = checked_for_an_end(s);
        s.balance = round2(sub(s.balance, round2(s.bet_amount)));

        object result = draw(globals);
        if (!contains(winning_numbers, result)) {
            s.level += 1;
            s.can_i_double = true;
            continue;
        }
        if (s.level >= first_doubling_level) s.can_i_double = false;
        const bool inner = s.level >= 3 ? is_inner_number(result, winning_numbers) : true;
        s.balance = round2(add(s.balance, payout(s.base_unit, s.level, inner)));
        if (every_win_resets(s.level) || ge(s.balance, s.last_balance)) {
            s.last_balance = round2(s.balance);
            s.level = 1;
        }
    }
    return ge(s.balance, add(s.initial_balance, s.goal));
}

}  // namespace orv::strategy::estimates
