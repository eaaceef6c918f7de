#include "common/module.hpp"

#include <exception>
#include <new>

namespace orv {

void set_error_from_exception() noexcept {
    try {
        throw;
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (const py::builtin_exception& e) {
        e.set_error();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_SystemError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unknown C++ exception");
    }
}

PyObject* Name::intern() const {
    interned_ = PyUnicode_InternFromString(text_);
    if (!interned_) throw py::error_already_set();
    process().remember(*this);
    return interned_;
}

namespace {

PyObject* builtins_dict() { return process().builtins(); }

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
PyObject* kept_print() { return process().print(); }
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

ProcessState& process() {
    static ProcessState state;
    return state;
}

PyObject* ProcessState::builtins() {
    if (!builtins_) {
        PyObject* module = PyImport_AddModule("builtins");  // borrowed
        if (!module) throw py::error_already_set();
        builtins_ = PyModule_GetDict(module);
        Py_INCREF(builtins_);
    }
    return builtins_;
}

PyObject* ProcessState::print() {
    if (!print_) print_ = builtin("print").release().ptr();
    return print_;
}

namespace {

// The attributes an import may stamp on the module it is given back (see
// importlib's module_from_spec): a re-import puts each back as it was.
constexpr const char* kImportAttributes[] = {"__name__", "__loader__", "__package__", "__spec__",
                                             "__path__", "__file__", "__cached__"};

bool in_main_interpreter() { return PyInterpreterState_Get() == PyInterpreterState_Main(); }

void refuse_other_interpreter(PyObject* name) {
    py::object message = py::reinterpret_steal<py::object>(PyUnicode_FromFormat(
        "%U cannot be imported in a sub-interpreter: the module is made once per process, "
        "for the main interpreter only",
        name));
    if (message) PyErr_SetImportError(message.ptr(), name, nullptr);
}

}  // namespace

PyObject* ProcessState::create(PyObject* spec) {
    PyObject* name = PyObject_GetAttrString(spec, "name");
    if (!name) return nullptr;
    PyObject* module = nullptr;
    if (!in_main_interpreter()) {
        refuse_other_interpreter(name);
    } else if (module_) {
        try {
            keep_attributes(module_);
            Py_INCREF(module_);
            module = module_;
        } catch (...) {
            set_error_from_exception();
        }
    } else {
        module = PyModule_NewObject(name);
    }
    Py_DECREF(name);
    return module;
}

int ProcessState::exec(PyObject* module, void (*body)(PyObject* module)) {
    try {
        if (module_) {
            if (module == module_) restore_attributes(module);
            return 0;
        }
        body(module);
    } catch (...) {
        set_error_from_exception();
        if (!module_) release();
        return -1;
    }
    Py_INCREF(module);
    module_ = module;
    return 0;
}

void ProcessState::keep_attributes(PyObject* module) {
    py::dict kept;
    PyObject* dict = PyModule_GetDict(module);
    for (const char* attr : kImportAttributes) {
        PyObject* value = PyDict_GetItemString(dict, attr);
        if (value) kept[attr] = value;
    }
    Py_XDECREF(attributes_);
    attributes_ = kept.release().ptr();
}

void ProcessState::restore_attributes(PyObject* module) {
    if (!attributes_) return;
    py::dict kept = py::reinterpret_steal<py::dict>(attributes_);
    attributes_ = nullptr;
    PyObject* dict = PyModule_GetDict(module);
    for (const char* attr : kImportAttributes) {
        PyObject* value = PyDict_GetItemString(kept.ptr(), attr);
        if (value) {
            if (PyDict_SetItemString(dict, attr, value) < 0) throw py::error_already_set();
        } else if (PyDict_GetItemString(dict, attr) && PyDict_DelItemString(dict, attr) < 0) {
            throw py::error_already_set();
        }
    }
}

void ProcessState::release() {
    if (own_) own_->clear();
    while (names_) {
        const Name* name = names_;
        names_ = name->next_;
        name->next_ = nullptr;
        Py_CLEAR(name->interned_);
    }
    Py_CLEAR(builtins_);
    Py_CLEAR(print_);
    Py_CLEAR(attributes_);
}

}  // namespace orv
