// /v1/me…: the signed-in user's profile, photo, settings and calendar feed; and the pictures' own address.

#include "account_input.hpp"
#include "account_store.hpp"
#include "accounts.hpp"
#include "api_error.hpp"
#include "picture_type.hpp"
#include "tokens.hpp"

#include <utility>

namespace vantle::server {

namespace {

using boost::asio::awaitable;

// The user behind a valid token can be gone (the account was deleted meanwhile): that is a signed-out caller.
Response user_or_signed_out(const std::optional<UserRecord>& user) {
    if (!user) {
        return to_response(api_error::unauthorized());
    }
    return Response::json(user_json(*user));
}

// Joins the parts as they are, so public_url has to come without a slash at its end; token "abc"
// gives a path of /v1/calendar/abc.ics.
std::string feed_url(const Accounts& acc, const std::string& token) {
    return acc.config().public_url + "/v1/calendar/" + token + ".ics";
}

// Ids of pictures are the UUIDs the server made; anything else cannot name one.
bool is_uuid_text(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23. Digits must be
        // lower case, so an id in capitals is refused.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// The database callback captures locals by reference. That holds because they live in the
// coroutine's frame, which stays until the awaited work is done; do not start such work without
// awaiting it.
awaitable<Response> get_me(Accounts& acc, Request& req) {
    const std::string user_id = req.user_id.value_or("");
    co_return user_or_signed_out(co_await acc.db().run([&](Connection& c) { return find_user(c, user_id); }));
}

awaitable<Response> patch_me(Accounts& acc, Request& req) {
    const std::string user_id = req.user_id.value_or("");
    // The trimmed name is both what is checked and what is stored.
    const std::string name = trim_text(string_field(req.json, "name"));
    if (auto problem = name_problem(name)) {
        co_return to_response(api_error::validation(*problem, {{"name", *problem}}));
    }
    const std::int64_t now = acc.now();
    // The record is read back after the update, so the answer shows what is stored, and a missing
    // user becomes a signed-out answer.
    co_return user_or_signed_out(co_await acc.db().run([&](Connection& c) {
        set_user_name(c, user_id, name, now);
        return find_user(c, user_id);
    }));
}

awaitable<Response> put_avatar(Accounts& acc, Request& req) {
    // The type comes from the picture's own bytes, not from what the client says it is, and it is
    // stored for get_image to serve later.
    const auto type = picture_type(req.body);
    if (!type) {
        co_return to_response(api_error::unsupported_media_type("Use a PNG, JPEG, GIF or WebP picture."));
    }
    const std::string user_id = req.user_id.value_or("");
    const std::int64_t now = acc.now();
    Blob bytes{std::vector<std::uint8_t>(req.body.begin(), req.body.end())};
    const std::string content_type(*type);
    co_return user_or_signed_out(co_await acc.db().run([&](Connection& c) {
        // Storing the picture and pointing the user at it happen in one transaction, so a failure
        // between the two leaves no picture without an owner's profile using it. The return type
        // is spelled out because the lambda returns both nullopt and a record.
        return c.with_transaction([&](Connection& tx) -> std::optional<UserRecord> {
            // Checked first, so no picture is stored for an account that is gone.
            if (!find_user(tx, user_id)) {
                return std::nullopt;
            }
            // The bytes are given away here, so this callback can serve for one run only. The new
            // id is needed by the next call, which fixes the order.
            const std::string image_id = store_image(tx, user_id, content_type, std::move(bytes), now);
            replace_avatar(tx, user_id, image_id, now);
            return find_user(tx, user_id);
        });
    }));
}

awaitable<Response> delete_avatar(Accounts& acc, Request& req) {
    const std::string user_id = req.user_id.value_or("");
    const std::int64_t now = acc.now();
    co_return user_or_signed_out(co_await acc.db().run([&](Connection& c) {
        return c.with_transaction([&](Connection& tx) {
            // No image id means no picture; the user is read in the same transaction, so the
            // answer already shows the change.
            replace_avatar(tx, user_id, std::nullopt, now);
            return find_user(tx, user_id);
        });
    }));
}

awaitable<Response> get_image(Accounts& acc, Request& req) {
    const std::string id = req.param("id");
    // A malformed id gets the same answer as an unknown one, without a trip to the database.
    if (!is_uuid_text(id)) {
        co_return to_response(api_error::not_found());
    }
    const auto image = co_await acc.db().run([&](Connection& c) { return load_image(c, id); });
    if (!image) {
        co_return to_response(api_error::not_found());
    }
    auto response = Response::bytes(std::string(image->bytes.bytes.begin(), image->bytes.bytes.end()),
                                    image->content_type);
    // An id is never reused for other bytes, so a copy may be kept for good; only by this browser, as the
    // address is all the protection a picture has.
    response.headers.set("Cache-Control", "private, max-age=31536000, immutable");
    // Keeps browsers from guessing a type other than the stored one.
    response.headers.set("X-Content-Type-Options", "nosniff");
    co_return response;
}

awaitable<Response> get_settings(Accounts& acc, Request& req) {
    const std::string user_id = req.user_id.value_or("");
    co_return Response::json(co_await acc.db().run([&](Connection& c) { return load_settings(c, user_id); }));
}

awaitable<Response> put_settings(Accounts& acc, Request& req) {
    // Valid JSON can also be a list, a number or null; only an object is saved.
    if (!req.json.is_object()) {
        co_return to_response(api_error::bad_request("Settings must be a JSON object."));
    }
    const std::string user_id = req.user_id.value_or("");
    const std::int64_t now = acc.now();
    // Saved before the event goes out, so a device that re-reads at once finds the new settings;
    // if saving throws, no event is sent.
    co_await acc.db().run([&](Connection& c) { save_settings(c, user_id, req.json, now); });
    // The user's other devices re-read their settings; the device that saved them knows its origin.
    ChangeEvent event;
    event.type = "settings";
    event.origin = req.instance;
    event.actor_id = user_id;
    acc.events().publish(user_id, event);
    co_return Response::json(req.json);
}

awaitable<Response> get_calendar(Accounts& acc, Request& req) {
    const std::string user_id = req.user_id.value_or("");
    // Only looks the token up: without one the url is null, and no feed is created by asking.
    const auto token = co_await acc.db().run([&](Connection& c) { return calendar_token(c, user_id); });
    co_return Response::json(
        {{"url", token ? nlohmann::json(feed_url(acc, *token)) : nlohmann::json(nullptr)}});
}

awaitable<Response> reset_calendar(Accounts& acc, Request& req) {
    const std::string user_id = req.user_id.value_or("");
    // The same token is stored and put into the answer, so the caller gets the new address without
    // a second read.
    const std::string token = new_token();
    const std::int64_t now = acc.now();
    co_await acc.db().run([&](Connection& c) { set_calendar_token(c, user_id, token, now); });
    co_return Response::json({{"url", feed_url(acc, token)}});
}

awaitable<Response> disable_calendar(Accounts& acc, Request& req) {
    const std::string user_id = req.user_id.value_or("");
    // The result of the drop is not looked at, so the answer is the same whether or not there was
    // a feed.
    co_await acc.db().run([&](Connection& c) { drop_calendar_token(c, user_id); });
    co_return Response::no_content();
}

} // namespace

std::vector<Route> me_routes(const std::shared_ptr<Accounts>& accounts) {
    // Each handler holds a share of the accounts, while the coroutine gets plain references: the
    // handler and the request must both outlive the coroutine it returns.
    const auto bind = [accounts](awaitable<Response> (*fn)(Accounts&, Request&)) -> Handler {
        return [accounts, fn](Request& req) { return fn(*accounts, req); };
    };
    // The auth and body kinds must match what a handler reads. Those using user_id fall back to an
    // empty id, so they belong behind Auth::Required; patch_me and put_settings read req.json,
    // put_avatar the raw body.
    std::vector<Route> routes = {
        route(Method::Get, "/v1/me", Auth::Required, Body::None, bind(get_me)),
        route(Method::Patch, "/v1/me", Auth::Required, Body::Json, bind(patch_me)),
        route(Method::Put, "/v1/me/avatar", Auth::Required, Body::Binary, bind(put_avatar)),
        route(Method::Delete, "/v1/me/avatar", Auth::Required, Body::None, bind(delete_avatar)),
        route(Method::Get, "/v1/me/settings", Auth::Required, Body::None, bind(get_settings)),
        route(Method::Put, "/v1/me/settings", Auth::Required, Body::Json, bind(put_settings)),
        route(Method::Get, "/v1/me/calendar", Auth::Required, Body::None, bind(get_calendar)),
        route(Method::Post, "/v1/me/calendar", Auth::Required, Body::None, bind(reset_calendar)),
        route(Method::Delete, "/v1/me/calendar", Auth::Required, Body::None, bind(disable_calendar)),
    };
    // Pictures are shown by address (an <img>, a Markdown picture), which sends no Authorization header;
    // the random id is what keeps them private.
    routes.push_back(route(Method::Get, "/v1/images/{id}", Auth::None, Body::None, bind(get_image)));
    return routes;
}

} // namespace vantle::server
