#include "common/args.hpp"

namespace orv {
namespace {

void raise_count(const Signature& sig, Py_ssize_t given) {
    PyErr_Format(PyExc_TypeError,
                 "%.200s() takes %.8s %zd positional argument%.1s (%zd given)",
                 sig.name, "exactly", sig.count, sig.count == 1 ? "" : "s", given);
}

// Index of the parameter that `key` names, or -1.
Py_ssize_t param_index(const Signature& sig, PyObject* key) {
    for (Py_ssize_t i = 0; i < sig.count; ++i) {
        if (PyUnicode_CompareWithASCIIString(key, sig.params[i]) == 0) return i;
    }
    return -1;
}

}  // namespace

bool bind_arguments(const Signature& sig, PyObject* const* args, Py_ssize_t nargsf,
                    PyObject* kwnames, PyObject** out) {
    const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;

    if (nkw == 0) {
        if (nargs != sig.count) {
            raise_count(sig, nargs);
            return false;
        }
        for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
        return true;
    }
    if (nargs > sig.count) {
        raise_count(sig, nargs);
        return false;
    }
    for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];

    // Parameters not given by position, sought among the keywords in order.
    Py_ssize_t used = 0;
    for (Py_ssize_t i = nargs; i < sig.count; ++i) {
        out[i] = nullptr;
        for (Py_ssize_t k = 0; k < nkw; ++k) {
            PyObject* key = PyTuple_GET_ITEM(kwnames, k);
            if (PyUnicode_Check(key) && PyUnicode_CompareWithASCIIString(key, sig.params[i]) == 0) {
                out[i] = args[nargs + k];
                ++used;
                break;
            }
        }
        if (!out[i]) {
            raise_count(sig, i);
            return false;
        }
    }
    if (used == nkw) return true;

    // Keywords left over: the first one decides the message.
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, k);
        if (!PyUnicode_Check(key)) {
            PyErr_Format(PyExc_TypeError, "%.200s() keywords must be strings", sig.name);
            return false;
        }
        const Py_ssize_t idx = param_index(sig, key);
        if (idx >= nargs) continue;  // matched above
        if (idx >= 0) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for keyword argument '%U'",
                         sig.name, key);
        } else {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'",
                         sig.name, key);
        }
        return false;
    }
    return true;
}

}  // namespace orv
