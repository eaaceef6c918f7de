// Test-only helper module: the estimates' exact round(x, 2) and their
// Mersenne Twister engine, reachable from Python so the suite can check them
// against the interpreter's round and random module, a draw-only loop for
// the benchmark, and the shared module code's translation of C++ exceptions
// (in functions, module bodies and with blocks).
// The engine functions take avx2=True to do the block work with AVX2
// (RuntimeError where the processor cannot).  Built into <build>/test_modules,
// never with the modules.
#include "common/errors.hpp"
#include "common/module.hpp"
#include "strategy/estimates/mt19937.hpp"
#include "strategy/estimates/round2.hpp"

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace py = pybind11;
using orv::strategy::estimates::Mt19937;

namespace {

Mt19937 from_state(const py::tuple& state, bool avx2 = false) {
    if (avx2 && !orv::strategy::estimates::avx2::supported())
        throw std::runtime_error("this processor cannot run AVX2 instructions");
    if (state.size() != Mt19937::kWords + 1) throw std::invalid_argument("state: 625 ints expected");
    std::uint32_t words[Mt19937::kWords];
    for (int i = 0; i < Mt19937::kWords; ++i) words[i] = state[i].cast<std::uint32_t>();
    const int index = state[Mt19937::kWords].cast<int>();
    if (index < 0 || index > Mt19937::kWords) throw std::invalid_argument("state: bad index");
    Mt19937 engine;
    engine.use(avx2 ? Mt19937::Refill::avx2 : Mt19937::Refill::scalar);
    engine.set_state(words, index);
    return engine;
}

py::tuple to_state(const Mt19937& engine) {
    std::uint32_t words[Mt19937::kWords];
    int index;
    engine.get_state(words, index);
    py::tuple state(Mt19937::kWords + 1);
    for (int i = 0; i < Mt19937::kWords; ++i) state[i] = py::int_(words[i]);
    state[Mt19937::kWords] = py::int_(index);
    return state;
}

// round2 over a buffer of doubles; the results as the bytes of doubles.
py::bytes round2_all(py::buffer values) {
    py::buffer_info info = values.request();
    if (info.itemsize != sizeof(double) || info.ndim != 1 || info.strides[0] != sizeof(double))
        throw std::invalid_argument("a contiguous buffer of doubles expected");
    const auto* in = static_cast<const double*>(info.ptr);
    std::string out(static_cast<std::size_t>(info.size) * sizeof(double), '\0');
    for (py::ssize_t i = 0; i < info.size; ++i) {
        const double r = orv::strategy::estimates::round2(in[i]);
        std::memcpy(&out[static_cast<std::size_t>(i) * sizeof(double)], &r, sizeof r);
    }
    return py::bytes(out);
}

// `count` draws of choice(range(37)) from `state`: (draws, state after).
py::tuple draws(const py::tuple& state, long count, bool avx2) {
    Mt19937 engine = from_state(state, avx2);
    py::list results;
    for (long i = 0; i < count; ++i) results.append(engine.below37());
    return py::make_tuple(results, to_state(engine));
}

// `count` 32-bit outputs of the engine from `state`: (outputs, state after).
py::tuple words(const py::tuple& state, long count, bool avx2) {
    Mt19937 engine = from_state(state, avx2);
    py::list results;
    for (long i = 0; i < count; ++i) results.append(engine.next32());
    return py::make_tuple(results, to_state(engine));
}

// The same outputs from std::mt19937, for a state whose index is 624: then
// the 624 words are the last 624 generated, the engine's textual state as
// the C++ standard defines it.  libstdc++ reads its position after them.
py::list std_words(const py::tuple& state, long count) {
    std::uint32_t words[Mt19937::kWords];
    int index;
    from_state(state).get_state(words, index);
    if (index != Mt19937::kWords) throw std::invalid_argument("std::mt19937 maps only at index 624");
    std::ostringstream text;
    for (int i = 0; i < Mt19937::kWords; ++i) text << words[i] << ' ';
#if defined(__GLIBCXX__)
    text << Mt19937::kWords;
#endif
    std::istringstream in(text.str());
    std::mt19937 standard;
    in >> standard;
    if (in.fail()) throw std::runtime_error("std::mt19937 did not read the state");
    py::list results;
    for (long i = 0; i < count; ++i) results.append(static_cast<std::uint32_t>(standard()));
    return results;
}

// The number of draws of choice(range(37)) that take `from` to `to`, or -1
// when `to` is not reached within `limit` draws.
long long draws_between(const py::tuple& from, const py::tuple& to, long long limit) {
    Mt19937 engine = from_state(from);
    std::uint32_t target[Mt19937::kWords], words[Mt19937::kWords];
    int target_index, index;
    from_state(to).get_state(target, target_index);
    for (long long n = 0; n <= limit; ++n) {
        if (engine.position() == target_index) {
            engine.get_state(words, index);
            if (std::memcmp(words, target, sizeof words) == 0) return n;
        }
        engine.below37();
    }
    return -1;
}

// The benchmark's draw-only loop: `count` draws, nothing else.  Returns the
// sum of the draws (so the loop is not optimised away), the state after and
// the loop's own time in nanoseconds.
py::tuple draw_only(const py::tuple& state, long long count, bool avx2) {
    Mt19937 engine = from_state(state, avx2);
    const auto start = std::chrono::steady_clock::now();
    long long sum = 0;
    for (long long i = 0; i < count; ++i) sum += engine.below37();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    return py::make_tuple(sum, to_state(engine), ns);
}

// Throws the C++ exception named `kind`, as a module's code might.
void throw_exception(const std::string& kind) {
    if (kind == "python") {
        PyErr_SetString(PyExc_KeyError, "set by the interpreter");
        throw py::error_already_set();
    }
    if (kind == "value_error") throw py::value_error("pybind11 value error");
    if (kind == "index_error") throw py::index_error("pybind11 index error");
    if (kind == "bad_alloc") throw std::bad_alloc();
    if (kind == "runtime_error") throw std::runtime_error("plain C++ error");
    if (kind == "other") throw kind.size();
    throw std::invalid_argument("unknown kind " + kind);
}

// The Python error a module function gives for the exception `kind`.
void function_raising(const std::string& kind) {
    PyObject* result = orv::guarded([&]() -> py::object {
        throw_exception(kind);
        return py::none();
    });
    if (!result) throw py::error_already_set();
    Py_DECREF(result);
}

// The Python error a module body gives for the exception `kind`, through the
// process state's exec step on a fresh module (the body fails, so it can run
// again at the next call).
std::string body_kind;
void body_raising(const std::string& kind) {
    body_kind = kind;
    py::object module = py::module_::import("types").attr("ModuleType")("probe");
    if (orv::process().exec(module.ptr(), [](PyObject*) { throw_exception(body_kind); }) < 0)
        throw py::error_already_set();
}

// `with manager: <the exception kind>` through the shared with-block code,
// which both modules' with blocks use; false when __exit__ suppressed the
// error.
bool with_raising(const py::object& manager, const std::string& kind) {
    py::handle cls = py::type::handle_of(manager);
    py::object exit = cls.attr("__exit__");
    cls.attr("__enter__")(manager);
    return orv::with_exit(exit, manager, [&] { throw_exception(kind); });
}

}  // namespace

PYBIND11_MODULE(orv_test_native, m) {
    m.def("round2", &orv::strategy::estimates::round2);
    m.def("round2_all", &round2_all);
    m.def("avx2_supported", &orv::strategy::estimates::avx2::supported);
    m.def("draws", &draws, py::arg("state"), py::arg("count"), py::arg("avx2") = false);
    m.def("words", &words, py::arg("state"), py::arg("count"), py::arg("avx2") = false);
    m.def("std_words", &std_words);
    m.def("draws_between", &draws_between);
    m.def("draw_only", &draw_only, py::arg("state"), py::arg("count"), py::arg("avx2") = false);
    m.def("function_raising", &function_raising);
    m.def("body_raising", &body_raising);
    m.def("with_raising", &with_raising);
}
