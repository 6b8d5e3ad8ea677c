// Runs the updater executable against the simulated device, the way an
// installer would: the exit codes of the unattended options, what the program
// writes to its standard output and error, an unattended update whose
// received image equals the file, and the signals that ask it to end.
#include <gtest/gtest.h>

#include "Support/DebugCapture.h"
#include "Support/DeviceStep.h"
#include "Support/ScopedVariable.h"
#include "Support/SharedMapping.h"
#include "Support/UpdaterRun.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ZEK::Testing::ReadAll;

struct Outcome {
    // -1 when the program did not exit normally within a minute.
    int exitCode = -1;
    std::string out;
    std::string err;
};

class UpdaterProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("updater-program-" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
        mImage = mFolder / "image.bin";
        WriteImage(mImage);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // 1000 bytes: not a multiple of the 16-byte block, so the last block is filled.
    static void WriteImage(const fs::path& path) { ZEK::Testing::WriteTestImage(path); }

    static std::string FileOption(const fs::path& image) { return "-ABSOLUTE_FIRMWARE_FILE_PATH=" + image.string(); }
    std::string FileOption() const { return FileOption(mImage); }

    // Runs the program with the simulator configured by `device`, each
    // argument passed as it is, without a display, and collects its exit code
    // and output; a program that hangs fails the test instead of holding it.
    Outcome RunUpdater(const std::string& device, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {}) const
    {
        ZEK::Testing::UpdaterRun run(mFolder, "run", device, arguments, false, {}, environment);
        Outcome outcome;
        if (!run.Started()) {
            return outcome;
        }
        outcome.exitCode = run.WaitForExit(std::chrono::minutes(1));
        outcome.out = run.Output();
        outcome.err = run.ErrorOutput();
        return outcome;
    }

    // The received image of a silent update equals the image file, filled up
    // to whole 16-byte blocks.
    void ExpectDelivered(const fs::path& image, const fs::path& received) const
    {
        const std::vector<char> sent = ReadAll(image);
        std::vector<char> got = ReadAll(received);
        ASSERT_EQ(got.size(), 1008u); // whole 16-byte blocks
        for (std::size_t i = sent.size(); i < got.size(); ++i) {
            EXPECT_EQ(got[i], 0) << "fill byte " << i;
        }
        got.resize(sent.size());
        EXPECT_EQ(got, sent);
    }

    // A copy of the program installed as PREFIX/bin/NAME below the test's
    // folder, with its data folder (DataFolder), where it looks for images.
    fs::path InstallCopy() const
    {
        const fs::path program = mFolder / "prefix" / "bin" / fs::path(UPDATER_PROGRAM).filename();
        fs::create_directories(program.parent_path());
        fs::create_directories(DataFolder(program));
        fs::copy_file(UPDATER_PROGRAM, program);
        return program;
    }
    // The data folder of such a copy: PREFIX/share/NAME.
    static fs::path DataFolder(const fs::path& program)
    {
        return program.parent_path().parent_path() / "share" / program.filename();
    }

    // A run that needs the window, without a display: a start-up error that
    // says why on standard error, nothing on standard output.
    static void ExpectNeedsWindow(const Outcome& outcome)
    {
        EXPECT_EQ(outcome.exitCode, 100) << outcome.err;
        EXPECT_NE(outcome.err.find("no display can be opened"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }

    // The step that releases the boot loader's replies, which the device
    // holds until then; the tests that hold them never take it.
    ZEK::Testing::DeviceStep HeldReplies() const { return {"hold-until", mFolder / "released"}; }

    fs::path mFolder;
    fs::path mImage;
};

TEST_F(UpdaterProgram, ReturnsTheDeviceStateAsExitCode)
{
    struct Case {
        const char* device;
        int exitCode;
    };
    const Case cases[] = {
        {"mode=absent", 1},
        {"mode=update", 3},
        {"mode=normal;version=5.3", 4},
        {"mode=normal;version=5.2", 5},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunUpdater(c.device, {"-RETURN_UPDATE_MODE_STATUS", FileOption()});
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.device;
        // The installer reads the exit code; standard output stays empty.
        EXPECT_EQ(outcome.out, "") << c.device;
    }
}

TEST_F(UpdaterProgram, SilentUpdateDeliversTheImageByteForByte)
{
    const fs::path received = mFolder / "received.bin";
    const Outcome outcome = RunUpdater("mode=update;image-out=" + received.string(), {"-SILENT", FileOption()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    ExpectDelivered(mImage, received);
}

TEST_F(UpdaterProgram, EveryArgumentReachesTheProgramWhole)
{
    struct Case {
        const char* name;
        // Whether the option holds the path between quotation marks that
        // reach the program, as a shell passes them on.
        bool quoted;
    };
    const Case cases[] = {
        {"a b.bin", false},
        {"a\tb.bin", false},
        {"a b.bin", true},
        // An image named like an option, before the real one.
        {"fw-SILENT_x.bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path image = mFolder / c.name;
        WriteImage(image);
        const fs::path received = mFolder / "received.bin";
        fs::remove(received);
        const std::string option =
            c.quoted ? "-ABSOLUTE_FIRMWARE_FILE_PATH=\"" + image.string() + "\"" : FileOption(image);
        const Outcome outcome = RunUpdater("mode=update;image-out=" + received.string(), {option, "-SILENT"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        ExpectDelivered(image, received);
    }
}

TEST_F(UpdaterProgram, AnImageNamedLikeAnOptionTurnsNothingOn)
{
    fs::create_directories(mFolder / "up-SILENT dir");
    const fs::path image = mFolder / "up-SILENT dir" / "fw.bin";
    WriteImage(image);
    const fs::path received = mFolder / "received.bin";
    const Outcome outcome = RunUpdater("mode=update;image-out=" + received.string(), {FileOption(image)});
    // No unattended update: the window is needed, and there is no display.
    ExpectNeedsWindow(outcome);
    EXPECT_FALSE(fs::exists(received));
}

TEST_F(UpdaterProgram, AnUnattendedUpdateThatIsNotMadeEndsWithSixAndSaysWhy)
{
    struct Case {
        const char* device;
        // The end of the line on standard error.
        const char* why;
    };
    // 1000 bytes make 63 blocks; faults count blocks from 0.
    const Case cases[] = {
        {"mode=normal;version=5.2", "the device is not in its boot loader (update mode); put it into update mode by "
                                    "hand first."},
        {"mode=update;fault=timeout@3",
         "block 4 of 63: no reply from the device within 2000 ms; the device confirmed 3 of "
         "63 blocks, so its firmware is incomplete."},
        {"mode=update;fault=garble@3",
         "block 4 of 63: the reply is garbled; the device confirmed 3 of 63 blocks, so its firmware is incomplete."},
        {"mode=update;fault=nak-start",
         "the device refused to start the upload, so it took nothing and its firmware is untouched."},
        {"mode=update;fault=vanish@3",
         "block 4 of 63: the device is gone; the device confirmed 3 of 63 blocks, so its firmware is incomplete."},
        {"mode=update;fault=timeout@0",
         "block 1 of 63: no reply from the device within 2000 ms; the device confirmed 0 of "
         "63 blocks, so its firmware is incomplete."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const Outcome outcome = RunUpdater(c.device, {"-SILENT", FileOption()});
        EXPECT_EQ(outcome.exitCode, 6);
        EXPECT_EQ(outcome.out, "");
        const std::string line = "The unattended firmware update did not succeed: " + std::string(c.why) + "\n";
        EXPECT_NE(outcome.err.find(line), std::string::npos) << outcome.err;
    }
}

TEST_F(UpdaterProgram, EveryOptionIsMatchedWithoutRegardToCase)
{
    const fs::path received = mFolder / "received.bin";
    const std::string receive = ";image-out=" + received.string();
    ZEK::Test::UdpReceiver log;
    const std::string programFolder = fs::path(UPDATER_PROGRAM).parent_path().string();
    struct Case {
        std::string device;
        std::vector<std::string> arguments;
        // Each case's exit code tells the option was seen: without it the
        // run would need the window (100) or end otherwise.
        int exitCode;
        bool delivered;
        // Part of what standard error says.
        std::string said;
        bool logged;
    };
    const Case cases[] = {
        {"mode=update", {"-return_update_mode_status", FileOption()}, 3, false, "", false},
        {"mode=update" + receive, {"-Silent", FileOption()}, 0, true, "", false},
        {"mode=normal;version=5.3", {"-silent_if_update_not_needed", FileOption()}, 0, false, "", false},
        {"mode=update" + receive, {"-start_Update_automatically", FileOption()}, 0, true, "", false},
        {"mode=update" + receive, {"-SILENT", "-absolute_firmware_file_path=" + mImage.string()}, 0, true, "", false},
        {"mode=update",
         {"-RETURN_UPDATE_MODE_STATUS", "-Firmware_Image_Name=no-such.bin"},
         7,
         false,
         "\"" + programFolder + "/no-such.bin\" cannot be sent",
         false},
        // Up to date: only a forced update is made, and without the boot
        // loader it is not.
        {"mode=normal;version=5.3", {"-SILENT", "-always_update", FileOption()}, 6, false, "", false},
        {"mode=normal;version=5.2;vid=0x1234;pid=0x42;bootpid=0x43",
         {"-RETURN_UPDATE_MODE_STATUS", "-device_vid=4660", "-Device_Pid=66", "-device_bootloader_pid=67",
          FileOption()},
         5,
         false,
         "",
         false},
        {"mode=absent",
         {"-RETURN_UPDATE_MODE_STATUS", "-debug_console:" + std::to_string(log.Port()) + ":127.0.0.1", FileOption()},
         1,
         false,
         "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
        fs::remove(received);
        const Outcome outcome = RunUpdater(c.device, c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
        if (c.delivered) {
            ExpectDelivered(mImage, received);
        }
        // The log's first datagram has left before the program ended.
        std::string datagram;
        EXPECT_EQ(log.Receive(datagram, 0), c.logged);
        if (c.logged) {
            EXPECT_EQ(datagram, "*** APPLICATION Launched on ");
            log.Drain();
        }
    }
}

TEST_F(UpdaterProgram, AnImageThatCannotBeSentEndsAnUnattendedRunWithCodeSeven)
{
    const fs::path pipe = mFolder / "pipe.bin";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path empty = mFolder / "empty.bin";
    std::ofstream(empty).close();
    struct Case {
        fs::path image;
        const char* option;
        const char* device;
        const char* reason;
        // How the line shows the file's name when not as it is.
        std::string shown = {};
    };
    const Case cases[] = {
        {pipe, "-RETURN_UPDATE_MODE_STATUS", "mode=normal;version=5.3", "it is not a regular file"},
        {mFolder / "missing.bin", "-RETURN_UPDATE_MODE_STATUS", "mode=update", "it does not exist"},
        {empty, "-SILENT", "mode=update", "it is empty"},
        {pipe, "-SILENT", "mode=update", "it is not a regular file"},
        {mFolder / std::string(300, 'n'), "-SILENT", "mode=update", "its path is longer than the system allows"},
        // Still one line.
        {mFolder / "line\nbreak.bin", "-SILENT", "mode=update", "it does not exist",
         (mFolder / "line\\x0Abreak.bin").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.string() + " " + c.option);
        const Outcome outcome = RunUpdater(c.device, {c.option, FileOption(c.image)});
        EXPECT_EQ(outcome.exitCode, 7);
        EXPECT_EQ(outcome.out, "");
        const std::string shown = c.shown.empty() ? c.image.string() : c.shown;
        const std::string line = "The firmware image \"" + shown + "\" cannot be sent: " + c.reason + "\n";
        EXPECT_NE(outcome.err.find(line), std::string::npos) << outcome.err;
    }
}

TEST_F(UpdaterProgram, AFirmwarePathThatIsNotUtf8IsRefusedAndNoOtherFileIsSent)
{
    // The files a path cut at its first stray byte would name.
    fs::create_directories(mFolder / "dir");
    WriteImage(mFolder / "dir" / "fw.bin");
    const std::string folder = (mFolder / "dir").string();
    // Named by the very bytes too: refused all the same.
    WriteImage(folder + "/\xff\xfe.bin");
    struct Case {
        std::vector<std::string> arguments;
        // The value as standard error shows it, after the folder.
        const char* shown;
    };
    const Case cases[] = {
        {{"-SILENT", "-ABSOLUTE_FIRMWARE_FILE_PATH=" + folder + "/fw.bin\xff"}, "/fw.bin\\xFF"},
        {{"-SILENT", "-ABSOLUTE_FIRMWARE_FILE_PATH=" + folder + "/\xff\xfe.bin"}, "/\\xFF\\xFE.bin"},
        {{"-absolute_firmware_file_path=\"" + folder + "/fw.bin\xc3\"", "-SILENT"}, "/fw.bin\\xC3"},
        {{"-RETURN_UPDATE_MODE_STATUS", "-ABSOLUTE_FIRMWARE_FILE_PATH=" + folder + "/fw.bin\xff"}, "/fw.bin\\xFF"},
        // A run for the window ends the same way, before any window.
        {{"-ABSOLUTE_FIRMWARE_FILE_PATH=" + folder + "/fw.bin\xff"}, "/fw.bin\\xFF"},
    };
    const fs::path received = mFolder / "received.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        fs::remove(received);
        const Outcome outcome = RunUpdater("mode=update;image-out=" + received.string(), c.arguments);
        EXPECT_EQ(outcome.exitCode, 7) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(fs::exists(received));
        const std::string line =
            "The firmware image \"" + folder + c.shown + "\" cannot be sent: its path is not UTF-8";
        EXPECT_NE(outcome.err.find(line), std::string::npos) << outcome.err;
    }
    // An image name in the program's folder the same.
    const Outcome named = RunUpdater("mode=update", {"-SILENT", "-FIRMWARE_IMAGE_NAME=fw\xff.bin"});
    EXPECT_EQ(named.exitCode, 7) << named.err;
    EXPECT_NE(named.err.find("The firmware image \"fw\\xFF.bin\" cannot be sent"), std::string::npos) << named.err;
}

TEST_F(UpdaterProgram, PathsOfUtf8TextAndArgumentsThatAreNotAreTakenWhole)
{
    const fs::path image = mFolder / "\xc3\x9c"
                                     "berspielung \xe2\x80\x93 \xf0\x9f\x8e\xb9.bin";
    WriteImage(image);
    const fs::path received = mFolder / "received.bin";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"UTF-8 path", {"-SILENT", FileOption(image)}},
        {"UTF-8 path, quoted", {"-SILENT", "-ABSOLUTE_FIRMWARE_FILE_PATH=\"" + image.string() + "\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(received);
        const Outcome outcome = RunUpdater("mode=update;image-out=" + received.string(), c.arguments);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        ExpectDelivered(image, received);
    }
}

TEST_F(UpdaterProgram, NothingToDoWhenTheDeviceIsUpToDate)
{
    struct Case {
        const char* version;
        bool window;
    };
    // The older device is the control: the same options open the window.
    const Case cases[] = {{"5.3", false}, {"5.2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const fs::path received = mFolder / "received.bin";
        const Outcome outcome =
            RunUpdater("mode=normal;version=" + std::string(c.version) + ";image-out=" + received.string(),
                       {"-SILENT_IF_UPDATE_NOT_NEEDED", FileOption()});
        if (c.window) {
            ExpectNeedsWindow(outcome);
        } else {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        }
        EXPECT_FALSE(fs::exists(received));
    }
}

// The line of a run asked to update that found no device: where it looked
// (the USB devices, then the device's MIDI port or its boot loader's HID
// interface) and by which identifiers.
std::string NoDeviceLine(const std::string& identifiers)
{
    return "The unattended firmware update did not succeed: no device was found: no USB device with " + identifiers +
           " is present (a device found by them is asked for its version through its MIDI port \"TAVIK Morvex "
           "DOVRA\" in normal mode, or through its boot loader's HID interface).\n";
}

TEST_F(UpdaterProgram, ARunAskedToUpdateThatFindsNoDeviceEndsWithSixAndSaysWhereItLooked)
{
    const std::string builtIn = "vendor id 0x1209 and product id 0x0001 (normal mode and boot loader)";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        // The line after the one about the display; empty: none says that
        // no device was found.
        std::string line;
    };
    const Case cases[] = {
        {{"-SILENT", FileOption()}, 6, NoDeviceLine(builtIn)},
        {{"-START_UPDATE_AUTOMATICALLY", FileOption()}, 6, NoDeviceLine(builtIn)},
        // The identifiers the options name are the ones looked for.
        {{"-SILENT", "-DEVICE_PID=4660", "-DEVICE_VID=1000", "-DEVICE_BOOTLOADER_PID=22136", FileOption()},
         6,
         NoDeviceLine("vendor id 0x03E8 and product id 0x1234 (normal mode) or 0x5678 (boot loader)")},
        // Not asked to update: the window was needed, and the run could not start.
        {{FileOption()}, 100, ""},
    };
    const std::string display =
        "The updater needs its window, but no display can be opened: no display is set (DISPLAY is not set).\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " and " + std::to_string(c.arguments.size() - 1) + " more");
        const Outcome outcome = RunUpdater("mode=absent", c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        const std::size_t at = outcome.err.find(display);
        ASSERT_NE(at, std::string::npos) << outcome.err;
        if (c.line.empty()) {
            EXPECT_EQ(outcome.err.find("no device was found"), std::string::npos) << outcome.err;
        } else {
            EXPECT_EQ(outcome.err.substr(at + display.size()), c.line) << outcome.err;
        }
    }
}

// The device is there, but cannot be talked to: its boot loader's node may
// not be opened by this user (as without the udev rule; the simulator's open
// fails as the system's would, which a run as root cannot be made to meet),
// or its MIDI port takes the identity request and no reply comes within the
// wait. Every mode says what is there and why it cannot be used, and no exit
// code says "no device" or success.
TEST_F(UpdaterProgram, ADeviceThatIsThereButCannotBeTalkedToIsNeverCalledAbsent)
{
    const fs::path node = mFolder / "hidraw-node";
    const fs::path received = mFolder / "received.bin";
    struct Device {
        const char* name;
        std::string settings;
        std::vector<std::string> environment;
        std::string problem;
        // Another program holds the node's lock while the updater runs.
        bool held = false;
    };
    const Device devices[] = {
        {"a node this user may not open",
         "mode=update;node=" + node.string() + ";node-open-error=EACCES",
         {},
         "the device is there in its boot loader, but its HID node \"" + node.string() +
             "\" cannot be opened: permission is denied (the udev rule 70-firmware-updater.rules, which the README "
             "describes, gives the person at the desktop access to it: install it and apply it with udevadm, or run "
             "the updater as root)"},
        // Not a matter of rights: the system's reason, and no udev advice.
        {"a node whose open fails with an I/O error",
         "mode=update;node=" + node.string() + ";node-open-error=EIO",
         {},
         "the device is there in its boot loader, but its HID node \"" + node.string() +
             "\" cannot be opened: the device reported an input/output error"},
        // The reply comes half a second after the wait has ended, however
        // fast the machine.
        {"a reply that comes late",
         "mode=normal;version=5.2;latency=1500",
         {"UPDATER_IDENTITY_REPLY_MS=1000"},
         "the device's MIDI port \"TAVIK Morvex DOVRA\" was found, but the device did not answer its identity "
         "request within 1000 ms"},
        {"a boot loader another program holds",
         "mode=update;node=" + node.string(),
         {},
         "the device's boot loader (its HID interface) is in use by another program, which may be updating it (its "
         "HID node \"" +
             node.string() + "\" is locked); nothing was sent to the device",
         true},
    };
    struct Mode {
        const char* option;
        int exitCode;
        const char* lead;
    };
    const Mode modes[] = {
        {"-SILENT", 6, "The unattended firmware update did not succeed: "},
        {"-START_UPDATE_AUTOMATICALLY", 6, "The unattended firmware update did not succeed: "},
        {"-RETURN_UPDATE_MODE_STATUS", 8, "-RETURN_UPDATE_MODE_STATUS: "},
    };
    for (const Device& d : devices) {
        for (const Mode& m : modes) {
            SCOPED_TRACE(std::string(d.name) + " " + m.option);
            fs::remove(received);
            const int holder = d.held ? ::open(node.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
            ASSERT_TRUE(!d.held || (holder >= 0 && ::flock(holder, LOCK_EX | LOCK_NB) == 0)) << std::strerror(errno);
            const Outcome outcome =
                RunUpdater(d.settings + ";image-out=" + received.string(), {m.option, FileOption()}, d.environment);
            if (holder >= 0) {
                ::close(holder);
            }
            EXPECT_EQ(outcome.exitCode, m.exitCode) << outcome.err;
            EXPECT_EQ(outcome.out, "");
            const std::string line = m.lead + d.problem + ".\n";
            ASSERT_GE(outcome.err.size(), line.size()) << outcome.err;
            EXPECT_EQ(outcome.err.substr(outcome.err.size() - line.size()), line) << outcome.err;
            EXPECT_EQ(outcome.err.find("no device was found"), std::string::npos) << outcome.err;
            EXPECT_FALSE(fs::exists(received));
        }
    }
}

TEST_F(UpdaterProgram, AnAutomaticUpdateWithoutADisplayEndsAsAnUnattendedOne)
{
    // A device already in its boot loader is updated without the window; one
    // in normal mode needs the user, and the update that was to be made
    // ends with 6.
    struct Run {
        const char* device;
        const char* option;
        int exitCode;
        bool delivered;
    };
    // The option in lower case counts; a file whose name holds it does not
    // turn it on, and the run ends as any other that needs the window. A
    // device that needs no update ends the run as done.
    const Run cases[] = {{"mode=update", "-START_UPDATE_AUTOMATICALLY", 0, true},
                         {"mode=normal;version=5.2", "-start_update_automatically", 6, false},
                         {"mode=normal;version=5.2", "-FIRMWARE_IMAGE_NAME=a-START_UPDATE_AUTOMATICALLY", 100, false},
                         {"mode=normal;version=5.3", "-START_UPDATE_AUTOMATICALLY", 0, false}};
    for (const Run& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.option);
        const fs::path received = mFolder / "received.bin";
        fs::remove(received);
        const Outcome outcome =
            RunUpdater(std::string(c.device) + ";image-out=" + received.string(), {c.option, FileOption()});
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_NE(outcome.err.find("no display can be opened"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("did not succeed") != std::string::npos, c.exitCode == 6) << outcome.err;
        if (c.delivered) {
            ExpectDelivered(mImage, received);
        } else {
            EXPECT_FALSE(fs::exists(received));
        }
    }
}

TEST_F(UpdaterProgram, AnAutomaticUpdateWithoutADisplayWhoseImageCannotBeUsedEndsWithSixAndNamesTheImage)
{
    const fs::path missing = mFolder / "missing.bin";
    const fs::path empty = mFolder / "empty.bin";
    std::ofstream(empty).close();
    struct Case {
        std::string option;
        // The one line after the one about the display.
        std::string line;
    };
    const std::string noValue =
        " is given without a value, so it names no file (no other image is sent in its place)\n";
    const Case cases[] = {
        {"-ABSOLUTE_FIRMWARE_FILE_PATH=", "The firmware image cannot be sent: -ABSOLUTE_FIRMWARE_FILE_PATH=" + noValue},
        {FileOption(missing), "The firmware image \"" + missing.string() + "\" cannot be sent: it does not exist\n"},
        {FileOption(empty), "The firmware image \"" + empty.string() + "\" cannot be sent: it is empty\n"},
        {"-FIRMWARE_IMAGE_NAME=", "The firmware image cannot be sent: -FIRMWARE_IMAGE_NAME=" + noValue},
    };
    // Whatever the device: without a usable image the run cannot know
    // whether it needs the update it was asked to make.
    for (const char* device : {"mode=update", "mode=normal;version=5.3"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(device) + " " + c.option);
            const fs::path received = mFolder / "received.bin";
            const Outcome outcome = RunUpdater(std::string(device) + ";image-out=" + received.string(),
                                               {"-START_UPDATE_AUTOMATICALLY", c.option});
            EXPECT_EQ(outcome.exitCode, 6) << outcome.err;
            const std::string display = "The updater needs its window, but no display can be opened: no display is "
                                        "set (DISPLAY is not set).\n";
            EXPECT_EQ(outcome.err.substr(outcome.err.find(display) + display.size()), c.line) << outcome.err;
            EXPECT_FALSE(fs::exists(received));
        }
    }
}

TEST_F(UpdaterProgram, TheOptionsThatNeedNoWindowAreNamedOnlyToAStartThatGaveNone)
{
    const std::string hint = "Without a window it runs with";
    struct Case {
        const char* device;
        std::vector<std::string> arguments;
        int exitCode;
        bool named;
    };
    const Case cases[] = {
        {"mode=absent", {FileOption()}, 100, true},
        {"mode=absent", {"-SILENT", FileOption()}, 6, false},
        {"mode=normal;version=5.2", {"-SILENT_IF_UPDATE_NOT_NEEDED", FileOption()}, 100, false},
        // Made without the window, or not to be made without it either.
        {"mode=update", {"-START_UPDATE_AUTOMATICALLY", FileOption()}, 0, false},
        {"mode=normal;version=5.2", {"-START_UPDATE_AUTOMATICALLY", FileOption()}, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.device);
        const Outcome outcome = RunUpdater(c.device, c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.err.find(hint) != std::string::npos, c.named) << outcome.err;
    }
}

// The number of blocks the device has received so far, from its progress
// file; 0 before the first.
int BlocksReceived(const fs::path& progress)
{
    int blocks = 0;
    std::ifstream(progress) >> blocks;
    return blocks;
}

TEST_F(UpdaterProgram, ABlockWhoseReplyComesTooLateIsNotCountedAsTheDevicesAndTheLineSaysSo)
{
    // Each reply takes 2010 ms, past the 2000 ms a block's reply is waited
    // for; the device has taken the block all the same, which the program
    // cannot know: the line counts only the blocks the device confirmed.
    const fs::path image = mFolder / "seven-blocks.bin";
    std::ofstream(image, std::ios::binary) << std::string(100, '\x33');
    const fs::path progress = mFolder / "blocks.txt";
    const Outcome outcome =
        RunUpdater("mode=update;latency=2010;progress-out=" + progress.string(), {"-SILENT", FileOption(image)});
    EXPECT_EQ(outcome.exitCode, 6) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    const std::regex line("The unattended firmware update did not succeed: block ([1-7]) of 7: no reply from the "
                          "device within 2000 ms; the device confirmed ([0-6]) of 7 blocks, so its firmware is "
                          "incomplete\\.\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(outcome.err, found, line)) << outcome.err;
    const int confirmed = std::stoi(found[2].str());
    EXPECT_EQ(confirmed, std::stoi(found[1].str()) - 1);
    EXPECT_GE(BlocksReceived(progress), confirmed);
    EXPECT_EQ(outcome.err.find("device got"), std::string::npos) << outcome.err;
}

TEST_F(UpdaterProgram, ASignalDuringAnUnattendedUploadWaitsForItsEnd)
{
    const fs::path received = mFolder / "received.bin";
    const fs::path progress = mFolder / "blocks.txt";
    const std::string held = " received while the firmware upload runs: it goes on to its end, then the program "
                             "ends.\n";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(received);
        fs::remove(progress);
        // The device answers slowly until the test lets the upload go on.
        const ZEK::Testing::DeviceStep released("slow-until", mFolder / ("released-" + std::to_string(signal)));
        ZEK::Testing::UpdaterRun run(mFolder, "run",
                                     "mode=update;" + released.Setting() + ";image-out=" + received.string() +
                                         ";progress-out=" + progress.string(),
                                     {"-SILENT", FileOption()}, false);
        ASSERT_TRUE(run.WaitFor([&] { return BlocksReceived(progress) > 0; }, std::chrono::minutes(1)))
            << run.ErrorOutput();
        ASSERT_TRUE(run.Signal(signal));
        ASSERT_TRUE(
            run.WaitFor([&] { return run.ErrorOutput().find(held) != std::string::npos; }, std::chrono::minutes(1)))
            << run.ErrorOutput();
        released.Take();
        // The exit code of the update that was made, and the whole image.
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 0) << run.ErrorOutput();
        ExpectDelivered(mImage, received);
    }
}

// The environment variable that sets how long an unattended run waits for
// an acknowledged block.
constexpr const char* kNoProgressLimit = "UPDATER_UPLOAD_NO_PROGRESS_MS";

TEST_F(UpdaterProgram, AnUploadThatGoesOnIsWaitedForToItsEndHoweverLongItTakes)
{
    // Each reply takes 100 ms: 63 blocks and the 4 commands around them take
    // 6.7 s and more, half as long again as the limit, while a block is
    // acknowledged in a fortieth of it, which leaves room for a loaded
    // machine.
    const ZEK::Testing::ScopedVariable limit(kNoProgressLimit, "4000");
    const fs::path received = mFolder / "received.bin";
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome =
        RunUpdater("mode=update;latency=100;image-out=" + received.string(), {"-SILENT", FileOption()});
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4000 * 3 / 2));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("did not succeed"), std::string::npos) << outcome.err;
    ExpectDelivered(mImage, received);
}

TEST_F(UpdaterProgram, AnUploadThatMakesNoProgressIsStoppedAndTheLineSaysWhatTheDeviceGot)
{
    // From block 5 on the device takes a second for each reply: no block is
    // acknowledged within the limit, though every reply comes within the
    // updater's time-outs.
    const ZEK::Testing::ScopedVariable limit(kNoProgressLimit, "500");
    const fs::path received = mFolder / "received.bin";
    const fs::path progress = mFolder / "blocks.txt";
    const Outcome outcome =
        RunUpdater("mode=update;fault=stall@5;progress-out=" + progress.string() + ";image-out=" + received.string(),
                   {"-SILENT", FileOption()});
    EXPECT_EQ(outcome.exitCode, 6) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    // The count is the device's own, and the upload never finished.
    const int got = BlocksReceived(progress);
    EXPECT_LT(got, 63);
    EXPECT_FALSE(fs::exists(received));
    // A machine that holds the program back for the limit before the device
    // is told to start stops it there: the line then says the device got
    // nothing, which the device's count bears out.
    const bool beforeStart = outcome.err.find("before the device was told to start") != std::string::npos;
    const std::string line =
        beforeStart ? std::string("The unattended firmware update did not succeed: the upload made no progress for "
                                  "500 ms before the device was told to start, so it was stopped; the device got "
                                  "nothing, so its firmware is untouched.\n")
                    : "The unattended firmware update did not succeed: the upload made no progress (no block "
                      "acknowledged) for 500 ms, so it was stopped; the device confirmed " +
                          std::to_string(got) + " of 63 blocks, so its firmware is incomplete.\n";
    EXPECT_NE(outcome.err.find(line), std::string::npos) << outcome.err;
    if (beforeStart) {
        EXPECT_EQ(got, 0);
    }
}

TEST_F(UpdaterProgram, AnUpdateTheDeviceTookEndsAsMadeHoweverLateTheStopCame)
{
    // Each reply takes a second, about the no-progress limit: the stop may
    // come at a block, while the boot loader is asked after the last one,
    // or while the finish is answered, which the device then takes all the
    // same. Wherever it comes, the run ends as the device did.
    const fs::path image = mFolder / "four-blocks.bin";
    std::vector<char> bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 5 + 1);
    }
    std::ofstream(image, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const fs::path received = mFolder / "received.bin";
    const fs::path progress = mFolder / "blocks.txt";
    for (const char* limit : {"1000", "1500"}) {
        SCOPED_TRACE(limit);
        fs::remove(received);
        fs::remove(progress);
        const ZEK::Testing::ScopedVariable noProgress(kNoProgressLimit, limit);
        const Outcome outcome = RunUpdater("mode=update;fault=stall@0;progress-out=" + progress.string() +
                                               ";image-out=" + received.string(),
                                           {"-SILENT", FileOption(image)});
        EXPECT_EQ(outcome.out, "");
        // The device writes the image it got once it takes the finish.
        if (fs::exists(received)) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
            EXPECT_EQ(outcome.err.find("did not succeed"), std::string::npos) << outcome.err;
            EXPECT_EQ(ReadAll(received), bytes);
            continue;
        }
        const int got = BlocksReceived(progress);
        const std::string what = got == 4 ? "all 4 blocks, but was not told to finish the update"
                                          : std::to_string(got) + " of 4 blocks, so its firmware is incomplete";
        EXPECT_EQ(outcome.exitCode, 6) << outcome.err;
        EXPECT_NE(outcome.err.find("The unattended firmware update did not succeed: the upload made no progress (no "
                                   "block acknowledged) for " +
                                   std::string(std::string_view(limit) == "1000" ? "1 second" : "1500 ms") +
                                   ", so it was stopped; the device confirmed " + what + ".\n"),
                  std::string::npos)
            << outcome.err;
    }
}

TEST_F(UpdaterProgram, AnAutomaticUpdateWithoutADisplayStopsAnUploadThatMakesNoProgress)
{
    // The run that needed its window ends as an unattended one: by the same
    // no-progress limit, not after the longest time an upload may take.
    const ZEK::Testing::ScopedVariable limit(kNoProgressLimit, "500");
    const fs::path received = mFolder / "received.bin";
    const Outcome outcome = RunUpdater("mode=update;fault=stall@5;image-out=" + received.string(),
                                       {"-START_UPDATE_AUTOMATICALLY", FileOption()});
    EXPECT_EQ(outcome.exitCode, 6) << outcome.err;
    EXPECT_NE(outcome.err.find("no display can be opened"), std::string::npos) << outcome.err;
    // Stopped at the stall, or, on a machine that held the program back for
    // the limit, before the device was told to start.
    EXPECT_TRUE(outcome.err.find("made no progress (no block acknowledged) for 500 ms, so it was stopped") !=
                    std::string::npos ||
                outcome.err.find("made no progress for 500 ms before the device was told to start, so it was "
                                 "stopped") != std::string::npos)
        << outcome.err;
    EXPECT_FALSE(fs::exists(received));
}

TEST_F(UpdaterProgram, ADescriptionFromTheSkinSourceFolderThatCannotBeLoadedIsNamedOnceWithWhatStoppedIt)
{
    // A part that is drawn through a mask of 100000 x 100000 pixels.
    const std::string hugeMask =
        R"({"colorizers": [{"name": "C", "type": "solid", "color": "#FF0000FF"}], "parts": [{"name": "P.huge", )"
        R"("width": 100000, "height": 100000, "resize": "stretch", "colorizer": "C", "maskFile": "Corners.png", )"
        R"("maskLocX": 0, "maskLocY": 0}]})";
    const auto text = [](const std::string& content) {
        return [content](const fs::path& folder) { std::ofstream(folder / "Application.dsc") << content; };
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make; // makes what the folder holds
        const char* says;                          // after the line's start; "@" stands for the folder's path
    } cases[] = {
        {"empty", [](const fs::path&) {}, "Application.dsc is neither in @ nor in @/AppSkins.\n"},
        {"corrupt", text("{\n  \"skins\": ["), "@/Application.dsc: parse error at line 2, column 13: "},
        {"look", text(R"({"looks": [], "controls": [{"class": "A", "skin": "S", "lookList": ["Nope"]}]})"),
         "@/Application.dsc: \"lookList[0]\" of the control \"A\" with skin \"S\" names the look \"Nope\", which "
         "the description does not have.\n"},
        {"empty file", text(""), "@/Application.dsc is empty: a description is a JSON object.\n"},
        {"pipe", [](const fs::path& folder) { ::mkfifo((folder / "Application.dsc").c_str(), 0600); },
         "@/Application.dsc could not be read: it is a named pipe (FIFO), not a file.\n"},
        {"folder", [](const fs::path& folder) { fs::create_directories(folder / "AppSkins" / "Application.dsc"); },
         "@/AppSkins/Application.dsc could not be read: it is a folder, not a file.\n"},
        {"AppSkins a file", [](const fs::path& folder) { std::ofstream(folder / "AppSkins") << "x"; },
         "Application.dsc is neither in @ nor in @/AppSkins: @/AppSkins is a file, not a folder.\n"},
        {"mask too large",
         [&](const fs::path& folder) {
             text(hugeMask)(folder);
             fs::create_directories(folder / "Images");
             fs::copy_file(fs::path(ZEK_UPDATER_SKIN_FOLDER) / "Images" / "Corners.png",
                           folder / "Images" / "Corners.png");
         },
         "@/Application.dsc: the part \"P.huge\" is 100000 x 100000 pixels, and a part drawn from an image, a mask or "
         "a gradient may have at most 16384 pixels a side and 16777216 in all.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = mFolder / c.name;
        fs::create_directories(folder);
        c.make(folder);
        const ZEK::Testing::ScopedVariable source("ZEK_SKIN_SOURCE_FOLDER", folder.string());
        const Outcome outcome = RunUpdater("mode=absent", {"-DEBUG_CONSOLE"});
        EXPECT_EQ(outcome.exitCode, 100) << outcome.err;
        std::string line = "The application description in the folder \"" + folder.string() +
                           "\" (ZEK_SKIN_SOURCE_FOLDER) could not be loaded: ";
        for (const char* at = c.says; *at != '\0'; ++at) {
            line += *at == '@' ? folder.string() : std::string(1, *at);
        }
        const std::size_t at = outcome.err.find(line);
        EXPECT_NE(at, std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find(line, at + 1), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("built into the program"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("ZEKRESULT"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("bad allocation"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    // A tree that is a link to itself cannot be searched at all.
    const fs::path loop = mFolder / "loop";
    fs::create_directory_symlink(loop, loop);
    const ZEK::Testing::ScopedVariable source("ZEK_SKIN_SOURCE_FOLDER", loop.string());
    const Outcome outcome = RunUpdater("mode=absent", {});
    EXPECT_EQ(outcome.exitCode, 100) << outcome.err;
    EXPECT_NE(outcome.err.find("could not be loaded: Application.dsc is neither in " + loop.string() + " nor in " +
                               loop.string() + "/AppSkins: " + loop.string() +
                               " cannot be opened (Too many levels of symbolic links).\n"),
              std::string::npos)
        << outcome.err;
}

// A copy of the updater's own description, changed by edit, with its images
// in the folder.
void WriteUpdaterTree(const fs::path& folder, const std::function<void(nlohmann::json&)>& edit)
{
    fs::create_directories(folder / "AppSkins");
    fs::copy(fs::path(ZEK_UPDATER_SKIN_FOLDER) / "Images", folder / "Images");
    nlohmann::json description =
        nlohmann::json::parse(std::ifstream(fs::path(ZEK_UPDATER_SKIN_FOLDER) / "Application.dsc"));
    edit(description);
    std::ofstream(folder / "AppSkins" / "Application.dsc") << description.dump(1, '\t');
}

// The main control's children in a description of the updater.
nlohmann::json& MainControlChildren(nlohmann::json& description)
{
    for (nlohmann::json& control : description["controls"]) {
        if (control["class"] == "Brannix.MainControl") {
            return control["subControls"];
        }
    }
    ADD_FAILURE() << "no main control";
    return description["controls"];
}

// Sets the key of the main control's child name to value.
std::function<void(nlohmann::json&)> SetChild(const char* name, const char* key, const char* value)
{
    return [=](nlohmann::json& description) {
        for (nlohmann::json& child : MainControlChildren(description)) {
            if (child["name"] == name) {
                child[key] = value;
            }
        }
    };
}

// A description the window cannot be made from (a child the main control
// needs missing or of another class, no main control, a window size the
// window system cannot make, an image that cannot be had): a run that needs
// the window is refused before it makes one, in one line that names the
// file, the control's path (or the image) and what is wrong, never a source
// line, a null pointer or a failed result; a status query, which needs no
// window, still answers.
TEST_F(UpdaterProgram, ADescriptionTheWindowCannotBeMadeFromIsRefusedNamingTheFileAndWhatInIt)
{
    const auto sized = [](double width) {
        return [=](nlohmann::json& description) {
            description["skins"][0]["subControls"][0]["layout"]["xPlacement"]["size"]["absOffset"] = width;
        };
    };
    const auto unchanged = [](nlohmann::json&) {};
    const auto image = [](const std::string& bytes) {
        return [bytes](const fs::path& folder) {
            std::ofstream(folder / "Images" / "Corners.png", std::ios::binary | std::ios::trunc) << bytes;
        };
    };
    // The signature and the header of a PNG of 20000 x 20000 pixels.
    const std::string hugeImage("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0\0\0\0\0", 33);
    const std::string mainControl = "the control \"Skin1/mainControl";
    const std::string window = " pixels, a size the window system cannot make for the main window: a window is 1 to "
                               "16384 pixels wide and 1 to 16384 pixels high.\n";
    const std::string drawn = " (the part \"P.cornerBL.button\" and 31 other parts are drawn from it).\n";
    const struct {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        std::function<void(const fs::path&)> images; // changes the tree's images
        std::string subject;                         // the line's subject before " of the description ..."
        std::string says;                            // the rest of the line
    } cases[] = {
        {"no exit button",
         SetChild("buttonExit", "name", "buttonGone"),
         {},
         mainControl + "\"",
         "has no child control \"buttonExit\" of the class \"Framework.Button\", which its class "
         "\"Brannix.MainControl\" needs.\n"},
        {"exit button a label",
         SetChild("buttonExit", "class", "Framework.Label"),
         {},
         mainControl + "/buttonExit\"",
         "has the class \"Framework.Label\", where the class \"Brannix.MainControl\" of its parent needs a child of "
         "that name of the class \"Framework.Button\".\n"},
        {"progress bar a button",
         SetChild("progressBar", "class", "Framework.Button"),
         {},
         mainControl + "/progressBar\"",
         "has the class \"Framework.Button\", where the class \"Brannix.MainControl\" of its parent needs a child of "
         "that name of the class \"Framework.ProgressBar\".\n"},
        {"a label before the exit button under its name",
         SetChild("labelTitle", "name", "buttonExit"),
         {},
         mainControl + "/buttonExit\"",
         "has the class \"Framework.Label\", where the class \"Brannix.MainControl\" of its parent needs a child of "
         "that name of the class \"Framework.Button\" (a later child of that name has that class, but the first "
         "child of a name is the one that counts).\n"},
        {"no main control",
         [](nlohmann::json& description) { description["skins"][0]["subControls"][0]["name"] = "otherControl"; },
         {},
         "the skin \"Skin1\"",
         "has no top-level control \"mainControl\", which the main window is made from.\n"},
        {"a window too wide", sized(1e9), {}, mainControl + "\"", "is 1000000000 x 630" + window},
        {"a window of negative width", sized(-800), {}, mainControl + "\"", "is -800 x 630" + window},
        {"an image that is text", unchanged, image("hello\n"), "", "cannot be used: it is no PNG image" + drawn},
        {"an empty image", unchanged, image(""), "", "cannot be used: its file is empty" + drawn},
        {"an image of 20000 x 20000 pixels", unchanged, image(hugeImage), "",
         "cannot be used: it has 20000 x 20000 pixels; an image may have at most 16384 pixels a side and 16777216 in "
         "all" +
             drawn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = mFolder / c.name;
        WriteUpdaterTree(folder, c.edit);
        if (c.images) {
            c.images(folder);
        }
        const std::string subject =
            c.subject.empty() ? "the image \"" + (folder / "Images" / "Corners.png").string() + "\"" : c.subject;
        const ZEK::Testing::ScopedVariable source("ZEK_SKIN_SOURCE_FOLDER", folder.string());
        const Outcome refused = RunUpdater("mode=absent", {FileOption()});
        EXPECT_EQ(refused.exitCode, 100) << refused.err;
        // The program's one line comes first; a sanitizer's summary may follow.
        EXPECT_TRUE(refused.err.starts_with("The updater could not start: " + subject + " of the description \"" +
                                            (folder / "AppSkins" / "Application.dsc").string() + "\" " + c.says))
            << refused.err;
        for (const char* unwanted : {"Null Pointer", "Line ", ".cpp", "ZEKRESULT", "bad allocation", "is not loaded"}) {
            EXPECT_EQ(refused.err.find(unwanted), std::string::npos) << refused.err;
        }
        EXPECT_EQ(refused.out, "");
        if (std::string(c.name) == "no exit button") {
            const Outcome status = RunUpdater("mode=normal;version=5.3", {"-RETURN_UPDATE_MODE_STATUS", FileOption()});
            EXPECT_EQ(status.exitCode, 4) << status.err;
            EXPECT_EQ(status.err.find("buttonExit"), std::string::npos) << status.err;
        }
    }
}

// A description with no skin at all is named as such, by its file, not as
// one whose main control is missing.
TEST_F(UpdaterProgram, ADescriptionWithoutSkinsIsRefusedNamingItsFile)
{
    const fs::path folder = mFolder / "no-skins";
    WriteUpdaterTree(folder, [](nlohmann::json& description) { description["skins"] = nlohmann::json::array(); });
    const ZEK::Testing::ScopedVariable source("ZEK_SKIN_SOURCE_FOLDER", folder.string());
    const Outcome refused = RunUpdater("mode=absent", {FileOption()});
    EXPECT_EQ(refused.exitCode, 100) << refused.err;
    EXPECT_TRUE(refused.err.starts_with("The updater could not start: the description \"" +
                                        (folder / "AppSkins" / "Application.dsc").string() +
                                        "\" has nothing under \"skins\", and the main window is made from a skin.\n"))
        << refused.err;
}

// A description with controls of a class the program has no code for (a
// label class renamed in the skin editor and exported): a run that needs the
// window is refused before it makes one, in one line that names the file,
// the first such control's path and the class and says what makes it start;
// a status query, which needs no window, still answers.
TEST_F(UpdaterProgram, ADescriptionWithAControlClassItHasNoCodeForIsRefusedNamingTheFileTheControlAndTheClass)
{
    const fs::path folder = fs::path(ZEK_SKIN_EDITOR_FIXTURES) / "UnknownClass";
    const ZEK::Testing::ScopedVariable source("ZEK_SKIN_SOURCE_FOLDER", folder.string());
    const Outcome refused = RunUpdater("mode=absent", {FileOption()});
    EXPECT_EQ(refused.exitCode, 100) << refused.err;
    // The line the program writes is the first; a sanitizer's summary may
    // follow it.
    EXPECT_TRUE(
        refused.err.starts_with("The updater could not start: the control \"Skin1/mainControl/labelTitle\" of the "
                                "description \"" +
                                (folder / "Application.dsc").string() +
                                "\" has the class \"Brannix.TitleLabel\" (as 1 other control has), which this "
                                "program has no code for: the description starts only in a program built with code "
                                "for that class, or once the class is edited by hand in the description back to one "
                                "this program has.\n"))
        << refused.err;
    for (const char* unwanted : {"Null Pointer", "Line ", ".cpp", "GetControlCreateFunction"}) {
        EXPECT_EQ(refused.err.find(unwanted), std::string::npos) << refused.err;
    }
    EXPECT_EQ(refused.out, "");

    const Outcome status = RunUpdater("mode=normal;version=5.3", {"-RETURN_UPDATE_MODE_STATUS", FileOption()});
    EXPECT_EQ(status.exitCode, 4) << status.err;
    EXPECT_EQ(status.err.find("no code for"), std::string::npos) << status.err;
}

// Whether a process holds the lock of the one instance below the runtime
// folder. The test's own look takes it for a moment at most.
bool InstanceLocked(const fs::path& runtime)
{
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(runtime, failed)) {
        const int lock = ::open((entry.path() / "lock").c_str(), O_RDWR | O_CLOEXEC);
        if (lock < 0) {
            continue;
        }
        const bool held = ::flock(lock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(lock);
        if (held) {
            return true;
        }
    }
    return false;
}

TEST_F(UpdaterProgram, ASecondStartBesideAnUnattendedOneNamesTheProduct)
{
    // The first waits on its query of the boot loader, which holds its reply,
    // so it keeps the lock while the second starts, however long that takes.
    ZEK::Testing::UpdaterRun first(mFolder, "first", "mode=update;" + HeldReplies().Setting(),
                                   {"-RETURN_UPDATE_MODE_STATUS", FileOption()}, false);
    ASSERT_TRUE(first.WaitFor([&] { return InstanceLocked(mFolder / "runtime"); }, std::chrono::minutes(1)))
        << first.ErrorOutput();
    ZEK::Testing::UpdaterRun second(mFolder, "second", "mode=update", {"-RETURN_UPDATE_MODE_STATUS", FileOption()},
                                    false);
    EXPECT_EQ(second.WaitForExit(std::chrono::minutes(1)), 100) << second.ErrorOutput();
    const std::string error = second.ErrorOutput();
    EXPECT_NE(error.find("Another instance of " ZEK_PRODUCT_NAME " is running without a window"), std::string::npos)
        << error;
    EXPECT_EQ(error.find("TAVIK"), std::string::npos) << error;
    EXPECT_TRUE(first.Running()) << first.ErrorOutput();
}

TEST_F(UpdaterProgram, ASignalOutsideAnUploadEndsAnUnattendedRunAtOnce)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The device's boot loader holds its reply: the scan waits on its
        // query until the signal, however long the test takes.
        ZEK::Testing::UpdaterRun run(mFolder, "run", "mode=update;" + HeldReplies().Setting(),
                                     {"-RETURN_UPDATE_MODE_STATUS", FileOption(), "-DEBUG_CONSOLE"}, false);
        // The debug output's first line: the program has started.
        ASSERT_TRUE(run.WaitFor([&] { return run.ErrorOutput().find("Application description") != std::string::npos; },
                                std::chrono::minutes(1)))
            << run.ErrorOutput();
        ASSERT_TRUE(run.Signal(signal));
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 128 + signal) << run.ErrorOutput();
        EXPECT_NE(run.ErrorOutput().find(" received: the updater ends now, with exit code " +
                                         std::to_string(128 + signal) + ".\n"),
                  std::string::npos)
            << run.ErrorOutput();
        EXPECT_EQ(run.Output(), "");
    }
}

TEST_F(UpdaterProgram, AFirmwareOptionWithoutAValueSendsNoOtherImage)
{
    // The default image lies in the program's folder: a run that fell back
    // on it would send it.
    const fs::path program = InstallCopy();
    WriteImage(DataFolder(program) / "VX31_Update_0053_0003.bin");
    const fs::path received = mFolder / "received.bin";
    struct Case {
        std::vector<std::string> arguments;
        const char* option;
    };
    // As a script passes on a variable that is not set.
    const Case cases[] = {
        {{"-SILENT", "-ABSOLUTE_FIRMWARE_FILE_PATH="}, "-ABSOLUTE_FIRMWARE_FILE_PATH="},
        {{"-SILENT", "-FIRMWARE_IMAGE_NAME="}, "-FIRMWARE_IMAGE_NAME="},
        {{"-RETURN_UPDATE_MODE_STATUS", "-ABSOLUTE_FIRMWARE_FILE_PATH="}, "-ABSOLUTE_FIRMWARE_FILE_PATH="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
        fs::remove(received);
        ZEK::Testing::UpdaterRun run(program, mFolder, "installed", "mode=update;image-out=" + received.string(),
                                     c.arguments, false);
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 7) << run.ErrorOutput();
        EXPECT_EQ(run.Output(), "");
        EXPECT_NE(run.ErrorOutput().find("The firmware image cannot be sent: " + std::string(c.option) +
                                         " is given without a value, so it names no file (no other image is sent "
                                         "in its place)\n"),
                  std::string::npos)
            << run.ErrorOutput();
        EXPECT_FALSE(fs::exists(received));
    }
}

// A firmware option written wrongly names no file either: without "=" right
// after its name (the value then a word of its own, or another mark), or
// twice with different values, as a script that appends an override. The
// default image beside the program is never sent in its place.
TEST_F(UpdaterProgram, AFirmwareOptionGivenWronglySendsNoImage)
{
    const fs::path program = InstallCopy();
    WriteImage(DataFolder(program) / "VX31_Update_0053_0003.bin");
    const fs::path image = mFolder / "img64k.bin";
    const fs::path other = mFolder / "other.bin";
    WriteImage(image);
    WriteImage(other);
    const fs::path received = mFolder / "received.bin";
    const std::string noEquals = " needs \"=\" and its value in the same word";
    const std::string twice = " is given twice with different values, so it names no one file (no image is sent)\n";
    struct Case {
        std::vector<std::string> options;
        std::string line;
    };
    const Case cases[] = {
        {{"-ABSOLUTE_FIRMWARE_FILE_PATH", image.string()}, "-ABSOLUTE_FIRMWARE_FILE_PATH=" + noEquals},
        {{"-ABSOLUTE_FIRMWARE_FILE_PATH"}, "-ABSOLUTE_FIRMWARE_FILE_PATH=" + noEquals},
        {{"-absolute_firmware_file_path:" + image.string()}, "-ABSOLUTE_FIRMWARE_FILE_PATH=" + noEquals},
        {{"-FIRMWARE_IMAGE_NAME"}, "-FIRMWARE_IMAGE_NAME=" + noEquals},
        {{"-FIRMWARE_IMAGE_NAME", "=other.bin"}, "-FIRMWARE_IMAGE_NAME=" + noEquals},
        {{"-ABSOLUTE_FIRMWARE_FILE_PATH=" + image.string(), "-ABSOLUTE_FIRMWARE_FILE_PATH=" + other.string()},
         "-ABSOLUTE_FIRMWARE_FILE_PATH=" + twice},
        {{"-FIRMWARE_IMAGE_NAME=other.bin", "-FIRMWARE_IMAGE_NAME=VX31_Update_0053_0003.bin"},
         "-FIRMWARE_IMAGE_NAME=" + twice},
    };
    for (const char* mode : {"-SILENT", "-RETURN_UPDATE_MODE_STATUS"}) {
        for (const Case& c : cases) {
            std::vector<std::string> arguments{mode};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            SCOPED_TRACE(std::string(mode) + " " + c.options.front());
            fs::remove(received);
            ZEK::Testing::UpdaterRun run(program, mFolder, "installed", "mode=update;image-out=" + received.string(),
                                         arguments, false);
            ASSERT_TRUE(run.Started());
            EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 7) << run.ErrorOutput();
            EXPECT_EQ(run.Output(), "");
            EXPECT_NE(run.ErrorOutput().find("The firmware image cannot be sent: " + c.line), std::string::npos)
                << run.ErrorOutput();
            EXPECT_FALSE(fs::exists(received));
        }
    }
    // The same value twice is one value: the image is sent.
    fs::remove(received);
    ZEK::Testing::UpdaterRun run(
        program, mFolder, "installed", "mode=update;image-out=" + received.string(),
        {"-SILENT", "-ABSOLUTE_FIRMWARE_FILE_PATH=" + image.string(), "-ABSOLUTE_FIRMWARE_FILE_PATH=" + image.string()},
        false);
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 0) << run.ErrorOutput();
    ExpectDelivered(image, received);
}

// The last line of a command line that is refused.
constexpr const char* kRefusedLine = "The command line is refused: nothing was looked for or sent (exit code 7).\n";

// The last line the program wrote to standard error, with its line break:
// a sanitizer's report at the end of the process (its summary of the leaks
// it was told to ignore, from "==PID==" or a line of dashes on) is not the
// program's.
std::string LastLine(const std::string& error)
{
    static const std::regex report("(^|\n)(==[0-9]+==|-{20,}\n)");
    std::smatch found;
    std::string_view text(error);
    if (std::regex_search(error, found, report)) {
        text = text.substr(0, static_cast<std::size_t>(found.position(0)) + found[1].length());
    }
    const std::size_t end = text.ends_with('\n') ? text.size() - 1 : text.size();
    const std::size_t start = text.substr(0, end).rfind('\n');
    return std::string(text.substr(start == std::string_view::npos ? 0 : start + 1));
}

// An argument that is none of the program's options, as a script mistypes
// one: it is named, with the option it most resembles where one is near,
// the options are listed, and the run ends with 7 before the device is
// looked for (its boot loader's node is never opened), before the instance
// is taken and whatever the window would need; nothing is sent.
TEST_F(UpdaterProgram, AnArgumentThatIsNoOptionIsNamedAndNothingIsLookedForOrSent)
{
    const fs::path other = mFolder / "mine.bin";
    WriteImage(other);
    const std::vector<std::string> silent = {"-SILENT", FileOption()};
    struct Case {
        std::vector<std::string> before;
        std::string argument;
        // How the line shows the argument, when not as it is.
        std::string shown;
        // What the line says after naming it.
        std::string after;
    };
    const Case cases[] = {
        {silent, "--ABSOLUTE_FIRMWARE_FILE_PATH=" + other.string(), "",
         "; the nearest is -ABSOLUTE_FIRMWARE_FILE_PATH="},
        {silent, "-ABSOLUTE_FIRMWARE_PATH=" + other.string(), "", "; the nearest is -ABSOLUTE_FIRMWARE_FILE_PATH="},
        {silent, "/ABSOLUTE_FIRMWARE_FILE_PATH=" + other.string(), "",
         "; the nearest is -ABSOLUTE_FIRMWARE_FILE_PATH="},
        {{FileOption()}, "-SILENTX", "", "; the nearest is -SILENT"},
        {{FileOption()}, "-SILENT=0", "", ": -SILENT takes no value"},
        {{FileOption()}, "-RETURN_UPDATE_MODE_STATUS=1", "", ": -RETURN_UPDATE_MODE_STATUS takes no value"},
        {{}, "--help", "", ""},
        {{}, "-h", "", ""},
        {{}, "--version", "", ""},
        // Not UTF-8, before the options: shown as its bytes.
        {{}, "stray\xff\xfe", "stray\\xFF\\xFE", ""},
    };
    const fs::path received = mFolder / "received.bin";
    const fs::path node = mFolder / "hidraw-node";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<std::string> arguments = c.before;
        arguments.push_back(c.argument);
        const Outcome outcome =
            RunUpdater("mode=update;node=" + node.string() + ";image-out=" + received.string(), arguments);
        EXPECT_EQ(outcome.exitCode, 7) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        const std::string line = "The argument \"" + (c.shown.empty() ? c.argument : c.shown) +
                                 "\" is not one of the updater's options" + c.after + ".\n";
        EXPECT_TRUE(outcome.err.starts_with(line)) << outcome.err;
        EXPECT_NE(outcome.err.find("\n  -ABSOLUTE_FIRMWARE_FILE_PATH=PATH  the firmware image to send\n"),
                  std::string::npos)
            << outcome.err;
        EXPECT_EQ(LastLine(outcome.err), kRefusedLine) << outcome.err;
        EXPECT_FALSE(fs::exists(received));
        EXPECT_FALSE(fs::exists(node));
        EXPECT_TRUE(fs::is_empty(mFolder / "runtime"));
    }
}

// A device id that is not a whole decimal number from 0 to 65535, or one
// given without "=" and its value in the same word: one line names the
// option, the value and the range (or how to write it), then the run's
// last; no device is looked for, none other reached.
TEST_F(UpdaterProgram, ADeviceIdOutOfItsRangeIsRefusedInOneLineAndNoDeviceIsLookedFor)
{
    struct Case {
        std::vector<std::string> ids;
        std::string line;
    };
    const auto notANumber = [](const std::string& value, const std::string& option) {
        return "The value \"" + value + "\" of " + option + " is not a whole decimal number from 0 to 65535.\n";
    };
    const Case cases[] = {
        {{"-DEVICE_VID=4617", "-DEVICE_PID=65537"}, notANumber("65537", "-DEVICE_PID=")},
        {{"-DEVICE_PID=4294967297"}, notANumber("4294967297", "-DEVICE_PID=")},
        {{"-DEVICE_VID=70153", "-DEVICE_PID=1"}, notANumber("70153", "-DEVICE_VID=")},
        {{"-DEVICE_BOOTLOADER_PID=65537"}, notANumber("65537", "-DEVICE_BOOTLOADER_PID=")},
        {{"-DEVICE_PID=-1"}, notANumber("-1", "-DEVICE_PID=")},
        {{"-DEVICE_PID= 2"}, notANumber(" 2", "-DEVICE_PID=")},
        {{"-DEVICE_PID=0x1"}, notANumber("0x1", "-DEVICE_PID=")},
        // The word after it is the value it was meant to have, not another fault.
        {{"-DEVICE_PID", "2"}, "-DEVICE_PID= needs \"=\" and its value in the same word (-DEVICE_PID=2).\n"},
    };
    const fs::path received = mFolder / "received.bin";
    const fs::path node = mFolder / "hidraw-node";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.front());
        std::vector<std::string> arguments = {"-SILENT", FileOption()};
        arguments.insert(arguments.end(), c.ids.begin(), c.ids.end());
        const Outcome outcome =
            RunUpdater("mode=update;node=" + node.string() + ";image-out=" + received.string(), arguments);
        EXPECT_EQ(outcome.exitCode, 7) << outcome.err;
        EXPECT_EQ(outcome.err, c.line + kRefusedLine);
        EXPECT_FALSE(fs::exists(received));
        EXPECT_FALSE(fs::exists(node));
    }
}

// The line of a device that is not found names exactly the ids looked for,
// and a device with exactly those ids is found.
TEST_F(UpdaterProgram, TheLineOfADeviceNotFoundNamesTheIdsLookedForAndNoOthers)
{
    struct Case {
        std::vector<std::string> ids;
        std::string named;
        // The simulated device's ids that the search finds.
        std::string device;
    };
    const Case cases[] = {
        {{}, "vendor id 0x1209 and product id 0x0001 (normal mode and boot loader)", "vid=4617;pid=1"},
        {{"-DEVICE_PID=4660"},
         "vendor id 0x1209 and product id 0x1234 (normal mode) or 0x0001 (boot loader)",
         "vid=4617;pid=4660;bootpid=1"},
        {{"-DEVICE_VID=1000", "-DEVICE_PID=4660"},
         "vendor id 0x03E8 and product id 0x1234 (normal mode) or 0x0001 (boot loader)",
         "vid=1000;pid=4660;bootpid=1"},
        {{"-DEVICE_BOOTLOADER_PID=22136"},
         "vendor id 0x1209 and product id 0x0001 (normal mode) or 0x5678 (boot loader)",
         "vid=4617;pid=1;bootpid=22136"},
        {{"-DEVICE_VID=65535", "-DEVICE_PID=0", "-DEVICE_BOOTLOADER_PID=65535"},
         "vendor id 0xFFFF and product id 0x0000 (normal mode) or 0xFFFF (boot loader)",
         "vid=65535;pid=0;bootpid=65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        std::vector<std::string> arguments = {"-RETURN_UPDATE_MODE_STATUS", FileOption()};
        arguments.insert(arguments.end(), c.ids.begin(), c.ids.end());
        const Outcome absent = RunUpdater("mode=absent", arguments);
        EXPECT_EQ(absent.exitCode, 1) << absent.err;
        EXPECT_EQ(absent.err, "-RETURN_UPDATE_MODE_STATUS: no device was found: no USB device with " + c.named +
                                  " is present (a device found by them is asked for its version through its MIDI "
                                  "port \"TAVIK Morvex DOVRA\" in normal mode, or through its boot loader's HID "
                                  "interface).\n");
        const Outcome found = RunUpdater("mode=update;" + c.device, arguments);
        EXPECT_EQ(found.exitCode, 3) << found.err;
    }
}

// Every unattended run ends with a line that tells its outcome, success
// included; what the device reports after the update is said (another
// version than the image's is no failure), as is a device not found again
// after it confirmed the finish.
// -FIRMWARE_IMAGE_NAME= names a file in the program's folder: a path in it
// would reach another file, which is not sent.
TEST_F(UpdaterProgram, AFirmwareImageNameThatIsAPathSendsNothing)
{
    const fs::path received = mFolder / "received.bin";
    const std::string name =
        (fs::path("..") / fs::relative(mImage, fs::path(UPDATER_PROGRAM).parent_path().parent_path())).string();
    const Outcome outcome =
        RunUpdater("mode=update;image-out=" + received.string(), {"-SILENT", "-FIRMWARE_IMAGE_NAME=" + name});
    EXPECT_EQ(outcome.exitCode, 7) << outcome.err;
    EXPECT_NE(outcome.err.find("-FIRMWARE_IMAGE_NAME= takes the name of a file in the program's folder, not a path"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(LastLine(outcome.err), kRefusedLine) << outcome.err;
    EXPECT_FALSE(fs::exists(received));
}

// A debug log without its port sends nothing, and says so; the run goes on.
TEST_F(UpdaterProgram, ADebugLogWithoutItsPortIsNamedAndTheRunGoesOn)
{
    const Outcome outcome = RunUpdater("mode=update", {"-RETURN_UPDATE_MODE_STATUS", "-DEBUG_CONSOLE:", FileOption()});
    EXPECT_EQ(outcome.exitCode, 3) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("-DEBUG_CONSOLE: is given without a port, so no debug output is sent\n"))
        << outcome.err;
}

TEST_F(UpdaterProgram, AnUnattendedRunsLastLineTellsItsOutcomeSuccessIncluded)
{
    const std::string noDevice =
        "no device was found: no USB device with vendor id 0x1209 and product id 0x0001 (normal mode and boot loader) "
        "is present (a device found by them is asked for its version through its MIDI port \"TAVIK Morvex DOVRA\" in "
        "normal mode, or through its boot loader's HID interface).\n";
    struct Case {
        std::string device;
        std::vector<std::string> options;
        int exitCode;
        bool delivered;
        std::string lastLine;
    };
    const Case cases[] = {
        {"mode=update;new-version=5.2",
         {"-SILENT"},
         0,
         true,
         "The firmware update was made: the device reports firmware 00.52, not the image's 00.53.\n"},
        {"mode=update",
         {"-SILENT"},
         0,
         true,
         "The firmware update was made: the device reports firmware 00.53, the image's version.\n"},
        {"mode=update;restart-after-finish-on=" + (mFolder / "never").string(),
         {"-SILENT"},
         0,
         true,
         "The firmware update was made: the device confirmed the finish, but was not found again within the search "
         "after it, so the firmware it runs is not known.\n"},
        {"mode=normal;version=5.3",
         {"-SILENT"},
         0,
         false,
         "No update is needed: the device has firmware 00.53 and the image's version is 00.53.\n"},
        {"mode=normal;version=5.4",
         {"-SILENT_IF_UPDATE_NOT_NEEDED"},
         0,
         false,
         "No update is needed: the device has firmware 00.54 and the image's version is 00.53.\n"},
        {"mode=normal;version=5.3",
         {"-START_UPDATE_AUTOMATICALLY"},
         0,
         false,
         "No update is needed: the device has firmware 00.53 and the image's version is 00.53.\n"},
        {"mode=absent", {"-RETURN_UPDATE_MODE_STATUS"}, 1, false, "-RETURN_UPDATE_MODE_STATUS: " + noDevice},
        {"mode=update",
         {"-RETURN_UPDATE_MODE_STATUS"},
         3,
         false,
         "-RETURN_UPDATE_MODE_STATUS: the device is in its boot loader (update mode) and needs the update to the "
         "image's version 00.53.\n"},
        {"mode=normal;version=5.3",
         {"-RETURN_UPDATE_MODE_STATUS"},
         4,
         false,
         "-RETURN_UPDATE_MODE_STATUS: the device is in normal mode with firmware 00.53 and needs no update: the "
         "image's version is 00.53.\n"},
        {"mode=normal;version=5.2",
         {"-RETURN_UPDATE_MODE_STATUS", "-ALWAYS_UPDATE"},
         5,
         false,
         "-RETURN_UPDATE_MODE_STATUS: the device is in normal mode with firmware 00.52 and needs the update to the "
         "image's version 00.53.\n"},
        // Numbers of two digits read alike in the text: the line gives them.
        {"mode=normal;version=1.27",
         {"-RETURN_UPDATE_MODE_STATUS"},
         5,
         false,
         "-RETURN_UPDATE_MODE_STATUS: the device is in normal mode with firmware 00.127 (numbers 1 and 27) and needs "
         "the update to the image's version 00.53.\n"},
        {"mode=normal;version=12.7",
         {"-RETURN_UPDATE_MODE_STATUS"},
         4,
         false,
         "-RETURN_UPDATE_MODE_STATUS: the device is in normal mode with firmware 00.127 (numbers 12 and 7) and needs "
         "no update: the image's version is 00.53.\n"},
        {"mode=update;new-version=12.7",
         {"-SILENT"},
         0,
         true,
         "The firmware update was made: the device reports firmware 00.127 (numbers 12 and 7), not the image's "
         "00.53.\n"},
        // Both: the state is answered, and nothing is sent.
        {"mode=update",
         {"-SILENT", "-RETURN_UPDATE_MODE_STATUS"},
         3,
         false,
         "-RETURN_UPDATE_MODE_STATUS: the device is in its boot loader (update mode) and needs the update to the "
         "image's version 00.53.\n"},
    };
    const fs::path received = mFolder / "received.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device + " " + c.options.front());
        fs::remove(received);
        std::vector<std::string> arguments = c.options;
        arguments.push_back(FileOption());
        const Outcome outcome = RunUpdater(c.device + ";image-out=" + received.string(), arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(LastLine(outcome.err), c.lastLine) << outcome.err;
        if (c.delivered) {
            ExpectDelivered(mImage, received);
        } else {
            EXPECT_FALSE(fs::exists(received));
        }
    }
}

// Lines about what surrounds the run (no display, a bad variable, a settings
// folder that cannot be made, the power inhibitor as the upload starts) come
// before the line that tells the outcome, however the threads that write
// them are timed.
TEST_F(UpdaterProgram, LinesAboutTheSurroundingsComeBeforeTheOutcomesLine)
{
    const fs::path config = mFolder / "config-file";
    std::ofstream(config) << "not a folder";
    const std::string made = "The firmware update was made: the device reports firmware 00.53, the image's version.\n";
    struct Case {
        const char* what;
        std::string device;
        std::vector<std::string> options;
        std::vector<std::string> environment;
        // Each is written, before the last line.
        std::vector<std::string> before;
        // The start of the last line.
        std::string lastLine;
    };
    const Case cases[] = {
        {"no display, an update made",
         "mode=update",
         {"-START_UPDATE_AUTOMATICALLY"},
         {},
         {"no display can be opened"},
         made},
        {"no display, no update needed",
         "mode=normal;version=5.3",
         {"-START_UPDATE_AUTOMATICALLY"},
         {},
         {"no display can be opened"},
         "No update is needed: the device has firmware 00.53 and the image's version is 00.53.\n"},
        {"a bad no-progress limit",
         "mode=update",
         {"-SILENT"},
         {std::string(kNoProgressLimit) + "=12ms"},
         {std::string(kNoProgressLimit) + "=12ms: not a number of milliseconds"},
         made},
        {"a bad no-progress limit, no display",
         "mode=update",
         {"-START_UPDATE_AUTOMATICALLY"},
         {std::string(kNoProgressLimit) + "=abc"},
         {std::string(kNoProgressLimit) + "=abc: not a number of milliseconds", "no display can be opened"},
         made},
        {"a settings folder that cannot be made",
         "mode=update",
         {"-SILENT"},
         {"XDG_CONFIG_HOME=" + config.string()},
         {"The settings folder"},
         made},
        // Read by the engine's thread as it looks for the updated device,
        // just before the end; its built-in wait may then be too short for
        // the device's answer on a loaded machine.
        {"a bad identity reply wait",
         "mode=update",
         {"-SILENT"},
         {"UPDATER_IDENTITY_REPLY_MS=abc"},
         {"UPDATER_IDENTITY_REPLY_MS=abc: not a number of milliseconds"},
         "The firmware update was made: "},
    };
    const fs::path received = mFolder / "received.bin";
    for (const Case& c : cases) {
        // Twice each: the threads' timing differs from run to run.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            fs::remove(received);
            std::vector<std::string> arguments = c.options;
            arguments.push_back(FileOption());
            const Outcome outcome = RunUpdater(c.device + ";image-out=" + received.string(), arguments, c.environment);
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
            const std::string last = LastLine(outcome.err);
            EXPECT_TRUE(last.starts_with(c.lastLine)) << outcome.err;
            for (const std::string& line : c.before) {
                const std::size_t at = outcome.err.find(line);
                EXPECT_LT(at, outcome.err.size() - last.size()) << line << "\n" << outcome.err;
            }
        }
    }
}

TEST_F(UpdaterProgram, AnInstalledProgramReadsItsSplashImageFromItsDataFolder)
{
    // PREFIX/bin/NAME and its data folder PREFIX/share/NAME, which holds the
    // image; none lies beside the executable.
    const fs::path program = InstallCopy();
    const fs::path data = DataFolder(program);
    // Two by two pixels.
    const std::string_view png("\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00"
                               "\x00\x00\x02\x08\x06\x00\x00\x00\x72\xB6\x0D\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78"
                               "\x9C\x63\x50\x70\x48\xF8\x0F\xC2\x0C\x30\x06\x00\x39\x74\x06\xFD\x20\x19\xFD\xFB\x00"
                               "\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
                               74);
    std::ofstream(data / "Splash.png", std::ios::binary) << png;
    // Every open of a file in the data folder is told.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    ASSERT_GE(::inotify_add_watch(watch, data.c_str(), IN_OPEN), 0) << std::strerror(errno);

    ZEK::Testing::UpdaterRun run(program, mFolder, "installed", "mode=absent",
                                 {"-RETURN_UPDATE_MODE_STATUS", FileOption()}, false);
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 1) << run.ErrorOutput();
    // The run has ended: whatever it opened is told already.
    std::vector<std::string> opened;
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) {
                opened.emplace_back(event->name);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    EXPECT_NE(std::find(opened.begin(), opened.end(), "Splash.png"), opened.end());
}

TEST_F(UpdaterProgram, AnImageRewrittenDuringAnUnattendedUploadIsNotFinished)
{
    // The same image on tmpfs, mapped shared with its pages written once: a
    // write through the mapping leaves its status as it was.
    std::vector<std::uint8_t> bytes;
    for (const char byte : ReadAll(mImage)) {
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    ZEK::Testing::SharedMapping mapped("updater-program-" + std::to_string(::getpid()) + ".bin", bytes);
    struct Case {
        const char* name;
        bool throughMapping;
    };
    const Case cases[] = {
        // Another image of the same size written over it, as dd conv=notrunc does.
        {"written over in place", false},
        {"written through a shared mapping, its status unchanged", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.throughMapping && !(ZEK::Testing::SharedMapping::Available() && mapped.IsMapped())) {
            ADD_FAILURE() << "no shared mapping on tmpfs at " << ZEK::Testing::SharedMapping::kFolder;
            continue;
        }
        const fs::path image = c.throughMapping ? mapped.Path() : mImage;
        const fs::path received = mFolder / "received.bin";
        const fs::path progress = mFolder / "blocks.txt";
        fs::remove(progress);
        // The device answers slowly until the test lets the upload go on.
        const std::string step = c.throughMapping ? "released-mapped" : "released-written";
        const ZEK::Testing::DeviceStep released("slow-until", mFolder / step);
        ZEK::Testing::UpdaterRun run(mFolder, "run",
                                     "mode=update;" + released.Setting() + ";image-out=" + received.string() +
                                         ";progress-out=" + progress.string(),
                                     {"-SILENT", FileOption(image)}, false);
        ASSERT_TRUE(run.WaitFor([&] { return BlocksReceived(progress) > 0; }, std::chrono::minutes(1)))
            << run.ErrorOutput();
        if (c.throughMapping) {
            ASSERT_TRUE(mapped.WriteUnseen(0, 1000, 0x5A)) << "the write through the mapping changed the status";
        } else {
            std::fstream file(image, std::ios::binary | std::ios::in | std::ios::out);
            file.write(std::string(1000, '\x5A').data(), 1000);
        }
        released.Take();
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 6) << run.ErrorOutput();
        EXPECT_EQ(run.Output(), "");
        EXPECT_NE(run.ErrorOutput().find("The unattended firmware update did not succeed: the firmware image file "
                                         "changed during the upload; the device confirmed all 63 blocks, but was not "
                                         "told to finish the update.\n"),
                  std::string::npos)
            << run.ErrorOutput();
        // Without the finish the device wrote nothing.
        EXPECT_FALSE(fs::exists(received));
    }
}

TEST_F(UpdaterProgram, ABootLoaderWithAProductIdOfItsOwnIsFoundByTheUnattendedOptions)
{
    const fs::path received = mFolder / "received.bin";
    struct Case {
        const char* option;
        int exitCode;
        bool delivered;
    };
    const Case cases[] = {
        {"-RETURN_UPDATE_MODE_STATUS", 3, false},
        {"-SILENT", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        fs::remove(received);
        const Outcome outcome = RunUpdater("mode=update;pid=5;bootpid=77;image-out=" + received.string(),
                                           {c.option, "-DEVICE_PID=5", "-DEVICE_BOOTLOADER_PID=77", FileOption()});
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        if (c.delivered) {
            ExpectDelivered(mImage, received);
        }
    }
}

TEST_F(UpdaterProgram, AnInstanceFolderThatIsNotTrustedIsNamedByTheProgramsName)
{
    // A folder open to others where the run keeps its lock: the line names
    // it, and its name is the program's, which a reader can tell apart.
    const std::string program = fs::path(UPDATER_PROGRAM).filename().string();
    const fs::path runtime = mFolder / "session";
    const fs::path temporary = mFolder / "tmp";
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        fs::path folder;
    };
    const Case cases[] = {
        {"in the session's runtime folder", {"XDG_RUNTIME_DIR=" + runtime.string()}, runtime / program},
        {"in the temporary folder, without a session",
         {"XDG_RUNTIME_DIR", "TMPDIR=" + temporary.string()},
         temporary / (program + "-" + std::to_string(::geteuid()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.folder);
        fs::permissions(c.folder, fs::perms::all);
        ZEK::Testing::UpdaterRun run(mFolder, "run", "mode=update", {"-RETURN_UPDATE_MODE_STATUS", FileOption()}, false,
                                     std::string(), c.environment);
        ASSERT_TRUE(run.Started());
        // Without the one-instance guard the run goes on.
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 3) << run.ErrorOutput();
        EXPECT_NE(run.ErrorOutput().find("Cannot make sure that only one instance of " ZEK_PRODUCT_NAME
                                         " runs: the instance folder " +
                                         c.folder.string() + " is not private to this user.\n"),
                  std::string::npos)
            << run.ErrorOutput();
    }
}

TEST_F(UpdaterProgram, OfThreeUnattendedRunsStartedTogetherExactlyOneUpdatesTheDevice)
{
    struct Case {
        const char* what;
        // The environment of run k.
        std::function<std::vector<std::string>(int k)> environment;
        int othersExitCode;
        const char* othersSay;
    };
    const fs::path temporary = mFolder / "tmp";
    const Case cases[] = {
        // Started by sudo, cron or a service: no runtime folder at all.
        {"no XDG_RUNTIME_DIR",
         [&](int) { return std::vector<std::string>{"XDG_RUNTIME_DIR", "TMPDIR=" + temporary.string()}; }, 100,
         "Another instance of " ZEK_PRODUCT_NAME " is running without a window"},
        // Runs no instance lock keeps apart (runs of other users, or of
        // sessions of their own) meet at the device's node.
        {"a runtime folder each",
         [&](int k) {
             const fs::path runtime = mFolder / ("runtime-" + std::to_string(k));
             fs::create_directories(runtime);
             fs::permissions(runtime, fs::perms::owner_all);
             return std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime.string()};
         },
         6,
         "The unattended firmware update did not succeed: the device's boot loader (its HID interface) is in use "
         "by another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(temporary);
        // One device: the runs' simulators share its node. Its boot loader
        // answers slowly until the test lets the upload go on, so the run
        // that updates is still at it while the others end.
        const ZEK::Testing::DeviceStep released("slow-until", mFolder / "released");
        const std::string device = "mode=update;" + released.Setting() + ";node=" + (mFolder / "hidraw").string();
        std::vector<std::unique_ptr<ZEK::Testing::UpdaterRun>> runs;
        for (int k = 0; k < 3; ++k) {
            const fs::path received = mFolder / ("received-" + std::to_string(k) + ".bin");
            runs.push_back(std::make_unique<ZEK::Testing::UpdaterRun>(
                mFolder, "run-" + std::to_string(k), device + ";image-out=" + received.string(),
                std::vector<std::string>{"-SILENT", FileOption()}, false, std::string(), c.environment(k)));
            ASSERT_TRUE(runs.back()->Started());
        }
        const auto running = [&] {
            return std::count_if(runs.begin(), runs.end(), [](const auto& run) { return run->Running(); });
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (running() > 1 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(running(), 1);
        released.Take();
        int updated = 0;
        for (int k = 0; k < 3; ++k) {
            ZEK::Testing::UpdaterRun& run = *runs[k];
            const int code = run.WaitForExit(std::chrono::minutes(1));
            const std::string error = run.ErrorOutput();
            const fs::path received = mFolder / ("received-" + std::to_string(k) + ".bin");
            EXPECT_EQ(run.Output(), "");
            if (code == 0) {
                ++updated;
                ExpectDelivered(mImage, received);
                continue;
            }
            EXPECT_EQ(code, c.othersExitCode) << error;
            EXPECT_NE(error.find(c.othersSay), std::string::npos) << error;
            EXPECT_FALSE(fs::exists(received));
        }
        EXPECT_EQ(updated, 1);
        runs.clear();
        fs::remove_all(temporary);
        for (int k = 0; k < 3; ++k) {
            fs::remove(mFolder / ("received-" + std::to_string(k) + ".bin"));
        }
        fs::remove(mFolder / "released");
    }
}

TEST_F(UpdaterProgram, AnImageLargerThanTheBlocksAddressEndsAnUnattendedRunWithCodeSeven)
{
    // Sparse: no disk space is taken.
    const fs::path image = mFolder / "huge.bin";
    std::ofstream(image).close();
    fs::resize_file(image, (std::uintmax_t{1} << 32) + 16);
    const fs::path received = mFolder / "received.bin";
    for (const char* option : {"-SILENT", "-RETURN_UPDATE_MODE_STATUS"}) {
        SCOPED_TRACE(option);
        const Outcome outcome = RunUpdater("mode=update;image-out=" + received.string(), {option, FileOption(image)});
        EXPECT_EQ(outcome.exitCode, 7);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("The firmware image \"" + image.string() +
                                   "\" cannot be sent: it is too large: the device takes at most 4 GiB "
                                   "(4294967296 bytes)\n"),
                  std::string::npos)
            << outcome.err;
        EXPECT_FALSE(fs::exists(received));
    }
}

// A run that needs its window where no display is set says that none is
// set, not that the one set does not answer.
TEST_F(UpdaterProgram, WithoutADisplayTheLineSaysThatNoneIsSet)
{
    struct Case {
        std::optional<std::string> display;
        const char* reason;
    };
    const Case cases[] = {
        {std::nullopt, "no display can be opened: no display is set (DISPLAY is not set).\n"},
        {"", "no display can be opened: no display is set (DISPLAY is empty).\n"},
    };
    for (const Case& c : cases) {
        const ZEK::Testing::ScopedVariable display("DISPLAY", c.display);
        ZEK::Testing::UpdaterRun run(mFolder, "no-display", "mode=absent", {FileOption()}, c.display.has_value());
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 100) << run.ErrorOutput();
        EXPECT_NE(run.ErrorOutput().find(c.reason), std::string::npos) << run.ErrorOutput();
    }
}

// The signal a process has taken off its pending set: the watcher has read
// it. Its line is written before the upload can end (the watcher holds the
// deferrals' lock meanwhile).
bool SignalTaken(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("ShdPnd:")) {
            return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1))) == 0;
        }
    }
    return false;
}

TEST_F(UpdaterProgram, AReaderOfStandardErrorThatHasGoneDoesNotCutTheUploadShort)
{
    const fs::path received = mFolder / "received.bin";
    const fs::path progress = mFolder / "blocks.txt";
    struct Case {
        const char* name;
        // The reader takes standard error up to this text, then ends; with
        // none it has ended before the program starts.
        const char* readUpTo;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"reader gone before the first line", nullptr, {"-SILENT"}},
        // As `2>&1 | tee log` and Ctrl-C, which ends the reader first.
        {"reader gone after the first line", "Application description", {"-SILENT", "-DEBUG_CONSOLE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(received);
        fs::remove(progress);
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        if (!c.readUpTo) {
            ::close(pipe[0]);
        }
        // The device answers slowly until the test lets the upload go on.
        const ZEK::Testing::DeviceStep released("slow-until",
                                                mFolder / ("released-" + std::to_string(c.readUpTo != nullptr)));
        std::vector<std::string> arguments = c.options;
        arguments.push_back(FileOption());
        ZEK::Testing::UpdaterRun run(mFolder, "run",
                                     "mode=update;" + released.Setting() + ";image-out=" + received.string() +
                                         ";progress-out=" + progress.string(),
                                     arguments, false, {}, {}, {pipe[1], false, {}});
        ::close(pipe[1]);
        if (c.readUpTo) {
            std::string read;
            char bytes[256];
            ssize_t n;
            while (read.find(c.readUpTo) == std::string::npos && (n = ::read(pipe[0], bytes, sizeof bytes)) > 0) {
                read.append(bytes, static_cast<std::size_t>(n));
            }
            ASSERT_NE(read.find(c.readUpTo), std::string::npos) << read;
            ::close(pipe[0]);
        }
        ASSERT_TRUE(run.WaitFor([&] { return BlocksReceived(progress) > 0; }, std::chrono::minutes(1)));
        // Its line goes to the pipe without a reader.
        ASSERT_TRUE(run.Signal(SIGINT));
        ASSERT_TRUE(run.WaitFor([&] { return SignalTaken(run.Pid(), SIGINT); }, std::chrono::minutes(1)));
        released.Take();
        // The outcome's exit code, and the whole image.
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 0);
        ExpectDelivered(mImage, received);
    }
}

TEST_F(UpdaterProgram, StartedWithItsStandardStreamsClosedItStillHearsSignals)
{
    // The device's boot loader holds its reply: the scan waits on its query
    // until the signal, however long the test takes. The debug output writes
    // lines before the instance lock is taken.
    ZEK::Testing::UpdaterRun run(mFolder, "run", "mode=update;" + HeldReplies().Setting(),
                                 {"-RETURN_UPDATE_MODE_STATUS", FileOption(), "-DEBUG_CONSOLE"}, false, {}, {},
                                 {-1, true, {}});
    ASSERT_TRUE(run.WaitFor([&] { return InstanceLocked(mFolder / "runtime"); }, std::chrono::minutes(1)));
    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 128 + SIGTERM);
}

TEST_F(UpdaterProgram, DebugConsoleOutputGoesToStandardErrorWhereTheCallerPutIt)
{
    // Started from a terminal, with standard error redirected to a file.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    ASSERT_GE(terminal, 0) << std::strerror(errno);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const std::string terminalPath = ::ptsname(terminal);
    ZEK::Testing::UpdaterRun run(mFolder, "run", "mode=absent",
                                 {"-RETURN_UPDATE_MODE_STATUS", FileOption(), "-DEBUG_CONSOLE"}, false, {}, {},
                                 {-1, false, terminalPath});
    EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 1) << run.ErrorOutput();
    EXPECT_NE(run.ErrorOutput().find("Application description"), std::string::npos) << run.ErrorOutput();
    // Nothing reached the terminal.
    char bytes[256];
    const ssize_t n = ::read(terminal, bytes, sizeof bytes);
    EXPECT_LE(n, 0) << std::string(bytes, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    ::close(terminal);
}

// The line of standard error that holds text, with its line break; empty
// when none does.
std::string LineWith(const std::string& error, const std::string& text)
{
    const std::size_t at = error.find(text);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = error.rfind('\n', at);
    const std::size_t end = error.find('\n', at);
    return error.substr(start == std::string::npos ? 0 : start + 1,
                        end == std::string::npos ? std::string::npos
                                                 : end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST_F(UpdaterProgram, ASettingsFolderThatCannotBeMadeIsNamedOnceWithItsCause)
{
    const fs::path config = mFolder / "config";
    const std::string folder = "/ZEK Software/Device Firmware Updater";
    struct Case {
        const char* name;
        std::function<void()> make;
        // Where the run points XDG_CONFIG_HOME.
        fs::path home;
        // What the line says after the folder's name.
        std::string cause;
    };
    const Case cases[] = {
        {"a file where the folder belongs", [&] { std::ofstream(config) << "not a folder"; }, config,
         "at \"" + config.string() + "/ZEK Software\", a part of the path is a file, not a folder"},
        {"a home below a file", [&] { std::ofstream(config) << "not a folder"; }, config / "below",
         "at \"" + (config / "below").string() + "\", a part of the path is a file, not a folder"},
        {"a folder that may not be written",
         [&] {
             fs::create_directories(config);
             fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec);
         },
         config, "at \"" + config.string() + "/ZEK Software\", permission is denied"},
    };
    for (const Case& c : cases) {
        // Unattended, and a start that needs the window and has none: both
        // use the settings.
        for (const bool silent : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (silent ? ", -SILENT" : ", without a display"));
            if (fs::exists(config)) {
                fs::permissions(config, fs::perms::owner_all);
                fs::remove_all(config);
            }
            c.make();
            // Bound by file permissions as root too.
            fs::path program = UPDATER_PROGRAM;
            std::vector<std::string> arguments = {FileOption()};
            if (silent) {
                arguments.insert(arguments.begin(), "-SILENT");
            }
            if (::geteuid() == 0) {
                arguments.insert(arguments.begin(),
                                 {"--bounding-set", "-dac_override,-dac_read_search", "--", program});
                program = "/usr/bin/setpriv";
            }
            ZEK::Testing::UpdaterRun run(program, mFolder, "run", "mode=update", arguments, false, {},
                                         {"XDG_CONFIG_HOME=" + c.home.string()});
            EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), silent ? 0 : 100) << run.ErrorOutput();
            const std::string error = run.ErrorOutput();
            // One line names the folder, in words: the settings are not
            // said again when they are not saved, and no line holds a name
            // of the program's code.
            const std::string line = "The settings folder \"" + c.home.string() + folder +
                                     "\" cannot be made: " + c.cause + "; this run's settings are not stored.\n";
            ASSERT_EQ(LineWith(error, "The settings folder"), line) << error;
            std::string others = error;
            others.erase(others.find(line), line.size());
            EXPECT_EQ(others.find(config.string()), std::string::npos) << error;
            EXPECT_EQ(error.find("::"), std::string::npos) << error;
        }
    }
    fs::permissions(config, fs::perms::owner_all);
}

} // namespace
