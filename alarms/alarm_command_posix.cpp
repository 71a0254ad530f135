// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "alarms/alarm_command.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace {

constexpr const char* kShell = "/bin/sh";

std::string EndedHow(const std::string& command, int status) {
    const std::string what = "The alarm command \"" + command + "\" ";
    if (WIFSIGNALED(status)) {
        return what + "was ended by signal " + std::to_string(WTERMSIG(status)) + ".";
    }
    const int code = WEXITSTATUS(status);
    if (code == 127) {
        return what + "could not be run: not found (status 127).";
    }
    return what + "failed with status " + std::to_string(code) + ".";
}

}  // namespace

std::string CAlarmCommands::Run(const std::string& command, const AlarmFacts& facts) {
    std::vector<std::string> added = AlarmEnvironment(facts);
    std::vector<char*> environment;
    for (char** each = environ; *each != nullptr; ++each) {
        // Ours replace any of the same name that the program was started with.
        const bool ours = std::strncmp(*each, "TOLVEX_", 7) == 0;
        if (!ours) {
            environment.push_back(*each);
        }
    }
    for (std::string& each : added) {
        environment.push_back(each.data());
    }
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Not the meter's line, nor any file the program has open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string shell = kShell;
    std::string flag = "-c";
    std::string text = command;
    char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, kShell, &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return "The alarm command \"" + command +
               "\" could not be started: " + std::strerror(failed) + ".";
    }
    running_.push_back({static_cast<long>(pid), command, nullptr});
    return {};
}

std::vector<std::string> CAlarmCommands::Reap() {
    std::vector<std::string> failures;
    std::erase_if(running_, [&](const Started& started) {
        int status = 0;
        const pid_t ended = ::waitpid(static_cast<pid_t>(started.pid), &status, WNOHANG);
        if (ended == 0 || (ended < 0 && errno == EINTR)) {
            return false;
        }
        if (ended > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            failures.push_back(EndedHow(started.command, status));
        }
        return true;
    });
    return failures;
}
