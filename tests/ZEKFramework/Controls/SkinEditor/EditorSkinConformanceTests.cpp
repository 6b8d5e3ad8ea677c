// Every dialog of the editor skin (its top-level descriptors) and every
// editor panel class registered with a skin in it builds through the control
// factory as the editor builds it. Each dialog's and panel's own tests check
// its children.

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
    EXPECT_EQ(dialogs.GetCount(), GetFrameworkSkinningAppSkin()->GetControls().GetCount());
    for (std::uint32_t i = 0; i < dialogs.GetCount(); ++i) {
        const std::string name = AString(*dialogs.GetAt(i)).GetString();
        try {
            const RCPtr<LControl> dialog = CreateEditorWindow(*dialogs.GetAt(i));
            EXPECT_TRUE(dialog) << name << " did not build";
            // Its text is the window's title, which it has before any mode sets its own.
            EXPECT_TRUE(dialog && !dialog->GetText().IsEmpty()) << name << " has no title";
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
