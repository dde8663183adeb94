#include "sse.hpp"

namespace vantle::server::sse {

namespace {

// Data may hold line breaks only as separate "data:" lines; a bare CR or LF inside would end the field.
void append_data(std::string& out, std::string_view data) {
    std::size_t start = 0;
    while (true) {
        std::size_t end = data.find_first_of("\r\n", start);
        out += "data: ";
        out += data.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out += '\n';
        if (end == std::string_view::npos) {
            break;
        }
        // A CRLF pair is one break, not two.
        start = (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') ? end + 2 : end + 1;
    }
}

} // namespace

std::string named(std::string_view name, std::string_view data) {
    std::string out = "event: ";
    out += name;
    out += '\n';
    append_data(out, data);
    out += '\n';
    return out;
}

std::string message(std::int64_t id, std::string_view data) {
    std::string out = "id: " + std::to_string(id) + '\n';
    append_data(out, data);
    out += '\n';
    return out;
}

std::string comment(std::string_view text) {
    std::string out = ": ";
    out += text;
    out += "\n\n";
    return out;
}

} // namespace vantle::server::sse
