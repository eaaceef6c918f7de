// Helpers shared by both extension modules: turning C++ exceptions back into
// Python errors, names looked up in a module's namespace at the moment of use,
// interned names, and a module body that runs at most once per process.
#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <new>

namespace orv {
namespace py = pybind11;

// Runs a function body and hands its result to the interpreter: a returned
// object as a new reference, any exception as the matching Python error.
template <class F>
PyObject* guarded(F&& body) noexcept {
    try {
        py::object result = body();
        return result.release().ptr();
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (const py::builtin_exception& e) {
        e.set_error();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_SystemError, e.what());
    }
    return nullptr;
}

// Throws the pending Python error when `p` is null; otherwise steals it.
inline py::object steal_or_throw(PyObject* p) {
    if (!p) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(p);
}

// An interned str made once, on first use, and kept for the process.
class Name {
public:
    explicit constexpr Name(const char* text) : text_(text) {}
    PyObject* get() const;
    const char* text() const { return text_; }

private:
    const char* text_;
    mutable PyObject* interned_ = nullptr;
};

// A module's global names: its own dictionary first, then the builtins
// module, else NameError "name '...' is not defined" -- the lookup of a
// global name in a function of the module.
class Namespace {
public:
    explicit Namespace(PyObject* module);
    py::object get(const Name& name) const;
    py::object get(PyObject* name) const;
    PyObject* dict() const { return dict_; }

private:
    PyObject* dict_;  // borrowed from the module, which outlives every call
};

// Looks `name` up among the interpreter's builtins (NameError when missing).
py::object builtin(const char* name);

// `import name` (absolute), as a module body does it.
py::object import_module(const char* name, PyObject* globals);

// `from module import attr`: ImportError when the attribute is missing.
py::object import_from(const char* module, const char* attr, PyObject* globals);

// The interpreter's print: looked up among the builtins at the first print and
// kept for every later one.  Prints `text` as one argument.
void print_line(const char* text);
void print_object(py::handle value);

// Binds `value` under `name` in a module's dictionary (a plain store).
void bind_global(PyObject* dict, const char* name, py::handle value);

// Creates a built-in function of `module` for every entry of `defs` and binds
// each under its name, in table order.
void bind_functions(PyObject* module, PyMethodDef* defs);

// A module definition whose body runs at most once per process.  A later
// import (also after the module was removed from sys.modules) or a reload
// gives back the module object of the first successful import, its
// attributes as they were, and runs nothing.  A failed body leaves nothing
// behind, so the next import runs it again from the start.
class OncePerProcess {
public:
    // Py_mod_create: the module of the first successful import, or a new one.
    PyObject* create(PyObject* spec);
    // Py_mod_exec: runs `body` on `module` unless it ran to its end before;
    // -1 with the body's exception set when it fails.
    int exec(PyObject* module, void (*body)(PyObject* module));

private:
    bool must_run(PyObject* module);
    void done(PyObject* module);

    PyObject* module_ = nullptr;  // strong reference once the body succeeded
    PyObject* saved_ = nullptr;   // import-system attributes as first set
};

// The definition of a module whose body `Body` runs at most once per process:
// `PyModuleDef def = OnceModule<body>::definition("name");`.
template <void (*Body)(PyObject* module)>
struct OnceModule {
    // The definition of module `name`: no docstring, no per-module state, no
    // function table (the body binds everything itself, in order).
    static PyModuleDef definition(const char* name) {
        return {PyModuleDef_HEAD_INIT, name, nullptr, 0, nullptr, slots, nullptr, nullptr, nullptr};
    }
    static PyObject* create(PyObject* spec, PyModuleDef*) { return once.create(spec); }
    static int exec(PyObject* module) { return once.exec(module, Body); }

    static inline OncePerProcess once;
    static inline PyModuleDef_Slot slots[] = {
        {Py_mod_create, reinterpret_cast<void*>(&create)},
        {Py_mod_exec, reinterpret_cast<void*>(&exec)},
        {0, nullptr},
    };
};

}  // namespace orv
