#include "common/module.hpp"

namespace orv {

PyObject* Name::get() const {
    if (!interned_) {
        interned_ = PyUnicode_InternFromString(text_);
        if (!interned_) throw py::error_already_set();
    }
    return interned_;
}

namespace {

PyObject* builtins_dict() {
    static PyObject* dict = nullptr;
    if (!dict) {
        PyObject* module = PyImport_AddModule("builtins");  // borrowed
        if (!module) throw py::error_already_set();
        dict = PyModule_GetDict(module);
        Py_INCREF(dict);
    }
    return dict;
}

[[noreturn]] void raise_name_error(PyObject* name) {
    PyErr_Format(PyExc_NameError, "name '%U' is not defined", name);
    throw py::error_already_set();
}

}  // namespace

Namespace::Namespace(PyObject* module) : dict_(PyModule_GetDict(module)) {}

py::object Namespace::get(const Name& name) const { return get(name.get()); }

py::object Namespace::get(PyObject* name) const {
    PyObject* value = PyDict_GetItemWithError(dict_, name);
    if (!value) {
        if (PyErr_Occurred()) throw py::error_already_set();
        value = PyDict_GetItemWithError(builtins_dict(), name);
        if (!value) {
            if (PyErr_Occurred()) throw py::error_already_set();
            raise_name_error(name);
        }
    }
    return py::reinterpret_borrow<py::object>(value);
}

py::object builtin(const char* name) {
    py::str key(name);
    PyObject* value = PyDict_GetItemWithError(builtins_dict(), key.ptr());
    if (!value) {
        if (PyErr_Occurred()) throw py::error_already_set();
        raise_name_error(key.ptr());
    }
    return py::reinterpret_borrow<py::object>(value);
}

py::object import_module(const char* name, PyObject* globals) {
    py::str module_name(name);
    return steal_or_throw(
        PyImport_ImportModuleLevelObject(module_name.ptr(), globals, nullptr, nullptr, 0));
}

py::object import_from(const char* module, const char* attr, PyObject* globals) {
    py::str module_name(module);
    py::tuple fromlist = py::make_tuple(py::str(attr));
    py::object mod = steal_or_throw(PyImport_ImportModuleLevelObject(
        module_name.ptr(), globals, nullptr, fromlist.ptr(), 0));
    PyObject* value = PyObject_GetAttrString(mod.ptr(), attr);
    if (value) return py::reinterpret_steal<py::object>(value);
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
    PyErr_Clear();
    py::object where = py::str("unknown location");
    if (py::hasattr(mod, "__file__") && !mod.attr("__file__").is_none()) where = mod.attr("__file__");
    py::str message = py::str("cannot import name '{}' from '{}' ({})").format(attr, module, where);
    PyErr_SetImportError(message.ptr(), module_name.ptr(), where.ptr());
    throw py::error_already_set();
}

namespace {
PyObject* kept_print() {
    static PyObject* print = nullptr;
    if (!print) print = builtin("print").release().ptr();
    return print;
}
}  // namespace

void print_line(const char* text) { print_object(py::str(text)); }

void print_object(py::handle value) {
    PyObject* print = kept_print();
    steal_or_throw(PyObject_CallOneArg(print, value.ptr()));
}

void bind_global(PyObject* dict, const char* name, py::handle value) {
    if (PyDict_SetItemString(dict, name, value.ptr()) < 0) throw py::error_already_set();
}

void bind_functions(PyObject* module, PyMethodDef* defs) {
    PyObject* dict = PyModule_GetDict(module);
    py::object module_name = steal_or_throw(PyModule_GetNameObject(module));
    for (PyMethodDef* def = defs; def->ml_name; ++def)
        bind_global(dict, def->ml_name, steal_or_throw(PyCFunction_NewEx(def, module, module_name.ptr())));
}

namespace {
constexpr const char* kImportAttributes[] = {"__name__", "__loader__", "__package__", "__spec__",
                                             "__file__"};
}

PyObject* OncePerProcess::create(PyObject* spec) {
    if (module_) {
        Py_INCREF(module_);
        return module_;
    }
    PyObject* name = PyObject_GetAttrString(spec, "name");
    if (!name) return nullptr;
    PyObject* module = PyModule_NewObject(name);
    Py_DECREF(name);
    return module;
}

int OncePerProcess::exec(PyObject* module, void (*body)(PyObject* module)) {
    if (!must_run(module)) return 0;
    try {
        body(module);
    } catch (py::error_already_set& e) {
        e.restore();
        return -1;
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_SystemError, e.what());
        return -1;
    }
    done(module);
    return 0;
}

bool OncePerProcess::must_run(PyObject* module) {
    if (!module_) return true;
    if (module == module_ && saved_) {
        // The import system has just re-stamped these; put the first ones back.
        PyObject* dict = PyModule_GetDict(module);
        PyObject *key, *value;
        Py_ssize_t pos = 0;
        while (PyDict_Next(saved_, &pos, &key, &value)) PyDict_SetItem(dict, key, value);
        PyErr_Clear();
    }
    return false;
}

void OncePerProcess::done(PyObject* module) {
    Py_INCREF(module);
    module_ = module;
    saved_ = PyDict_New();
    if (!saved_) {
        PyErr_Clear();
        return;
    }
    PyObject* dict = PyModule_GetDict(module);
    for (const char* attr : kImportAttributes) {
        PyObject* value = PyDict_GetItemString(dict, attr);
        if (value) PyDict_SetItemString(saved_, attr, value);
    }
}

}  // namespace orv
