/*
 * Walks a form body from delimiter to delimiter and returns the first part whose field name
 * matches. The boundary comes out of the content type through header_param; each part is then cut
 * out and split by read_part into headers and content. The content is never copied: the returned
 * bytes point into the caller's body, which must outlive them.
 */
#include "data/multipart.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace vantle::server {
namespace {

using std::unexpected;

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep negative char values away from std::tolower, where they are undefined.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// The value of `key` among the "; key=value" parameters of a header value; quoted values are unquoted.
std::optional<std::string> header_param(std::string_view value, std::string_view key) {
    std::size_t pos = value.find(';');
    // Each round reads one parameter. In `form-data; name="a;b"; filename=x` the quoted value ends
    // at index 4 of raw, so used is 5 and the search for the next semicolon starts there, past the
    // one inside the quotes.
    while (pos != std::string_view::npos) {
        std::string_view rest = trim_blanks(value.substr(pos + 1));
        std::size_t eq = rest.find('=');
        if (eq == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view name = trim_blanks(rest.substr(0, eq));
        std::string_view raw = rest.substr(eq + 1);
        std::string out;
        std::size_t used = 0;
        if (!raw.empty() && raw.front() == '"') {
            std::size_t i = 1;
            for (; i < raw.size() && raw[i] != '"'; ++i) {
                // A backslash makes the next character literal, so an escaped quote doesn't end
                // the value.
                if (raw[i] == '\\' && i + 1 < raw.size()) {
                    ++i;
                }
                out.push_back(raw[i]);
            }
            // An unclosed quote leaves i at raw.size(), so i + 1 has to be cut back to the end.
            used = std::min(i + 1, raw.size());
        } else {
            used = std::min(raw.find(';'), raw.size());
            out = std::string(trim_blanks(raw.substr(0, used)));
        }
        if (iequals(name, key)) {
            return out;
        }
        std::size_t next = raw.find(';', used);
        // raw is a view into value, so the distance between their starts turns an index in raw
        // into one in value.
        pos = next == std::string_view::npos ? next
                                             : static_cast<std::size_t>(raw.data() - value.data()) + next;
    }
    return std::nullopt;
}

struct Part {
    // Stays empty when the part names no field, and an empty optional equals no requested name,
    // not even "".
    std::optional<std::string> field;
    std::optional<std::string> file_name;
    std::string content_type = "application/octet-stream";
    std::string_view bytes;
};

std::optional<Part> read_part(std::string_view part) {
    std::size_t end_of_headers = part.find("\r\n\r\n");
    if (end_of_headers == std::string_view::npos) {
        return std::nullopt;
    }
    Part out;
    out.bytes = part.substr(end_of_headers + 4);
    std::string_view headers = part.substr(0, end_of_headers);
    while (!headers.empty()) {
        // The last header line has no line break left, because the cut came before the blank line;
        // the two std::min calls handle that end.
        std::size_t eol = std::min(headers.find("\r\n"), headers.size());
        std::string_view line = headers.substr(0, eol);
        headers.remove_prefix(std::min(eol + 2, headers.size()));
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string_view name = trim_blanks(line.substr(0, colon));
        std::string_view value = trim_blanks(line.substr(colon + 1));
        if (iequals(name, "Content-Disposition")) {
            out.field = header_param(value, "name");
            out.file_name = header_param(value, "filename");
        } else if (iequals(name, "Content-Type") && !value.empty()) {
            out.content_type = std::string(value);
        }
    }
    return out;
}

} // namespace

std::expected<FormFile, std::string> form_file(std::string_view content_type, std::string_view body,
                                               std::string_view field) {
    auto boundary = header_param(content_type, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) {
        return unexpected("The form has no boundary.");
    }
    // An empty boundary was refused above, as it would make any "--" in the body a delimiter.
    const std::string delimiter = "--" + *boundary;
    std::size_t pos = body.find(delimiter);
    while (pos != std::string_view::npos) {
        std::size_t start = pos + delimiter.size();
        if (body.substr(start, 2) == "--") {
            break; // the closing delimiter
        }
        if (body.substr(start, 2) != "\r\n") {
            return unexpected("The form is malformed.");
        }
        start += 2;
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and stays out of the part's bytes.
        std::size_t next = body.find("\r\n" + delimiter, start);
        if (next == std::string_view::npos) {
            return unexpected("The form is malformed.");
        }
        auto part = read_part(body.substr(start, next - start));
        if (!part) {
            return unexpected("The form is malformed.");
        }
        if (part->field == field) {
            return FormFile{part->file_name.value_or(""), part->content_type, part->bytes};
        }
        // Skips that line break, so pos stands on the dashes as in the first round. With boundary
        // X and pos 0, start is 3 after the delimiter and 5 after its line break.
        pos = next + 2;
    }
    return unexpected("The form has no field \"" + std::string(field) + "\".");
}

} // namespace vantle::server
