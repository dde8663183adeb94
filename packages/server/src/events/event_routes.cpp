#include "event_routes.hpp"

#include "database.hpp"
#include "event_store.hpp"
#include "moments.hpp"
#include "sse.hpp"
#include "tokens.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantle::server::events {

namespace {

using Clock = std::chrono::system_clock;
using std::chrono::milliseconds;

// What the stream reads before it sends anything.
struct Opening {
    HistoryBounds bounds;
    std::vector<StoredEvent> replay;
    std::optional<Clock::time_point> expires_at;
};

std::string expired_frame(std::string_view reason) {
    return sse::named("expired", nlohmann::ordered_json{{"reason", reason}}.dump());
}

// GCC 12 inlines the destruction of asio's coroutine frame (allocated and freed by the frame's own
// operators) into this coroutine and then reports the pair as mismatched: a false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
boost::asio::awaitable<void> stream_events(LiveEvents& live, Request& req, EventStream& out) {
    // The router starts no stream without a signed-in user.
    const std::string user_id = req.user_id.value_or("");
    std::optional<Cursor> since;
    if (auto text = req.query_value("since")) {
        since = parse_cursor(*text);
        if (!since) {
            // The headers are gone already; a full sync is the safe answer to a cursor we cannot read.
            co_await out.write(expired_frame("bad_cursor"));
            co_return;
        }
    }
    const std::string token(req.query_value("token").value_or(""));

    // Subscribe before reading the history, so nothing committed in between is missed; what both paths
    // bring is sent once (the replay gate).
    auto subscription = live.hub().subscribe(user_id, out.signaller());
    Opening opening = co_await live.db().run([&](Connection& conn) {
        Opening o;
        if (since) {
            o.replay = events_after(conn, user_id, *since);
        }
        // Read after the rows: a prune in between can only make the check below stricter, never let a gap by.
        o.bounds = history_bounds(conn);
        o.expires_at = access_token_expiry(conn, token);
        return o;
    });
    if (!opening.expires_at || *opening.expires_at <= Clock::now()) {
        co_await out.write(expired_frame("token"));
        co_return;
    }
    if (since && check_resume(*since, opening.bounds) == Resume::Expired) {
        co_await out.write(expired_frame("history"));
        co_return;
    }

    nlohmann::ordered_json ready = {{"poll", 0}, {"cursor", opening.bounds.latest}};
    std::string first = sse::named("ready", ready.dump());
    ReplayGate gate;
    for (const auto& e : opening.replay) {
        first += sse::message(e.cursor, e.body);
        gate.replayed(e.cursor);
    }
    const bool started = co_await out.write(first);
    if (!started) {
        co_return;
    }

    const Clock::time_point expires_at = *opening.expires_at;
    const milliseconds heartbeat = live.settings().heartbeat;
    for (;;) {
        auto pending = subscription->mailbox().take();
        if (pending.overflowed) {
            co_await out.write(expired_frame("behind"));
            co_return;
        }
        std::string batch;
        for (const auto& d : pending.deliveries) {
            if (gate.admits(d.cursor)) {
                batch += sse::message(d.cursor, *d.body);
            }
        }
        if (!batch.empty()) {
            const bool sent = co_await out.write(batch);
            if (!sent) {
                co_return;
            }
        }
        const auto now = Clock::now();
        if (now >= expires_at) {
            // The client refreshes its token and comes back at once.
            co_await out.write(expired_frame("token"));
            co_return;
        }
        const auto until_expiry = std::chrono::ceil<milliseconds>(expires_at - now);
        const auto wake = co_await out.wait(std::min(heartbeat, until_expiry));
        if (wake == EventStream::Wake::Closing) {
            co_return;
        }
        if (wake == EventStream::Wake::TimedOut && Clock::now() < expires_at) {
            const bool sent = co_await out.write(sse::comment("ping"));
            if (!sent) {
                co_return;
            }
        }
    }
}
#pragma GCC diagnostic pop

} // namespace

std::optional<Clock::time_point> access_token_expiry(Connection& conn, std::string_view token) {
    const std::string hash = token_hash(token);
    const auto row =
        conn.query_one("SELECT a.expires_at FROM access_tokens a JOIN sign_ins s ON s.id = a.sign_in_id "
                       "WHERE a.token_hash = $1 AND s.revoked_at IS NULL",
                       {hash});
    if (!row) {
        return std::nullopt;
    }
    return from_millis(row->int64(0));
}

std::vector<Route> event_routes(LiveEvents& live) {
    Route route;
    route.method = Method::Get;
    route.pattern = "/v1/events";
    route.auth = Auth::Required;
    route.stream = [&live](Request& req, EventStream& out) { return stream_events(live, req, out); };
    return {std::move(route)};
}

} // namespace vantle::server::events
