// A count of the moments at which interpreter code may run while the
// estimates work: a generic session, a hand-over of the generator's state
// (its getstate/setstate allocate, and a collection may run finalizers), a
// check for signals, a call of whatever is bound in place of the simulator,
// a print.  Between two such moments no Python code runs, so nothing can
// rebind a name of the module's namespace: a name looked up since the last
// moment is still bound to what was found.  The interpreter's lock keeps
// other threads out in between.
#pragma once

namespace orv::strategy::estimates {

namespace detail {
inline unsigned long long interpreter_runs = 0;  // a plain counter: no interpreter object
}

// Called right before interpreter code may run.
inline void interpreter_may_run() { ++detail::interpreter_runs; }

// Changes whenever interpreter_may_run() was called.
inline unsigned long long interpreter_runs() { return detail::interpreter_runs; }

}  // namespace orv::strategy::estimates
