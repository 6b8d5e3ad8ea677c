// The tab control built by the factory from a small skin: the first tab of
// the tab order is selected at creation (a deferred page is created to be
// hidden), a click on a tab button selects its tab with the notifications in
// order, and a listener refuses or redirects the move (once: a redirect that
// redirects again leaves the selection as it was).
#include "ZEKFramework/Controls/TabControl.h"

#include "SkinnedWindow.h"
#include "Support/NotificationRecorder.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Notification/Notification.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Narrow;

namespace TextSkins = Testing::SkinText;

// A tab button of tab stop n at x, 60 x 20, an auto-set radio button.
std::string TabButton(const char* name, int x, int n)
{
    const std::string radio =
        TextSkins::Param("AUTO_VALUE_SET", "true", "bool") + ", " + TextSkins::Param("IS_RADIO", "true", "bool");
    return TextSkins::Fixed(name, "Framework.Button", x, 0, 60, 20, n, "Tab", TextSkins::CreateParams(radio));
}

// Listens to the tab control, records what it raises and answers
// "NID_TAB_BECOMING_UNSELECTED" through answer.
class TabListener : public Testing::NotificationRecorder {
public:
    std::function<std::int32_t(std::int32_t current, std::int32_t proposed)> answer;

protected:
    std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification) override
    {
        std::string entry = Narrow(notification.GetName());
        if (const auto params = ConstRCPtr<LTabBecomingUnselectedParams>::DynamicCast(notification.GetData())) {
            entry +=
                "(" + std::to_string(params->GetCurrentIndex()) + "," + std::to_string(params->GetNewIndex()) + ")";
            if (answer) {
                params->SetNewIndex(answer(params->GetCurrentIndex(), params->GetNewIndex()));
            }
        } else if (const auto control = ConstRCPtr<LControl>::DynamicCast(notification.GetData())) {
            entry += "(" + Narrow(control->GetName()) + ")";
        } else {
            entry += "()";
        }
        return entry;
    }
};

class TabControlTest : public Testing::SkinnedWindow {
protected:
    // A tab control "tabs" at (10, 10): buttons general (tab stop 1),
    // advanced (tab stop 0) and extra (tab stop 2), each 60 x 20 at the top;
    // pages of the same names below, advanced deferred. pagesInOrder false
    // puts the pages in another order than the buttons.
    void BuildTabs(bool withPages = true, bool pagesInOrder = true)
    {
        const std::string button = TextSkins::Class("Framework.Button", TextSkins::Looks(14), "", "Tab");
        const std::string buttons = TextSkins::Class("Framework.Panel", TextSkins::Looks(1),
                                                     TabButton("general", 0, 1) + ", " + TabButton("advanced", 60, 0) +
                                                         ", " + TabButton("extra", 120, 2),
                                                     "TabButtons");
        const std::string generalPage = Control("general", "Framework.Panel", "Page", 0, 0, 200, 100);
        const std::string advancedPage = Control("advanced", "Framework.Panel", "Page", 0, 0, 200, 100, "",
                                                 TextSkins::Param("DEFER_CREATE", "true", "bool"));
        const std::string extraPage = Control("extra", "Framework.Panel", "Page", 0, 0, 200, 100);
        const std::string pages = TextSkins::Class("Framework.Panel", TextSkins::Looks(1),
                                                   pagesInOrder ? generalPage + ", " + advancedPage + ", " + extraPage
                                                                : extraPage + ", " + generalPage + ", " + advancedPage,
                                                   "TabPages");
        const std::string page = TextSkins::Class("Framework.Panel", TextSkins::Looks(1), "", "Page");
        std::string children = Control("buttonHolder", "Framework.Panel", "TabButtons", 0, 0, 300, 20);
        if (withPages) {
            children += ", " + Control("pageHolder", "Framework.Panel", "TabPages", 0, 20, 300, 180);
        }
        const std::string tabs = TextSkins::Class("Framework.TabControl", TextSkins::Looks(1), children, "Tabs");
        Build(tabs + ", " + buttons + ", " + pages + ", " + button + ", " + page,
              Control("tabs", "Framework.TabControl", "Tabs", 10, 10, 300, 200));
        mTabs = Find<LTabControl>("tabs");
        ASSERT_TRUE(mTabs);
        mListener = new TabListener();
        for (const WChar* id : {u"NID_TAB_BUTTON_CLICKED", u"NID_TAB_BECOMING_UNSELECTED", u"NID_TAB_SELECTED"}) {
            ASSERT_EQ(mTabs->RegisterClient(mListener, id, 0), S_OK);
        }
    }

    void TearDown() override
    {
        mTabs = nullptr;
        mListener = nullptr;
        SkinnedWindow::TearDown();
    }

    // Clicks the tab button at index (insertion order) through the window.
    void ClickTab(int index)
    {
        const PointLong point(10 + 60 * index + 30, 20);
        Click(point);
    }

    // "+" for a shown page, "-" for a hidden one, "." for one not created,
    // in the order general, advanced, extra.
    std::string Pages() const
    {
        std::string text;
        for (const char* name : {"general", "advanced", "extra"}) {
            const RCPtr<LControl> page = mTabs->GetPageHolder()->GetChild(WString(name));
            text += !page ? "." : page->IsVisible() ? "+" : "-";
        }
        return text;
    }
    // The tab buttons that are on, by index.
    std::string OnButtons() const
    {
        std::string text;
        for (std::int32_t i = 0; i < 3; ++i) {
            const auto* button = dynamic_cast<const LButton*>(mTabs->GetTabButtonAt(i).Get());
            text += button && button->IsOn() ? std::to_string(i) : "";
        }
        return text;
    }

    RCPtr<LTabControl> mTabs;
    RCPtr<TabListener> mListener;
};

TEST_F(TabControlTest, TheFirstTabOfTheTabOrderIsSelectedAtCreation)
{
    BuildTabs();
    // advanced has tab stop 0, though it is the second button.
    EXPECT_EQ(Narrow(mTabs->GetSelectedTabName()), "advanced");
    EXPECT_EQ(mTabs->GetSelectedTabIndex(), 1);
    EXPECT_EQ(Pages(), "-+-") << "the deferred page is created when first shown";
    EXPECT_EQ(OnButtons(), "1") << "the selected tab's button is drawn on without a click";
    EXPECT_EQ(mTabs->GetTabCount(), 3u);
    EXPECT_EQ(mTabs->IndexOfTab(WString(u"Advanced")), -1) << "names are compared exactly";
    EXPECT_EQ(mTabs->IndexOfTab(WString(u"nothing")), -1);
    EXPECT_EQ(Narrow(mTabs->GetTabName(2)), "extra");
    EXPECT_TRUE(mTabs->GetTabName(3).IsEmpty());
    EXPECT_FALSE(mTabs->GetTabButtonAt(-1));
    // Tab-order positions: 0 advanced, 1 general, 2 extra.
    EXPECT_EQ(mTabs->SelectTabAt(2), S_OK);
    EXPECT_EQ(Narrow(mTabs->GetSelectedTabName()), "extra");
    EXPECT_EQ(OnButtons(), "2");
    EXPECT_EQ(mTabs->SelectTabAt(3), E_FAIL);
    EXPECT_EQ(mTabs->SelectTabAt(-1), E_FAIL);
}

TEST_F(TabControlTest, AClickSelectsItsTab)
{
    BuildTabs();
    mListener->events.clear();
    ClickTab(0);
    EXPECT_EQ(mListener->Text(),
              "NID_TAB_BUTTON_CLICKED(general) NID_TAB_BECOMING_UNSELECTED(1,0) NID_TAB_SELECTED(general)");
    EXPECT_EQ(Pages(), "+--");
    EXPECT_EQ(OnButtons(), "0");
    EXPECT_EQ(mWindow->GetFocusControl().Get(), mTabs->GetPage(WString(u"general")).Get())
        << "the selected page takes the focus";

    // The selected tab again: no question, the same page.
    mListener->events.clear();
    ClickTab(0);
    EXPECT_EQ(mListener->Text(), "NID_TAB_BUTTON_CLICKED(general) NID_TAB_SELECTED(general)");
    EXPECT_EQ(Pages(), "+--");
}

TEST_F(TabControlTest, AListenerRefusesOrRedirects)
{
    BuildTabs();
    const struct {
        const char* name;
        std::function<std::int32_t(std::int32_t, std::int32_t)> answer;
        int click;
        const char* selected;
        const char* pages;
        const char* events;
    } cases[] = {
        {"refused", [](std::int32_t, std::int32_t) { return -1; }, 0, "advanced", "-+-",
         "NID_TAB_BUTTON_CLICKED(general) NID_TAB_BECOMING_UNSELECTED(1,0)"},
        {"to an index without a tab", [](std::int32_t, std::int32_t) { return 7; }, 0, "advanced", "-+-",
         "NID_TAB_BUTTON_CLICKED(general) NID_TAB_BECOMING_UNSELECTED(1,0)"},
        {"redirected", [](std::int32_t, std::int32_t proposed) { return proposed == 0 ? 2 : proposed; }, 0, "extra",
         "--+",
         "NID_TAB_BUTTON_CLICKED(general) NID_TAB_BECOMING_UNSELECTED(1,0) NID_TAB_BECOMING_UNSELECTED(1,2) "
         "NID_TAB_SELECTED(extra)"},
        // Each question is answered with the other tab: the redirect is not
        // redirected again.
        {"redirected twice", [](std::int32_t, std::int32_t proposed) { return proposed == 0 ? 2 : 0; }, 0, "advanced",
         "-+-", "NID_TAB_BUTTON_CLICKED(general) NID_TAB_BECOMING_UNSELECTED(1,0) NID_TAB_BECOMING_UNSELECTED(1,2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mListener->answer = nullptr;
        ASSERT_EQ(mTabs->SelectTab(WString(u"advanced")), S_OK);
        ASSERT_TRUE(mTabs->GetTabButtonAt(1)->SetNormalizedValue(1.0));
        mListener->events.clear();
        mListener->answer = c.answer;
        ClickTab(c.click);
        EXPECT_EQ(Narrow(mTabs->GetSelectedTabName()), c.selected);
        EXPECT_EQ(Pages(), c.pages);
        EXPECT_EQ(OnButtons(), std::to_string(mTabs->GetSelectedTabIndex()))
            << "the selected tab's button is switched on again";
        EXPECT_EQ(mListener->Text(), c.events);
    }
    mListener->answer = [](std::int32_t, std::int32_t) { return -1; };
    EXPECT_EQ(mTabs->SelectTab(WString(u"general")), E_FAIL);
}

TEST_F(TabControlTest, ARedirectCountsButtonsInInsertionOrder)
{
    BuildTabs();
    // Insertion index 2 is extra; tab-order position 2 would be extra too,
    // but position 0 is advanced while index 0 is general.
    mListener->answer = [](std::int32_t, std::int32_t proposed) { return proposed == 2 ? 0 : proposed; };
    EXPECT_EQ(mTabs->SelectTab(WString(u"extra")), S_OK);
    EXPECT_EQ(Narrow(mTabs->GetSelectedTabName()), "general");
    EXPECT_EQ(Pages(), "+--");
}

TEST_F(TabControlTest, TheSelectedPageIsTheSelectedTabsPage)
{
    // The deferred page (the second) was created last, so the page holder's
    // children are general, extra, advanced; in the second build the pages
    // stand in another order than the buttons.
    for (const bool pagesInOrder : {true, false}) {
        BuildTabs(true, pagesInOrder);
        for (const char* name : {"extra", "general", "advanced"}) {
            mListener->events.clear();
            ASSERT_EQ(mTabs->SelectTab(WString(name)), S_OK);
            const RCPtr<LControl> page = mTabs->GetSelectedPage();
            ASSERT_TRUE(page);
            EXPECT_EQ(page.Get(), mTabs->GetPageHolder()->GetChild(WString(name)).Get());
            EXPECT_TRUE(page->IsVisible());
            EXPECT_EQ(mListener->events.back(), "NID_TAB_SELECTED(" + std::string(name) + ")");
        }
        TearDown();
    }
}

TEST_F(TabControlTest, ANameWithoutTabHidesEveryPage)
{
    BuildTabs();
    mListener->events.clear();
    EXPECT_EQ(mTabs->SelectTab(WString(u"none")), S_OK);
    EXPECT_EQ(Pages(), "---");
    EXPECT_EQ(Narrow(mTabs->GetSelectedTabName()), "none");
    EXPECT_EQ(mListener->Text(), "NID_TAB_BECOMING_UNSELECTED(1,-1) NID_TAB_SELECTED()");
}

TEST_F(TabControlTest, WithoutPageHolderNothingIsSelected)
{
    BuildTabs(false);
    EXPECT_TRUE(mTabs->GetSelectedTabName().IsEmpty());
    EXPECT_EQ(mTabs->SelectTab(WString(u"general")), E_FAIL);
    EXPECT_FALSE(mTabs->GetPage(WString(u"general")));
    EXPECT_EQ(mTabs->GetTabCount(), 3u);
    // The buttons are not registered: a click selects nothing.
    mListener->events.clear();
    ClickTab(0);
    EXPECT_EQ(mListener->Text(), "");
}

} // namespace
} // namespace ZEK
