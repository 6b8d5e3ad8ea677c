// Every dialog of the editor skin (its top-level descriptors) and every
// editor panel class registered with a skin in it builds through the control
// factory as the editor builds it. Each dialog's and panel's own tests check
// its children.

#include "EditorSkinTestSupport.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace ZEK::Testing {
namespace {

class EditorSkinConformanceTest : public EditorSkinTest {};

TEST_F(EditorSkinConformanceTest, EveryDialogAndPanelOfTheEditorSkinBuilds)
{
    const WStringArray dialogs = GetSkinEditorWindowNames();
    EXPECT_EQ(dialogs.GetCount(), GetFrameworkSkinningAppSkin()->GetControls().GetCount());
    for (std::uint32_t i = 0; i < dialogs.GetCount(); ++i) {
        const std::string name = AString(*dialogs.GetAt(i)).GetString();
        try {
            EXPECT_TRUE(CreateEditorWindow(*dialogs.GetAt(i))) << name << " did not build";
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    }
    const WStringArray panels = GetSkinEditorPanelClasses(EditorSkinFolder());
    for (std::uint32_t i = 0; i < panels.GetCount(); ++i) {
        const std::string name = AString(*panels.GetAt(i)).GetString();
        try {
            EXPECT_TRUE(CreateEditorPanel(*panels.GetAt(i))) << name << " did not build";
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    }
}

TEST_F(EditorSkinConformanceTest, APressInTheMiddleOfAMenuBarEntryReachesTheEntry)
{
    // The application editor wears the menu bar every editor window built
    // with the skin's shared menu bar has; an entry the pointer passes
    // through could never be opened with it.
    const RCPtr<LControl> window = CreateEditorWindow(WString(u"dialogAppSkinEditor"));
    ASSERT_TRUE(window);
    const RCPtr<LMainMenu> bar = RCPtr<LMainMenu>::Downcast(window->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(bar);
    ASSERT_GT(bar->GetMenuCount(), 0u);
    for (std::uint32_t i = 0; i < bar->GetMenuCount(); ++i) {
        const RCPtr<LComboMenu> entry = bar->GetMenu(i);
        ASSERT_TRUE(entry);
        const PointDouble origin = entry->GetPositionInRoot();
        const PointLong middle(static_cast<std::int32_t>(origin.x + entry->GetRect().width / 2),
                               static_cast<std::int32_t>(origin.y + entry->GetRect().height / 2));
        PointLong local;
        const RCPtr<LControl> hit = ConstCastRawPointer(window->GetRootWindow())->HitTest(middle, local, false);
        EXPECT_EQ(hit.Get(), entry.Get())
            << "menu " << i << " passes the press to " << (hit ? AString(hit->GetName()).GetString() : "nothing");
    }
}

} // namespace
} // namespace ZEK::Testing
