// The host's repeat of the previous spin's whole stake, and its double.
#include "strategy/placement/placement.hpp"
#include "strategy/host/host.hpp"
#include "strategy/core/values.hpp"

namespace orv::strategy {

void repeat_stake(Session& s, RepeatForm form) {
    host::click_at_repeat(s);
    if (form == RepeatForm::Paced) host::sleep(s, 0.1);
}

void double_button_wait(Session& s) {
    host::sleep(s, [&] { return pyops::real(values::equals(s.casino, "Stake_us") ? 0.5 : 0.2); });
}

void repeat_and_double(Session& s) {
    host::click_at_repeat(s);
    double_button_wait(s);
    host::click_at_double(s);
}

}  // namespace orv::strategy
