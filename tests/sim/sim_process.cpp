// SPDX-License-Identifier: MIT
#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

SimProcess::SimProcess(const std::vector<std::string>& args) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

SimProcess::~SimProcess() {
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) {
        ::close(out_);
    }
    if (err_ >= 0) {
        ::close(err_);
    }
}

void SimProcess::Drain(int fd, std::string& into, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
        return;
    }
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
        into.append(buf, static_cast<std::size_t>(n));
    }
}

std::string SimProcess::FirstLine(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (outText_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        const std::size_t before = outText_.size();
        Drain(out_, outText_, 50);
        if (outText_.size() == before && Wait(std::chrono::milliseconds(0)) >= 0) {
            break;
        }
    }
    const std::size_t nl = outText_.find('\n');
    return nl == std::string::npos ? std::string() : outText_.substr(0, nl);
}

int SimProcess::Wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (status_ < 0) {
        int raw = 0;
        const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

void SimProcess::Signal(int sig) {
    ::kill(pid_, sig);
}

std::string SimProcess::ErrorOutput() {
    for (int i = 0; i < 100; ++i) {
        const std::size_t before = errText_.size();
        Drain(err_, errText_, 10);
        if (errText_.size() == before) {
            break;
        }
    }
    return errText_;
}

TimedBytes ReadLine(const std::string& device, std::size_t limit,
                    std::chrono::milliseconds timeout) {
    TimedBytes got;
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return got;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + timeout;
    std::uint8_t buf[4096];
    while (got.bytes.size() < limit && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 50);
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - got.bytes.size()));
        if (n > 0) {
            got.arrivals.emplace_back(got.bytes.size(), std::chrono::steady_clock::now() - start);
            got.bytes.insert(got.bytes.end(), buf, buf + n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;  // hung up: the simulator has gone
        }
    }
    ::close(fd);
    return got;
}

std::vector<std::string> SimArgs(std::vector<std::string> options) {
    options.insert(options.begin(), SIM_PROGRAM);
    return options;
}
