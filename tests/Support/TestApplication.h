// An application object for headless tests: its clock, the key state, which
// root windows are active, the pointer in each, their renderers and the system
// pointer are whatever the test sets. Only one application object may exist at
// a time; make it per test.
#pragma once

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ZEK::Testing {

class TestApplication : public LFrameworkApp {
public:
    explicit TestApplication(const ConstRCPtr<LControlFactory>& controlFactory = nullptr,
                             const std::string& commandLine = std::string())
        : LFrameworkApp(controlFactory, nullptr, commandLine)
    {
    }

    struct KeyState {
        bool down = false;
        bool toggled = false;
    };

    std::uint32_t GetTimeInMilliseconds() const override { return now; }
    // The handle cursors gives the id's text (UTF-8); 0 for the others.
    IWindowOSServices::CursorHandle GetApplicationCursor(const WString& id) const override
    {
        const auto found = cursors.find(AString(id).GetString());
        return found != cursors.end() ? found->second : 0;
    }
    // Keys not in keyStates are up.
    ZEKRESULT GetKeyState(std::uint8_t virtualKey, bool& down, bool& toggled) const override
    {
        const auto found = keyStates.find(virtualKey);
        const KeyState state = found != keyStates.end() ? found->second : KeyState();
        down = state.down;
        toggled = state.toggled;
        return S_OK;
    }

    // Message boxes are not shown: their captions and texts are kept.
    std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t) override
    {
        messageBoxes.push_back(AString(caption).GetString() + std::string(": ") + AString(text).GetString());
        return 1;
    }

    // The application clock in milliseconds.
    std::uint32_t now = 0;
    // "caption: text" of each message box asked for.
    std::vector<std::string> messageBoxes;
    std::map<std::uint8_t, KeyState> keyStates;
    std::map<std::string, IWindowOSServices::CursorHandle> cursors;
    // The root windows whose system window counts as active.
    std::set<const LRootWindow*> active;
    // The pointer in each root window's client area; (0, 0) when not listed.
    std::map<const LRootWindow*, PointLong> pointers;
    // The renderer of each root window; null when not listed.
    std::map<const LRootWindow*, ConstRCPtr<LMeasurementRenderer>> renderers;
    // The system pointer; unknown (E_FAIL) when systemPointerKnown is false.
    bool systemPointerKnown = true;
    PointLong systemPointer;

protected:
    bool IsRootWindowActive(const LRootWindow& rootWindow) const override { return active.contains(&rootWindow); }
    PointLong GetRootWindowPointerPosition(const LRootWindow& rootWindow) const override
    {
        const auto found = pointers.find(&rootWindow);
        return found != pointers.end() ? found->second : PointLong();
    }
    ConstRCPtr<LMeasurementRenderer> GetRootWindowRenderer(const LRootWindow& rootWindow) const override
    {
        const auto found = renderers.find(&rootWindow);
        return found != renderers.end() ? found->second : nullptr;
    }
    ZEKRESULT GetSystemPointerPosition(PointLong& point) const override
    {
        if (!systemPointerKnown) {
            return E_FAIL;
        }
        point = systemPointer;
        return S_OK;
    }
};

} // namespace ZEK::Testing
