// The pause after a set number of losses: the table's smallest chip selected,
// a countdown on the live graph with the black-and-undo keep-alive on light
// tables, then a fresh betting window and the focus clicks.
#include "strategy/core/pyops.hpp"
#include "strategy/cycle/cycle.hpp"
#include "strategy/host/host.hpp"
#include "strategy/core/values.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

// number[0] != 0, (Level_pause - 1) % number[0] == 0, Level_pause != 1 and
// pause_possibility, tested in this order.
bool pause_due(const Session& s) {
    object zero = integer(0);
    if (eq(s.setting(0), zero)) return false;
    if (!eq(mod(integer(s.Level_pause - 1), s.setting(0)), zero)) return false;
    if (s.Level_pause == 1) return false;
    return s.pause_possibility;
}

// The countdown's black-and-undo action is allowed from step 301 on, except on
// the casino and tables whose sessions do not time out.
bool keep_alive_allowed(const Session& s, long long i) {
    return i > 300 && !values::equals(s.casino, "Stake_us") &&
           !values::equals(s.table, "Pragmatic Roulette Classic") &&
           !values::equals(s.table, "Instant Roulette");
}

// "MM:SS" of the time left at step i, each part at least two digits.
object timer_label(const Session& s, long long i) {
    object left = sub(mul(s.setting(1), integer(60)), integer(i));
    object parts = steal_or_throw(PyNumber_Divmod(left.ptr(), integer(60).ptr()));
    auto [minutes, seconds] = values::unpack2(parts);
    object two_digits = values::text("02");
    object mm = steal_or_throw(PyObject_Format(minutes.ptr(), two_digits.ptr()));
    object ss = steal_or_throw(PyObject_Format(seconds.ptr(), two_digits.ptr()));
    object colon = values::text(":");
    return add(add(mm, colon), ss);
}

void countdown(Session& s) {
    bool click = true;
    values::Repeat steps(mul(s.setting(1), integer(60)));
    for (long long i = 0; steps.next(); ++i) {
        if (keep_alive_allowed(s, i)) {
            if (host::is_light(s)) {
                if (click) {
                    host::click_on_black(s);
                    host::sleep(s, 0.2);
                    host::click_at_undo(s);
                    click = false;
                }
            } else {
                click = true;
            }
        }
        object label = timer_label(s, i);
        live_graph::update(s, [&] { return add(values::text("Pause: "), label); }, s.spins, s.balances,
                           s.bet_amount);
        host::sleep(s, 0.8);
    }
    live_graph::update(s, [&] { return s.setting(3); }, s.spins, s.balances, s.bet_amount);
}

}  // namespace

void pause_break(Session& s) {
    if (!pause_due(s)) return;
    object chips = host::get_base_units(s);
    auto smallest = [&] { return steal_or_throw(PyObject_CallOneArg(kept().min, chips.ptr())); };
    host::click_at_base_unit(s, smallest);  // min() after the operation's lookup
    if (s.live_stats()) countdown(s);
    if (!values::equals(s.table, "Instant Roulette")) {
        if (host::bet_time_closed(s)) host::can_I_bet(s);
    }
    focus_clicks(s);
}

}  // namespace orv::strategy
