// An engine whose identity probe waits as long as a fault bound while the
// simulated device answers. The device in normal mode always answers the
// identity request, but its reply crosses two threads, which a loaded
// machine may hold back past the engine's second; a device that cannot
// answer still makes the probe give up after the engine's own wait.
#pragma once

#include "DeviceSimulator/SimulatedDevice.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ZEK::Testing {

// Whether a simulated device answers the identity request now.
inline bool AnswersIdentity(const std::shared_ptr<DeviceSimulator::SimulatedDevice>& device)
{
    return device && device->CurrentPresence().mode == DeviceSimulator::DeviceMode::Normal;
}

template <class Engine>
class PatientIdentityProbe : public Engine {
public:
    // Whether the device behind the device layer answers; unset: the
    // engine's own wait.
    std::function<bool()> answers;

protected:
    std::uint32_t GetIdentityReplyTimeoutMs() const override
    {
        return answers && answers() ? 60000 : Engine::GetIdentityReplyTimeoutMs();
    }
};

} // namespace ZEK::Testing
