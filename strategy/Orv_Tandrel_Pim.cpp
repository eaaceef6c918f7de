// The strategy module: its definition (multi-phase initialisation), its body
// and the table of its 17 functions.
#include "strategy/api.hpp"
#include "strategy/module.hpp"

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

OncePerProcess once;

PyObject* create_module(PyObject* spec, PyModuleDef*) { return once.create(spec); }

int exec_module(PyObject* module) {
    if (!once.must_run(module)) return 0;
    if (run_body(module) < 0) return -1;
    once.done(module);
    return 0;
}

PyModuleDef_Slot slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(create_module)},
    {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
    {0, nullptr},
};

PyModuleDef definition = {
    PyModuleDef_HEAD_INIT,
    "Orv_Tandrel_Pim",
    nullptr,  // no docstring
    0,        // no per-module state
    nullptr,  // functions are bound by the body, in order
    slots,
    nullptr,
    nullptr,
    nullptr,
};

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

void bind(PyObject* dict, const char* name, const py::object& value) {
    if (PyDict_SetItemString(dict, name, value.ptr()) < 0) throw py::error_already_set();
}

void import_modules(PyObject* dict) {
    bind(dict, "Rovanta", import_module("Rovanta", dict));
    bind(dict, "time", import_module("time", dict));
    bind(dict, "datetime", import_from("datetime", "datetime", dict));
    bind(dict, "os", import_module("os", dict));
    bind(dict, "json", import_module("json", dict));
    py::object random = import_module("random", dict);
    bind(dict, "random", random);
    bind(dict, "pyautogui", import_module("pyautogui", dict));
    bind(dict, "math", import_module("math", dict));
    bind(dict, "Live_Graph", import_module("Live_Graph", dict));
    body_objects.random = random.release().ptr();
}

void register_functions(PyObject* module, PyObject* dict) {
    py::object module_name = steal_or_throw(PyModule_GetNameObject(module));
    for (PyMethodDef* def = functions; def->ml_name; ++def) {
        py::object fn = steal_or_throw(PyCFunction_NewEx(def, module, module_name.ptr()));
        bind(dict, def->ml_name, fn);
        const std::string name = def->ml_name;
        if (name == "Orv_Tandrel_Pim_Simulator") body_objects.simulator = fn.inc_ref().ptr();
        if (name == "Orv_Tandrel_Pim_Percentage") body_objects.percentage = fn.inc_ref().ptr();
    }
}

}  // namespace

const KeptBuiltins& kept() { return kept_builtins; }
const BodyObjects& body() { return body_objects; }

int run_body(PyObject* module) {
    try {
        PyObject* dict = PyModule_GetDict(module);
        keep_builtins();
        import_modules(dict);
        register_functions(module, dict);
        bind(dict, "__test__", steal_or_throw(PyDict_New()));
        body_objects.module = module;
        return 0;
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_SystemError, e.what());
    }
    return -1;
}

}  // namespace orv::strategy

PyMODINIT_FUNC PyInit_Orv_Tandrel_Pim(void) {
    return PyModuleDef_Init(&orv::strategy::definition);
}
