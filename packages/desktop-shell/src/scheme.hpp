#pragma once

#include "server_address.hpp"

#include <webkit2/webkit2.h>

namespace vantle::shell {

// Serves the embedded interface at app://vantle/, with the content security policy on every response:
// connections reach only `server`'s origin, which must outlive the context.
void register_app_scheme(WebKitWebContext* context, ServerAddress& server);

} // namespace vantle::shell
