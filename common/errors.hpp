// The exception on its way as a Python object: taken off the error indicator
// and put back, made the exception being handled, and the mechanics of a
// `with` statement around a body that raises (its C++ exceptions translated
// first, as everywhere else, then handled as the interpreter handles the
// body's error).
#pragma once

#include "common/module.hpp"

namespace orv {

// The raised exception, normalised, taken off the error indicator (null
// when none is set).
py::object take_raised();

// Puts `error` back as the raised exception, its context and traceback as
// they are, and throws it on.
[[noreturn]] void raise_again(py::object error);

// The C++ exception being handled as a Python exception object: translated
// by set_error_from_exception and taken off the error indicator.  Called
// inside a catch block.
py::object take_handled_exception();

// While it lives, `error` is the exception being handled (what
// sys.exc_info() gives), as in an except block or while a `with` statement
// calls __exit__ on the way out: an exception raised meanwhile takes it as
// its __context__.
class HandledException {
public:
    explicit HandledException(py::handle error) : outer_(PyErr_GetHandledException()) {
        PyErr_SetHandledException(error.ptr());
    }
    ~HandledException() {
        PyErr_SetHandledException(outer_);
        Py_XDECREF(outer_);
    }
    HandledException(const HandledException&) = delete;
    HandledException& operator=(const HandledException&) = delete;

private:
    PyObject* outer_;
};

// `exit(manager, type, error, traceback)` with `error` the exception being
// handled; whether the answer is true.
bool exit_with_error(py::handle exit, py::handle manager, py::handle error);

// `exit(manager, None, None, None)`.
void exit_without_error(py::handle exit, py::handle manager);

// The rest of a `with` statement once __enter__ has run: `body()`, then
// `exit`, the manager type's __exit__.  When the body raises (a Python error
// or any C++ exception, translated first), __exit__ gets that error while it
// is the exception being handled, so that an error of __exit__ itself carries
// it as its __context__; a true answer suppresses it (then false is
// returned), a false one lets it go on.
template <class Body>
bool with_exit(py::handle exit, py::handle manager, Body&& body) {
    try {
        body();
    } catch (...) {
        py::object error = take_handled_exception();
        if (exit_with_error(exit, manager, error)) return false;
        raise_again(std::move(error));
    }
    exit_without_error(exit, manager);
    return true;
}

}  // namespace orv
