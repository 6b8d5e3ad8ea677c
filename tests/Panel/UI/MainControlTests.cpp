// The updater's main control built from the updater's own skin in a headless
// window, driving the real engine against the simulated device: the labels
// and children shown, the update from the instructions to the result, abort,
// a failing upload, the exit refused during an upload, and the children the
// control requires.
#include "DeviceSimulator/SimulatedBackend.h"
#include "DeviceSimulator/SimulatedDevice.h"
#include "Panel/Engine/TavikMorvexHIDEngine.h"
#include "Panel/Engine/UpdateProcessor.h"
#include "Panel/UI/MainControl.h"
#include "Panel/UI/UpdaterHost.h"
#include "Platform/Devices/DeviceBackend.h"
#include "Support/ExceptionTextCheck.h"
#include "Support/FakeWindowServices.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace ZEK;
using Engine = LUpdateEngineInterface;

std::string Narrow(const WString& text)
{
    return std::string(AString(text).GetString());
}

// The engine of the program with a gate in its upload: while the gate is
// closed, the worker stops after posting the progress of the first block, so
// a test can act while the upload is surely running.
class GatedEngine : public LTavikMorvexHIDEngine {
public:
    void OnUpdateProgress(std::int32_t kind, double fraction, bool estimate, std::int32_t seconds, bool extra,
                          const WString& text) override
    {
        LTavikMorvexHIDEngine::OnUpdateProgress(kind, fraction, estimate, seconds, extra, text);
        std::unique_lock lock(mMutex);
        mLastFraction = fraction;
        if (fraction == 0.0) {
            return; // the report before the first block
        }
        mReached = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mOpen; });
    }
    // 3 and 4: the device enters update mode on its own and the window
    // waits for it; -1: the engine's own kind.
    std::int32_t GetUpdateModeEntryKind() override
    {
        const std::int32_t kind = entryKind.load();
        return kind >= 0 ? kind : LTavikMorvexHIDEngine::GetUpdateModeEntryKind();
    }
    // With those kinds the device is only told to go; the engine of the
    // program knows no such device.
    ZEKRESULT EnterUpdateMode() override
    {
        if (entryKind < 0) {
            return LTavikMorvexHIDEngine::EnterUpdateMode();
        }
        SetDeviceState(DeviceStateTransitioningToUpdateMode);
        return S_OK;
    }
    void Close()
    {
        std::lock_guard lock(mMutex);
        mOpen = false;
    }
    void Open()
    {
        std::lock_guard lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    double LastFraction()
    {
        std::lock_guard lock(mMutex);
        return mLastFraction;
    }
    bool WaitUntilReached()
    {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(60), [this] { return mReached; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = true;
    bool mReached = false;
    double mLastFraction = -1.0;

public:
    std::atomic<std::int32_t> entryKind{-1};
};

// The test application is the updater's host: it hands out the processor,
// counts wait cursors, and refuses the exit request while the main control
// says the program cannot exit, as the updater's application does.
class UpdaterTestApplication : public Testing::TestApplication, public IUpdaterHost {
public:
    using TestApplication::TestApplication;

    ConstRCPtr<LUpdateProcessor> GetUpdateProcessor() const override { return processor; }
    void BeginWaitCursor(const WString& text) override
    {
        ++waitCursorDepth;
        waitCursorTexts.push_back(Narrow(text));
    }
    void EndWaitCursor() override { --waitCursorDepth; }
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributor,
                             const ConstRCPtr<LNotification>& notification) override
    {
        if (notification && notification->GetName() == WString(kExitCommand) && mainControl &&
            !mainControl->CanExit()) {
            ++refusedExits;
            return;
        }
        TestApplication::ReceiveNotification(distributor, notification);
    }
    bool OnIdle(bool firstPass) override
    {
        ++idlePasses;
        if (duringIdle) {
            duringIdle();
        }
        return TestApplication::OnIdle(firstPass);
    }

    ConstRCPtr<LUpdateProcessor> processor;
    LMainControl* mainControl = nullptr;
    int waitCursorDepth = 0;
    std::vector<std::string> waitCursorTexts;
    int refusedExits = 0;
    int idlePasses = 0;
    std::function<void()> duringIdle;
};

class MainControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mImagePath = mFolder.Path() / "image.bin";
        mImage.resize(3008); // whole blocks of 16 bytes: the device receives exactly these
        for (std::size_t i = 0; i < mImage.size(); ++i) {
            mImage[i] = static_cast<std::uint8_t>(i * 13 + 5);
        }
        std::ofstream(mImagePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(mImage.data()), static_cast<std::streamsize>(mImage.size()));
    }

    void TearDown() override
    {
        if (mEngine) {
            mEngine->Open();
            mEngine->WaitForUpdate(60000);
        }
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        if (mWindow) {
            mApp->RemoveRootWindow(mWindow);
            mWindow->ReleaseCircularReferences();
        }
        mWindow = nullptr;
        mControl = nullptr;
        if (mApp) {
            mApp->mainControl = nullptr;
            mApp->processor = nullptr;
        }
        mApp = nullptr;
        mFactory = nullptr;
        mEngine = nullptr;
        Platform::SetDeviceBackend(nullptr);
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
    }

    // The simulated device with settings, or none for an empty text.
    void UseDevice(const std::string& settings)
    {
        DeviceSimulator::SimulatorConfig config;
        std::string error;
        ASSERT_TRUE(DeviceSimulator::ParseSimulatorConfig(settings, config, error)) << error;
        mDevice = std::make_shared<DeviceSimulator::SimulatedDevice>(config);
        Platform::SetDeviceBackend(DeviceSimulator::CreateSimulatedDeviceBackend(mDevice));
    }

    // The factory over the skin in folder (the updater's own by default).
    void LoadSkin(const std::string& folder = ZEK_UPDATER_SKIN_FOLDER)
    {
        mFactory = new LControlFactory(WString(u"Updater"));
        ASSERT_GE(mFactory->LoadApplication(WString(folder.c_str()), 9), 0);
        ASSERT_EQ(RegisterControlsLibrary(*mFactory), S_OK);
        ASSERT_EQ(mFactory->RegisterControlClass(WString(LMainControl::kClassName), &LControl::Create<LMainControl>),
                  S_OK);
        mApp = new UpdaterTestApplication(mFactory);
        mApp->now = 100000;
        mApp->RegisterForNotification(
            ConstRCPtr<LNotificationDistributor>(LNotificationCenterManager::GetDefaultNotificationCenter().Get()),
            LFrameworkApp::kExitCommand);
    }

    // The application's start: the processor scans before any window exists.
    void StartProcessor()
    {
        mEngine = new GatedEngine();
        ASSERT_EQ(mEngine->Initialize(WString()), S_OK);
        RCPtr<LUpdateProcessor> processor(new LUpdateProcessor(ConstRCPtr<LUpdateEngineInterface>(mEngine.Get())));
        const std::string line = "updater -ABSOLUTE_FIRMWARE_FILE_PATH=" + mImagePath.string();
        ASSERT_EQ(processor->Initialize(WString(line.c_str())), S_OK);
        mApp->processor = processor;
    }

    // The main window with the skin's main control.
    void OpenWindow()
    {
        mServices = new Testing::FakeWindowServices();
        mServices->clientSize = PointT<std::int32_t>(800, 630);
        mWindow = ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(mServices.Get())));
        mApp->AddRootWindow(mWindow);
        ASSERT_EQ(mWindow->CreateRootControl(WString(u"mainControl")), S_OK);
        mControl = RCPtr<LMainControl>(dynamic_cast<LMainControl*>(ConstCastRawPointer(mWindow->GetRootControl())));
        ASSERT_TRUE(mControl);
        mApp->mainControl = mControl.Get();
    }

    void Start(const std::string& device, const std::string& skinFolder = ZEK_UPDATER_SKIN_FOLDER)
    {
        UseDevice(device);
        LoadSkin(skinFolder);
        StartProcessor();
        OpenWindow();
        Idle();
    }

    // One idle pass: the queued notifications reach their handlers.
    void Idle() { mApp->OnIdle(true); }

    // Waits for the upload's end and delivers what it posted.
    void FinishUpload()
    {
        mEngine->Open();
        ASSERT_EQ(mEngine->WaitForUpdate(60000), S_OK);
        Idle();
    }

    RCPtr<LControl> Child(const char* name) const { return mControl->GetChild(WString(name)); }
    bool Shown(const char* name) const { return Child(name)->IsVisible(); }
    std::string Text(const char* name) const { return Narrow(Child(name)->GetText()); }
    // The text the child's own string table holds for id.
    std::string TableText(const char* name, const char16_t* id) const
    {
        WString text;
        Child(name)->GetStringTable()->GetString(id, text);
        return Narrow(text);
    }
    void Click(const char* name)
    {
        ASSERT_TRUE(Shown(name)) << name << " is clicked while hidden";
        Child(name)->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
    }
    // The children of the main control that are shown, from a list.
    std::vector<std::string> ShownOf(std::initializer_list<const char*> names) const
    {
        std::vector<std::string> shown;
        for (const char* name : names) {
            if (Shown(name)) {
                shown.emplace_back(name);
            }
        }
        return shown;
    }

    Testing::SkinTestFolder mFolder;
    std::filesystem::path mImagePath;
    std::vector<std::uint8_t> mImage;
    std::shared_ptr<DeviceSimulator::SimulatedDevice> mDevice;
    RCPtr<LControlFactory> mFactory;
    RCPtr<UpdaterTestApplication> mApp;
    RCPtr<GatedEngine> mEngine;
    RCPtr<Testing::FakeWindowServices> mServices;
    RCPtr<LRootWindow> mWindow;
    RCPtr<LMainControl> mControl;
};

const std::initializer_list<const char*> kResultChildren = {"labelFirmwareFileInformation",
                                                            "labelDeviceCannotUpdateError",
                                                            "labelUpdateProcessInformation",
                                                            "progressBar",
                                                            "buttonReinitialize",
                                                            "buttonExit",
                                                            "buttonAbort",
                                                            "buttonUpdateFirmware",
                                                            "buttonManualDeviceReadyForUpdateButton"};

TEST_F(MainControlTest, NoDeviceThenTheDeviceIsFoundByTheScanButton)
{
    Start("mode=absent");
    EXPECT_EQ(Text("labelDeviceInformation"), TableText("labelDeviceInformation", u"LABEL_NO_DEVICE_FOUND"));
    EXPECT_TRUE(Shown("labelDeviceInformation"));
    EXPECT_TRUE(Shown("buttonScanForDevice"));
    EXPECT_FALSE(Shown("buttonUpdateFirmware"));

    // A scan that finds nothing again: the engine's notice reaches the label.
    Click("buttonScanForDevice");
    Idle();
    EXPECT_EQ(Text("labelDeviceInformation"), TableText("labelDeviceInformation", u"LABEL_NO_DEVICE_FOUND_ON_RESCAN"));

    UseDevice("version=5.2");
    Click("buttonScanForDevice");
    Idle();
    EXPECT_FALSE(Shown("buttonScanForDevice"));
    EXPECT_TRUE(Shown("buttonUpdateFirmware"));
    EXPECT_EQ(Text("labelUpdateProcessInformation"),
              TableText("labelUpdateProcessInformation", u"LABEL_READY_FOR_UPDATE"));
    EXPECT_EQ(Text("labelDeviceFirmwareVersion"), "Device's current firmware version: 00.52");
    EXPECT_TRUE(Shown("labelDeviceFirmwareVersion"));
}

TEST_F(MainControlTest, AFullUpdateLeadsThroughUpdateModeToSuccessAndTheDeviceHoldsTheFile)
{
    Start("version=5.2;new-version=5.3");
    EXPECT_EQ(Text("labelUpdateProcessInformation"),
              TableText("labelUpdateProcessInformation", u"LABEL_READY_FOR_UPDATE"));
    EXPECT_EQ(Text("labelFileFirmwareVersion"), "Update to firmware version: 00.53");

    Click("buttonUpdateFirmware");
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateTransitioningToUpdateMode);
    EXPECT_EQ(Text("labelUpdateProcessInformation"),
              TableText("labelUpdateProcessInformation", u"LABEL_UPDATE_TRANSITIONING_TO_UPDATE_MODE"));
    EXPECT_TRUE(Shown("buttonManualDeviceReadyForUpdateButton"));
    EXPECT_FALSE(Shown("buttonExit"));
    EXPECT_EQ(mApp->waitCursorDepth, 0);
    EXPECT_EQ(mApp->waitCursorTexts.at(0), "Putting Device in Update Mode...");

    // Ready while the device is still in normal mode: nothing starts.
    Click("buttonManualDeviceReadyForUpdateButton");
    Idle();
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateTransitioningToUpdateMode);

    mEngine->Close();
    mDevice->SwitchToUpdateMode();
    Click("buttonManualDeviceReadyForUpdateButton");
    ASSERT_TRUE(mEngine->WaitUntilReached());
    Idle();
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateUpdating);
    EXPECT_EQ(ShownOf(kResultChildren),
              (std::vector<std::string>{"labelUpdateProcessInformation", "progressBar", "buttonAbort"}));
    EXPECT_EQ(Text("labelUpdateProcessInformation"),
              TableText("labelUpdateProcessInformation", u"LABEL_UPDATE_IN_PROGRESS"));
    EXPECT_EQ(Child("progressBar")->GetNormalizedValue(), mEngine->LastFraction());
    EXPECT_GT(mEngine->LastFraction(), 0.0);

    FinishUpload();
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(Child("progressBar")->GetNormalizedValue(), mEngine->LastFraction());
    EXPECT_EQ(Text("labelUpdateProcessInformation"),
              TableText("labelUpdateProcessInformation", u"LABEL_UPDATE_SUCCEEDED"));
    EXPECT_EQ(ShownOf(kResultChildren), (std::vector<std::string>{"labelUpdateProcessInformation", "buttonExit"}));
    EXPECT_FALSE(mControl->IsUpdateStarted());
    EXPECT_EQ(mApp->waitCursorDepth, 0);
    EXPECT_EQ(mDevice->ReceivedImage(), mImage);
}

TEST_F(MainControlTest, TheExitIsRefusedWhileTheUploadRunsAndAcceptedAfter)
{
    Start("mode=update");
    EXPECT_TRUE(mControl->CanExit());
    mEngine->Close();
    Click("buttonUpdateFirmware");
    ASSERT_TRUE(mEngine->WaitUntilReached());
    EXPECT_FALSE(mControl->CanExit());

    // The menu's exit command stays reachable while the exit button is hidden.
    mWindow->Distribute(LNotification::Create(u"NID_MENU_FILE_EXIT_REQ"));
    Idle();
    EXPECT_EQ(mApp->refusedExits, 1);
    EXPECT_FALSE(mApp->IsExiting());

    FinishUpload();
    EXPECT_TRUE(mControl->CanExit());
    Click("buttonExit");
    Idle();
    EXPECT_TRUE(mApp->IsExiting());
}

TEST_F(MainControlTest, AbortDuringTheUploadShowsAborted)
{
    Start("mode=update");
    mEngine->Close();
    Click("buttonUpdateFirmware");
    ASSERT_TRUE(mEngine->WaitUntilReached());
    Idle();
    Click("buttonAbort");
    FinishUpload();
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultAborted);
    EXPECT_EQ(Text("labelUpdateProcessInformation"),
              TableText("labelUpdateProcessInformation", u"LABEL_UPDATE_ABORTED"));
    EXPECT_EQ(ShownOf(kResultChildren),
              (std::vector<std::string>{"labelUpdateProcessInformation", "buttonReinitialize", "buttonExit"}));
}

TEST_F(MainControlTest, AFailingUploadShowsTheFailureTexts)
{
    Start("mode=update;fault=vanish@1");
    Click("buttonUpdateFirmware");
    FinishUpload();
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
    EXPECT_EQ(ShownOf(kResultChildren),
              (std::vector<std::string>{"labelFirmwareFileInformation", "labelDeviceCannotUpdateError",
                                        "buttonReinitialize", "buttonExit"}));
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
    EXPECT_EQ(Text("labelDeviceCannotUpdateError"),
              TableText("labelDeviceCannotUpdateError", u"LABEL_DEVICE_DEVICE_ACCESS_FAILURE"));
    EXPECT_TRUE(mControl->CanExit());
}

TEST_F(MainControlTest, WhileWaitingForTheDeviceTheWindowRunsAndIgnoresCommands)
{
    Start("version=5.2");
    mEngine->entryKind = 3;
    int passesDuringWait = 0;
    std::int32_t stateAfterClick = -1;
    mApp->duringIdle = [&] {
        if (!mControl->IsWaitingForDevice()) {
            return;
        }
        // From the second pass on: the wait cannot end before, so more than
        // one pass ran during it.
        if (++passesDuringWait == 2) {
            // The person switches the device and clicks "ready" meanwhile:
            // the waiting command goes on alone.
            mDevice->SwitchToUpdateMode();
            Click("buttonManualDeviceReadyForUpdateButton");
            stateAfterClick = mEngine->GetDeviceState();
        }
    };
    Click("buttonUpdateFirmware");
    mApp->duringIdle = nullptr;
    EXPECT_GE(passesDuringWait, 2) << "the window's idle passes ran during the wait";
    EXPECT_EQ(stateAfterClick, Engine::DeviceStateTransitioningToUpdateMode);
    EXPECT_FALSE(mControl->IsWaitingForDevice());
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateUpdating) << "the wait found the device and started";
    FinishUpload();
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mDevice->ReceivedImage(), mImage);
}

TEST_F(MainControlTest, TheVersionLabelShowsTheProductVersion)
{
    Start("version=5.2");
    const std::string version = Text("updaterVersionLabel");
    EXPECT_EQ(version.rfind("Updater: ", 0), 0u) << version;
    EXPECT_GT(version.size(), std::string("Updater: ").size());
}

TEST_F(MainControlTest, TheMenuBarTogglesTheDowngradeFlagAndKeepsItsCheckMarkInStep)
{
    Start("");
    const RCPtr<LMainMenu> bar(dynamic_cast<LMainMenu*>(Child("mainMenu").Get()));
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(Narrow(bar->GetMenu(0)->GetText()), "File");
    EXPECT_EQ(Narrow(bar->GetMenu(1)->GetText()), "Options");
    LUpdateProcessor* processor = ConstCastRawPointer(mApp->processor);
    const auto press = [&](const PointLong& p) {
        mServices->pointer = PointT<std::int32_t>(p.x, p.y);
        mWindow->OnPointerMove(p, 0, 0);
        mServices->buttons = 1;
        mWindow->OnMouseButton(LRootWindow::kButtonPress, 1, 0, p, 0);
        mServices->buttons = 0;
        mWindow->OnMouseButton(LRootWindow::kButtonRelease, 1, 0, p, 0);
        Idle();
    };
    const auto centre = [](const LControl& control, double dy = 0) {
        const PointDouble p = control.GetPositionInRoot();
        return PointLong(static_cast<std::int32_t>(p.x + control.GetRect().width / 2),
                         static_cast<std::int32_t>(p.y + control.GetRect().height / 2 + dy));
    };
    for (const bool flag : {false, true, false}) {
        SCOPED_TRACE(flag ? "allowed" : "not allowed");
        ASSERT_EQ(processor->GetAlwaysUpdate(), flag);
        const RCPtr<LComboMenu> options = bar->GetMenu(1);
        press(centre(*options));
        ASSERT_TRUE(options->IsDropDownShown());
        const RCPtr<LPopupMenu> popup = options->GetPopupMenu();
        const RCPtr<LMenuItemDescriptor> item = popup->GetMenuItem(0);
        EXPECT_EQ(Narrow(item->GetNotificationId()), "NID_MENU_OPTIONS_ALLOW_DOWNGRADE");
        EXPECT_EQ(item->IsChecked(), flag);
        // The item's row: the first one.
        press(PointLong(centre(*popup).x, static_cast<std::int32_t>(popup->GetPositionInRoot().y) + 12));
        EXPECT_FALSE(options->IsDropDownShown());
    }
    EXPECT_TRUE(processor->GetAlwaysUpdate());
}

// A copy of the updater's skin with the main control's children changed.
class MainControlSkinTest : public MainControlTest {
protected:
    void WriteSkin(const std::function<void(nlohmann::json& children)>& change)
    {
        std::ifstream in(std::string(ZEK_UPDATER_SKIN_FOLDER) + "/Application.dsc");
        nlohmann::json description = nlohmann::json::parse(in);
        for (nlohmann::json& control : description["controls"]) {
            if (control["class"] == "Brannix.MainControl") {
                change(control["subControls"]);
            }
        }
        mFolder.Write("skin/Application.dsc", description.dump());
        std::filesystem::copy(std::string(ZEK_UPDATER_SKIN_FOLDER) + "/Images", mFolder.Path() / "skin/Images",
                              std::filesystem::copy_options::recursive);
    }
    static void Remove(nlohmann::json& children, const std::string& name)
    {
        for (auto it = children.begin(); it != children.end(); ++it) {
            if ((*it)["name"] == name) {
                children.erase(it);
                return;
            }
        }
        FAIL() << name << " is not in the skin";
    }
};

TEST_F(MainControlSkinTest, AMissingRequiredChildNamesItAndOptionalOnesMayBeAbsent)
{
    struct Case {
        std::vector<std::string> removed;
        std::string retyped; // a child made a label
        std::string missing; // empty: the control is made
    };
    const Case cases[] = {
        {{"labelDeviceFirmwareVersion"}, "", "labelDeviceFirmwareVersion"},
        {{"progressBar"}, "", "progressBar"},
        {{"updaterVersionLabel"}, "", "updaterVersionLabel"},
        {{}, "buttonExit", "buttonExit"},
        {{"buttonScanForDevice", "buttonManualDeviceReadyForUpdateButton", "buttonManualDeviceHasUpdatedRescanButton",
          "buttonSelectFirmwareFile", "buttonAbort", "buttonWebLink"},
         "",
         ""},
    };
    UseDevice("version=5.2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        std::filesystem::remove_all(mFolder.Path() / "skin");
        WriteSkin([&](nlohmann::json& children) {
            for (const std::string& name : c.removed) {
                Remove(children, name);
            }
            for (nlohmann::json& child : children) {
                if (child["name"] == c.retyped) {
                    child["class"] = "Framework.Label";
                }
            }
        });
        mApp = nullptr;
        LoadSkin((mFolder.Path() / "skin").string());
        StartProcessor();
        const RCPtr<LRootWindow> window =
            ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(new Testing::FakeWindowServices())));
        const std::string thrown =
            ZEK::Test::ThrownText([&] { ASSERT_EQ(window->CreateRootControl(WString(u"mainControl")), S_OK); });
        if (c.missing.empty()) {
            EXPECT_EQ(thrown, "(nothing thrown)");
        } else {
            EXPECT_TRUE(ZEK::Test::IsExceptionText(thrown, "Runtime Error",
                                                   {"Null Pointer", "LMainControl couldn't find " + c.missing},
                                                   "ZEK::LMainControl::Initialize", "Panel/UI/MainControl.cpp"));
        }
        window->ReleaseCircularReferences();
        mApp->processor = nullptr;
        mEngine = nullptr;
    }
}

TEST_F(MainControlSkinTest, WithoutAScanButtonTheDeviceIsLookedForEveryFewSeconds)
{
    WriteSkin([](nlohmann::json& children) { Remove(children, "buttonScanForDevice"); });
    Start("mode=absent", (mFolder.Path() / "skin").string());
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNoDeviceFound);
    EXPECT_EQ(mControl->GetIdleRequestCount(), 1);

    UseDevice("version=5.2");
    mApp->now += 1000;
    mWindow->ProcessIdle(true);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNoDeviceFound) << "not yet due";

    mApp->now += 1000;
    mWindow->ProcessIdle(true);
    Idle();
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    EXPECT_TRUE(Shown("buttonUpdateFirmware"));
    mWindow->ProcessIdle(true);
    EXPECT_EQ(mControl->GetIdleRequestCount(), 0) << "the search ends with the device found";
}

} // namespace
