// Holds off sleep and shutdown while a task must not be cut short: a
// systemd-logind "block" inhibitor for "sleep:shutdown", taken through
// org.freedesktop.login1.Manager.Inhibit on the system bus and held as the
// descriptor logind returns until it is released (logind lets the inhibitor go
// as soon as that descriptor is closed, also when the process dies).
//
// The bus is found by sd-bus's usual rules ($DBUS_SYSTEM_BUS_ADDRESS, else the
// standard socket). Where no system bus can be reached or logind does not grant
// the inhibitor, the task goes on without it: the first such failure of the
// process is written once to the debug output, and nothing is raised.
#pragma once

#include <string>
#include <string_view>

namespace ZEK::Platform {

class PowerInhibitor {
public:
    // The longest wait for the bus and logind's answer.
    static constexpr int kCallTimeoutMs = 5000;

    // Takes the inhibitor: who names the program, why the task (both as
    // logind lists them). Never throws for a missing bus or a refusal.
    PowerInhibitor(std::string_view who, std::string_view why);
    PowerInhibitor(const PowerInhibitor&) = delete;
    PowerInhibitor& operator=(const PowerInhibitor&) = delete;
    // Releases it.
    ~PowerInhibitor();

    // Whether logind granted the inhibitor and it is still held.
    bool IsHeld() const { return mDescriptor >= 0; }
    // Lets the inhibitor go before the end of the object; nothing when none is held.
    void Release();
    // Why none is held when the acquisition failed; empty otherwise.
    const std::string& GetFailure() const { return mFailure; }

private:
    int mDescriptor = -1;
    std::string mFailure;
};

} // namespace ZEK::Platform
