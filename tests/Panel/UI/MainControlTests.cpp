// The updater's main control built from the updater's own skin in a headless
// window, driving the real engine against the simulated device: the labels
// and children shown with their texts and colours, the update from the
// instructions to the result, abort of the upload and of the wait for update
// mode, a failing upload, the exit refused during an upload and accepted in
// the middle of a command, file selection refused during an upload, and the
// children the control requires.
#include "DeviceSimulator/SimulatedBackend.h"
#include "DeviceSimulator/SimulatedDevice.h"
#include "Panel/Engine/TavikMorvexHIDEngine.h"
#include "Panel/Engine/UpdateProcessor.h"
#include "Panel/UI/MainControl.h"
#include "Panel/UI/UpdaterHost.h"
#include "Platform/Devices/DeviceBackend.h"
#include "Platform/FileDialog.h"
#include "Platform/Process.h"
#include "Support/AnsweredFileDialog.h"
#include "Support/ExceptionTextCheck.h"
#include "Support/FakeWindowServices.h"
#include "Support/Narrow.h"
#include "Support/PatientIdentityProbe.h"
#include "Support/ScriptedProgram.h"
#include "Support/StepWatchdog.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPart.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ZEK;
using Engine = LUpdateEngineInterface;

using ZEK::Testing::Narrow;

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// The engine of the program with a gate in its upload: while the gate is
// closed, the worker stops after posting the progress of the first block, so
// a test can act while the upload is surely running.
class GatedEngine : public Testing::PatientIdentityProbe<LTavikMorvexHIDEngine> {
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
    // What the last upload came to, set as an upload that ended so sets it.
    void SetOutcome(std::int32_t result, UploadStage stage, UploadProgress progress, const UploadFault& fault)
    {
        SetUploadStage(stage);
        SetUploadProgress(progress.acknowledged, progress.total);
        SetUploadFault(fault);
        SetUpdateResult(result);
    }
    // Set: the engine says it moves the device into update mode on its
    // worker, so the window starts the upload by itself when the device
    // arrives there.
    bool UsesWorkerThread() override { return workerThread.load() || LTavikMorvexHIDEngine::UsesWorkerThread(); }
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
    std::atomic<bool> workerThread{false};
};

// The test application is the updater's host: it hands out the processor,
// counts wait cursors, and refuses the exit request while the main control
// says the program cannot exit, as the updater's application does.
class UpdaterTestApplication : public Testing::TestApplication, public IUpdaterHost {
public:
    using TestApplication::TestApplication;

    ConstRCPtr<LUpdateProcessor> GetUpdateProcessor() const override { return processor; }
    // As the program's wait cursor: one idle pass, in which queued work (an
    // exit request too) runs in the middle of the command.
    void BeginWaitCursor(const WString& text) override
    {
        ++waitCursorDepth;
        waitCursorTexts.push_back(Narrow(text));
        OnIdle(true);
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
    // A box is recorded, as the person would read it with the window behind
    // it, and answered at once.
    std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t flags) override
    {
        const RCPtr<LControl> update =
            mainControl ? mainControl->GetChild(WString(u"buttonUpdateFirmware")) : RCPtr<LControl>();
        boxes.push_back({Narrow(caption), Narrow(text), flags, update && update->IsVisible()});
        return 1;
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
    struct Box {
        std::string caption;
        std::string text;
        std::uint32_t flags = 0;
        // UPDATE FIRMWARE was shown behind it.
        bool updateShown = false;
    };
    std::vector<Box> boxes;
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
        WriteImage();
    }

    void WriteImage() const
    {
        std::ofstream(mImagePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(mImage.data()), static_cast<std::streamsize>(mImage.size()));
    }

    void TearDown() override { Reset(); }

    // Ends the run of the test so far: the upload, the window, the engine.
    void Reset()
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
        Platform::SetFileDialogRunner(nullptr);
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

    // The factory over the skin in folder (the updater's own by default), its
    // texts in locale.
    void LoadSkin(const std::string& folder = ZEK_UPDATER_SKIN_FOLDER, std::uint32_t locale = 9)
    {
        mFactory = new LControlFactory(WString(u"Updater"));
        ASSERT_GE(mFactory->LoadApplication(WString(folder.c_str()), locale), 0);
        ASSERT_EQ(RegisterControlsLibrary(*mFactory), S_OK);
        ASSERT_EQ(mFactory->RegisterControlClass(WString(LMainControl::kClassName), &LControl::Create<LMainControl>),
                  S_OK);
        mApp = new UpdaterTestApplication(mFactory, CommandLine());
        mApp->now = 100000;
        mApp->RegisterForNotification(
            ConstRCPtr<LNotificationDistributor>(LNotificationCenterManager::GetDefaultNotificationCenter().Get()),
            LFrameworkApp::kExitCommand);
    }

    // The program's command line: the option that names the image, or
    // mFileArgument when set (nothing when it is empty), one argument
    // whatever it holds.
    std::string CommandLine() const
    {
        const std::string file = mFileArgument ? *mFileArgument : "-ABSOLUTE_FIRMWARE_FILE_PATH=" + mImagePath.string();
        return file.empty() ? "updater" : Platform::JoinCommandLine({"updater", file});
    }

    // The application's start: the processor scans before any window exists.
    void StartProcessor()
    {
        mEngine = new GatedEngine();
        mEngine->answers = [this] { return mPatientProbe && Testing::AnswersIdentity(mDevice); };
        ASSERT_EQ(mEngine->Initialize(WString()), S_OK);
        RCPtr<LUpdateProcessor> processor(new LUpdateProcessor(ConstRCPtr<LUpdateEngineInterface>(mEngine.Get())));
        ASSERT_EQ(processor->Initialize(WString(CommandLine().c_str())), S_OK);
        mApp->processor = processor;
    }

    // The main window with the skin's main control; shown: the system window
    // is on the screen already when the tree is attached.
    void OpenWindow(bool shown = false)
    {
        mServices = new Testing::FakeWindowServices();
        mServices->clientSize = PointT<std::int32_t>(800, 630);
        mServices->shown = shown;
        mWindow = ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(mServices.Get())));
        mApp->AddRootWindow(mWindow);
        ASSERT_EQ(mWindow->CreateRootControl(WString(u"mainControl")), S_OK);
        mControl = RCPtr<LMainControl>(dynamic_cast<LMainControl*>(ConstCastRawPointer(mWindow->GetRootControl())));
        ASSERT_TRUE(mControl);
        mApp->mainControl = mControl.Get();
    }

    void Start(const std::string& device, const std::string& skinFolder = ZEK_UPDATER_SKIN_FOLDER,
               bool allowDowngrade = false)
    {
        UseDevice(device);
        LoadSkin(skinFolder);
        StartProcessor();
        ConstCastRawPointer(mApp->processor)->SetAlwaysUpdate(allowDowngrade);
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

    // A key pressed on the window, then the time a button's click shows its
    // pressed look and one idle pass: a click by Enter has then arrived.
    void Press(std::uint8_t virtualKey, std::int32_t modifiers = 0)
    {
        mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, true, 0, modifiers)));
        mApp->now += 200;
        Idle();
    }
    // The focused control, named with the path below the main control
    // ("mainMenu/File"); empty without one.
    std::string Focus() const
    {
        std::string path;
        for (const LControl* c = mWindow->GetFocusControl().Get(); c && c != mControl.Get(); c = c->GetParent().Get()) {
            path = Narrow(c->GetName()) + (path.empty() ? "" : "/" + path);
        }
        return path;
    }
    // Tab until the control named path has the focus: whether it came
    // within one round of the window's focus stops.
    ::testing::AssertionResult TabTo(const std::string& path)
    {
        std::vector<std::string> passed;
        for (int i = 0; i < 16 && Focus() != path; ++i) {
            passed.push_back(Focus());
            Press(VirtualKey::kTab);
        }
        if (Focus() == path) {
            return ::testing::AssertionSuccess();
        }
        std::string order;
        for (const std::string& name : passed) {
            order += name + " ";
        }
        return ::testing::AssertionFailure() << path << " never took the focus; Tab went " << order;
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
    // The packed ARGB colour the label's text is drawn in: its visible look's
    // text part.
    std::uint32_t TextColour(const char* name) const
    {
        const RCPtr<LControl> label = Child(name);
        const RCPtr<LLook> look = label->GetLook(label->GetFirstWeightedLookIndex());
        if (!look || !look->GetTextForegroundPart()) {
            return 0;
        }
        return look->GetTextForegroundPart()->GetColorAtPoint(PointLong(0, 0));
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

    // The window shows that no usable firmware file is selected: the engine
    // holds its file as invalid, the file label says so with SELECT FILE
    // beside it, and neither a version of a file nor UPDATE FIRMWARE shows.
    void ExpectNoUsableFile() const
    {
        EXPECT_EQ(mEngine->GetFirmwareFileState(), Engine::FileStateInvalid);
        EXPECT_TRUE(Shown("labelFirmwareFileInformation"));
        EXPECT_EQ(Text("labelFirmwareFileInformation"),
                  TableText("labelFirmwareFileInformation", u"LABEL_FIRMARE_FILE_INVALID"));
        EXPECT_TRUE(Shown("buttonSelectFirmwareFile"));
        EXPECT_FALSE(Shown("buttonUpdateFirmware"));
        EXPECT_FALSE(Shown("labelFileFirmwareVersion"));
    }

    Testing::SkinTestFolder mFolder;
    std::filesystem::path mImagePath;
    std::optional<std::string> mFileArgument;
    std::vector<std::uint8_t> mImage;
    std::shared_ptr<DeviceSimulator::SimulatedDevice> mDevice;
    // The identity probe waits long for a device that answers; off: the
    // engine's own wait.
    bool mPatientProbe = true;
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

TEST_F(MainControlTest, TabAndShiftTabGoRoundEveryShownButtonAndTheMenuBarEntries)
{
    Start("version=5.2;new-version=5.3");
    const std::vector<std::string> order = {"buttonAbort", "buttonUpdateFirmware", "buttonExit", "mainMenu/File",
                                            "mainMenu/Options"};
    for (const bool backward : {false, true}) {
        SCOPED_TRACE(backward ? "Shift+Tab" : "Tab");
        ASSERT_EQ(Child("buttonAbort")->RequestFocus(true), S_OK);
        std::vector<std::string> visited;
        for (std::size_t i = 0; i < order.size(); ++i) {
            Press(VirtualKey::kTab, backward ? Modifier::kShift : 0);
            visited.push_back(Focus());
        }
        std::vector<std::string> expected;
        for (std::size_t i = 1; i <= order.size(); ++i) {
            expected.push_back(order[(backward ? order.size() - i : i) % order.size()]);
        }
        EXPECT_EQ(visited, expected);
    }
}

TEST_F(MainControlTest, AWholeUpdateWithTheKeyboardAlone)
{
    // Enter alone leads through: the focus is on each state's main button.
    Start("version=5.2;new-version=5.3");
    EXPECT_EQ(Focus(), "buttonUpdateFirmware");
    Press(VirtualKey::kReturn);
    ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateTransitioningToUpdateMode);
    EXPECT_FALSE(Shown("buttonUpdateFirmware"));
    EXPECT_EQ(Focus(), "buttonManualDeviceReadyForUpdateButton");

    mDevice->SwitchToUpdateMode();
    mEngine->Close();
    Press(VirtualKey::kReturn);
    ASSERT_TRUE(mEngine->WaitUntilReached());
    Idle();
    // ABORT is the one button while the image is sent; Enter does not reach
    // it (on the menu bar it opens the File menu).
    ASSERT_TRUE(Shown("buttonAbort"));
    EXPECT_EQ(Focus(), "mainMenu/File");
    Press(VirtualKey::kReturn);
    Press(VirtualKey::kEscape);
    FinishUpload();
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mDevice->ReceivedImage(), mImage);

    EXPECT_EQ(Focus(), "buttonExit");
    Press(VirtualKey::kReturn);
    Idle(); // the exit request it posted
    EXPECT_TRUE(mApp->IsExiting());
}

TEST_F(MainControlTest, TheFocusStartsOnTheMainButtonOfTheStateShown)
{
    struct Case {
        const char* device;
        bool withFile;
        const char* focus;
    };
    const Case cases[] = {
        // ABORT, shown too, comes first in the tab order.
        {"version=5.2;new-version=5.3", true, "buttonUpdateFirmware"},
        {"mode=update", true, "buttonUpdateFirmware"},
        {"mode=absent", true, "buttonScanForDevice"},
        {"version=5.2", false, "buttonSelectFirmwareFile"},
        {"version=5.3;new-version=5.3", true, "buttonExit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device + std::string(c.withFile ? "" : ", no file"));
        Reset();
        if (!c.withFile) {
            std::filesystem::remove(mImagePath);
        }
        Start(c.device);
        EXPECT_EQ(Focus(), c.focus);
        WriteImage();
    }
}

TEST_F(MainControlTest, EveryButtonShowsItsFocusInEachOfItsLooks)
{
    Start("version=5.2;new-version=5.3");
    for (const char* name : {"buttonExit", "buttonUpdateFirmware", "buttonReinitialize", "buttonScanForDevice",
                             "buttonManualDeviceReadyForUpdateButton", "buttonManualDeviceHasUpdatedRescanButton",
                             "buttonSelectFirmwareFile", "buttonAbort", "buttonWebLink"}) {
        const RCPtr<LControl> button = Child(name);
        const auto width = static_cast<std::int32_t>(button->GetRect().width);
        const auto height = static_cast<std::int32_t>(button->GetRect().height);
        // Off and on; plain, under the pointer and pressed: each focused look
        // (three further on) differs from its look without the focus.
        for (const std::int32_t look : {0, 1, 2, 7, 8, 9}) {
            SCOPED_TRACE(std::string(name) + " look " + std::to_string(look));
            const RCPtr<LLook> plain = button->GetLook(look);
            const RCPtr<LLook> focused = button->GetLook(look + 3);
            ASSERT_TRUE(plain && focused);
            plain->SetSize(width, height);
            focused->SetSize(width, height);
            int differing = 0;
            for (std::int32_t y = 0; y < height; ++y) {
                for (std::int32_t x = 0; x < width; ++x) {
                    differing += plain->GetColorAtPoint({x, y}) != focused->GetColorAtPoint({x, y});
                }
            }
            // At least a strip across half the button.
            EXPECT_GE(differing, width) << "of " << width * height << " points";
        }
    }
}

TEST_F(MainControlTest, AButtonHiddenWhileTheWindowIsAwayLeavesTheFocusToTheMainButtonOnItsReturn)
{
    std::filesystem::remove(mImagePath);
    Start("version=5.2;new-version=5.3");
    ASSERT_EQ(Focus(), "buttonSelectFirmwareFile");
    // The window loses the keyboard focus (a file dialog opens), and the
    // file chosen there hides SELECT FIRMWARE FILE.
    mWindow->ResetFocus();
    EXPECT_EQ(Focus(), "");
    WriteImage();
    ASSERT_EQ(mEngine->SetFirmwareFile(WString(mImagePath.string().c_str())), S_OK);
    Idle();
    ASSERT_FALSE(Shown("buttonSelectFirmwareFile"));
    mWindow->RestoreFocus();
    EXPECT_EQ(Focus(), "buttonUpdateFirmware");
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

// The labels that tell the state, each shown with its text and the colour of
// its text: the skin's neutral text colour for what reports no failure, its
// red for failures.
constexpr std::uint32_t kNeutralText = 0xFF1D2733;
constexpr std::uint32_t kFailureRed = 0xFFB3261E;
// What the end of an upload adds to its text: aborted once the device had
// taken two of the image's 188 blocks, or failed as it vanished after one.
const std::string kAbortedAfterTwoBlocks = "\n\nThe device confirmed 2 of 188 blocks: its firmware is incomplete. "
                                           "Update the device again before you use it: click \"TRY AGAIN\".";
const std::string kVanishedAfterOneBlock = "\n\nWhat failed: block 2 of 188: the device disappeared. The device "
                                           "confirmed 1 of 188 blocks: its firmware is incomplete.";
const std::initializer_list<const char*> kStateLabels = {"labelDeviceInformation", "labelFirmwareFileInformation",
                                                         "labelUpdateProcessInformation",
                                                         "labelDeviceCannotUpdateError"};

TEST_F(MainControlTest, EachShownTextDescribesTheStateReachedAndIsRedOnlyForAFailure)
{
    struct LabelText {
        const char16_t* id;
        std::uint32_t colour;
        // What the window adds after the text of id.
        std::string adds = std::string();
    };
    struct Case {
        const char* name;
        const char* device;
        bool allowDowngrade;
        std::function<void()> steps; // from the start to the state
        std::map<std::string, LabelText> labels;
    };
    const Case cases[] = {
        {"no device",
         "mode=absent",
         false,
         [] {},
         {{"labelDeviceInformation", {u"LABEL_NO_DEVICE_FOUND", kNeutralText}}}},
        {"an older firmware on the device",
         "version=5.2",
         false,
         [] {},
         {{"labelDeviceInformation", {u"LABEL_DEVICE_NOT_IN_UPDATE_MODE", kNeutralText}},
          {"labelUpdateProcessInformation", {u"LABEL_READY_FOR_UPDATE", kNeutralText}}}},
        {"the same firmware, no downgrade",
         "version=5.3",
         false,
         [] {},
         {{"labelDeviceCannotUpdateError", {u"LABEL_UPDATE_NOT_NEEDED", kNeutralText}}}},
        {"a newer firmware, no downgrade",
         "version=5.4",
         false,
         [] {},
         {{"labelDeviceCannotUpdateError", {u"LABEL_UPDATE_NOT_NEEDED", kNeutralText}}}},
        {"a newer firmware, downgrade allowed",
         "version=5.4",
         true,
         [] {},
         {{"labelDeviceInformation", {u"LABEL_DEVICE_NOT_IN_UPDATE_MODE", kNeutralText}},
          {"labelUpdateProcessInformation", {u"LABEL_READY_FOR_DOWNGRADE_UPDATE", kNeutralText}}}},
        {"waiting for update mode",
         "version=5.2",
         false,
         [this] { Click("buttonUpdateFirmware"); },
         {{"labelDeviceInformation", {u"LABEL_DEVICE_NOT_IN_UPDATE_MODE", kNeutralText}},
          {"labelUpdateProcessInformation", {u"LABEL_UPDATE_TRANSITIONING_TO_UPDATE_MODE", kNeutralText}}}},
        {"a device in its boot loader found by SCAN FOR DEVICE",
         "mode=absent",
         false,
         [this] {
             UseDevice("mode=update");
             Click("buttonScanForDevice");
             Idle();
         },
         {{"labelDeviceInformation", {u"LABEL_DEVICE_IN_UPDATE_MODE", kNeutralText}},
          {"labelUpdateProcessInformation", {u"LABEL_READY_FOR_UPDATE", kNeutralText}}}},
        {"an aborted upload",
         "mode=update",
         false,
         [this] {
             mEngine->Close();
             Click("buttonUpdateFirmware");
             ASSERT_TRUE(mEngine->WaitUntilReached());
             Idle();
             Click("buttonAbort");
             FinishUpload();
         },
         {{"labelUpdateProcessInformation", {u"LABEL_UPDATE_ABORTED", kNeutralText, kAbortedAfterTwoBlocks}}}},
        {"TRY AGAIN after an aborted upload",
         "mode=update",
         false,
         [this] {
             mEngine->Close();
             Click("buttonUpdateFirmware");
             ASSERT_TRUE(mEngine->WaitUntilReached());
             Idle();
             Click("buttonAbort");
             FinishUpload();
             Click("buttonReinitialize");
             Idle();
         },
         {{"labelDeviceInformation", {u"LABEL_DEVICE_IN_UPDATE_MODE", kNeutralText}},
          {"labelUpdateProcessInformation", {u"LABEL_READY_FOR_UPDATE", kNeutralText}}}},
        {"a failed upload",
         "mode=update;fault=vanish@1",
         false,
         [this] {
             Click("buttonUpdateFirmware");
             FinishUpload();
         },
         {{"labelFirmwareFileInformation", {u"LABEL_FIRMARE_FILE_FOUND_VERSION_KNOWN", kNeutralText}},
          {"labelDeviceCannotUpdateError",
           {u"LABEL_DEVICE_DEVICE_ACCESS_FAILURE", kFailureRed, kVanishedAfterOneBlock}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Start(c.device, ZEK_UPDATER_SKIN_FOLDER, c.allowDowngrade);
        c.steps();
        if (HasFatalFailure()) {
            return;
        }
        std::map<std::string, std::string> shown;
        std::map<std::string, std::string> expected;
        for (const char* label : kStateLabels) {
            if (Shown(label)) {
                shown[label] = Text(label) + " in " + Hex(TextColour(label));
            }
            if (const auto it = c.labels.find(label); it != c.labels.end()) {
                expected[label] = TableText(label, it->second.id) + it->second.adds + " in " + Hex(it->second.colour);
            }
        }
        EXPECT_EQ(shown, expected);
    }
}

// Every child of the main control that a state shows or hides.
const std::initializer_list<const char*> kStateChildren = {"labelDeviceInformation",
                                                           "labelFirmwareFileInformation",
                                                           "labelUpdateProcessInformation",
                                                           "labelFileFirmwareVersion",
                                                           "labelDeviceFirmwareVersion",
                                                           "labelDeviceCannotUpdateError",
                                                           "progressBar",
                                                           "buttonUpdateFirmware",
                                                           "buttonReinitialize",
                                                           "buttonScanForDevice",
                                                           "buttonManualDeviceReadyForUpdateButton",
                                                           "buttonManualDeviceHasUpdatedRescanButton",
                                                           "buttonSelectFirmwareFile",
                                                           "buttonExit",
                                                           "buttonAbort"};

TEST_F(MainControlTest, AbortWhileWaitingForUpdateModeReturnsToTheStateBefore)
{
    // -1: the person puts the device into update mode and clicks NEXT; 3: the
    // window waits, rescanning, for the device to get there by itself.
    for (const std::int32_t kind : {-1, 3}) {
        SCOPED_TRACE(kind);
        Reset();
        Start("version=5.2");
        mEngine->entryKind = kind;
        const auto display = [this] {
            std::vector<std::string> shown = ShownOf(kStateChildren);
            for (const char* label : kStateLabels) {
                shown.push_back(Text(label));
            }
            return shown;
        };
        const std::vector<std::string> before = display();
        bool clicked = false;
        mApp->duringIdle = [&] {
            if (mControl->IsWaitingForDevice() && !clicked) {
                clicked = true;
                Click("buttonAbort");
            }
        };
        Click("buttonUpdateFirmware");
        mApp->duringIdle = nullptr;
        if (kind < 0) {
            EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateTransitioningToUpdateMode);
            EXPECT_FALSE(Shown("buttonExit"));
            Click("buttonAbort");
        } else {
            EXPECT_TRUE(clicked);
            EXPECT_FALSE(mControl->IsWaitingForDevice());
        }
        Idle();
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
        EXPECT_FALSE(mControl->IsUpdateModeRequested());
        EXPECT_EQ(display(), before);
        EXPECT_TRUE(mDevice->ReceivedImage().empty());
    }
}

TEST_F(MainControlTest, AnExitAcceptedDuringACommandStartsNothing)
{
    struct Case {
        const char* name;
        std::int32_t entryKind;
        std::function<void()> command; // the exit request is accepted inside it
        std::int32_t state;            // where the device state stays
    };
    const Case cases[] = {
        {"NEXT with the device switched", -1,
         [this] {
             Click("buttonUpdateFirmware");
             mDevice->SwitchToUpdateMode();
             mControl->RequestExit();
             Click("buttonManualDeviceReadyForUpdateButton");
         },
         Engine::DeviceStateTransitioningToUpdateMode},
        {"UPDATE FIRMWARE", -1,
         [this] {
             mControl->RequestExit();
             Click("buttonUpdateFirmware");
         },
         Engine::DeviceStateNotInUpdateMode},
        {"the wait for a device that switches by itself", 3,
         [this] {
             bool requested = false;
             mApp->duringIdle = [&] {
                 if (mControl->IsWaitingForDevice() && !requested) {
                     requested = true;
                     mDevice->SwitchToUpdateMode();
                     mControl->RequestExit();
                 }
             };
             Click("buttonUpdateFirmware");
             mApp->duringIdle = nullptr;
             EXPECT_TRUE(requested);
         },
         Engine::DeviceStateTransitioningToUpdateMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Start("version=5.2");
        mEngine->entryKind = c.entryKind;
        c.command();
        EXPECT_TRUE(mApp->IsExiting());
        Idle();
        EXPECT_EQ(mEngine->GetDeviceState(), c.state);
        EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultNone);
        ASSERT_EQ(mEngine->WaitForUpdate(60000), S_OK);
        EXPECT_TRUE(mDevice->ReceivedImage().empty());
    }
}

// Answers every file dialog with a file that does not exist, and counts them.
class MissingFileDialog : public Platform::IFileDialogRunner {
public:
    explicit MissingFileDialog(std::string path) : mPath(std::move(path)) {}
    Platform::ProcessResult Run(const std::vector<std::string>&) override
    {
        ++shown;
        return Platform::ProcessResult{Platform::ProcessResult::Status::kExited, 0, mPath + "\n", {}};
    }
    int shown = 0;

private:
    std::string mPath;
};

TEST_F(MainControlTest, TheFirmwareFileCannotBeChangedWhileTheUploadRuns)
{
    const auto dialog = std::make_shared<MissingFileDialog>((mFolder.Path() / "missing.bin").string());
    Platform::SetFileDialogRunner(dialog);
    Start("mode=update");
    const RCPtr<LMainMenu> bar(dynamic_cast<LMainMenu*>(Child("mainMenu").Get()));
    ASSERT_TRUE(bar);
    const RCPtr<LComboMenu> fileMenu = bar->GetMenu(0);
    // Whether the menu, opened now, offers "Select Firmware File".
    const auto menuOffersSelection = [&] {
        fileMenu->ShowDropDown(true);
        const RCPtr<LMenuItemDescriptor> item = fileMenu->GetPopupMenu()->GetMenuItem(0);
        fileMenu->ShowDropDown(false);
        EXPECT_EQ(Narrow(item->GetNotificationId()), "NID_MENU_FILE_SELECT");
        return item->IsEnabled();
    };
    const RCPtr<LControl> selectButton = Child("buttonSelectFirmwareFile");
    EXPECT_TRUE(menuOffersSelection());
    EXPECT_TRUE(selectButton->IsEnabled());

    mEngine->Close();
    Click("buttonUpdateFirmware");
    ASSERT_TRUE(mEngine->WaitUntilReached());
    Idle();
    EXPECT_FALSE(menuOffersSelection());
    EXPECT_FALSE(selectButton->IsEnabled());
    // The command refused where it arrives anyway: the menu's and the button's.
    mWindow->Distribute(LNotification::Create(u"NID_MENU_FILE_SELECT"));
    selectButton->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
    Idle();
    EXPECT_EQ(dialog->shown, 0);
    EXPECT_EQ(mEngine->GetFirmwareFileState(), Engine::FileStateFoundVersionKnown);

    FinishUpload();
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mDevice->ReceivedImage(), mImage);
    EXPECT_TRUE(menuOffersSelection());
    EXPECT_TRUE(selectButton->IsEnabled());
    mWindow->Distribute(LNotification::Create(u"NID_MENU_FILE_SELECT"));
    Idle();
    EXPECT_EQ(dialog->shown, 1);
    EXPECT_EQ(mEngine->GetFirmwareFileState(), Engine::FileStateInvalid);
}

// A dialog program that answers a name holding a line break: the file of
// that whole name is sent, never the one its first line names.
TEST_F(MainControlTest, AChosenNameWithALineBreakIsSentWhole)
{
    const std::filesystem::path decoy = mFolder.Path() / "VX31_Update_0054_0003.bin";
    std::ofstream(decoy, std::ios::binary) << std::string(3008, 'D');
    mImagePath = decoy.string() + "\nchosen.bin";
    WriteImage();
    const std::filesystem::path program = mFolder.Path() / "bin" / "zenity";
    Testing::InstallScriptedProgram(program.parent_path(), "zenity", "printf '%s\\n' '" + mImagePath.string() + "'\n");
    Platform::SetFileDialogRunner(std::make_shared<Platform::SystemFileDialogRunner>(program.string()));
    Start("mode=update");
    // The image the run began with is another: the decoy.
    ASSERT_TRUE(mEngine->SetFirmwareFile(WString(decoy.string().c_str())) == S_OK);

    // File, Select Firmware File.
    mWindow->Distribute(LNotification::Create(u"NID_MENU_FILE_SELECT"));
    Idle();
    WString chosen;
    ASSERT_EQ(mEngine->GetFirmwareFilePath(chosen), S_OK);
    EXPECT_EQ(Narrow(chosen), mImagePath.string());

    mEngine->Close();
    Click("buttonUpdateFirmware");
    ASSERT_TRUE(mEngine->WaitUntilReached());
    FinishUpload();
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mDevice->ReceivedImage(), mImage);
}

// A chosen file the engine cannot send is not taken without a word: one
// error box names it and says why, in the window's language, and that no
// usable file is selected now (the engine holds the chosen file, unusable,
// in place of the image the run began with).
TEST_F(MainControlTest, AChosenFileThatCannotBeUsedIsNamedInABoxWithItsReason)
{
    const std::filesystem::path empty = mFolder.Path() / "empty.bin";
    std::ofstream(empty).close();
    const std::filesystem::path fifo = mFolder.Path() / "pipe.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto english = [](const std::filesystem::path& path, const std::string& reason) {
        return "The firmware file \"" + path.string() + "\" cannot be used: " + reason +
               ". No usable firmware file is selected now; choose another one.";
    };
    struct Case {
        const char* what;
        std::filesystem::path chosen;
        std::uint32_t locale;
        std::string caption;
        std::string text;
    };
    const std::filesystem::path missing = mFolder.Path() / "missing.bin";
    const std::filesystem::path tooLong = mFolder.Path() / (std::string(300, 'n') + ".bin");
    const std::filesystem::path broken = mFolder.Path() / "broken\nname.bin";
    const Case cases[] = {
        {"empty", empty, 9, "Select Firmware File", english(empty, "it is empty")},
        {"missing", missing, 9, "Select Firmware File", english(missing, "it does not exist")},
        {"a FIFO", fifo, 9, "Select Firmware File", english(fifo, "it is not a regular file")},
        {"a folder", mFolder.Path(), 9, "Select Firmware File", english(mFolder.Path(), "it is a folder")},
        {"a name too long", tooLong, 9, "Select Firmware File",
         english(tooLong, "its path is longer than the system allows")},
        // The name stays on one line.
        {"a name with a line break", broken, 9, "Select Firmware File",
         "The firmware file \"" + (mFolder.Path() / "broken\\x0Aname.bin").string() +
             "\" cannot be used: it does not exist. No usable firmware file is selected now; choose another one."},
        {"empty, in German", empty, 0x0407, "Firmware-Datei auswählen",
         "Die Firmware-Datei \"" + empty.string() +
             "\" kann nicht verwendet werden: sie ist leer. Jetzt ist keine verwendbare Firmware-Datei ausgewählt; "
             "wählen Sie eine andere."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        const auto dialog = std::make_shared<Testing::AnsweredFileDialog>();
        dialog->answer = c.chosen.string();
        Platform::SetFileDialogRunner(dialog);
        UseDevice("mode=update");
        LoadSkin(ZEK_UPDATER_SKIN_FOLDER, c.locale);
        StartProcessor();
        OpenWindow();
        Idle();
        ASSERT_EQ(mEngine->GetFirmwareFileState(), Engine::FileStateFoundVersionKnown);
        ASSERT_TRUE(mApp->boxes.empty());

        mWindow->Distribute(LNotification::Create(u"NID_MENU_FILE_SELECT"));
        Idle();
        ASSERT_EQ(dialog->asked.size(), 1u);
        ASSERT_EQ(mApp->boxes.size(), 1u);
        EXPECT_EQ(mApp->boxes[0].caption, c.caption);
        EXPECT_EQ(mApp->boxes[0].text, c.text);
        EXPECT_EQ(mApp->boxes[0].flags, 0x10u); // an error
        // The window already showed what the box says.
        EXPECT_FALSE(mApp->boxes[0].updateShown);
        EXPECT_EQ(mEngine->GetFirmwareFileState(), Engine::FileStateInvalid);
        EXPECT_FALSE(Shown("buttonUpdateFirmware"));
    }
}

// The engine's words for what makes a file unusable, in the window's
// language, those no test file gives here included; words the window does
// not know are told as the engine has them.
TEST_F(MainControlTest, TheEnginesReasonsAreToldInTheWindowsLanguage)
{
    struct Case {
        std::uint32_t locale;
        const char16_t* problem;
        const char* told;
    };
    const Case cases[] = {
        {9, u"it cannot be opened for reading", "it cannot be opened for reading"},
        {9, u"it is too large: the device takes at most 4 GiB", "it is larger than the device can take"},
        {0x0407, u"it cannot be opened for reading", "sie kann nicht zum Lesen geöffnet werden"},
        {0x0407, u"it cannot be read", "sie kann nicht gelesen werden"},
        {0x0407, u"it is too large: the device takes at most 4 GiB", "sie ist größer, als das Gerät aufnehmen kann"},
        {0x0407, u"it is something new", "it is something new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(WString(c.problem)));
        Reset();
        LoadSkin(ZEK_UPDATER_SKIN_FOLDER, c.locale);
        EXPECT_EQ(Narrow(LMainControl::DescribeFirmwareFileProblem(WString(c.problem))), c.told);
    }
}

// A start whose command line names a firmware file that cannot be used says
// so over the window once, when the window runs; the image looked for by
// default in the program's folder is left to the window's labels.
TEST_F(MainControlTest, AStartWithAnUnusableNamedFileSaysWhyOverTheWindow)
{
    const std::filesystem::path empty = mFolder.Path() / "empty.bin";
    std::ofstream(empty).close();
    const std::string absentName = "absent-" + std::to_string(::getpid()) + ".bin";
    const std::string programFolderFile =
        Narrow(File::JoinPath(LUpdateProcessor::GetProgramFolder(), WString(absentName.c_str())));
    struct Case {
        const char* what;
        std::string argument;
        // The box's text; none is expected when empty.
        std::string text;
    };
    const Case cases[] = {
        {"its path", "-ABSOLUTE_FIRMWARE_FILE_PATH=" + empty.string(),
         "The firmware file \"" + empty.string() +
             "\" cannot be used: it is empty. No usable firmware file is selected now; choose another one."},
        {"its name in the program's folder", "-FIRMWARE_IMAGE_NAME=" + absentName,
         "The firmware file \"" + programFolderFile +
             "\" cannot be used: it does not exist. No usable firmware file is selected now; choose another one."},
        {"no option", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        mFileArgument = c.argument;
        Start("mode=update");
        ASSERT_EQ(mEngine->GetFirmwareFileState(), Engine::FileStateInvalid);
        Idle();
        if (c.text.empty()) {
            EXPECT_TRUE(mApp->boxes.empty());
            continue;
        }
        ASSERT_EQ(mApp->boxes.size(), 1u);
        EXPECT_EQ(mApp->boxes[0].caption, "Select Firmware File");
        EXPECT_EQ(mApp->boxes[0].text, c.text);
    }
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
              TableText("labelUpdateProcessInformation", u"LABEL_UPDATE_ABORTED") + kAbortedAfterTwoBlocks);
    EXPECT_EQ(ShownOf(kResultChildren),
              (std::vector<std::string>{"labelUpdateProcessInformation", "buttonReinitialize", "buttonExit"}));
    EXPECT_EQ(Focus(), "buttonReinitialize");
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
              TableText("labelDeviceCannotUpdateError", u"LABEL_DEVICE_DEVICE_ACCESS_FAILURE") +
                  kVanishedAfterOneBlock);
    EXPECT_TRUE(mControl->CanExit());
}

// A device that is there but cannot be talked to is not shown as absent: the
// window says what keeps it, names its node or port, and says what to do;
// it never tells a person to unplug it (another program may be writing to
// it). TRY AGAIN looks for it again.
TEST_F(MainControlTest, ADeviceThatIsThereButCannotBeTalkedToIsShownWithWhatKeepsIt)
{
    const std::string node = (mFolder.Path() / "hidraw-node").string();
    // When another program holds the node: never, from before the start on
    // (as it updates the device), or from the start of the upload on.
    enum class Held { Never, FromTheStart, AsTheUploadStarts };
    struct Case {
        const char* name;
        std::string device;
        Held held;
        // What the text must hold.
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"a node this user may not open",
         "mode=update;node=" + node + ";node-open-error=EACCES",
         Held::Never,
         {"may not open its device node " + node + " (permission denied)", "udev rule 70-firmware-updater.rules",
          "README"}},
        {"a node whose open fails with an I/O error",
         "mode=update;node=" + node + ";node-open-error=EIO",
         Held::Never,
         {"its device node " + node + " cannot be opened: the device reported an input/output error", "TRY AGAIN"}},
        {"a node another program holds as the upload starts",
         "mode=update;node=" + node,
         Held::AsTheUploadStarts,
         {"(device node " + node + ") is in use by another program", "Nothing was sent", "Do not unplug it",
          "once the other program is done"}},
        // Said as soon as the device is found so, not only once an update is
        // tried.
        {"a node another program holds from the start",
         "mode=update;node=" + node,
         Held::FromTheStart,
         {"(device node " + node + ") is in use by another program", "Nothing was sent", "Do not unplug it",
          "once the other program is done"}},
        // Far later than the wait, so that a loaded machine that wakes the
        // waiting probe late still finds no reply.
        {"a reply that comes late",
         "mode=normal;version=5.2;latency=60000",
         Held::Never,
         {"The MIDI port \"TAVIK Morvex DOVRA\"", "did not answer within 1000 ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine's own second: the late reply comes after it, however
        // fast the machine.
        mPatientProbe = false;
        int holder = -1;
        const auto hold = [&] {
            holder = ::open(node.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        };
        if (c.held == Held::FromTheStart) {
            hold();
        }
        Start(c.device);
        if (c.held == Held::AsTheUploadStarts) {
            ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
            hold();
            Click("buttonUpdateFirmware");
            FinishUpload();
            EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
        }
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
        EXPECT_TRUE(Shown("labelDeviceCannotUpdateError"));
        EXPECT_TRUE(Shown("buttonReinitialize"));
        EXPECT_FALSE(Shown("buttonUpdateFirmware"));
        const std::string text = Text("labelDeviceCannotUpdateError");
        for (const std::string& part : c.says) {
            EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
        }
        EXPECT_EQ(text.find("Unplug"), std::string::npos) << text;
        EXPECT_EQ(text.find("No TAVIK"), std::string::npos) << text;
        if (holder >= 0) {
            ::close(holder);
        }
        Reset();
    }
}

// An image gone or emptied after it was chosen fails the upload: the window
// tells a file access error, not the device's, shows the file missing or
// invalid on the failure screen already (no version of a file that is gone),
// and TRY AGAIN shows it so too instead of offering it again.
TEST_F(MainControlTest, AnImageGoneBeforeTheUploadIsAFileErrorAndShownMissingFromTheFailureOn)
{
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
    };
    const Case cases[] = {
        {"deleted", [](const std::filesystem::path& path) { std::filesystem::remove(path); }},
        {"emptied", [](const std::filesystem::path& path) { std::filesystem::resize_file(path, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        WriteImage();
        Start("mode=update");
        ASSERT_TRUE(Shown("buttonUpdateFirmware"));
        c.spoil(mImagePath);
        Click("buttonUpdateFirmware");
        FinishUpload();
        Idle();
        ASSERT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
        EXPECT_TRUE(Shown("labelDeviceCannotUpdateError"));
        EXPECT_EQ(Text("labelDeviceCannotUpdateError"),
                  TableText("labelDeviceCannotUpdateError", u"LABEL_CANNOT_UPDATE_FILE_ACCESS_FAILURE") +
                      "\n\nWhat failed: the firmware file could not be read. Nothing was written to the device: its "
                      "firmware is untouched.");
        ExpectNoUsableFile();
        EXPECT_TRUE(Shown("buttonReinitialize"));

        Click("buttonReinitialize");
        Idle();
        ExpectNoUsableFile();
    }
}

// Every failed upload in the window writes one line on standard error with
// its cause and the blocks the device got, as an unattended run does; an
// upload the person aborted is no failure and writes none.
TEST_F(MainControlTest, AFailedUploadWritesItsCauseAndTheBlocksTheDeviceGotOnStandardError)
{
    struct Case {
        const char* what;
        const char* device;
        bool abort;
        // The line expected on standard error; none when empty.
        std::string line;
    };
    const Case cases[] = {
        {"the device vanishes", "mode=update;fault=vanish@3", false,
         "The firmware update did not succeed: block 4 of 188: the device is gone; the device confirmed 3 of 188 "
         "blocks, "
         "so its firmware is incomplete.\n"},
        // ABORT after two blocks: the device's firmware is incomplete.
        {"aborted", "mode=update", true,
         "The firmware update did not succeed: the upload was aborted; the device confirmed 2 of 188 blocks, so its "
         "firmware is incomplete.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Start(c.device);
        ::testing::internal::CaptureStderr();
        mEngine->Close();
        Click("buttonUpdateFirmware");
        if (c.abort) {
            EXPECT_TRUE(mEngine->WaitUntilReached());
            Idle();
            Click("buttonAbort");
        }
        FinishUpload();
        Idle();
        const std::string written = ::testing::internal::GetCapturedStderr();
        const std::string lead = "did not succeed";
        if (c.line.empty()) {
            EXPECT_EQ(written.find(lead), std::string::npos) << written;
            continue;
        }
        EXPECT_NE(written.find(c.line), std::string::npos) << written;
        EXPECT_EQ(written.find(lead), written.rfind(lead)) << written;
    }
}

// A file chosen in place of a usable one that cannot be used shows the state
// of no usable file: after an upload the version of the file sent goes, and
// during the steps into update mode the steps and NEXT give way to it.
TEST_F(MainControlTest, AnUnusableChoiceShowsThatNoUsableFileIsSelected)
{
    const std::filesystem::path missing = mFolder.Path() / "missing.bin";
    struct Case {
        const char* what;
        bool afterUpload;
    };
    for (const Case& c : {Case{"after an upload", true}, Case{"during the steps into update mode", false}}) {
        SCOPED_TRACE(c.what);
        Reset();
        auto dialog = std::make_shared<Testing::AnsweredFileDialog>();
        dialog->answer = missing.string();
        Platform::SetFileDialogRunner(dialog);
        Start("version=5.2;new-version=5.3");
        Click("buttonUpdateFirmware");
        ASSERT_TRUE(Shown("buttonManualDeviceReadyForUpdateButton"));
        if (c.afterUpload) {
            mDevice->SwitchToUpdateMode();
            Click("buttonManualDeviceReadyForUpdateButton");
            FinishUpload();
            ASSERT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
            ASSERT_TRUE(Shown("labelFileFirmwareVersion"));
        }
        mWindow->Distribute(LNotification::Create(u"NID_MENU_FILE_SELECT"));
        Idle();
        ASSERT_EQ(mApp->boxes.size(), 1u);
        ExpectNoUsableFile();
        EXPECT_TRUE(Shown("buttonExit"));
        EXPECT_FALSE(Shown("buttonManualDeviceReadyForUpdateButton"));
        if (!c.afterUpload) {
            // The steps' instructions are gone with them.
            EXPECT_FALSE(Shown("labelUpdateProcessInformation"));
        }
        EXPECT_NE(mEngine->GetDeviceState(), Engine::DeviceStateTransitioningToUpdateMode);
    }
}

// Allow Downgrade switched off during the steps into update mode, for an
// image the device does not need (it holds a newer firmware), ends the steps
// as ABORT does: the window shows the device up to date with EXIT to end,
// and once the device is in its boot loader no way an upload starts sends
// the image.
TEST_F(MainControlTest, NoDowngradeChosenDuringTheStepsEndsThemAndNothingIsSent)
{
    const auto click = [this](const char* name) { Child(name)->Distribute(LNotification::Create(u"NID_LEFT_CLICK")); };
    struct Case {
        const char* what;
        std::function<void()> attempt;
    };
    const Case cases[] = {
        {"a click on NEXT that comes after it went", [&] { click("buttonManualDeviceReadyForUpdateButton"); }},
        {"a click on UPDATE FIRMWARE that comes after it went, then on NEXT",
         [&] {
             click("buttonUpdateFirmware");
             click("buttonManualDeviceReadyForUpdateButton");
         }},
        {"the device seen arriving in its boot loader by an engine that waits for it",
         [this] {
             mEngine->workerThread = true;
             mEngine->RescanSelectedDevice();
             Idle();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Start("version=5.4", ZEK_UPDATER_SKIN_FOLDER, true);
        Click("buttonUpdateFirmware");
        ASSERT_TRUE(Shown("buttonManualDeviceReadyForUpdateButton"));

        mWindow->Distribute(LNotification::Create(u"NID_MENU_OPTIONS_ALLOW_DOWNGRADE"));
        Idle();
        EXPECT_FALSE(mApp->processor->GetAlwaysUpdate());
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
        EXPECT_FALSE(mControl->IsUpdateModeRequested());
        EXPECT_EQ(ShownOf(kStateChildren),
                  (std::vector<std::string>{"labelFileFirmwareVersion", "labelDeviceFirmwareVersion",
                                            "labelDeviceCannotUpdateError", "buttonExit", "buttonAbort"}));
        EXPECT_EQ(Text("labelDeviceCannotUpdateError"),
                  TableText("labelDeviceCannotUpdateError", u"LABEL_UPDATE_NOT_NEEDED"));
        EXPECT_EQ(Focus(), "buttonExit");

        mDevice->SwitchToUpdateMode();
        c.attempt();
        Idle();
        EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultNone);
        ASSERT_EQ(mEngine->WaitForUpdate(60000), S_OK);
        EXPECT_TRUE(mDevice->ReceivedImage().empty());
    }
}

// Switched off during the steps for an image the device needs, the option
// changes nothing: the steps go on and NEXT sends the image.
TEST_F(MainControlTest, NoDowngradeChosenDuringTheStepsForANeededImageKeepsThem)
{
    Start("version=5.2", ZEK_UPDATER_SKIN_FOLDER, true);
    Click("buttonUpdateFirmware");
    mWindow->Distribute(LNotification::Create(u"NID_MENU_OPTIONS_ALLOW_DOWNGRADE"));
    Idle();
    EXPECT_FALSE(mApp->processor->GetAlwaysUpdate());
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateTransitioningToUpdateMode);
    ASSERT_TRUE(Shown("buttonManualDeviceReadyForUpdateButton"));
    mDevice->SwitchToUpdateMode();
    Click("buttonManualDeviceReadyForUpdateButton");
    FinishUpload();
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mDevice->ReceivedImage(), mImage);
}

// A dialog that cannot give the chosen file's name answers "(null)": the
// updater takes no file (not even one of that name in its working folder)
// and says so in the box of an unusable file, naming the option that can
// give the file.
TEST_F(MainControlTest, ADialogAnswerThatIsNoPathIsRefusedInABox)
{
    // A good image named "(null)" in the working folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::copy_file(mImagePath, mFolder.Path() / "(null)");
    std::filesystem::current_path(mFolder.Path());
    auto dialog = std::make_shared<Testing::AnsweredFileDialog>();
    dialog->answer = "(null)";
    Platform::SetFileDialogRunner(dialog);
    Start("mode=update");
    mWindow->Distribute(LNotification::Create(u"NID_MENU_FILE_SELECT"));
    Idle();
    std::filesystem::current_path(before);
    ASSERT_EQ(dialog->asked.size(), 1u);
    ASSERT_EQ(mApp->boxes.size(), 1u);
    EXPECT_EQ(mApp->boxes[0].caption, "Select Firmware File");
    EXPECT_EQ(mApp->boxes[0].text,
              "The file dialog could not give the chosen file's name (it cannot give a name that is not UTF-8 "
              "text), so no file was taken. Rename the file and choose it again, or name it with "
              "-ABSOLUTE_FIRMWARE_FILE_PATH= when you start the updater.");
    EXPECT_EQ(mApp->boxes[0].flags, 0x10u);
    // The file chosen before stays.
    WString path;
    ASSERT_EQ(mEngine->GetFirmwareFilePath(path), S_OK);
    EXPECT_EQ(Narrow(path), mImagePath.string());
    EXPECT_EQ(mEngine->GetFirmwareFileState(), Engine::FileStateFoundVersionKnown);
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

TEST_F(MainControlTest, AttachingTheTreeBringsTheWindowToTheFrontAndPausesOnlyForAShownWindow)
{
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "not shown yet");
        Reset();
        UseDevice("version=5.2");
        LoadSkin();
        StartProcessor();
        const auto start = std::chrono::steady_clock::now();
        OpenWindow(shown);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(mServices->topMostCalls, (std::vector<bool>{true, false}));
        // Only a lower bound: a pause always lasts at least its length.
        if (shown) {
            EXPECT_GE(elapsed, std::chrono::milliseconds(10));
        }
    }
}

TEST_F(MainControlTest, AGermanWindowTellsTheRemainingTimeInGerman)
{
    UseDevice("version=5.2");
    LoadSkin(ZEK_UPDATER_SKIN_FOLDER, 0x0407); // de_DE
    StartProcessor();
    OpenWindow();
    Idle();
    EXPECT_EQ(Text("buttonUpdateFirmware"), "FIRMWARE AKTUALISIEREN");
    const RCPtr<LProgressBar> bar(dynamic_cast<LProgressBar*>(Child("progressBar").Get()));
    ASSERT_TRUE(bar);
    bar->SetTimeRemaining(13);
    EXPECT_EQ(Narrow(bar->GetTimeLabel()->GetText()), "13 Sekunden verbleibend");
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
// A failed upload's screen keeps the text of its reason and adds, in the
// window's language, what failed and what the device's firmware is now: the
// facts that the line on standard error tells.
TEST_F(MainControlTest, AFailedUploadsScreenAddsWhatFailedAndWhatTheFirmwareIs)
{
    struct Case {
        const char* device;
        std::uint32_t locale;
        // What the screen adds below the failure's text (188 blocks).
        const char* adds;
    };
    const Case cases[] = {
        {"mode=update;fault=garble@3", 9,
         "What failed: block 4 of 188: the device's reply was garbled. The device confirmed 3 of 188 blocks: its "
         "firmware is incomplete."},
        {"mode=update;fault=timeout@3", 9,
         "What failed: block 4 of 188: the device did not reply within 2000 ms. The device confirmed 3 of 188 "
         "blocks: its firmware is incomplete."},
        {"mode=update;fault=vanish@3", 9,
         "What failed: block 4 of 188: the device disappeared. The device confirmed 3 of 188 blocks: its firmware "
         "is incomplete."},
        // Refused, the start took nothing.
        {"mode=update;fault=nak-start", 9,
         "What failed: the device refused to start the update. Nothing was written to the device: its firmware is "
         "untouched."},
        {"mode=update;fault=garble@3", 0x0407,
         "Was fehlgeschlagen ist: Block 4 von 188: Die Antwort des Geräts war verstümmelt. Das Gerät hat 3 von 188 "
         "Blöcken bestätigt: Seine Firmware ist unvollständig."},
        {"mode=update;fault=timeout@3", 0x0407,
         "Was fehlgeschlagen ist: Block 4 von 188: Das Gerät hat nicht innerhalb von 2000 ms geantwortet. Das Gerät "
         "hat 3 von 188 Blöcken bestätigt: Seine Firmware ist unvollständig."},
        {"mode=update;fault=nak-start", 0x0407,
         "Was fehlgeschlagen ist: Das Gerät hat den Start der Aktualisierung abgelehnt. Es wurde nichts auf das "
         "Gerät geschrieben: Seine Firmware ist unverändert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.locale == 9 ? " in English" : " in German"));
        Reset();
        UseDevice(c.device);
        LoadSkin(ZEK_UPDATER_SKIN_FOLDER, c.locale);
        StartProcessor();
        OpenWindow();
        Idle();
        Click("buttonUpdateFirmware");
        FinishUpload();
        ASSERT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
        EXPECT_TRUE(Shown("labelDeviceCannotUpdateError"));
        EXPECT_EQ(Text("labelDeviceCannotUpdateError"),
                  TableText("labelDeviceCannotUpdateError", u"LABEL_DEVICE_DEVICE_ACCESS_FAILURE") + "\n\n" + c.adds);
        EXPECT_EQ(TextColour("labelDeviceCannotUpdateError"), kFailureRed);
    }
}

// What the end of an upload that did not succeed says of the device's
// firmware, for each condition the device's confirmations leave it in, and
// what failed in each step: never to unplug a device that may still be
// finishing its update.
TEST_F(MainControlTest, TheEndOfAnUploadTellsEveryConditionOfTheFirmware)
{
    using Kind = Engine::UploadFault::Kind;
    using Step = Engine::UploadFault::Step;
    using Stage = Engine::UploadStage;
    struct Case {
        std::int32_t result;
        Stage stage;
        Engine::UploadProgress progress;
        Engine::UploadFault fault;
        std::uint32_t locale;
        const char* says;
    };
    const Case cases[] = {
        {Engine::UpdateResultFailed,
         Stage::Preparing,
         {0, 0},
         {Kind::ImageUnreadable},
         9,
         "What failed: the firmware file could not be read. Nothing was written to the device: its firmware is "
         "untouched."},
        {Engine::UpdateResultFailed,
         Stage::Preparing,
         {0, 0},
         {Kind::NoReply, Step::BootLoaderQuery, 0, 0, 10000},
         9,
         "What failed: the question to the device before the start: the device did not reply within 10000 ms. "
         "Nothing was written to the device: its firmware is untouched."},
        {Engine::UpdateResultFailed,
         Stage::Sending,
         {0, 0},
         {Kind::DeviceGone, Step::Start},
         9,
         "What failed: the start of the update: the device disappeared. The device was told to start the update and "
         "did not confirm it: its firmware may be incomplete."},
        {Engine::UpdateResultFailed,
         Stage::Sending,
         {10, 63},
         {Kind::ImageChanged},
         9,
         "What failed: the firmware file changed while it was sent. The device confirmed 10 of 63 blocks: its "
         "firmware is incomplete."},
        {Engine::UpdateResultFailed,
         Stage::Sending,
         {63, 63},
         {Kind::Unreachable, Step::BootLoaderQueryAfterLastBlock, 0, 0, 10000},
         9,
         "What failed: the question to the device after the last block: the device could not be reached. The "
         "device confirmed all 63 blocks but was not told to finish the update: its new firmware is not complete."},
        {Engine::UpdateResultFailed,
         Stage::Finishing,
         {63, 63},
         {Kind::NoReply, Step::Finish, 0, 0, 2000},
         9,
         "What failed: the end of the update: the device did not reply within 2000 ms. The device confirmed all 63 "
         "blocks and was told to finish the update, but did not confirm the finish: whether its new firmware is "
         "complete is not known. It may still be finishing: leave it connected for a minute before you unplug it."},
        {Engine::UpdateResultFailed,
         Stage::Finishing,
         {63, 63},
         {Kind::NoReply, Step::Finish, 0, 0, 2000},
         0x0407,
         "Was fehlgeschlagen ist: der Abschluss der Aktualisierung: Das Gerät hat nicht innerhalb von 2000 ms "
         "geantwortet. Das Gerät hat alle 63 Blöcke bestätigt und sollte die Aktualisierung abschließen, hat den "
         "Abschluss aber nicht bestätigt: Ob seine neue Firmware vollständig ist, ist nicht bekannt. Vielleicht "
         "schließt es noch ab: Lassen Sie es noch eine Minute angeschlossen, bevor Sie es trennen."},
        // ABORT: what failed is no news.
        {Engine::UpdateResultAborted,
         Stage::Sending,
         {599, 2500},
         {Kind::Aborted},
         9,
         "The device confirmed 599 of 2500 blocks: its firmware is incomplete. Update the device again before you "
         "use it: click \"TRY AGAIN\"."},
        {Engine::UpdateResultAborted,
         Stage::Sending,
         {599, 2500},
         {Kind::Aborted},
         0x0407,
         "Das Gerät hat 599 von 2500 Blöcken bestätigt: Seine Firmware ist unvollständig. Aktualisieren Sie das Gerät "
         "erneut, bevor Sie es verwenden: Klicken Sie auf „ERNEUT VERSUCHEN“."},
        {Engine::UpdateResultAborted,
         Stage::Preparing,
         {0, 0},
         {Kind::Aborted},
         9,
         "Nothing was written to the device: its firmware is untouched."},
        {Engine::UpdateResultSucceeded, Stage::Finishing, {63, 63}, {}, 9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Reset();
        UseDevice("mode=update");
        LoadSkin(ZEK_UPDATER_SKIN_FOLDER, c.locale);
        StartProcessor();
        OpenWindow();
        mEngine->SetOutcome(c.result, c.stage, c.progress, c.fault);
        EXPECT_EQ(Narrow(mControl->DescribeUploadOutcome(c.result != Engine::UpdateResultAborted)), c.says);
    }
}

// A device whose boot loader another program holds is said to be in use at
// every look for it, TRY AGAIN included, and is offered for an update once
// the other program has let go.
TEST_F(MainControlTest, ADeviceInUseIsToldSoAtTryAgainAndOfferedOnceItIsFree)
{
    const std::string node = (mFolder.Path() / "hidraw-node").string();
    const int holder = ::open(node.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    Start("mode=update;node=" + node);
    for (int look = 0; look < 2; ++look) {
        SCOPED_TRACE(look == 0 ? "at the start" : "at TRY AGAIN");
        if (look > 0) {
            Click("buttonReinitialize");
            Idle();
        }
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
        EXPECT_FALSE(Shown("buttonUpdateFirmware"));
        EXPECT_TRUE(Shown("buttonReinitialize"));
        EXPECT_NE(Text("labelDeviceCannotUpdateError").find("is in use by another program"), std::string::npos)
            << Text("labelDeviceCannotUpdateError");
        EXPECT_EQ(Focus(), "buttonReinitialize");
    }
    ::close(holder);
    Click("buttonReinitialize");
    Idle();
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    EXPECT_TRUE(Shown("buttonUpdateFirmware"));
    EXPECT_FALSE(Shown("labelDeviceCannotUpdateError"));
    EXPECT_EQ(Text("labelUpdateProcessInformation"),
              TableText("labelUpdateProcessInformation", u"LABEL_READY_FOR_UPDATE"));
    EXPECT_TRUE(mDevice->ReceivedImage().empty());
}

// A failed upload whose device then holds its boot loader's replies: TRY
// AGAIN's search waits for the device until the test lets it answer.
class SearchTest : public MainControlTest {
protected:
    void StartAfterAFailedUpload(std::uint32_t locale = 9)
    {
        mReleased.Take();
        UseDevice("mode=update;fault=garble@3;" + mReleased.Setting());
        LoadSkin(ZEK_UPDATER_SKIN_FOLDER, locale);
        StartProcessor();
        OpenWindow();
        Idle();
        Click("buttonUpdateFirmware");
        FinishUpload();
        ASSERT_TRUE(Shown("buttonReinitialize"));
        std::filesystem::remove(mFolder.Path() / "released");
    }

    const Testing::DeviceStep mReleased{"hold-until", mFolder.Path() / "released"};
    // A window that does not run while the device is awaited would wait
    // for good.
    const Testing::StepWatchdog mWatchdog{mReleased};
};

// While the device is looked for and its replies are awaited, the window
// runs: it says that it looks for the device (not the failure shown before)
// under the wait cursor, offers nothing meanwhile and refuses commands; then
// it shows what the search found.
TEST_F(SearchTest, WhileTheDeviceIsLookedForTheWindowRunsSaysSoAndRefusesCommands)
{
    for (const std::uint32_t locale : {9u, 0x0407u}) {
        SCOPED_TRACE(locale);
        Reset();
        StartAfterAFailedUpload(locale);
        struct Seen {
            std::string deviceText;
            std::vector<std::string> shown;
            int waitCursors = 0;
            bool fileSelectable = true;
            std::int32_t stateAfterCommands = -1;
        };
        std::optional<Seen> seen;
        int passes = 0;
        mApp->duringIdle = [&] {
            if (!mControl->IsShowingSearch() || ++passes != 2) {
                return;
            }
            seen = Seen{Shown("labelDeviceInformation") ? Text("labelDeviceInformation") : std::string(),
                        ShownOf(kResultChildren), mApp->waitCursorDepth, mControl->CanSelectFirmwareFile()};
            // Commands that come meanwhile do nothing: no second search, no
            // update.
            for (const char* button : {"buttonReinitialize", "buttonUpdateFirmware", "buttonScanForDevice"}) {
                Child(button)->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
            }
            seen->stateAfterCommands = mEngine->GetDeviceState();
            mReleased.Take();
        };
        Click("buttonReinitialize");
        mApp->duringIdle = nullptr;
        ASSERT_TRUE(seen) << "the window ran no idle pass while it looked for the device";
        EXPECT_EQ(seen->deviceText, TableText("labelDeviceInformation", u"LABEL_SCANNING_FOR_DEVICE"));
        EXPECT_EQ(seen->shown, (std::vector<std::string>{"buttonExit"}));
        EXPECT_GE(seen->waitCursors, 1);
        EXPECT_FALSE(seen->fileSelectable);
        EXPECT_EQ(seen->stateAfterCommands, Engine::DeviceStateScanning);

        Idle();
        EXPECT_FALSE(mControl->IsWaitingForDevice());
        EXPECT_EQ(mApp->waitCursorDepth, 0);
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
        EXPECT_TRUE(Shown("buttonUpdateFirmware"));
        EXPECT_FALSE(Shown("labelDeviceCannotUpdateError"));
        EXPECT_EQ(Text("labelUpdateProcessInformation"),
                  TableText("labelUpdateProcessInformation", u"LABEL_READY_FOR_UPDATE"));
        EXPECT_EQ(mDevice->GetCounters().starts, 1u) << "only the upload that failed";
    }
}

// The program asked to end while the device is looked for: the search ends
// at once, though the device never answers, and changes nothing.
TEST_F(SearchTest, AnExitDuringTheSearchEndsItAndChangesNothing)
{
    StartAfterAFailedUpload();
    bool requested = false;
    mApp->duringIdle = [&] {
        if (mControl->IsShowingSearch() && !requested) {
            requested = true;
            mControl->RequestExit();
        }
    };
    Click("buttonReinitialize");
    mApp->duringIdle = nullptr;
    EXPECT_TRUE(requested);
    EXPECT_TRUE(mApp->IsExiting());
    EXPECT_FALSE(mControl->IsWaitingForDevice());
    EXPECT_EQ(mApp->waitCursorDepth, 0);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultNone);
    EXPECT_EQ(mDevice->GetCounters().starts, 1u);
}

// ABORT while NEXT's look for the device in its update mode waits for it:
// once the look is over, the steps into update mode end as ABORT ends them
// otherwise, and nothing is sent although the device was found there.
TEST_F(SearchTest, AbortWhileNextLooksForTheDeviceEndsTheStepsOnceTheLookIsOver)
{
    mReleased.Take();
    Start("version=5.2;" + mReleased.Setting());
    Click("buttonUpdateFirmware");
    ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateTransitioningToUpdateMode);
    // The person switches the device; its boot loader holds its replies.
    std::filesystem::remove(mFolder.Path() / "released");
    mDevice->SwitchToUpdateMode();
    bool aborted = false;
    mApp->duringIdle = [&] {
        if (mControl->IsWaitingForDevice() && !aborted) {
            aborted = true;
            Click("buttonAbort");
            mReleased.Take();
        }
    };
    Click("buttonManualDeviceReadyForUpdateButton");
    mApp->duringIdle = nullptr;
    EXPECT_TRUE(aborted);
    Idle();
    EXPECT_FALSE(mControl->IsUpdateModeRequested());
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultNone);
    ASSERT_EQ(mEngine->WaitForUpdate(60000), S_OK);
    EXPECT_EQ(mDevice->GetCounters().starts, 0u);
    EXPECT_TRUE(Shown("buttonUpdateFirmware"));
}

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
