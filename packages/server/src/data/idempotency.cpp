/*
 * Ties a creation to its stored answer by writing both in one transaction, so a repeated key finds
 * the whole result or nothing. A route turns the header into a key here, then hands it with its
 * creating function to create_once, which looks for a kept answer before calling that function.
 * When two requests collide on the key, the loser's second attempt can read the row the winner
 * stored.
 */
#include "data/idempotency.hpp"

#include "api_error.hpp"
#include "data/now.hpp"

namespace vantle::server {
namespace {

constexpr std::int64_t kKeptMillis = 24LL * 60 * 60 * 1000;
constexpr std::size_t kMaxKeyLength = 200;

// An expired row is passed over here, not deleted; create_once removes it when it stores a new
// answer under the same key.
std::optional<Response> kept_answer(Connection& c, const std::string& owner, const std::string& key) {
    auto row = c.query_one("SELECT status, body FROM idempotency_keys WHERE owner_id = $1 AND key = $2 "
                           "AND created_at > $3",
                           {owner, key, now_millis() - kKeptMillis});
    if (!row) {
        return std::nullopt;
    }
    Response r;
    r.status = static_cast<int>(row->int64(0));
    r.body = row->text(1);
    return r;
}

} // namespace

std::optional<std::string> idempotency_key(const Request& req) {
    auto value = req.headers.get("Idempotency-Key");
    if (!value) {
        return std::nullopt;
    }
    // The range leaves out the space (0x20), control characters and bytes above 0x7e, whether char
    // is signed or not.
    bool printable = !value->empty() && value->size() <= kMaxKeyLength;
    for (char ch : *value) {
        printable = printable && ch >= 0x21 && ch <= 0x7e;
    }
    if (!printable) {
        throw ApiException(api_error::bad_request(
            "The Idempotency-Key header must be 1 to 200 printable characters without spaces."));
    }
    return std::string(*value);
}

Creation create_once(Connection& c, const std::string& owner, const std::optional<std::string>& key,
                     const std::function<Response(Connection&)>& create) {
    // Without a key the creation still gets its transaction, but nothing is kept, so sending it
    // again creates again.
    if (!key) {
        return {c.with_transaction([&](Connection& tx) { return create(tx); }), false};
    }
    auto attempt = [&]() {
        return c.with_transaction([&](Connection& tx) -> Creation {
            if (auto kept = kept_answer(tx, owner, *key)) {
                return {std::move(*kept), true};
            }
            Response r = create(tx);
            if (r.status >= 200 && r.status < 300) {
                // An expired answer under the same key gives way to this one.
                tx.exec("DELETE FROM idempotency_keys WHERE owner_id = $1 AND key = $2", {owner, *key});
                tx.exec("INSERT INTO idempotency_keys (owner_id, key, status, body, created_at) "
                        "VALUES ($1, $2, $3, $4, $5)",
                        {owner, *key, std::int64_t{r.status}, r.body, now_millis()});
            }
            return {std::move(r), false};
        });
    };
    try {
        return attempt();
    } catch (const DatabaseError& e) {
        // Two requests with the same key at once: the one that lost the race reads the winner's answer.
        if (e.kind() != DbErrorKind::Unique) {
            throw;
        }
        // This attempt stands outside the try, so a second failure reaches the caller. It may call
        // create again, which therefore has to tolerate running twice.
        return attempt();
    }
}

} // namespace vantle::server
