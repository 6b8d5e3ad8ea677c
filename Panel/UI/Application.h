// The updater's application class: it names the skin's main control and the
// settings files, adds the main control's class to the framework's
// registrations, makes the update processor before any window exists (the
// processor may end the run without one), lets the main control refuse the
// exit request while the firmware is written, ends the run when a signal
// asks it to, and serves the main control's wait cursor and status text.
// Its windows carry the class of the program's desktop entry and its icon.
#pragma once

#include "Panel/Engine/UpdateProcessor.h"
#include "Panel/UI/UpdaterHost.h"
#include "ZEKFramework/Application/ApplicationBase.h"
#include "ZEKFramework/Application/WaitCursor.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class LApplication : public ZEK::LApplicationBase<LApplication>, public IUpdaterHost {
public:
    // The processor is made by RunApplicationStartup.
    LApplication(const ZEK::ConstRCPtr<ZEK::LControlFactory>& controlFactory,
                 const ZEK::ConstRCPtr<ZEK::LStringTable>& frameworkStrings, const std::string& commandLine);
    // Releases the processor (its engine's worker ends with it), then the base.
    ~LApplication() override;

    // The updater's two drop cursors, no cursor for the shapes it does not
    // use, then the base's mapping. Ids are recognised by the shared id
    // constants themselves, not by an equal text.
    ZEK::IWindowOSServices::CursorHandle GetCursor(const ZEK::WString& id) const override;
    // The first root window's "statusBar" child when it is a status bar.
    ZEK::ConstRCPtr<ZEK::LStatusBar> GetStatusBar() const override;
    // Registers the updater's own control classes (the main control's)
    // with a factory the framework's start-up registered its classes with; a
    // name registered earlier keeps its first class.
    static void RegisterControlClasses(ZEK::LControlFactory& factory);
    // The framework's start-up, the main control's class registered, then
    // the processor made and initialised with the command line: its negative
    // result (kEndWithoutWindow: the run is over) is returned as it is. On
    // the way to the window downgrades are allowed.
    ZEKRESULT RunApplicationStartup() override;
    // Loads the faces of the font a first start shows (the first skin's,
    // else the description's default font) in regular and bold on a thread
    // of their own, so that the first frame's texts find them loaded. False
    // when the description names no such font.
    static bool StartLoadingFonts(const ZEK::LControlFactory& factory);
    // The main control's answer; true without one.
    bool CanExit() override;
    // An upload still running (and the rescan after it) is let end first:
    // the device must not be left half written, and the engine's worker
    // still reaches what the shutdown releases.
    ZEKRESULT Shutdown() override;
    // Another start handed its command line over: the main window comes to
    // the front; the text itself is not used.
    ZEKRESULT OnCommandLine(const ZEK::WString& commandLine) override;
    // Any thread (a signal asked the program to end): the exit request is
    // made as the window's close box makes it, on the UI thread, as soon as
    // the program may exit (once an upload has ended).
    void RequestExitOnSignal();
    // Makes the exit request RequestExitOnSignal asked for once CanExit
    // allows it, then the framework's idle pass.
    bool OnIdle(bool firstPass) override;

    // The main control's host.
    ZEK::ConstRCPtr<LUpdateProcessor> GetUpdateProcessor() const override { return mUpdateProcessor; }
    void BeginWaitCursor(const ZEK::WString& statusText) override;
    void EndWaitCursor() override;
    void SetStatusText(const ZEK::WString& text, bool now) override;

protected:
    // The display server's window layer; the top-level windows carry the
    // desktop entry's id as their class and the program's icon (the
    // resource "GDIPLUS" "APPLICATION_ICON_PNG", when the program has it).
    std::unique_ptr<ZEK::Platform::Window::Backend> CreateWindowBackend() override;

private:
    ZEK::ConstRCPtr<LUpdateProcessor> mUpdateProcessor;
    std::vector<std::unique_ptr<ZEK::WaitCursor>> mWaitCursors;
    std::atomic<bool> mExitOnSignal{false};
};
