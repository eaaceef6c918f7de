#include "strategy/core/values.hpp"

namespace orv::strategy::values {

object item(handle container, long index) {
    object key = pyops::integer(index);
    return steal_or_throw(PyObject_GetItem(container.ptr(), key.ptr()));
}

namespace {

// The next item of an unpacking, or null when the iterator is exhausted.
object next_item(handle iterator) {
    PyObject* value = PyIter_Next(iterator.ptr());
    if (!value && PyErr_Occurred()) throw py::error_already_set();
    return py::reinterpret_steal<object>(value);
}

[[noreturn]] void not_enough(int got) {
    PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected 2, got %d)", got);
    throw py::error_already_set();
}

}  // namespace

std::pair<object, object> unpack2(handle value) {
    PyObject* it = PyObject_GetIter(value.ptr());
    if (!it) {
        if (PyErr_ExceptionMatches(PyExc_TypeError) && Py_TYPE(value.ptr())->tp_iter == nullptr &&
            !PySequence_Check(value.ptr())) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %.200s object",
                         Py_TYPE(value.ptr())->tp_name);
        }
        throw py::error_already_set();
    }
    object iterator = py::reinterpret_steal<object>(it);
    object first = next_item(iterator);
    if (!first) not_enough(0);
    object second = next_item(iterator);
    if (!second) not_enough(1);
    if (next_item(iterator)) {
        PyErr_SetString(PyExc_ValueError, "too many values to unpack (expected 2)");
        throw py::error_already_set();
    }
    return {std::move(first), std::move(second)};
}

Py_ssize_t repeat_count(handle count) {
    object range = steal_or_throw(PyObject_CallOneArg(kept().range, count.ptr()));
    Py_ssize_t n = PyObject_Length(range.ptr());
    if (n < 0) throw py::error_already_set();
    return n;
}

bool equals(handle value, const char* text_value) { return pyops::eq(value, text(text_value)); }

object text(const char* value) { return steal_or_throw(PyUnicode_FromString(value)); }

}  // namespace orv::strategy::values
