/*
 * Writes tasks, projects, sections and label lists as compact JSON by appending to one string,
 * without building a document tree. Each record goes through an append function that opens the
 * object, adds keys in a fixed order and closes it; the to_json overloads wrap these for single
 * records and arrays. All text values pass through append_string, which escapes what JSON requires
 * and replaces invalid UTF-8, so its output is always valid. is_written_labels is the reverse
 * check for label text and must follow any change to the escapes or spacing used here.
 */
#include "vantle/core/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace vantle::core::json {
namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
    // Goes through unsigned char, since a signed char would make bytes from 0x80 up negative and
    // break the range tests.
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t n = s.size() - i;
    auto cont = [&](std::size_t k) { return (b(i + k) & 0xC0) == 0x80; };
    // Two-byte sequences start at C2: C0 and C1 could only encode values that fit in one byte. The
    // length is tested before cont, which reads without a bounds check.
    if (c >= 0xC2 && c <= 0xDF) {
        return n >= 2 && cont(1) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (n < 3 || !cont(1) || !cont(2)) {
            return 0;
        }
        unsigned char c1 = b(i + 1);
        // After E0 the second byte must be at least A0, as anything lower fits in two bytes. After
        // ED it may not pass 9F, since ED A0 begins the surrogates at U+D800.
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) {
            return 0; // overlong or surrogate
        }
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (n < 4 || !cont(1) || !cont(2) || !cont(3)) {
            return 0;
        }
        unsigned char c1 = b(i + 1);
        // F0 90 is the first sequence that needs four bytes (U+10000), and F4 8F leads up to the
        // last code point, U+10FFFF.
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) {
            return 0;
        }
        return 4;
    }
    // Reached by stray continuation bytes, by C0 and C1, and by F5 to FF, none of which can start
    // a sequence.
    return 0;
}

// Bytes written as they are: printable ASCII but the quote and the backslash. Long plain runs are copied
// whole, which is most of a task list's text.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> t{};
    // The range takes in 0x7F, which JSON allows unescaped. Bytes from 0x80 up stay false, so that
    // append_string checks them as UTF-8.
    for (int c = 0x20; c < 0x80; ++c) {
        t[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    }
    return t;
}();

bool plain(char c) {
    // The cast keeps the index between 0 and 255 where char is signed.
    return kPlain[static_cast<unsigned char>(c)];
}

// The escape of an ASCII byte that is not plain.
void append_escape(std::string& out, unsigned char c) {
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    case '\b':
        out += "\\b";
        break;
    case '\f':
        out += "\\f";
        break;
    default: {
        static constexpr char hex[] = "0123456789abcdef";
        const char buf[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(buf, sizeof buf);
    }
    }
}

} // namespace

void append_string(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Each pass copies the plain run, possibly empty, and then handles the one byte or
        // sequence that stopped it. For a\"b that means a, then the escaped quote, then b on the
        // next pass.
        std::size_t run = i;
        while (run < text.size() && plain(text[run])) {
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size()) {
            break;
        }
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            append_escape(out, c);
            ++i;
            continue;
        }
        std::size_t len = utf8_sequence_length(text, i);
        if (len == 0) {
            // The replacement character U+FFFD stands in for a single bad byte, and scanning
            // resumes at the next one. A cut-off E2 82 thus gives two of them, and valid text
            // after it is kept.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    out.push_back('"');
}

// True only for text that append_labels could have produced, byte for byte, which is stricter than
// valid JSON: [\"a\", \"b\"] fails because of its space, and so does an escaped slash.
bool is_written_labels(std::string_view text) {
    std::size_t i = 0;
    auto at = [&](char c) { return i < text.size() && text[i] == c; };
    if (!at('[')) {
        return false;
    }
    ++i;
    if (at(']')) {
        // The bracket must be the last byte, so trailing text, even a newline, is refused.
        return i + 1 == text.size();
    }
    while (true) {
        if (!at('"')) {
            return false;
        }
        ++i;
        while (true) {
            if (i >= text.size()) {
                return false;
            }
            char c = text[i];
            if (c == '"') {
                ++i;
                break;
            }
            if (plain(c)) {
                ++i;
            } else if (c == '\\') {
                // Only the escapes append_string writes: the short ones, and \u00xx for the other controls.
                if (i + 1 >= text.size()) {
                    return false;
                }
                char e = text[i + 1];
                if (e == '"' || e == '\\' || e == 'n' || e == 'r' || e == 't' || e == 'b' || e == 'f') {
                    i += 2;
                    continue;
                }
                auto lower_hex = [](char h) { return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f'); };
                if (e != 'u' || i + 6 > text.size() || text[i + 2] != '0' || text[i + 3] != '0' ||
                    (text[i + 4] != '0' && text[i + 4] != '1') || !lower_hex(text[i + 5])) {
                    return false;
                }
                int code = (text[i + 4] - '0') * 16 +
                           (text[i + 5] <= '9' ? text[i + 5] - '0' : text[i + 5] - 'a' + 10);
                if (code == '\n' || code == '\r' || code == '\t' || code == '\b' || code == '\f') {
                    return false;
                }
                i += 6;
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                std::size_t len = utf8_sequence_length(text, i);
                if (len == 0) {
                    return false;
                }
                i += len;
            } else {
                return false; // a raw control character
            }
        }
        if (at(']')) {
            return i + 1 == text.size();
        }
        if (!at(',')) {
            return false;
        }
        // The loop then demands an opening quote, so a trailing comma as in [\"a\",] fails.
        ++i;
    }
}

// Keeps absent and empty apart: no value gives null, an empty string gives \"\".
void append_optional_string(std::string& out, const std::optional<std::string>& text) {
    if (text) {
        append_string(out, *text);
    } else {
        out += "null";
    }
}

namespace {

void append_labels(std::string& out, const std::vector<std::string>& labels) {
    out.push_back('[');
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i) {
            out.push_back(',');
        }
        append_string(out, labels[i]);
    }
    out.push_back(']');
}

// The key is not escaped, so it must be plain text without quotes or backslashes, as the literals
// passed here are.
void write_key(std::string& out, const char* key) {
    out.push_back('"');
    out += key;
    out += "\":";
}

// Opens a record's object at its first key, which takes no comma before it.
void open_record(std::string& out, const char* first_key) {
    out.push_back('{');
    write_key(out, first_key);
}

void append_key(std::string& out, const char* key) {
    out.push_back(',');
    write_key(out, key);
}

void append_number(std::string& out, double v) {
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // The limit lies just under 2^53 (about 9.007e15), below which whole doubles are exact, and it
    // keeps the cast within long long. Negative zero comes out as 0.
    if (v == std::floor(v) && std::fabs(v) < 9e15) {
        // Whole positions are written like JSON.stringify does: 1, not 1.0.
        out += std::to_string(static_cast<long long>(v));
        return;
    }
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // such as 1.5 or 0.1, and that fits in 32 bytes.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

template <typename T, typename F> std::string array_json(const std::vector<T>& items, F append) {
    std::string out;
    // 400 bytes per item is only an estimate to cut down on reallocations, with 2 for the
    // brackets; longer items still fit, as the string grows.
    out.reserve(items.size() * 400 + 2);
    out.push_back('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) {
            out.push_back(',');
        }
        append(out, items[i]);
    }
    out.push_back(']');
    return out;
}

} // namespace

// The object must end with its closing brace and nothing after it, because the TaskUpdate overload
// reopens it by removing that last character.
void append_task(std::string& out, const Task& t) {
    open_record(out, "id");
    append_string(out, t.id);
    append_key(out, "projectId");
    append_string(out, t.project_id);
    append_key(out, "title");
    append_string(out, t.title);
    append_key(out, "description");
    append_string(out, t.description);
    append_key(out, "priority");
    out += std::to_string(t.priority);
    append_key(out, "dueDate");
    append_optional_string(out, t.due_date);
    append_key(out, "labels");
    append_labels(out, t.labels);
    append_key(out, "completedAt");
    append_optional_string(out, t.completed_at);
    append_key(out, "createdAt");
    append_string(out, t.created_at);
    append_key(out, "updatedAt");
    append_string(out, t.updated_at);
    append_key(out, "parentId");
    append_optional_string(out, t.parent_id);
    append_key(out, "sectionId");
    append_optional_string(out, t.section_id);
    append_key(out, "recurrence");
    append_optional_string(out, t.recurrence);
    append_key(out, "remindAt");
    append_optional_string(out, t.remind_at);
    append_key(out, "seriesId");
    append_optional_string(out, t.series_id);
    append_key(out, "startDate");
    append_optional_string(out, t.start_date);
    out.push_back('}');
}

void append_project(std::string& out, const Project& p) {
    open_record(out, "id");
    append_string(out, p.id);
    append_key(out, "name");
    append_string(out, p.name);
    append_key(out, "color");
    append_string(out, p.color);
    append_key(out, "isInbox");
    out += p.is_inbox ? "true" : "false";
    append_key(out, "archived");
    out += p.archived ? "true" : "false";
    append_key(out, "isFavorite");
    out += p.is_favorite ? "true" : "false";
    append_key(out, "description");
    append_string(out, p.description);
    append_key(out, "icon");
    append_optional_string(out, p.icon);
    out.push_back('}');
}

void append_section(std::string& out, const Section& s) {
    open_record(out, "id");
    append_string(out, s.id);
    append_key(out, "projectId");
    append_string(out, s.project_id);
    append_key(out, "name");
    append_string(out, s.name);
    append_key(out, "position");
    // The position is a double, so a section placed between 1 and 2 can be written as 1.5.
    append_number(out, s.position);
    out.push_back('}');
}

std::string to_json(const Task& task) {
    std::string out;
    append_task(out, task);
    return out;
}
std::string to_json(const TaskUpdate& update) {
    std::string out;
    append_task(out, update.task);
    // The id joins the task's own fields in one flat object. Without a next occurrence the key is
    // left out altogether, not written as null.
    if (update.next_occurrence_id) {
        out.pop_back(); // the task's closing brace
        append_key(out, "nextOccurrenceId");
        append_string(out, *update.next_occurrence_id);
        out.push_back('}');
    }
    return out;
}
std::string to_json(const Project& project) {
    std::string out;
    append_project(out, project);
    return out;
}
std::string to_json(const Section& section) {
    std::string out;
    append_section(out, section);
    return out;
}
std::string to_json(const std::vector<Task>& tasks) {
    return array_json(tasks, append_task);
}
std::string to_json(const std::vector<Project>& projects) {
    return array_json(projects, append_project);
}
std::string to_json(const std::vector<Section>& sections) {
    return array_json(sections, append_section);
}

// Shares append_labels with the task writer, so this text has the same form as the labels field
// and passes is_written_labels.
std::string labels_text(const std::vector<std::string>& labels) {
    std::string out;
    append_labels(out, labels);
    return out;
}

} // namespace vantle::core::json
