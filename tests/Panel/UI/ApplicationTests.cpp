// The updater's application class with the real engine against the simulated
// device: its shutdown while the firmware is written, and the fonts a window
// start loads ahead.
#include "DeviceSimulator/SimulatedBackend.h"
#include "DeviceSimulator/SimulatedDevice.h"
#include "Panel/UI/Application.h"
#include "Platform/Devices/DeviceBackend.h"
#include "Platform/Graphics/Text.h"
#include "Support/DeviceStep.h"
#include "Support/ScopedVariable.h"
#include "Support/TempFolderTest.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace ZEK;

class UpdaterApplicationTest : public Testing::TempFolderTest {
protected:
    UpdaterApplicationTest() : TempFolderTest("updater-application") {}

    void TearDown() override
    {
        Platform::SetDeviceBackend(nullptr);
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        TempFolderTest::TearDown();
    }

    void UseDevice(const std::string& settings)
    {
        DeviceSimulator::SimulatorConfig config;
        std::string error;
        ASSERT_TRUE(DeviceSimulator::ParseSimulatorConfig(settings, config, error)) << error;
        Platform::SetDeviceBackend(
            DeviceSimulator::CreateSimulatedDeviceBackend(std::make_shared<DeviceSimulator::SimulatedDevice>(config)));
    }
};

TEST_F(UpdaterApplicationTest, ShutdownLetsARunningUploadEndFirst)
{
    const Testing::ScopedVariable config("XDG_CONFIG_HOME", Path("config"));
    const std::string image = Path("image.bin");
    WriteAll(image, std::string(1600, '\x5A'));
    // The device holds its boot loader's replies while the step's file is
    // missing: the scan at the start is answered, and the upload waits for
    // the test.
    const Testing::DeviceStep released("hold-until", Path("released"));
    released.Take();
    UseDevice("mode=update;latency=20;" + released.Setting() + ";image-out=" + Path("received.bin"));

    RCPtr<LControlFactory> factory(new LControlFactory(WString(u"Updater")));
    ASSERT_GE(factory->LoadApplication(WString(ZEK_UPDATER_SKIN_FOLDER), 9), 0);
    RCPtr<LApplication> application(new LApplication(ConstRCPtr<LControlFactory>(factory),
                                                     factory->GetFrameworkStringTable(),
                                                     "updater -ABSOLUTE_FIRMWARE_FILE_PATH=" + image));
    ASSERT_EQ(application->RunApplicationStartup(), 0);
    const RCPtr<LUpdateEngineInterface> engine = application->GetUpdateProcessor()->GetEngine();
    ASSERT_EQ(engine->GetDeviceState(), LUpdateEngineInterface::DeviceStateInUpdateMode);
    std::filesystem::remove(Path("released"));
    ASSERT_EQ(engine->StartUpdate(), S_OK);
    EXPECT_EQ(engine->GetUpdateResult(false), LUpdateEngineInterface::UpdateResultRunning);

    // Released, about 100 replies of 20 ms are left: a shutdown that did not
    // wait would find the upload running.
    released.Take();
    application->Shutdown();
    EXPECT_EQ(engine->GetUpdateResult(false), LUpdateEngineInterface::UpdateResultSucceeded);
    EXPECT_TRUE(ReadText("received.bin") == std::string(1600, '\x5A')) << "the image as the device wrote it";
    // What the worker posted meanwhile is delivered to nobody.
    application = nullptr;
}

// The updater's description names its font in its skin, not as a default of
// its own: the fonts a window start loads ahead are the skin's.
TEST_F(UpdaterApplicationTest, AWindowStartLoadsTheFontsOfTheSkinAhead)
{
    RCPtr<LControlFactory> factory(new LControlFactory(WString(u"Updater")));
    ASSERT_GE(factory->LoadApplication(WString(ZEK_UPDATER_SKIN_FOLDER), 9), 0);
    EXPECT_TRUE(LApplication::StartLoadingFonts(*factory));
    // The load ends before the process does.
    EXPECT_TRUE(Platform::Gdi::FontCollection::GetInstalled());
}

} // namespace
