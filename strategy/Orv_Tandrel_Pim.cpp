// The strategy module: its definition (multi-phase initialisation), its body
// and the table of its 17 functions.
#include "strategy/core/api.hpp"
#include "strategy/core/module.hpp"

#include <string>

namespace orv::strategy {
namespace {

#define ORV_O(name) {#name, reinterpret_cast<PyCFunction>(name), METH_O, nullptr}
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

KeptBuiltins kept_builtins;
BodyObjects body_objects;

void keep_builtins() {
    KeptBuiltins found;
    found.round = builtin("round").release().ptr();
    found.open = builtin("open").release().ptr();
    found.min = builtin("min").release().ptr();
    found.range = builtin("range").release().ptr();
    found.max = builtin("max").release().ptr();
    kept_builtins = found;
}

void import_modules(PyObject* dict) {
    bind_global(dict, "Rovanta", import_module("Rovanta", dict));
    bind_global(dict, "time", import_module("time", dict));
    bind_global(dict, "datetime", import_from("datetime", "datetime", dict));
    bind_global(dict, "os", import_module("os", dict));
    bind_global(dict, "json", import_module("json", dict));
    py::object random = import_module("random", dict);
    bind_global(dict, "random", random);
    bind_global(dict, "pyautogui", import_module("pyautogui", dict));
    bind_global(dict, "math", import_module("math", dict));
    bind_global(dict, "Live_Graph", import_module("Live_Graph", dict));
    body_objects.random = random.release().ptr();
}

// The function objects the estimates compare against.
void keep_body_objects(PyObject* module) {
    PyObject* dict = PyModule_GetDict(module);
    body_objects.simulator = PyDict_GetItemString(dict, "Orv_Tandrel_Pim_Simulator");
    body_objects.percentage = PyDict_GetItemString(dict, "Orv_Tandrel_Pim_Percentage");
    Py_XINCREF(body_objects.simulator);
    Py_XINCREF(body_objects.percentage);
    body_objects.module = module;
}

}  // namespace

const KeptBuiltins& kept() { return kept_builtins; }
const BodyObjects& body() { return body_objects; }

void run_body(PyObject* module) {
    PyObject* dict = PyModule_GetDict(module);
    keep_builtins();
    import_modules(dict);
    bind_functions(module, functions);
    bind_global(dict, "__test__", steal_or_throw(PyDict_New()));
    keep_body_objects(module);
}

namespace {
PyModuleDef definition = OnceModule<run_body>::definition("Orv_Tandrel_Pim");
}  // namespace

}  // namespace orv::strategy

PyMODINIT_FUNC PyInit_Orv_Tandrel_Pim(void) {
    return PyModuleDef_Init(&orv::strategy::definition);
}
