// A private D-Bus daemon with python-dbusmock's logind template on it, for
// the tests of the power inhibitor: the machine's own system bus (if there is
// one) is never touched. The daemon and the mock are started here and ended
// by their process ids; $DBUS_SYSTEM_BUS_ADDRESS points at the private bus for
// the life of the object. The mock's ListInhibitors shows what is held.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// The interpreter that has python3-dbusmock: Debian's own, whatever python3
// comes first on PATH.
#ifndef ZEK_DBUSMOCK_PYTHON
#define ZEK_DBUSMOCK_PYTHON "/usr/bin/python3"
#endif

namespace ZEK::Test {

class MockLogind {
public:
    // One entry of ListInhibitors.
    struct Inhibitor {
        std::string what;
        std::string who;
        std::string why;
        std::string mode;
    };

    // Bound of the start-up of the daemon and the mock (a Python start on a
    // loaded machine takes seconds).
    static constexpr std::chrono::seconds kStartDeadline{60};

    // Starts the bus and, with withLogind, the mock on it. Error() tells why
    // a start failed.
    explicit MockLogind(bool withLogind = true)
    {
        char folder[] = "/tmp/zek-mock-logind-XXXXXX";
        if (!::mkdtemp(folder)) {
            mError = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        mFolder = folder;
        if (!StartBus() || (withLogind && !StartLogind())) {
            return;
        }
        if (const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
            mOldAddress = old;
        }
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", mAddress.c_str(), 1);
        mStarted = true;
    }

    ~MockLogind()
    {
        if (mStarted) {
            if (mOldAddress) {
                ::setenv("DBUS_SYSTEM_BUS_ADDRESS", mOldAddress->c_str(), 1);
            } else {
                ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
            }
        }
        End(mMockPid);
        End(mBusPid);
        if (!mFolder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(mFolder, ignored);
        }
    }

    MockLogind(const MockLogind&) = delete;
    MockLogind& operator=(const MockLogind&) = delete;

    bool Started() const { return mStarted; }
    const std::string& Error() const { return mError; }
    const std::string& Address() const { return mAddress; }

    // The inhibitors the mock lists; nullopt (with Error() set) when it
    // cannot be asked.
    std::optional<std::vector<Inhibitor>> ListInhibitors()
    {
        sd_bus* bus = Connect();
        if (!bus) {
            return std::nullopt;
        }
        sd_bus_message* call = nullptr;
        sd_bus_message* reply = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        std::optional<std::vector<Inhibitor>> result;
        int r = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.login1", "/org/freedesktop/login1",
                                               "org.freedesktop.login1.Manager", "ListInhibitors");
        if (r >= 0) {
            r = sd_bus_call(bus, call, 10'000'000, &error, &reply);
        }
        if (r >= 0) {
            r = sd_bus_message_enter_container(reply, 'a', "(ssssuu)");
        }
        if (r >= 0) {
            std::vector<Inhibitor> list;
            for (;;) {
                const char* texts[4] = {};
                std::uint32_t uid = 0;
                std::uint32_t pid = 0;
                r = sd_bus_message_read(reply, "(ssssuu)", &texts[0], &texts[1], &texts[2], &texts[3], &uid, &pid);
                if (r <= 0) {
                    break;
                }
                list.push_back({texts[0], texts[1], texts[2], texts[3]});
            }
            if (r == 0) {
                result = std::move(list);
            }
        }
        if (!result) {
            mError = std::string("ListInhibitors: ") +
                     (sd_bus_error_is_set(&error) ? error.name : std::strerror(r < 0 ? -r : EPROTO));
        }
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_message_unref(call);
        sd_bus_flush_close_unref(bus);
        return result;
    }

    // The number of inhibitors listed; -1 when the mock cannot be asked.
    int CountInhibitors()
    {
        const auto list = ListInhibitors();
        return list ? static_cast<int>(list->size()) : -1;
    }

    // What the daemon and the mock wrote, for failure messages.
    std::string Output() const
    {
        std::ifstream file(mFolder + "/output.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    bool StartBus()
    {
        // Anyone on the machine's own user may own names and call anything:
        // the mock takes logind's name.
        std::ofstream config(mFolder + "/bus.conf");
        config << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig>\n"
                  "  <listen>unix:dir="
               << mFolder
               << "</listen>\n"
                  "  <auth>EXTERNAL</auth>\n"
                  "  <policy context=\"default\">\n"
                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                  "    <allow eavesdrop=\"true\"/>\n"
                  "    <allow own=\"*\"/>\n"
                  "  </policy>\n"
                  "</busconfig>\n";
        config.close();
        if (!config) {
            mError = "the bus configuration could not be written";
            return false;
        }

        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            mError = std::string("pipe2: ") + std::strerror(errno);
            return false;
        }
        // The daemon prints its address on the pipe once it listens.
        mBusPid = Spawn({"dbus-daemon", "--config-file=" + mFolder + "/bus.conf", "--nofork", "--print-address=1"},
                        nullptr, pipeFds[1]);
        ::close(pipeFds[1]);
        if (mBusPid < 0) {
            ::close(pipeFds[0]);
            return false;
        }
        const bool read = ReadLine(pipeFds[0], mAddress);
        ::close(pipeFds[0]);
        if (!read || mAddress.empty()) {
            mError = "dbus-daemon gave no address; its output:\n" + Output();
            return false;
        }
        return true;
    }

    bool StartLogind()
    {
        const std::string variable = "DBUS_SYSTEM_BUS_ADDRESS=" + mAddress;
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            if (std::strncmp(*entry, "DBUS_SYSTEM_BUS_ADDRESS=", 24) != 0) {
                environment.emplace_back(*entry);
            }
        }
        environment.push_back(variable);
        mMockPid = Spawn({ZEK_DBUSMOCK_PYTHON, "-m", "dbusmock", "--template", "logind"}, &environment, -1);
        if (mMockPid < 0) {
            return false;
        }
        // Ready once the mock owns logind's name and answers.
        const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
        while (!ListInhibitors()) {
            int status = 0;
            if (::waitpid(mMockPid, &status, WNOHANG) == mMockPid) {
                mMockPid = -1;
                mError = "the logind mock ended at start (is python3-dbusmock installed for " ZEK_DBUSMOCK_PYTHON
                         "? scripts/setup.sh installs it); its output:\n" +
                         Output();
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                mError = "the logind mock did not answer in time; its output:\n" + Output();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Starts a program (looked up on PATH) with its output in output.log, or
    // standard output on stdoutFd when that is not -1; -1 with Error() set
    // when it cannot start.
    pid_t Spawn(std::vector<std::string> arguments, const std::vector<std::string>* environment, int stdoutFd)
    {
        const int log = ::open((mFolder + "/output.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (log < 0) {
            mError = std::string("output.log: ") + std::strerror(errno);
            return -1;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, stdoutFd >= 0 ? stdoutFd : log, 1);
        posix_spawn_file_actions_adddup2(&actions, log, 2);
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> envCopy = environment ? *environment : std::vector<std::string>{};
        std::vector<char*> envp;
        for (auto& entry : envCopy) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        pid_t pid = -1;
        const int error =
            ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment ? envp.data() : environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(log);
        if (error != 0) {
            mError = "cannot start " + arguments[0] + ": " + std::strerror(error) +
                     " (scripts/setup.sh installs dbus-daemon and python3-dbusmock)";
            return -1;
        }
        return pid;
    }

    bool ReadLine(int fd, std::string& line)
    {
        const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd wait{fd, POLLIN, 0};
            const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return false;
            }
            char c = 0;
            const ssize_t got = ::read(fd, &c, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            if (c == '\n') {
                return true;
            }
            line.push_back(c);
        }
    }

    sd_bus* Connect()
    {
        sd_bus* bus = nullptr;
        int r = sd_bus_new(&bus);
        if (r >= 0) {
            r = sd_bus_set_address(bus, mAddress.c_str());
        }
        if (r >= 0) {
            r = sd_bus_set_bus_client(bus, 1);
        }
        if (r >= 0) {
            r = sd_bus_start(bus);
        }
        if (r < 0) {
            mError = std::string("cannot connect to the private bus: ") + std::strerror(-r);
            sd_bus_flush_close_unref(bus);
            return nullptr;
        }
        return bus;
    }

    static void End(pid_t& pid)
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            pid = -1;
        }
    }

    std::string mFolder;
    std::string mAddress;
    std::string mError;
    std::optional<std::string> mOldAddress;
    pid_t mBusPid = -1;
    pid_t mMockPid = -1;
    bool mStarted = false;
};

} // namespace ZEK::Test
