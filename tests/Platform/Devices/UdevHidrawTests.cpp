// The system's USB and HID code (libudev, hidraw) against a mocked device tree
// in which the simulated device appears. Each test runs its body in a child
// process started under the umockdev preload library.
#include "DeviceSimulator/TestBed/UmockdevTestBed.h"
#include "DeviceSimulator/UpdateProtocol.h"
#include "Platform/Devices/DeviceBackend.h"
#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace ZEK::Platform {
namespace {

using namespace ZEK::DeviceSimulator;

// In the parent: runs the current test in a child under the test bed and
// returns false. In the child: returns true, and the test body runs.
bool InTestBed()
{
    if (InUmockdevEnvironment()) {
        return true;
    }
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::string output;
    const int status = RunSelfInUmockdev({filter}, output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    return false;
}

std::shared_ptr<SimulatedDevice> MakeDevice(const std::string& settings)
{
    SimulatorConfig config;
    std::string error;
    EXPECT_TRUE(ParseSimulatorConfig(settings, config, error)) << error;
    return std::make_shared<SimulatedDevice>(config);
}

const UsbInterfaceInfo* Find(const std::vector<UsbInterfaceInfo>& list, std::uint16_t vid, std::uint16_t pid)
{
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const auto& info) { return info.vendorId == vid && info.productId == pid; });
    return it == list.end() ? nullptr : &*it;
}

// The path of the listed HID interface of the given identifiers, or empty.
std::string HidPath(DeviceBackend& backend, std::uint16_t vid, std::uint16_t pid)
{
    std::vector<UsbInterfaceInfo> hid;
    if (backend.EnumerateHidInterfaces(hid) != S_OK) {
        return {};
    }
    const auto* found = Find(hid, vid, pid);
    return found != nullptr ? found->path : std::string();
}

// How long an exchange waits for the test bed's reply unless told otherwise:
// only a hang waits this long, so that a loaded sanitizer run, whose test bed
// thread may take seconds to answer, has room.
constexpr int kReplyDeadlineMs = static_cast<int>(std::chrono::milliseconds(ZEK::Test::kWaitDeadline).count());

// One command and its reply through the layer, as the update engine exchanges them.
ZEKRESULT Exchange(HidDevice& device, const Packet& command, std::array<std::uint8_t, kHidInputReportSize>& reply,
                   int timeoutMs = kReplyDeadlineMs)
{
    std::array<std::uint8_t, kHidOutputReportSize> report{};
    std::copy(command.begin(), command.end(), report.begin() + 1);
    const ZEKRESULT written = device.WriteOutputReport(report, timeoutMs);
    if (written != S_OK) {
        return written;
    }
    return device.ReadInputReport(reply, timeoutMs);
}

TEST(UdevHidraw, ListsUsbDevicesAndHidInterfacesWithTheirIdentifiers)
{
    if (!InTestBed()) {
        return;
    }
    UmockdevTestBed bed;
    ASSERT_TRUE(bed.IsValid());
    bed.Attach(MakeDevice("mode=update;vid=0x1209;pid=0x0001"));
    bed.AddOtherDevice(0x046D, 0xC52B, true);
    bed.AddUsbInterface(0x1209, 0x0077); // an interface, not a device: not listed

    const auto backend = CreateSystemDeviceBackend();
    EXPECT_TRUE(backend->IsHidAvailable());
    std::vector<UsbInterfaceInfo> usb;
    ASSERT_EQ(backend->EnumerateUsbDevices(usb), S_OK);
    EXPECT_EQ(usb.size(), 2u);
    const auto* ours = Find(usb, 0x1209, 0x0001);
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->path.rfind("usb#VID_1209&PID_0001#/sys/", 0), 0u) << ours->path;
    EXPECT_NE(Find(usb, 0x046D, 0xC52B), nullptr);

    std::vector<UsbInterfaceInfo> hid;
    ASSERT_EQ(backend->EnumerateHidInterfaces(hid), S_OK);
    EXPECT_EQ(hid.size(), 2u);
    const auto* ourHid = Find(hid, 0x1209, 0x0001);
    ASSERT_NE(ourHid, nullptr);
    EXPECT_EQ(ourHid->path.rfind("hid#VID_1209&PID_0001#/sys/", 0), 0u) << ourHid->path;
    EXPECT_NE(ourHid->path.find("/hidraw/hidraw"), std::string::npos) << ourHid->path;
}

TEST(UdevHidraw, UploadsAnImageToTheBootLoaderThroughHidraw)
{
    if (!InTestBed()) {
        return;
    }
    UmockdevTestBed bed;
    auto device = MakeDevice("mode=update;restart-after-finish=600000");
    bed.Attach(device);
    const auto backend = CreateSystemDeviceBackend();
    const std::string path = HidPath(*backend, kDefaultVendorId, kDefaultProductId);
    ASSERT_FALSE(path.empty());
    auto hid = backend->OpenHidDevice(path);
    ASSERT_NE(hid, nullptr);

    std::array<std::uint8_t, kHidInputReportSize> reply{};
    ASSERT_EQ(Exchange(*hid, MakeCommand(kCommandQuery), reply), S_OK);
    EXPECT_EQ(reply[2], kCommandQuery + kReplyOffset);
    EXPECT_EQ(reply[4], kBootLoaderVersionHigh);
    ASSERT_EQ(Exchange(*hid, MakeCommand(kCommandStart), reply), S_OK);
    EXPECT_EQ(reply[2], kCommandStart + kReplyOffset);

    // Bytes that a terminal would interpret travel unchanged.
    std::vector<std::uint8_t> image(40);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    image[0] = 0x0A;
    image[1] = 0x0D;
    image[2] = 0x03;
    image[3] = 0x7F;
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::size_t size = std::min<std::size_t>(16, image.size() - k * 16);
        ASSERT_EQ(Exchange(*hid, MakeDataBlock(k * 16, k, std::span(image.data() + k * 16, size)), reply), S_OK);
        EXPECT_EQ(reply[2], kCommandDataBlock + kReplyOffset) << "block " << k;
    }
    ASSERT_EQ(Exchange(*hid, MakeCommand(kCommandFinish), reply), S_OK);
    EXPECT_EQ(reply[2], kCommandFinish + kReplyOffset);

    image.resize(48, 0);
    EXPECT_EQ(device->ReceivedImage(), image);
}

TEST(UdevHidraw, AnOpenInterfaceKeepsEveryOtherOpenerAwayFromTheBootLoader)
{
    if (!InTestBed()) {
        return;
    }
    UmockdevTestBed bed;
    bed.Attach(MakeDevice("mode=update"));
    const auto backend = CreateSystemDeviceBackend();
    const std::string path = HidPath(*backend, kDefaultVendorId, kDefaultProductId);
    ASSERT_FALSE(path.empty());
    HidOpenFailure why;
    auto first = backend->OpenHidDevice(path, why);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(why.result, S_OK);

    // Another open of the node (another instance, another user's program)
    // is refused and told why, and sends nothing meanwhile.
    auto second = backend->OpenHidDevice(path, why);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(why.result, kResultDeviceBusy);
    // The node and the system's error of the lock come with it.
    EXPECT_EQ(why.error, EWOULDBLOCK);
    EXPECT_EQ(why.node.rfind("/dev/hidraw", 0), 0u) << why.node;
    std::array<std::uint8_t, kHidInputReportSize> reply{};
    ASSERT_EQ(Exchange(*first, MakeCommand(kCommandQuery), reply), S_OK);
    EXPECT_EQ(reply[2], kCommandQuery + kReplyOffset);

    // Once the holder closes it, the next opener gets it.
    first.reset();
    second = backend->OpenHidDevice(path, why);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(why.result, S_OK);
    ASSERT_EQ(Exchange(*second, MakeCommand(kCommandQuery), reply), S_OK);
    EXPECT_EQ(reply[2], kCommandQuery + kReplyOffset);
}

TEST(UdevHidraw, ReadGivesUpAfterItsTimeOut)
{
    if (!InTestBed()) {
        return;
    }
    UmockdevTestBed bed;
    bed.Attach(MakeDevice("mode=update;fault=timeout@0"));
    const auto backend = CreateSystemDeviceBackend();
    const std::string path = HidPath(*backend, kDefaultVendorId, kDefaultProductId);
    auto hid = backend->OpenHidDevice(path);
    ASSERT_NE(hid, nullptr);
    std::array<std::uint8_t, kHidInputReportSize> reply{};
    ASSERT_EQ(Exchange(*hid, MakeCommand(kCommandStart), reply), S_OK);
    EXPECT_EQ(Exchange(*hid, MakeDataBlock(0, 0, std::vector<std::uint8_t>(16, 1)), reply, 100), kResultTimedOut);
    // The device goes on answering afterwards.
    ASSERT_EQ(Exchange(*hid, MakeDataBlock(0, 0, std::vector<std::uint8_t>(16, 1)), reply), S_OK);
    EXPECT_EQ(reply[2], kCommandDataBlock + kReplyOffset);
}

TEST(UdevHidraw, OpensOnlyTheHidrawNodeOfTheNamedInterface)
{
    if (!InTestBed()) {
        return;
    }
    UmockdevTestBed bed;
    bed.Attach(MakeDevice("mode=update;vid=0x1209;pid=0x0001"));
    const auto backend = CreateSystemDeviceBackend();
    const std::string path = HidPath(*backend, 0x1209, 0x0001);
    ASSERT_FALSE(path.empty());
    std::vector<UsbInterfaceInfo> usb;
    ASSERT_EQ(backend->EnumerateUsbDevices(usb), S_OK);
    ASSERT_EQ(usb.size(), 1u);

    std::string kind;
    std::string syspath;
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    ASSERT_TRUE(SplitInterfacePath(path, kind, vid, pid, syspath));
    std::string usbSyspath;
    ASSERT_TRUE(SplitInterfacePath(usb[0].path, kind, vid, pid, usbSyspath));

    EXPECT_NE(backend->OpenHidDevice(path), nullptr);
    EXPECT_EQ(backend->OpenHidDevice(usb[0].path), nullptr);
    EXPECT_EQ(backend->OpenHidDevice(MakeInterfacePath("hid", 0x1209, 0x0001, usbSyspath)), nullptr);
    EXPECT_EQ(backend->OpenHidDevice(MakeInterfacePath("hid", 0x1209, 0x0002, syspath)), nullptr);
    EXPECT_EQ(backend->OpenHidDevice(MakeInterfacePath("hid", 0x1209, 0x0001, "/dev/hidraw1")), nullptr);
}

TEST(UdevHidraw, FollowsTheDeviceIntoItsBootLoaderAndBack)
{
    if (!InTestBed()) {
        return;
    }
    UmockdevTestBed bed;
    // After its finish reply the boot loader leaves; the device comes back in
    // normal mode 300 ms later.
    auto device = MakeDevice("mode=normal;pid=0x0010;bootpid=0x0011;restart-after-finish=300");
    bed.Attach(device);
    const auto backend = CreateSystemDeviceBackend();
    std::vector<UsbInterfaceInfo> list;
    ASSERT_EQ(backend->EnumerateUsbDevices(list), S_OK);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].productId, 0x0010);
    ASSERT_EQ(backend->EnumerateHidInterfaces(list), S_OK);
    EXPECT_TRUE(list.empty());

    device->SwitchToUpdateMode();
    ASSERT_TRUE(bed.WaitUntilShown(DeviceMode::Update));
    const std::string path = HidPath(*backend, kDefaultVendorId, 0x0011);
    ASSERT_FALSE(path.empty());
    auto hid = backend->OpenHidDevice(path);
    ASSERT_NE(hid, nullptr);
    std::array<std::uint8_t, kHidInputReportSize> reply{};
    ASSERT_EQ(Exchange(*hid, MakeCommand(kCommandStart), reply), S_OK);
    ASSERT_EQ(Exchange(*hid, MakeCommand(kCommandFinish), reply), S_OK);
    EXPECT_EQ(reply[2], kCommandFinish + kReplyOffset);

    // After the restart the device is back with its normal identifiers and
    // the boot loader's interface is gone.
    ASSERT_TRUE(bed.WaitUntilShown(DeviceMode::Normal));
    ASSERT_EQ(backend->EnumerateUsbDevices(list), S_OK);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_NE(Find(list, kDefaultVendorId, 0x0010), nullptr);
    ASSERT_EQ(backend->EnumerateHidInterfaces(list), S_OK);
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace ZEK::Platform
