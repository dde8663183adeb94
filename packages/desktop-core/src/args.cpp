/*
 * Turns the JSON argument object of a command into typed values, or into an invalid-input error
 * built by arg_error. Single arguments are looked up and checked directly by the Args methods.
 * Whole records go through decode_record, which lets a lambda pull each field through Fields and
 * looks at the remembered failure only once the lambda is done. How null is read depends on the
 * target: a new task refuses it for some fields, while a patch reads it as "keep" or "clear". Only
 * types, number ranges and instants are checked here; dates, colours and ids pass through as plain
 * text.
 */
#include "args.hpp"

#include "try.hpp"
#include "vantle/rules/calendar.hpp"

namespace vantle::core::args {
namespace {

using nlohmann::json;
using std::unexpected;

// Whether an explicit null reads as a missing field or fails like any other wrong type.
enum class NullMeans { Invalid, Absent };

// Reads the fields of one input record; `fail` remembers the first problem.
class Fields {
public:
    // Keeps a reference, not a copy, so the record must outlive this reader.
    explicit Fields(const json& obj) : m_obj(obj) {}

    const std::optional<std::string>& failure() const { return m_failure; }

    const json* find(const char* key) const {
        auto it = m_obj.find(key);
        return it == m_obj.end() ? nullptr : &*it;
    }

    // The first problem wins, in the order the fields are read and not the order of keys in the
    // JSON. If title and priority are both wrong in a new task, the error names title.
    void fail(const char* key, const char* expected) {
        if (!m_failure) {
            m_failure = std::string("\"") + key + "\" must be " + expected;
        }
    }

    // Required string: missing or null fails.
    std::string required_string(const char* key) {
        // An explicit null is found here, so it gets the "must be a string" message, while an
        // absent key gets "missing field".
        const json* v = find(key);
        if (!v) {
            if (!m_failure) {
                m_failure = std::string("missing field \"") + key + "\"";
            }
            return {};
        }
        if (!v->is_string()) {
            fail(key, "a string");
            return {};
        }
        return v->get<std::string>();
    }

    // A value that may be missing (default) but not null.
    std::optional<std::string> string_not_null(const char* key) {
        const json* v = find(key);
        if (!v) {
            return std::nullopt;
        }
        if (!v->is_string()) {
            fail(key, "a string");
            return std::nullopt;
        }
        return v->get<std::string>();
    }

    // Missing and null both mean nothing.
    std::optional<std::string> string_or_null(const char* key) {
        const json* v = find(key);
        if (!v || v->is_null()) {
            return std::nullopt;
        }
        if (!v->is_string()) {
            fail(key, "a string or null");
            return std::nullopt;
        }
        return v->get<std::string>();
    }

    // Gives nothing both for an absent field and for a bad one; only the remembered failure tells
    // them apart. 0 and 255 pass, while -1, 256 and 4.0 fail, the last because JSON floats are not
    // integers even when whole.
    std::optional<int> small_int(const char* key, NullMeans null) {
        const json* v = find(key);
        if (!v || (null == NullMeans::Absent && v->is_null())) {
            return std::nullopt;
        }
        if (!v->is_number_integer() || v->get<std::int64_t>() < 0 || v->get<std::int64_t>() > 255 ||
            (v->is_number_unsigned() && v->get<std::uint64_t>() > 255)) {
            fail(key, "an integer from 0 to 255");
            return std::nullopt;
        }
        return static_cast<int>(v->get<std::int64_t>());
    }

    // One item that is not a string rejects the whole list. An empty array gives an empty list,
    // not nothing, so a patch can tell "no labels" from "labels not mentioned".
    std::optional<std::vector<std::string>> labels(const char* key, NullMeans null) {
        const json* v = find(key);
        if (!v || (null == NullMeans::Absent && v->is_null())) {
            return std::nullopt;
        }
        if (!v->is_array()) {
            fail(key, "an array of strings");
            return std::nullopt;
        }
        std::vector<std::string> out;
        out.reserve(v->size());
        for (const auto& item : *v) {
            if (!item.is_string()) {
                fail(key, "an array of strings");
                return std::nullopt;
            }
            out.push_back(item.get<std::string>());
        }
        return out;
    }

    std::optional<bool> boolean_or_null(const char* key) {
        const json* v = find(key);
        if (!v || v->is_null()) {
            return std::nullopt;
        }
        if (!v->is_boolean()) {
            fail(key, "a boolean or null");
            return std::nullopt;
        }
        return v->get<bool>();
    }

    // Keeps the three cases of a patch field apart: absent keeps, null clears, a string sets. A
    // wrong type answers "keep" only as a placeholder, since the recorded failure stops the patch
    // from being returned.
    Clearable<std::string> clearable(const char* key) {
        const json* v = find(key);
        if (!v) {
            return Clearable<std::string>::keep();
        }
        if (v->is_null()) {
            return Clearable<std::string>::clear();
        }
        if (!v->is_string()) {
            fail(key, "a string or null");
            return Clearable<std::string>::keep();
        }
        return Clearable<std::string>::set(v->get<std::string>());
    }

private:
    const json& m_obj;
    std::optional<std::string> m_failure;
};

// Field problems are nested behind the argument name: a numeric title inside "patch" ends the
// message with "patch": "title" must be a string or null.
StoreError arg_error(std::string_view command, const char* key, std::string_view what) {
    return StoreError::invalid("invalid arguments for command " + std::string(command) + ": \"" + key +
                               "\": " + std::string(what));
}

// Decodes the input record under `key`: `fill` reads its fields, the first bad one fails the whole record.
template <typename Record, typename Fill>
Decoded<Record> decode_record(std::string_view command, const json& object, const char* key, Fill fill) {
    auto it = object.find(key);
    if (it == object.end()) {
        return unexpected(arg_error(command, key, "missing argument"));
    }
    if (!it->is_object()) {
        return unexpected(arg_error(command, key, "expected an object"));
    }
    Fields f(*it);
    Record r;
    // The reader does not stop at a bad field; it goes on with placeholder values such as an empty
    // title. The failure must therefore be checked before the record is returned. Keys that the
    // lambda never asks for are ignored.
    fill(f, r);
    if (const auto failure = f.failure()) {
        return unexpected(arg_error(command, key, *failure));
    }
    return r;
}

} // namespace

StoreError Args::error(const char* key, std::string_view what) const {
    return arg_error(m_command, key, what);
}

Decoded<std::string> Args::string(const char* key) const {
    auto it = m_object.find(key);
    if (it == m_object.end()) {
        return unexpected(error(key, "missing argument"));
    }
    if (!it->is_string()) {
        return unexpected(error(key, "expected a string"));
    }
    return it->get<std::string>();
}

Decoded<std::optional<std::string>> Args::optional_string(const char* key) const {
    auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null()) {
        return std::optional<std::string>();
    }
    if (!it->is_string()) {
        return unexpected(error(key, "expected a string or null"));
    }
    return std::optional<std::string>(it->get<std::string>());
}

// Rewrites the instant in one form, so 2026-01-31T10:30:00+01:00 comes back as
// 2026-01-31T09:30:00.000Z. This is the form list_tasks_json asks for in its completed_since.
Decoded<std::optional<std::string>> Args::optional_instant(const char* key) const {
    VANTLE_TRY(text, optional_string(key));
    if (!text) {
        return text;
    }
    const char* expected = "expected an ISO-8601 instant such as 2026-01-31T09:30:00.000Z, or null";
    auto ms = rules::calendar::parse_rfc3339(*text);
    if (!ms) {
        return unexpected(error(key, expected));
    }
    // An instant that parses but cannot be written back gets the same message as unreadable text.
    auto instant = rules::calendar::format_instant(*ms);
    if (!instant) {
        return unexpected(error(key, expected));
    }
    return instant;
}

// Title is the one required field. Description, priority and labels have defaults when absent
// (empty, 4, empty) but fail on null; the remaining fields take null as absent.
Decoded<NewTask> Args::new_task(const char* key) const {
    return decode_record<NewTask>(m_command, m_object, key, [](Fields& f, NewTask& t) {
        t.title = f.required_string("title");
        t.description = f.string_not_null("description").value_or("");
        t.priority = f.small_int("priority", NullMeans::Invalid).value_or(4);
        t.due_date = f.string_or_null("dueDate");
        t.labels = f.labels("labels", NullMeans::Invalid).value_or(std::vector<std::string>{});
        t.project_id = f.string_or_null("projectId");
        t.parent_id = f.string_or_null("parentId");
        t.section_id = f.string_or_null("sectionId");
        t.recurrence = f.string_or_null("recurrence");
        t.remind_at = f.string_or_null("remindAt");
        t.series_id = f.string_or_null("seriesId");
        t.start_date = f.string_or_null("startDate");
    });
}

// The first five fields cannot be cleared: null means the same as absent, and the task keeps its
// value. The clearable ones treat null as an order to empty the field, so moving a field between
// the two groups changes what existing callers' nulls do.
Decoded<TaskPatch> Args::task_patch(const char* key) const {
    return decode_record<TaskPatch>(m_command, m_object, key, [](Fields& f, TaskPatch& p) {
        p.title = f.string_or_null("title");
        p.description = f.string_or_null("description");
        p.priority = f.small_int("priority", NullMeans::Absent);
        p.labels = f.labels("labels", NullMeans::Absent);
        p.project_id = f.string_or_null("projectId");
        p.due_date = f.clearable("dueDate");
        p.start_date = f.clearable("startDate");
        p.completed_at = f.clearable("completedAt");
        p.section_id = f.clearable("sectionId");
        p.recurrence = f.clearable("recurrence");
        p.remind_at = f.clearable("remindAt");
    });
}

// Only the icon can be cleared with null. An empty description is still a value and differs from
// an absent one.
Decoded<ProjectPatch> Args::project_patch(const char* key) const {
    return decode_record<ProjectPatch>(m_command, m_object, key, [](Fields& f, ProjectPatch& p) {
        p.name = f.string_or_null("name");
        p.color = f.string_or_null("color");
        p.description = f.string_or_null("description");
        p.is_favorite = f.boolean_or_null("isFavorite");
        p.archived = f.boolean_or_null("archived");
        p.icon = f.clearable("icon");
    });
}

Decoded<std::optional<std::uint32_t>> Args::optional_count(const char* key) const {
    auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null()) {
        return std::optional<std::uint32_t>();
    }
    // The JSON library stores non-negative parsed integers as unsigned and negative ones as
    // signed, but a value built in code may be signed and positive, so both kinds are tested.
    // 4294967295 passes; 4294967296, -1 and 3.0 do not.
    bool in_range = it->is_number_unsigned() ? it->get<std::uint64_t>() <= 4294967295ULL
                                             : it->is_number_integer() && it->get<std::int64_t>() >= 0 &&
                                                   it->get<std::int64_t>() <= 4294967295LL;
    if (!in_range) {
        return unexpected(error(key, "expected an integer from 0 to 4294967295 or null"));
    }
    // The range check above makes this narrowing lossless.
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(it->get<std::uint64_t>()));
}

// Hands out a pointer into the caller's argument object without copying, so it is valid only while
// that object lives unchanged. On success it is never null.
Decoded<const nlohmann::json*> Args::value(const char* key) const {
    auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null()) {
        return unexpected(error(key, "missing argument"));
    }
    return &*it;
}

Decoded<std::int64_t> Args::count(const char* key) const {
    auto it = m_object.find(key);
    // The first branch takes signed integers, the second unsigned ones, and everything else falls
    // into the second and fails there. An absent key ends there too, so it is reported with the
    // range message and not as a missing argument. -5 takes the first branch, a parsed 5 the
    // second.
    bool in_range =
        it != m_object.end() && it->is_number_integer() && !it->is_number_unsigned()
            ? it->get<std::int64_t>() >= -1'000'000 && it->get<std::int64_t>() <= 1'000'000
            : it != m_object.end() && it->is_number_unsigned() && it->get<std::uint64_t>() <= 1'000'000;
    if (!in_range) {
        return unexpected(error(key, "expected an integer from -1000000 to 1000000"));
    }
    // Reached only when the key was found, because both branches test for the end before reading
    // the value.
    return it->get<std::int64_t>();
}

} // namespace vantle::core::args
