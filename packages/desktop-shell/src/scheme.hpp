#pragma once

#include <webkit2/webkit2.h>

namespace vantle::shell {

// Serves the embedded interface at app://vantle/, with the content security policy on every response.
void register_app_scheme(WebKitWebContext* context);

} // namespace vantle::shell
