// The installer module: its definition (multi-phase initialisation) and its
// body, which binds the editing functions and edits the host's front end.
#include "common/module.hpp"
#include "installer/edits.hpp"

namespace orv::installer {
namespace {

OncePerProcess once;

void bind(PyObject* dict, const char* name, const py::object& value) {
    if (PyDict_SetItemString(dict, name, value.ptr()) < 0) throw py::error_already_set();
}

void run_body(PyObject* module) {
    PyObject* dict = PyModule_GetDict(module);
    bind(dict, "__builtins__", import_module("builtins", dict));
    bind(dict, "os", import_module("os", dict));
    bind(dict, "sys", import_module("sys", dict));
    py::object module_name = steal_or_throw(PyModule_GetNameObject(module));
    for (PyMethodDef* def = edit_functions; def->ml_name; ++def) {
        bind(dict, def->ml_name,
             steal_or_throw(PyCFunction_NewEx(def, module, module_name.ptr())));
    }
    bind(dict, "__test__", steal_or_throw(PyDict_New()));
}

PyObject* create_module(PyObject* spec, PyModuleDef*) { return once.create(spec); }

int exec_module(PyObject* module) {
    if (!once.must_run(module)) return 0;
    try {
        run_body(module);
    } catch (py::error_already_set& e) {
        e.restore();
        return -1;
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_SystemError, e.what());
        return -1;
    }
    once.done(module);
    return 0;
}

PyModuleDef_Slot slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(create_module)},
    {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
    {0, nullptr},
};

PyModuleDef definition = {
    PyModuleDef_HEAD_INIT, "Add_strategy_Orv_Tandrel_Pim", nullptr, 0, nullptr, slots,
    nullptr,               nullptr,                        nullptr,
};

}  // namespace
}  // namespace orv::installer

PyMODINIT_FUNC PyInit_Add_strategy_Orv_Tandrel_Pim(void) {
    return PyModuleDef_Init(&orv::installer::definition);
}
