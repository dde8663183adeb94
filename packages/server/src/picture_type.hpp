#pragma once

#include <optional>
#include <string_view>

namespace vantle::server {

// The picture format the bytes themselves declare, as a media type: "image/png", "image/jpeg",
// "image/gif" or "image/webp"; nothing for anything else. What a client claims about its upload is
// never taken on trust, since the bytes are later served with this type.
std::optional<std::string_view> picture_type(std::string_view bytes);

} // namespace vantle::server
