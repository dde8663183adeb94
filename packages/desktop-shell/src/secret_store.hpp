#pragma once

#include <expected>
#include <optional>
#include <string>

namespace vantle::shell {

// Small secrets the page keeps between runs (the signed-in session and its tokens), by key. The
// desktop keeps them in the Secret Service, never in a file of ours or the web view's storage.
class SecretStore {
public:
    SecretStore() = default;
    virtual ~SecretStore() = default;
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;
    SecretStore(SecretStore&&) = delete;
    SecretStore& operator=(SecretStore&&) = delete;

    // The kept value, nullopt when there is none.
    virtual std::expected<std::optional<std::string>, std::string> get(const std::string& key) = 0;
    virtual std::expected<void, std::string> set(const std::string& key, const std::string& value) = 0;
    // Removing a key that is not kept succeeds.
    virtual std::expected<void, std::string> remove(const std::string& key) = 0;
};

// The Secret Service on the session bus (libsecret), items of our own schema "app.vantle.Secret" in the
// default collection. A locked collection is unlocked through the service's own prompt.
class SecretServiceStore final : public SecretStore {
public:
    std::expected<std::optional<std::string>, std::string> get(const std::string& key) override;
    std::expected<void, std::string> set(const std::string& key, const std::string& value) override;
    std::expected<void, std::string> remove(const std::string& key) override;
};

} // namespace vantle::shell
