// One pass of a play loop per spin of the live table, written once for every
// loop; a loop brings only its hooks (strategy/cycle/loop.hpp).
#include "strategy/cycle/cycle.hpp"

#include "strategy/core/pyops.hpp"
#include "strategy/host/host.hpp"

namespace orv::strategy {

using namespace pyops;

// With an initial balance of 100 and a goal of 20, play goes on at 119 and ends at exactly 120.
// The test comes before any scan or click, so a loop whose goal is already met does nothing more.
SpinOpen spin_open(Session& s, const Loop& loop) {
    if (!lt(s.balance, add(s.initial_balance, s.goal))) return SpinOpen::LoopEnded;  // 1
    if (loop.scan_place == ScanPlace::BeforeOpening) loop.number_set_scan(s);         // 2
    if (!host::can_I_bet(s)) return SpinOpen::WindowClosed;                           // 3
    if (loop.scan_place == ScanPlace::InsideWindow) loop.number_set_scan(s);          // 4
    // The two lists grow together, one entry each per open window, which keeps the graph's points
    // paired. With spin at 5 the point is stored under 4.
    s.spins.append(integer(s.spin - 1));                                              // 5
    s.balances.append(s.balance);
    focus_clicks(s);                                                                  // 6
    return SpinOpen::WindowOpen;
}

void focus_clicks(Session& s) {
    object two = integer(2);
    // True division gives a float, so an odd width keeps its half: 1365 becomes 682.5. The lambdas
    // leave it to click_at when the division runs.
    auto x = [&] { return truediv(s.screen_width, two); };
    auto y = [&] { return truediv(s.screen_height, two); };
    host::click_at(s, x, y);
    host::sleep(s, 0.01);
    host::click_at(s, x, y);
}

void graph_refresh(Session& s) {
    if (!s.live_stats()) return;
    // The setting and the rounded stake are passed as callables, so they are not computed at this
    // call; update decides when to ask for them.
    live_graph::update(s, [&] { return s.setting(3); }, s.spins, s.balances,
                       [&] { return round2(s.bet_amount); });
}

// The second test runs only after the first succeeds. If either fails, spin and result stay as
// they were and the caller starts a new pass.
bool spin_result(Session& s) {
    if (!host::bet_time_closed(s)) return false;
    if (!host::can_I_bet(s)) return false;
    // Raised before the read, so an exception from result_check leaves the spin already counted.
    s.spin += 1;
    s.result = host::result_check(s, 1);
    return true;
}

void loss_step(Session& s, LossForm form) {
    s.level += 1;
    s.Level_pause += 1;
    s.pause_possibility = true;
    s.win_from_first_level = false;
    if (form == LossForm::WithDouble) s.can_i_double = true;
}

namespace {

// Steps 13 to 15 of a pass that read a result.
void settle_result(Session& s, const Loop& loop) {
    Settled side;
    // Needs a chosen number set; play_loop skips this function while there is none.
    if (contains(s.winning_numbers, s.result)) {
        loop.win_settlement(s);
        side = Settled::Win;
    } else {
        loss_step(s, loop.loss_form);
        side = Settled::Loss;
    }
    // Both hooks run after wins and losses alike, once the settlement has updated the session, and
    // set_switch comes last.
    if (loop.conservative_check) loop.conservative_check(s, side);
    if (loop.set_switch) loop.set_switch(s);
}

}  // namespace

// A closed window skips the stake but still goes on to the result wait, so a spin without a stake
// placed in this pass can be settled too.
void play_loop(Session& s, const Loop& loop) {
    for (;;) {
        SpinOpen opened = spin_open(s, loop);  // steps 1 to 6
        if (opened == SpinOpen::LoopEnded) return;
        if (opened == SpinOpen::WindowOpen) {
            pause_break(s);  // step 7
            if (s.has_number_set()) {
                // A refusal leaves at once: no graph refresh, result wait or settlement follows
                // for this pass.
                if (loop.stake_arm(s) == Stake::Refused) return;  // step 8
                if (loop.cumul_update) loop.cumul_update(s);       // step 9
            }
            graph_refresh(s);  // step 10
        }
        if (!spin_result(s)) continue;     // steps 11 and 12
        if (!s.has_number_set()) continue;  // a result read before any set is chosen
        settle_result(s, loop);             // steps 13 to 15
    }
}

}  // namespace orv::strategy
