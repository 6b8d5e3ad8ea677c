// The updater's own application description (Panel/Skin): what it holds, and
// that the JSON writer writes what the reader reads back.
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinWriter.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;
using Testing::SkinSourceFolderScope;
using Testing::SkinTestFolder;
using Testing::Wide;

namespace fs = std::filesystem;

// The build supplies this folder. The tests read it in place, and the one that writes works on a
// copy, so the sample itself stays unchanged.
const fs::path kSampleFolder = ZEK_SAMPLE_SKIN_FOLDER;

// Reads a description without a factory. A failed load is only recorded here, since gtest's fatal
// assertions need a function that returns void; callers therefore assert the returned pointer
// before they use it. The dictionary of controls is dropped on return and only the application is
// handed back.
ConstRCPtr<LApplicationDescriptor> Read(const WString& folder)
{
    ConstRCPtr<LApplicationDescriptor> application;
    JsonSkinStorage::ControlDictionary controls;
    EXPECT_EQ(JsonSkinStorage::LoadApplicationFile(application, controls, folder, Wide("Application.dsc")), S_OK);
    return application;
}

// Compares what the writer keeps of two descriptions, naming the first difference.
class ModelComparer {
public:
    // The methods of this class walk both models in step, from application to skins to controls to
    // looks. A fatal assertion leaves only the method it stands in: if one control's child counts
    // differ, its children are skipped, but the caller goes on with the next control.
    void Application(const LApplicationDescriptor& a, const LApplicationDescriptor& b)
    {
        EXPECT_EQ(Narrow(a.GetName()), Narrow(b.GetName()));
        EXPECT_EQ(a.GetLocales().GetCount(), b.GetLocales().GetCount());
        // The count check above does not stop the method, so the loop is bounded by both counts.
        // With 2 locales against 1, only index 0 is compared.
        for (std::uint32_t i = 0; i < a.GetLocales().GetCount() && i < b.GetLocales().GetCount(); ++i) {
            EXPECT_EQ(*a.GetLocales().GetAt(i), *b.GetLocales().GetAt(i));
        }
        // Fatal, so that the loop below can index both lists with the count of the first.
        ASSERT_EQ(a.GetAppSkins().GetCount(), b.GetAppSkins().GetCount());
        for (std::uint32_t i = 0; i < a.GetAppSkins().GetCount(); ++i) {
            const LAppSkin& skinA = **a.GetAppSkins().GetAt(i);
            const LAppSkin& skinB = **b.GetAppSkins().GetAt(i);
            SCOPED_TRACE("skin " + Narrow(skinA.GetName().ToString()));
            EXPECT_EQ(Narrow(skinA.GetName().ToString()), Narrow(skinB.GetName().ToString()));
            Font(skinA.GetFont(), skinB.GetFont());
            Table(skinA.GetStringTable(), skinB.GetStringTable());
            Controls(skinA.GetControls(), skinB.GetControls());
        }
    }

    // The counts let a test prove that the walk reached something; two empty models would
    // otherwise compare as equal.
    std::uint32_t ControlCount() const { return mControls; }
    std::uint32_t LookCount() const { return mLooks; }

private:
    // A template, so that it takes a skin's top-level list as well as a control's list of
    // children. It calls Control, which calls it again for the next level down.
    template <class List>
    void Controls(const List& a, const List& b)
    {
        ASSERT_EQ(a.GetCount(), b.GetCount());
        for (std::uint32_t i = 0; i < a.GetCount(); ++i) {
            Control(**a.GetAt(i), **b.GetAt(i));
        }
    }

    // Compares one pair and then its children, depth first. The traces nest, so a failure deep in
    // the tree is reported with the names of the controls above it.
    void Control(const LControlDescriptor& a, const LControlDescriptor& b)
    {
        SCOPED_TRACE("control " + Narrow(a.GetName()));
        // Counted before the fatal assertions, so a control whose comparison breaks off is still
        // in the total.
        ++mControls;
        EXPECT_EQ(Narrow(a.GetName()), Narrow(b.GetName()));
        EXPECT_EQ(Narrow(a.GetClassName()), Narrow(b.GetClassName()));
        // Both layouts must be there, even for a control that is the same on both sides: a missing
        // layout on both would fail too.
        ASSERT_TRUE(a.GetLayout() && b.GetLayout());
        EXPECT_TRUE(a.GetLayout()->IsEqual(*b.GetLayout()));
        Font(a.GetFont(), b.GetFont());
        EXPECT_EQ(a.GetFontInherits(), b.GetFontInherits());
        Table(a.GetStringTable(), b.GetStringTable());
        // Create parameters are optional, but both sides must agree on having them. After this
        // line, testing one side is enough for both.
        ASSERT_EQ(static_cast<bool>(a.GetCreateParams()), static_cast<bool>(b.GetCreateParams()));
        if (a.GetCreateParams()) {
            EXPECT_TRUE(a.GetCreateParams()->GetParams() == b.GetCreateParams()->GetParams());
        }
        ASSERT_TRUE(a.GetSkin() && b.GetSkin());
        EXPECT_EQ(Narrow(a.GetSkin()->GetSkinName()), Narrow(b.GetSkin()->GetSkinName()));
        Looks(a.GetSkin()->GetLookList(), b.GetSkin()->GetLookList());
        Controls(*a.GetSubControls(), *b.GetSubControls());
    }

    // No look list at all is not the same as an empty one: null matches only null.
    void Looks(const ConstRCPtr<LookList>& a, const ConstRCPtr<LookList>& b)
    {
        ASSERT_EQ(static_cast<bool>(a), static_cast<bool>(b));
        if (!a) {
            return;
        }
        ASSERT_EQ(a->GetCount(), b->GetCount());
        for (std::uint32_t i = 0; i < a->GetCount(); ++i) {
            const ConstRCPtr<LLookDescriptor>& lookA = *a->GetAt(i);
            const ConstRCPtr<LLookDescriptor>& lookB = *b->GetAt(i);
            // A slot in the list may be null. Its position counts, so a null at index 3 must be
            // null at index 3 on the other side too; such slots are passed over and not counted as
            // looks.
            ASSERT_EQ(static_cast<bool>(lookA), static_cast<bool>(lookB));
            if (!lookA) {
                continue;
            }
            ++mLooks;
            // Comparing the names first gives a readable message; IsEqual alone would only say
            // that the two bases differ.
            EXPECT_EQ(Narrow(lookA->GetBase()->GetName()), Narrow(lookB->GetBase()->GetName()));
            EXPECT_TRUE(lookA->GetBase()->IsEqual(lookB->GetBase()));
            // A look may have no text part, and then the other side must have none either.
            ASSERT_EQ(static_cast<bool>(lookA->GetText()), static_cast<bool>(lookB->GetText()));
            if (lookA->GetText()) {
                EXPECT_TRUE(lookA->GetText()->IsEqual(lookB->GetText()));
            }
        }
    }

    static void Font(const ConstRCPtr<LFontDescriptor>& a, const ConstRCPtr<LFontDescriptor>& b)
    {
        ASSERT_EQ(static_cast<bool>(a), static_cast<bool>(b));
        if (a) {
            // Both fonts are printed on failure, because IsEqual does not tell which property
            // differs.
            EXPECT_TRUE(a->IsEqual(b)) << Narrow(a->ToString()) << " / " << Narrow(b->ToString());
        }
    }

    static void Table(const ConstRCPtr<LStringTable>& a, const ConstRCPtr<LStringTable>& b)
    {
        ASSERT_EQ(static_cast<bool>(a), static_cast<bool>(b));
        if (a) {
            EXPECT_TRUE(a->HasEqualEntries(b));
        }
    }

    // The totals grow over the comparer's whole life and are never reset, so each comparison needs
    // its own object.
    std::uint32_t mControls = 0;
    std::uint32_t mLooks = 0;
};

// Pins the values that the reader takes from the sample file, using the reader alone, so a failure
// here points at the file or the reader and not at the factory.
TEST(SampleDescription, HoldsTheUpdatersSkin)
{
    const ConstRCPtr<LApplicationDescriptor> application = Read(Wide(kSampleFolder.string()));
    ASSERT_TRUE(application);
    ASSERT_EQ(application->GetLocales().GetCount(), 2u);
    ASSERT_EQ(application->GetAppSkins().GetCount(), 1u);
    const ConstRCPtr<LAppSkin> skin = *application->GetAppSkins().GetAt(0);
    EXPECT_EQ(Narrow(skin->GetName().name), "Skin1");
    ASSERT_TRUE(skin->GetFont());
    EXPECT_EQ(Narrow(skin->GetFont()->family), "Arial");
    EXPECT_FLOAT_EQ(skin->GetFont()->size, 8.25f);
    EXPECT_EQ(skin->GetFont()->style, 0);
    ASSERT_EQ(skin->GetControls().GetCount(), 2u);
    // The position matters as well as the presence: the code below takes the main control as entry
    // 0.
    EXPECT_EQ(skin->IndexOfControl(Wide("mainControl")), 0);
    EXPECT_EQ(skin->IndexOfControl(Wide("toolTip")), 1);

    // The label the engine's rescan notice relabels, with its text in both locales.
    const ConstRCPtr<LControlDescriptor> main = *skin->GetControls().GetAt(0);
    EXPECT_EQ(Narrow(main->GetClassName()), "Brannix.MainControl");
    ConstRCPtr<LControlDescriptor> label;
    for (std::uint32_t i = 0; i < main->GetSubControls()->GetCount(); ++i) {
        if ((*main->GetSubControls()->GetAt(i))->GetName() == Wide("labelDeviceInformation")) {
            label = *main->GetSubControls()->GetAt(i);
        }
    }
    ASSERT_TRUE(label);
    ASSERT_TRUE(label->GetStringTable());
    LStringTable::StringEntry entry;
    ASSERT_TRUE(label->GetStringTable()->GetEntry(u"LABEL_NO_DEVICE_FOUND_ON_RESCAN", entry));
    // The texts are keyed by primary language identifier, 9 for English and 7 for German, and not
    // by a full locale identifier such as 0x0407.
    EXPECT_EQ(entry.texts.count(9), 1u);
    EXPECT_EQ(entry.texts.count(7), 1u);
}

// A round trip: read the sample, save it, read the result and compare the two models. The files
// are not compared as text, so the writer is free to format differently from the original.
TEST(SampleDescription, WrittenAndReadAgainIsTheSame)
{
    // Read and write in one skin folder, so that image paths (and with them
    // the interned parts) stay the same for the second read.
    SkinTestFolder folder;
    fs::copy(kSampleFolder, folder.Path(), fs::copy_options::recursive);
    const ConstRCPtr<LApplicationDescriptor> original = Read(folder.Folder());
    ASSERT_TRUE(original);

    // Lives to the end of the test and so covers both the save and the second read.
    const SkinSourceFolderScope scope(folder.Folder());
    // The original must be gone before the second read. Otherwise that read could find the old
    // file, and the test would pass whatever the writer did.
    fs::remove(folder.Path() / "Application.dsc");
    ASSERT_EQ(JsonSkinWriter::SaveApplicationFile(original, folder.Folder(), Wide("Application.dsc"), true), S_OK);
    // The writer puts its file in the AppSkins subfolder and not where the original lay, yet the
    // second read is given the same folder and file name as the first.
    ASSERT_TRUE(fs::exists(folder.Path() / "AppSkins" / "Application.dsc"));

    const ConstRCPtr<LApplicationDescriptor> reread = Read(folder.Folder());
    ASSERT_TRUE(reread);
    ModelComparer comparer;
    comparer.Application(*original, *reread);
    // The main control, its 22 children, the progress bar's 4, the menu bar's
    // template entry with its menu, row and check box, and the tool tip.
    EXPECT_EQ(comparer.ControlCount(), 32u);
    // Only a lower bound, which is enough to show that look lists were compared. The total of
    // controls above is exact: 1 + 22 + 4 + 4 + 1 = 32.
    EXPECT_GE(comparer.LookCount(), 5u);
}

// The same sample taken through the factory, to check what the load makes of the locale and what
// the factory answers once a skin is chosen.
TEST(SampleDescription, FactoryLoadsItFromAFolder)
{
    const RCPtr<LControlFactory> factory(new LControlFactory(Wide("Updater")));
    // 0x0407 is German (Germany). The low ten bits hold the primary language, so the factory is
    // expected to report 7, the key under which the German texts are stored.
    ASSERT_EQ(factory->LoadApplication(Wide(kSampleFolder.string()), 0x0407), S_OK);
    EXPECT_EQ(factory->GetCurrentLocale(), 7u);
    WString family;
    float size = 0;
    // Starts at a value other than the expected 0, so a call that leaves the style untouched fails
    // the check below.
    std::int32_t style = -1;
    // The skin is selected before the font and the controls are asked for, as SetUp does below
    // too.
    factory->SetCurrentAppSkin(0);
    EXPECT_EQ(factory->GetDefaultFont(family, size, style), S_OK);
    EXPECT_EQ(Narrow(family), "Arial");
    EXPECT_FLOAT_EQ(size, 8.25f);
    EXPECT_EQ(style, 0);
    EXPECT_TRUE(factory->FindControlDescriptor(Wide("toolTip")));
    // The main control's smallest and largest size are equal on both axes, which makes its layout
    // a fixed one.
    EXPECT_FALSE(LControlFactory::IsResizableLayout(factory->FindControlDescriptor(Wide("mainControl"))->GetLayout()));
}

// The direct child of the descriptor named name, or null.
ConstRCPtr<LControlDescriptor> Child(const ConstRCPtr<LControlDescriptor>& parent, const char* name)
{
    const auto& children = parent->GetSubControls();
    // A missing list counts as an empty one. The first match wins, so a later child of the same
    // name is hidden, and grandchildren are not searched: reaching a part of the progress bar
    // takes two calls.
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        if ((*children->GetAt(i))->GetName() == Wide(name)) {
            return *children->GetAt(i);
        }
    }
    return nullptr;
}

// The texts of an id in English and German; empty entries when absent.
struct Texts {
    // Tells an id that is missing from one whose text is empty, which the two strings alone cannot
    // do.
    bool present = false;
    std::string english;
    std::string german;
};

// Looks up one id and never fails by itself: a null table or an unknown id gives the default
// result with present false.
Texts TextsOf(const ConstRCPtr<LStringTable>& table, const char* id)
{
    Texts texts;
    LStringTable::StringEntry entry;
    if (table && table->GetEntry(Wide(id).GetString(), entry)) {
        texts.present = true;
        // at() throws for a missing key, so count() is asked first. An entry without an English
        // text gives an empty string, which the tests then report as a normal failure.
        texts.english = entry.texts.count(9) ? Narrow(entry.texts.at(9)) : "";
        texts.german = entry.texts.count(7) ? Narrow(entry.texts.at(7)) : "";
    }
    return texts;
}

// Loads the sample in English through a factory of its own for each test, since gtest makes a new
// fixture object every time. No test sees a skin or locale chosen by another.
class UpdaterSkin : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory = new LControlFactory(Wide("Updater"));
        // After a fatal failure in SetUp gtest does not run the test body, which is why the tests
        // can use main without checking it again.
        ASSERT_EQ(factory->LoadApplication(Wide(kSampleFolder.string()), 9), S_OK);
        factory->SetCurrentAppSkin(0);
        // Looked up only after the skin has been chosen, and by name, so the main control's place
        // in the list does not matter here.
        main = factory->FindControlDescriptor(Wide("mainControl"));
        ASSERT_TRUE(main);
    }

    RCPtr<LControlFactory> factory;
    ConstRCPtr<LControlDescriptor> main;
};

// Every child the main control looks for is there by name and class: the
// required ones and the optional buttons; the progress bar has its parts.
TEST_F(UpdaterSkin, TheMainControlHoldsEveryChildItFinds)
{
    EXPECT_EQ(Narrow(main->GetClassName()), "Brannix.MainControl");
    // An empty parent stands for the main control itself; any other name is looked up among its
    // direct children first.
    const struct {
        const char* parent;
        const char* name;
        const char* className;
    } children[] = {
        {"", "buttonExit", "Framework.Button"},
        {"", "buttonUpdateFirmware", "Framework.Button"},
        {"", "buttonReinitialize", "Framework.Button"},
        {"", "buttonScanForDevice", "Framework.Button"},
        {"", "buttonManualDeviceReadyForUpdateButton", "Framework.Button"},
        {"", "buttonManualDeviceHasUpdatedRescanButton", "Framework.Button"},
        {"", "buttonSelectFirmwareFile", "Framework.Button"},
        {"", "buttonAbort", "Framework.Button"},
        {"", "buttonWebLink", "Framework.Button"},
        {"", "labelDeviceInformation", "Framework.Label"},
        {"", "labelFirmwareFileInformation", "Framework.Label"},
        {"", "labelUpdateProcessInformation", "Framework.Label"},
        {"", "labelFileFirmwareVersion", "Framework.Label"},
        {"", "labelDeviceFirmwareVersion", "Framework.Label"},
        {"", "labelDeviceCannotUpdateError", "Framework.Label"},
        {"", "updaterVersionLabel", "Framework.Label"},
        {"", "progressBar", "Framework.ProgressBar"},
        {"progressBar", "activeOverlay", "Framework.Panel"},
        {"progressBar", "timeRemainingLabel", "Framework.Label"},
        {"progressBar", "percentCompleteLabel", "Framework.Label"},
        {"progressBar", "percentSymbolLabel", "Framework.Label"},
    };
    for (const auto& c : children) {
        SCOPED_TRACE(c.name);
        // Testing the first character tells an empty name from a set one. For "activeOverlay" the
        // parent becomes the progress bar, and the child is then looked up in that; for
        // "buttonExit" it is the main control.
        const ConstRCPtr<LControlDescriptor> parent = *c.parent ? Child(main, c.parent) : main;
        // The assertions in this loop end the whole test, so the rows after a missing control are
        // not checked in that run.
        ASSERT_TRUE(parent);
        const ConstRCPtr<LControlDescriptor> child = Child(parent, c.name);
        ASSERT_TRUE(child);
        EXPECT_EQ(Narrow(child->GetClassName()), c.className);
        ASSERT_TRUE(child->GetSkin());
        // No look list counts as zero looks, so a control without a list fails in the same way as
        // one with an empty list.
        EXPECT_GT(child->GetSkin()->GetLookList() ? child->GetSkin()->GetLookList()->GetCount() : 0u, 0u);
    }
    // The button looks cover all 14 states.
    EXPECT_EQ(Child(main, "buttonExit")->GetSkin()->GetLookList()->GetCount(), 14u);
    // The status bar is not part of this skin; the menu bar is, with its menus
    // in its own string table.
    EXPECT_FALSE(Child(main, "statusBar"));
    const ConstRCPtr<LControlDescriptor> menuBar = Child(main, "mainMenu");
    ASSERT_TRUE(menuBar);
    EXPECT_EQ(Narrow(menuBar->GetClassName()), "Framework.MainMenu");
    ASSERT_TRUE(menuBar->GetStringTable());
}

// The window: 800 x 630 at (0, 0), fixed by equal limits, titled by the main
// control's text; the skin's font is Arial 8.25, which the main control hands
// down to its children.
TEST_F(UpdaterSkin, TheMainControlIsAFixedWindowWithItsTitle)
{
    // The reference points into the layout owned by the descriptor, which the fixture's main
    // pointer keeps alive for the whole test.
    const LLayoutDescriptor& layout = *main->GetLayout();
    EXPECT_EQ(layout.xPosition.absOffset, 0.0);
    EXPECT_EQ(layout.yPosition.absOffset, 0.0);
    EXPECT_EQ(layout.xSize.absOffset, 800.0);
    EXPECT_EQ(layout.ySize.absOffset, 630.0);
    // Smallest and largest width are both 800, the same as the width itself, so there is no room
    // to resize. Without a named reference the offset is the limit itself and not a distance from
    // another control.
    for (const LayoutAxisLimit* limit : {&layout.xMinSize, &layout.xMaxSize}) {
        EXPECT_FALSE(limit->namedReference);
        EXPECT_EQ(limit->absOffset, 800.0);
    }
    for (const LayoutAxisLimit* limit : {&layout.yMinSize, &layout.yMaxSize}) {
        EXPECT_FALSE(limit->namedReference);
        EXPECT_EQ(limit->absOffset, 630.0);
    }
    // The factory must draw the same conclusion from the limits 800 = 800 and 630 = 630 that were
    // checked one by one above.
    EXPECT_FALSE(LControlFactory::IsResizableLayout(main->GetLayout()));

    const Texts title = TextsOf(main->GetStringTable(), "LABEL");
    EXPECT_EQ(title.english, "TAVIK MORVEX DOVRA Firmware Updater");
    // Only the presence of the German title is checked, so its wording can change without touching
    // this test.
    EXPECT_FALSE(title.german.empty());

    ASSERT_TRUE(main->GetFont());
    // The main control is where inheriting stops: it has a full font of its own, with an absolute
    // size.
    EXPECT_FALSE(main->GetFontInherits());
    EXPECT_EQ(Narrow(main->GetFont()->family), "Arial");
    EXPECT_FLOAT_EQ(main->GetFont()->size, 8.25f);
    EXPECT_FALSE(main->GetFont()->sizeIsRelative);
    EXPECT_EQ(main->GetFont()->style, 0);
    for (const char* name : {"labelDeviceInformation", "labelUpdateProcessInformation", "buttonExit"}) {
        SCOPED_TRACE(name);
        const ConstRCPtr<LControlDescriptor> child = Child(main, name);
        // The other half of the hand-down: a child that inherits leaves its family empty and its
        // size at 0. A value set there would be the child's own and no longer the one from the
        // main control.
        EXPECT_TRUE(child->GetFontInherits());
        EXPECT_TRUE(child->GetFont()->family.IsEmpty());
        EXPECT_EQ(child->GetFont()->size, 0.0f);
    }
    // Long texts wrap.
    EXPECT_EQ(Child(main, "labelUpdateProcessInformation")->GetFont()->xOverflow, LFontDescriptor::kOverflowWrap);
}

// Each label carries the ids it can show, in English and German; the blanks
// stay blank and the two unused ids are absent, so that they show as empty.
TEST_F(UpdaterSkin, TheLabelsCarryTheirTextsInBothLocales)
{
    // The ids are matched letter for letter against the string tables, so their spelling here must
    // stay the same as in the description. A new text that a label can show needs its id added to
    // that label's row.
    const struct {
        const char* label;
        std::vector<const char*> ids;
    } labels[] = {
        {"labelDeviceInformation",
         {"LABEL_NO_DEVICE_FOUND", "LABEL_SCANNING_FOR_DEVICE", "LABEL_NO_DEVICE_FOUND_ON_RESCAN",
          "LABEL_DEVICES_AVAILABLE_NONE_SELECTED", "LABEL_DEVICE_NOT_IN_UPDATE_MODE", "LABEL_DEVICE_IN_UPDATE_MODE"}},
        {"labelFirmwareFileInformation",
         {"LABEL_NO_FILE_DEFINED", "LABEL_FIRMARE_FILE_INVALID", "LABEL_FIRMARE_FILE_FOUND_VERSION_KNOWN"}},
        {"labelUpdateProcessInformation",
         {"LABEL_READY_FOR_UPDATE", "LABEL_READY_FOR_DOWNGRADE_UPDATE", "LABEL_UPDATE_IN_PROGRESS",
          "LABEL_UPDATE_ABORTED", "LABEL_UPDATE_SUCCEEDED", "LABEL_UPDATE_SENT_BUT_NOT_SUCCESSFUL",
          "LABEL_UPDATE_SUCESS_UNKNOWN", "LABEL_UPDATE_TRANSITIONING_AFTER_UPDATE",
          "LABEL_UPDATE_TRANSITIONING_TO_UPDATE_MODE"}},
        {"labelDeviceCannotUpdateError",
         {"LABEL_UPDATE_NOT_NEEDED", "LABEL_DEVICE_CANNOT_BE_UPDATED_NO_REASON", "LABEL_CANNOT_UPDATE_SYSTEM_FAILURE",
          "LABEL_CANNOT_UPDATE_FILE_ACCESS_FAILURE", "LABEL_DEVICE_DEVICE_ACCESS_FAILURE", "LABEL_DRIVER_IS_TOO_OLD"}},
        {"labelDeviceFirmwareVersion", {"LABEL"}},
        {"labelFileFirmwareVersion", {"LABEL"}},
        {"updaterVersionLabel", {"LABEL"}},
    };
    for (const auto& label : labels) {
        // Each label has a table of its own. The same id, such as LABEL, can therefore stand in
        // several labels with different texts.
        const ConstRCPtr<LStringTable> table = Child(main, label.label)->GetStringTable();
        for (const char* id : label.ids) {
            SCOPED_TRACE(std::string(label.label) + " " + id);
            const Texts texts = TextsOf(table, id);
            // Fatal, so a missing id is reported as missing and not as two empty texts.
            ASSERT_TRUE(texts.present);
            EXPECT_FALSE(texts.english.empty());
            EXPECT_FALSE(texts.german.empty());
        }
    }
    const ConstRCPtr<LStringTable> device = Child(main, "labelDeviceInformation")->GetStringTable();
    // Absent is checked through present, because an empty text would look the same for an id that
    // is there but blank.
    EXPECT_FALSE(TextsOf(device, "LABEL_NO_DEVICE_DEFINED").present);
    EXPECT_FALSE(TextsOf(device, "LABEL_NO_DRIVER_INSTALLED").present);
    for (const char* id :
         {"LABEL_DEVICES_AVAILABLE_NONE_SELECTED", "LABEL_DEVICE_NOT_IN_UPDATE_MODE", "LABEL_DEVICE_IN_UPDATE_MODE"}) {
        // The blank is two spaces and not an empty string, so these ids also pass the check for
        // non-empty texts in the loop above.
        EXPECT_EQ(TextsOf(device, id).english, "  ") << id;
    }

    // A few texts as the window shows them.
    const ConstRCPtr<LStringTable> process = Child(main, "labelUpdateProcessInformation")->GetStringTable();
    // The line breaks and the indent of the wrapped second step are part of the stored text. The
    // curly quotes match only if Narrow gives the same encoding that the compiler uses for narrow
    // literals, in practice UTF-8.
    EXPECT_EQ(
        TextsOf(process, "LABEL_UPDATE_TRANSITIONING_TO_UPDATE_MODE").english,
        "1. Turn off the TAVIK MORVEX DOVRA.\n2. Press down and hold the Deck 1, Deck 2, and Deck 4\n    buttons.\n"
        "3. While holding the buttons down, turn the power back on.\n"
        "4. Click the \u201cNEXT\u201d button in this application.");
    EXPECT_EQ(TextsOf(process, "LABEL_READY_FOR_UPDATE").english,
              "Click the \"UPDATE FIRMWARE\" button to start the update process.");
    // The table returns the text as stored, with its %s still in place. A translation must keep
    // the placeholder, or there is no place for the version to go.
    EXPECT_EQ(TextsOf(Child(main, "updaterVersionLabel")->GetStringTable(), "LABEL").english, "Updater: %s");
    EXPECT_EQ(TextsOf(Child(main, "labelDeviceFirmwareVersion")->GetStringTable(), "LABEL").english,
              "Device's current firmware version: %s");
    EXPECT_EQ(TextsOf(Child(main, "labelFileFirmwareVersion")->GetStringTable(), "LABEL").english,
              "Update to firmware version: %s");
    EXPECT_TRUE(TextsOf(Child(main, "buttonWebLink")->GetStringTable(), "WEB_LINK").present);
}

// The application's own texts: the wait cursor's and the file dialog's.
TEST_F(UpdaterSkin, TheApplicationStringTableHoldsTheDialogAndCursorTexts)
{
    // The skin is held by a counted pointer of its own while the table is used through a
    // reference, so the skin stays alive as long as the table is read.
    const ConstRCPtr<LAppSkin> skin = *factory->GetApplicationDescriptor()->GetAppSkins().GetAt(0);
    const ConstRCPtr<LStringTable>& table = skin->GetStringTable();
    EXPECT_EQ(TextsOf(table, "WAITING_FOR_DEVICE_TO_ENTER_UPDATE_MODE_CURSOR_TITLE").english,
              "Putting Device in Update Mode...");
    EXPECT_EQ(TextsOf(table, "SELECT_FIRMWARE_FILE_DIALOG_TITLE").english, "Select Firmware File");
    // Names and patterns alternate between the bars, so this text holds two filters: "Firmware
    // Files (*.bin)" with *.bin and "All files (*.*)" with *.*. Dropping one bar would shift each
    // later name into a pattern's place.
    EXPECT_EQ(TextsOf(table, "SELECT_FIRMWARE_FILE_DIALOG_FILE_FILTER").english,
              "Firmware Files (*.bin)|*.bin|All files (*.*)|*.*");
    EXPECT_EQ(TextsOf(table, "SELECT_FIRMWARE_FILE_DEFAULT_FILE_EXTENSION").english, "*.bin");
    // The English texts are pinned word for word, while the German ones need only be there.
    for (const char* id : {"WAITING_FOR_DEVICE_TO_ENTER_UPDATE_MODE_CURSOR_TITLE", "SELECT_FIRMWARE_FILE_DIALOG_TITLE",
                           "SELECT_FIRMWARE_FILE_DIALOG_FILE_FILTER", "SELECT_FIRMWARE_FILE_DEFAULT_FILE_EXTENSION"}) {
        EXPECT_FALSE(TextsOf(table, id).german.empty()) << id;
    }
}

} // namespace
} // namespace ZEK
