// Every dialog of the editor skin (its top-level descriptors but the context
// menu) and every editor panel class registered with a skin in it builds
// through the control factory as the editor builds it. Each dialog's and
// panel's own tests check its children.

#include "EditorSkinTestSupport.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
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
    // Every top-level descriptor but the context menu is a dialog.
    EXPECT_EQ(dialogs.GetCount() + 1, GetFrameworkSkinningAppSkin()->GetControls().GetCount());
    EXPECT_LT(dialogs.Find(WString(u"contextMenu"), true), 0);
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

} // namespace
} // namespace ZEK::Testing
