// The end of every session, however its loop ended.
#include "strategy/core/pyops.hpp"
#include "strategy/cycle/cycle.hpp"
#include "strategy/host/host.hpp"
#include "strategy/session/session.hpp"
#include "strategy/core/values.hpp"

namespace orv::strategy {
namespace {

using namespace pyops;

// The first matching rule: "Won", "Lost", "Tied", else "Table Limit".
const char* session_result(const Session& s) {
    // The order of the tests decides the result. Starting from 100 with a goal of 20, a balance of
    // 120 is Won whatever the bet; 105 with a bet of 10 is Lost, since 95 is below the start; 115
    // with that bet falls through to Table Limit.
    if (ge(s.balance, add(s.initial_balance, s.goal))) return "Won";
    if (lt(sub(s.balance, s.bet_amount), s.initial_balance) && ne(s.balance, s.initial_balance))
        return "Lost";
    if (eq(s.balance, s.initial_balance)) return "Tied";
    return "Table Limit";
}

// The sender address of the report: ORV_SENDER_ADDRESS, read now.
object sender_address(const Session& s) {
    return host::getenv(s, "ORV_SENDER_ADDRESS", "reports@localhost");
}

}  // namespace

void session_end(Session& s) {
    // Both lists grow by one entry together, before they are saved below, so the saved lists
    // include the final balance.
    s.spins.append(integer(s.spin - 1));
    s.balances.append(s.balance);
    graph_refresh(s);

    s.result = values::text(session_result(s));

    object end = host::clock(s);
    object total_time = host::format_time(s, [&] { return to_int(sub(end, s.start)); });
    object formatted_date = host::today_text(s);

    host::save_balance(s, s.spins);
    host::save_balance(s, s.balances);

    object variant = s.setting(3);
    py::list session_record;
    // The handles own nothing; the locals keep the date, variant and total time alive until the
    // list takes its own references.
    for (handle field : {handle(formatted_date), handle(s.casino), handle(variant),
                         handle(s.base_unit), handle(s.initial_balance), handle(s.goal),
                         handle(s.balance), handle(s.result), handle(total_time)})
        session_record.append(field);
    host::save_data(s, session_record);

    // The records are saved by now, so an exception while sending loses only the report and the
    // live window's run.
    host::send_email(s, s.result, total_time, [&] { return sender_address(s); });

    if (s.live_stats()) live_graph::run(s);
}

}  // namespace orv::strategy
