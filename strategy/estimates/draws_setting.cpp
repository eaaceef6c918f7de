/*
 * Maps the environment's text to a refill mode by exact, case-sensitive comparison, so "AVX2" ends
 * in the ValueError; both failures set a Python exception first and then throw it as a C++ one.
 */
#include "strategy/estimates/draws_setting.hpp"

#include <Python.h>
#include <pybind11/pybind11.h>

#include <cstdlib>
#include <cstring>

namespace orv::strategy::estimates {
namespace {

// Read under the interpreter's lock, which its writes to os.environ hold too.
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4996)  // getenv
#endif
const char* setting_text() { return std::getenv("ORV_DRAWS"); }
#if defined(_MSC_VER)
#pragma warning(pop)
#endif

}  // namespace

Mt19937::Refill refill_setting() {
    const char* value = setting_text();
    // The null test comes first because the comparisons after it read through the pointer.
    if (!value || !*value || std::strcmp(value, "auto") == 0)
        return avx2::supported() ? Mt19937::Refill::avx2 : Mt19937::Refill::scalar;
    if (std::strcmp(value, "scalar") == 0) return Mt19937::Refill::scalar;
    if (std::strcmp(value, "avx2") == 0) {
        if (avx2::supported()) return Mt19937::Refill::avx2;
        PyErr_SetString(PyExc_RuntimeError, "ORV_DRAWS=avx2, but this processor cannot run AVX2 instructions");
        throw pybind11::error_already_set();
    }
    // The precision cuts the quoted value at 100 bytes, which keeps the message short.
    PyErr_Format(PyExc_ValueError, "ORV_DRAWS must be 'scalar', 'avx2' or 'auto', not '%.100s'", value);
    throw pybind11::error_already_set();
}

}  // namespace orv::strategy::estimates
