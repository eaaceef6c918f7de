// Orv_Tandrel_Pim_Percentage(base_unit, initial_balance, goal, max_loss,
// reserved, messages_off): the share of 10000 simulated sessions that reach
// the goal, in percent, rounded to two decimals.
//
// Each pass looks up Orv_Tandrel_Pim_Simulator in the module's namespace.
// While that is still the module's own function, the pass plays its session
// right here (the same session the function would play, without a call
// through the interpreter); anything else bound there is called.  The name
// is looked up again only when interpreter code may have run since the last
// look-up (interpreter_runs.hpp): until then nothing can have rebound it,
// and the passes run in batches that add their count to the tally at once.
#include "common/args.hpp"
#include "strategy/core/api.hpp"
#include "strategy/estimates/interpreter_runs.hpp"
#include "strategy/estimates/session.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

constexpr const char* kParams[] = {"base_unit", "initial_balance", "goal", "max_loss", "reserved",
                                   "messages_off"};
constexpr long long kRepetition = 10000;

// `result`, which starts at 0 and grows by `answer == "yes"` at each pass
// (result += ...).  Held as a C++ count while it is an int and the
// comparisons give bools; as the interpreter's object once anything else
// was added.
class Tally {
public:
    void add(bool yes) {
        if (!total_) {
            count_ += yes ? 1 : 0;
        } else {
            add_object(yes ? Py_True : Py_False);
        }
    }
    void add(const object& comparison) {
        if (!total_ && PyBool_Check(comparison.ptr())) {
            add(comparison.ptr() == Py_True);
            return;
        }
        if (!total_) total_ = integer(count_);
        add_object(comparison.ptr());
    }
    // `yes` sessions of a batch, while the tally is a plain count.
    void add_count(long long yes) { count_ += yes; }
    bool plain() const { return !total_; }
    object value() const { return total_ ? total_ : integer(count_); }

private:
    void add_object(PyObject* addend) {
        estimates::interpreter_may_run();  // an __iadd__ of the comparison's result
        total_ = steal_or_throw(PyNumber_InPlaceAdd(total_.ptr(), addend));
    }

    long long count_ = 0;
    object total_;
};

// Whether the name Orv_Tandrel_Pim_Simulator is bound to the module's own
// function in its namespace now.
bool own_simulator_bound(const Namespace& globals) {
    PyObject* current = PyDict_GetItemWithError(globals.dict(), names::Orv_Tandrel_Pim_Simulator.get());
    if (!current && PyErr_Occurred()) throw py::error_already_set();
    return current && current == body().simulator;
}

object percentage(PyObject* self, PyObject* const* bound) {
    const bool messages_off = truth(bound[5]);
    if (!messages_off) {
        estimates::interpreter_may_run();
        print_line("Please wait while calculating the probability ...");
    }

    Namespace globals(self);
    Tally result;
    estimates::Sessions sessions(self, {bound[0], bound[1], bound[2], bound[3]});
    object yes = py::reinterpret_borrow<object>(estimates::yes_string());
    bool own = false;
    unsigned long long looked_up = 0;
    for (long long pass = 0; pass < kRepetition;) {
        if (!own || estimates::interpreter_runs() != looked_up) {
            looked_up = estimates::interpreter_runs();
            own = own_simulator_bound(globals);
        }
        if (own && result.plain()) {
            long long played = 0;
            result.add_count(sessions.play(kRepetition - pass, played));
            pass += played;
            continue;
        }
        ++pass;
        if (own) {
            result.add(sessions.play());
            continue;
        }
        object simulator = globals.get(names::Orv_Tandrel_Pim_Simulator);  // else the builtins, or NameError
        sessions.pause();
        estimates::interpreter_may_run();
        if (PyErr_CheckSignals() < 0) throw py::error_already_set();
        object answer = steal_or_throw(PyObject_Vectorcall(simulator.ptr(), bound, 4, nullptr));
        result.add(steal_or_throw(PyObject_RichCompare(answer.ptr(), yes.ptr(), Py_EQ)));
    }
    sessions.pause();
    return round2(truediv(mul(result.value(), integer(100)), integer(kRepetition)));
}

}  // namespace

PyObject* Orv_Tandrel_Pim_Percentage(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                                     PyObject* kwnames) {
    PyObject* bound[6];
    if (!bind_arguments({"Orv_Tandrel_Pim_Percentage", kParams, 6}, args, nargsf, kwnames, bound)) return nullptr;
    return guarded([&] { return percentage(self, bound); });
}

}  // namespace orv::strategy
