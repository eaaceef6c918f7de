// One simulated session of the 1A "Agressive" ladder on random results.
//
// The generic session computes with the interpreter's objects and its number
// semantics (strategy/core/pyops.hpp) and draws through the module global
// `random`.  The native session (native_session.cpp) computes in doubles and
// draws from the standard generator's state wherever that gives exactly the
// same results, and hands a session over to the generic one, state and all,
// wherever it would not.
#pragma once

#include "strategy/estimates/borrowed_draws.hpp"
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
    bool checked = false;  // the session was checked for an end, at a spin that passed its stop test
};

// The start: the three money values rounded, balance, level and recovery target.
GenericSession start_generic(const SessionArgs& args);

// Spins until the session ends; true for "yes" (the goal reached).
bool finish_generic(PyObject* module, GenericSession& session);

// The stake set at `level` when it is worked out afresh: 20, 25 or 29 units,
// then 2^(level-3) * 29 units, of round(base_unit, 2).
py::object fresh_stake(py::handle base_unit, long long level);

// A session whose every stake rounds to 0 (round(base_unit, 2) == 0) moves
// its balance by payouts alone, so its first spin's stop test and loop test
// give the same answers at every later spin until a win moves the balance.
// endless_reason() tells why such a session cannot end, or gives null when
// it can or when its stakes do not all round to 0.  It cannot end when no
// win at any level moves `balance` (base unit 0 included, or payouts too
// small for a balance this large, up to the level from which the payout's
// 54 * 2^(level-3) no longer fits a double and the interpreter's int * float
// raises); when the payouts only raise the balance and the target
// initial_balance + goal is +infinity; or when they only lower it and the
// stop-loss bound initial_balance - max_loss is -infinity or NaN.  `unit`
// is base_unit and `balance` the session's balance, as doubles.
const char* endless_reason(double unit, double balance, bool infinite_target, bool bound_never_passed);

// The reason given where no win at any level moves the balance, as where
// the base unit is 0.
extern const char* const zero_unit_reason;

// Raises the ValueError for a session that cannot end, naming `base_unit`.
[[noreturn]] void refuse_endless(PyObject* base_unit, const char* reason);

// The module's two answers.
py::object answer(bool yes);
PyObject* yes_string();

struct NativeArgs;
struct Batch;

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
    // Up to `passes` sessions, one after another, as passes of an estimate
    // that finds the module's own simulator bound at each: it stops after the
    // session during which interpreter code may have run (something may have
    // been rebound).  Returns the number of "yes"; `played` the sessions played.
    long long play(long long passes, long long& played);
    void pause() { draws_.release(); }

private:
    bool native_draws();
    void check_for_an_end(const NativeArgs& a);
    void play_native(Batch& batch);

    PyObject* module_;
    SessionArgs args_;
    NativeDraws draws_;
    BorrowedDraws borrowed_;
    std::unique_ptr<NativeArgs> native_;
    bool native_known_ = false;
    bool end_checked_ = false;
    bool borrowing_ = false;                 // borrowed_ is bound to the standard generator
    unsigned long long borrowed_runs_ = 0;   // interpreter_runs() when borrowed_ was checked
    long long spins_to_signal_check_;
    long long borrowed_left_;                // spins that may still draw through getrandbits
};

}  // namespace orv::strategy::estimates
