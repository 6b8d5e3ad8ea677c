#include "FakeEngine.h"

#include "Panel/Engine/UpdateProcessor.h"
#include "Platform/Devices/DeviceIds.h"
#include "Platform/PowerInhibitor.h"
#include "Platform/Process.h"
#include "Support/DebugCapture.h"
#include "Support/ExceptionTextCheck.h"
#include "Support/LongWait.h"
#include "Support/ScopedVariable.h"
#include "ZEKFramework/ObjectBase/Exception.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Engine = LUpdateEngineInterface;

struct OptionCase {
    const char16_t* line;
    const char16_t* option;
    bool present;
    const char16_t* value;
};

void ExpectOption(const ZEK::WString& line, const OptionCase& c)
{
    SCOPED_TRACE(line.ToNarrow().GetString());
    ZEK::WString value(u"stale");
    EXPECT_EQ(LUpdateProcessor::GetCommandLineOption(line, ZEK::WString(c.option), value), c.present);
    EXPECT_STREQ(value.ToNarrow().GetString(), ZEK::WString(c.value).ToNarrow().GetString());
}

TEST(UpdateProcessorOption, AnOptionIsAnArgumentOrTheStartOfOneWithoutRegardToCase)
{
    const OptionCase cases[] = {
        {u"app -silent", u"-SILENT", true, u""},
        // The real option after one that merely begins like it.
        {u"app -SILENT_IF_UPDATE_NOT_NEEDED -SILENT", u"-SILENT", true, u""},
        {u"app -SILENT_IF_UPDATE_NOT_NEEDED", u"-SILENT", false, u""},
        {u"app -SILENT_IF_UPDATE_NOT_NEEDED -SILENT", u"-SILENT_IF_UPDATE_NOT_NEEDED", true, u""},
        {u"app -SILENTLY", u"-SILENT", false, u""},
        // Never inside another argument.
        {u"app \"-ABSOLUTE_FIRMWARE_FILE_PATH=/x/up-SILENT dir/fw.bin\"", u"-SILENT", false, u""},
        {u"app -ABSOLUTE_FIRMWARE_FILE_PATH=/x/fw-SILENT", u"-SILENT", false, u""},
        {u"app -FIRMWARE_IMAGE_NAME=-DEVICE_PID=5 -DEVICE_PID=17", u"-DEVICE_PID=", true, u"17"},
        {u"-SILENT", u"-SILENT", false, u""}, // the program
        {u"app -DEVICE_PID=17 -x", u"-DEVICE_PID=", true, u"17"},
        {u"app -DEVICE_PID= 17", u"-DEVICE_PID=", false, u""},
        {u"app -DEVICE_PID=", u"-DEVICE_PID=", false, u""},
        {u"app -device_pid=17", u"-DEVICE_PID=", true, u"17"},
        {u"app -DEVICE_PID=1 -DEVICE_PID=2", u"-DEVICE_PID=", true, u"1"},
        {u"app -FIRMWARE_IMAGE_NAME=Image_V1.bin", u"-FIRMWARE_IMAGE_NAME=", true, u"Image_V1.bin"},
        {u"app -ABSOLUTE_FIRMWARE_FILE_PATH=\"/a b/c.bin\" -SILENT", u"-ABSOLUTE_FIRMWARE_FILE_PATH=", true,
         u"/a b/c.bin"},
        {u"app -ABSOLUTE_FIRMWARE_FILE_PATH=\"/a b/c.bin", u"-ABSOLUTE_FIRMWARE_FILE_PATH=", true, u"/a b/c.bin"},
        {u"app -SILENT", u"S", false, u""},
        {u"app -SILENT", u"-", false, u""},
        {u"app SILENT", u"SILENT", false, u""},
        {u"app", u"-SILENT", false, u""},
    };
    for (const OptionCase& c : cases) {
        ExpectOption(ZEK::WString(c.line), c);
    }
}

TEST(UpdateProcessorOption, EveryArgumentOfTheProgramReachesTheParserWhole)
{
    struct Case {
        std::vector<std::string> arguments;
        OptionCase option;
    };
    const Case cases[] = {
        {{"/opt/my app/updater", "-ABSOLUTE_FIRMWARE_FILE_PATH=/x/a b.bin", "-SILENT"},
         {nullptr, u"-ABSOLUTE_FIRMWARE_FILE_PATH=", true, u"/x/a b.bin"}},
        {{"app", "-ABSOLUTE_FIRMWARE_FILE_PATH=/x/a\tb.bin"},
         {nullptr, u"-ABSOLUTE_FIRMWARE_FILE_PATH=", true, u"/x/a\tb.bin"}},
        // Quotation marks that reached the program, as a shell passes them on.
        {{"app", "-ABSOLUTE_FIRMWARE_FILE_PATH=\"/x/a b.bin\""},
         {nullptr, u"-ABSOLUTE_FIRMWARE_FILE_PATH=", true, u"/x/a b.bin"}},
        {{"app", "-ABSOLUTE_FIRMWARE_FILE_PATH=/x/a\\\" b.bin", "-SILENT"},
         {nullptr, u"-ABSOLUTE_FIRMWARE_FILE_PATH=", true, u"/x/a\\\" b.bin"}},
        {{"app", "-ABSOLUTE_FIRMWARE_FILE_PATH=/x/up-SILENT dir/fw.bin", "-SILENT_IF_UPDATE_NOT_NEEDED"},
         {nullptr, u"-SILENT", false, u""}},
        {{"app", "-ABSOLUTE_FIRMWARE_FILE_PATH=/x/up-SILENT dir/fw.bin", "-SILENT"}, {nullptr, u"-SILENT", true, u""}},
    };
    for (const Case& c : cases) {
        ExpectOption(ZEK::WString(ZEK::Platform::JoinCommandLine(c.arguments).c_str()), c.option);
    }
}

TEST(UpdateProcessorOption, AnUnattendedRunIsOneWhoseCallerWaitsForItsOutcome)
{
    const struct {
        const char16_t* line;
        bool unattended;
    } cases[] = {
        {u"app -silent", true},
        {u"app -RETURN_UPDATE_MODE_STATUS", true},
        {u"app -Start_Update_Automatically", true},
        {u"app", false},
        // Ends at once or opens the window: nobody waits for an outcome.
        {u"app -SILENT_IF_UPDATE_NOT_NEEDED", false},
        {u"app -ABSOLUTE_FIRMWARE_FILE_PATH=/x/fw-SILENT.bin -ALWAYS_UPDATE", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LUpdateProcessor::IsUnattendedRun(ZEK::WString(c.line)), c.unattended)
            << ZEK::WString(c.line).ToNarrow().GetString();
    }
}

TEST(UpdateProcessorOption, AlwaysUpdateFlag)
{
    ZEK::RCPtr<LUpdateProcessor> processor(new LUpdateProcessor(ZEK::ConstRCPtr<Engine>(new FakeEngine())));
    EXPECT_FALSE(processor->GetAlwaysUpdate());
    EXPECT_EQ(processor->SetAlwaysUpdate(false), S_FALSE);
    EXPECT_EQ(processor->SetAlwaysUpdate(true), S_OK);
    EXPECT_TRUE(processor->GetAlwaysUpdate());
}

class UpdateProcessorTest : public ::testing::Test {
protected:
    // The line that says sleep is not held off comes once in a process,
    // with its first upload: taken here, so that no test's lines depend on
    // whether a test before it uploaded.
    static void SetUpTestSuite()
    {
        const ZEK::Test::StderrCapture capture;
        const ZEK::Platform::PowerInhibitor taken("UpdateProcessorTest", "no upload");
    }

    void SetUp() override
    {
        ZEK::Platform::SetExitCode(0);
        image = std::filesystem::temp_directory_path() /
                ("processor_" + std::to_string(::getpid()) + "_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".bin");
        std::ofstream(image, std::ios::binary) << "0123456789abcdef";
        processor = ZEK::RCPtr<LUpdateProcessor>(new LUpdateProcessor(ZEK::ConstRCPtr<Engine>(engine.Get())));
    }
    void TearDown() override
    {
        ZEK::Platform::SetExitCode(0);
        std::filesystem::remove(image);
    }

    // A device of the given mode whose firmware is older (or newer) than the image's 00.53.
    void Attach(bool updateMode, bool older)
    {
        FakeEngine::Device d;
        d.inUpdateMode = updateMode;
        d.version[0] = older ? 0 : 9;
        engine->present = {d};
    }

    ZEKRESULT Run(const std::u16string& options)
    {
        const std::u16string line = u"updater -ABSOLUTE_FIRMWARE_FILE_PATH=" +
                                    std::u16string(ZEK::WString(image.string().c_str()).GetString()) + u" " + options;
        return processor->Initialize(ZEK::WString(line.c_str()));
    }

    // The person sends the image from the window to the device in its boot
    // loader, and the upload ends with result.
    void UploadFromTheWindow(ZEKRESULT result)
    {
        engine->uploadResult = result;
        engine->SetDeviceState(Engine::DeviceStateInUpdateMode, true);
        ASSERT_EQ(engine->StartUpdate(), S_OK);
        ASSERT_EQ(engine->WaitForUpdate(ZEK::Testing::kLongWait), S_OK);
    }

    // What the processor writes on standard error as the window ends.
    std::string EndWindowedRunLines(LUpdateProcessor::WindowEnd end = LUpdateProcessor::WindowEnd::Closed)
    {
        ZEK::Test::StderrCapture capture;
        processor->EndWindowedRun(end);
        return capture.Text();
    }

    // A new engine and processor, for the next case of a table.
    void StartOver()
    {
        TearDown();
        engine = ZEK::RCPtr<FakeEngine>(new FakeEngine());
        SetUp();
    }

    // The line of an update made to a device attached older (Attach): the
    // fake device keeps reporting the version it had.
    static constexpr const char* kMadeLine =
        "The firmware update was made: the device reports firmware 00.0, not the image's 00.53.\n";
    // The line of a device attached up to date (Attach).
    static constexpr const char* kNotNeededLine =
        "No update is needed: the device has firmware 09.0 and the image's version is 00.53.\n";

    // How a run that was to make an update ended: with 0 and the line that
    // says it was made (why null), or with 6 and the line that gives why.
    static void ExpectUpdateOutcome(const std::string& reported, const char* why)
    {
        if (!why) {
            EXPECT_EQ(ZEK::Platform::GetExitCode(), 0);
            EXPECT_EQ(reported, kMadeLine);
            return;
        }
        EXPECT_EQ(ZEK::Platform::GetExitCode(), LUpdateProcessor::ExitCodeUnattendedUpdateFailed);
        EXPECT_EQ(reported, "The unattended firmware update did not succeed: " + std::string(why) + ".\n");
    }

    std::filesystem::path image;
    ZEK::RCPtr<FakeEngine> engine{new FakeEngine()};
    ZEK::RCPtr<LUpdateProcessor> processor;
};

TEST_F(UpdateProcessorTest, ReturnUpdateModeStatusSetsTheExitCode)
{
    struct Case {
        bool attached;
        bool updateMode;
        bool older;
        std::int32_t exitCode;
    };
    const Case cases[] = {
        {false, false, false, 1}, {true, true, false, 2}, {true, true, true, 3},
        {true, false, false, 4},  {true, false, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        StartOver();
        if (c.attached) {
            Attach(c.updateMode, c.older);
        }
        EXPECT_EQ(Run(u"-RETURN_UPDATE_MODE_STATUS"), LUpdateProcessor::kEndWithoutWindow);
        EXPECT_EQ(ZEK::Platform::GetExitCode(), c.exitCode);
        EXPECT_EQ(engine->uploads.load(), 0);
    }
}

TEST_F(UpdateProcessorTest, DeviceThatCannotBeUpdatedStopsInitialization)
{
    engine->SetDeviceState(Engine::DeviceStateCannotUpdate, true);
    EXPECT_EQ(Run(u""), S_OK);
    EXPECT_EQ(engine->GetFirmwareFileState(), Engine::FileStateNoFileDefined);
    EXPECT_EQ(engine->scans, 0);
    // Found, but not askable: the same answer as after a scan that finds
    // such a device, never "no device".
    ZEK::Test::StderrCapture capture;
    EXPECT_EQ(Run(u"-RETURN_UPDATE_MODE_STATUS"), LUpdateProcessor::kEndWithoutWindow);
    EXPECT_EQ(ZEK::Platform::GetExitCode(), LUpdateProcessor::ExitCodeDeviceNotReachable);
    EXPECT_EQ(capture.Text(), "-RETURN_UPDATE_MODE_STATUS: the device was found, but cannot be talked to.\n");
}

TEST_F(UpdateProcessorTest, DeviceOptions)
{
    const std::int32_t vid = ZEK::Platform::kDefaultVendorId;
    const std::int32_t pid = ZEK::Platform::kDefaultProductId;
    const std::int32_t boot = ZEK::Platform::kDefaultBootProductId;
    struct Case {
        const char16_t* options;
        std::int32_t vendor, product, updateVendor, updateProduct;
        // What standard error says of options not used, one line each.
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {u"", vid, pid, vid, boot, {}},
        {u"-DEVICE_PID=17", vid, 17, vid, pid, {}},
        // Without a product id the vendor id does not count, and that is said.
        {u"-DEVICE_VID=99",
         vid,
         pid,
         vid,
         boot,
         {"-DEVICE_VID=99: not used, since a vendor id counts only together with -DEVICE_PID="}},
        {u"-DEVICE_VID=16 -DEVICE_BOOTLOADER_PID=18",
         vid,
         pid,
         vid,
         18,
         {"-DEVICE_VID=16: not used, since a vendor id counts only together with -DEVICE_PID="}},
        {u"-DEVICE_VID=99 -DEVICE_PID=17 -DEVICE_BOOTLOADER_PID=18", 99, 17, 99, 18, {}},
        // An option without a value is not used either, and that is said too.
        {u"-DEVICE_PID= -SILENT_IF_UPDATE_NOT_NEEDED",
         vid,
         pid,
         vid,
         boot,
         {"-DEVICE_PID=: not used, since it has no value"}},
        {u"-DEVICE_VID= -DEVICE_PID=17 -DEVICE_BOOTLOADER_PID=",
         vid,
         17,
         vid,
         pid,
         {"-DEVICE_VID=: not used, since it has no value", "-DEVICE_BOOTLOADER_PID=: not used, since it has no value"}},
        {u"-DEVICE_PID= -DEVICE_VID=99",
         vid,
         pid,
         vid,
         boot,
         {"-DEVICE_PID=: not used, since it has no value",
          "-DEVICE_VID=99: not used, since a vendor id counts only together with -DEVICE_PID="}},
        // The ends of the range, and zeros before the digits.
        {u"-DEVICE_PID=0 -DEVICE_VID=65535 -DEVICE_BOOTLOADER_PID=00017", 65535, 0, 65535, 17, {}},
        {u"-device_pid=\"17\"", vid, 17, vid, pid, {}},
        // Only the boot loader's id given: the built-in device with that boot loader id.
        {u"-DEVICE_BOOTLOADER_PID=18", vid, pid, vid, 18, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ZEK::WString(c.options).ToNarrow().GetString());
        StartOver();
        std::string reported;
        {
            ZEK::Test::StderrCapture capture;
            Run(c.options);
            reported = capture.Text();
        }
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = reported.find('\n', at)) != std::string::npos; at = end + 1) {
            lines.push_back(reported.substr(at, end - at));
        }
        ASSERT_EQ(lines.size(), c.reported.size()) << reported;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(c.reported[i], 0), 0u) << lines[i];
        }
        const auto& definitions = engine->GetDeviceDefinitions();
        ASSERT_EQ(definitions.GetCount(), 1u);
        const Engine::DeviceDefinition& d = *definitions.ItemAt(0);
        EXPECT_EQ(d.VendorId, c.vendor);
        EXPECT_EQ(d.ProductId, c.product);
        EXPECT_EQ(d.UpdateModeVendorId, c.updateVendor);
        EXPECT_EQ(d.UpdateModeProductId, c.updateProduct);
        EXPECT_EQ(engine->scans, 1);
    }
}

// An id that is not a whole decimal number from 0 to 65535 (no sign, no
// blank, no hexadecimal form), an id option without "=" and its value in the
// same word, or one given twice with different values: the command line is
// refused in one line and the outcome's, and nothing is looked for or sent.
TEST_F(UpdateProcessorTest, AnIdOptionGivenWronglyRefusesTheCommandLineBeforeAnythingIsLookedFor)
{
    struct Case {
        const char16_t* options;
        std::string line;
    };
    const auto notANumber = [](const char* value, const char* option) {
        return "The value \"" + std::string(value) + "\" of " + option +
               " is not a whole decimal number from 0 to 65535.";
    };
    const Case cases[] = {
        {u"-DEVICE_VID=4617 -DEVICE_PID=65537", notANumber("65537", "-DEVICE_PID=")},
        {u"-DEVICE_PID=4294967297", notANumber("4294967297", "-DEVICE_PID=")},
        {u"-DEVICE_VID=70153 -DEVICE_PID=1", notANumber("70153", "-DEVICE_VID=")},
        {u"-DEVICE_BOOTLOADER_PID=65537", notANumber("65537", "-DEVICE_BOOTLOADER_PID=")},
        {u"-DEVICE_PID=-1", notANumber("-1", "-DEVICE_PID=")},
        {u"-DEVICE_PID=+42", notANumber("+42", "-DEVICE_PID=")},
        {u"\"-DEVICE_PID= 2\"", notANumber(" 2", "-DEVICE_PID=")},
        {u"-DEVICE_PID=0x1", notANumber("0x1", "-DEVICE_PID=")},
        {u"-DEVICE_PID=12ab", notANumber("12ab", "-DEVICE_PID=")},
        // Not used, as a vendor id alone is not: refused all the same.
        {u"-DEVICE_VID=0x10", notANumber("0x10", "-DEVICE_VID=")},
        {u"-DEVICE_PID 2", "-DEVICE_PID= needs \"=\" and its value in the same word (-DEVICE_PID=2)."},
        {u"-DEVICE_PID= 2", "-DEVICE_PID= needs \"=\" and its value in the same word (-DEVICE_PID=2)."},
        {u"-device_bootloader_pid:2",
         "-DEVICE_BOOTLOADER_PID= needs \"=\" and its value in the same word (-DEVICE_BOOTLOADER_PID=2)."},
        {u"-DEVICE_PID=1 -DEVICE_PID=2", "-DEVICE_PID= is given twice with different values (\"1\", then \"2\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ZEK::WString(c.options).ToNarrow().GetString());
        StartOver();
        Attach(true, true);
        std::string reported;
        {
            ZEK::Test::StderrCapture capture;
            EXPECT_EQ(Run(std::u16string(c.options) + u" -SILENT"), LUpdateProcessor::kEndWithoutWindow);
            reported = capture.Text();
        }
        EXPECT_EQ(reported, c.line + "\nThe command line is refused: nothing was looked for or sent (exit code 7).\n");
        EXPECT_EQ(ZEK::Platform::GetExitCode(), 7);
        EXPECT_EQ(engine->scans, 0);
        EXPECT_EQ(engine->GetDeviceDefinitions().GetCount(), 0u);
        EXPECT_EQ(engine->GetFirmwareFileState(), Engine::FileStateNoFileDefined);
        EXPECT_EQ(engine->uploads.load(), 0);
    }
}

TEST_F(UpdateProcessorTest, FirmwareImageDefaultsToTheProgramFolder)
{
    struct Case {
        const char16_t* line;
        std::u16string name;
    };
    const Case cases[] = {
        {u"updater", LUpdateProcessor::kDefaultFirmwareImageName},
        {u"updater -FIRMWARE_IMAGE_NAME=Other.bin", u"Other.bin"},
    };
    for (const Case& c : cases) {
        auto fresh = ZEK::RCPtr<FakeEngine>(new FakeEngine());
        ZEK::RCPtr<LUpdateProcessor> p(new LUpdateProcessor(ZEK::ConstRCPtr<Engine>(fresh.Get())));
        EXPECT_EQ(p->Initialize(ZEK::WString(c.line)), S_OK);
        ZEK::WString path;
        fresh->GetFirmwareFilePath(path);
        const ZEK::WString expected =
            LUpdateProcessor::GetProgramFolder() + ZEK::WString(u"/") + ZEK::WString(c.name.c_str());
        EXPECT_STREQ(path.ToNarrow().GetString(), expected.ToNarrow().GetString());
        EXPECT_EQ(fresh->GetFirmwareFileState(), Engine::FileStateInvalid);
    }
}

TEST_F(UpdateProcessorTest, AnUnusableImageEndsAnUnattendedRunWithCodeSeven)
{
    struct Case {
        const char* name;
        // Makes the image unusable; returns what standard error names as the reason.
        const char* (*spoil)(const std::filesystem::path& image);
        const char16_t* options;
        bool attached;
        bool updateMode;
    };
    const auto remove = [](const std::filesystem::path& image) {
        std::filesystem::remove(image);
        return "it does not exist";
    };
    const auto empty = [](const std::filesystem::path& image) {
        std::filesystem::resize_file(image, 0);
        return "it is empty";
    };
    const Case cases[] = {
        // Once these answered "up to date" (4 and 2) and 1.
        {"missing", remove, u"-RETURN_UPDATE_MODE_STATUS", true, false},
        {"empty", empty, u"-RETURN_UPDATE_MODE_STATUS", true, true},
        {"missing", remove, u"-RETURN_UPDATE_MODE_STATUS", false, false},
        // Once this ended with 0, having done nothing.
        {"empty", empty, u"-SILENT", true, true},
        {"missing", remove, u"-ALWAYS_UPDATE -SILENT", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(ZEK::WString(c.options).ToNarrow().GetString());
        StartOver();
        if (c.attached) {
            Attach(c.updateMode, true);
        }
        const std::string reason = c.spoil(image);
        std::string reported;
        {
            ZEK::Test::StderrCapture capture;
            EXPECT_EQ(Run(c.options), LUpdateProcessor::kEndWithoutWindow);
            reported = capture.Text();
        }
        EXPECT_EQ(ZEK::Platform::GetExitCode(), LUpdateProcessor::ExitCodeUnusableFirmwareImage);
        EXPECT_EQ(reported, "The firmware image \"" + image.string() + "\" cannot be sent: " + reason + "\n");
        EXPECT_EQ(engine->uploads.load(), 0);
        EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateNoDeviceDefined);
    }
}

TEST_F(UpdateProcessorTest, AFirmwareOptionWithoutAValueNamesNoFileAndNoOtherIsSent)
{
    // The default image lies in the program's folder: a run that fell back
    // on it would send it.
    const std::filesystem::path fallback = std::filesystem::path(ZEK::ToUtf8(LUpdateProcessor::GetProgramFolder())) /
                                           ZEK::ToUtf8(ZEK::WString(LUpdateProcessor::kDefaultFirmwareImageName));
    ASSERT_FALSE(std::filesystem::exists(fallback)) << "a test must not replace " << fallback;
    std::ofstream(fallback, std::ios::binary) << "0123456789abcdef";
    struct Case {
        const char16_t* options;
        // The option that named no file; the run's end: for the window, or
        // with code 7 and the line.
        const char* option;
        bool unattended;
    };
    const Case cases[] = {
        {u"-ABSOLUTE_FIRMWARE_FILE_PATH= -SILENT", "-ABSOLUTE_FIRMWARE_FILE_PATH=", true},
        {u"-FIRMWARE_IMAGE_NAME= -RETURN_UPDATE_MODE_STATUS", "-FIRMWARE_IMAGE_NAME=", true},
        {u"-absolute_firmware_file_path=\"\" -SILENT", "-ABSOLUTE_FIRMWARE_FILE_PATH=", true},
        // The path decides before the name, also without a value.
        {u"-ABSOLUTE_FIRMWARE_FILE_PATH= -FIRMWARE_IMAGE_NAME=Other.bin -SILENT",
         "-ABSOLUTE_FIRMWARE_FILE_PATH=", true},
        {u"-FIRMWARE_IMAGE_NAME=", "-FIRMWARE_IMAGE_NAME=", false},
        {u"-ABSOLUTE_FIRMWARE_FILE_PATH= -START_UPDATE_AUTOMATICALLY", "-ABSOLUTE_FIRMWARE_FILE_PATH=", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ZEK::WString(c.options).ToNarrow().GetString());
        ZEK::Platform::SetExitCode(0);
        auto fresh = ZEK::RCPtr<FakeEngine>(new FakeEngine());
        FakeEngine::Device device;
        device.inUpdateMode = true;
        fresh->present = {device};
        ZEK::RCPtr<LUpdateProcessor> p(new LUpdateProcessor(ZEK::ConstRCPtr<Engine>(fresh.Get())));
        std::string reported;
        ZEKRESULT result = E_FAIL;
        {
            ZEK::Test::StderrCapture capture;
            result = p->Initialize(ZEK::WString(u"updater ") + ZEK::WString(c.options));
            reported = capture.Text();
        }
        ZEK::WString path(u"stale");
        fresh->GetFirmwareFilePath(path);
        EXPECT_TRUE(path.IsEmpty()) << path.ToNarrow().GetString();
        EXPECT_EQ(fresh->GetFirmwareFileState(), Engine::FileStateInvalid);
        EXPECT_EQ(fresh->uploads.load(), 0);
        if (c.unattended) {
            EXPECT_EQ(result, LUpdateProcessor::kEndWithoutWindow);
            EXPECT_EQ(ZEK::Platform::GetExitCode(), LUpdateProcessor::ExitCodeUnusableFirmwareImage);
            EXPECT_EQ(reported, "The firmware image cannot be sent: " + std::string(c.option) +
                                    " is given without a value, so it names no file (no other image is sent in "
                                    "its place)\n");
        } else {
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(ZEK::Platform::GetExitCode(), 0);
            EXPECT_EQ(reported, "");
        }
        EXPECT_EQ(LUpdateProcessor::GetFirmwareFileOption(ZEK::WString(u"updater ") + ZEK::WString(c.options), path),
                  ZEK::WString(std::string_view(c.option)));
        EXPECT_TRUE(path.IsEmpty());
    }
    std::filesystem::remove(fallback);
}

TEST_F(UpdateProcessorTest, WithoutUnattendedOptionsAnUnusableImageIsForTheWindowToShow)
{
    for (const char16_t* options : {u"", u"-SILENT_IF_UPDATE_NOT_NEEDED", u"-START_UPDATE_AUTOMATICALLY"}) {
        SCOPED_TRACE(ZEK::WString(options).ToNarrow().GetString());
        StartOver();
        Attach(true, true);
        std::filesystem::remove(image);
        EXPECT_EQ(Run(options), S_OK);
        EXPECT_EQ(ZEK::Platform::GetExitCode(), 0);
        EXPECT_EQ(engine->GetFirmwareFileState(), Engine::FileStateInvalid);
        EXPECT_EQ(engine->uploads.load(), 0);
    }
}

TEST_F(UpdateProcessorTest, SilentUpdateInUpdateModeRunsToTheEnd)
{
    Attach(true, true);
    EXPECT_EQ(Run(u"-SILENT"), LUpdateProcessor::kEndWithoutWindow);
    EXPECT_EQ(engine->uploads.load(), 1);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(ZEK::Platform::GetExitCode(), 0);
}

TEST_F(UpdateProcessorTest, SilentUpdateThatFailsEndsWithItsOwnExitCode)
{
    Attach(true, true);
    engine->uploadResult = E_FAIL;
    EXPECT_EQ(Run(u"-SILENT"), LUpdateProcessor::kEndWithoutWindow);
    EXPECT_EQ(engine->uploads.load(), 1);
    EXPECT_EQ(ZEK::Platform::GetExitCode(), LUpdateProcessor::ExitCodeUnattendedUpdateFailed);
}

TEST_F(UpdateProcessorTest, AnUnattendedUpdateThatIsNotMadeSaysWhyOnStandardError)
{
    struct Case {
        const char* what;
        bool updateMode;
        ZEKRESULT uploadResult;
        const char16_t* failure;
        // The reason standard error gives; none for an update that was made.
        const char* why;
    };
    const Case cases[] = {
        {"made", true, S_OK, u"", nullptr},
        {"failed, saying why", true, E_FAIL, u"block 2 of 9: the reply is garbled",
         "block 2 of 9: the reply is garbled; the device confirmed 1 of 9 blocks, so its firmware is incomplete"},
        {"failed, saying nothing", true, E_FAIL, u"",
         "the upload failed; the device confirmed 1 of 9 blocks, so its firmware is incomplete"},
        {"aborted", true, E_ABORT, u"",
         "the upload was aborted; the device confirmed 1 of 9 blocks, so its firmware is incomplete"},
        {"device in normal mode", false, S_OK, u"",
         "the device is not in its boot loader (update mode); put it into update mode by hand first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartOver();
        Attach(c.updateMode, true);
        engine->uploadResult = c.uploadResult;
        engine->failure = c.failure;
        std::string reported;
        {
            ZEK::Test::StderrCapture capture;
            EXPECT_EQ(Run(u"-SILENT"), LUpdateProcessor::kEndWithoutWindow);
            reported = capture.Text();
        }
        ExpectUpdateOutcome(reported, c.why);
    }
}

TEST_F(UpdateProcessorTest, AnUploadWithoutProgressIsStoppedAndTheLineSaysWhatTheDeviceGot)
{
    using Stage = Engine::UploadStage;
    struct Case {
        const char* what;
        // How far the upload went, and the blocks the device acknowledged
        // of all, before it made no more progress.
        Stage stage;
        std::uint32_t acknowledged;
        std::uint32_t total;
        // Whether the upload ends once it is asked to stop, and how long
        // the processor waits for that.
        bool stops;
        std::uint32_t stopMs;
        // How the device answers a finish that was sent, and the upload's
        // result in the end.
        ZEKRESULT finished;
        std::int32_t result;
        // The reason the line gives; none for an update that was made.
        const char* why;
    };
    constexpr std::uint32_t kWait = ZEK::Testing::kLongWait;
    const Case cases[] = {
        {"stopped", Stage::Sending, 5, 63, true, kWait, S_OK, Engine::UpdateResultAborted,
         "the upload made no progress (no block acknowledged) for 50 ms, so it was stopped; the device confirmed 5 of "
         "63 "
         "blocks, so its firmware is incomplete"},
        {"held", Stage::Sending, 5, 63, false, 50, S_OK, Engine::UpdateResultAborted,
         "the upload made no progress (no block acknowledged) for 50 ms and could not be stopped; the device confirmed "
         "5 of "
         "63 blocks, so its firmware is incomplete"},
        {"stopped with every block sent, before the finish", Stage::Sending, 63, 63, true, kWait, S_OK,
         Engine::UpdateResultAborted,
         "the upload made no progress (no block acknowledged) for 50 ms, so it was stopped; the device confirmed all "
         "63 "
         "blocks, but was not told to finish the update"},
        // Told to start, the device confirmed no start: it may have begun
        // to replace its firmware.
        {"stopped once the device was told to start, before it confirmed the start", Stage::Sending, 0, 0, true, kWait,
         S_OK, Engine::UpdateResultAborted,
         "the upload made no progress (no block acknowledged) for 50 ms, so it was stopped; the device was told to "
         "start the update and did not confirm it, so its firmware may be incomplete"},
        {"stopped before the device was told to start", Stage::Preparing, 0, 0, true, kWait, S_OK,
         Engine::UpdateResultAborted,
         "the upload made no progress for 50 ms before the device was told to start, so it was stopped; the device "
         "got nothing, so its firmware is untouched"},
        {"held before the device was told to start", Stage::Preparing, 0, 0, false, 50, S_OK,
         Engine::UpdateResultAborted,
         "the upload made no progress for 50 ms before the device was told to start and could not be stopped; the "
         "device got nothing, so its firmware is untouched"},
        // Too late to stop anything: the device's answer to the finish is
        // the outcome.
        {"the finish sent, and the device confirms it", Stage::Finishing, 63, 63, true, kWait, S_OK,
         Engine::UpdateResultSucceeded, nullptr},
        {"the finish sent, and the device does not answer it", Stage::Finishing, 63, 63, true, kWait, E_FAIL,
         Engine::UpdateResultFailed,
         "finish command: no reply from the device within 2000 ms; the device confirmed all 63 blocks and was told to "
         "finish the update, but did not confirm the finish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartOver();
        Attach(true, true);
        engine->stage = c.stage;
        engine->progress = {c.acknowledged, c.total};
        engine->uploadResult = c.finished;
        engine->failure = u"finish command: no reply from the device within 2000 ms";
        engine->uploadGate = ZEK::ConstRCPtr<ZEK::LEvent>(new ZEK::LEvent());
        engine->abortOpensGate = c.stops;
        processor->SetUploadWaitLimits(50, c.stopMs);
        std::string reported;
        {
            ZEK::Test::StderrCapture capture;
            EXPECT_EQ(Run(u"-SILENT"), LUpdateProcessor::kEndWithoutWindow);
            reported = capture.Text();
        }
        EXPECT_EQ(engine->aborts.load(), 1);
        ExpectUpdateOutcome(reported, c.why);
        engine->uploadGate->Set();
        EXPECT_EQ(engine->WaitForUpdate(ZEK::Testing::kLongWait), S_OK);
        EXPECT_EQ(engine->GetUpdateResult(false), c.result);
    }
}

TEST_F(UpdateProcessorTest, ReadingTheImageBeforeTheDeviceIsToldToStartIsNoLackOfProgress)
{
    // The engine reads the image for ten times the limit, a piece by each
    // look; the device then takes the upload at once.
    Attach(true, true);
    engine->readingLooks = 10;
    processor->SetUploadWaitLimits(50, ZEK::Testing::kLongWait);
    std::string reported;
    {
        ZEK::Test::StderrCapture capture;
        EXPECT_EQ(Run(u"-SILENT"), LUpdateProcessor::kEndWithoutWindow);
        reported = capture.Text();
    }
    EXPECT_EQ(engine->aborts.load(), 0);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    ExpectUpdateOutcome(reported, nullptr);
}

TEST_F(UpdateProcessorTest, AnUploadStillRunningWhenItsCallerStoppedWaitingIsWaitedForToItsEnd)
{
    // Started for the window, which cannot open: the caller's own wait ran
    // out while the upload went on, and it then ends in success.
    Attach(true, true);
    engine->uploadGate = ZEK::ConstRCPtr<ZEK::LEvent>(new ZEK::LEvent());
    ASSERT_EQ(Run(u"-START_UPDATE_AUTOMATICALLY"), S_OK);
    std::thread opener([this] { engine->uploadGate->Set(); });
    std::string reported;
    {
        ZEK::Test::StderrCapture capture;
        processor->EndUnattendedUpdate(E_FAIL);
        reported = capture.Text();
    }
    opener.join();
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(engine->aborts.load(), 0);
    ExpectUpdateOutcome(reported, nullptr);
}

TEST_F(UpdateProcessorTest, AWindowThatStartedTheUpdateByItselfEndsWithSixUnlessAnUploadSucceeded)
{
    struct Case {
        const char* what;
        const char16_t* options;
        ZEKRESULT uploadResult;
        // The window resets the result it showed (TRY AGAIN).
        bool reset;
        // A later upload from the window succeeds.
        bool laterSuccess;
        // The reason the line gives; none: the run ends with 0 and no line.
        const char* why;
        // The window wrote the failure's line as it showed it: the run ends
        // with 6 and no second line.
        bool toldByWindow = false;
        // A run nobody waits for: no line of its end.
        bool quiet = false;
    };
    const Case cases[] = {
        {"succeeded", u"-START_UPDATE_AUTOMATICALLY", S_OK, false, false, nullptr},
        {"failed", u"-START_UPDATE_AUTOMATICALLY", E_FAIL, false, false,
         "block 2 of 9: the reply is garbled; the device confirmed 1 of 9 blocks, so its firmware is incomplete"},
        {"failed, its result shown and reset", u"-START_UPDATE_AUTOMATICALLY", E_FAIL, true, false,
         "block 2 of 9: the reply is garbled; the device confirmed 1 of 9 blocks, so its firmware is incomplete"},
        {"failed and told by the window", u"-START_UPDATE_AUTOMATICALLY", E_FAIL, false, false,
         "block 2 of 9: the reply is garbled; the device confirmed 1 of 9 blocks, so its firmware is incomplete", true},
        {"aborted", u"-START_UPDATE_AUTOMATICALLY", E_ABORT, false, false,
         "the upload was aborted; the device confirmed 1 of 9 blocks, so its firmware is incomplete"},
        {"failed, then made from the window", u"-START_UPDATE_AUTOMATICALLY", E_FAIL, true, true, nullptr},
        // Started by the person: the window shows how it went.
        {"not started by itself", u"", E_FAIL, false, false, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartOver();
        Attach(true, true);
        engine->uploadResult = c.uploadResult;
        engine->failure = u"block 2 of 9: the reply is garbled";
        ASSERT_EQ(Run(c.options), S_OK);
        if (engine->uploads.load() == 0) {
            engine->StartUpdate();
        }
        ASSERT_EQ(engine->WaitForUpdate(ZEK::Testing::kLongWait), S_OK);
        if (c.toldByWindow) {
            ZEK::Test::StderrCapture capture;
            processor->ReportFailedUpdate();
            EXPECT_EQ(capture.Text(), "The firmware update did not succeed: " + std::string(c.why) + ".\n");
        }
        if (c.reset) {
            engine->GetUpdateResult(true);
        }
        if (c.laterSuccess) {
            ASSERT_NO_FATAL_FAILURE(UploadFromTheWindow(S_OK));
        }
        const std::string reported = EndWindowedRunLines();
        if (c.toldByWindow || c.quiet) {
            EXPECT_EQ(ZEK::Platform::GetExitCode(), c.quiet ? 0 : LUpdateProcessor::ExitCodeUnattendedUpdateFailed);
            EXPECT_EQ(reported, "");
            continue;
        }
        ExpectUpdateOutcome(reported, c.why);
    }
}

TEST_F(UpdateProcessorTest, AWindowedRunsLastLineTellsItsOutcome)
{
    using WindowEnd = LUpdateProcessor::WindowEnd;
    const std::string failed = "The firmware update did not succeed: block 2 of 9: the reply is garbled; the device "
                               "confirmed 1 of 9 blocks, so its firmware is incomplete.\n";
    const std::string noFile = "The firmware image cannot be sent: -ABSOLUTE_FIRMWARE_FILE_PATH= is given without a "
                               "value, so it names no file (no other image is sent in its place)\n";
    const std::string made = "The firmware update was made after all: an upload in the window succeeded.\n";
    struct Case {
        const char* what;
        bool automatic;
        // The option names no file (else the test's image, usable, whose
        // upload fails first).
        bool noFile;
        // A later upload from the window succeeds.
        bool laterSuccess;
        WindowEnd end;
        // What the window writes, and what the run's end then writes.
        std::string toldByWindow;
        std::string endLines;
        int exitCode;
    };
    const Case cases[] = {
        {"failed, then made, closed", true, false, true, WindowEnd::Closed, failed, made, 0},
        {"failed, then made, display lost", true, false, true, WindowEnd::DisplayLost, failed, made, 0},
        {"failed, then made, in a person's run", false, false, true, WindowEnd::Closed, failed, made, 0},
        {"failed, closed", true, false, false, WindowEnd::Closed, failed, "", 6},
        // The display's line comes first (written by the program's end):
        // the outcome is the last line.
        {"failed, display lost", true, false, false, WindowEnd::DisplayLost, failed, failed, 6},
        // The window's line for an image the option cannot name is the
        // line of a run without the window: for a script, naming the option.
        {"no file named, closed", true, true, false, WindowEnd::Closed, noFile, "", 6},
        {"no file named, display lost", true, true, false, WindowEnd::DisplayLost, noFile, noFile, 6},
        {"no file named, then one picked and made", true, true, true, WindowEnd::Closed, noFile, made, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartOver();
        Attach(true, true);
        engine->uploadResult = E_FAIL;
        engine->failure = u"block 2 of 9: the reply is garbled";
        const std::u16string options = c.automatic ? u"-START_UPDATE_AUTOMATICALLY" : u"";
        if (c.noFile) {
            ASSERT_EQ(
                processor->Initialize(ZEK::WString((u"updater -ABSOLUTE_FIRMWARE_FILE_PATH= " + options).c_str())),
                S_OK);
        } else {
            ASSERT_EQ(Run(options), S_OK);
        }
        std::string told;
        {
            ZEK::Test::StderrCapture capture;
            if (c.noFile) {
                EXPECT_TRUE(processor->ReportUnusableImageOfAutomaticRun());
            } else {
                // Started by itself, or by the person.
                if (engine->uploads.load() == 0) {
                    engine->StartUpdate();
                }
                ASSERT_EQ(engine->WaitForUpdate(ZEK::Testing::kLongWait), S_OK);
                processor->ReportFailedUpdate();
                engine->GetUpdateResult(true);
            }
            told = capture.Text();
        }
        EXPECT_EQ(told, c.toldByWindow);
        if (c.laterSuccess) {
            ASSERT_EQ(engine->SetFirmwareFile(ZEK::WString(image.string().c_str())), S_OK);
            ASSERT_NO_FATAL_FAILURE(UploadFromTheWindow(S_OK));
        }
        const std::string reported = EndWindowedRunLines(c.end);
        EXPECT_EQ(ZEK::Platform::GetExitCode(), c.exitCode);
        EXPECT_EQ(reported, c.endLines);
    }
}

TEST_F(UpdateProcessorTest, AnUpdateMadeAndThenLeftIncompleteByALaterUploadIsNotMade)
{
    struct Case {
        const char* what;
        // How far the later upload went before it failed, and why.
        Engine::UploadStage stage;
        const char16_t* failure;
        // The window's line of that failure.
        std::string told;
        int exitCode;
        std::string endLines;
    };
    const Case cases[] = {
        // The device was told to start: its firmware is no longer the one
        // the update made.
        {"the later upload failed once the device was told to start", Engine::UploadStage::Sending,
         u"block 2 of 9: the reply is garbled",
         "The firmware update did not succeed: block 2 of 9: the reply is garbled; the device confirmed 1 of 9 "
         "blocks, so its firmware is incomplete.\n",
         6, ""},
        // Nothing was sent: the update made stands.
        {"the later upload failed before anything was sent", Engine::UploadStage::Preparing,
         u"the firmware image cannot be read; nothing was sent to the device",
         "The firmware update did not succeed: the firmware image cannot be read; nothing was sent to the device.\n", 0,
         "The firmware update was made after all: an upload in the window succeeded.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartOver();
        Attach(true, true);
        ASSERT_EQ(Run(u"-START_UPDATE_AUTOMATICALLY"), S_OK);
        ASSERT_EQ(engine->WaitForUpdate(ZEK::Testing::kLongWait), S_OK);
        ASSERT_EQ(engine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
        // The person sends the image again from the window, and it fails.
        engine->failure = c.failure;
        engine->stage = c.stage;
        ASSERT_NO_FATAL_FAILURE(UploadFromTheWindow(E_FAIL));
        std::string told;
        {
            ZEK::Test::StderrCapture capture;
            processor->ReportFailedUpdate();
            told = capture.Text();
        }
        EXPECT_EQ(told, c.told);
        const std::string reported = EndWindowedRunLines();
        EXPECT_EQ(ZEK::Platform::GetExitCode(), c.exitCode);
        EXPECT_EQ(reported, c.endLines);
    }
}

TEST_F(UpdateProcessorTest, OnlyAnAutomaticRunWritesItsImageLineForTheWindow)
{
    ASSERT_EQ(processor->Initialize(ZEK::WString(u"updater -ABSOLUTE_FIRMWARE_FILE_PATH=")), S_OK);
    ZEK::Test::StderrCapture capture;
    EXPECT_FALSE(processor->ReportUnusableImageOfAutomaticRun());
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(UpdateProcessorTest, AnAutomaticRunEndsWithSixWhenItsImageCannotBeUsedAndWithZeroWhenNoUpdateIsNeeded)
{
    struct Case {
        const char* what;
        // The run names the test's image; else it looks for the default
        // image in the program's folder, which is not there.
        bool named;
        bool imageThere;
        // The device's firmware is older than the image's.
        bool older;
        // The window is shown (else the run goes on without it).
        bool windowed;
        // In the window the person picks the image and the upload succeeds.
        bool laterSuccess;
        int exitCode;
        // The line the run ends with; "" for an image the window named in
        // its box already.
        std::string line;
    };
    const std::string folder = ZEK::ToUtf8(LUpdateProcessor::GetProgramFolder());
    const std::string missing = "\" cannot be sent: it does not exist\n";
    const Case cases[] = {
        {"a named image missing, in the window", true, false, true, true, false, 6, ""},
        {"the default image missing, in the window", false, false, true, true, false, 6,
         "The firmware image \"" + folder + "/" +
             ZEK::ToUtf8(ZEK::WString(LUpdateProcessor::kDefaultFirmwareImageName)) + missing},
        {"a named image missing, then one picked and sent", true, false, true, true, true, 0, kMadeLine},
        {"a named image missing, without the window", true, false, true, false, false, 6,
         "The firmware image \"" + image.string() + missing},
        {"an up-to-date device, without the window", true, true, false, false, false, 0, kNotNeededLine},
        {"an up-to-date device, in the window", true, true, false, true, false, 0, kNotNeededLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartOver();
        Attach(true, c.older);
        if (!c.imageThere) {
            std::filesystem::remove(image);
        }
        const ZEK::WString imageOption(("-ABSOLUTE_FIRMWARE_FILE_PATH=" + image.string() + " ").c_str());
        ASSERT_EQ(processor->Initialize(ZEK::WString(u"updater ") + (c.named ? imageOption : ZEK::WString()) +
                                        ZEK::WString(u"-START_UPDATE_AUTOMATICALLY")),
                  S_OK);
        EXPECT_EQ(engine->uploads.load(), 0);
        if (c.laterSuccess) {
            std::ofstream(image, std::ios::binary) << "0123456789abcdef";
            ASSERT_EQ(engine->SetFirmwareFile(ZEK::WString(image.string().c_str())), S_OK);
            ASSERT_EQ(engine->StartUpdate(), S_OK);
            ASSERT_EQ(engine->WaitForUpdate(ZEK::Testing::kLongWait), S_OK);
        }
        std::string reported;
        {
            ZEK::Test::StderrCapture capture;
            if (c.windowed) {
                processor->EndWindowedRun();
            } else {
                processor->EndAutomaticRunWithoutWindow();
            }
            reported = capture.Text();
        }
        EXPECT_EQ(ZEK::Platform::GetExitCode(), c.exitCode);
        EXPECT_EQ(reported, c.line);
    }
}

// A run asked to update that found no device at its start ends, once its
// window ends, as the device the window found since says: none (6, with
// where and by which identifiers it was looked for), one that needs an
// update not made (6), one that needs none or was updated there (0).
TEST_F(UpdateProcessorTest, ARunAskedToUpdateThatFoundNoDeviceEndsAsWhatTheWindowFoundSince)
{
    struct Case {
        const char* what;
        // A device attached while the window is shown, and whether its
        // firmware is older than the image's.
        bool attached;
        bool older;
        // The person updates it in the window.
        bool updated;
        const char* why;
        // The run ends saying that no update is needed.
        bool notNeeded = false;
    };
    const Case cases[] = {
        {"no device ever", false, false, false,
         "no device was found: no USB device with vendor id 0x1209 and product id 0x0001 (normal mode and boot "
         "loader) is present"},
        {"a device that needs the update, not updated", true, true, false, "no upload was started"},
        {"a device that needs the update, updated", true, true, true, nullptr},
        {"a device that needs none", true, false, false, nullptr, true},
    };
    for (const char16_t* option : {u"-SILENT", u"-START_UPDATE_AUTOMATICALLY"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + ZEK::ToUtf8(ZEK::WString(option)));
            StartOver();
            ASSERT_EQ(Run(option), S_OK);
            EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateNoDeviceFound);
            if (c.attached) {
                Attach(true, c.older);
                engine->ScanForDevices();
                ASSERT_EQ(engine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
            }
            if (c.updated) {
                ASSERT_EQ(engine->StartUpdate(), S_OK);
                ASSERT_EQ(engine->WaitForUpdate(ZEK::Testing::kLongWait), S_OK);
            }
            std::string reported;
            {
                ZEK::Test::StderrCapture capture;
                processor->EndWindowedRun();
                reported = capture.Text();
            }
            if (c.notNeeded) {
                EXPECT_EQ(ZEK::Platform::GetExitCode(), 0);
                EXPECT_EQ(reported, kNotNeededLine);
                continue;
            }
            ExpectUpdateOutcome(reported, c.why);
        }
    }
}

TEST_F(UpdateProcessorTest, ABadNoProgressLimitInTheEnvironmentIsNamedAndTheDefaultUsed)
{
    // Read as the identity reply's wait is read: digits alone, no blank and
    // no sign.
    for (const char* value : {"abc", "0", "-5", "600001", "12ms", "", " 500", "+500", "500 "}) {
        SCOPED_TRACE(value);
        StartOver();
        Attach(true, true);
        const ZEK::Testing::ScopedVariable limit(LUpdateProcessor::kNoProgressLimitVariable, value);
        std::string reported;
        {
            ZEK::Test::StderrCapture capture;
            EXPECT_EQ(Run(u"-SILENT"), LUpdateProcessor::kEndWithoutWindow);
            reported = capture.Text();
        }
        // Named before the upload, and before the run's outcome.
        EXPECT_EQ(reported, std::string(LUpdateProcessor::kNoProgressLimitVariable) + "=" + value +
                                ": not a number of milliseconds from 1 to 600000; 60000 is used\n" + kMadeLine);
        EXPECT_EQ(ZEK::Platform::GetExitCode(), 0);
    }
}

TEST_F(UpdateProcessorTest, SilentUpdateInNormalModeWaitsForTheUserAndFails)
{
    Attach(false, true);
    EXPECT_EQ(Run(u"-SILENT"), LUpdateProcessor::kEndWithoutWindow);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateTransitioningToUpdateMode);
    EXPECT_EQ(engine->uploads.load(), 0);
    EXPECT_EQ(ZEK::Platform::GetExitCode(), LUpdateProcessor::ExitCodeUnattendedUpdateFailed);
}

TEST_F(UpdateProcessorTest, SilentUpdateAfterEnteringUpdateModeStarts)
{
    Attach(false, true);
    engine->entersUpdateMode = true;
    EXPECT_EQ(Run(u"-SILENT"), LUpdateProcessor::kEndWithoutWindow);
    EXPECT_EQ(engine->uploads.load(), 1);
    EXPECT_EQ(ZEK::Platform::GetExitCode(), 0);
}

TEST_F(UpdateProcessorTest, UpdateNotNeeded)
{
    struct Case {
        const char16_t* options;
        ZEKRESULT result;
        int uploads;
    };
    const Case cases[] = {
        {u"-SILENT_IF_UPDATE_NOT_NEEDED", LUpdateProcessor::kEndWithoutWindow, 0},
        {u"-SILENT", LUpdateProcessor::kEndWithoutWindow, 0},
        {u"-START_UPDATE_AUTOMATICALLY", S_OK, 0},
        {u"", S_OK, 0},
        {u"-ALWAYS_UPDATE -SILENT", LUpdateProcessor::kEndWithoutWindow, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ZEK::WString(c.options).ToNarrow().GetString());
        StartOver();
        Attach(true, false);
        EXPECT_EQ(Run(c.options), c.result);
        EXPECT_EQ(engine->uploads.load(), c.uploads);
        EXPECT_EQ(ZEK::Platform::GetExitCode(), 0);
    }
}

TEST_F(UpdateProcessorTest, StartAutomaticallyStartsTheUploadBeforeTheWindow)
{
    Attach(true, true);
    engine->uploadGate = ZEK::ConstRCPtr<ZEK::LEvent>(new ZEK::LEvent());
    EXPECT_EQ(Run(u"-START_UPDATE_AUTOMATICALLY"), S_OK);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateUpdating);
    engine->uploadGate->Set();
    EXPECT_EQ(engine->WaitForUpdate(10000), S_OK);
    EXPECT_EQ(engine->uploads.load(), 1);
}

TEST_F(UpdateProcessorTest, NeededUpdateWithoutUnattendedOptionsOpensTheWindow)
{
    Attach(true, true);
    EXPECT_EQ(Run(u""), S_OK);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    EXPECT_EQ(engine->uploads.load(), 0);
}

TEST_F(UpdateProcessorTest, ReinitializeKeepsTheFirstCommandLine)
{
    Attach(true, true);
    EXPECT_EQ(Run(u"-ALWAYS_UPDATE"), S_OK);
    EXPECT_TRUE(processor->GetAlwaysUpdate());
    processor->SetAlwaysUpdate(false);
    EXPECT_EQ(processor->Initialize(ZEK::WString(u"updater -ALWAYS_UPDATE")), S_OK);
    EXPECT_FALSE(processor->GetAlwaysUpdate());
    EXPECT_EQ(processor->Reinitialize(), S_OK);
    // Device options only in state 0, scan only in state 2.
    EXPECT_EQ(engine->scans, 1);
    ZEK::WString path;
    engine->GetFirmwareFilePath(path);
    EXPECT_TRUE(path == ZEK::WString(image.string().c_str()));
}

TEST_F(UpdateProcessorTest, FailingEngineInitializationIsThrown)
{
    engine->initializeResult = E_FAIL;
    try {
        Run(u"");
        FAIL() << "no exception";
    } catch (const ZEK::FailedResultException& error) {
        EXPECT_TRUE(ZEK::Test::IsExceptionText(error.what(), "Failed Result", {"ZEKRESULT = 80004005"},
                                               "LUpdateProcessor::Initialize", "Panel/Engine/UpdateProcessor.cpp"));
    }
}

TEST_F(UpdateProcessorTest, PositiveEngineResultIsPassedOn)
{
    // Passed on where Initialize stops early: a device that cannot be updated.
    engine->initializeResult = 1;
    engine->SetDeviceState(Engine::DeviceStateCannotUpdate, true);
    EXPECT_EQ(Run(u""), 1);
}

} // namespace
