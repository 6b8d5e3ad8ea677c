/*
 * Runs the base engine's record-file upload from a text file down to the frames a boot loader
 * would receive. The engine opens a FakeHid through FakeBackend; each written frame is stored in
 * the shared BootLoader, which queues the matching reply for the next read. The tests then compare
 * the string of command bytes with the expected order and look into single frames. SetUp must
 * install the backend before the engine scans, because StartUpdate is called on a device already
 * found in update mode. The last two tests call the check value and hex helpers with no device at
 * all.
 */
#include "Panel/Engine/HIDUpdateEngine.h"
#include "Platform/Devices/DeviceBackend.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using ZEK::WString;
using Engine = LUpdateEngineInterface;
using Report = std::array<std::uint8_t, 64>;

// The backend lists only this pair, which SetUp registers as the update-mode ids. The normal-mode
// ids there never appear, so a scan can only find the boot loader.
constexpr std::uint16_t kVendor = 0x1234;
constexpr std::uint16_t kProduct = 0x5678;

// A boot loader that speaks the framed record protocol: identifies itself as
// 01 02 03 04 / 05, allows addresses 0x0010 to 0x2000 in every area.
struct BootLoader {
    // Guards both queues, which the upload fills and drains while the test thread may read them.
    std::mutex mutex;
    std::vector<Report> frames;
    std::deque<Report> replies;

    // Reads 64 bytes from the given pointer and keeps a copy. The frame is stored before the
    // command is looked at, so commands without a reply show up in Commands() too.
    void Take(const std::uint8_t* frame)
    {
        std::lock_guard lock(mutex);
        Report written{};
        std::copy_n(frame, 64, written.begin());
        frames.push_back(written);
        Report reply{};
        reply[0] = 0x01;
        switch (frame[1]) {
        case '8': {
            // Bytes 2 and 3 give the payload length, 8, low byte first. The payload starts at byte
            // 4 with the identity reversed, 04 03 02 01, then 05, which matches a file header of
            // 0102030405.
            const std::uint8_t identify[15] = {1, 0, 8, 0, 0x04, 0x03, 0x02, 0x01, 0x05, 0, 0, 1, 0, 0, 0x17};
            std::copy(std::begin(identify), std::end(identify), reply.begin());
            break;
        }
        case '2': {
            // Four payload bytes hold two addresses, low byte first: 10 00 is 0x0010 and 00 20 is
            // 0x2000.
            const std::uint8_t limits[11] = {1, 0, 4, 0, 0x10, 0x00, 0x00, 0x20, 0, 0, 0x17};
            std::copy(std::begin(limits), std::end(limits), reply.begin());
            break;
        }
        case '7':
        case '9':
            // With no payload, the closing 0x17 follows four head bytes and two check bytes, at
            // index 6.
            reply[6] = 0x17;
            break;
        case ':':
            reply[7] = 0x17;
            break;
        default:
            return; // ";" has no reply
        }
        replies.push_back(reply);
    }

    // Gives one character per frame in the order sent, so "829:" stands for four frames.
    std::string Commands()
    {
        std::lock_guard lock(mutex);
        std::string commands;
        for (const auto& frame : frames) {
            commands += static_cast<char>(frame[1]);
        }
        return commands;
    }
};

class FakeHid : public ZEK::Platform::HidDevice {
public:
    explicit FakeHid(std::shared_ptr<BootLoader> loader) : mLoader(std::move(loader)) {}
    ZEKRESULT WriteOutputReport(std::span<const std::uint8_t, ZEK::Platform::kHidOutputReportSize> report, int) override
    {
        // The first byte of an output report is the report number, so the frame proper starts one
        // byte later.
        mLoader->Take(report.data() + 1);
        return S_OK;
    }
    ZEKRESULT ReadInputReport(std::span<std::uint8_t, ZEK::Platform::kHidInputReportSize> report, int) override
    {
        std::lock_guard lock(mLoader->mutex);
        // Reports a timeout at once instead of waiting, which keeps reads without a reply quick.
        if (mLoader->replies.empty()) {
            return ZEK::Platform::kResultTimedOut;
        }
        std::copy(mLoader->replies.front().begin(), mLoader->replies.front().end(), report.begin());
        mLoader->replies.pop_front();
        return S_OK;
    }

private:
    std::shared_ptr<BootLoader> mLoader;
};

class FakeBackend : public ZEK::Platform::DeviceBackend {
public:
    explicit FakeBackend(std::shared_ptr<BootLoader> loader) : mLoader(std::move(loader)) {}
    bool IsHidAvailable() override { return true; }
    ZEKRESULT EnumerateUsbDevices(std::vector<ZEK::Platform::UsbInterfaceInfo>& devices) override
    {
        devices = {{ZEK::Platform::MakeInterfacePath("usb", kVendor, kProduct, "1"), kVendor, kProduct}};
        return S_OK;
    }
    ZEKRESULT EnumerateHidInterfaces(std::vector<ZEK::Platform::UsbInterfaceInfo>& interfaces) override
    {
        interfaces = {{ZEK::Platform::MakeInterfacePath("hid", kVendor, kProduct, "1"), kVendor, kProduct}};
        return S_OK;
    }
    std::unique_ptr<ZEK::Platform::HidDevice> OpenHidDevice(const std::string&,
                                                            ZEK::Platform::HidOpenFailure& why) override
    {
        why.result = S_OK;
        // Every open gets a new handle on the same loader, so stored frames and queued replies
        // outlast a close and reopen.
        return std::make_unique<FakeHid>(mLoader);
    }
    std::vector<ZEK::Platform::MidiDeviceInfo> ListMidiInputDevices() override { return {}; }
    std::vector<ZEK::Platform::MidiDeviceInfo> ListMidiOutputDevices() override { return {}; }
    std::unique_ptr<ZEK::Platform::MidiInputPort> OpenMidiInput(const ZEK::Platform::MidiDeviceInfo&,
                                                                ZEK::Platform::MidiCaptureCallback) override
    {
        return nullptr;
    }
    std::unique_ptr<ZEK::Platform::MidiOutputPort> OpenMidiOutput(const ZEK::Platform::MidiDeviceInfo&) override
    {
        return nullptr;
    }

private:
    std::shared_ptr<BootLoader> mLoader;
};

// The base engine with its record-file upload; records progress and completion.
class RecordEngine : public LHIDUpdateEngine {
public:
    void OnUpdateProgress(std::int32_t, double fraction, bool, std::int32_t, bool, const WString&) override
    {
        std::lock_guard lock(mMutex);
        mProgress.push_back(fraction);
        // The equality makes the abort a single request. AbortUpdate runs with mMutex held, so it
        // must not call back into this object's locking methods on the same thread.
        if (mAbortAfter > 0 && mProgress.size() == static_cast<std::size_t>(mAbortAfter)) {
            AbortUpdate();
        }
    }
    void OnDeviceStateChange(std::int32_t, std::int32_t) override {}
    void OnUpdateCompleted(bool) override
    {
        std::lock_guard lock(mMutex);
        // Set under the lock and tested by the wait, so a completion that comes before
        // WaitForCompletion is not lost. It is never reset: a second run on the same engine would
        // seem finished at once, which is why tests with several cases rebuild the fixture.
        mDone = true;
        mCompleted.notify_all();
    }
    bool WaitForCompletion()
    {
        std::unique_lock lock(mMutex);
        return mCompleted.wait_for(lock, std::chrono::seconds(30), [this] { return mDone; });
    }
    std::vector<double> Progress()
    {
        std::lock_guard lock(mMutex);
        return mProgress;
    }
    int mAbortAfter = 0;

private:
    std::mutex mMutex;
    std::condition_variable mCompleted;
    std::vector<double> mProgress;
    bool mDone = false;
};

class RecordFileUpload : public testing::Test {
protected:
    void SetUp() override
    {
        mLoader = std::make_shared<BootLoader>();
        ZEK::Platform::SetDeviceBackend(std::make_shared<FakeBackend>(mLoader));
        // The process id and test name keep test processes running side by side from sharing a
        // file.
        mFile = std::filesystem::temp_directory_path() /
                ("hid-record-" + std::to_string(::getpid()) + "-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt");
        mEngine = ZEK::RCPtr<RecordEngine>(new RecordEngine());
        ASSERT_EQ(mEngine->Initialize(WString()), S_OK);
        Engine::DeviceDefinition definition;
        definition.VendorId = 0x1111;
        definition.ProductId = 0x2222;
        definition.UpdateModeVendorId = kVendor;
        definition.UpdateModeProductId = kProduct;
        ZEK::Array<Engine::DeviceDefinition> definitions;
        definitions.Add(definition);
        ASSERT_EQ(mEngine->SetDeviceDefinitions(definitions), S_OK);
        mEngine->ScanForDevices();
        ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    }
    void TearDown() override
    {
        // The engine is let go before the backend it works through is taken away.
        mEngine = nullptr;
        ZEK::LNotificationCenterManager::DispatchAll(false);
        ZEK::Platform::SetDeviceBackend(nullptr);
        std::error_code ignored;
        std::filesystem::remove(mFile, ignored);
    }

    void Run(const std::string& text)
    {
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the engine is given the path.
        std::ofstream(mFile, std::ios::binary | std::ios::trunc) << text;
        ASSERT_EQ(mEngine->SetFirmwareFile(WString(mFile.string().c_str())), S_OK);
        ASSERT_EQ(mEngine->StartUpdate(), S_OK);
        // A failed ASSERT here leaves only Run, not the test that called it; the checks after the
        // call still execute.
        ASSERT_TRUE(mEngine->WaitForCompletion());
    }

    // Builds colon, area, address, length, data and a last 00, with the address and length high
    // byte first. Record(0, 0x0010, {0xAA, 0xBB, 0xCC}) gives ":0000100003AABBCC00". The last byte
    // is 00 whatever the data, and the upload accepts that.
    static std::string Record(int area, int address, const std::vector<std::uint8_t>& data)
    {
        std::string line = ":";
        // Writes only the low eight bits of its argument, so callers shift the high byte down
        // first and can pass the full value for the low one.
        const auto hex = [&line](unsigned value) {
            static const char digits[] = "0123456789ABCDEF";
            line += digits[(value >> 4) & 15];
            line += digits[value & 15];
        };
        hex(area);
        hex(address >> 8);
        hex(address);
        hex(data.size() >> 8);
        hex(data.size());
        for (const auto b : data) {
            hex(b);
        }
        hex(0);
        return line + "\n";
    }

    std::shared_ptr<BootLoader> mLoader;
    std::filesystem::path mFile;
    ZEK::RCPtr<RecordEngine> mEngine;
};

TEST_F(RecordFileUpload, SendsRecordsInFramesAndCommitsEach)
{
    std::vector<std::uint8_t> big(106);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<std::uint8_t>(i);
    }
    Run("0102030405\n" + Record(0, 0x0010, {0xAA, 0xBB, 0xCC}) + Record(1, 0x0100, big) + Record(0, 0x0020, {}));
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    // Limits are asked once per area; 106 bytes go as 53 in "7" and 53 in "9".
    EXPECT_EQ(mLoader->Commands(), "829:279:9:;");
    // The state stays at updating until the window rescans.
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateUpdating);

    // Taken only after Commands(), which locks the same mutex and would deadlock if called from
    // here on.
    std::lock_guard lock(mLoader->mutex);
    const Report& write = mLoader->frames[2];
    ASSERT_EQ(write[1], '9');
    EXPECT_EQ(write[2] | (write[3] << 8), 6); // area, address, three bytes
    // The address is turned round on the way: the file has 00 10, the frame has 10 00.
    const std::uint8_t expected[] = {0, 0x10, 0x00, 0xAA, 0xBB, 0xCC};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), write.begin() + 4));
    // Sum check: all bytes up to and with the check value add up to 0.
    unsigned sum = 0;
    // Four head bytes and six payload bytes come first, which puts the check value at bytes 10 and
    // 11, low byte first, and the closing 0x17 at 12.
    for (int i = 0; i < 4 + 6; ++i) {
        sum += write[i];
    }
    sum += write[10] | (write[11] << 8);
    EXPECT_EQ(sum & 0xFFFF, 0u);
    EXPECT_EQ(write[12], 0x17);
    const Report& data = mLoader->frames[5];
    ASSERT_EQ(data[1], '7');
    EXPECT_EQ(data[2], 53);
    EXPECT_EQ(data[4], 0);
    // A "7" frame carries bare data, without area or address. Each byte of big equals its index,
    // so the last of the 53 is 52.
    EXPECT_EQ(data[4 + 52], 52);
}

TEST_F(RecordFileUpload, ALastLineWithoutLineBreakStillCompletes)
{
    std::string text = "0102030405\n" + Record(0, 0x0010, {1, 2});
    // Drops the line break that Record adds.
    text.pop_back();
    Run(text);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mLoader->Commands(), "829:;");
}

struct BadFile {
    const char* name;
    std::string text;
    // The frames expected before the upload gives up, which shows how far each file got.
    const char* commands;
};

TEST_F(RecordFileUpload, BadFilesFailWithReasonFour)
{
    // A bad header fails before any frame is sent. A wrong identity or a malformed record fails
    // after "8", and so does area 4, before its limits are asked. Only the address check needs "2"
    // first: 0x3000 lies above the limit of 0x2000. The mismatched record announces two data bytes
    // but holds just AA before its final 00.
    const BadFile cases[] = {
        {"header of 4 bytes", "01020304\n" + Record(0, 0x10, {1}), ""},
        {"odd header digits", "010203040\n" + Record(0, 0x10, {1}), ""},
        {"wrong device", "0102030499\n" + Record(0, 0x10, {1}), "8"},
        {"area 4", "0102030405\n" + Record(4, 0x10, {1}), "8"},
        {"address out of range", "0102030405\n" + Record(0, 0x3000, {1}), "82"},
        {"no colon", "0102030405\n" + Record(0, 0x10, {1}).substr(1), "8"},
        {"length mismatch", "0102030405\n:0000100002AA00\n", "8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.text);
        EXPECT_EQ(mLoader->Commands(), c.commands);
        EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
        std::int32_t reason = 0;
        EXPECT_EQ(mEngine->GetCannotUpdateReason(reason), S_OK);
        EXPECT_EQ(reason, Engine::CannotUpdateDeviceAccessFailure);
        // Each case needs an empty frame list and an engine that has not completed yet.
        TearDown();
        SetUp();
    }
}

TEST_F(RecordFileUpload, ARecordFileReplacedByAPipeFailsWithoutOpeningIt)
{
    std::ofstream(mFile, std::ios::binary | std::ios::trunc) << "0102030405\n" << Record(0, 0x10, {1});
    // The path is accepted while it still names a regular file; the swap comes between this call
    // and the upload, so the upload has to check again.
    ASSERT_EQ(mEngine->SetFirmwareFile(WString(mFile.string().c_str())), S_OK);
    std::filesystem::remove(mFile);
    ASSERT_EQ(::mkfifo(mFile.c_str(), 0600), 0);
    ASSERT_EQ(mEngine->StartUpdate(), S_OK);
    const bool completed = mEngine->WaitForCompletion();
    // A reader blocked in the pipe's open lets a writer in, which shows the
    // fault and lets the worker go.
    const int descriptor = ::open(mFile.c_str(), O_WRONLY | O_NONBLOCK);
    // A non-blocking open for writing fails on a pipe that nobody is reading, so a negative result
    // shows that the upload is not holding it open.
    EXPECT_LT(descriptor, 0) << "the upload opened the pipe";
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    // If the first wait timed out on a blocked reader, the open above has released it, and the
    // second wait lets the worker finish before the fixture is torn down.
    ASSERT_TRUE(completed || mEngine->WaitForCompletion());
    EXPECT_EQ(mLoader->Commands(), "");
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
    // The file failed, not the device.
    std::int32_t reason = 0;
    EXPECT_EQ(mEngine->GetCannotUpdateReason(reason), S_OK);
    EXPECT_EQ(reason, Engine::CannotUpdateFileAccessFailure);
}

TEST_F(RecordFileUpload, AbortBetweenRecordsSendsNoEndFrame)
{
    mEngine->mAbortAfter = 2; // after the first record's progress
    Run("0102030405\n" + Record(0, 0x10, {1}) + Record(0, 0x20, {2}));
    // The second record and the closing ";" are both missing. Unlike a failure, an abort puts the
    // state back to update mode.
    EXPECT_EQ(mLoader->Commands(), "829:");
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultAborted);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
}

TEST(RecordFileChecks, CrcModeUsesX25HighByteFirst)
{
    const ZEK::RCPtr<RecordEngine> engine(new RecordEngine());
    engine->SetCheckMode(1);
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(engine->ComputeCheckValue(text, 9), 0x906E); // the X-25 check value of "123456789"
    engine->SetCheckMode(0);
    const std::uint8_t bytes[] = {0x01, 0x02, 0xFF};
    // The plain mode negates the byte sum in 16 bits: 1 + 2 + 255 is 0x102, giving 0xFEFE, and the
    // two add up to 0 modulo 0x10000.
    EXPECT_EQ(engine->ComputeCheckValue(bytes, 3), static_cast<std::uint16_t>(0x10000 - 0x102));
}

TEST(RecordFileChecks, DecodeHexTakesPairs)
{
    std::uint8_t bytes[4] = {};
    // Starts at a wrong value to prove that the call sets the count itself: six digits make three
    // bytes.
    std::uint32_t count = 9;
    EXPECT_EQ(LHIDUpdateEngine::DecodeHex(6, "0aFfzz", count, bytes), S_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x00); // other characters count as 0
    EXPECT_EQ(LHIDUpdateEngine::DecodeHex(3, "0a1", count, bytes), E_FAIL);
}

} // namespace
