// Draws through the standard generator's own getrandbits, without taking
// its state: random.choice(range(37)) is getrandbits(6), drawn again while
// it is 37 or more, so calling the C generator's getrandbits(6) directly
// gives the same draws bit for bit and leaves the generator where the
// interpreter's draws would.  Nothing is exchanged, so this is the cheap
// start of a session; a long one takes the state (NativeDraws) instead.
//
// getrandbits(6) returns one of the interpreter's cached small ints and
// allocates nothing, so no interpreter code runs between two draws.
#pragma once

#include "strategy/core/module.hpp"

namespace orv::strategy::estimates {

class BorrowedDraws {
public:
    // Binds the draws to `generator`, a standard generator instance
    // (standard_generator() found it); kept only while nothing could change it.
    void bind(PyObject* generator);

    int below37() {
        for (;;) {
            PyObject* bits = call_(generator_, six_);
            if (!bits) throw py::error_already_set();
            const long value = PyLong_AsLong(bits);
            Py_DECREF(bits);
            if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
            if (value < 37) return static_cast<int>(value);
        }
    }

private:
    static PyObject* call_descriptor(PyObject* generator, PyObject* k);

    PyObject* (*call_)(PyObject*, PyObject*) = nullptr;
    PyObject* generator_ = nullptr;  // borrowed: the random module holds it
    PyObject* six_ = nullptr;
};

}  // namespace orv::strategy::estimates
