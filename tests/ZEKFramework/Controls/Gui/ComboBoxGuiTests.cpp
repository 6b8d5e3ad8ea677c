// Combo boxes in a window on the program's Xvfb, clicked with the real
// pointer through XTEST: a click opens the list below the combo, or above it
// near the window's bottom edge, and a click on a row selects that row and
// closes the list. The window comes from fixtures/ComboBox/Application.dsc,
// whose looks are solid colours. The program's other source registers the
// Xvfb server.
#include "ZEKFramework/ControlBase/OSWindow.h"

#include <gtest/gtest.h>

#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "Support/NotificationCounter.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <memory>

namespace ZEK {
namespace {

namespace Win = Platform::Window;
namespace Gui = ZEK::Test;

// The colours of the fixture's looks.
constexpr std::uint32_t kGrey = 0x404040; // the window
constexpr std::uint32_t kFace = 0x00C000; // the combos' faces
constexpr std::uint32_t kRow = 0x0000C0;  // a row not selected

// In the 300 x 200 window, "top" is at (20, 20, 120, 20) and "low" at (160,
// 170, 120, 20); each has four rows 20 high.
constexpr Gui::PixelRect kTop{60, 30, 1, 1};
constexpr Gui::PixelRect kTopFace{22, 22, 116, 16};
constexpr Gui::PixelRect kBelowTop{22, 42, 116, 76};         // where the list opens below "top"
constexpr Gui::PixelRect kLastRowBelowTop{22, 102, 116, 16}; // its fourth row
constexpr Gui::PixelRect kThirdRowBelowTop{60, 90, 1, 1};
constexpr Gui::PixelRect kLow{200, 180, 1, 1};
constexpr Gui::PixelRect kAboveLow{162, 92, 116, 76}; // where the list opens above "low"
constexpr Gui::PixelRect kLastRowAboveLow{162, 152, 116, 16};

class ComboBoxGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mX = std::make_unique<Gui::XConnection>();
        mInput = std::make_unique<Gui::XTestInput>(*mX);
        mFactory = ConstCastRCPtr(LControlFactory::Create(WString(u"ComboBoxGui")));
        ASSERT_GE(mFactory->LoadApplication(WString(ZEK_CONTROLS_GUI_SKIN_FOLDER "/ComboBox"), LStringTable::kEnglish),
                  0);
        ASSERT_EQ(RegisterControlsLibrary(*mFactory), S_OK);
        ASSERT_EQ(mFactory->RegisterControlClass(WString(u"Gui.Window"), &LControl::Create<LControl>), S_OK);
        mApp = new Testing::TestApplication(mFactory);
        mApp->now = 100000;
        mBackend = Win::CreateDisplayBackend();
        ASSERT_TRUE(mBackend);

        mWindow = new OSWindow(*mBackend);
        Win::WindowParams params;
        params.client = {0, 0, 300, 200};
        ASSERT_EQ(mWindow->Create(params), S_OK);
        ASSERT_EQ(mWindow->InitializeRenderer(kRendererGdiplus), S_OK);
        ASSERT_EQ(Root()->CreateRootControl(WString(u"main")), S_OK);
        ASSERT_TRUE(Root()->GetRootControl());
        mApp->active.insert(Root());
        mTop = Combo(u"top");
        mLow = Combo(u"low");
        ASSERT_TRUE(mTop && mLow);
        WStringArray rows;
        for (const WChar* text : {u"row 0", u"row 1", u"row 2", u"row 3"}) {
            rows.Add(WString(text));
        }
        ASSERT_EQ(mTop->SetItemsFromStrings(rows), S_OK);
        ASSERT_EQ(mLow->SetItemsFromStrings(rows), S_OK);
        mWindow->Show(true);
        // Input is injected only once the window has the focus.
        ASSERT_TRUE(RunUntil([&] { return mWindow->HasFocus() && Solid(kTopFace, kFace) && Solid(kBelowTop, kGrey); }));
    }

    void TearDown() override
    {
        mTop = nullptr;
        mLow = nullptr;
        if (mWindow) {
            mWindow->Destroy();
            mWindow = nullptr;
        }
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        mBackend.reset();
        mApp = nullptr;
        mFactory = nullptr;
        mInput.reset();
        mX.reset();
    }

    LRootWindow* Root() const { return ConstCastRawPointer(mWindow->GetRootWindow()); }
    RCPtr<LComboBox> Combo(const WChar* name) const
    {
        return RCPtr<LComboBox>(
            dynamic_cast<LComboBox*>(ConstCastRawPointer(Root()->GetRootControl())->GetChild(WString(name)).Get()));
    }

    // Runs the event loop until done says so; false after 10 s.
    template <class Done>
    bool RunUntil(const Done& done)
    {
        return Gui::RunWindowLoopUntil(*mBackend, done);
    }
    void ClickAt(Gui::PixelRect point)
    {
        const Gui::PixelRect screen = Gui::InClientArea(*mWindow, point);
        mInput->MoveTo(screen.x, screen.y);
        mInput->Click();
    }
    // Whether area (client coordinates) shows rgb (0xRRGGBB), every pixel.
    ::testing::AssertionResult Solid(Gui::PixelRect area, std::uint32_t rgb) const
    {
        return Gui::IsSolidColour(*mX, mX->Root(), Gui::InClientArea(*mWindow, area), Gui::Rgb::FromHex(rgb));
    }

    std::unique_ptr<Gui::XConnection> mX;
    std::unique_ptr<Gui::XTestInput> mInput;
    RCPtr<LControlFactory> mFactory;
    RCPtr<Testing::TestApplication> mApp;
    std::unique_ptr<Win::Backend> mBackend;
    RCPtr<OSWindow> mWindow;
    RCPtr<LComboBox> mTop;
    RCPtr<LComboBox> mLow;
};

TEST_F(ComboBoxGuiTest, AClickOpensTheListBelowAndAClickOnARowSelectsItAndClosesIt)
{
    RCPtr<Testing::NotificationCounter> changes(new Testing::NotificationCounter());
    ASSERT_EQ(mTop->RegisterClient(changes, u"NID_SELECTION_CHANGE", 0), S_OK);

    ClickAt(kTop);
    ASSERT_TRUE(RunUntil([&] { return mTop->IsDropDownShown() && Solid(kLastRowBelowTop, kRow); }));
    EXPECT_TRUE(mTop->GetListBox()->HasFocus());

    ClickAt(kThirdRowBelowTop);
    EXPECT_TRUE(RunUntil([&] { return !mTop->IsDropDownShown() && Solid(kBelowTop, kGrey); }));
    EXPECT_EQ(mTop->GetSelectedIndex(), 2);
    EXPECT_EQ(mTop->GetText(), WString(u"row 2"));
    EXPECT_EQ(changes->count, 1);
    mTop->UnregisterClientFromAll(changes);
}

TEST_F(ComboBoxGuiTest, NearTheWindowsBottomEdgeAClickOpensTheListAbove)
{
    ClickAt(kLow);
    ASSERT_TRUE(RunUntil([&] { return mLow->IsDropDownShown() && Solid(kLastRowAboveLow, kRow); }));
    // The list's bottom edge is on the combo's top edge; nothing opened below.
    EXPECT_EQ(mLow->GetListBox()->GetRect().y + mLow->GetListBox()->GetRect().height, 0);
    EXPECT_TRUE(Solid(kBelowTop, kGrey));

    // A second click on the combo closes it.
    ClickAt(kLow);
    EXPECT_TRUE(RunUntil([&] { return !mLow->IsDropDownShown() && Solid(kAboveLow, kGrey); }));
}

} // namespace
} // namespace ZEK
