#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Server-sent events framing: each frame is complete (ends in a blank line), so frames can be joined
// into one write.
namespace vantle::server::sse {

// A named event ("ready", "expired") with its data.
std::string named(std::string_view name, std::string_view data);

// A plain message carrying the cursor as its id, so the client can resume after it.
std::string message(std::int64_t id, std::string_view data);

// A comment line: clients ignore it, proxies and the socket see traffic on an idle stream.
std::string comment(std::string_view text);

} // namespace vantle::server::sse
