// Native draws from the standard random generator.
//
// A simulated spin draws with random.choice(range(37)) through whatever the
// module global `random` names.  When that is still the standard module the
// body imported, and its `choice` is still the standard generator's own
// method with nothing replaced, subclassed or patched on the way (the method's
// function, `_randbelow`, `getrandbits`, `len`, the instance and its type),
// the draw is the generator's getrandbits(6) with rejection, and it can be
// made here from a copy of the generator's state, bit for bit.  The state is
// read with the generator's getstate() and written back with its setstate();
// it is written back before any Python code can run again.
#pragma once

#include "strategy/estimates/mt19937.hpp"
#include "strategy/core/module.hpp"

namespace orv::strategy::estimates {

// Whether `value` is the builtins module's own function `name` (the real
// len, or the kept round: the native road computes round(x, 2) itself only
// when the kept round is the real one).
bool is_builtins_function(PyObject* value, const char* name);

// The standard generator instance (borrowed) when random.choice(range(37))
// through the module global `random` of `module` is the standard draw, its
// getrandbits the C generator's own; null when anything on the way differs.
PyObject* standard_generator(PyObject* module);

class NativeDraws {
public:
    explicit NativeDraws(PyObject* module) : module_(module) {}
    NativeDraws(const NativeDraws&) = delete;
    NativeDraws& operator=(const NativeDraws&) = delete;
    // Writes a held state back, keeping any error already on its way.
    ~NativeDraws();

    // True when the draws can be made natively from now on; the generator's
    // state is then held here.  False, with nothing held, when a draw has
    // to go through the interpreter's objects.
    bool acquire() { return held_ || take(); }
    // Hands a held state back to the generator (nothing when none is held).
    void release();
    bool held() const { return held_; }
    Mt19937& engine() { return engine_; }

private:
    bool take();

    PyObject* module_;
    py::object generator_;  // the standard generator instance while held
    Mt19937 engine_;
    bool held_ = false;
};

}  // namespace orv::strategy::estimates
