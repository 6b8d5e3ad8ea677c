// A skinned window of the control library on a real X server (the program's
// own Xvfb) with real input injected through XTEST: buttons click (and a
// press dragged off does not), show their pressed look and pass the focus on
// Tab, the wheel scrolls a scroll view, a tool tip shows after its delay and
// goes again, the clipboard service and another client (xclip) exchange text,
// and a dropped name holding a control character or not UTF-8 never reaches
// the control.
// The window is built by the control factory from fixtures/Application.dsc,
// whose looks are solid colours, so solid areas can be read off the screen.

#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/Gui/Clipboard.h"
#include "Support/Gui/XdndSource.h"
#include "Support/Gui/Xvfb.h"
#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/Controls/ToolTip.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/System/ClipBoard.h"

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <X11/keysym.h>

ZEK_GUI_TEST_XVFB_ENVIRONMENT();

namespace ZEK {
namespace {

namespace Win = Platform::Window;
// The GUI test support (inside the fixture, Test names ::testing::Test).
namespace Gui = ZEK::Test;

using Testing::Narrow;

// The colours of the fixture's looks.
constexpr std::uint32_t kControlsGuiGrey = 0x404040; // the window
constexpr std::uint32_t kIdle = 0xC00000;            // a button, not pressed
constexpr std::uint32_t kPressed = 0x00C000;         // a button, pressed
constexpr std::uint32_t kTip = 0xFFFF00;             // the tool tip

// Where the fixture puts things, in client coordinates (300 x 200 window).
constexpr Gui::PixelRect kOkInside{14, 14, 72, 22}; // "ok" is at (10, 10, 80, 30)
constexpr Gui::PixelRect kOkPoint{30, 20, 1, 1};
constexpr Gui::PixelRect kBackground{190, 170, 100, 20};
constexpr Gui::PixelRect kViewPoint{50, 100, 1, 1};  // "view" is at (10, 60, 150, 100)
constexpr Gui::PixelRect kFilesPoint{240, 90, 1, 1}; // "files" is at (200, 60, 80, 60)

// Takes the names of the files dropped on it.
class FileTarget : public LControl {
public:
    using LControl::LControl;
    bool CanAcceptFiles(const WStringArray&) const override { return true; }
    ZEKRESULT AcceptFiles(const WStringArray& files) override
    {
        for (std::uint32_t i = 0; i < files.GetCount(); ++i) {
            dropped.push_back(Narrow(files.GetData()[i]));
        }
        return S_OK;
    }
    std::vector<std::string> dropped;
};

using Counter = Testing::NotificationCounter;

// Content the clipboard service keeps inside the process.
class Opaque : public virtual LRefCountedObject {};

class ControlsGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        // The last tip went long before the fixture's clock (100 s), so the
        // first tip waits its whole delay.
        LToolTip::SetLastTipHideTime(0);
        OpenWindow(u"", {u"Gui.Window", u"Gui.Top", u"Gui.Bottom"}, 300, 200);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ShowAndWait([&] { return Solid(kBackground, kControlsGuiGrey); }));
    }
    void RegisterClasses(LControlFactory& factory) override
    {
        ASSERT_EQ(factory.RegisterControlClass(WString(u"Gui.Files"), &LControl::Create<FileTarget>), S_OK);
    }

    // The control of that name anywhere in the window's tree; null when none.
    static RCPtr<LControl> Find(const RCPtr<LControl>& from, const WString& name)
    {
        if (!from || from->GetName() == name) {
            return from;
        }
        for (std::uint32_t i = 0; i < from->GetChildCount(); ++i) {
            if (RCPtr<LControl> found = Find(ConstCastRCPtr(from->GetChildAt(i)), name)) {
                return found;
            }
        }
        return RCPtr<LControl>();
    }
    template <class T = LControl>
    T* C(const char* name) const
    {
        T* control = dynamic_cast<T*>(Find(ConstCastRCPtr(Root()->GetRootControl()), WString(name)).Get());
        EXPECT_TRUE(control) << name;
        return control;
    }
    std::string Focus() const
    {
        const ConstRCPtr<LControl> focus = Root()->GetFocusControl();
        return focus ? Narrow(focus->GetName()) : "-";
    }

    // area of the window's client area in screen coordinates.
    Gui::PixelRect InClient(Gui::PixelRect area) const { return Gui::InClientArea(*mWindow, area); }
};

TEST_F(ControlsGuiTest, AButtonClicksOnlyWhenReleasedOverItAndShowsItsPressedLook)
{
    LControl* ok = C("ok");
    ASSERT_TRUE(ok);
    RCPtr<Counter> clicks(new Counter());
    ASSERT_EQ(ok->RegisterClient(clicks, u"NID_LEFT_CLICK", 0), S_OK);
    struct Row {
        Gui::PixelRect release; // where the button is released
        int clicks;
    };
    const Row rows[] = {{kOkPoint, 1}, {kBackground, 0}};
    for (const Row& row : rows) {
        clicks->count = 0;
        MoveTo(kOkPoint);
        mInput->Press();
        EXPECT_TRUE(RunUntil([&] { return Root()->GetCaptureControl().Get() == ok && Solid(kOkInside, kPressed); }))
            << "held on the button";
        EXPECT_TRUE(Solid(kOkInside, kPressed));
        MoveTo(row.release);
        if (row.clicks == 0) {
            // Still held, off the button: not pressed any more.
            EXPECT_TRUE(RunUntil([&] { return Solid(kOkInside, kIdle); }));
            EXPECT_TRUE(Solid(kOkInside, kIdle));
        }
        mInput->Release();
        EXPECT_TRUE(RunUntil([&] { return !Root()->GetCaptureControl() && Solid(kOkInside, kIdle); }));
        EXPECT_EQ(clicks->count, row.clicks) << "released at " << row.release.x << "," << row.release.y;
    }
    ok->UnregisterClientFromAll(clicks);
}

TEST_F(ControlsGuiTest, TheWheelScrollsTheScrollView)
{
    LScrollView* view = C<LScrollView>("view");
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->IsBarShown(LScrollView::kVertical)) << "400 pixels of content in a view of 100";
    LScrollbar* bar = view->GetVerticalBar().Get();
    ASSERT_TRUE(bar);
    ASSERT_EQ(view->GetScrollOffset().y, 0.0);
    MoveTo(kViewPoint);
    struct Row {
        Gui::Wheel wheel;
        int direction; // of the offset's change
    };
    const Row rows[] = {{Gui::Wheel::kDown, +1}, {Gui::Wheel::kDown, +1}, {Gui::Wheel::kUp, -1}};
    for (const Row& row : rows) {
        const double before = view->GetScrollOffset().y;
        mInput->Scroll(row.wheel);
        const auto moved = [&] { return (view->GetScrollOffset().y - before) * row.direction > 0; };
        EXPECT_TRUE(RunUntil(moved)) << "wheel button " << static_cast<unsigned>(row.wheel) << " from " << before;
        EXPECT_EQ(bar->GetValue(), view->GetScrollOffset().y) << "the bar follows";
        EXPECT_EQ(view->GetScrollOffset().x, 0.0);
    }
}

TEST_F(ControlsGuiTest, TabPassesTheFocusToTheNextButtonAndShiftTabBack)
{
    ASSERT_EQ(C("ok")->RequestFocus(true), S_OK);
    ASSERT_EQ(Focus(), "ok");
    struct Row {
        unsigned modifiers;
        const char* to;
    };
    const Row rows[] = {{Gui::kNoModifier, "cancel"}, {Gui::kShift, "ok"}};
    for (const Row& row : rows) {
        mInput->TapKey(XK_Tab, row.modifiers);
        EXPECT_TRUE(RunUntil([&] { return Focus() == row.to; })) << "now at " << Focus();
        EXPECT_TRUE(mWindow->HasFocus());
    }
}

TEST_F(ControlsGuiTest, AToolTipShowsAfterItsDelayAndGoesAfterItsTime)
{
    LControl* ok = C("ok");
    ASSERT_TRUE(ok);
    MoveTo(kOkPoint);
    ASSERT_TRUE(RunUntil([&] { return ok->GetChild(WString(u"toolTip")); })) << "the pointer rests on the button";
    const RCPtr<LToolTip> tip(dynamic_cast<LToolTip*>(ok->GetChild(WString(u"toolTip")).Get()));
    ASSERT_TRUE(tip);
    EXPECT_EQ(Narrow(tip->GetText()), "Accepts");

    // Not before its delay, however long the loop runs.
    mApp->now += LToolTip::kShowDelay;
    for (int i = 0; i < 3; ++i) {
        OSWindow::RunEventLoopOnce(*mBackend, 0);
    }
    EXPECT_FALSE(tip->IsVisible());

    // Then it shows 20 pixels below the pointer; the window keeps the focus.
    mApp->now += 1;
    EXPECT_TRUE(RunUntil([&] { return tip->IsVisible(); }));
    const PointDouble origin = tip->GetPositionInRoot();
    EXPECT_EQ(origin.x, kOkPoint.x);
    EXPECT_EQ(origin.y, kOkPoint.y + 20);
    const Gui::PixelRect inside{static_cast<int>(origin.x) + 2, static_cast<int>(origin.y) + 2,
                                static_cast<int>(tip->GetRect().width) - 4,
                                static_cast<int>(tip->GetRect().height) - 4};
    EXPECT_TRUE(RunUntil([&] { return Solid(inside, kTip); }));
    EXPECT_TRUE(Solid(inside, kTip));
    EXPECT_TRUE(mWindow->HasFocus());
    EXPECT_NE(Root()->GetFocusControl().Get(), tip.Get());

    // Shown for its time, then gone, the window under it painted again.
    mApp->now += LToolTip::kShowTime;
    for (int i = 0; i < 3; ++i) {
        OSWindow::RunEventLoopOnce(*mBackend, 0);
    }
    EXPECT_TRUE(tip->IsVisible());
    mApp->now += 1;
    EXPECT_TRUE(RunUntil([&] { return !ok->GetChild(WString(u"toolTip")) && Solid(inside, kControlsGuiGrey); }));
    EXPECT_FALSE(ok->GetChild(WString(u"toolTip")));
    EXPECT_TRUE(Solid(inside, kControlsGuiGrey));
    EXPECT_TRUE(mWindow->HasFocus());
}

TEST_F(ControlsGuiTest, TheClipboardServiceAndAnotherClientExchangeText)
{
    LClipboard* clipboard = ConstCastRawPointer(mApp->GetClipboard());
    ASSERT_TRUE(clipboard);
    const auto textOf = [](const ConstRCPtr<LRefCountedObject>& content) {
        const auto* text = dynamic_cast<const LStringableString*>(content.Get());
        return text ? Narrow(static_cast<const WString&>(*text)) : std::string("<no text>");
    };

    // Ours to xclip (not only ASCII): served by the window's event loop while xclip waits.
    ASSERT_EQ(clipboard->SetText(
                  ConstRCPtr<LRefCountedObject>(LStringableString::Create(WString(u"Gr\u00FC\u00DFe \u2713")).Get())),
              S_OK);
    std::future<Gui::ClipboardResult> read = Gui::StartClipboardRead();
    ASSERT_TRUE(PumpUntilReady(read)) << "xclip got no answer";
    const Gui::ClipboardResult got = read.get();
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.text, "Gr\u00FC\u00DFe \u2713") << "UTF-8 to the other client";

    // An object kept inside the process is forgotten once xclip takes the
    // clipboard; then the service reads xclip's text.
    const ConstRCPtr<LRefCountedObject> object(new Opaque());
    ASSERT_EQ(clipboard->SetText(object), S_OK);
    ASSERT_EQ(clipboard->GetText().Get(), object.Get());
    std::future<Gui::ClipboardResult> set =
        std::async(std::launch::async, [] { return Gui::SetClipboardText("na\u00EFve \u2192 x"); });
    ASSERT_TRUE(PumpUntilReady(set)) << "xclip did not take the clipboard";
    const Gui::ClipboardResult taken = set.get();
    ASSERT_TRUE(taken.ok) << taken.error;
    EXPECT_TRUE(RunUntil([&] { return textOf(clipboard->GetText()) == "na\u00EFve \u2192 x"; }))
        << textOf(clipboard->GetText());
    EXPECT_NE(clipboard->GetText().Get(), object.Get());
}

TEST_F(ControlsGuiTest, ADroppedNameWithAControlCharacterOrNotUtf8NeverReachesTheControl)
{
    FileTarget* files = C<FileTarget>("files");
    ASSERT_TRUE(files);
    MoveTo(kFilesPoint);
    const Gui::PixelRect point = InClient(kFilesPoint);
    struct Row {
        std::string path;
        bool reaches;
    };
    // Refused drops first: the good ones at the end show that the drops
    // before them were handled. A name that is not UTF-8 would arrive cut at
    // its first stray byte.
    const Row rows[] = {
        {"/tmp/line\nbreak.txt", false}, {"/tmp/escape\x1b[2J.txt", false}, {"/tmp/delete\x7f.txt", false},
        {"/tmp/latin\xe9.txt", false},   {"/tmp/a good name.txt", true},    {"/tmp/caf\xc3\xa9 \xe2\x9c\x93.txt", true},
    };
    std::vector<std::string> reached;
    for (const Row& row : rows) {
        std::future<Gui::DropReport> drop = Gui::StartUriListDrop(point.x, point.y, Gui::FileUriList({row.path}));
        ASSERT_TRUE(PumpUntilReady(drop)) << "the drop did not end";
        const Gui::DropReport report = drop.get();
        EXPECT_NE(report.outcome, Gui::DropOutcome::kNoTarget) << report.detail;
        EXPECT_NE(report.outcome, Gui::DropOutcome::kNoAnswer) << report.detail;
        if (row.reaches) {
            reached.push_back(row.path);
            EXPECT_TRUE(RunUntil([&] { return files->dropped.size() == reached.size(); }));
        }
    }
    EXPECT_EQ(files->dropped, reached);
}

} // namespace
} // namespace ZEK
