// Start-up of a live session: settings, screen, money values, table maxima,
// ladder state, the light-table wait and the live window.
#include "strategy/core/pyops.hpp"
#include "strategy/host/host.hpp"
#include "strategy/session/session.hpp"
#include "strategy/core/values.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

// Item i of a fresh process_pause_mins(data): every item needed is asked for
// with a call of its own.
object pause_item(const Session& s, handle data, long i) {
    return values::item(host::process_pause_mins(s, data), i);
}

// False, " ", "", None and "0" (tested in this order) mean no pauses.
bool means_no_pause(handle pause) {
    return eq(pause, Py_False) || values::equals(pause, " ") || values::equals(pause, "") ||
           eq(pause, Py_None) || values::equals(pause, "0");
}

bool is_dacro(handle option) {
    return values::equals(option, "Orv Dacro Tandrel Pim 1A") ||
           values::equals(option, "Orv Dacro Tandrel Pim 1B") ||
           values::equals(option, "Orv Dacro Tandrel Pim F.T.W.");
}

}  // namespace

void settings_acquisition(Session& s) {
    object user_data_path =
        host::path_join(s, [&] { return host::getenv(s, "APPDATA"); }, "Quintaro_Roulette");
    host::make_folders(s, user_data_path);
    object file_path = host::path_join(s, user_data_path, "form_data.txt");

    object data = host::read_data_from_file(s, file_path);
    // Emptied once, right after the first read, whatever it found: the next
    // session waits until the host writes the file again.
    host::open_file(file_path, "w").attr("close")();
    while (eq(data, Py_None)) data = host::read_data_from_file(s, file_path);

    object pause = pause_item(s, data, 0);
    pause = means_no_pause(pause) ? integer(0) : to_int(pause_item(s, data, 0));
    object option = pause_item(s, data, 3);
    object mode = pause_item(s, data, 2);
    object pause_time = ne(pause, integer(0)) ? to_int(pause_item(s, data, 1)) : integer(0);
    if (is_dacro(option)) mode = values::text("Agressive");

    py::list settings;
    settings.append(pause);
    settings.append(pause_time);
    settings.append(mode);
    settings.append(option);
    s.number = std::move(settings);
}

void light_table_wait(Session& s) {
    while (host::is_light(s)) {
        if (!s.mute_called) {
            host::mute(s);
            s.mute_called = true;
        }
        if (!s.message_told) {
            host::speak_message(s);
            host::sleep(s, integer(7));
            host::speak_message(s);
            s.message_told = true;
        }
    }
}

void start_up(Session& s) {
    s.start = host::clock(s);  // 1
    if (eq(s.number, integer(0))) settings_acquisition(s);  // 2

    auto [width, height] = values::unpack2(host::screen_size(s));  // 3
    s.screen_width = std::move(width);
    s.screen_height = std::move(height);

    s.initial_balance = round2(s.initial_balance);  // 4
    s.balance = round2(s.initial_balance);
    s.max_loss = round2(s.max_loss);
    s.bet_amount = round2(mul(integer(20), s.base_unit));
    s.goal = round2(s.goal);

    s.spin = 1;  // 5 (spins and balances start empty)

    object maxima = host::max_bets(s);  // 6
    s.max_straight_up = values::item(maxima, 0);
    s.max_corner = values::item(maxima, 3);

    // 7: the ladder state keeps its start values; these are the money ones.
    s.last_balance = round2(s.initial_balance);
    s.bet_amount_cumul = integer(0);

    light_table_wait(s);  // 8

    if (s.live_stats()) {  // 9
        live_graph::open(s);
        py::list first_spin, first_balance;
        first_spin.append(integer(0));
        first_balance.append(s.initial_balance);
        live_graph::update(s, [&] { return s.setting(3); }, first_spin, first_balance, integer(0));
    }
}

}  // namespace orv::strategy
