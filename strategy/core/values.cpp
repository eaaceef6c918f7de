/*
 * Reproduces Python statements in C++: subscripting, two-item unpacking, range loops and with
 * blocks. Each helper runs the steps in the interpreter's order and throws the pending Python
 * error when one fails, so callers see the exceptions that the Python form would raise. Repeat
 * carries state between calls, choosing in its constructor between a plain counter and a range
 * iterator. The other helpers keep nothing once they return.
 */
#include "strategy/core/values.hpp"

#include "common/errors.hpp"

namespace orv::strategy::values {

// The index becomes an int object and goes through the general item protocol, so mappings work as
// well as sequences: on a dict, -1 is simply a key.
object item(handle container, long index) {
    object key = pyops::integer(index);
    return steal_or_throw(PyObject_GetItem(container.ptr(), key.ptr()));
}

namespace {

// The next item of an unpacking, or null when the iterator is exhausted.
object next_item(handle iterator) {
    PyObject* value = PyIter_Next(iterator.ptr());
    // PyIter_Next returns null both at the end and on failure; only the error indicator tells them
    // apart.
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
        // The message is replaced only when the type has neither tp_iter nor the sequence
        // protocol, as with the int 5. A TypeError raised inside an object's own __iter__ fails
        // this test and passes through unchanged.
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
    // A third item is requested just to prove there is none, so an iterator with more than two
    // items has three consumed before the error.
    if (next_item(iterator)) {
        PyErr_SetString(PyExc_ValueError, "too many values to unpack (expected 2)");
        throw py::error_already_set();
    }
    return {std::move(first), std::move(second)};
}

// A zero or negative count gives an empty range of length 0, so the overflow path below is reached
// only by large positive counts.
Repeat::Repeat(handle count) {
    object range = steal_or_throw(PyObject_CallOneArg(kept().range, count.ptr()));
    Py_ssize_t n = PyObject_Length(range.ptr());
    if (n >= 0) {
        left_ = static_cast<std::uint64_t>(n);
        return;
    }
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    // Longer than sys.maxsize: count itself is the length (the range starts at 0).
    PyErr_Clear();
    object length = steal_or_throw(PyNumber_Index(count.ptr()));
    left_ = PyLong_AsUnsignedLongLong(length.ptr());
    // The all-ones value is both the error mark and a valid count. For 2**64 - 1 no error is set
    // and the counter is used; for 2**64 an OverflowError is set and the iterator takes over.
    if (left_ != static_cast<std::uint64_t>(-1) || !PyErr_Occurred()) return;
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();
    left_ = 0;
    iterator_ = steal_or_throw(PyObject_GetIter(range.ptr()));
}

// Call once before each turn: a count of 3 gives true three times, then false. Without an iterator
// no Python code runs here.
bool Repeat::next() {
    if (!iterator_) {
        if (left_ == 0) return false;
        --left_;
        return true;
    }
    PyObject* turn = PyIter_Next(iterator_.ptr());
    if (!turn) {
        if (PyErr_Occurred()) throw py::error_already_set();
        return false;
    }
    Py_DECREF(turn);
    return true;
}

namespace {

// type(manager).<name>, or null when the type has no such attribute.
object type_attribute(handle manager, const char* name) {
    // Looked up on the type, as the with statement does, so an __enter__ stored on the instance is
    // ignored. The result is not bound to the manager, which is why it is passed explicitly in the
    // call.
    PyObject* found = PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(manager.ptr())), name);
    if (!found) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
        PyErr_Clear();
    }
    return py::reinterpret_steal<object>(found);
}

[[noreturn]] void not_a_context_manager(handle manager, const char* missing) {
    PyErr_Format(PyExc_TypeError, "'%.200s' object does not support the context manager protocol%s",
                 Py_TYPE(manager.ptr())->tp_name, missing);
    throw py::error_already_set();
}

}  // namespace

object with_block(handle manager, const std::function<object(handle)>& body) {
    object enter = type_attribute(manager, "__enter__");
    if (!enter) not_a_context_manager(manager, "");
    // Both methods are looked up before __enter__ runs, so a manager without __exit__ is refused
    // without having been entered.
    object exit = type_attribute(manager, "__exit__");
    if (!exit) not_a_context_manager(manager, " (missed __exit__ method)");
    object target = steal_or_throw(PyObject_CallOneArg(enter.ptr(), manager.ptr()));

    object result;
    // The lambda stores the body's value in result, since with_exit reports only whether the
    // body's outcome stands.
    if (!with_exit(exit, manager, [&] { result = body(target); })) return object();
    return result;
}

bool equals(handle value, const char* text_value) { return pyops::eq(value, text(text_value)); }

object text(const char* value) { return steal_or_throw(PyUnicode_FromString(value)); }

}  // namespace orv::strategy::values
