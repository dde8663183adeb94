// Fuzzes the command dispatcher: the first line of the input is the command name, the rest its arguments.
// Every answer must be valid JSON or a non-empty message, and nothing may crash.

#include "vantle/core/commands.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class FuzzHost final : public vantle::core::AppHost {
public:
    void quit_app() override {}
    vantle::core::TrayIcon* tray_by_id(std::string_view) override { return nullptr; }
};

struct World {
    std::filesystem::path root;
    vantle::core::Paths paths;
    std::unique_ptr<vantle::core::Store> store;
    vantle::core::DueCountOverride due;
    FuzzHost host;
    int runs = 0;

    World() {
        // tmpfs keeps the store's fsyncs cheap.
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        root = base / ("vantle-fuzz-" + std::to_string(getpid()));
        paths.roaming = root;
        reopen();
    }
    ~World() {
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // A fresh store now and then, so the lists stay small and the fuzzer fast.
    void reopen() {
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        auto opened = vantle::core::open_store(paths);
        if (!opened) {
            std::abort();
        }
        store = std::move(*opened);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (++world.runs % 2000 == 0) {
        world.reopen();
    }
    std::string input(reinterpret_cast<const char*>(data), size);
    auto newline = input.find('\n');
    std::string command = input.substr(0, newline);
    std::string args = newline == std::string::npos ? "{}" : input.substr(newline + 1);

    vantle::core::CommandContext ctx{*world.store, world.due, world.paths, world.host};
    auto reply = vantle::core::dispatch(ctx, command, args);
    if (reply) {
        if (!nlohmann::json::accept(*reply)) {
            std::abort();
        }
    } else if (reply.error().empty()) {
        std::abort();
    }
    return 0;
}
