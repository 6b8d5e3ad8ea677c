/*
 * Checks the factory that makes controls from descriptors through create functions registered by
 * class name, and that loads an application's description from a folder. Loading tries the JSON
 * description first and the XML files after it; a control is then looked up by name in the current
 * skin and built by the function registered for its class. The fixture gives each test a folder
 * and a zeroed counter. A factory also publishes itself and its description for the whole process
 * and withdraws both when it dies, so the lifetime of the factories matters in these tests.
 */
#include "Support/ExceptionTextCheck.h"
#include "Support/StandInApplicationServices.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/SkinFileSource.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;
using Testing::SkinTestFolder;
using Testing::Wide;

// A control class of the tests: counts what its create functions built.
class TestControl : public LControl {
public:
    using LControl::LControl;
    // Both pointers record what the create function was passed. They own nothing and serve for
    // comparison only.
    const LControl* createdParent = nullptr;
    const LRootWindow* createdRootWindow = nullptr;
};

// Global because create functions are plain function pointers and cannot carry state of their own;
// SetUp resets it.
int gCreated = 0;

ConstRCPtr<LControl>& CreateTestControl(ConstRCPtr<LControl>& result, const ConstRCPtr<LControl>& parent,
                                        const ConstRCPtr<LControlDescriptor>& descriptor,
                                        const ConstRCPtr<LRootWindow>& rootWindow)
{
    // The descriptor is used without a check, so this function must be called with one.
    RCPtr<TestControl> control(new TestControl(descriptor->GetName()));
    control->createdParent = parent.Get();
    control->createdRootWindow = rootWindow.Get();
    ++gCreated;
    // The caller's pointer takes the control over, and the same reference is returned, as the
    // signature of create functions asks.
    result = control;
    return result;
}

// Neither counts nor looks at its arguments. Its purpose is to be a second address, so that a test
// can tell which registration won.
ConstRCPtr<LControl>& CreateOtherControl(ConstRCPtr<LControl>& result, const ConstRCPtr<LControl>&,
                                         const ConstRCPtr<LControlDescriptor>&, const ConstRCPtr<LRootWindow>&)
{
    result = ConstRCPtr<LControl>(new LControl(WString(u"other")));
    return result;
}

// Whether text is what asking for an unregistered class throws.
::testing::AssertionResult IsUnregisteredClassError(const char* text)
{
    // The error text must name the function and source file that threw, so renaming either means
    // changing this line too.
    return ZEK::Test::IsExceptionText(text, "Runtime Error", {}, "ZEK::LControlFactory::GetControlCreateFunction",
                                      "ZEKFramework/ControlBase/Factory/ControlFactory.cpp");
}

std::string Placement()
{
    // One axis of a layout: at offset 0 from the parent, 100 in size, with minimum and maximum at
    // 0. SubControl uses the same text for x and y.
    return R"({"position": {"anchor": 0, "docked": false, "reference": "parent", "relOffset": 0, "absOffset": 0},
               "size": {"reference": "self", "relOffset": 0, "absOffset": 100},
               "minSize": {"reference": "self", "relOffset": 0, "absOffset": 0},
               "maxSize": {"reference": "self", "relOffset": 0, "absOffset": 0}})";
}

std::string SubControl(const std::string& name, bool visible)
{
    // The name is pasted in unescaped, so it must hold no quotes or backslashes. The flag becomes
    // a bare JSON true or false.
    return R"({"name": ")" + name + R"(", "class": "Test.Window", "skin": "Std", "layout": {"clip": true, "zOrder": 0,
             "lOrder": 0, "tabStop": 0, "visible": )" +
           (visible ? "true" : "false") + R"(, "xPlacement": )" + Placement() + R"(, "yPlacement": )" + Placement() +
           "}}";
}

// A description with the locales given and one skin "Skin1" whose controls are
// "mainControl" (hidden) and "other".
std::string Description(const std::string& locales)
{
    // The entries refer to each other by name: the control class "Test.Window" with skin "Std"
    // lists the look, the look uses the part, and the part uses the colorizer. The locales are
    // pasted in as the text of a JSON array, such as "[9, 7]". The title has texts for 9 (English)
    // and 7 (German).
    return R"({"name": "FactoryTest", "locales": )" + locales + R"(,
        "colorizers": [{"name": "Factory.red", "color": "#FF0000FF", "type": "solid"}],
        "parts": [{"name": "Factory.fill", "width": 0, "height": 0, "resize": "stretch", "colorizer": "Factory.red"}],
        "looks": [{"name": "Factory.look", "clientPart": {"name": "Factory.fill", "offsetLeft": 0, "offsetTop": 0,
                   "offsetRight": 0, "offsetBottom": 0}}],
        "controls": [{"class": "Test.Window", "skin": "Std", "lookList": ["Factory.look"]}],
        "skins": [{"name": "Skin1", "font": {"family": "Arial", "size": 8.25, "style": 0},
                   "stringTable": [{"id": "TITLE", "strings": [{"lcid": 9, "text": "Title"},
                                                               {"lcid": 7, "text": "Titel"}]}],
                   "subControls": [)" +
           SubControl("mainControl", false) + ", " + SubControl("other", true) + "]}]}";
}

class ControlFactoryTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, but the counter is global and would
    // carry over.
    void SetUp() override { gCreated = 0; }

    RCPtr<LControlFactory> MakeFactory() { return RCPtr<LControlFactory>(new LControlFactory(WString(u"Updater"))); }

    // A factory that loaded Description(locales) from the temporary folder.
    RCPtr<LControlFactory> LoadedFactory(const std::string& locales = "[9]", std::uint32_t locale = 9)
    {
        // A further call within the same test replaces the file, so each factory loads the
        // description it was asked for.
        mFolder.Write("Application.dsc", Description(locales));
        RCPtr<LControlFactory> factory = MakeFactory();
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_EQ(factory->LoadApplication(mFolder.Folder(), locale), S_OK);
        return factory;
    }

    SkinTestFolder mFolder;
};

TEST_F(ControlFactoryTest, FirstRegistrationStaysAndNamesMatchExactly)
{
    RCPtr<LControlFactory> factory = MakeFactory();
    EXPECT_EQ(factory->RegisterControlClass(WString(u"Framework.Button"), &CreateTestControl), S_OK);
    // The second registration has no effect but still returns S_OK, so a caller cannot tell from
    // the result that it was ignored.
    EXPECT_EQ(factory->RegisterControlClass(WString(u"Framework.Button"), &CreateOtherControl), S_OK);

    ControlCreateFunction found = nullptr;
    EXPECT_EQ(factory->GetControlCreateFunction(WString(u"Framework.Button"), found), S_OK);
    EXPECT_EQ(found, &CreateTestControl);

    // Caught by hand instead of with EXPECT_THROW, because the text of the error is checked as
    // well. The name differs from the registered one only in case.
    try {
        factory->GetControlCreateFunction(WString(u"framework.button"), found);
        ADD_FAILURE() << "an unregistered class must throw";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(IsUnregisteredClassError(error.what()));
    }
}

TEST_F(ControlFactoryTest, TheCppClassNameOfTheFirstRegistrationIsRecorded)
{
    RCPtr<LControlFactory> factory = MakeFactory();
    // The third argument is optional. It follows the same rule as the function: the first
    // registration of a class decides.
    factory->RegisterControlClass(WString(u"App.Main"), &CreateTestControl, WString(u"LMain"));
    factory->RegisterControlClass(WString(u"App.Main"), &CreateOtherControl, WString(u"LOther"));
    factory->RegisterControlClass(WString(u"App.Plain"), &CreateTestControl);
    EXPECT_EQ(Narrow(factory->GetControlClassCppName(WString(u"App.Main"))), "LMain");
    EXPECT_TRUE(factory->GetControlClassCppName(WString(u"App.Plain")).IsEmpty());
    // An unknown class gives an empty name here, whereas asking for its create function throws.
    EXPECT_TRUE(factory->GetControlClassCppName(WString(u"App.None")).IsEmpty());
}

TEST_F(ControlFactoryTest, BuildingCachesTheCreateFunctionInTheDescriptor)
{
    // Made directly and not loaded, so nothing has looked up its create function yet.
    const ConstRCPtr<LControlDescriptor> descriptor =
        LControlDescriptor::Create(WString(u"Test.Window"), WString(u"window"), WString(u"Owner"), WString(u"Std"));
    RCPtr<LControlFactory> factory = MakeFactory();

    // Unregistered: the error, nothing cached, nothing built.
    EXPECT_THROW(factory->CreateControl(descriptor, nullptr), std::runtime_error);
    EXPECT_EQ(descriptor->GetCreateFunction(), nullptr);
    EXPECT_EQ(gCreated, 0);

    factory->RegisterControlClass(WString(u"Test.Window"), &CreateTestControl);
    const ConstRCPtr<LControl> parent(new LControl(WString(u"parent")));
    const ConstRCPtr<LControl> child = factory->CreateControl(descriptor, parent);
    ASSERT_TRUE(child);
    EXPECT_EQ(Narrow(child->GetName()), "window");
    // The cast of a reference throws if the control is of another class, so this also proves which
    // function built it.
    EXPECT_EQ(dynamic_cast<const TestControl&>(*child).createdParent, parent.Get());
    EXPECT_EQ(descriptor->GetCreateFunction(), &CreateTestControl);

    // A factory that never registered the class builds from the cache.
    RCPtr<LControlFactory> other = MakeFactory();
    const ConstRCPtr<LRootWindow> root = LRootWindow::Create();
    // This succeeds without a registration in the second factory only because the first one stored
    // the function in the descriptor.
    const ConstRCPtr<LControl> top = other->CreateRootControl(descriptor, root);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetRootWindow(), root);
    EXPECT_EQ(dynamic_cast<const TestControl&>(*top).createdRootWindow, root.Get());
    // One child control and one root control; the failed attempt at the start added nothing.
    EXPECT_EQ(gCreated, 2);
}

TEST_F(ControlFactoryTest, AControlThatContainsItselfIsRefusedNotMadeWithoutEnd)
{
    // Controls make their children through the application's factory.
    struct Services : Testing::StandInApplicationServices {
        ConstRCPtr<LControlFactory> factory;
        const ConstRCPtr<LControlFactory>& GetControlFactory() const override { return factory; }
    } services;
    RCPtr<LControlFactory> factory = MakeFactory();
    // Must be set before anything is created, since the children are made through the factory
    // these services return.
    services.factory = factory;
    factory->RegisterControlClass(WString(u"Test.Loop"), &LControl::Create<LControl>);
    // Create returns a pointer to const, while InsertSubControl changes the descriptor, hence the
    // cast. Each call makes a separate descriptor, even for the same name.
    const auto make = [](const char16_t* name) {
        return RCPtr<LControlDescriptor>(ConstCastRCPtr(
            LControlDescriptor::Create(WString(u"Test.Loop"), WString(name), WString(u"Owner"), WString(u"Std"))));
    };
    // Directly, and through a child.
    const RCPtr<LControlDescriptor> self = make(u"self");
    // The shortest loop: the descriptor is its own child.
    self->InsertSubControl(self);
    const RCPtr<LControlDescriptor> outer = make(u"outer");
    const RCPtr<LControlDescriptor> inner = make(u"inner");
    // The first child is an ordinary one; the way back to outer leads through the second, inner.
    outer->InsertSubControl(make(u"plain"));
    outer->InsertSubControl(inner);
    inner->InsertSubControl(outer);
    for (const RCPtr<LControlDescriptor>& looped : {self, outer}) {
        const ConstRCPtr<LControl> parent(new LControl(WString(u"parent")));
        try {
            factory->CreateControl(looped, parent);
            ADD_FAILURE() << "a control that contains itself must be refused";
        } catch (const std::runtime_error& error) {
            // Only part of the message is compared: the class name and the complaint.
            EXPECT_NE(std::string(error.what()).find("of class \"Test.Loop\" contains itself"), std::string::npos)
                << error.what();
        }
        // Nothing of it stays under the parent.
        EXPECT_EQ(parent->GetChildCount(), 0u);
    }
    // Breaks both loops. Counted descriptors that refer to each other would never reach a count of
    // zero, so they would stay allocated after the test.
    ConstRCPtr<LControlDescriptor> taken;
    self->TakeSubControlAt(0, taken);
    inner->TakeSubControlAt(0, taken);

    // A control nested as deep as descriptions go is made.
    const RCPtr<LControlDescriptor> top = make(u"level");
    // Makes a chain of 21 descriptors, the top and 20 below it, each the only child of the one
    // before. They share one class and one name, which shows that neither makes a control count as
    // containing itself; only the same descriptor on the way down does.
    RCPtr<LControlDescriptor> deepest = top;
    for (int i = 0; i < 20; ++i) {
        const RCPtr<LControlDescriptor> next = make(u"level");
        deepest->InsertSubControl(next);
        deepest = next;
    }
    EXPECT_TRUE(factory->CreateControl(top, ConstRCPtr<LControl>(new LControl(WString(u"parent")))));
}

TEST_F(ControlFactoryTest, RegisteredNullFunctionBuildsNothing)
{
    const ConstRCPtr<LControlDescriptor> descriptor =
        LControlDescriptor::Create(WString(u"Test.Null"), WString(u"window"), WString(u"Owner"), WString(u"Std"));
    RCPtr<LControlFactory> factory = MakeFactory();
    // A null function still counts as a registration, so creating gives an empty pointer instead
    // of throwing the error for an unregistered class.
    factory->RegisterControlClass(WString(u"Test.Null"), nullptr);
    EXPECT_FALSE(factory->CreateControl(descriptor, nullptr));
    EXPECT_FALSE(factory->CreateRootControl(descriptor, LRootWindow::Create()));
    // A null descriptor gives an empty result as well.
    EXPECT_FALSE(factory->CreateControl(nullptr, nullptr));
}

TEST_F(ControlFactoryTest, CreateControlByNameShowsAndAttachesTheTopControl)
{
    RCPtr<LControlFactory> factory = LoadedFactory();
    // Registering after the load is early enough, as the function is only needed once a control is
    // built.
    factory->RegisterControlClass(WString(u"Test.Window"), &CreateTestControl);
    const ConstRCPtr<LRootWindow> root = LRootWindow::Create();

    EXPECT_FALSE(factory->CreateControlByName(WString(u"missingControl"), root));
    // Control names are case-sensitive too, and an unknown name gives an empty pointer, not an
    // exception.
    EXPECT_FALSE(factory->CreateControlByName(WString(u"MAINCONTROL"), root));
    EXPECT_EQ(gCreated, 0);

    const ConstRCPtr<LControlDescriptor>& descriptor = factory->FindControlDescriptor(WString(u"mainControl"));
    ASSERT_TRUE(descriptor);
    ASSERT_FALSE(descriptor->GetLayout()->visible);
    const ConstRCPtr<LControl> control = factory->CreateControlByName(WString(u"mainControl"), root);
    ASSERT_TRUE(control);
    EXPECT_EQ(Narrow(control->GetName()), "mainControl");
    EXPECT_EQ(control->GetRootWindow(), root);
    // The layout changed is the one in the loaded descriptor, not a copy of it, so the control
    // stays marked visible there after this call.
    EXPECT_TRUE(descriptor->GetLayout()->visible);

    // Another application skin is searched when one is given; a skin index
    // outside the skins finds nothing.
    const ConstRCPtr<LAppSkin> skin = *factory->GetApplicationDescriptor()->GetAppSkins().GetAt(0);
    EXPECT_TRUE(factory->FindControlDescriptor(WString(u"other"), skin));
    // The description has a single skin, so 1 is one past the end. The index is taken all the
    // same, and the lookups after it come back empty.
    factory->SetCurrentAppSkin(1);
    EXPECT_FALSE(factory->FindControlDescriptor(WString(u"other")));
    EXPECT_FALSE(factory->GetStringTable());
}

TEST_F(ControlFactoryTest, LoadsFromAFolderAndChoosesTheLocale)
{
    // The low ten bits of a Windows locale id are its language: 0x0407 gives 7 and 0x0C0A gives
    // 10. Language 7 is chosen where the description lists it; otherwise, with only 9 on offer,
    // the choice is 9.
    const struct {
        const char* locales;
        std::uint32_t requested;
        std::uint32_t chosen;
    } cases[] = {{"[9]", 0x0407, 9}, {"[9, 7]", 0x0407, 7}, {"[9]", 0x0C0A, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locales + std::string(" / ") + std::to_string(c.requested));
        RCPtr<LControlFactory> factory = LoadedFactory(c.locales, c.requested);
        ASSERT_TRUE(factory->GetApplicationDescriptor());
        EXPECT_EQ(factory->GetStorageKind(), LControlFactory::kStorageJson);
        EXPECT_EQ(factory->GetCurrentAppSkin(), 0);
        EXPECT_EQ(factory->GetCurrentLocale(), c.chosen);
        // The chosen locale must reach three places: the factory, the description and the string
        // table of the current skin.
        EXPECT_EQ(factory->GetApplicationDescriptor()->GetCurrentLocale(), c.chosen);
        ASSERT_TRUE(factory->GetStringTable());
        EXPECT_EQ(factory->GetStringTable()->GetCurrentLocale(), c.chosen);
    }
}

TEST_F(ControlFactoryTest, PublishesItsDescriptionAndItselfWhileItLives)
{
    // Declared outside the block so that the description outlives its factory; the checks after
    // the block then show that the factory withdrew it, not that it was destroyed.
    ConstRCPtr<LApplicationDescriptor> loaded;
    {
        RCPtr<LControlFactory> factory = LoadedFactory();
        loaded = factory->GetApplicationDescriptor();
        EXPECT_EQ(ApplicationServices::GetApplicationDescriptor(), loaded);
        EXPECT_EQ(GetSkinFileSource(), static_cast<ISkinFileSource*>(factory.Get()));

        // An empty skin list is enough, as only the identity of the description is compared.
        const ConstRCPtr<LApplicationDescriptor> replacement =
            LApplicationDescriptor::Create(WString(u"Replacement"), LApplicationDescriptor::AppSkinList());
        EXPECT_EQ(factory->SetApplicationDescriptor(replacement), S_OK);
        EXPECT_EQ(ApplicationServices::GetApplicationDescriptor(), replacement);
    }
    EXPECT_FALSE(ApplicationServices::GetApplicationDescriptor());
    EXPECT_EQ(GetSkinFileSource(), nullptr);

    // A factory leaves what another one installed since.
    RCPtr<LControlFactory> first = LoadedFactory();
    RCPtr<LControlFactory> second = MakeFactory();
    // Setting a description is enough to publish this factory; it has loaded nothing from the
    // folder.
    second->SetApplicationDescriptor(loaded);
    // Drops the last reference, so the first factory is destroyed here. It must withdraw only what
    // is still its own, and by now the second has replaced both entries.
    first = nullptr;
    EXPECT_EQ(GetSkinFileSource(), static_cast<ISkinFileSource*>(second.Get()));
    EXPECT_EQ(ApplicationServices::GetApplicationDescriptor(), loaded);
    second = nullptr;
    EXPECT_FALSE(ApplicationServices::GetApplicationDescriptor());
}

TEST_F(ControlFactoryTest, FallsBackToTheXmlDescription)
{
    // No Application.dsc is written, so the JSON attempt fails and the XML files are read. The
    // table with the id "Updater|buttonOk" ends up at the control buttonOk, as the checks at the
    // end show.
    mFolder.Write("StringTables.xml", R"(<StringTables><Application Name="Updater"/>
        <StringTable ID="|Updater"><String ID="TITLE"><Locale LCID="9">Title</Locale></String></StringTable>
        <StringTable ID="Updater|buttonOk"><String ID="CAPTION"><Locale LCID="9">OK</Locale></String></StringTable>
        </StringTables>)");
    // Holds no tables, so the caption found below can only come from StringTables.xml.
    mFolder.Write("FrameworkStrings.xml", "<StringTables/>");
    mFolder.Write("Skins.xml", R"(<Description><Skins><Skin Name="Default" FontName="Sans" FontSize="9">
        <SubControl Class="Button" Name="buttonOk"><Skin Name="Plain"/></SubControl></Skin></Skins></Description>)");

    RCPtr<LControlFactory> factory = MakeFactory();
    // Accepts any result that is not negative, not just S_OK.
    ASSERT_GE(factory->LoadApplication(mFolder.Folder(), 0x0407), 0);
    EXPECT_EQ(factory->GetStorageKind(), LControlFactory::kStorageXml);
    EXPECT_EQ(factory->GetCurrentAppSkin(), 0);
    const ConstRCPtr<LApplicationDescriptor>& application = factory->GetApplicationDescriptor();
    ASSERT_TRUE(application);
    EXPECT_EQ(Narrow(application->GetName()), "Updater");
    ASSERT_EQ(application->GetAppSkins().GetCount(), 1u);
    const ConstRCPtr<LAppSkin>& skin = *application->GetAppSkins().GetAt(0);
    EXPECT_EQ(Narrow(skin->GetName().name), "Default");

    // The tables of this path carry the factory's locale (none chosen yet) and English.
    const ConstRCPtr<LStringTable> skinTable = factory->GetStringTable();
    ASSERT_TRUE(skinTable);
    // The locale asked for, 0x0407, does not show up here: the table carries the factory's own
    // value, which is still 0xFFFFFFFF.
    EXPECT_EQ(skinTable->GetCurrentLocale(), 0xFFFFFFFFu);
    EXPECT_EQ(skinTable->GetSecondaryLocale(), 9u);
    const ConstRCPtr<LControlDescriptor>& button = factory->FindControlDescriptor(WString(u"buttonOk"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->GetStringTable());
    EXPECT_EQ(button->GetStringTable()->GetCurrentLocale(), 0xFFFFFFFFu);
    WString caption;
    // The caption exists only for locale 9. The current locale has no text, so the lookup finds it
    // through the secondary one.
    EXPECT_TRUE(button->GetStringTable()->GetString(u"CAPTION", caption));
    EXPECT_EQ(Narrow(caption), "OK");
}

TEST_F(ControlFactoryTest, BothStoragesFailing)
{
    RCPtr<LControlFactory> factory = MakeFactory();
    // Nothing was written to the folder, so JSON and XML both fail.
    const ZEKRESULT result = factory->LoadApplication(mFolder.Folder(), 9);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(factory->GetStorageKind(), LControlFactory::kStorageNone);
    EXPECT_FALSE(factory->GetApplicationDescriptor());
    // The index reads 0 even though there are no skins, so it does not tell whether a skin exists;
    // the skin count and the description do.
    EXPECT_EQ(factory->GetCurrentAppSkin(), 0);
    EXPECT_EQ(factory->GetAppSkinCount(), 0);
    EXPECT_EQ(factory->GetImageFileNames().GetCount(), 0u);
    EXPECT_TRUE(factory->GetImageFilePath(WString(u"Knob.png")).IsEmpty());
    EXPECT_FALSE(factory->CreateControlByName(WString(u"mainControl"), nullptr));
}

TEST_F(ControlFactoryTest, DefaultFontOfTheCurrentSkin)
{
    // Builds an application with one skin that has no string table and no controls, so that only
    // the font can influence the result.
    const auto skinWithFont = [](const ConstRCPtr<LFontDescriptor>& font) {
        LApplicationDescriptor::AppSkinList skins;
        skins.Add(RCPtr<LAppSkin>(ConstCastRCPtr(
            LAppSkin::Create(AppSkinName(WString(u"Skin1"), WStringArray()), font, nullptr, LAppSkin::ControlList()))));
        return LApplicationDescriptor::Create(WString(u"Fonts"), skins);
    };
    const auto font = [](const char16_t* family, float size, std::int32_t style) {
        RCPtr<LFontDescriptor> descriptor(new LFontDescriptor());
        descriptor->family = WString(family);
        descriptor->size = size;
        descriptor->style = style;
        return ConstRCPtr<LFontDescriptor>(descriptor);
    };
    // An empty family and a style of -1 mean not set, and the caller's values stay. A size of 0.5
    // gives 9 instead, not the caller's 3; the 3 survives only when the skin has no font at all.
    // The result is 0 when the skin sets something and 1 when it sets nothing.
    const struct {
        const char* name;
        ConstRCPtr<LFontDescriptor> font;
        ZEKRESULT result;
        const char* family;
        float size;
        std::int32_t style;
    } cases[] = {
        {"nothing set", font(u"", 0.5f, -1), 1, "Keep", 9.0f, 7},
        {"size set", font(u"", 12.0f, -1), 0, "Keep", 12.0f, 7},
        {"all set", font(u"Arial", 8.25f, 0), 0, "Arial", 8.25f, 0},
        {"no font", nullptr, 1, "Keep", 3.0f, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RCPtr<LControlFactory> factory = MakeFactory();
        factory->SetApplicationDescriptor(skinWithFont(c.font));
        WString family(u"Keep");
        float size = 3.0f;
        std::int32_t style = 7;
        // Setting a description does not choose a skin, so the call fails until SetCurrentAppSkin.
        // The outputs must come through unchanged, as the next call starts from them.
        EXPECT_EQ(factory->GetDefaultFont(family, size, style), E_FAIL) << "no skin chosen yet";
        factory->SetCurrentAppSkin(0);
        EXPECT_EQ(factory->GetDefaultFont(family, size, style), c.result);
        EXPECT_EQ(Narrow(family), c.family);
        EXPECT_FLOAT_EQ(size, c.size);
        EXPECT_EQ(style, c.style);
    }
    WString family;
    float size = 0;
    std::int32_t style = 0;
    // A factory without any description fails in the same way.
    EXPECT_EQ(MakeFactory()->GetDefaultFont(family, size, style), E_FAIL);
}

TEST_F(ControlFactoryTest, ResizableLayouts)
{
    const auto limit = [](bool named, double absolute) {
        LayoutAxisLimit value;
        value.namedReference = named;
        value.absOffset = absolute;
        return value;
    };
    // Equal minimum and maximum on both axes mean a fixed size, and one differing axis, 800
    // against 1000, makes the layout resizable. Minimum and maximum all 0 do not count as fixed.
    // With a named reference on all four limits the layout is not resizable, although 0 and 10
    // differ; with one of them missing it is.
    const struct {
        const char* name;
        LayoutAxisLimit xMin, yMin, xMax, yMax;
        bool resizable;
    } cases[] = {
        {"fixed 800 x 600", limit(false, 800), limit(false, 600), limit(false, 800), limit(false, 600), false},
        {"wider maximum", limit(false, 800), limit(false, 600), limit(false, 1000), limit(false, 600), true},
        {"no minimum", limit(false, 0), limit(false, 0), limit(false, 0), limit(false, 0), true},
        {"all referenced", limit(true, 0), limit(true, 0), limit(true, 10), limit(true, 20), false},
        {"some referenced", limit(true, 0), limit(false, 0), limit(true, 10), limit(true, 20), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the four size limits are set. The function is static and needs no factory.
        RCPtr<LLayoutDescriptor> layout(new LLayoutDescriptor());
        layout->xMinSize = c.xMin;
        layout->yMinSize = c.yMin;
        layout->xMaxSize = c.xMax;
        layout->yMaxSize = c.yMax;
        EXPECT_EQ(LControlFactory::IsResizableLayout(layout), c.resizable);
    }
}

TEST_F(ControlFactoryTest, SavingNeedsASkinSourceFolder)
{
    RCPtr<LControlFactory> factory = LoadedFactory();
    EXPECT_EQ(factory->SaveApplication(factory->GetApplicationDescriptor()), E_FAIL);
    // The failed save must not leave a folder behind either.
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "AppSkins"));
}

TEST_F(ControlFactoryTest, ApplyRootSkinAndChildTables)
{
    RCPtr<LControlFactory> factory = LoadedFactory();
    EXPECT_EQ(factory->ApplyRootSkin(nullptr), E_FAIL);
    // The skin entry is looked up by the control's name, and "unknown" is not in the loaded skin.
    // A null control gets the same error.
    EXPECT_EQ(factory->ApplyRootSkin(ConstRCPtr<LControl>(new LControl(WString(u"unknown")))), E_FAIL);

    // This name is one of the two sub-controls of the loaded skin, which is why the call succeeds.
    RCPtr<LControl> top(new LControl(WString(u"mainControl")));
    EXPECT_EQ(factory->ApplyRootSkin(top), S_OK);

    RCPtr<LControl> first(new LControl(WString(u"first")));
    RCPtr<LControl> label(new LControl(WString(u"label")));
    label->SetStringTable(factory->GetStringTable());
    // Added first, so that the label is not simply the first child and must be found by its name.
    top->AddChild(first);
    top->AddChild(label);
    EXPECT_EQ(top->FindChild(WString(u"label")), label);
    EXPECT_EQ(LControlFactory::GetChildStringTable(top, WString(u"label")), factory->GetStringTable());
    // A missing child gives an empty pointer and no error.
    EXPECT_FALSE(LControlFactory::GetChildStringTable(top, WString(u"missing")));
}

} // namespace
} // namespace ZEK
