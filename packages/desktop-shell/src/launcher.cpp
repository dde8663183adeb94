#include "vantle/shell/launcher.hpp"

#include "single_instance.hpp"
#include "startup_marks.hpp"

#include "vantle/core/paths.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vantle::shell {

namespace {

int fail(const std::string& error) {
    std::fprintf(stderr, "error while running Vantle: %s\n", error.c_str());
    return 1;
}

// The shell program: beside the launcher in the build tree, under libexec once installed.
std::filesystem::path shell_program() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = ec ? std::filesystem::path(".") : self.parent_path();
    for (auto candidate : {dir / "vantle-shell", dir.parent_path() / "libexec" / "vantle" / "vantle-shell"}) {
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return dir / "vantle-shell";
}

} // namespace

int launch(int argc, char** argv) {
    auto paths = core::resolve_paths();
    if (!paths) {
        return fail(paths.error());
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::unique_ptr<SingleInstance> instance;
    auto role = SingleInstance::claim(instance_lock_file(paths->app_data_dir()),
                                      instance_socket_file(paths->app_data_dir()), arguments, instance);
    if (!role) {
        return fail(role.error());
    }
    if (*role == SingleInstance::Role::Forwarded) {
        // Benchmarks only: how long a later start took, when they say when it began.
        StartupMarks(StartupMarks::WithoutT0::StayQuiet).mark("forwarded");
        return 0;
    }
    // The lock survives exec when its descriptor does; the shell marks it close-on-exec again.
    int fd = instance->lock_fd();
    ::fcntl(fd, F_SETFD, 0);
    ::setenv(kInstanceLockFdVariable, std::to_string(fd).c_str(), 1);
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        ::setenv(kLauncherVariable, self.c_str(), 1);
    }
    auto program = shell_program();
    argv[0] = const_cast<char*>(program.c_str());
    ::execv(program.c_str(), argv);
    return fail("cannot start " + program.string() + ": " + std::strerror(errno));
}

} // namespace vantle::shell
