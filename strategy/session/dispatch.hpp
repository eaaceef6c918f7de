// The dispatch of a session to its play loop: first on the variant name
// number[3], then, for the variants that have modes, on number[2].  Only the
// entry point includes it.
#pragma once

#include "strategy/variants/variant_loops.hpp"

#include "strategy/core/pyops.hpp"
#include "strategy/core/values.hpp"
#include "strategy/table/number_sets.hpp"

namespace orv::strategy {
namespace {

struct VariantRow {
    const char* names[2];     // the row's variant names (the second may be null)
    bool fixed_sets;          // winning_numbers = numbers_1A for names[0], numbers_1B for names[1]
    bool reads_mode;
    const Loop* agressive;    // mode "Agressive", or the loop when the mode is not read
    const Loop* conservative; // mode "Conservative"
};

// Rows in the order they are tested.  A variant with a mode other than
// "Agressive" or "Conservative" has no loop: its session goes straight to the
// session end.
const VariantRow kVariants[] = {
    {{"Orv Tandrel Pim 1A", "Orv Tandrel Pim 1B"}, true, true, &agressive_1ab, &conservative_1ab},
    {{"Orv Tandrel Pim F.T.W.", nullptr}, false, true, &ftw_agressive, &ftw_conservative},
    {{"Orv Dacro Tandrel Pim 1A", "Orv Dacro Tandrel Pim 1B"}, true, false, &dacro_1ab, nullptr},
    {{"Orv Dacro Tandrel Pim F.T.W.", nullptr}, false, false, &dacro_ftw, nullptr},
};

// Index of the row's name that number[3] equals, or -1.
int matching_name(const Session& s, const VariantRow& row) {
    for (int i = 0; i < 2 && row.names[i]; ++i)
        if (values::equals(s.setting(3), row.names[i])) return i;
    return -1;
}

}  // namespace

// The dispatch on number[3] (the variant) and then number[2] (the mode):
// binds winning_numbers for the fixed-set variants, prints the conservative
// line once for the Conservative loops, and gives the loop to play, or null
// when the session goes straight to its end.
inline const Loop* dispatch(Session& s) {
    for (const VariantRow& row : kVariants) {
        int name = matching_name(s, row);
        if (name < 0) continue;
        if (row.fixed_sets) s.winning_numbers = number_list(name == 0 ? numbers_1A : numbers_1B);
        if (!row.reads_mode) return row.agressive;
        if (values::equals(s.setting(2), "Agressive")) return row.agressive;
        if (values::equals(s.setting(2), "Conservative")) {
            print_line("You are in conservative mode");
            return row.conservative;
        }
        return nullptr;
    }
    return nullptr;
}

}  // namespace orv::strategy
