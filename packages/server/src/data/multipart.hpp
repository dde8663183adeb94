#pragma once

// Reading one file out of a multipart/form-data body (RFC 7578), as a browser's FormData sends it.

#include <expected>
#include <string>
#include <string_view>

namespace vantle::server {

struct FormFile {
    std::string name;         // the file name the sender gave: data only, never a path on this machine
    std::string content_type; // as declared, "application/octet-stream" when none
    std::string_view bytes;   // a view into the body
};

// The part whose form field is `field`. The error is a message for the person.
std::expected<FormFile, std::string> form_file(std::string_view content_type, std::string_view body,
                                               std::string_view field);

} // namespace vantle::server
