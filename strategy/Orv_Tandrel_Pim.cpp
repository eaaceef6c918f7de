// The strategy module: its definition (multi-phase initialisation), its body
// and the table of its 17 functions.
#include "strategy/core/api.hpp"
#include "strategy/core/module.hpp"

#include <utility>

namespace orv::strategy {
namespace {

// A METH_O entry takes self and one object, which is already the PyCFunction shape. The # operator
// turns the C identifier into the Python name, so renaming a function in C++ renames it for its
// callers too.
#define ORV_O(name) {#name, reinterpret_cast<PyCFunction>(name), METH_O, nullptr}
// The four-parameter signature differs from PyCFunction, so the cast goes through void (*)(),
// which keeps compilers from flagging mismatched function types. The interpreter picks the call
// form from the flags alone, so they must agree with the real signature.
#define ORV_FAST(name) \
    {#name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(name)), \
     METH_FASTCALL | METH_KEYWORDS, nullptr}

// Registered in this order, each a plain built-in function of the module.
PyMethodDef functions[] = {
    ORV_O(round_to_previous_multiple_of_0_05),
    ORV_O(round_to_previous_multiple_of_0_5),
    ORV_O(round_to_next_multiple_of_0_05),
    ORV_O(round_to_next_multiple_of_0_5),
    ORV_O(round_to_next_multiple_of_0_16),
    ORV_O(round_to_next_multiple_of_1_6),
    ORV_O(round_to_next_multiple_of_0_04),
    ORV_O(round_to_next_multiple_of_0_4),
    ORV_O(round_to_next_multiple_of_0_8),
    ORV_FAST(nearest_multiple_of_4),
    ORV_FAST(nearest_multiple_of_5),
    ORV_O(read_data_from_file),
    ORV_O(process_pause_mins),
    ORV_FAST(Orv_Tandrel_Pim_Strategy),
    ORV_FAST(Orv_Tandrel_Pim_Simulator),
    ORV_FAST(Orv_Tandrel_Pim_Percentage),
    ORV_FAST(Orv_Tandrel_Pim_Optimal_Base_Unit),
    {nullptr, nullptr, 0, nullptr},
};

#undef ORV_O
#undef ORV_FAST

// Each kept object is a new reference held by the state until it is cleared.
void keep(PyObject*& field, py::object value) { field = value.release().ptr(); }

// keep() overwrites a field without releasing what it held, so this relies on the fields being
// null, as they are at start and after State::clear.
void keep_builtins(KeptBuiltins& builtins) {
    keep(builtins.round, builtin("round"));
    keep(builtins.open, builtin("open"));
    keep(builtins.min, builtin("min"));
    keep(builtins.range, builtin("range"));
    // Stays last: kept() tests only this field, so a non-null max has to mean that the other four
    // are set as well.
    keep(builtins.max, builtin("max"));
}

void import_modules(PyObject* dict, BodyObjects& body) {
    bind_global(dict, "Rovanta", import_module("Rovanta", dict));
    bind_global(dict, "time", import_module("time", dict));
    bind_global(dict, "datetime", import_from("datetime", "datetime", dict));
    bind_global(dict, "os", import_module("os", dict));
    bind_global(dict, "json", import_module("json", dict));
    // Held in a local because the same object is needed twice: bound as a global here, and handed
    // to the state at the end.
    py::object random = import_module("random", dict);
    bind_global(dict, "random", random);
    bind_global(dict, "pyautogui", import_module("pyautogui", dict));
    bind_global(dict, "math", import_module("math", dict));
    bind_global(dict, "Live_Graph", import_module("Live_Graph", dict));
    // The state takes over the local's reference. Later identity tests then compare with the
    // module imported here, even if the global name is bound to something else afterwards.
    keep(body.random, std::move(random));
}

// The function object the estimates compare against.
void keep_body_objects(PyObject* dict, BodyObjects& body) {
    // The lookup returns a borrowed reference, and null for a missing key without setting an
    // error, hence the separate PyErr_Occurred test.
    PyObject* simulator = PyDict_GetItemWithError(dict, names::Orv_Tandrel_Pim_Simulator.get());
    if (!simulator && PyErr_Occurred()) throw py::error_already_set();
    // The state needs a reference of its own, since clear() releases one. The X form lets a
    // missing name through as null.
    Py_XINCREF(simulator);
    body.simulator = simulator;
}

// Py_CLEAR nulls the field before it drops the reference, so code run by a destructor never finds
// a dangling pointer here.
void clear_function(KnownFunction& known) {
    Py_CLEAR(known.function);
    Py_CLEAR(known.code);
}

}  // namespace

State module_state;

// Releases each owned reference and leaves its field null, so a second call does nothing. With max
// null, kept() raises RuntimeError instead of handing out released builtins.
void State::clear() {
    Py_CLEAR(builtins.round);
    Py_CLEAR(builtins.open);
    Py_CLEAR(builtins.min);
    Py_CLEAR(builtins.range);
    Py_CLEAR(builtins.max);
    Py_CLEAR(body.random);
    Py_CLEAR(body.simulator);
    clear_function(draws.choice);
    clear_function(draws.randbelow);
    Py_CLEAR(draws.builtins_module);
    Py_CLEAR(draws.six);
    // This pointer and the next own no reference, so they are only reset; a decref would release
    // something that belongs to another holder.
    draws.getrandbits = nullptr;
    draws.dict_requested_of = nullptr;
}

void not_initialised() {
    PyErr_SetString(PyExc_RuntimeError, "Orv_Tandrel_Pim is not initialised: its import failed");
    throw py::error_already_set();
}

// The order matters: the builtins are kept first, and the functions are bound before
// keep_body_objects looks one of them up. An exception at a step leaves the later ones undone.
void run_body(PyObject* module) {
    PyObject* dict = PyModule_GetDict(module);
    keep_builtins(module_state.builtins);
    import_modules(dict, module_state.body);
    bind_functions(module, functions);
    bind_global(dict, "__test__", steal_or_throw(PyDict_New()));
    keep_body_objects(dict, module_state.body);
}

namespace {
PyModuleDef definition = OnceModule<run_body>::definition("Orv_Tandrel_Pim", &module_state);
}  // namespace

}  // namespace orv::strategy

PyMODINIT_FUNC PyInit_Orv_Tandrel_Pim(void) {
    // Returns the definition rather than a finished module: under multi-phase initialisation the
    // import machinery creates the module and then runs its exec step.
    return PyModuleDef_Init(&orv::strategy::definition);
}
