// An upload holds sleep and shutdown off through logind (python-dbusmock's
// logind on a private bus) for as long as it runs, and lets them go however it
// ends; without logind the upload runs all the same.
#include "EngineTestSupport.h"

#include "Platform/Version.h"
#include "Support/Eventually.h"
#include "Support/MockLogind.h"
#include "Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace EngineTest {
namespace {

using Engine = LUpdateEngineInterface;
using ZEK::Test::Eventually;
using ZEK::Test::MockLogind;

struct InhibitCase {
    const char* name;
    const char* settings;
    // -1 means that the case does not abort.
    int abortAfterBlock;
    bool logind; // else no system bus at all
    std::int32_t result;
};

class PowerInhibitUpload : public EngineFixture {};

TEST_F(PowerInhibitUpload, TheUploadHoldsTheInhibitorForItsWholeSpan)
{
    const InhibitCase cases[] = {
        {"success", "mode=update", -1, true, Engine::UpdateResultSucceeded},
        {"device vanishes", "mode=update;fault=vanish@3", -1, true, Engine::UpdateResultFailed},
        {"device stops answering", "mode=update;fault=timeout@4", -1, true, Engine::UpdateResultFailed},
        {"abort", "mode=update", 3, true, Engine::UpdateResultAborted},
        {"no system bus", "mode=update", -1, false, Engine::UpdateResultSucceeded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At most one of these two is filled per case. Both are declared inside the loop, so no
        // case inherits the bus setup of the one before.
        std::optional<MockLogind> logind;
        std::optional<ZEK::Testing::ScopedVariable> noBus;
        if (c.logind) {
            logind.emplace();
            ASSERT_TRUE(logind->Started()) << logind->Error();
            // Starting from zero means that the single entry seen later, and its disappearance,
            // can be put down to this upload.
            ASSERT_EQ(logind->CountInhibitors(), 0);
        } else {
            // Points at a socket that does not exist, so the case has no system bus even on a
            // machine that runs one.
            noBus.emplace("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zek-no-bus");
        }
        UseDevice(c.settings);
        MakeScannedEngine();
        ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
        ASSERT_EQ(mEngine->SetFirmwareFile(ZEK::WString(WriteImage(Pattern(100)).c_str())), S_OK);

        // What logind lists in the middle of the upload, asked from the
        // worker between two blocks.
        std::mutex seenLock;
        // Written by the worker and read by the test thread, hence the lock. It stays empty if the
        // listing gave no answer, which is different from a list with no entries.
        std::optional<std::vector<MockLogind::Inhibitor>> seen;
        bool asked = false;
        mEngine->mAbortAfterBlock = c.abortAfterBlock;
        mEngine->mAfterProgress = [&](std::size_t count) {
            // Count 2 comes ahead of the faults at 3 and 4 and the abort at 3, so each case with
            // logind should get here; the check of asked below confirms it.
            if (count == 2 && logind) {
                auto list = logind->ListInhibitors();
                std::lock_guard lock(seenLock);
                seen = std::move(list);
                asked = true;
            }
        };

        ASSERT_EQ(mEngine->StartUpdate(), S_OK);
        bool succeeded = false;
        ASSERT_TRUE(mEngine->WaitForCompletion(succeeded));
        ASSERT_EQ(mEngine->WaitForUpdate(60000), S_OK);
        EXPECT_EQ(mEngine->GetUpdateResult(false), c.result);
        EXPECT_EQ(succeeded, c.result == Engine::UpdateResultSucceeded);

        if (logind) {
            std::lock_guard lock(seenLock);
            ASSERT_TRUE(asked);
            ASSERT_TRUE(seen) << logind->Error();
            ASSERT_EQ(seen->size(), 1u);
            EXPECT_EQ(seen->front().what, "sleep:shutdown");
            EXPECT_EQ(seen->front().mode, "block");
            EXPECT_EQ(seen->front().who, std::string(ZEK::Platform::GetVersionInfo().productName));
            EXPECT_EQ(seen->front().why, "Firmware update in progress");
            // Polled, because the release may reach logind a moment after the upload has ended.
            EXPECT_TRUE(Eventually([&] { return logind->CountInhibitors() == 0; })) << logind->CountInhibitors();
        }
        // Gives the next case a fresh engine inside one test body. The last SetUp is matched by
        // the TearDown that gtest runs itself.
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace EngineTest
