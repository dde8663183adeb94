#include "app.hpp"

#include "account_mail.hpp"
#include "accounts.hpp"
#include "cors.hpp"
#include "data/data_routes.hpp"
#include "events/event_routes.hpp"
#include "http_server.hpp"
#include "mail_message.hpp"
#include "notify/scheduler.hpp"
#include "push/push_routes.hpp"
#include "push/push_sender.hpp"
#include "push/push_store.hpp"
#include "schema.hpp"
#include "site_routes.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

namespace vantle::server {
namespace {

// The SQLite file's folder is made on first start, as the default location implies.
void prepare_database_folder(const std::string& url) {
    if (!url.starts_with("sqlite:")) {
        return;
    }
    const std::filesystem::path file = url.substr(7);
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path());
    }
}

// The VAPID "sub": the public address when it is https, else a mailbox under its host.
std::string push_subject(const Config& config) {
    if (config.public_url.starts_with("https://")) {
        return config.public_url;
    }
    std::string from = mail_sender(config.public_url);
    const auto open = from.find('<');
    const auto close = from.rfind('>');
    return "mailto:" +
           (open != std::string::npos && close > open ? from.substr(open + 1, close - open - 1) : from);
}

std::size_t io_threads() {
    const auto n = std::thread::hardware_concurrency();
    return n < 2 ? 2 : (n > 8 ? 8 : n);
}

} // namespace

void add_routes(Router& router, const ServerContext& ctx) {
    router.add(site_routes(ctx));
    // Accounts own the sign-in: their authenticator turns a bearer token into the caller's user id.
    auto accounts = std::make_shared<Accounts>(ctx, make_mail_transport(ctx.config));
    router.set_authenticator(account_authenticator(accounts));
    router.add(auth_routes(accounts));
    router.add(me_routes(accounts));
    router.add(data_routes(ctx));
    router.add(push_routes(ctx));
}

int run_server(const Config& config) {
    std::unique_ptr<Database> db;
    try {
        prepare_database_folder(config.database_url);
        db = Database::open(config.database_url, {.threads = 4});
        db->migrate(schema_migrations());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantle-server: %s\n", e.what());
        return 1;
    }
    if (config.mail_outbox) {
        std::error_code ec;
        std::filesystem::create_directories(*config.mail_outbox, ec);
    }

    events::LiveEvents live(*db, {.history = config.event_history, .heartbeat = config.event_heartbeat});
    const ServerContext ctx{config, *db, live};
    try {
        // Made on first start, so every process sharing the database pushes under one key.
        db->run_sync([](Connection& c) { push::vapid_keys(c); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantle-server: %s\n", e.what());
        return 1;
    }
    push::PushSender pusher(
        *db, {.subject = push_subject(config), .allow_http_loopback = config.push_http_loopback});
    Mailer notice_mail(make_mail_transport(config));
    NoticeScheduler notices(
        *db, {.poll = config.reminder_poll, .clock = {}},
        [&live, &pusher](const NewNotification& n) {
            ChangeEvent e;
            e.type = "notification";
            e.actor_id = n.owner_id;
            e.task_id = n.task_id;
            live.publish(n.owner_id, e);
            pusher.send(n);
        },
        [&notice_mail](MailMessage m) { notice_mail.send(std::move(m)); });
    Router router;
    add_routes(router, ctx);
    router.add(events::event_routes(live));
    const Cors cors(config.cors_origins);

    HttpServerOptions options{
        .host = config.listen_host, .port = config.listen_port, .threads = io_threads()};
    if (config.tls_cert && config.tls_key) {
        options.tls = TlsFiles{*config.tls_cert, *config.tls_key};
    }
    HttpServer server(options, router, cors);
    std::uint16_t port = 0;
    try {
        port = server.listen();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "vantle-server: cannot listen on %s:%u: %s\n", config.listen_host.c_str(),
                     static_cast<unsigned>(config.listen_port), e.code().message().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantle-server: %s\n", e.what());
        return 1;
    }
    const bool v6 = config.listen_host.find(':') != std::string::npos;
    std::printf("listening on %s%s%s:%u\n", v6 ? "[" : "", config.listen_host.c_str(), v6 ? "]" : "",
                static_cast<unsigned>(port));
    std::fflush(stdout);

    notices.start();
    const bool drained = server.run();
    notices.stop();
    pusher.stop();
    live.stop(); // its writer stores what is queued while the database is still open
    db->close();
    return drained ? 0 : 1;
}

} // namespace vantle::server
