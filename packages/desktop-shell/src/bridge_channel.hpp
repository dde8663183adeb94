#pragma once

// The names the web view and the web process extension (extension/bridge_extension.cpp) share for the
// page's calls that travel as messages instead of as script messages.
namespace vantle::shell::bridge_channel {

// How one call reached the program.
enum class Route { ScriptMessage, Extension };

// The page's call: a string parameter, the marker object's JSON text.
inline constexpr const char* kCall = "vantle-call";
// Its answer, the reply's JSON text in UTF-8 with no terminator: a byte-array parameter, or for a long
// reply a handle parameter naming the one memory file in the message's fd list that holds it.
inline constexpr const char* kReply = "vantle-reply";
// Its rejection: a string parameter, the host's message.
inline constexpr const char* kError = "vantle-error";
// The page's one way in, a function on the main frame's global object that bridge.js takes and removes.
inline constexpr const char* kGlobal = "__VANTLE_HOST_CHANNEL__";
// The only document the function is given to.
inline constexpr const char* kPagePrefix = "app://vantle/";

} // namespace vantle::shell::bridge_channel
