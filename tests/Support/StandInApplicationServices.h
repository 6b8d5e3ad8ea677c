// Application services for tests that run without an application object:
// installed while the object lives (the services installed before come back
// at its end). It answers as no application would (no factory, windows, hot
// keys or clipboard, a clock at 0, the pointer unknown), except for what the
// test sets: the default font and the clock.
#pragma once

#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/System/ClipBoard.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"

#include <cstdint>
#include <optional>

namespace ZEK::Testing {

class StandInApplicationServices : public IApplicationServices {
public:
    struct Font {
        WString family;
        float size = 0.0f;
        std::int32_t style = 0;
    };

    StandInApplicationServices() : mPrevious(RendererServices::GetProvider()) { ApplicationServices::Install(this); }
    StandInApplicationServices(const StandInApplicationServices&) = delete;
    StandInApplicationServices& operator=(const StandInApplicationServices&) = delete;
    ~StandInApplicationServices() { RendererServices::SetProvider(mPrevious); }

    // The default font; E_FAIL while unset.
    std::optional<Font> defaultFont;
    // The application clock in milliseconds; seconds are its thousandths.
    std::uint32_t now = 0;

    ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer() const override { return nullptr; }
    std::uint32_t GetTime() const override { return now; }

    const ConstRCPtr<LControlFactory>& GetControlFactory() const override { return mFactory; }
    // The description a control factory loaded last, as without services.
    ConstRCPtr<LApplicationDescriptor> GetApplicationDescriptor() const override
    {
        return ApplicationServices::GetLoadedApplicationDescriptor();
    }
    ZEKRESULT GetDefaultFont(WString& family, float& size, std::int32_t& style) const override
    {
        if (!defaultFont) {
            return E_FAIL;
        }
        family = defaultFont->family;
        size = defaultFont->size;
        style = defaultFont->style;
        return S_OK;
    }
    const ConstRCPtr<LStringTable>& GetFrameworkStringTable() const override { return mStrings; }
    const ConstRCPtr<LGlobalHotKeyManager>& GetHotKeyManager() const override { return mHotKeys; }
    const ConstRCPtr<LClipboard>& GetClipboard() const override { return mClipboard; }

    std::uint32_t GetRootWindowCount() const override { return 0; }
    ConstRCPtr<LRootWindow> GetRootWindowAt(std::uint32_t) const override { return nullptr; }
    ConstRCPtr<LRootWindow> GetActiveRootWindow() const override { return nullptr; }
    ZEKRESULT OnMonitorChanged(const ConstRCPtr<LRootWindow>&, const RectLong&, const RectLong&) override
    {
        return S_OK;
    }
    void OnToolTipShown(const ConstRCPtr<LRootWindow>&, const ConstRCPtr<LControl>&, const RectLong&) override {}
    void OnToolTipHidden(const ConstRCPtr<LRootWindow>&, const ConstRCPtr<LControl>&) override {}

    std::uint32_t GetTimeInMilliseconds() const override { return now; }
    double GetTimeInSeconds() override { return now / 1000.0; }

    ZEKRESULT GetKeyState(std::uint8_t, bool& down, bool& toggled) const override
    {
        down = false;
        toggled = false;
        return E_FAIL;
    }
    std::uint32_t GetMouseButtonState() const override { return 0; }
    ZEKRESULT GetPointerScreenPosition(PointLong&) const override { return E_FAIL; }
    ZEKRESULT SetCursorPos(std::int32_t, std::int32_t) override { return E_FAIL; }
    std::uintptr_t GetApplicationCursor(const WString&) const override { return 0; }

    ZEKRESULT ShowStatusText(const WString&, bool) override { return E_FAIL; }
    ZEKRESULT RestoreStatusText(bool) override { return E_FAIL; }
    std::int32_t ShowMessageBox(const WString&, const WString&, std::uint32_t) override { return 0; }
    bool IsExiting() const override { return false; }

private:
    IRendererServices* mPrevious;
    ConstRCPtr<LControlFactory> mFactory;
    ConstRCPtr<LStringTable> mStrings;
    ConstRCPtr<LGlobalHotKeyManager> mHotKeys;
    ConstRCPtr<LClipboard> mClipboard;
};

} // namespace ZEK::Testing
