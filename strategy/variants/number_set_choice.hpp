// The F.T.W. loops' number set: chosen once from the table's latest results,
// then changed over to the other set after a loss on the outer column that the
// current set leaves uncovered.
#pragma once

#include "strategy/state/state.hpp"

namespace orv::strategy {

// While no set is chosen (`session` false): asks the host for the latest
// results, latest first, at most 13; the first in column 1 of rows 2 to 11
// chooses numbers_1A, the first in column 3 numbers_1B.  Every result read is
// stored in `result`.
void number_set_scan(Session& s);

// After a settled spin of an "Orv Tandrel Pim F.T.W." loop: a result outside
// the no-switch results (0, 1, 2, 3, 34, 35, 36) and not covered swaps the set
// and sets `exchange`; any other result clears `exchange`.
void number_set_switch(Session& s);

// numbers_1A becomes a new numbers_1B list and numbers_1B a new numbers_1A
// list; any other content stays.
void number_set_swap(Session& s);

}  // namespace orv::strategy
