#pragma once

#include "vantle/core/commands.hpp"
#include "vantle/core/host.hpp"
#include "vantle/core/store.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace vantle::test {

// A fresh folder under /tmp, removed with its contents at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vantle-test-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        if (!made) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = made;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Records what the core asks of the window host.
class RecordingTray final : public core::TrayIcon {
public:
    void set_tooltip(const std::string& text) override { tooltip = text; }
    void set_title(const std::optional<std::string>& t) override { title = t; }
    std::string tooltip;
    std::optional<std::string> title;
};

class RecordingHost final : public core::AppHost {
public:
    void quit_app() override { ++quit_requests; }
    core::TrayIcon* tray_by_id(std::string_view id) override { return id == core::kTrayId ? &tray : nullptr; }
    RecordingTray tray;
    int quit_requests = 0;
};

// A store in a temp folder with the command context around it.
class CoreFixture : public ::testing::Test {
protected:
    CoreFixture() {
        paths.roaming = dir.path();
        auto opened = core::open_store(paths);
        if (!opened) {
            throw std::runtime_error(opened.error().message());
        }
        store = std::move(*opened);
    }

    // Runs a command; answers the parsed result, or fails the test with the message.
    nlohmann::ordered_json ok(std::string_view command,
                              const nlohmann::ordered_json& args = nlohmann::ordered_json::object()) {
        auto r = run(command, args);
        EXPECT_TRUE(r.has_value()) << command << ": " << (r ? "" : r.error());
        return r ? nlohmann::ordered_json::parse(*r) : nlohmann::ordered_json();
    }
    // Runs a command that must fail; answers its message.
    std::string fails(std::string_view command, const nlohmann::ordered_json& args) {
        auto r = run(command, args);
        EXPECT_FALSE(r.has_value()) << command << " succeeded with " << (r ? *r : "");
        return r ? std::string() : r.error();
    }
    core::CommandReply run(std::string_view command, const nlohmann::ordered_json& args) {
        core::CommandContext ctx{*store, due, paths, host};
        return core::dispatch(ctx, command, args.dump());
    }
    nlohmann::ordered_json add(nlohmann::ordered_json input) {
        return ok("add_task", {{"input", std::move(input)}});
    }

    TempDir dir;
    core::Paths paths;
    std::unique_ptr<core::Store> store;
    core::DueCountOverride due;
    RecordingHost host;
};

} // namespace vantle::test
