// vantle-cmd: runs one core command headless against the user's data folder, for scripts and tests.
//   vantle-cmd COMMAND ['{"json":"args"}']
// Prints the JSON result on stdout and exits 0, or the error message on stderr and exits 1.

#include "vantle/core/commands.hpp"
#include "vantle/core/paths.hpp"
#include "vantle/core/store.hpp"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// No window and no tray: the due count has nowhere to show, and quitting is the end of the command anyway.
class HeadlessHost final : public vantle::core::AppHost {
public:
    void quit_app() override {}
    vantle::core::TrayIcon* tray_by_id(std::string_view) override { return nullptr; }
};

int usage() {
    std::fputs("usage: vantle-cmd COMMAND ['{\"json\":\"args\"}']\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || std::strcmp(argv[1], "--help") == 0) {
        return usage();
    }
    using namespace vantle::core;
    auto paths = resolve_paths();
    if (!paths) {
        std::cerr << paths.error() << '\n';
        return 1;
    }
    auto store = open_store(*paths);
    if (!store) {
        std::cerr << store.error().message() << '\n';
        return 1;
    }
    DueCountOverride due;
    HeadlessHost host;
    CommandContext ctx{**store, due, *paths, host};
    auto reply = dispatch(ctx, argv[1], argc == 3 ? argv[2] : "{}");
    if (!reply) {
        std::cerr << reply.error() << '\n';
        return 1;
    }
    std::cout << *reply << '\n';
    return 0;
}
