/*
 * Decides whether the module's draw is still the standard one and, if so, moves the generator's
 * state between the Python object and a native engine. take() first has standard_generator() check
 * each link from the global `random` down to the C methods, then read_state() copies the words and
 * the position into engine_. From then on the Python generator lags behind the engine, so
 * release() must run write_state() before anything else draws from it. Objects found on the way
 * are remembered in draw_cache(), which shortens later checks.
 */
#include "strategy/estimates/standard_draws.hpp"

#include "strategy/estimates/draws_setting.hpp"
#include "strategy/estimates/interpreter_runs.hpp"

#include <cstring>

namespace orv::strategy::estimates {
namespace {

// The random modules whose choice() this reproduces: getrandbits(6) with
// rejection, as Random.choice and Random._randbelow_with_getrandbits do it
// in Python 3.11 and 3.12.  Other versions draw through the interpreter.
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030D0000
constexpr bool kKnownRandomModule = true;
#else
constexpr bool kKnownRandomModule = false;
#endif

// The C type's getstate() gives one flat tuple: the state words, then the position among them as
// the last item.
constexpr Py_ssize_t kStateItems = Mt19937::kWords + 1;

const Name kChoice{"choice"};
const Name kInst{"_inst"};
const Name kRandom{"Random"};
const Name kRandbelow{"_randbelow"};
const Name kGetrandbits{"getrandbits"};
const Name kGetstate{"getstate"};
const Name kSetstate{"setstate"};
const Name kLen{"len"};
const Name kCoQualname{"co_qualname"};

// A missing key leaves no Python error set, so callers can take null as "not the standard draw"
// and return at once. A look-up that itself fails is thrown instead.
PyObject* item(PyObject* dict, const Name& key) {
    PyObject* value = PyDict_GetItemWithError(dict, key.get());
    if (!value && PyErr_Occurred()) throw py::error_already_set();
    return value;  // borrowed, or null when missing
}

// A method of the C type `owner` itself, as its type defines it.
bool is_own_method(PyObject* descriptor, PyTypeObject* owner, const char* name) {
    if (!descriptor || !Py_IS_TYPE(descriptor, &PyMethodDescr_Type)) return false;
    auto* method = reinterpret_cast<PyMethodDescrObject*>(descriptor);
    // The owner rules out a descriptor taken from another type, and the C name rules out a
    // different method of the same type stored under this key.
    return PyDescr_TYPE(method) == owner && std::strcmp(method->d_method->ml_name, name) == 0;
}

// A function of the random module's own source, as the module defines it:
// a plain function of that module's globals, its code named `qualname`, no
// defaults and no closure.
bool is_random_function(PyObject* f, PyObject* random_globals, const char* qualname, KnownFunction& known) {
    if (!f || !Py_IS_TYPE(f, &PyFunction_Type)) return false;
    if (PyFunction_GET_GLOBALS(f) != random_globals) return false;
    if (PyFunction_GET_DEFAULTS(f) || PyFunction_GET_KW_DEFAULTS(f) || PyFunction_GET_CLOSURE(f)) return false;
    PyObject* code = PyFunction_GET_CODE(f);
    // The remembered pair holds its own references, so neither address can have been reused and
    // identity is enough to skip the name check. The code is compared as well because a function's
    // __code__ can be reassigned.
    if (f == known.function && code == known.code) return true;
    if (!Py_IS_TYPE(code, &PyCode_Type)) return false;
    py::object name = steal_or_throw(PyObject_GetAttr(code, kCoQualname.get()));
    if (!PyUnicode_Check(name.ptr()) || PyUnicode_CompareWithASCIIString(name.ptr(), qualname) != 0) return false;
    // References to the new pair are taken before the old ones are dropped, since f may be the
    // remembered function with only its code replaced.
    Py_INCREF(f);
    Py_INCREF(code);
    Py_XDECREF(known.function);
    Py_XDECREF(known.code);
    known = {f, code};
    return true;
}

}  // namespace

PyObject* standard_generator(PyObject* module) {
    if (!kKnownRandomModule) return nullptr;
    if (kept().range != reinterpret_cast<PyObject*>(&PyRange_Type)) return nullptr;

    PyObject* random = item(PyModule_GetDict(module), names::random);
    if (!random || random != body().random || !Py_IS_TYPE(random, &PyModule_Type)) return nullptr;
    PyObject* random_globals = PyModule_GetDict(random);

    PyObject* choice = item(random_globals, kChoice);
    PyObject* generator = item(random_globals, kInst);
    if (!choice || !generator || !Py_IS_TYPE(choice, &PyMethod_Type)) return nullptr;
    // A choice bound to another instance would draw from a state other than the one copied here.
    if (PyMethod_GET_SELF(choice) != generator) return nullptr;

    // The instance's type: the module's Random, straight on the C generator,
    // with the interpreter's own attribute lookup.
    PyTypeObject* type = Py_TYPE(generator);
    if (reinterpret_cast<PyObject*>(type) != item(random_globals, kRandom)) return nullptr;
    // A class that defines __getattribute__ or __getattr__ gets another slot function here, and
    // self._randbelow could then give something the dict checks below do not see.
    if (type->tp_getattro != PyObject_GenericGetAttr) return nullptr;
    PyObject* mro = type->tp_mro;
    // Exactly three entries, the type, its C base and object, leave no room for a mix-in class
    // that supplies one of the methods.
    if (!mro || !PyTuple_CheckExact(mro) || PyTuple_GET_SIZE(mro) != 3) return nullptr;
    PyTypeObject* base = type->tp_base;
    if (!base || PyTuple_GET_ITEM(mro, 1) != reinterpret_cast<PyObject*>(base) ||
        PyTuple_GET_ITEM(mro, 2) != reinterpret_cast<PyObject*>(&PyBaseObject_Type) ||
        std::strcmp(base->tp_name, "_random.Random") != 0 || !base->tp_dict || !type->tp_dict)
        return nullptr;

    // choice -> self._randbelow -> self.getrandbits, each the module's own.
    if (!is_random_function(PyMethod_GET_FUNCTION(choice), random_globals, "Random.choice", draw_cache().choice))
        return nullptr;
    // The attribute is _randbelow, but the random module binds it to a function defined under a
    // longer name, so the qualified name differs from the key.
    if (!is_random_function(item(type->tp_dict, kRandbelow), random_globals,
                            "Random._randbelow_with_getrandbits", draw_cache().randbelow))
        return nullptr;
    // An entry in the Python subclass would hide the C type's getrandbits, so there must be none.
    if (item(type->tp_dict, kGetrandbits)) return nullptr;
    if (!is_own_method(item(base->tp_dict, kGetrandbits), base, "getrandbits") ||
        !is_own_method(item(base->tp_dict, kGetstate), base, "getstate") ||
        !is_own_method(item(base->tp_dict, kSetstate), base, "setstate"))
        return nullptr;
    // The instance's dict is made on its first request, an allocation where a
    // collection (and a finalizer) may run: once per instance.
    if (generator != draw_cache().dict_requested_of) {
        interpreter_may_run();
        draw_cache().dict_requested_of = generator;
    }
    py::object instance_dict = steal_or_throw(PyObject_GenericGetDict(generator, nullptr));
    // Plain functions and method descriptors yield to the instance's own dict, so an entry there
    // would replace the method checked on the type.
    if (item(instance_dict.ptr(), kRandbelow) || item(instance_dict.ptr(), kGetrandbits)) return nullptr;

    // choice() calls len(seq): the random module's globals, then its builtins.
    if (item(random_globals, kLen)) return nullptr;
    // A function keeps the builtins dict it was created with and resolves `len` there once its
    // globals lack the name, so that dict is the one to check.
    PyObject* builtins = reinterpret_cast<PyFunctionObject*>(PyMethod_GET_FUNCTION(choice))->func_builtins;
    if (!builtins || !PyDict_Check(builtins) || !is_builtins_function(item(builtins, kLen), "len")) return nullptr;
    return generator;
}

namespace {

// Taken from the C base because Random.getstate() and Random.setstate() wrap the words in a
// versioned tuple that also carries the pending gauss() value. The base methods deal only in the
// flat state and leave that value alone.
PyObject* state_method(PyObject* generator, const Name& name) {
    return item(Py_TYPE(generator)->tp_base->tp_dict, name);  // checked by standard_generator
}

// The engine is set only after every item has converted, so a failure part-way leaves it as it
// was.
void read_state(PyObject* generator, Mt19937& engine) {
    PyObject* args[] = {generator};
    py::object state = steal_or_throw(PyObject_Vectorcall(state_method(generator, kGetstate), args, 1, nullptr));
    if (!PyTuple_CheckExact(state.ptr()) || PyTuple_GET_SIZE(state.ptr()) != kStateItems) {
        PyErr_SetString(PyExc_SystemError, "random generator state of an unexpected form");
        throw py::error_already_set();
    }
    std::uint32_t words[Mt19937::kWords];
    for (int i = 0; i < Mt19937::kWords; ++i) {
        unsigned long word = PyLong_AsUnsignedLong(PyTuple_GET_ITEM(state.ptr(), i));
        // Where unsigned long has 32 bits, a word of 0xFFFFFFFF equals the error marker, so only a
        // pending Python error tells the two apart.
        if (word == static_cast<unsigned long>(-1) && PyErr_Occurred()) throw py::error_already_set();
        words[i] = static_cast<std::uint32_t>(word);
    }
    long index = PyLong_AsLong(PyTuple_GET_ITEM(state.ptr(), Mt19937::kWords));
    if (index == -1 && PyErr_Occurred()) throw py::error_already_set();
    // A position equal to kWords is valid: all the words are used up and the next draw refills
    // them.
    if (index < 0 || index > Mt19937::kWords) {
        PyErr_SetString(PyExc_SystemError, "random generator state of an unexpected form");
        throw py::error_already_set();
    }
    engine.set_state(words, static_cast<int>(index));
}

void write_state(PyObject* generator, const Mt19937& engine) {
    std::uint32_t words[Mt19937::kWords];
    int position;
    engine.get_state(words, position);
    py::object state = steal_or_throw(PyTuple_New(kStateItems));
    for (int i = 0; i < Mt19937::kWords; ++i) {
        PyObject* word = PyLong_FromUnsignedLong(words[i]);
        if (!word) throw py::error_already_set();
        // The tuple takes over the reference to each word. If a later allocation fails, releasing
        // the half-filled tuple frees the words stored so far and skips the null slots.
        PyTuple_SET_ITEM(state.ptr(), i, word);
    }
    PyObject* index = PyLong_FromLong(position);
    if (!index) throw py::error_already_set();
    PyTuple_SET_ITEM(state.ptr(), Mt19937::kWords, index);
    PyObject* args[] = {generator, state.ptr()};
    steal_or_throw(PyObject_Vectorcall(state_method(generator, kSetstate), args, 2, nullptr));
}

}  // namespace

bool is_builtins_function(PyObject* value, const char* name) {
    if (!value || !Py_IS_TYPE(value, &PyCFunction_Type)) return false;
    // Found once and kept in the module state: the look-up allocates (a weak
    // reference, on 3.11), so that a collection may run there.
    PyObject*& builtins = draw_cache().builtins_module;
    if (!builtins) {
        interpreter_may_run();
        PyObject* module = PyImport_AddModule("builtins");  // borrowed
        if (!module) throw py::error_already_set();
        builtins = Py_NewRef(module);
    }
    auto* function = reinterpret_cast<PyCFunctionObject*>(value);
    // A built-in function's self is its module, so a C function also called `name` but belonging
    // to another module fails here.
    return PyCFunction_GET_SELF(value) == builtins && std::strcmp(function->m_ml->ml_name, name) == 0;
}

NativeDraws::~NativeDraws() {
    if (!held_) return;
    PyObject *type, *value, *traceback;
    // Any pending error is set aside because the write-back calls into Python, which must not
    // start with an error set. A failure of the write-back is reported as unraisable, since it
    // cannot leave a destructor.
    PyErr_Fetch(&type, &value, &traceback);
    try {
        release();
    } catch (py::error_already_set& e) {
        e.restore();
        PyErr_WriteUnraisable(module_);
    } catch (...) {
        PyErr_WriteUnraisable(module_);
    }
    PyErr_Restore(type, value, traceback);
}

bool NativeDraws::take() {
    interpreter_may_run();
    PyObject* generator = standard_generator(module_);
    if (!generator) return false;
    engine_.use(refill_setting());
    generator_ = py::reinterpret_borrow<py::object>(generator);
    read_state(generator, engine_);
    // Set last: if the check or the read throws, nothing counts as held and the destructor writes
    // nothing back.
    held_ = true;
    return true;
}

void NativeDraws::release() {
    if (!held_) return;
    interpreter_may_run();
    // Cleared before the write, so that if write_state() throws, the destructor does not try a
    // second time.
    held_ = false;
    py::object generator = std::move(generator_);
    write_state(generator.ptr(), engine_);
}

}  // namespace orv::strategy::estimates
