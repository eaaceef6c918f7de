// The state of one live session: the call's parameters and every variable the
// session's blocks share, created by start-up and released when the call
// returns.  Values that come from the host, and money, stay interpreter
// objects (an int stays an int, a float a float; what the host passed goes
// back as the very object it passed); counters and flags whose type the
// session fixes are plain C++ values.
#pragma once

#include "strategy/core/module.hpp"

namespace orv::strategy {

struct Session {
    explicit Session(PyObject* module) : self(module) {}

    PyObject* self;  // the strategy module: its globals are looked up at each use

    // The call's parameters.  initial_balance, goal and max_loss are rebound
    // to their rounded values by start-up; base_unit never is.  number is 0 or
    // the settings list [pause count, pause minutes, mode, variant].
    py::object casino, table, currency, base_unit, initial_balance, goal, max_loss, number, to_addr,
        version, liveStats;

    // Start-up.
    py::object start;                        // time.time() at entry
    py::object screen_width, screen_height;  // pyautogui.size()
    py::object balance;
    py::object bet_amount;                   // the stake last set
    long long spin = 1;                      // 1 + the number of results read
    py::list spins, balances;                // the balance curve
    py::object max_straight_up, max_corner;  // items 0 and 3 of the host's table maxima

    // Ladder state.
    long level = 1;
    bool pause_possibility = false;
    long Level_pause = 1;
    py::object last_balance;
    bool win_from_first_level = false;
    bool can_i_repeat = false;
    // No start value in the ladder: only a loss raises the level, and every
    // loss of a loop that reads it sets it before level 4 is reached.
    bool can_i_double = false;
    py::object bet_amount_cumul;  // the integer 0 until the Dacro loops add to it
    bool session = false;         // a number set has been chosen (F.T.W. loops)
    bool conservative_mode = false;
    bool exchange = false;
    bool mute_called = false;
    bool message_told = false;
    // Starts true (the 29-unit pattern): a level-4 arm or settlement reached
    // before any level-1 stake behaves as after one.
    bool middle_coin = true;
    py::object difference, new_base_unit;  // unset until the conservative check writes them

    // The covered numbers: a list of 20 ints, or unset while no number set has
    // been chosen (the F.T.W. loops choose it during play).
    py::object winning_numbers;
    // The last winning number read; the result label at the session end.
    py::object result;
    // The live statistics window; set exactly when liveStats is true.
    py::object live_graph;

    // number[i], read afresh at each use.
    py::object setting(long i) const;
    // The truth of liveStats, asked at each use.
    bool live_stats() const;
    bool has_number_set() const { return static_cast<bool>(winning_numbers); }
};

}  // namespace orv::strategy
