// The four texts that an import puts into the host's front end, and the four
// host lines after which they go.
#pragma once

namespace orv::installer {

// Strategy entry of the strategy drop-down (index.html).
extern const char* const code1;
// Hidden variant container with the variant select (index.html).
extern const char* const code2;
// Call of the variant selector script (scripts.js).
extern const char* const code3;
// The variant selector script itself (scripts.js).
extern const char* const code4;

namespace anchors {
// The Velthorn option of the strategy drop-down, with the space after it.
extern const char* const strategy_option;
// The number input of the Morvessa Dial strategy's options.
extern const char* const centre_input;
// The host's call of the Quellin strategy's toggle function.
extern const char* const toggle_call;
// The line that empties the Morvessa Dial input.
extern const char* const input_reset;
}  // namespace anchors

}  // namespace orv::installer
