#pragma once

// Creations that a client may send twice (a retry after a lost answer, an offline queue sent again) carry an
// Idempotency-Key header: the first answer is kept for a day and a repeated key from the same person gets
// it back, with nothing created again.

#include "database.hpp"
#include "http.hpp"

#include <functional>
#include <optional>
#include <string>

namespace vantle::server {

struct Creation {
    Response response;
    bool replayed = false; // the answer of an earlier request with the same key
};

// The request's key: nothing without the header; 400 for a key that is empty, longer than 200 characters or
// not printable ASCII.
std::optional<std::string> idempotency_key(const Request& req);

// Runs create in one transaction with the keeping of its answer. Only successful answers are kept: a refused
// request created nothing, and sending it again is refused again.
Creation create_once(Connection& c, const std::string& owner, const std::optional<std::string>& key,
                     const std::function<Response(Connection&)>& create);

} // namespace vantle::server
