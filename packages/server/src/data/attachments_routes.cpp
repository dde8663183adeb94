#include "data/attachments_routes.hpp"

#include "data/attachment_repository.hpp"
#include "data/idempotency.hpp"
#include "data/multipart.hpp"
#include "data/now.hpp"
#include "data/route_support.hpp"
#include "data/task_repository.hpp"
#include "request_decode.hpp"
#include "tokens.hpp"

#include <algorithm>
#include <cctype>

namespace vantle::server {
namespace {

using boost::asio::awaitable;

constexpr std::size_t kMaxNameBytes = 255;

// The declared type when it reads as type/subtype, else the neutral binary type.
std::string safe_mime(std::string_view declared) {
    std::string type = media_type(declared);
    const auto slash = type.find('/');
    const bool token = !type.empty() && std::ranges::all_of(type, [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) != 0 ||
               std::string_view("!#$&^_.+-/").contains(ch);
    });
    if (!token || slash == std::string::npos || slash == 0 || slash + 1 == type.size() ||
        type.find('/', slash + 1) != std::string::npos) {
        return "application/octet-stream";
    }
    return type;
}

// The file name is shown and offered on download, never used as a path: it only has to be readable text.
std::string checked_name(const std::string& raw) {
    if (!valid_utf8(raw) || raw.size() > kMaxNameBytes || std::ranges::any_of(raw, [](char ch) {
            return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f;
        })) {
        throw ApiException(
            api_error::validation("file name must be readable text of at most 255 bytes",
                                  {{"file", "file name must be readable text of at most 255 bytes"}}));
    }
    return raw.empty() ? std::string("file") : raw;
}

// RFC 5987 form of a name for Content-Disposition.
std::string encoded_name(std::string_view name) {
    static constexpr std::string_view hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        if (std::isalnum(b) != 0 || std::string_view("-._~").contains(ch)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 0x0f]);
        }
    }
    return out;
}

} // namespace

std::vector<Route> attachment_routes(const ServerContext& ctx) {
    Database& db = ctx.db;
    ChangeEvents& events = ctx.events;
    std::vector<Route> routes;

    routes.push_back(route(Method::Get, "/v1/tasks/{id}/attachments", Auth::Required, Body::None,
                           [&db](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto list = co_await db.run([&](Connection& c) {
                                   std::optional<std::vector<AttachmentRecord>> out;
                                   if (task_repository::find(c, owner, req.param("id"))) {
                                       out = attachment_repository::list(c, owner, req.param("id"));
                                   }
                                   return out;
                               });
                               if (!list) {
                                   not_found("Task");
                               }
                               co_return json_answer(to_json_array(*list));
                           }));

    routes.push_back(
        route(Method::Post, "/v1/tasks/{id}/attachments", Auth::Required, Body::Multipart,
              [&db, &events](Request& req) -> awaitable<Response> {
                  const auto& owner = owner_of(req);
                  auto key = idempotency_key(req);
                  auto file = form_file(req.headers.get("Content-Type").value_or(""), req.body, "file");
                  if (!file) {
                      throw ApiException(api_error::validation(file.error(), {{"file", file.error()}}));
                  }
                  AttachmentRecord a;
                  a.id = new_uuid();
                  a.task_id = req.param("id");
                  a.name = checked_name(file->name);
                  a.mime = safe_mime(file->content_type);
                  a.size = static_cast<std::int64_t>(file->bytes.size());
                  a.uploader_id = owner;
                  a.created_at = now_instant();
                  std::optional<std::string> project;
                  auto creation = co_await db.run([&](Connection& c) {
                      return create_once(c, owner, key, [&](Connection& tx) {
                          auto task = task_repository::find(tx, owner, a.task_id);
                          if (!task) {
                              not_found("Task");
                          }
                          project = task->project_id;
                          attachment_repository::insert(
                              tx, owner, a,
                              Blob{std::vector<std::uint8_t>(file->bytes.begin(), file->bytes.end())});
                          return json_answer(to_json(*attachment_repository::find(tx, owner, a.id)), 201);
                      });
                  });
                  if (!creation.replayed) {
                      publish_change(events, req, a.task_id, project);
                  }
                  co_return creation.response;
              }));

    routes.push_back(route(Method::Get, "/v1/attachments/{id}", Auth::Required, Body::None,
                           [&db](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto content = co_await db.run([&](Connection& c) {
                                   return attachment_repository::content(c, owner, req.param("id"));
                               });
                               if (!content) {
                                   not_found("Attachment");
                               }
                               auto res = Response::bytes(
                                   std::string(content->bytes.bytes.begin(), content->bytes.bytes.end()),
                                   content->mime);
                               // Always a download, never a page of this site: the bytes are whatever was
                               // uploaded.
                               res.headers.set("Content-Disposition",
                                               "attachment; filename*=UTF-8''" + encoded_name(content->name));
                               res.headers.set("X-Content-Type-Options", "nosniff");
                               res.headers.set("Cache-Control", "private, no-cache");
                               co_return res;
                           }));

    routes.push_back(route(Method::Delete, "/v1/attachments/{id}", Auth::Required, Body::None,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto gone = co_await db.run([&](Connection& c) {
                                   return c.with_transaction([&](Connection& tx) {
                                       auto a = attachment_repository::find(tx, owner, req.param("id"));
                                       if (a) {
                                           attachment_repository::remove(tx, owner, a->id);
                                       }
                                       return a;
                                   });
                               });
                               if (!gone) {
                                   not_found("Attachment");
                               }
                               publish_change(events, req, gone->task_id);
                               co_return Response::no_content();
                           }));
    return routes;
}

} // namespace vantle::server
