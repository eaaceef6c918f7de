// The per-spin cycle shared by every play loop, and its blocks.
#pragma once

#include "strategy/cycle/loop.hpp"

namespace orv::strategy {

// Plays `loop` until its loop test fails or a stake is refused.
void play_loop(Session& s, const Loop& loop);

// Steps 1 to 6: the loop test, the scan where the loop has it, the opening
// test and, when the window is open, the graph point and focus_clicks.
enum class SpinOpen { LoopEnded, WindowClosed, WindowOpen };
SpinOpen spin_open(Session& s, const Loop& loop);

// Two clicks at the screen centre, 0.01 s apart.
void focus_clicks(Session& s);

// update_graph(number[3], spins, balances, round(bet_amount, 2)) and
// keep_alive, when liveStats.
void graph_refresh(Session& s);

// Steps 11 and 12: waits for the spin's end and reads its result into
// s.result.  False when no result was read in this pass.
bool spin_result(Session& s);

// The level step after an uncovered result.
void loss_step(Session& s, LossForm form);

// The pause after a set number of losses (strategy/cycle/pause.cpp).
void pause_break(Session& s);

}  // namespace orv::strategy
