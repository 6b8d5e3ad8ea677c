// A window on the program's own X server whose root control is built from
// the generated editor skin, driven by real input through XTEST.
#pragma once

#include "ListRows.h"
#include "Support/Gui/SkinWindowTest.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/SkinEditor/EditorSkinWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

// Only the keysym names; Xlib's macros would break the headers above.
#include <X11/keysym.h>

namespace ZEK::Testing {

class EditorGuiWindow : public SkinWindowTest {
protected:
    // Builds and shows a window of width x height whose root control is the
    // editor skin's top-level control name; panelClass, when given, is the
    // class of a panel added to the skin as that top-level control.
    void OpenWindow(const char* name, const char* panelClass, std::int32_t width, std::int32_t height)
    {
        nlohmann::json document = EditorSkinDocument::Load();
        ASSERT_FALSE(document.is_null());
        EditorSkinDocument::AddStandInSkins(document);
        if (panelClass) {
            EditorSkinDocument::AddTopLevel(document, name, panelClass, width, height);
        }
        OpenWindowFrom(EditorSkinDocument::MakeFactory(EditorSkinDocument::Read(document)), WString(name), width,
                       height);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ShowAndWait([] { return true; }));
    }

    RCPtr<LControl> Top() const { return ConstCastRCPtr(Root()->GetRootControl()); }

    // The control holding the capture; null also once a click closed the window.
    ConstRCPtr<LControl> CaptureControl() const
    {
        return mWindow->GetRootWindow() ? mWindow->GetRootWindow()->GetCaptureControl() : nullptr;
    }

    // Moves the pointer to the middle of control (the rectangles of it and
    // its ancestors placed in their parents' client areas).
    void PointAt(const LControl& control)
    {
        double x = control.GetRect().width / 2;
        double y = control.GetRect().height / 2;
        for (const LControl* c = &control; c; c = c->GetParent().Get()) {
            if (c->GetParent()) {
                x += c->GetRect().x;
                y += c->GetRect().y;
            }
        }
        mInput->MoveTo(static_cast<ZEK::Test::XWindowId>(mWindow->GetSystemWindowId()),
                       static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }

    // Clicks control, pressed until the window has seen the press (a control
    // took the capture), then released until the capture is given up. False
    // when either did not arrive.
    ::testing::AssertionResult ClickOn(const LControl& control)
    {
        PointAt(control);
        mInput->Press();
        if (!RunUntil([&] { return static_cast<bool>(CaptureControl()); })) {
            mInput->Release();
            return ::testing::AssertionFailure() << "the press did not arrive";
        }
        mInput->Release();
        if (!RunUntil([&] { return !CaptureControl(); })) {
            return ::testing::AssertionFailure() << "the release did not arrive";
        }
        return ::testing::AssertionSuccess();
    }

    // Opens the drop-down of combo with a click and clicks its row; false
    // when the list did not open or close with that row selected.
    ::testing::AssertionResult ChooseRow(const LComboBox& combo, std::int32_t row)
    {
        return ChooseComboRow(
            combo, row,
            [&](const LControl& control) {
                PointAt(control);
                mInput->Click();
            },
            [&](const auto& done) { return RunUntil(done); });
    }

    // Clicks a text field, selects all its text and types keys over it.
    ::testing::AssertionResult TypeOver(const LControl& field, std::initializer_list<unsigned long> keys)
    {
        if (::testing::AssertionResult clicked = ClickOn(field); !clicked) {
            return clicked;
        }
        mInput->TapKey(XK_Home);
        mInput->TapKey(XK_End, ZEK::Test::kShift);
        for (const unsigned long key : keys) {
            mInput->TapKey(key);
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace ZEK::Testing
