#pragma once

// What a streaming handler (the server-sent events endpoint) writes to. The HTTP server owns the connection;
// the handler writes until it ends, the peer goes away, or the server drains (wait() answers Closing then).

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <string_view>

namespace vantle::server {

class EventStream {
public:
    enum class Wake { Signalled, TimedOut, Closing };

    EventStream() = default;
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;
    virtual ~EventStream() = default;

    // Sends bytes as they are (the handler formats "data: …\n\n"); false once the peer is gone or the
    // server drains, after which the handler should return.
    virtual boost::asio::awaitable<bool> write(std::string_view data) = 0;

    // Waits until the signaller is called, the time passes, or the server starts draining. A signal given
    // while nobody waits is kept for the next wait, so none is lost.
    virtual boost::asio::awaitable<Wake> wait(std::chrono::milliseconds timeout) = 0;

    // A thread-safe callable that wakes wait(); safe to call after the stream has ended (it does nothing).
    // Listeners on other threads (database notifications) hold this, never the stream itself.
    virtual std::function<void()> signaller() = 0;

    virtual bool closing() const = 0;
};

} // namespace vantle::server
