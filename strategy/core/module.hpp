// What every function of the strategy module shares: the builtins the body
// kept, the module's namespace (globals looked up at each use), and the
// objects the body created that the estimates compare against.
#pragma once

#include "common/module.hpp"

namespace orv::strategy {

// The builtins looked up once by the module body and used for the life of
// the module, whatever the builtins module holds later.
struct KeptBuiltins {
    PyObject* round = nullptr;
    PyObject* open = nullptr;
    PyObject* min = nullptr;
    PyObject* range = nullptr;
    PyObject* max = nullptr;
};
const KeptBuiltins& kept();

// Objects of the module body, kept for identity tests.
struct BodyObjects {
    PyObject* module = nullptr;     // the module itself
    PyObject* random = nullptr;     // the standard random module bound at import
    PyObject* simulator = nullptr;  // the function object bound as Orv_Tandrel_Pim_Simulator
    PyObject* percentage = nullptr; // the function object bound as Orv_Tandrel_Pim_Percentage
};
const BodyObjects& body();

// Global names of the module, as its functions look them up.
namespace names {
inline const Name Rovanta{"Rovanta"};
inline const Name time{"time"};
inline const Name datetime{"datetime"};
inline const Name os{"os"};
inline const Name json{"json"};
inline const Name random{"random"};
inline const Name pyautogui{"pyautogui"};
inline const Name math{"math"};
inline const Name Live_Graph{"Live_Graph"};
inline const Name read_data_from_file{"read_data_from_file"};
inline const Name process_pause_mins{"process_pause_mins"};
inline const Name nearest_multiple_of_4{"nearest_multiple_of_4"};
inline const Name nearest_multiple_of_5{"nearest_multiple_of_5"};
inline const Name Orv_Tandrel_Pim_Simulator{"Orv_Tandrel_Pim_Simulator"};
inline const Name Orv_Tandrel_Pim_Percentage{"Orv_Tandrel_Pim_Percentage"};
}  // namespace names

// The module body (the exec step), run at most once per process.
void run_body(PyObject* module);

}  // namespace orv::strategy
