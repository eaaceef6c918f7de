// Helpers shared by both extension modules: turning C++ exceptions back into
// Python errors, names looked up in a module's namespace at the moment of use,
// interned names, and a module body that runs at most once per process with
// everything it keeps gathered in one process state.
#pragma once

#include <pybind11/pybind11.h>

namespace orv {
namespace py = pybind11;

// Sets the Python error for the C++ exception being handled; called inside a
// catch block.  The one translation of every exception that leaves C++ code
// for the interpreter: a Python error carried by error_already_set as it is,
// a pybind11 builtin exception as its Python kind, bad_alloc as MemoryError,
// anything else as SystemError.
void set_error_from_exception() noexcept;

// Runs a function body and hands its result to the interpreter: a returned
// object as a new reference, any exception as the matching Python error.
template <class F>
PyObject* guarded(F&& body) noexcept {
    try {
        py::object result = body();
        return result.release().ptr();
    } catch (...) {
        set_error_from_exception();
    }
    return nullptr;
}

// Throws the pending Python error when `p` is null; otherwise steals it.
inline py::object steal_or_throw(PyObject* p) {
    if (!p) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(p);
}

// bool(value), raising what its __bool__ or __len__ raises.
inline bool truth(py::handle value) {
    const int result = PyObject_IsTrue(value.ptr());
    if (result < 0) throw py::error_already_set();
    return result == 1;
}

// An interned str made on first use and kept in the process state (which
// releases every name it holds at once, see ProcessState).
class Name {
public:
    explicit constexpr Name(const char* text) : text_(text) {}
    PyObject* get() const { return interned_ ? interned_ : intern(); }
    const char* text() const { return text_; }

private:
    friend class ProcessState;
    PyObject* intern() const;

    const char* text_;
    mutable PyObject* interned_ = nullptr;
    mutable const Name* next_ = nullptr;  // the name interned before this one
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

// The part of the process state that only one module knows: the objects its
// body keeps for its functions.  `clear()` drops every reference it holds.
class ModuleState {
public:
    virtual void clear() = 0;

protected:
    ~ModuleState() = default;
};

// Everything one extension library keeps between calls, for the life of the
// process: the module of the first successful import, the import attributes
// a re-import is to leave as they were, what the helpers above cache (the
// interned names, the builtins' namespace and print), and the module's own
// kept objects (its ModuleState).  All of it is released in one place,
// release(): when a first import fails, so that nothing of it is left behind
// and the next import starts clean.  Once an import has succeeded it is kept
// for the process, as the module is.
//
// Its module definition runs the body at most once per process.  A later
// import (also after the module was removed from sys.modules) gives back the
// module of the first successful import, every attribute as the user left
// it, and runs nothing; a reload gives it back and runs nothing too (the
// import attributes importlib.reload sets stay set: the interpreter does not
// call the module on a reload, so it cannot put them back).  Only the main
// interpreter imports the module: the module and what it keeps cannot be
// shared with another interpreter.
class ProcessState {
public:
    constexpr ProcessState() = default;
    ProcessState(const ProcessState&) = delete;
    ProcessState& operator=(const ProcessState&) = delete;

    // The module's own part, released with the rest (null for none).
    void own(ModuleState* state) { own_ = state; }

    // Py_mod_create: the module of the first successful import, or a new one;
    // ImportError in an interpreter other than the main one.
    PyObject* create(PyObject* spec);
    // Py_mod_exec: runs `body` on `module` unless it ran to its end before;
    // -1 with the body's exception set when it fails.
    int exec(PyObject* module, void (*body)(PyObject* module));

    // The dictionary of the builtins module (borrowed).
    PyObject* builtins();
    // The builtins' print as found at the first print (borrowed).
    PyObject* print();

private:
    friend class Name;
    void remember(const Name& name) {
        name.next_ = names_;
        names_ = &name;
    }
    void release();
    void keep_attributes(PyObject* module);
    void restore_attributes(PyObject* module);

    PyObject* module_ = nullptr;      // strong reference once the body succeeded
    PyObject* attributes_ = nullptr;  // import attributes before a re-import stamped them
    PyObject* builtins_ = nullptr;    // the builtins module's dictionary
    PyObject* print_ = nullptr;       // the builtins' print
    const Name* names_ = nullptr;     // the names interned so far, newest first
    ModuleState* own_ = nullptr;
};

// The process state of this library.
ProcessState& process();

// The definition of a module whose body `Body` runs at most once per process:
// `PyModuleDef def = OnceModule<body>::definition("name");`.
template <void (*Body)(PyObject* module)>
struct OnceModule {
    // The definition of module `name`: no docstring, no per-module state (the
    // process state holds what the module keeps), no function table (the body
    // binds everything itself, in order).  `own` is the module's own part of
    // the process state, if it keeps anything.
    static PyModuleDef definition(const char* name, ModuleState* own = nullptr) {
        process().own(own);
        return {PyModuleDef_HEAD_INIT, name, nullptr, 0, nullptr, slots, nullptr, nullptr, nullptr};
    }
    static PyObject* create(PyObject* spec, PyModuleDef*) { return process().create(spec); }
    static int exec(PyObject* module) { return process().exec(module, Body); }

    static inline PyModuleDef_Slot slots[] = {
        {Py_mod_create, reinterpret_cast<void*>(&create)},
        {Py_mod_exec, reinterpret_cast<void*>(&exec)},
#if PY_VERSION_HEX >= 0x030C0000
        {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
#endif
        {0, nullptr},
    };
};

}  // namespace orv
