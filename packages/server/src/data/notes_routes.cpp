/*
 * Lists, creates, changes and deletes a person's notes, with one set of field rules for creation
 * and patch. NoteFields reads the JSON before a connection is asked for; its apply later writes
 * the given fields onto a record inside the transaction that saves it. Creation applies them to a
 * new record under create_once, a patch to the stored one. The handlers that change notes publish
 * the change after the database work has returned, except for a replayed creation.
 */
#include "data/notes_routes.hpp"

#include "data/fields.hpp"
#include "data/idempotency.hpp"
#include "data/note_repository.hpp"
#include "data/now.hpp"
#include "data/route_support.hpp"
#include "tokens.hpp"
#include "vantle/rules/text.hpp"

#include <algorithm>
#include <array>

namespace vantle::server {
namespace {

using boost::asio::awaitable;

// The error message in NoteFields spells these kinds out again, so a new kind has to be added in
// both places.
constexpr std::array<std::string_view, 6> kKinds = {"note",      "dream", "affirmation",
                                                    "gratitude", "list",  "item"};

// The fields a note's body may set; shared by creation and patch.
struct NoteFields {
    // A Field tells a missing key from an explicit null: present covers a value or a null, is_set
    // only a value. apply relies on the difference.
    Field<std::string> kind, parent_id, title, body, cover, area, target_date, achieved_on, day;
    Field<bool> pinned, archived;
    Field<std::int64_t> position;

    explicit NoteFields(const nlohmann::json& body_json) {
        Fields f(body_json);
        // Fields wrapped in not_null refuse null because the record always holds a value for them.
        // The unwrapped ones, such as parentId, cover and the days, accept null as a request to
        // clear.
        kind = f.not_null("kind", f.text("kind"), "a note kind");
        parent_id = f.text("parentId");
        title = f.not_null("title", f.text("title"), "a string");
        body = f.not_null("body", f.text("body"), "a string");
        cover = f.text("cover");
        area = f.text("area");
        target_date = f.day("targetDate");
        achieved_on = f.day("achievedOn");
        day = f.day("day");
        pinned = f.not_null("pinned", f.boolean("pinned"), "true or false");
        archived = f.not_null("archived", f.boolean("archived"), "true or false");
        position = f.not_null("position", f.integer("position"), "a whole number");
        // A missing kind passes here, since a patch may leave it out; the creation route asks for
        // it separately.
        if (kind.is_set() && std::ranges::find(kKinds, kind.get()) == kKinds.end()) {
            f.fail("kind", "must be one of note, dream, affirmation, gratitude, list, item");
        }
        // Comes after the last test, so that failures from the readers and from the kind test are
        // all in before the fields are used.
        f.check();
    }

    // The record's id must be set before this call, because the parent test compares against it.
    // The parent is judged last, when the kind is final, and also when the request didn't mention
    // it.
    void apply(Connection& c, const std::string& owner, NoteRecord& n) const {
        auto set = [](std::optional<std::string>& to, const Field<std::string>& from) {
            // A null is present with an empty value, so it clears the target; a missing key leaves
            // the target as it was.
            if (from.present) {
                to = from.value;
            }
        };
        if (kind.is_set()) {
            n.kind = kind.get();
        }
        if (title.is_set()) {
            // Only the title is trimmed; the body keeps its blanks and line breaks as sent.
            n.title = std::string(vantle::rules::text::trim(title.get()));
        }
        if (body.is_set()) {
            n.body = body.get();
        }
        set(n.cover, cover);
        set(n.area, area);
        set(n.target_date, target_date);
        set(n.achieved_on, achieved_on);
        set(n.day, day);
        if (pinned.is_set()) {
            n.pinned = pinned.get();
        }
        if (archived.is_set()) {
            n.archived = archived.get();
        }
        if (position.is_set()) {
            n.position = position.get();
        }
        set(n.parent_id, parent_id);
        // Only list items have a parent, and it is one of the owner's own notes.
        if (n.kind != "item") {
            // Changing a stored item to another kind therefore drops its parent, even if the
            // request has no parentId.
            n.parent_id.reset();
        } else if (n.parent_id && (*n.parent_id == n.id || !note_repository::find(c, owner, *n.parent_id))) {
            // Reached when an item names itself or a note that find doesn't return for this owner.
            // An item without a parent is accepted.
            fail_field("parentId", "parent note not found");
        }
    }
};

} // namespace

std::vector<Route> note_routes(const ServerContext& ctx) {
    Database& db = ctx.db;
    ChangeEvents& events = ctx.events;
    std::vector<Route> routes;

    routes.push_back(route(
        Method::Get, "/v1/notes", Auth::Required, Body::None, [&db](Request& req) -> awaitable<Response> {
            const auto& owner = owner_of(req);
            auto notes = co_await db.run([&](Connection& c) { return note_repository::list(c, owner); });
            co_return json_answer(to_json_array(notes));
        }));

    routes.push_back(route(Method::Post, "/v1/notes", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               // Key and fields are checked before create_once, so a repeated key
                               // with a malformed body is refused instead of getting the kept
                               // answer.
                               auto key = idempotency_key(req);
                               const NoteFields fields(req.json);
                               if (!fields.kind.is_set()) {
                                   fail_field("kind", "kind is required");
                               }
                               auto creation = co_await db.run([&](Connection& c) {
                                   return create_once(c, owner, key, [&](Connection& tx) {
                                       NoteRecord n;
                                       n.id = new_uuid();
                                       fields.apply(tx, owner, n);
                                       // The request's field is tested, not n.position, so a
                                       // position of 0 sent by the client is kept. Otherwise the
                                       // note goes last among its kind, which apply has set by
                                       // now: with a highest list position of 4, a new list gets
                                       // 5.
                                       if (!fields.position.is_set()) {
                                           n.position = note_repository::next_position(tx, owner, n.kind);
                                       }
                                       n.created_at = now_instant();
                                       // Copied rather than read from the clock again, so a new
                                       // note has two equal instants.
                                       n.updated_at = n.created_at;
                                       note_repository::insert(tx, owner, n);
                                       return json_answer(to_json(n), 201);
                                   });
                               });
                               if (!creation.replayed) {
                                   publish_change(events, req);
                               }
                               co_return creation.response;
                           }));

    routes.push_back(route(Method::Patch, "/v1/notes/{id}", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               const NoteFields fields(req.json);
                               auto note = co_await db.run([&](Connection& c) {
                                   // update writes back all the changeable columns, not just the
                                   // patched ones, so the lookup and the write belong in one
                                   // transaction.
                                   return c.with_transaction([&](Connection& tx) {
                                       auto n = note_repository::find(tx, owner, req.param("id"));
                                       // For an unknown id nothing is written, and the empty
                                       // result leaves the transaction to become a 404 below.
                                       if (n) {
                                           fields.apply(tx, owner, *n);
                                           // Moves forward even when the patch sets no field.
                                           n->updated_at = now_instant();
                                           note_repository::update(tx, owner, *n);
                                       }
                                       return n;
                                   });
                               });
                               // not_found has to leave the handler, because the lines below
                               // dereference note.
                               if (!note) {
                                   not_found("Note");
                               }
                               publish_change(events, req);
                               co_return json_answer(to_json(*note));
                           }));

    routes.push_back(route(Method::Delete, "/v1/notes/{id}", Auth::Required, Body::None,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               // A single statement, so no explicit transaction is opened.
                               // Deleting the same note again finds no row and answers 404 without
                               // publishing a change.
                               bool removed = co_await db.run([&](Connection& c) {
                                   return note_repository::remove(c, owner, req.param("id"));
                               });
                               if (!removed) {
                                   not_found("Note");
                               }
                               publish_change(events, req);
                               co_return Response::no_content();
                           }));
    return routes;
}

} // namespace vantle::server
