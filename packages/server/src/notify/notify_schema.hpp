#pragma once

#include <string_view>

namespace vantle::server {

// Schema step of the server's own notices: which reminder of a task has fired, the end-of-day check-in's last
// day per person, the VAPID key pair and the push subscriptions.
// One text serves both dialects.
extern const std::string_view kNotifySchema;

} // namespace vantle::server
