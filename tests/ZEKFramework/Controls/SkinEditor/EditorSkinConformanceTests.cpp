// Every dialog of the editor skin (its top-level descriptors but the context
// menu) and every editor panel class registered with a skin in it builds
// through the control factory as the editor builds it. Each dialog's and
// panel's own tests check its children.

#include "EditorSkinTestSupport.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace ZEK::Testing {
namespace {

class EditorSkinConformanceTest : public EditorSkinTest {};

// The path of names from the window down to control.
std::string PathOf(const LControl& control)
{
    std::string path = AString(control.GetName()).GetString();
    for (ConstRCPtr<LControl> parent = control.GetParent(); parent; parent = parent->GetParent()) {
        path = std::string(AString(parent->GetName()).GetString()) + "/" + path;
    }
    return path;
}

// Adds a failure for every two shown children of one parent, anywhere below
// control, that cover each other: a caption over a field, a label under a
// button. Children that leave their parent's clip (lists that drop down)
// float over the others by design.
void ExpectNoOverlaps(const LControl& control)
{
    std::vector<ConstRCPtr<LControl>> shown;
    for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
        const ConstRCPtr<LControl> child = control.GetChildAt(i);
        if (child && child->IsVisible() && child->IsClipped() && child->GetRect().width > 0 &&
            child->GetRect().height > 0) {
            shown.push_back(child);
        }
    }
    for (std::size_t a = 0; a < shown.size(); ++a) {
        for (std::size_t b = a + 1; b < shown.size(); ++b) {
            const RectDouble& r = shown[a]->GetRect();
            const RectDouble& s = shown[b]->GetRect();
            const double w = std::min(r.x + r.width, s.x + s.width) - std::max(r.x, s.x);
            const double h = std::min(r.y + r.height, s.y + s.height) - std::max(r.y, s.y);
            EXPECT_FALSE(w > 0 && h > 0) << PathOf(*shown[a]) << " and " << PathOf(*shown[b]) << " overlap";
        }
    }
    for (const ConstRCPtr<LControl>& child : shown) {
        ExpectNoOverlaps(*child);
    }
}

TEST_F(EditorSkinConformanceTest, EveryDialogAndPanelOfTheEditorSkinBuilds)
{
    const WStringArray dialogs = GetSkinEditorWindowNames();
    // Every top-level descriptor but the context menu is a dialog.
    EXPECT_EQ(dialogs.GetCount() + 1, GetFrameworkSkinningAppSkin()->GetControls().GetCount());
    EXPECT_LT(dialogs.Find(WString(u"contextMenu"), true), 0);
    for (std::uint32_t i = 0; i < dialogs.GetCount(); ++i) {
        const std::string name = AString(*dialogs.GetAt(i)).GetString();
        try {
            const RCPtr<LControl> dialog = CreateEditorWindow(*dialogs.GetAt(i));
            EXPECT_TRUE(dialog) << name << " did not build";
            // Its text is the window's title, which it has before any mode sets its own.
            EXPECT_TRUE(dialog && !dialog->GetText().IsEmpty()) << name << " has no title";
            if (dialog) {
                ExpectNoOverlaps(*dialog);
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    }
    const WStringArray panels = GetSkinEditorPanelClasses(EditorSkinFolder());
    for (std::uint32_t i = 0; i < panels.GetCount(); ++i) {
        const std::string name = AString(*panels.GetAt(i)).GetString();
        try {
            const RCPtr<LControl> panel = CreateEditorPanel(*panels.GetAt(i));
            EXPECT_TRUE(panel) << name << " did not build";
            if (panel) {
                ExpectNoOverlaps(*panel);
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    }
}

} // namespace
} // namespace ZEK::Testing
