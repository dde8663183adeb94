#include "secret_store.hpp"

#include "glib_ptr.hpp"

#include <libsecret/secret.h>

namespace vantle::shell {

namespace {

// Items are found by the "key" attribute alone; the schema name keeps them apart from other programs'.
const SecretSchema* schema() {
    static const SecretSchema value = {
        .name = "app.vantle.Secret",
        .flags = SECRET_SCHEMA_NONE,
        .attributes = {{.name = "key", .type = SECRET_SCHEMA_ATTRIBUTE_STRING},
                       {.name = nullptr, .type = SECRET_SCHEMA_ATTRIBUTE_STRING}},
        .reserved = 0,
        .reserved1 = nullptr,
        .reserved2 = nullptr,
        .reserved3 = nullptr,
        .reserved4 = nullptr,
        .reserved5 = nullptr,
        .reserved6 = nullptr,
        .reserved7 = nullptr,
    };
    return &value;
}

std::string failure(const char* what, const GErrorPtr& error) {
    std::string text = std::string("the secret store could not ") + what;
    if (error && error->message != nullptr) {
        text += ": ";
        text += error->message;
    }
    return text;
}

using SecretTextPtr = GPtr<gchar, secret_password_free>;

} // namespace

std::expected<std::optional<std::string>, std::string> SecretServiceStore::get(const std::string& key) {
    GErrorPtr error;
    SecretTextPtr value(
        secret_password_lookup_sync(schema(), nullptr, out_arg(error), "key", key.c_str(), nullptr));
    if (error) {
        return std::unexpected(failure("read the secret", error));
    }
    if (!value) {
        return std::nullopt;
    }
    return std::string(value.get());
}

std::expected<void, std::string> SecretServiceStore::set(const std::string& key, const std::string& value) {
    GErrorPtr error;
    const std::string label = "Vantle " + key;
    const gboolean stored =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                   out_arg(error), "key", key.c_str(), nullptr);
    if (stored == FALSE) {
        return std::unexpected(failure("keep the secret", error));
    }
    return {};
}

std::expected<void, std::string> SecretServiceStore::remove(const std::string& key) {
    GErrorPtr error;
    // FALSE without an error only means nothing was kept under the key.
    secret_password_clear_sync(schema(), nullptr, out_arg(error), "key", key.c_str(), nullptr);
    if (error) {
        return std::unexpected(failure("forget the secret", error));
    }
    return {};
}

} // namespace vantle::shell
