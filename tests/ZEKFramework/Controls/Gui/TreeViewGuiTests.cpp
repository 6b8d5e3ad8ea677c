// The tree view on a real X server with a real click injected through XTEST:
// a click on a collapsed row's check box (its expander) shows the row's
// children, indented by one check box. The window comes from
// fixtures/TreeView/Application.dsc, whose looks are solid colours (rows
// white, check boxes red when off and green when on), so the rows can be read
// off the screen.
#include "ZEKFramework/ControlBase/OSWindow.h"

#include <gtest/gtest.h>

#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "Support/Narrow.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/TreeView.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <memory>
#include <string>

namespace ZEK {
namespace {

namespace Win = Platform::Window;
namespace Gui = ZEK::Test;

constexpr std::uint32_t kWindowGrey = 0x404040;
constexpr std::uint32_t kRow = 0xFFFFFF;
constexpr std::uint32_t kBoxOff = 0xC00000;
constexpr std::uint32_t kBoxOn = 0x00C000;

// "tree" is at (10, 10), 200 x 100: five rows of 20. A row's check box sits
// at (2, 2) in the row, 16 x 16; a child row is moved right by 16.
constexpr int kRowHeight = 20;
// Inside the check box of row control k at depth.
Gui::PixelRect CheckBox(int control, int depth)
{
    return {10 + depth * 16 + 5, 10 + control * kRowHeight + 5, 10, 10};
}
// Between the row's left edge and its check box at depth 1.
Gui::PixelRect IndentGap(int control)
{
    return {10, 10 + control * kRowHeight + 3, 6, kRowHeight - 6};
}
constexpr Gui::PixelRect kBackground{10, 150, 280, 40};

class TreeViewGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mX = std::make_unique<Gui::XConnection>();
        mInput = std::make_unique<Gui::XTestInput>(*mX);
        mFactory = ConstCastRCPtr(LControlFactory::Create(WString(u"TreeGui")));
        ASSERT_GE(mFactory->LoadApplication(WString(ZEK_CONTROLS_GUI_SKIN_FOLDER "/TreeView"), LStringTable::kEnglish),
                  0);
        ASSERT_EQ(RegisterControlsLibrary(*mFactory), S_OK);
        ASSERT_EQ(mFactory->RegisterControlClass(WString(u"TreeGui.Window"), &LControl::Create<LControl>), S_OK);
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
        const RCPtr<LControl> tree = ConstCastRawPointer(Root()->GetRootControl())->GetChild(WString(u"tree"));
        mTree = RCPtr<LTreeView>(dynamic_cast<LTreeView*>(tree.Get()));
        ASSERT_TRUE(mTree);
        // A with the children B and C, then D; A collapsed.
        for (const char16_t* text : {u"A", u"B", u"C", u"D"}) {
            ASSERT_GE(mTree->InsertItem(mTree->GetItemCount(), WString(text)), 0);
        }
        ASSERT_EQ(mTree->ReparentItem(1, 0), 1);
        ASSERT_EQ(mTree->ReparentItem(2, 0), 2);
        mTree->SetItemChecked(0, false);
        mTree->UpdateDescendantVisibility(0);
        mTree->LayoutRowsFrom(0);
        mTree->DeselectAll();
        mWindow->Show(true);
        // Input is injected only once the window has the focus.
        RunUntil(
            [&] { return mWindow->HasFocus() && Solid(kBackground, kWindowGrey) && Solid(CheckBox(0, 0), kBoxOff); });
        ASSERT_TRUE(mWindow->HasFocus());
    }

    void TearDown() override
    {
        mTree = nullptr;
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
    template <class Done>
    bool RunUntil(const Done& done)
    {
        return Gui::RunWindowLoopUntil(*mBackend, done);
    }
    ::testing::AssertionResult Solid(Gui::PixelRect area, std::uint32_t rgb) const
    {
        return Gui::IsSolidColour(*mX, mX->Root(), Gui::InClientArea(*mWindow, area), Gui::Rgb::FromHex(rgb));
    }
    // What the row controls show, top to bottom ("A|D|||").
    std::string Shown() const
    {
        std::string text;
        for (int k = 0; k < mTree->GetItemControlCount(); ++k) {
            text += (k ? "|" : "") + Testing::Narrow(mTree->GetItemControl(k)->GetText());
        }
        return text;
    }

    std::unique_ptr<Gui::XConnection> mX;
    std::unique_ptr<Gui::XTestInput> mInput;
    RCPtr<LControlFactory> mFactory;
    RCPtr<Testing::TestApplication> mApp;
    std::unique_ptr<Win::Backend> mBackend;
    RCPtr<OSWindow> mWindow;
    RCPtr<LTreeView> mTree;
};

TEST_F(TreeViewGuiTest, AClickOnACollapsedRowsExpanderShowsItsChildren)
{
    ASSERT_EQ(Shown(), "A|D|||");
    // D's box shows at the second row, no row at the third.
    ASSERT_TRUE(Solid(CheckBox(1, 0), kBoxOff));
    ASSERT_TRUE(Solid(CheckBox(2, 0), kRow));

    const Gui::PixelRect expander = Gui::InClientArea(*mWindow, CheckBox(0, 0));
    mInput->MoveTo(expander.x + 5, expander.y + 5);
    mInput->Click();
    EXPECT_TRUE(RunUntil([&] {
        return mTree->IsItemChecked(0) && Solid(CheckBox(0, 0), kBoxOn) && Solid(CheckBox(1, 1), kBoxOff) &&
               Solid(CheckBox(2, 1), kBoxOff) && Solid(IndentGap(1), kRow) && Solid(CheckBox(3, 0), kBoxOff);
    })) << Shown();
    EXPECT_EQ(Shown(), "A|B|C|D|");
    EXPECT_EQ(mTree->GetCurrentRow(), 0) << "the expanded row is selected";
}

} // namespace
} // namespace ZEK
