#pragma once

// What the account routes share: the database, the mailer, the throttle, the pool that hashes passwords
// (argon2id takes tens of milliseconds of one core, which the I/O threads must not spend) and the clock.

#include "context.hpp"
#include "mailer.hpp"
#include "router.hpp"
#include "sign_ins.hpp"
#include "throttle.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantle::server {

class Accounts {
public:
    Accounts(const ServerContext& ctx, std::unique_ptr<MailTransport> transport);
    Accounts(const Accounts&) = delete;
    Accounts& operator=(const Accounts&) = delete;
    ~Accounts();

    const Config& config() const { return m_config; }
    Database& db() { return m_db; }
    ChangeEvents& events() { return m_events; }
    Mailer& mailer() { return m_mailer; }
    Throttle& throttle() { return m_throttle; }
    SessionLifetimes lifetimes() const { return m_lifetimes; }
    std::int64_t now() const;
    const std::string& decoy_hash() const { return m_decoy_hash; }

    // Runs f() on the hashing pool and resumes the caller on its own executor with the result. f travels as a
    // coroutine parameter (kept in the frame), never as a lambda capture, which would not outlive the call.
    // (GCC 12 destroys a temporary lambda inside a co_await twice: pass a named one.)
    template <typename F>
    auto off_thread(const F& f) -> boost::asio::awaitable<std::invoke_result_t<const F&>> {
        co_return co_await boost::asio::co_spawn(m_hashing.get_executor(), call<F>(f),
                                                 boost::asio::use_awaitable);
    }

private:
    template <typename F> static boost::asio::awaitable<std::invoke_result_t<const F&>> call(F f) {
        co_return f();
    }

    const Config& m_config;
    Database& m_db;
    ChangeEvents& m_events;
    Mailer m_mailer;
    Throttle m_throttle;
    SessionLifetimes m_lifetimes;
    boost::asio::thread_pool m_hashing{2};
    // Checked against when the address has no account, so a wrong address costs the same time as a
    // wrong password and the answer's delay does not say which it was.
    std::string m_decoy_hash;
};

// The mail transport the options ask for: the outbox folder, else SMTP, else one that drops each message
// with a logged warning.
std::unique_ptr<MailTransport> make_mail_transport(const Config& config);

// The caller's user id from "Authorization: Bearer TOKEN", or for the event stream (which cannot carry
// headers) from its `token` query value; 401 otherwise. Installed as the router's authenticator.
Authenticator account_authenticator(const std::shared_ptr<Accounts>& accounts);

// POST /v1/auth/signup, login, refresh, logout, verify, resend, forgot, reset.
std::vector<Route> auth_routes(const std::shared_ptr<Accounts>& accounts);

// GET/PATCH /v1/me, PUT/DELETE /v1/me/avatar, GET/PUT /v1/me/settings, GET/POST/DELETE /v1/me/calendar and
// GET /v1/images/{id}.
std::vector<Route> me_routes(const std::shared_ptr<Accounts>& accounts);

} // namespace vantle::server
