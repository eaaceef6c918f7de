// One simulated session of the 1A "Agressive" ladder on random results.
//
// The generic session computes with the interpreter's objects and its number
// semantics (strategy/core/pyops.hpp) and draws through the module global
// `random`.  The native session (native_session.cpp) computes in doubles and
// draws from the standard generator's state wherever that gives exactly the
// same results, and hands a session over to the generic one, state and all,
// wherever it would not.
#pragma once

#include "strategy/estimates/standard_draws.hpp"
#include "strategy/core/pyops.hpp"

#include <memory>

namespace orv::strategy::estimates {

// The four money arguments as the caller passed them (borrowed).
struct SessionArgs {
    PyObject* base_unit;
    PyObject* initial_balance;
    PyObject* goal;
    PyObject* max_loss;
};

// A session between two spins, in the interpreter's objects.
struct GenericSession {
    py::object base_unit;        // as passed; never rebound
    py::object initial_balance;  // the three below rounded at the start
    py::object goal;
    py::object max_loss;
    py::object balance;
    py::object last_balance;
    py::object bet_amount;  // None until the first stake
    long long level = 1;
    bool can_i_double = false;
    bool checked = false;  // the first spin passed its stop test: the session was checked for an end
};

// The start: the three money values rounded, balance, level and recovery target.
GenericSession start_generic(const SessionArgs& args);

// Spins until the session ends; true for "yes" (the goal reached).
bool finish_generic(PyObject* module, GenericSession& session);

// The stake set at `level` when it is worked out afresh: 20, 25 or 29 units,
// then 2^(level-3) * 29 units, of round(base_unit, 2).
py::object fresh_stake(py::handle base_unit, long long level);

// Raises ValueError when the session, whose first spin has just passed its
// stop test, cannot end in practice: every stake rounds to 0
// (round(base_unit, 2) == 0) so only payouts move the balance, and either a
// win at level 1 pays 0 too (round(36 * base_unit, 2) == 0: the balance
// could move only on wins after two or more losses in a row, if ever), or
// the payouts are positive and the target initial_balance + goal is
// infinite, or they are negative and the stop-loss bound
// initial_balance - max_loss is minus infinity or NaN.  The other three
// values are the session's rounded ones.
void refuse_endless_session(py::handle base_unit, py::handle initial_balance, py::handle goal,
                            py::handle max_loss);

// The module's two answers.
py::object answer(bool yes);
PyObject* yes_string();

struct NativeArgs;

// Simulated sessions with the same arguments, one after another: natively
// when the arguments and the draws allow it, generically otherwise.  The
// generator's state may be held here between two sessions; pause() hands it
// back before other Python code runs.
class Sessions {
public:
    Sessions(PyObject* module, SessionArgs args);
    ~Sessions();
    Sessions(const Sessions&) = delete;
    Sessions& operator=(const Sessions&) = delete;

    // One session; true for "yes".
    bool play();
    void pause() { draws_.release(); }

private:
    bool play_native();

    PyObject* module_;
    SessionArgs args_;
    NativeDraws draws_;
    std::unique_ptr<NativeArgs> native_;
    bool native_known_ = false;
    long long spins_to_signal_check_;
};

}  // namespace orv::strategy::estimates
