/*
 * Checks that a broken application description is refused at start with an exact, readable
 * message, and that a good one passes. One path goes through files: a fresh factory loads a
 * fixture folder, and the refusal is either the load's own failure or the first message from a
 * chain of three checks. The other path reads no file: it asks the factory about class relations
 * and runs the required-child search on a child list built by hand. Both paths use the same
 * factory set-up, in which a panel class carries two required-child rules.
 */
#include "ZEKFramework/ControlBase/Factory/DescriptionChecks.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/MultiStateButton.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/RequiredChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace ZEK {
namespace {

using Testing::Narrow;

// The children the test's main control class "Test.Main" needs.
constexpr RequiredChildRule kTestMainChildren[] = {
    RequiredChildOf<LButton>(u"exitButton", u"Framework.Button"),
    RequiredChildOf<LLabel>(u"statusLabel", LLabel::kClassName),
};

// A factory with the framework's controls, "Test.Main" (a panel) and its rules.
RCPtr<LControlFactory> MakeFactory()
{
    const RCPtr<LControlFactory> factory(new LControlFactory(WString(u"DescriptionChecksTests")));
    RegisterControlsLibrary(*factory);
    // The last argument tells the factory which C++ class the creator makes. The second test
    // registers "Test.Plain" without it, and that class then fails the class question although its
    // creator makes an LButton.
    factory->RegisterControlClass(WString(u"Test.Main"), &LControl::Create<LPanel>, WString(),
                                  &ThrowControlKind<LPanel>);
    // The rules lie in an array at namespace scope, so they outlive the factories made here.
    factory->SetRequiredChildren(WString(u"Test.Main"), kTestMainChildren);
    return factory;
}

// What a start from the description of folder is refused for: the load's
// failure, else the checks in the order a program makes them.
std::string Refusal(LControlFactory& factory, const std::filesystem::path& folder)
{
    const WString path(folder.string().c_str());
    // FAILED is true for negative HRESULTs only. The return is needed because the checks below
    // read the application descriptor that a successful load leaves in the factory.
    if (FAILED(factory.LoadApplication(path, 9))) {
        return JsonSkinStorage::GetLastLoadFailure();
    }
    const std::string description = factory.NameDescription(path);
    const ConstRCPtr<LApplicationDescriptor>& application = factory.GetApplicationDescriptor();
    // The main window check looks at the first skin alone and needs the load to have given at
    // least one. GetAt returns a pointer to a counted pointer, hence the double dereference.
    std::string refusal = DescriptionChecks::DescribeMainWindowProblem(**application->GetAppSkins().GetAt(0),
                                                                       WString(u"mainControl"), description);
    // Each check runs only while no earlier one has spoken, so a description with two problems
    // reports the earlier one. Changing this order changes which message a fixture gets.
    if (refusal.empty()) {
        refusal = DescriptionChecks::DescribeMissingRequiredChild(factory, *application, description);
    }
    if (refusal.empty()) {
        refusal = DescriptionChecks::DescribeUnusableImage(description);
    }
    return refusal;
}

// Each fixture is the good description with one fault: each is refused
// naming its file, the control's path (or the part or image) and what is
// wrong, and the good one starts.
TEST(DescriptionChecksTest, EachBrokenDescriptionIsRefusedNamingTheFileAndWhatInIt)
{
    const std::filesystem::path fixtures(ZEK_START_CHECK_FIXTURES);
    // The expected paths are put together with the same path class and string() conversion as the
    // folder handed to Refusal, so that separators agree. The messages are compared character by
    // character.
    const auto file = [&](const char* name) { return (fixtures / name / "Application.dsc").string(); };
    const auto image = [&](const char* name) { return (fixtures / name / "Images" / "Mask.png").string(); };
    // This piece starts and ends with a space, so the texts joined to it must not add their own.
    const auto of = [&](const char* name) { return " of the description \"" + file(name) + "\" "; };
    // Follows directly after the size, as in "is 40000 x 200" + " pixels, ...". The width 40000 is
    // above 16384 while 200 is in range, and -800 is below 1, so one bad side is enough for a
    // refusal.
    const std::string window = " pixels, a size the window system cannot make for the main window: a window is 1 to "
                               "16384 pixels wide and 1 to 16384 pixels high";
    const std::string drawn = " (the part \"P.corner\" is drawn from it)";
    const struct {
        const char* fixture;
        // An empty text means that the description must start. The image limits are two separate
        // ones: 16777216 is 4096 x 4096, so an image of the full 16384 pixels on one side may have
        // at most 1024 on the other. The 20000 x 20000 fixture breaks both, with 400000000 pixels
        // in all.
        std::string says;
    } cases[] = {
        {"Good", ""},
        {"MissingChild", "the control \"Skin1/mainControl\"" + std::string(of("MissingChild")) +
                             "has no child control \"exitButton\" of the class \"Framework.Button\", which its class "
                             "\"Test.Main\" needs"},
        {"WrongClass", "the control \"Skin1/mainControl/exitButton\"" + std::string(of("WrongClass")) +
                           "has the class \"Framework.Label\", where the class \"Test.Main\" of its parent needs a "
                           "child of that name of the class \"Framework.Button\""},
        {"HiddenByDuplicate",
         "the control \"Skin1/mainControl/exitButton\"" + std::string(of("HiddenByDuplicate")) +
             "has the class \"Framework.Label\", where the class \"Test.Main\" of its parent needs a child of that "
             "name of the class \"Framework.Button\" (a later child of that name has that class, but the first "
             "child of a name is the one that counts)"},
        {"NoMainControl", "the skin \"Skin1\"" + std::string(of("NoMainControl")) +
                              "has no top-level control \"mainControl\", which the main window is made from"},
        {"NegativeSize",
         "the control \"Skin1/mainControl\"" + std::string(of("NegativeSize")) + "is -800 x 200" + window},
        {"HugeSize", "the control \"Skin1/mainControl\"" + std::string(of("HugeSize")) + "is 40000 x 200" + window},
        {"ImageNotPng", "the image \"" + image("ImageNotPng") + "\"" + of("ImageNotPng") +
                            "cannot be used: it is no PNG image" + drawn},
        {"ImageCutShort", "the image \"" + image("ImageCutShort") + "\"" + of("ImageCutShort") +
                              "cannot be used: its PNG data is damaged or cut short" + drawn},
        {"ImageEmpty",
         "the image \"" + image("ImageEmpty") + "\"" + of("ImageEmpty") + "cannot be used: its file is empty" + drawn},
        {"ImageTooLarge", "the image \"" + image("ImageTooLarge") + "\"" + of("ImageTooLarge") +
                              "cannot be used: it has 20000 x 20000 pixels; an image may have at most 16384 pixels a "
                              "side and 16777216 in all" +
                              drawn},
        {"PartTooLarge", file("PartTooLarge") + ": the part \"P.corner\" is 100000 x 100000 pixels, and a part drawn "
                                                "from an image, a mask or a gradient may have at most 16384 pixels a "
                                                "side and 16777216 in all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A new factory for each fixture keeps the descriptor of one case from reaching the next.
        // EXPECT_EQ lets the loop go on, so one wrong message does not hide the others.
        const RCPtr<LControlFactory> factory = MakeFactory();
        EXPECT_EQ(Refusal(*factory, fixtures / c.fixture), c.says);
    }
}

// A required child counts by the C++ class its skin class makes, as the
// control finds it: a class derived from the one asked for will do, a class
// registered without its kind or not registered will not.
TEST(DescriptionChecksTest, AChildOfAClassDerivedFromTheOneNeededWillDo)
{
    const RCPtr<LControlFactory> factory = MakeFactory();
    factory->RegisterControlClass(WString(u"Test.Plain"), &LControl::Create<LButton>);
    EXPECT_TRUE(factory->IsControlClassOf<LButton>(WString(u"Framework.Button")));
    EXPECT_TRUE(factory->IsControlClassOf<LButton>(WString(u"Framework.MultiStateButton")));
    EXPECT_TRUE(factory->IsControlClassOf<LControl>(WString(u"Framework.Label")));
    EXPECT_FALSE(factory->IsControlClassOf<LButton>(WString(u"Framework.Label")));
    // The relation runs one way: a multi-state button counts as a button, but a button does not
    // count as a multi-state button.
    EXPECT_FALSE(factory->IsControlClassOf<LMultiStateButton>(WString(u"Framework.Button")));
    EXPECT_FALSE(factory->IsControlClassOf<LButton>(WString(u"Test.Plain")));
    EXPECT_FALSE(factory->IsControlClassOf<LButton>(WString(u"Test.NotThere")));

    // The rule reads the same: a multi-state exit button breaks nothing; the
    // child left out (one about to be removed) does not count.
    RCPtr<LSkinDescriptor::SubControlList> children(new LSkinDescriptor::SubControlList());
    // The order matters below: exitButton gets index 0 and statusLabel index 1.
    for (const auto& [name, className] :
         {std::pair{u"exitButton", u"Framework.MultiStateButton"}, std::pair{u"statusLabel", u"Framework.Label"}}) {
        children->Add(ConstCastRCPtr(
            LControlDescriptor::Create(WString(className), WString(name), WString(u"Test.Main"), WString(u"Std"))));
    }
    // The exit button has another class name than the rule gives, and it passes because the C++
    // class behind the name decides.
    EXPECT_FALSE(DescriptionChecks::FindRequiredChildBreach(*factory, WString(u"Test.Main"), children.Get()).broken);
    // The last argument is the index of the child to leave out. Index 1 takes away statusLabel, so
    // its rule breaks while the exit button still meets its own.
    const DescriptionChecks::RequiredChildBreach without =
        DescriptionChecks::FindRequiredChildBreach(*factory, WString(u"Test.Main"), children.Get(), 1);
    // Fatal, because the rule read next belongs to a breach that was found.
    ASSERT_TRUE(without.broken);
    EXPECT_EQ(std::u16string(without.rule.name), u"statusLabel");
    // No child of that name remains, which is a different breach from a child of the wrong class.
    EXPECT_FALSE(without.found);
}

} // namespace
} // namespace ZEK
