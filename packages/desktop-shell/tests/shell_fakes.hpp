#pragma once

#include "glib_ptr.hpp"
#include "host_commands.hpp"
#include "test_support.hpp"
#include "window_controls.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantle::shell::test {

// Records which window controls were used, in order.
class FakeWindow final : public WindowControls {
public:
    void minimize() override { calls.emplace_back("minimize"); }
    void toggle_maximize() override { calls.emplace_back("toggle_maximize"); }
    void hide() override { calls.emplace_back("hide"); }
    void start_drag() override { calls.emplace_back("start_drag"); }
    std::vector<std::string> calls;
};

// Secrets kept in memory; `failure`, when set, is every call's answer.
class FakeSecrets final : public SecretStore {
public:
    std::expected<std::optional<std::string>, std::string> get(const std::string& key) override {
        if (failure) {
            return std::unexpected(*failure);
        }
        auto it = kept.find(key);
        return it == kept.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::expected<void, std::string> set(const std::string& key, const std::string& value) override {
        if (failure) {
            return std::unexpected(*failure);
        }
        kept[key] = value;
        return {};
    }
    std::expected<void, std::string> remove(const std::string& key) override {
        if (failure) {
            return std::unexpected(*failure);
        }
        kept.erase(key);
        return {};
    }
    std::map<std::string, std::string> kept;
    std::optional<std::string> failure;
};

// The core's test folder: a fresh folder, removed with its contents at the end of the test.
using vantle::test::TempDir;

// The services of the shell's own commands with stand-ins that record what they were asked, and
// answer what the test sets.
struct FakeServices {
    TempDir config;
    FakeWindow window;
    Autostart autostart{config.path(), "/usr/bin/vantle"};
    std::vector<Notice> notifications;
    std::vector<std::string> opened;
    std::expected<void, std::string> notify_result;
    std::expected<void, std::string> open_result;
    FakeSecrets secrets;
    ServerAddress server_address{config.path() / "vantle" / "server-address", "http://127.0.0.1:8787"};

    HostServices services() {
        return HostServices{
            .window = window,
            .autostart = autostart,
            .show_notification =
                [this](const Notice& notice) {
                    notifications.push_back(notice);
                    return notify_result;
                },
            .open_external =
                [this](const std::string& uri) {
                    opened.push_back(uri);
                    return open_result;
                },
            .secrets = secrets,
            .server_address = server_address,
        };
    }
};

} // namespace vantle::shell::test
