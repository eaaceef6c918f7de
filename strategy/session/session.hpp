// The stages of one live session around its play loop.
#pragma once

#include "strategy/state/state.hpp"

namespace orv::strategy {

// Everything before the first spin, in order: the clock, settings_acquisition
// when number == 0, the screen size, the money values, the table maxima, the
// ladder state, light_table_wait and, with liveStats, the live window.
void start_up(Session& s);

// number = [pause, pause minutes, mode, variant] from the host's settings file.
void settings_acquisition(Session& s);

// While the table is light: one mute, the two spoken messages 7 s apart,
// then polling only.
void light_table_wait(Session& s);

// The last graph point, the result label, the records and the report to the
// host, and the live window's run.
void session_end(Session& s);

}  // namespace orv::strategy
