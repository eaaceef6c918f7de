// Sessions that cannot end: every stake rounds to 0 and no win can bring
// the balance to either end.
#include "strategy/estimates/round2.hpp"
#include "strategy/estimates/session.hpp"

#include <cmath>
#include <initializer_list>

namespace orv::strategy::estimates {
namespace {

// Whether a win at some level moves `balance`: round(balance + payout, 2)
// differs from it for an inner or an edge payout round(units * unit, 2),
// with the units of the ladder (36, 45, then 54 and 45 times 2^(level-3)).
// The levels end where 54 * 2^(level-3) passes a double's range: from there
// on the interpreter's int * float raises OverflowError instead of paying.
bool some_win_moves(double unit, double balance) {
    for (int level = 1;; ++level) {
        const double inner_units = level == 1 ? 36 : level == 2 ? 45 : std::ldexp(54.0, level - 3);
        const double edge_units = level <= 2 ? inner_units : std::ldexp(45.0, level - 3);
        if (std::isinf(inner_units)) return false;
        for (const double units : {inner_units, edge_units}) {
            if (round2(balance + round2(units * unit)) != balance) return true;
        }
    }
}

}  // namespace

const char* const zero_unit_reason = "and no win at any level changes the balance";

const char* endless_reason(double unit, double balance, bool infinite_target, bool bound_never_passed) {
    if (round2(unit) != 0.0) return nullptr;  // the stakes move the balance
    if (!some_win_moves(unit, balance)) return zero_unit_reason;
    if (unit > 0 && infinite_target) return "the payouts only raise the balance, and the target is infinite";
    if (unit < 0 && bound_never_passed)
        return "the payouts only lower the balance, and the stop-loss bound (initial_balance - max_loss) is "
               "minus infinity or NaN, so it is never passed";
    return nullptr;
}

void refuse_endless(PyObject* base_unit, const char* reason) {
    PyErr_Format(PyExc_ValueError,
                 "this simulated session cannot end: with a base unit of %R every stake rounds to 0, %s",
                 base_unit, reason);
    throw py::error_already_set();
}

}  // namespace orv::strategy::estimates
