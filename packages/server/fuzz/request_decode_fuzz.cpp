// Request decoding as the server does it for each request: target split, path segments, query, the route
// match, and a JSON body. Nothing may crash, and what decode_path accepts must carry no path trick.

#include "request_decode.hpp"
#include "router.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace vantle::server;

namespace {

const Router& router() {
    static const Router r = [] {
        Router out;
        auto none = sync_handler([](Request&) { return Response::no_content(); });
        out.add(route(Method::Get, "/v1/tasks/{id}", Auth::Required, Body::None, none));
        out.add(route(Method::Patch, "/v1/tasks/{id}", Auth::Required, Body::Json, none));
        out.add(route(Method::Get, "/v1/invites/{token}/preview", Auth::None, Body::None, none));
        return out;
    }();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first line is the target, the rest the body.
    const auto nl = input.find('\n');
    const auto target = split_target(input.substr(0, nl));
    const auto body = nl == std::string_view::npos ? std::string_view{} : input.substr(nl + 1);

    if (auto segments = decode_path(target.path)) {
        for (const auto& s : *segments) {
            if (s.empty() || s == "." || s == ".." ||
                s.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos || !valid_utf8(s)) {
                std::abort();
            }
        }
    }
    (void)decode_query(target.query);
    (void)router().match(Method::Patch, target.path);
    if (auto json = decode_json_body(body)) {
        if (!valid_utf8(body)) {
            std::abort();
        }
        (void)json->dump();
    }
    return 0;
}
