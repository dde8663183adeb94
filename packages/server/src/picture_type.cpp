#include "picture_type.hpp"

namespace vantle::server {

std::optional<std::string_view> picture_type(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"sv) && bytes.size() > 8) {
        return "image/png";
    }
    if (bytes.starts_with("\xFF\xD8\xFF"sv) && bytes.size() > 3) {
        return "image/jpeg";
    }
    if ((bytes.starts_with("GIF87a"sv) || bytes.starts_with("GIF89a"sv)) && bytes.size() > 6) {
        return "image/gif";
    }
    if (bytes.size() > 12 && bytes.starts_with("RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv) {
        return "image/webp";
    }
    return std::nullopt;
}

} // namespace vantle::server
