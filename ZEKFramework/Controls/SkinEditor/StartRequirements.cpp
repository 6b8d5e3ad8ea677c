/*
 * Turns the start checks into sentences for the person, where an empty string means nothing stands
 * against the step. Two functions judge one removal, of a top-level control or of a child, and
 * read the running application; the third goes through the whole description of the factory it is
 * given. The main control's name comes from the running application in both the removal and the
 * export check. The rules for window size and required children lie in DescriptionChecks; the code
 * here picks what to check and words the answer.
 */
#include "ZEKFramework/Controls/SkinEditor/StartRequirements.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/DescriptionChecks.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"

#include <string>

namespace ZEK::SkinEditor {

namespace {

// The name is preset, so that without a running application the checks compare with "mainControl".
WString MainControlName()
{
    WString name(u"mainControl");
    if (const LFrameworkApp* app = LFrameworkApp::GetApplication()) {
        app->GetMainControlName(name);
    }
    return name;
}

// Whether skin is the application's first: the one a start falls back to.
bool IsFirstSkin(const LAppSkin& skin)
{
    const LFrameworkApp* app = LFrameworkApp::GetApplication();
    const ConstRCPtr<LControlFactory>& factory = app ? app->GetControlFactory() : NullRCPtr<LControlFactory>;
    const ConstRCPtr<LApplicationDescriptor> application =
        factory ? factory->GetApplicationDescriptor() : ConstRCPtr<LApplicationDescriptor>();
    // The skins are compared by address: an equal copy of the first skin does not count as the
    // first. The count is tested before element 0 is read.
    return application && application->GetAppSkins().GetCount() > 0 &&
           (*application->GetAppSkins().GetAt(0)).Get() == &skin;
}

// The pointer is borrowed from the application, and null without an application or a factory.
const LControlFactory* Factory()
{
    const LFrameworkApp* app = LFrameworkApp::GetApplication();
    return app && app->GetControlFactory() ? app->GetControlFactory().Get() : nullptr;
}

} // namespace

WString DescribeNeedOfTopLevelControl(const LAppSkin& skin, const WString& name)
{
    const WString main = MainControlName();
    std::uint32_t named = 0;
    const LAppSkin::ControlList& controls = skin.GetControls();
    for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
        const ConstRCPtr<LControlDescriptor>& control = *controls.GetAt(i);
        // Null entries count as 0. The condition binds tighter than the ?:, so exactly one is
        // added for a control with the main name.
        named += control && control->GetName() == main ? 1 : 0;
    }
    // With two controls of the main name, named is 2 and removing one leaves the other to start
    // from, so nothing is said.
    if (name != main || named != 1 || skin.IsFrameworkSkinning()) {
        return WString();
    }
    // A start whose stored skin cannot make the main window falls back to the
    // first skin: only without the first skin's does nothing start.
    if (IsFirstSkin(skin)) {
        return FormatEditorText(WString(u"The application's main window is made from %s: without it, an export "
                                        u"writes a description that neither the application nor the editor can start "
                                        u"from."),
                                {name});
    }
    return FormatEditorText(WString(u"The application's main window is made from %s: without it, the skin %s cannot "
                                    u"be loaded or started with."),
                            {name, skin.GetName().ToString()});
}

WString DescribeNeedOfChild(const LControlDescriptor& parent, std::uint32_t index)
{
    const LControlFactory* factory = Factory();
    const ConstRCPtr<LControlDescriptor::SubControlList>& children = parent.GetSubControls();
    // The order matters: the list is tested before its count, and the count before the element at
    // index is read. A null child has no name to check and gives an empty answer.
    if (!factory || !children || index >= children->GetCount() || !*children->GetAt(index)) {
        return WString();
    }
    const WString name = (*children->GetAt(index))->GetName();
    // The list goes in as it stands, the child in question still in it, along with that child's
    // index and name.
    const DescriptionChecks::RequiredChildBreach breach = DescriptionChecks::FindRequiredChildBreach(
        *factory, parent.GetClassName(), children.Get(), static_cast<std::int64_t>(index), &name);
    if (!breach.broken) {
        return WString();
    }
    // The class in the sentence is the one the broken rule asks for, not the one the child's
    // descriptor has.
    return FormatEditorText(WString(u"The application's window needs this control: the class %s of %s needs a child "
                                    u"%s of the class %s. Without it, an export writes a description the application "
                                    u"cannot start from."),
                            {parent.GetClassName(), parent.GetName(), name, WString(breach.rule.className)});
}

// Goes through the skins first and the required children after them, and returns at the first
// problem, so the question gives one reason even when there are several.
WString DescribeUnstartableExport(const LControlFactory& factory, const WString& path)
{
    const ConstRCPtr<LApplicationDescriptor>& application = factory.GetApplicationDescriptor();
    if (!application) {
        return WString();
    }
    // Without its main window neither the application nor the editor starts:
    // the first skin needs the main control (a start whose stored skin lacks
    // it falls back to the first), and a skin with one needs a size a window
    // can have.
    const LApplicationDescriptor::AppSkinList& skins = application->GetAppSkins();
    const WString main = MainControlName();
    for (std::uint32_t s = 0; s < skins.GetCount(); ++s) {
        const ConstRCPtr<LAppSkin>& skin = *skins.GetAt(s);
        // The first skin is checked even when it lacks the main control, since that lack is itself
        // the problem; a later skin without one is passed over. With skins A, B and C of which
        // just C has the control, A and C are checked. A null skin gives false here, which keeps
        // the next line from dereferencing it.
        const bool checked = skin && !skin->IsFrameworkSkinning() && (s == 0 || skin->IndexOfControl(main) >= 0);
        const std::string why = checked ? DescriptionChecks::DescribeMainWindowProblem(*skin, main, {}) : std::string();
        if (!why.empty()) {
            return FormatEditorText(WString(u"The description this export writes to %s can start neither the "
                                            u"application nor the editor: %s.\n\nExport it anyway?"),
                                    {path, FromUtf8(why)});
        }
    }
    // Reached when no skin had a main window problem. This question speaks of the application
    // alone, not of the editor too.
    const std::string why = DescriptionChecks::DescribeMissingRequiredChild(factory, *application, {});
    if (why.empty()) {
        return WString();
    }
    return FormatEditorText(WString(u"The description this export writes to %s cannot start the application: %s.\n\n"
                                    u"Export it anyway?"),
                            {path, FromUtf8(why)});
}

} // namespace ZEK::SkinEditor
