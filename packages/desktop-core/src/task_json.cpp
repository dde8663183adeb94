#include "task_json.hpp"

#include "rows.hpp"
#include "vantle/core/json_writer.hpp"

#include <atomic>
#include <charconv>
#include <string_view>

namespace vantle::core::rows {
namespace {

// A column's text as it is, without a copy; nothing for a missing column or NULL.
std::string_view view(const sql::Statement& st, int col) {
    if (col < 0) {
        return {};
    }
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), col));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st.get(), col)))
             : std::string_view();
}

void text_field(std::string& out, const sql::Statement& st, int col) {
    json::append_string(out, view(st, col));
}

void optional_field(std::string& out, const sql::Statement& st, int col) {
    if (col < 0 || st.type(col) == SQLITE_NULL) {
        out += "null";
    } else {
        json::append_string(out, view(st, col));
    }
}

// Labels are stored as the writer's own JSON text, which is copied through; anything else is decoded
// and written again, so a hand-edited value answers exactly what the record path answers.
void labels_field(std::string& out, const sql::Statement& st, int col) {
    if (col < 0) {
        out += "[]";
        return;
    }
    std::string_view text = view(st, col);
    if (json::is_written_labels(text)) {
        out.append(text);
    } else {
        out += json::labels_text(decode_labels(text));
    }
}

} // namespace

std::expected<void, StoreError> TaskJsonWriter::append(std::string& out, const sql::Statement& st) const {
    if (m_col.priority < 0 || st.type(m_col.priority) != SQLITE_INTEGER || st.int64(m_col.priority) < 0 ||
        st.int64(m_col.priority) > 255) {
        return std::unexpected(StoreError::database("priority of task " + std::string(view(st, m_col.id)) +
                                                    " is not a small unsigned integer"));
    }
    out += "{\"id\":";
    text_field(out, st, m_col.id);
    out += ",\"projectId\":";
    text_field(out, st, m_col.project_id);
    out += ",\"title\":";
    text_field(out, st, m_col.title);
    out += ",\"description\":";
    text_field(out, st, m_col.description);
    out += ",\"priority\":";
    char digits[4];
    auto end = std::to_chars(digits, digits + sizeof digits, st.int64(m_col.priority)).ptr;
    out.append(digits, end);
    out += ",\"dueDate\":";
    optional_field(out, st, m_col.due_date);
    out += ",\"labels\":";
    labels_field(out, st, m_col.labels);
    out += ",\"completedAt\":";
    optional_field(out, st, m_col.completed_at);
    out += ",\"createdAt\":";
    text_field(out, st, m_col.created_at);
    out += ",\"updatedAt\":";
    text_field(out, st, m_col.updated_at);
    out += ",\"parentId\":";
    optional_field(out, st, m_col.parent_id);
    out += ",\"sectionId\":";
    optional_field(out, st, m_col.section_id);
    out += ",\"recurrence\":";
    optional_field(out, st, m_col.recurrence);
    out += ",\"remindAt\":";
    optional_field(out, st, m_col.remind_at);
    out += ",\"seriesId\":";
    optional_field(out, st, m_col.series_id);
    out += ",\"startDate\":";
    optional_field(out, st, m_col.start_date);
    out.push_back('}');
    return {};
}

std::expected<std::string, StoreError> tasks_json(std::initializer_list<sql::Statement*> parts) {
    // Lists come again and again at much the same size: starting from the last one's keeps a reply of tens
    // of megabytes from being copied and faulted in over and over as it grows.
    static std::atomic<std::size_t> last_size{std::size_t{64} * 1024};
    std::string out;
    out.reserve(last_size.load(std::memory_order_relaxed) + last_size.load(std::memory_order_relaxed) / 8);
    out.push_back('[');
    bool first = true;
    for (sql::Statement* st : parts) {
        TaskJsonWriter writer(*st);
        while (true) {
            VANTLE_TRY(more, st->next());
            if (!more) {
                break;
            }
            if (!first) {
                out.push_back(',');
            }
            first = false;
            VANTLE_TRY_VOID(writer.append(out, *st));
        }
    }
    out.push_back(']');
    last_size.store(out.size(), std::memory_order_relaxed);
    return out;
}

std::expected<std::string, StoreError> tasks_json(sql::Statement& st) {
    return tasks_json({&st});
}

} // namespace vantle::core::rows
