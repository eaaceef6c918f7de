// The session over the interpreter's objects: every amount is whatever the
// interpreter's arithmetic makes of the arguments, every rounding the kept
// round, every draw random.choice(range(37)) through the module global.
#include "strategy/estimates/session.hpp"
#include "strategy/table/number_sets.hpp"

#include <limits>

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

// 2^(level-3) * multiple, as an exact int.
object doubled(long multiple, long long level) {
    return steal_or_throw(PyNumber_Lshift(integer(multiple).ptr(), integer(level - 3).ptr()));
}

object payout(handle base_unit, long long level, bool inner) {
    if (level == 1) return round2(mul(integer(36), base_unit));
    if (level == 2) return round2(mul(integer(45), base_unit));
    return round2(mul(doubled(inner ? 54 : 45, level), base_unit));
}

[[noreturn]] void refuse(const char* why, handle base_unit) {
    PyErr_Format(PyExc_ValueError,
                 "this simulated session cannot end in practice: with a base unit of %R every "
                 "stake rounds to 0, %s",
                 base_unit.ptr(), why);
    throw py::error_already_set();
}

}  // namespace

PyObject* yes_string() { return kYes.get(); }

object answer(bool yes) {
    return py::reinterpret_borrow<object>(yes ? kYes.get() : kNo.get());
}

object fresh_stake(handle base_unit, long long level) {
    object unit = round2(base_unit);
    if (level == 1) return mul(integer(20), unit);
    if (level == 2) return mul(integer(25), unit);
    return mul(doubled(29, level), unit);
}

void refuse_endless_session(handle base_unit, handle initial_balance, handle goal, handle max_loss) {
    object zero = integer(0);
    if (!eq(round2(base_unit), zero)) return;
    object first_payout = round2(mul(integer(36), base_unit));
    if (eq(first_payout, zero))
        refuse("and so does the payout of a win at level 1: the balance could move only on rare wins at "
               "higher levels, if ever",
               base_unit);
    const double infinity = std::numeric_limits<double>::infinity();
    if (gt(first_payout, zero) && eq(add(initial_balance, goal), real(infinity)))
        refuse("and the payouts can never raise the balance to an infinite target", base_unit);
    if (lt(first_payout, zero) && !gt(sub(initial_balance, max_loss), real(-infinity)))
        refuse("the payouts only lower the balance, and the stop-loss bound (initial_balance - "
               "max_loss) is minus infinity or NaN, so it is never passed",
               base_unit);
}

GenericSession start_generic(const SessionArgs& args) {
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
    Namespace globals(module);
    object winning_numbers = number_list(numbers_1A);
    for (;;) {
        if (PyErr_CheckSignals() < 0) throw py::error_already_set();
        if (!lt(s.balance, add(s.initial_balance, s.goal))) break;

        if (s.level <= 3 || s.can_i_double) s.bet_amount = fresh_stake(s.base_unit, s.level);
        if (lt(sub(s.balance, s.bet_amount), sub(s.initial_balance, s.max_loss))) break;
        if (!s.checked) {
            s.checked = true;
            refuse_endless_session(s.base_unit, s.initial_balance, s.goal, s.max_loss);
        }
        s.balance = round2(sub(s.balance, round2(s.bet_amount)));

        object result = draw(globals);
        if (!contains(winning_numbers, result)) {
            s.level += 1;
            s.can_i_double = true;
            continue;
        }
        if (s.level >= 4) s.can_i_double = false;
        const bool inner = s.level >= 3 ? is_inner_number(result, winning_numbers) : true;
        s.balance = round2(add(s.balance, payout(s.base_unit, s.level, inner)));
        if (s.level <= 2 || ge(s.balance, s.last_balance)) {
            s.last_balance = round2(s.balance);
            s.level = 1;
        }
    }
    return ge(s.balance, add(s.initial_balance, s.goal));
}

}  // namespace orv::strategy::estimates
