// A headless window whose controls come from a small skin through the
// control factory, as the program builds them: a test application with a
// clock the test sets, fake window services that count immediate repaints,
// and the root control "main" (class "Test.Window"). The description holds
// "T.grey", a solid grey look, for the controls' look lists; Control() writes
// one control entry, SkinText.h the other pieces.
#pragma once

#include "SkinText.h"
#include "Support/FakeWindowServices.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ZEK::Testing {

// Counts immediate repaints and runs onRedraw at each.
class RedrawCountingServices : public FakeWindowServices {
public:
    ZEKRESULT Redraw() override
    {
        ++redraws;
        if (onRedraw) {
            onRedraw();
        }
        return S_OK;
    }
    int redraws = 0;
    std::function<void()> onRedraw;
};

// One string-table entry with an English text.
inline std::string Entry(const std::string& id, const std::string& text)
{
    return R"({"id": ")" + id + R"(", "strings": [{"lcid": 9, "text": ")" + text + R"("}]})";
}

// A control entry at x, y of width x height with tab stop 0 (focusable by its
// layout); strings: comma-separated Entry() texts, params: comma-separated
// SkinText::Param() texts, either empty for none.
inline std::string Control(const std::string& name, const std::string& className, const std::string& skin, int x, int y,
                           int width, int height, const std::string& strings = "", const std::string& params = "")
{
    std::string extra = strings.empty() ? "" : R"(, "stringTable": [)" + strings + "]";
    if (!params.empty()) {
        extra += SkinText::CreateParams(params);
    }
    return SkinText::Fixed(name, className, x, y, width, height, 0, skin, extra);
}

class SkinnedWindow : public ::testing::Test {
protected:
    // classes: the description's "controls" entries after "Test.Window"'s
    // (comma-separated, each ending without a comma); windowChildren: the
    // children of "main"; roots: further top-level controls of the skin.
    void Build(const std::string& classes, const std::string& windowChildren, const std::string& roots = "")
    {
        const std::string description =
            R"({"name": "ControlsTest", "locales": [9],
            "colorizers": [{"name": "T.grey", "color": "#808080FF", "type": "solid"}],
            "parts": [{"name": "T.grey", "width": 1, "height": 1, "resize": "stretch", "colorizer": "T.grey"}],
            "looks": [{"name": "T.grey", "clientPart": {"name": "T.grey", "offsetLeft": 0, "offsetTop": 0,
                       "offsetRight": 0, "offsetBottom": 0}}],
            "controls": [{"class": "Test.Window", "skin": "Std", "lookList": ["T.grey"], "subControls": [)" +
            windowChildren + "]}, " + classes + R"(],
            "skins": [{"name": "Skin1", "subControls": [)" +
            Control("main", "Test.Window", "Std", 0, 0, 400, 300) + (roots.empty() ? "" : ", " + roots) + "]}]}";
        Open(u"ControlsTest", description);
    }

    // Loads description as the application appName and creates its "main"
    // in a 400 x 300 window; BeforeMain runs once the window is added.
    void Open(const char16_t* appName, const std::string& description)
    {
        mFolder.Write("Application.dsc", description);
        mFactory = new LControlFactory(WString(appName));
        ASSERT_GE(mFactory->LoadApplication(mFolder.Folder(), 9), 0);
        ASSERT_EQ(mFactory->RegisterControlClass(WString(u"Test.Window"), &LControl::Create<LControl>), S_OK);
        ASSERT_EQ(RegisterControlsLibrary(*mFactory), S_OK);
        mApp = new TestApplication(mFactory);
        mApp->now = 100000;
        mServices = new RedrawCountingServices();
        mServices->clientSize = PointT<std::int32_t>(400, 300);
        mWindow = ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(mServices.Get())));
        mApp->AddRootWindow(mWindow);
        BeforeMain();
        ASSERT_EQ(mWindow->CreateRootControl(WString(u"main")), S_OK);
        ASSERT_TRUE(mWindow->GetRootControl());
    }
    virtual void BeforeMain() {}

    void TearDown() override
    {
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        if (mWindow) {
            mApp->RemoveRootWindow(mWindow);
            mWindow->ReleaseCircularReferences();
        }
        mWindow = nullptr;
        mServices = nullptr;
        mApp = nullptr;
        mFactory = nullptr;
    }

    // Input as the window reports it (window coordinates): the pointer moved
    // to p, the left button going down or up at p, and a whole click of
    // button (1 the left one), with doubleClick the second of a double click.
    void PointerTo(const PointLong& p, std::uint32_t modifiers = 0)
    {
        mServices->pointer = PointT<std::int32_t>(p.x, p.y);
        mWindow->OnPointerMove(p, modifiers, 0);
    }
    void LeftButton(bool down, const PointLong& p, std::uint32_t modifiers = 0)
    {
        mServices->buttons = down ? (mServices->buttons | 1u) : (mServices->buttons & ~1u);
        mWindow->OnMouseButton(down ? LRootWindow::kButtonPress : LRootWindow::kButtonRelease, 1, modifiers, p, 0);
    }
    void Click(const PointLong& p, std::uint32_t modifiers = 0, bool doubleClick = false, std::int32_t button = 1)
    {
        PointerTo(p, modifiers);
        mServices->buttons |= static_cast<std::uint32_t>(button);
        mWindow->OnMouseButton(doubleClick ? LRootWindow::kButtonDoubleClick : LRootWindow::kButtonPress, button,
                               modifiers, p, 0);
        mServices->buttons &= ~static_cast<std::uint32_t>(button);
        mWindow->OnMouseButton(LRootWindow::kButtonRelease, button, modifiers, p, 0);
    }

    // The child name of "main" as T; null when absent or of another class.
    template <class T>
    RCPtr<T> Find(const char* name) const
    {
        const RCPtr<LControl> control = ConstCastRawPointer(mWindow->GetRootControl())->GetChild(WString(name));
        return RCPtr<T>(dynamic_cast<T*>(control.Get()));
    }

    // The text of what creating the top-level control name throws.
    std::string CreationError(const char* name)
    {
        const RCPtr<LRootWindow> window =
            ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(new FakeWindowServices())));
        std::string text = "(nothing thrown)";
        try {
            window->CreateRootControl(WString(name));
        } catch (const std::exception& error) {
            text = error.what();
        }
        window->ReleaseCircularReferences();
        return text;
    }

    // Sets the application clock (ms) and runs one idle pass of the window.
    void IdleAt(std::uint32_t milliseconds)
    {
        mApp->now = milliseconds;
        mWindow->ProcessIdle(true);
    }

    SkinTestFolder mFolder;
    RCPtr<LControlFactory> mFactory;
    RCPtr<TestApplication> mApp;
    RCPtr<RedrawCountingServices> mServices;
    RCPtr<LRootWindow> mWindow;
};

} // namespace ZEK::Testing
