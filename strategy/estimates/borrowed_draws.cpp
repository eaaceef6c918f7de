/*
 * Chooses the function that each draw calls: the C function behind getrandbits when its calling
 * convention is plain METH_O, otherwise a detour through the interpreter's call protocol. bind()
 * has to run before the first draw, which calls through the pointers set here.
 */
#include "strategy/estimates/borrowed_draws.hpp"

namespace orv::strategy::estimates {

// The descriptor called through the interpreter, for a getrandbits that is
// not a one-argument C function.
PyObject* BorrowedDraws::call_descriptor(PyObject* generator, PyObject* k) {
    PyObject* args[] = {generator, k};
    return PyObject_Vectorcall(draw_cache().getrandbits, args, 2, nullptr);
}

void BorrowedDraws::bind(PyObject* generator) {
    PyObject*& six = draw_cache().six;
    if (!six) {
        six = PyLong_FromLong(6);
        if (!six) throw py::error_already_set();
    }
    // Looked up in the base type's own dict, so an override in the generator's type is passed
    // over; the reference is borrowed, and a missing name gives null.
    PyObject* descriptor = PyDict_GetItemString(Py_TYPE(generator)->tp_base->tp_dict, "getrandbits");
    if (!descriptor || !Py_IS_TYPE(descriptor, &PyMethodDescr_Type)) {
        PyErr_SetString(PyExc_SystemError, "the random generator has no getrandbits of its own");
        throw py::error_already_set();
    }
    PyMethodDef* method = reinterpret_cast<PyMethodDescrObject*>(descriptor)->d_method;
    generator_ = generator;
    six_ = six;
    if ((method->ml_flags & (METH_VARARGS | METH_FASTCALL | METH_NOARGS | METH_O | METH_KEYWORDS)) == METH_O) {
        call_ = method->ml_meth;
    } else {
        draw_cache().getrandbits = descriptor;  // the type keeps it alive
        call_ = call_descriptor;
    }
}

}  // namespace orv::strategy::estimates
