// What every function of the strategy module shares: the module's state (the
// builtins the body kept, the objects it created that the estimates compare
// against, what the native draws have checked) and its global names, looked
// up in the module's namespace at each use.
#pragma once

#include "common/module.hpp"

namespace orv::strategy {

// The builtins looked up once by the module body and used for the life of
// the module, whatever the builtins module holds later.
struct KeptBuiltins {
    PyObject* round = nullptr;
    PyObject* open = nullptr;
    PyObject* min = nullptr;
    PyObject* range = nullptr;
    PyObject* max = nullptr;
};

// Objects of the module body, kept for identity tests.
struct BodyObjects {
    PyObject* random = nullptr;     // the standard random module bound at import
    PyObject* simulator = nullptr;  // the function object bound as Orv_Tandrel_Pim_Simulator
};

// A function found to be the random module's own, with the code it had then
// (a function's code can be swapped later).
struct KnownFunction {
    PyObject* function = nullptr;
    PyObject* code = nullptr;
};

// What the native draws have already checked of the random module, and the
// objects they keep for their checks and calls.
struct DrawCache {
    KnownFunction choice;     // Random.choice
    KnownFunction randbelow;  // Random._randbelow_with_getrandbits
    PyObject* builtins_module = nullptr;  // whose functions the checks recognise
    PyObject* six = nullptr;              // getrandbits' argument
    // The C generator's getrandbits, where it is called through the
    // interpreter (borrowed: the generator's type holds it).
    PyObject* getrandbits = nullptr;
    // The generator whose instance dict was requested last; compared, never
    // used (so it holds no reference).
    const PyObject* dict_requested_of = nullptr;
};

// Everything the strategy module keeps between calls: its part of the
// library's process state (orv::process()), released with the rest of it.
struct State final : ModuleState {
    KeptBuiltins builtins;
    BodyObjects body;
    DrawCache draws;

    void clear() override;
};

extern State module_state;
inline State& state() { return module_state; }

// The kept builtins; RuntimeError when there are none because the import
// failed (a function that outlived a failed import, which released them).
[[noreturn]] void not_initialised();
inline const KeptBuiltins& kept() {
    const KeptBuiltins& builtins = module_state.builtins;
    if (!builtins.max) not_initialised();
    return builtins;
}
inline const BodyObjects& body() { return module_state.body; }
inline DrawCache& draw_cache() { return module_state.draws; }

// Global names of the module, as its functions look them up.
namespace names {
inline const Name Rovanta{"Rovanta"};
inline const Name time{"time"};
inline const Name datetime{"datetime"};
inline const Name os{"os"};
inline const Name json{"json"};
inline const Name random{"random"};
inline const Name pyautogui{"pyautogui"};
inline const Name math{"math"};
inline const Name Live_Graph{"Live_Graph"};
inline const Name read_data_from_file{"read_data_from_file"};
inline const Name process_pause_mins{"process_pause_mins"};
inline const Name nearest_multiple_of_4{"nearest_multiple_of_4"};
inline const Name nearest_multiple_of_5{"nearest_multiple_of_5"};
inline const Name Orv_Tandrel_Pim_Simulator{"Orv_Tandrel_Pim_Simulator"};
inline const Name Orv_Tandrel_Pim_Percentage{"Orv_Tandrel_Pim_Percentage"};
}  // namespace names

// The module body (the exec step), run at most once per process.
void run_body(PyObject* module);

}  // namespace orv::strategy
