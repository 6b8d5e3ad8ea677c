// The updater window's logic: the skin's main control ("Brannix.MainControl").
// It draws nothing of its own. It binds its named children (buttons, labels,
// the progress bar), turns the update engine's notifications into label
// texts from the labels' own string tables and into shown and hidden
// children (MainControlDisplay.cpp), and carries out the user's commands:
// update, device ready, abort, reinitialise, scan, choose a firmware file,
// web link, exit (MainControlCommands.cpp).
//
// The engine is reached through the application's update processor, which
// the control takes from the application (IUpdaterHost). Everything runs on
// the user-interface thread: the engine's worker posts its notifications to
// the default notification centre, which delivers them here during idle
// processing.
#pragma once

#include "Panel/Engine/UpdateProcessor.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/ProgressBar.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/System/FileDialog.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <functional>

class IUpdaterHost;

namespace ZEK {

class LMainControl : public LControl {
public:
    using MainControlHandler = LNotificationHandler<LMainControl>;

    // The skin class the application registers the control under.
    static constexpr const WChar* kClassName = u"Brannix.MainControl";
    // Posted by the engine's rescan notice (from whatever thread scans) and
    // handled here on the user-interface thread.
    static constexpr const WChar* kRescanNoticeId = u"NID_DEVICE_RESCAN_NOTICE";
    // Posted by Initialize, so that the window is up (on the screen once the
    // program's loop runs) when it says that the firmware file the command
    // line named cannot be used.
    static constexpr const WChar* kStartFileNoticeId = u"NID_START_FIRMWARE_FILE_NOTICE";
    // The status text of the wait after a successful upload.
    static constexpr const WChar* kWaitingForResetText = u"Waiting for Device Reset To Complete...";
    // The wait for a device that enters update mode on its own: attempts and
    // the time between them.
    static constexpr std::int32_t kUpdateModeWaitMilliseconds = 10000;
    static constexpr std::int32_t kUpdateModeAttemptMilliseconds = 500;
    // Between two background scans while no device is found and the skin
    // has no scan button.
    static constexpr double kBackgroundScanSeconds = 2.0;
    // The looks of the cannot-update label: the failure look first (the only
    // one of a skin that gives the label one), then the look of a notice that
    // reports no failure ("up to date").
    static constexpr std::uint32_t kFailureLook = 0;
    static constexpr std::uint32_t kNoticeLook = 1;

    LMainControl(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LMainControl() override;

    // This control's handlers first (every one ends the notification);
    // nothing before the control is created.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    // Brings the window to the front and registers the menu commands on the
    // root window. Throws "No Root Window!" without a root window.
    ZEKRESULT ProcessRootWindowAquired() override;
    // The allow-downgrade item is checked while the processor's always-update
    // flag is set; the select-file item is enabled while a firmware file may
    // be chosen (CanSelectFirmwareFile); every item is answered (0).
    ZEKRESULT UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>& menu, std::uint32_t index,
                             const WString& notificationId, MenuItemState& state) override;
    // Coming into the window (its first focus, or back to it with no control
    // to return to): the default focus, not the first control in tab order.
    ZEKRESULT RequestFocus(bool forward) override;
    // Animates a progress bar used as the transition control while the
    // device enters update mode on its own, and runs the background scan.
    void OnIdle() override;
    // Binds the children (a missing required one throws "Null Pointer"
    // naming it), registers for the engine's notifications and the clicks,
    // writes the version label, takes the update processor and shows the
    // start-up state.
    ZEKRESULT Initialize() override;

    // False exactly while an upload is being written (device state 9).
    bool CanExit();
    // Whether the firmware file may be changed now: not while an upload
    // runs (device state 9 or the update result running), not while a
    // command waits for the device and not once the application is exiting.
    bool CanSelectFirmwareFile();

    // The application's update processor and its engine (null when none).
    const ConstRCPtr<LUpdateProcessor>& GetProcessor() const { return mProcessor; }
    RCPtr<LUpdateEngineInterface> GetEngine() const;

    // Display (MainControlDisplay.cpp). UpdateControls shows the state, then
    // places the focus (PlaceFocus).
    void UpdateControls(std::int32_t updateResult, std::int32_t deviceState, std::int32_t fileState);
    void UpdateDeviceStateLabel(std::int32_t deviceState);
    void UpdateFirmwareFileLabel(std::int32_t fileState);
    void UpdateCannotUpdateLabel(bool updateAllowed);
    // Writes the selected device's access problem (the engine's
    // DeviceAccessProblem) in the cannot-update label, from the label's
    // string table with the node or port and the wait; false when it has
    // none.
    bool ShowAccessProblem();
    void UpdateUpdateProcessLabel(std::int32_t updateResult, std::int32_t deviceState);
    void UpdateDeviceVersionLabel();
    void UpdateFileVersionLabel();
    bool IsUpdateAllowed();
    bool CanStartUpdate(std::int32_t deviceState, std::int32_t fileState);
    bool ShouldShowDeviceVersion();
    bool ShouldShowCannotUpdateError(std::int32_t deviceState, std::int32_t fileState);
    bool ShouldShowReinitialize(std::int32_t deviceState, std::int32_t updateResult, std::int32_t fileState);
    // The button Enter is meant for in the state shown: the first shown and
    // enabled of NEXT, UPDATE FIRMWARE, the rescan after an update, SCAN FOR
    // DEVICE, TRY AGAIN, SELECT FIRMWARE FILE, the web link and EXIT. Never
    // ABORT, which throws work away: none while an upload runs.
    RCPtr<LButton> GetMainButton() const;
    // Where the focus goes unless the person put it elsewhere: the main
    // button; without one the first control in tab order that takes the
    // focus, ABORT excepted (the menu bar in the updater's skin).
    RCPtr<LControl> GetDefaultFocus();

    // Commands (MainControlCommands.cpp).
    // UPDATE FIRMWARE: the steps into update mode, or the upload at once with
    // the device in it. Nothing unless the window offers the update (a
    // usable file that IsUpdateAllowed lets through).
    void StartFirmwareUpdate();
    ZEKRESULT WaitForDeviceToEnterUpdateMode();
    ZEKRESULT RescanWithWaitCursor();
    // The firmware file dialog; a chosen file that cannot be used is
    // reported (ReportUnusableFirmwareFile). An open menu is off the screen
    // before the dialog, or a box about it, shows.
    ZEKRESULT SelectFirmwareFile();
    // Says in an error box, and in one line on standard error, that the file
    // dialog could not give the chosen file's name (zenity answers "(null)"
    // for a name that is not UTF-8 text), so no file was taken, and that
    // "-ABSOLUTE_FIRMWARE_FILE_PATH=" can name it.
    void ReportUnnamedFirmwareFile();
    // Says in an error box, and in one line on standard error, that the
    // firmware file at path cannot be used and why, in the window's language,
    // and that no usable firmware file is selected now (the engine was given
    // the file, which replaced the one chosen before). The window shows the
    // engine's state, painted, before the box. Nothing when the file can be
    // used.
    void ReportUnusableFirmwareFile(const WString& path);
    // What makes a firmware file unusable, as the engine words it
    // (GetFirmwareImageProblem), in the window's language: the application
    // string of that kind of problem, else the engine's own words.
    static WString DescribeFirmwareFileProblem(const WString& problem);
    // Options > Allow Downgrade. Switched off during the steps into update
    // mode for an image the device does not need, it ends them as ABORT
    // does.
    ZEKRESULT ToggleAllowDowngrade();
    void RequestExit();
    static WString GetApplicationString(const WChar* id);

    bool IsUpdateStarted() const { return mUpdateStarted; }
    bool IsUpdateModeRequested() const { return mUpdateModeRequested; }
    const ConstRCPtr<LFileDialog>& GetFileDialog() const { return mFileDialog; }
    // True while a command waits for the device with the window's events
    // running (the wait for update mode, or a search for the device whose
    // probes wait for its replies); commands that arrive meanwhile are
    // ignored, but ABORT, which ends the wait for update mode (during a
    // search, once the search is over).
    bool IsWaitingForDevice() const { return mWaitingForDevice || mSearching; }
    // Whether the window is showing that it looks for the device: a scan
    // whose probes wait for the device, with the window going on meanwhile.
    bool IsShowingSearch() const { return mSearching && mSearchShown && mSearchIsScan; }

    // What the last upload that did not succeed came to, for the screen
    // that shows its end, in the window's language: what failed
    // (withWhatFailed), then what the device's firmware is; empty when no
    // upload ended without success. From the engine's GetUploadOutcome, the
    // facts the line on standard error tells.
    WString DescribeUploadOutcome(bool withWhatFailed);

private:
    ZEKRESULT OnDeviceStateChangeNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                              const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnFirmwareFileStateChangeNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                    const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnFoundDeviceListChangeNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                  const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnFirmwareUpdateProgressNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                   const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnFirmwareUpdateCompletedNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                    const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnRescanNoticeNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                         const ConstRCPtr<LNotification>& notificationRCPtr);
    // A firmware file named on the command line ("-ABSOLUTE_FIRMWARE_FILE_PATH="
    // or "-FIRMWARE_IMAGE_NAME=") that the engine holds as unusable is
    // reported over the window.
    ZEKRESULT OnStartFileNoticeNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                            const ConstRCPtr<LNotification>& notificationRCPtr);

    ZEKRESULT OnExitClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                          const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnUpdateFirmwareClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnReinitializeClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnScanForDeviceClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnDeviceReadyClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                 const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnRescanAfterUpdateClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                       const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnSelectFirmwareFileClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnAbortClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                           const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnWebLinkClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnMenuFileSelect(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                               const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnMenuAllowDowngrade(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr);
    // A command chosen in a menu of the bar leaves the focus where one
    // chosen by the keys does, on the title of its menu, also when the
    // pointer chose it: the control that had the focus before may go with
    // the command (NEXT, when a downgrade is allowed no more), and the focus
    // must then not pass on to EXIT or ABORT. Nothing for a notification
    // that no menu sent, or in a window without a focus.
    void FocusMenuTitleOf(const ConstRCPtr<LNotification>& notification);

    // The texts and the shown children of UpdateControls.
    void ShowState(std::int32_t updateResult, std::int32_t deviceState, std::int32_t fileState);
    // After a refresh the focus goes to the default focus when the refresh
    // took it from focusBefore (hidden or disabled: the control base hands
    // it to the next control in tab order, which may be ABORT or the menu
    // bar), or when the state shown has another main button than before. A
    // menu the person has open keeps it, so does a menu title that held it
    // while there was a main button (the person put it there), and a window
    // without the keyboard focus is left alone (it comes back through
    // RequestFocus).
    void PlaceFocus(const ConstRCPtr<LControl>& focusBefore);
    // Refreshes the display from the engine's present update result, device
    // state and file state.
    void RefreshFromEngine();
    // A firmware file found unusable on the disk (gone, emptied, ...) as an
    // upload ends or at TRY AGAIN is handed to the engine again, which then
    // holds it as missing or invalid.
    void RecheckFirmwareFile();
    // Sets the bar to 0, starts its estimate and has the engine start the
    // upload (its result is left to the engine's notifications). Nothing once
    // the application is exiting.
    void BeginUpload();
    // ABORT while the device is awaited in its update mode: the wait ends and
    // the engine, and the display with it, go back to normal mode, the state
    // the wait began from.
    void EndUpdateModeWait();
    // True once the application accepted an exit request (its window is
    // being destroyed): no command starts anything any more. Queued work that
    // a wait cursor, a rescan or a dialog runs may accept one mid-command.
    static bool IsApplicationExiting();
    // Commands are ignored while one waits for the device and once the
    // application is exiting.
    bool IsCommandRefused() const { return IsWaitingForDevice() || IsApplicationExiting(); }
    // Looks for the device with search (the engine's scan, or its rescan of
    // the selected device), the window going on while the probes wait for
    // the device (RunSearchTurn): commands are refused meanwhile, and a
    // scan that waits shows that the device is looked for (the engine's
    // state "scanning") under the wait cursor. ABORT meanwhile ends the steps
    // into update mode once the search is over (E_ABORT then). E_FAIL during
    // another search; E_ABORT when the program is about to end. A scan that
    // showed itself leaves the display showing its outcome.
    ZEKRESULT SearchForDevice(bool scan, const std::function<ZEKRESULT(LUpdateEngineInterface&)>& search);
    // The engine's wait turn on this thread: during a search, the window's
    // events, idle passes and painting for about milliseconds; elsewhere a
    // plain pause. False once the program is exiting: the search ends.
    bool RunSearchTurn(std::uint32_t milliseconds);
    // The facts of DescribeUploadOutcome after text, a blank line between.
    WString WithUploadOutcome(const WString& text, bool withWhatFailed);
    // Sets label to its string table's text of id (empty when it lacks it).
    static void SetLabelFromTable(const RCPtr<LLabel>& label, const WChar* id);
    static bool TableHasText(const RCPtr<LControl>& control, const WChar* id);
    static void SetVisibleIf(const RCPtr<LControl>& control, bool visible);
    // Repaints the root window at once.
    void RedrawNow();
    // Lets the window handle its events and paint for about milliseconds
    // (idle passes and sleeps when no window layer is open). False when the
    // window layer was asked to quit.
    bool RunWindowFor(std::int32_t milliseconds);
    void ScanForDeviceInBackground();
    void BeginWaitCursor(const WString& statusText);
    void EndWaitCursor();
    IUpdaterHost* GetHost() const;

    RCPtr<MainControlHandler> mMainHandler;
    RCPtr<LButton> mUpdateButton;
    RCPtr<LButton> mScanButton;
    RCPtr<LButton> mExitButton;
    RCPtr<LButton> mReinitializeButton;
    RCPtr<LButton> mReadyButton;
    RCPtr<LButton> mRescanButton;
    RCPtr<LButton> mSelectFileButton;
    RCPtr<LButton> mAbortButton;
    RCPtr<LButton> mWebLinkButton;
    RCPtr<LLabel> mDeviceLabel;
    RCPtr<LLabel> mFileLabel;
    RCPtr<LLabel> mProcessLabel;
    RCPtr<LLabel> mFileVersionLabel;
    RCPtr<LLabel> mDeviceVersionLabel;
    RCPtr<LLabel> mCannotUpdateLabel;
    RCPtr<LControl> mTransitionControl;
    RCPtr<LControl> mNotFoundControl;
    RCPtr<LProgressBar> mProgressBar;
    ConstRCPtr<LUpdateProcessor> mProcessor;
    ConstRCPtr<LFileDialog> mFileDialog;
    std::int32_t mInitialDeviceState = 0;
    bool mNoScanButton = false;
    bool mUpdateStarted = false;
    bool mUpdateModeRequested = false;
    WString mTransitioningText;
    // Idle requests taken for the transition control's animation, and the
    // background scan's request with its next due time (application clock).
    std::int32_t mTransitionIdleRequests = 0;
    bool mBackgroundScanIdle = false;
    double mBackgroundScanDue = 0.0;
    bool mWaitingForDevice = false;
    // A search for the device runs (SearchForDevice): whether it is a scan,
    // whether it has shown itself (its first wait), and whether ABORT came
    // meanwhile.
    bool mSearching = false;
    bool mSearchIsScan = false;
    bool mSearchShown = false;
    bool mAbortDuringSearch = false;
    // The engine's notice that a scan found nothing again: the device label
    // says so while no device is found.
    bool mNoDeviceFoundOnRescan = false;
    bool mRescanHookInstalled = false;
    bool mWaitTurnInstalled = false;
    // The main button of the state shown last.
    RCPtr<LButton> mMainButton;
};

} // namespace ZEK
