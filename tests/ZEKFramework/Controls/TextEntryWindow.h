// A headless window for the text-entry controls, built by the control
// factory from a small skin: text boxes whose looks carry a label (the text
// area is the box inset by 3 pixels left and right and 2 top and bottom),
// light looks for "Light", dark ones for "Dark", a selection look and a cue
// look; and a numeric up-down with its text box and two buttons. Text is
// measured by a fake renderer: every character 10 pixels wide, lines 16
// high. The clipboard is the in-process stand-in, and the test application's
// clock is set by the test. Keys and characters go in through the root
// window as the window layer hands them on.
#pragma once

#include "Platform/Window/Clipboard.h"
#include "SkinnedWindow.h"
#include "Support/FakeRenderer.h"
#include "Support/FakeWindowServices.h"
#include "Support/NotificationRecorder.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/System/ClipBoard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZEK::Testing {

// A look of one colour whose label covers the control inset by 3 and 2 pixels.
inline std::string LabelledLook(const std::string& name, const std::string& part)
{
    return R"({"name": ")" + name + R"(", "clientPart": {"name": ")" + part +
           R"(", "offsetLeft": 0, "offsetTop": 0, "offsetRight": 0, "offsetBottom": 0},
             "text": {"xAlignment": 0.0, "xRelOffset": [0.0, 1.0], "xAbsOffset": [3, -3],
                      "yAlignment": 0.0, "yRelOffset": [0.0, 1.0], "yAbsOffset": [2, -2], "part": "P.ink"}})";
}

inline std::string Solid(const std::string& name, const std::string& colour)
{
    return R"({"name": ")" + name + R"(", "color": ")" + colour + R"(", "type": "solid"})";
}

inline std::string Part(const std::string& name)
{
    return R"({"name": ")" + name + R"(", "width": 1, "height": 1, "resize": "stretch", "colorizer": ")" + name +
           R"("})";
}

// The classes of the context menu the text boxes open: a popup of 20-pixel
// rows without check box or hot-key label, all grey.
inline std::string ContextMenuClasses()
{
    return SkinText::Class("Framework.PopupMenu", SkinText::Looks(1, "L.grey"),
                           SkinText::TemplateRow("Framework.MenuItem", 20, -1)) +
           ", " + SkinText::Class("Framework.MenuItem", SkinText::Looks(14, "L.grey"));
}

using NotificationNames = NotificationRecorder;

class TextEntryWindow : public SkinnedWindow {
protected:
    // Colours of the looks (0xRRGGBB).
    static constexpr std::uint32_t kLight = 0xE0E0E0;
    static constexpr std::uint32_t kDark = 0x202020;

    // windowChildren: the children of "main" (Control() entries, comma-separated).
    void Build(const std::string& windowChildren)
    {
        std::string lookList;
        for (int i = 0; i < 12; ++i) {
            const char* look = i == 9 ? "L.cue" : (i >= 10 ? "L.selection" : "L.light");
            lookList += std::string(i ? ", " : "") + "\"" + look + "\"";
        }
        std::string darkList;
        for (int i = 0; i < 12; ++i) {
            darkList += std::string(i ? ", " : "") + (i >= 10 ? "\"L.selection\"" : "\"L.dark\"");
        }
        const std::string description =
            R"({"name": "TextEntryTest", "locales": [9], "colorizers": [)" + Solid("P.light", "#E0E0E0FF") + ", " +
            Solid("P.dark", "#202020FF") + ", " + Solid("P.selection", "#0000C0FF") + ", " +
            Solid("P.cue", "#C0C0C0FF") + ", " + Solid("P.ink", "#000000FF") + ", " + Solid("P.grey", "#808080FF") +
            R"(], "parts": [)" + Part("P.light") + ", " + Part("P.dark") + ", " + Part("P.selection") + ", " +
            Part("P.cue") + ", " + Part("P.ink") + ", " + Part("P.grey") + R"(], "looks": [)" +
            LabelledLook("L.light", "P.light") + ", " + LabelledLook("L.dark", "P.dark") + ", " +
            LabelledLook("L.selection", "P.selection") + ", " + LabelledLook("L.cue", "P.cue") + ", " +
            LabelledLook("L.grey", "P.grey") + R"(], "controls": [
               {"class": "Test.Window", "skin": "Std", "lookList": ["L.grey"], "subControls": [)" +
            windowChildren + R"(]},
               {"class": "Framework.TextBox", "skin": "Light", "lookList": [)" +
            lookList + R"(]},
               {"class": "Framework.TextBox", "skin": "Dark", "lookList": [)" +
            darkList + R"(]},
               {"class": "Framework.Button", "skin": "Std", "lookList": ["L.grey"]},
               {"class": "Framework.NumericUpDown", "skin": "Std", "lookList": ["L.grey"], "subControls": [)" +
            Control("textBox", "Framework.TextBox", "Light", 0, 0, 80, 24) + ", " +
            Control("buttonUp", "Framework.Button", "Std", 80, 0, 20, 12) + ", " +
            Control("buttonDown", "Framework.Button", "Std", 80, 12, 20, 12) + R"(]}, )" + ContextMenuClasses() +
            R"(], "skins": [{"name": "Skin1", "subControls": [)" +
            Control("main", "Test.Window", "Std", 0, 0, 400, 300) + ", " +
            Control("contextMenu", "Framework.PopupMenu", "Std", 0, 0, 100, 20) + "]}]}";
        mClipboardBackend = std::make_shared<Platform::Window::HeadlessClipboardBackend>();
        Platform::Window::SetClipboardBackend(mClipboardBackend);
        Open(u"TextEntryTest", description);
        ASSERT_FALSE(HasFatalFailure());
        mLog = new NotificationNames();
    }

    // The window is active and measures text with mRenderer.
    void BeforeMain() override
    {
        mApp->active.insert(mWindow.Get());
        mApp->renderers[mWindow.Get()] = mRenderer;
    }

    void TearDown() override
    {
        SkinnedWindow::TearDown();
        mLog = nullptr;
        Platform::Window::SetClipboardBackend(nullptr);
    }

    // A key press as the window reports it (virtual key, modifier flags).
    void Key(std::uint8_t virtualKey, std::int32_t modifiers = 0)
    {
        mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, true, 0, modifiers)));
    }
    // The characters of text (UTF-8), one character code each, as typed.
    void Type(const std::string& text)
    {
        WString wide;
        wide.AssignNarrow(text.c_str(), static_cast<int>(text.size()));
        for (int i = 0; i < wide.GetLength(); ++i) {
            mWindow->OnKey(LKeyParam::Create(KeyCode(wide.GetAt(i), 0)));
        }
    }
    // The left button at x, y (window coordinates), with the pointer's
    // modifier flags; a double click's second press with doubleClick.
    void Press(std::int32_t x, std::int32_t y, std::uint32_t modifiers = 0, bool doubleClick = false)
    {
        Move(x, y, modifiers);
        mServices->buttons |= 1;
        mWindow->OnMouseButton(doubleClick ? LRootWindow::kButtonDoubleClick : LRootWindow::kButtonPress, 1, modifiers,
                               PointLong(x, y), 0);
    }
    void Release(std::int32_t x, std::int32_t y, std::uint32_t modifiers = 0)
    {
        Move(x, y, modifiers);
        mServices->buttons &= ~1u;
        mWindow->OnMouseButton(LRootWindow::kButtonRelease, 1, modifiers, PointLong(x, y), 0);
    }
    void Click(std::int32_t x, std::int32_t y, std::uint32_t modifiers = 0)
    {
        Press(x, y, modifiers);
        Release(x, y, modifiers);
    }
    void Move(std::int32_t x, std::int32_t y, std::uint32_t modifiers = 0)
    {
        mServices->pointer = PointT<std::int32_t>(x, y);
        mApp->pointers[mWindow.Get()] = PointLong(x, y);
        mWindow->OnPointerMove(PointLong(x, y), modifiers, 0);
    }
    // Another program puts text (UTF-8) on the clipboard.
    void OtherProgramCopies(const std::string& text) { mClipboardBackend->TakeByOtherClient(text); }
    std::string ClipboardText() const
    {
        const auto text = Platform::Window::GetClipboardText();
        return text ? *text : std::string("<none>");
    }
    LClipboard& Clipboard() const { return *ConstCastRawPointer(mApp->GetClipboard()); }

    RCPtr<FakeMeasurementRenderer> mRenderer{new FakeMeasurementRenderer()};
    std::shared_ptr<Platform::Window::HeadlessClipboardBackend> mClipboardBackend;
    RCPtr<NotificationNames> mLog;
};

} // namespace ZEK::Testing
