// The six play loops as descriptions of one per-spin cycle.
//
// Every loop runs the same pass (strategy/cycle/cycle.cpp, play_loop):
//    1  loop test                      balance < initial_balance + goal
//    2  number_set_scan                only with ScanPlace::BeforeOpening
//    3  opening test                   can_I_bet; false: on at step 11
//    4  number_set_scan                only with ScanPlace::InsideWindow
//    5  graph point                    spins/balances
//    6  focus_clicks
//    7  pause_break
//    8  stake_arm                      Stake::Refused ends the loop
//    9  cumul_update                   when set
//   10  graph_refresh
//   11  result wait                    bet_time_closed, can_I_bet; false: pass ends
//   12  result read                    spin += 1; result_check(casino, table, 1)
//   13  win_settlement / loss_step     by `result in winning_numbers`
//   14  conservative_check             when set, with the side just settled
//   15  set_switch                     when set
//
// Until a number set is chosen (winning_numbers unset; only the F.T.W. loops
// start so), a pass still runs steps 1 to 7 and 10, but no stake arm and no
// cumul_update; a result read then raises spin and nothing more of the pass
// runs (steps 13 to 15 are skipped).  The scan runs again at its place in the
// next pass.
//
// A loop is one `Loop` value filled with its hooks, each field named at its
// definition (designated initialisers; the hooks a loop lacks stay null); it
// adds nothing to the cycle.  To add a loop: write its arm and blocks in a
// file of its own under strategy/variants/, declare its `const Loop` in
// strategy/variants/variant_loops.hpp, define it in its file, and point its
// row of the dispatch (strategy/session/dispatch.hpp) at it.
#pragma once

#include "strategy/state/state.hpp"

namespace orv::strategy {

// Where a loop runs its number-set scan.
enum class ScanPlace {
    None,           // fixed set, bound by the dispatch
    BeforeOpening,  // step 2: every pass, before can_I_bet
    InsideWindow,   // step 4: first step of a pass whose window is open
};

// Outcome of a stake arm.
enum class Stake {
    Placed,   // set, tested, placed and deducted
    Refused,  // the stop test ended the play: the loop is left for the session end
};

// The side of a settled spin, for the hooks that follow the settlement.
enum class Settled { Win, Loss };

// The two forms of the loss step.
enum class LossForm {
    WithDouble,     // also sets can_i_double (every loop but the Dacro ones)
    WithoutDouble,  // the Dacro loops
};

struct Loop {
    ScanPlace scan_place = ScanPlace::None;
    void (*number_set_scan)(Session&) = nullptr;  // steps 2 / 4; null with ScanPlace::None
    Stake (*stake_arm)(Session&) = nullptr;       // step 8: bet_amount, stop test, placement, deduction
    void (*cumul_update)(Session&) = nullptr;     // step 9; null outside the Dacro loops
    void (*win_settlement)(Session&) = nullptr;   // step 13, covered result (clears pause_possibility itself)
    LossForm loss_form = LossForm::WithDouble;    // step 13, uncovered result
    void (*conservative_check)(Session&, Settled) = nullptr;  // step 14; null outside the Conservative loops
    void (*set_switch)(Session&) = nullptr;       // step 15; null outside the F.T.W. loops
};

}  // namespace orv::strategy
