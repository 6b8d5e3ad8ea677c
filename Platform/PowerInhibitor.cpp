/*
 * Takes a logind inhibitor in the constructor and holds it as a file descriptor until Release or
 * the destructor closes it. The constructor hands its two texts to TakeInhibitor, which opens a
 * bus connection for this one request, waits for the answer and closes the connection again. A
 * failure comes back as a text in mFailure with a descriptor of -1, and a flag shared by all
 * instances lets only the first one reach the debug output.
 */
#include "Platform/PowerInhibitor.h"

#include "Platform/Debug.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace ZEK::Platform {

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kObject = "/org/freedesktop/login1";
constexpr const char* kInterface = "org.freedesktop.login1.Manager";

std::atomic<bool> gFailureReported{false};

std::string ErrorText(int negativeErrno)
{
    return std::strerror(-negativeErrno);
}

// Asks logind for a block inhibitor; the descriptor it returned (our own
// copy, closed on exec), or -1 with failure set.
int TakeInhibitor(std::string_view who, std::string_view why, std::string& failure)
{
    sd_bus* bus = nullptr;
    int r = sd_bus_open_system(&bus);
    if (r < 0) {
        failure = "no system bus (" + ErrorText(r) + ")";
        return -1;
    }
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int descriptor = -1;
    const std::string whoText(who);
    const std::string whyText(why);
    r = sd_bus_message_new_method_call(bus, &call, kService, kObject, kInterface, "Inhibit");
    if (r >= 0) {
        r = sd_bus_message_append(call, "ssss", "sleep:shutdown", whoText.c_str(), whyText.c_str(), "block");
    }
    if (r < 0) {
        failure = "the request could not be made (" + ErrorText(r) + ")";
    } else {
        // sd-bus counts in microseconds, so 5000 ms becomes 5000000.
        r = sd_bus_call(bus, call, static_cast<std::uint64_t>(PowerInhibitor::kCallTimeoutMs) * 1000, &error, &reply);
        if (r < 0) {
            failure = sd_bus_error_is_set(&error) ? std::string("logind did not grant it (") + error.name + ": " +
                                                        (error.message ? error.message : "") + ")"
                                                  : "logind did not answer (" + ErrorText(r) + ")";
        } else {
            int received = -1;
            r = sd_bus_message_read(reply, "h", &received);
            if (r < 0) {
                failure = "logind's answer holds no descriptor (" + ErrorText(r) + ")";
            } else {
                // The reply owns the descriptor it carries: keep a copy of our own.
                descriptor = ::fcntl(received, F_DUPFD_CLOEXEC, 3);
                // errno is positive while ErrorText expects sd-bus's negative form, hence the
                // minus sign.
                if (descriptor < 0) {
                    failure = "the descriptor could not be kept (" + ErrorText(-errno) + ")";
                }
            }
        }
    }
    // Every path after the connection was opened ends here; reply and call may still be null,
    // which the unref calls accept. Dropping the reply closes the descriptor it carries, so this
    // must follow the duplication.
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_flush_close_unref(bus);
    return descriptor;
}

} // namespace

PowerInhibitor::PowerInhibitor(std::string_view who, std::string_view why)
{
    mDescriptor = TakeInhibitor(who, why, mFailure);
    // The exchange runs only after a failure, so a success leaves the flag alone, and of several
    // threads failing together just one writes.
    if (mDescriptor < 0 && !gFailureReported.exchange(true)) {
        WriteDebuggerOutput("No power inhibitor: " + mFailure + "; sleep and shutdown are not held off meanwhile\n");
    }
}

PowerInhibitor::~PowerInhibitor()
{
    Release();
}

void PowerInhibitor::Release()
{
    if (mDescriptor >= 0) {
        ::close(mDescriptor);
        mDescriptor = -1;
    }
}

} // namespace ZEK::Platform
