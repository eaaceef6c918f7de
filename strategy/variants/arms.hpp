// Steps that the stake arms of several ladders share.
#pragma once

#include "strategy/placement/placement.hpp"
#include "strategy/core/pyops.hpp"

namespace orv::strategy::arms {

// k units of the placed unit u = round(base_unit, 2): the int k times u, not
// rounded again.
inline py::object units(const Session& s, long k) {
    return pyops::mul(pyops::integer(k), pyops::round2(s.base_unit));
}

// The first two steps of every arm: bet_amount = stake, then the stop test in
// `form`.  True when the stake is refused (the arm returns Stake::Refused).
inline bool refused(Session& s, py::object stake, StopForm form) {
    s.bet_amount = std::move(stake);
    return limit_break(s, form) == Limit::Break;
}

// Level 4 and higher of the corner ladders, without re-base: the stake on the
// table repeated (can_i_double false: bet_amount unchanged), or repeated and
// doubled (bet_amount = round(2 * bet_amount, 2)), under the stop-test form
// of its layout.  True when refused.
inline bool repeat_or_double_refused(Session& s, StopForm form) {
    if (!s.can_i_double) {
        if (refused(s, s.bet_amount, form)) return true;
        repeat_stake(s, RepeatForm::Plain);
    } else {
        if (refused(s, pyops::round2(pyops::mul(pyops::integer(2), s.bet_amount)), form)) return true;
        repeat_and_double(s);
    }
    return false;
}

}  // namespace orv::strategy::arms
