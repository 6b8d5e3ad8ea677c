// What the Remove questions add about a control the application's window
// needs, over the editor tests' "Demo" description: its skins Skin1 and
// Skin2 with their main controls, a panel whose children "label" and
// "status" are labels.
#include "ZEKFramework/Controls/SkinEditor/StartRequirements.h"

#include "EditorSkinTestSupport.h"
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/RequiredChild.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK::Testing {
namespace {

// The children the test's rules give the class of the main controls.
constexpr RequiredChildRule kPanelChildren[] = {
    RequiredChildOf<LLabel>(u"status", LLabel::kClassName),
};

class StartRequirementsTest : public EditorSkinTest {
protected:
    WString ApplicationFolder() const override { return WString(ZEK_SKIN_EDITOR_FIXTURES "/AppEditor"); }

    // The index is not checked here, so it must be below the number of skins in the loaded
    // description: 0 is Skin1 and 1 is Skin2. The reference borrows the skin from the factory's
    // description.
    const LAppSkin& Skin(std::uint32_t index) const
    {
        return **app->GetControlFactory()->GetApplicationDescriptor()->GetAppSkins().GetAt(index);
    }
};

// The answer depends on the skin and the name together. For mainControl, the first skin yields the
// warning about the export and the second the one about loading that skin; any other pairing here
// yields an empty text.
TEST_F(StartRequirementsTest, RemovingTheMainControlSaysWhatNoLongerStartsOnlyForTheMainControl)
{
    // The last row asks about the same name in the framework's own skin, which shows that the name
    // alone does not bring a warning.
    const struct {
        const LAppSkin* skin;
        const char16_t* name;
        std::string says;
    } cases[] = {
        {&Skin(0), u"mainControl",
         "The application's main window is made from mainControl: without it, an export writes a description that "
         "neither the application nor the editor can start from."},
        {&Skin(1), u"mainControl",
         "The application's main window is made from mainControl: without it, the skin Skin2--Dark cannot be loaded "
         "or started with."},
        {&Skin(0), u"dialogAbout", ""},
        {GetFrameworkSkinningAppSkin().Get(), u"mainControl", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.skin->GetName().ToString()) + " " + Narrow(WString(c.name)));
        EXPECT_EQ(Narrow(SkinEditor::DescribeNeedOfTopLevelControl(*c.skin, WString(c.name))), c.says);
    }
}

TEST_F(StartRequirementsTest, RemovingAChildItsParentsClassNeedsSaysWhichAndOfWhatClass)
{
    // The rules are looked up by the parent's class, so they have to be set before the questions
    // below are asked.
    ConstCastRCPtr(app->GetControlFactory())->SetRequiredChildren(WString(u"Framework.Panel"), kPanelChildren);
    const ConstRCPtr<LControlDescriptor> main = *Skin(0).GetControls().GetAt(0);
    // With exactly two children, index 1 is the last one and index 2 is the first past the end.
    ASSERT_EQ(main->GetSubControls()->GetCount(), 2u);
    EXPECT_EQ(Narrow(SkinEditor::DescribeNeedOfChild(*main, 1)),
              "The application's window needs this control: the class Framework.Panel of mainControl needs a child "
              "status of the class Framework.Label. Without it, an export writes a description the application "
              "cannot start from.");
    // Child 0 is a label too, but the rule asks for the name "status", so a matching class alone
    // does not make a child needed.
    EXPECT_EQ(Narrow(SkinEditor::DescribeNeedOfChild(*main, 0)), "");
    // An index past the last child gives an empty text.
    EXPECT_EQ(Narrow(SkinEditor::DescribeNeedOfChild(*main, 2)), "");
}

} // namespace
} // namespace ZEK::Testing
