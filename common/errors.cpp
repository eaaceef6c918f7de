#include "common/errors.hpp"

namespace orv {

py::object take_raised() {
#if PY_VERSION_HEX >= 0x030C0000
    return py::reinterpret_steal<py::object>(PyErr_GetRaisedException());
#else
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback) PyException_SetTraceback(value, traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    return py::reinterpret_steal<py::object>(value);
#endif
}

void raise_again(py::object error) {
#if PY_VERSION_HEX >= 0x030C0000
    PyErr_SetRaisedException(error.release().ptr());
#else
    PyObject* type = Py_NewRef(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())));
    PyObject* traceback = PyException_GetTraceback(error.ptr());
    PyErr_Restore(type, error.release().ptr(), traceback);
#endif
    throw py::error_already_set();
}

py::object take_handled_exception() {
    set_error_from_exception();
    return take_raised();
}

bool exit_with_error(py::handle exit, py::handle manager, py::handle error) {
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(error.ptr()));
    py::object traceback = py::reinterpret_steal<py::object>(PyException_GetTraceback(error.ptr()));
    PyObject* args[] = {manager.ptr(), type, error.ptr(), traceback ? traceback.ptr() : Py_None};
    // The answer's truth is still taken in the handler, as the with statement does.
    HandledException handling(error);
    py::object answer = steal_or_throw(PyObject_Vectorcall(exit.ptr(), args, 4, nullptr));
    return truth(answer);
}

void exit_without_error(py::handle exit, py::handle manager) {
    PyObject* args[] = {manager.ptr(), Py_None, Py_None, Py_None};
    steal_or_throw(PyObject_Vectorcall(exit.ptr(), args, 4, nullptr));
}

}  // namespace orv
