/*
 * Runs the system device backend where it has nothing to offer: MIDI without a sequencer, and HID
 * paths it must refuse. Failure has to show as empty lists and null pointers, with nothing printed
 * by the MIDI calls.
 */
#include "Platform/Devices/DeviceBackend.h"
#include "Platform/Devices/DeviceIds.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ZEK::Platform {
namespace {

TEST(SystemMidi, WithoutASequencerNothingIsListedNorOpenedAndNothingIsPrinted)
{
    // With a sequencer present the lists could hold real devices, so the expectations would not
    // apply.
    if (::access("/dev/snd/seq", F_OK) == 0) {
        GTEST_SKIP() << "this machine has a MIDI sequencer";
    }
    const auto backend = CreateSystemDeviceBackend();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(backend->ListMidiInputDevices().empty());
    EXPECT_TRUE(backend->ListMidiOutputDevices().empty());
    MidiDeviceInfo device;
    device.name = kDeviceMidiName;
    device.client = 128;
    device.port = 0;
    EXPECT_EQ(backend->OpenMidiInput(device, [](const MidiMessage&) {}), nullptr);
    EXPECT_EQ(backend->OpenMidiOutput(device), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "libasound's error printing must be silenced";
}

TEST(SystemHid, PathsOfAnotherFormOpenNothing)
{
    const auto backend = CreateSystemDeviceBackend();
    EXPECT_TRUE(backend->IsHidAvailable());
    // /dev/null exists, so a null result cannot be put down to a missing file. The /sys/../ case
    // shows that a matching prefix is not enough.
    for (const char* path : {"", "/dev/null", "hid#VID_1209&PID_0001#/dev/null",
                             "hid#VID_1209&PID_0001#/sys/../dev/null", "usb#VID_1209&PID_0001#/sys/devices"}) {
        EXPECT_EQ(backend->OpenHidDevice(path), nullptr) << path;
    }
}

} // namespace
} // namespace ZEK::Platform
