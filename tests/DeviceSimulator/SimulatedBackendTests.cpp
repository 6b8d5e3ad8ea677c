/*
 * Drives the platform layer's free USB, HID and MIDI functions against a simulated device. One
 * fixture parses a settings string, builds the device from it and installs a backend over that
 * device; the other lets an environment variable choose the backend. The tests then enumerate,
 * open and exchange bytes through the free functions, and look at the device object itself for
 * counters or to change its mode. The installed backend outlives a single test, so both fixtures
 * set it back to null when a test ends.
 */
#include "DeviceSimulator/SimulatedBackend.h"

#include "Platform/Devices/DeviceIds.h"
#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>

namespace ZEK::DeviceSimulator {
namespace {

using namespace ZEK::Platform;

constexpr std::uint8_t kQuery[] = {0x55, 0x4F, 0xC4};

// Builds an output report with the command starting at index 1; index 0 stays 0 as the report id
// and the tail is zero. kQuery becomes 00 55 4F C4 00 and so on. The command must be at least one
// byte shorter than the report.
std::array<std::uint8_t, kHidOutputReportSize> Report(std::span<const std::uint8_t> command)
{
    std::array<std::uint8_t, kHidOutputReportSize> report{};
    std::copy(command.begin(), command.end(), report.begin() + 1);
    return report;
}

// Runs the layer's free functions against a simulated device.
class SimulatedBackend : public testing::Test {
protected:
    void TearDown() override { SetDeviceBackend(nullptr); }

    // Builds the device from the settings and installs a backend over it. A string that does not
    // parse fails the test before a device is made. Calling it again within a test replaces both
    // the device and the backend.
    void Use(const std::string& settings)
    {
        SimulatorConfig config;
        std::string error;
        ASSERT_TRUE(ParseSimulatorConfig(settings, config, error)) << error;
        device = std::make_shared<SimulatedDevice>(config);
        SetDeviceBackend(CreateSimulatedDeviceBackend(device));
    }

    // Shared with the backend, so a test can read the counters of the very device the free
    // functions talk to, or switch its mode.
    std::shared_ptr<SimulatedDevice> device;
};

// Collects captured messages from the capture thread.
struct Capture {
    // The callback holds a pointer to this Capture, which must therefore outlive the input port.
    // The tests declare the Capture before the port, so it is destroyed after it.
    MidiCaptureCallback Callback()
    {
        return [this](const MidiMessage& message) {
            std::lock_guard lock(mutex);
            messages.push_back(message);
            arrived.notify_all();
        };
    }

    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // The condition is tested before waiting, so messages that came earlier count too. On a
        // timeout the result is false unless enough have arrived by then.
        return arrived.wait_for(lock, ZEK::Test::kWaitDeadline, [&] { return messages.size() >= count; });
    }

    std::size_t Count()
    {
        std::lock_guard lock(mutex);
        return messages.size();
    }

    // Guards messages, which the capture thread fills while the test thread waits or counts.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<MidiMessage> messages;
};

TEST_F(SimulatedBackend, NormalModeShowsTheUsbDeviceAndItsMidiPortsOnly)
{
    Use("mode=normal;vid=0x1209;pid=0x0005");
    EXPECT_TRUE(IsHidAvailable());
    std::vector<UsbInterfaceInfo> usb;
    ASSERT_EQ(EnumerateUsbDevices(usb), S_OK);
    ASSERT_EQ(usb.size(), 1u);
    EXPECT_EQ(usb[0].vendorId, 0x1209);
    EXPECT_EQ(usb[0].productId, 0x0005);
    // The ids stand in the path as four hex digits, so vid=0x1209 and pid=0x0005 give
    // VID_1209&PID_0005.
    EXPECT_NE(usb[0].path.find("VID_1209&PID_0005"), std::string::npos);

    // The list starts with one entry, so finding it empty afterwards shows that the enumeration
    // clears what it is given.
    std::vector<UsbInterfaceInfo> hid{UsbInterfaceInfo{}};
    ASSERT_EQ(EnumerateHidInterfaces(hid), S_OK);
    EXPECT_TRUE(hid.empty());

    const auto inputs = ListMidiInputDevices();
    const auto outputs = ListMidiOutputDevices();
    ASSERT_EQ(inputs.size(), 1u);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(inputs[0].name, kDeviceMidiName);
    EXPECT_EQ(outputs[0].name, kDeviceMidiName);
    EXPECT_EQ(inputs[0].vendorId, 0x1209);
}

TEST_F(SimulatedBackend, AbsentDeviceShowsNothing)
{
    Use("mode=absent");
    std::vector<UsbInterfaceInfo> usb;
    // A missing device is no error: the enumeration succeeds with an empty list, and only opening
    // a port by name gives null.
    EXPECT_EQ(EnumerateUsbDevices(usb), S_OK);
    EXPECT_TRUE(usb.empty());
    EXPECT_TRUE(ListMidiInputDevices().empty());
    EXPECT_EQ(OpenMidiOutputByName(kDeviceMidiName), nullptr);
}

TEST_F(SimulatedBackend, BootLoaderAnswersThroughTheHidLayer)
{
    // The two product ids differ so the test can tell which one is shown: in update mode both
    // lists must carry 0x0008, not 0x0007.
    Use("mode=update;pid=0x0007;bootpid=0x0008");
    std::vector<UsbInterfaceInfo> usb;
    ASSERT_EQ(EnumerateUsbDevices(usb), S_OK);
    ASSERT_EQ(usb.size(), 1u);
    EXPECT_EQ(usb[0].productId, 0x0008);
    std::vector<UsbInterfaceInfo> hid;
    ASSERT_EQ(EnumerateHidInterfaces(hid), S_OK);
    ASSERT_EQ(hid.size(), 1u);
    EXPECT_EQ(hid[0].productId, 0x0008);

    EXPECT_EQ(OpenHidDevice(usb[0].path), nullptr) << "a USB device path is no HID interface";
    EXPECT_EQ(OpenHidDevice("/dev/hidraw0"), nullptr);
    auto handle = OpenHidDevice(hid[0].path);
    ASSERT_NE(handle, nullptr);

    ASSERT_EQ(handle->WriteOutputReport(Report(kQuery), 1000), S_OK);
    std::array<std::uint8_t, kHidInputReportSize> reply{};
    ASSERT_EQ(handle->ReadInputReport(reply, 1000), S_OK);
    // An input report has no leading report id, so the reply starts at index 0 while the command
    // started at index 1. The command byte comes back raised by 0x30: 0xC4 is answered with 0xF4.
    EXPECT_EQ(reply[0], 0x55);
    EXPECT_EQ(reply[1], 0x49);
    EXPECT_EQ(reply[2], 0xF4);

    // The query's single reply has already been read, so this read runs into its timeout.
    EXPECT_EQ(handle->ReadInputReport(reply, 20), kResultTimedOut);
    auto numbered = Report(kQuery);
    // Any id but 0 in the first byte differs from what Report builds; here 1 makes the write fail
    // although the command behind it is valid.
    numbered[0] = 1;
    EXPECT_EQ(handle->WriteOutputReport(numbered, 1000), E_FAIL);
}

TEST_F(SimulatedBackend, OpenHidInterfaceFailsOnceTheDeviceHasGone)
{
    Use("mode=update;fault=vanish@0");
    std::vector<UsbInterfaceInfo> hid;
    ASSERT_EQ(EnumerateHidInterfaces(hid), S_OK);
    ASSERT_EQ(hid.size(), 1u);
    auto handle = OpenHidDevice(hid[0].path);
    ASSERT_NE(handle, nullptr);
    const std::uint8_t start[] = {0x55, 0x4F, 0xC1};
    const std::uint8_t block[] = {0x55, 0x4F, 0xC2};
    std::array<std::uint8_t, kHidInputReportSize> reply{};
    ASSERT_EQ(handle->WriteOutputReport(Report(start), 1000), S_OK);
    ASSERT_EQ(handle->ReadInputReport(reply, 1000), S_OK);
    // The write that makes the device vanish still succeeds. The loss shows at the read after it,
    // and from then on in writes as well.
    ASSERT_EQ(handle->WriteOutputReport(Report(block), 1000), S_OK);
    EXPECT_EQ(handle->ReadInputReport(reply, 1000), kResultDeviceGone);
    EXPECT_EQ(handle->WriteOutputReport(Report(kQuery), 1000), kResultDeviceGone);
    // The list still holds the entry from the first enumeration and must come back empty.
    ASSERT_EQ(EnumerateHidInterfaces(hid), S_OK);
    EXPECT_TRUE(hid.empty());
    EXPECT_EQ(OpenHidDevice(MakeInterfacePath("hid", kDefaultVendorId, kDefaultProductId, "simulated/hid")), nullptr);
}

// A node the open fails on is named with the system's error: one this user
// may not open is told apart from one that is not there.
TEST_F(SimulatedBackend, AFailedOpenOfTheStandInNodeCarriesTheSystemsError)
{
    // mkdtemp replaces the six X in place, so the name has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/zek-simulated-node-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string node = std::string(folder) + "/hidraw";
    struct Case {
        const char* name;
        int error;
        ZEKRESULT result;
    };
    // Both permission errors map to the access-denied result, while ENODEV gives the general
    // E_FAIL. The raw error number is kept beside the result in each case.
    const Case cases[] = {
        {"EACCES", EACCES, kResultAccessDenied}, {"EPERM", EPERM, kResultAccessDenied}, {"ENODEV", ENODEV, E_FAIL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round installs a fresh device whose settings name the error, so the test needs no
        // node with special permissions.
        Use("mode=update;node=" + node + ";node-open-error=" + c.name);
        std::vector<UsbInterfaceInfo> hid;
        ASSERT_EQ(EnumerateHidInterfaces(hid), S_OK);
        ASSERT_EQ(hid.size(), 1u);
        HidOpenFailure why;
        EXPECT_EQ(OpenHidDevice(hid[0].path, why), nullptr);
        EXPECT_EQ(why.result, c.result);
        EXPECT_EQ(why.error, c.error);
        EXPECT_EQ(why.node, node);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(SimulatedBackend, TheStandInNodeIsLockedWhileTheBootLoaderIsOpen)
{
    char folder[] = "/tmp/zek-simulated-node-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string node = std::string(folder) + "/hidraw";
    Use("mode=update;node=" + node);
    std::vector<UsbInterfaceInfo> hid;
    ASSERT_EQ(EnumerateHidInterfaces(hid), S_OK);
    ASSERT_EQ(hid.size(), 1u);

    // Another program holds the node: the boot loader is not opened.
    const int other = ::open(node.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    // A flock lock belongs to the open file description, not to the process. A second open of the
    // same path therefore conflicts even within this test, which lets this descriptor play the
    // other program.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    HidOpenFailure why;
    EXPECT_EQ(OpenHidDevice(hid[0].path, why), nullptr);
    EXPECT_EQ(why.result, kResultDeviceBusy);
    EXPECT_EQ(why.node, node);
    // This is the error flock gives with LOCK_NB when the lock is held elsewhere; it is passed on
    // next to the busy result.
    EXPECT_EQ(why.error, EWOULDBLOCK);
    ::close(other);

    // Open, it holds the node against every other opener.
    auto handle = OpenHidDevice(hid[0].path, why);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(why.result, S_OK);
    // Opening the node still works, since the lock is advisory; only taking the lock fails.
    const int later = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(later, 0);
    EXPECT_NE(::flock(later, LOCK_EX | LOCK_NB), 0);
    // A second open through the layer is refused as well, while the first handle lives.
    EXPECT_EQ(OpenHidDevice(hid[0].path), nullptr);
    // Closing the handle gives up the lock, so the descriptor that was refused above can now take
    // it.
    handle.reset();
    EXPECT_EQ(::flock(later, LOCK_EX | LOCK_NB), 0);
    ::close(later);
    std::filesystem::remove_all(folder);
}

TEST_F(SimulatedBackend, IdentityRequestIsAnsweredOnTheInputPort)
{
    Use("version=5.3");
    Capture capture;
    auto input = OpenMidiInputByName(kDeviceMidiName, capture.Callback());
    auto output = OpenMidiOutputByName(kDeviceMidiName);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(OpenMidiInputByName("Another Device", capture.Callback()), nullptr);

    // The identity request of the MIDI standard, with 7F addressing all devices. The reply has 02
    // at index 4, where the request has 01.
    const std::uint8_t request[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    // Not started yet: the reply is dropped.
    ASSERT_EQ(output->SendLongMessage(request), S_OK);
    ASSERT_TRUE(input->Start());
    ASSERT_EQ(output->SendLongMessage(request), S_OK);
    ASSERT_TRUE(capture.WaitFor(1));
    // The port is closed before messages is read below without its lock.
    input.reset();

    // Exactly one message shows that the reply to the first request was not kept and delivered
    // after Start.
    ASSERT_EQ(capture.messages.size(), 1u);
    const auto& reply = capture.messages[0].bytes;
    ASSERT_EQ(reply.size(), 37u);
    EXPECT_EQ(reply[0], 0xF0);
    EXPECT_EQ(reply[4], 0x02);
    // The version from the settings: 5.3 puts 5 at index 13 and 3 at index 14.
    EXPECT_EQ(reply[13], 5);
    EXPECT_EQ(reply[14], 3);
    EXPECT_EQ(reply[36], 0xF7);
    // Both requests reached the device; only the first reply was lost, on the input side.
    EXPECT_EQ(device->GetCounters().identityRequests, 2u);
}

TEST_F(SimulatedBackend, StoppedInputHandsNothingOn)
{
    Use("mode=normal");
    Capture capture;
    auto input = OpenMidiInputByName(kDeviceMidiName, capture.Callback());
    auto output = OpenMidiOutputByName(kDeviceMidiName);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(input->Start());
    input->Stop();
    const std::uint8_t request[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    ASSERT_EQ(output->SendLongMessage(request), S_OK);
    // The count is taken after the port is closed, so a message handed on up to that point would
    // be seen.
    input.reset();
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(SimulatedBackend, MessageSizesAreChecked)
{
    Use("mode=normal");
    auto output = OpenMidiOutputByName(kDeviceMidiName);
    ASSERT_NE(output, nullptr);
    const std::uint8_t noteOn[] = {0x90, 0x3C, 0x64};
    // A short message takes one to three bytes as tested here: three pass, while four or none are
    // refused as invalid arguments.
    const std::uint8_t tooLong[] = {0x90, 0x3C, 0x64, 0x00};
    EXPECT_EQ(output->SendShortMessage(noteOn), S_OK);
    EXPECT_EQ(output->SendShortMessage(tooLong), E_INVALIDARG);
    EXPECT_EQ(output->SendShortMessage({}), E_INVALIDARG);
    EXPECT_EQ(output->SendLongMessage({}), E_INVALIDARG);
}

TEST_F(SimulatedBackend, MidiPortsGoWhenTheDeviceEntersItsBootLoader)
{
    Use("mode=normal");
    auto devices = ListMidiOutputDevices();
    ASSERT_EQ(devices.size(), 1u);
    auto output = OpenMidiOutput(devices[0]);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->IsDevicePresent());

    // The mode changes beneath an open port. The output object stays usable, but reports the
    // device as gone instead of sending.
    device->SwitchToUpdateMode();
    EXPECT_FALSE(output->IsDevicePresent());
    const std::uint8_t request[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    EXPECT_EQ(output->SendLongMessage(request), kResultDeviceGone);
    EXPECT_TRUE(ListMidiOutputDevices().empty());
    // This entry was listed before the switch; opening from such an old entry gives null.
    EXPECT_EQ(OpenMidiOutput(devices[0]), nullptr);
}

// The program's way to the simulator: UPDATER_SIMULATED_DEVICE.
class BackendChoice : public testing::Test {
protected:
    // Environment and backend both belong to the process, so they are reset here to keep a test's
    // choice from reaching the next one.
    void TearDown() override
    {
        ::unsetenv(kSimulatedDeviceVariable);
        SetDeviceBackend(nullptr);
    }

    // Null removes the variable, while an empty string sets it to an empty value; the two lead to
    // different results. The backend is cleared first, so what is found afterwards comes from the
    // install call.
    static SimulatedDeviceChoice InstallWith(const char* value)
    {
        if (value != nullptr) {
            ::setenv(kSimulatedDeviceVariable, value, 1);
        } else {
            ::unsetenv(kSimulatedDeviceVariable);
        }
        SetDeviceBackend(nullptr);
        return InstallSimulatedDeviceFromEnvironment();
    }
};

TEST_F(BackendChoice, TheEnvironmentVariableSelectsTheSimulator)
{
    const auto choice = InstallWith("mode=update;pid=0x0033");
    EXPECT_TRUE(choice.installed);
    ASSERT_NE(choice.device, nullptr);
    EXPECT_TRUE(choice.error.empty());
    const auto backend = GetDeviceBackend();
    EXPECT_EQ(GetDeviceBackend(), backend) << "installed once, then kept";
    std::vector<UsbInterfaceInfo> hid;
    ASSERT_EQ(EnumerateHidInterfaces(hid), S_OK);
    ASSERT_EQ(hid.size(), 1u);
    EXPECT_EQ(hid[0].productId, 0x0033);
    auto handle = OpenHidDevice(hid[0].path);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->WriteOutputReport(Report(kQuery), 1000), S_OK);
    // The query went through the free functions, so a count of 1 ties the installed backend to the
    // device handed back.
    EXPECT_EQ(choice.device->GetCounters().queries, 1u) << "the installed backend serves the returned device";
}

TEST_F(BackendChoice, AnEmptyValueSimulatesTheDefaultDevice)
{
    const auto choice = InstallWith("");
    // A variable that is set but empty still selects the simulator, with default settings.
    EXPECT_TRUE(choice.installed);
    ASSERT_NE(choice.device, nullptr);
    EXPECT_EQ(choice.device->CurrentPresence().mode, DeviceMode::Normal);
    EXPECT_EQ(choice.device->CurrentPresence().vendorId, kDefaultVendorId);
    std::vector<UsbInterfaceInfo> usb;
    ASSERT_EQ(EnumerateUsbDevices(usb), S_OK);
    ASSERT_EQ(usb.size(), 1u);
    EXPECT_EQ(usb[0].vendorId, kDefaultVendorId);
}

TEST_F(BackendChoice, ABadValueIsReportedAndSimulatesNoDevice)
{
    // Capturing has to start before the install call, which prints the complaint.
    testing::internal::CaptureStderr();
    const auto choice = InstallWith("mode=sideways");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("UPDATER_SIMULATED_DEVICE"), std::string::npos);
    EXPECT_NE(printed.find("sideways"), std::string::npos);
    // A backend is installed although no device exists: HID counts as available, and the
    // enumerations succeed with empty lists.
    EXPECT_TRUE(choice.installed);
    EXPECT_NE(choice.error.find("\"mode\""), std::string::npos);
    EXPECT_EQ(choice.device, nullptr);
    EXPECT_TRUE(IsHidAvailable());
    std::vector<UsbInterfaceInfo> usb;
    EXPECT_EQ(EnumerateUsbDevices(usb), S_OK);
    EXPECT_TRUE(usb.empty());
    EXPECT_TRUE(ListMidiInputDevices().empty());
}

TEST_F(BackendChoice, WithoutTheVariableTheBackendStaysAsItIs)
{
    // A backend without a device serves as a recognisable pointer. InstallWith cannot be used
    // here, because it would clear this backend before the install call.
    const auto before = CreateSimulatedDeviceBackend(nullptr);
    ::unsetenv(kSimulatedDeviceVariable);
    SetDeviceBackend(before);
    const auto choice = InstallSimulatedDeviceFromEnvironment();
    EXPECT_FALSE(choice.installed);
    EXPECT_EQ(choice.device, nullptr);
    EXPECT_TRUE(choice.error.empty());
    EXPECT_EQ(GetDeviceBackend(), before);
}

} // namespace
} // namespace ZEK::DeviceSimulator
