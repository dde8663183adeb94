/*
 * A mutex guards the queue and the stop flag; send() and the destructor change them and wake the
 * one thread in run().
 */
#include "mailer.hpp"

#include <iostream>

namespace vantle::server {

// The thread is the last member, so the queue, mutex and condition exist before run() touches
// them.
Mailer::Mailer(std::unique_ptr<MailTransport> transport)
    : m_transport(std::move(transport)), m_thread([this] { run(); }) {}

Mailer::~Mailer() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void Mailer::send(MailMessage message) {
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(message));
    }
    m_wake.notify_one();
}

void Mailer::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) {
            return; // stopping with nothing left to deliver
        }
        MailMessage message = std::move(m_queue.front());
        m_queue.pop_front();
        // Delivery runs unlocked, so send() never waits for a slow transport.
        lock.unlock();
        if (auto delivered = m_transport->deliver(message); !delivered) {
            std::cerr << "mail: " << delivered.error() << '\n';
        }
        lock.lock();
    }
}

} // namespace vantle::server
