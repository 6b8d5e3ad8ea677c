/*
 * Builds a small skin descriptor graph in memory and checks what the JSON writer makes of it: the
 * exact text, the files saved under a skin folder, and the generated string-ID header. SmallModel
 * supplies the graph. The golden test serializes its button skin to a string, while the
 * JsonSaveTest cases wrap the same skin in an application, save it below a temporary folder and
 * then read the folder back. Failure cases are judged by the returned code and by what is left on
 * disk. The skin source folder is static state that the header test sets, so the fixture resets it
 * after each test.
 */
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/DescriptionSave.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinWriter.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace ZEK {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so comparisons also see the real line ends. A
// file that cannot be opened gives an empty string rather than an error; where the result goes to
// the JSON parser, that empty text then makes the parse throw and the test fail.
std::string ReadFile(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// A small skin model: a button skin "Big" with one look (client part, a
// non-client list, a label text) and an empty look slot, holding a label of
// skin "Plain" that is stored externally.
struct SmallModel {
    // Builds from the leaves up, because each Create or GetOrCreate call takes the finished
    // objects it refers to: colorizer, then parts, then the non-client list, then the look, then
    // the two skins. The label control must exist before the button skin can take it as a child.
    SmallModel()
    {
        // Red with full alpha comes out as "#FF0000FF": two hex digits per channel, alpha last.
        // The remaining arguments leave no trace in the golden text, where this solid colorizer
        // has just a name, a color and a type.
        red = LColorizer::GetOrCreate(WString(u"JwRed"), ColorT<float>(1.0f, 0.0f, 0.0f, 1.0f), LColorizer::kSolid,
                                      ColorT<float>(), 0, 0, 0, 0);
        // A part with no image: the empty image location means no "imageFile" or "imageLoc" keys
        // are written, while the size 10 x 20 and the colorizer are.
        fill = LVisualPartDescriptor::GetOrCreateFill(WString(u"JwFill"), red, 10, 20, kResizeTile, 1.0f,
                                                      LImageLocation());
        // The picture's size is not passed separately; the golden text's "width" 8 and "height" 8
        // come from this rectangle. The leading "::" of the name is dropped on writing, giving
        // "JwImage.png".
        LImageLocation image;
        image.name = WString(u"::JwImage.png");
        image.x = 3;
        image.y = 4;
        image.width = 8;
        image.height = 8;
        // With a null colorizer the writer leaves out both "colorizer" and "colorizerAlphaMod",
        // although an alpha of 1.0 is passed here. For JwFill, which has a colorizer, the same 1.0
        // is written.
        picture = LVisualPartDescriptor::GetOrCreate(WString(u"JwPicture"), image, kResizeCenter, nullptr, 1.0f,
                                                     LImageLocation());
        // The edges field is a bit mask: 1 left, 2 top, 4 right, 8 bottom. Here 12 = 4 + 8 docks
        // to the right and bottom, so the golden text has "offsetRight" and "offsetBottom" and no
        // left or top offset.
        DockPlacement corner;
        corner.edges = 12;
        corner.offsetRight = 1;
        corner.offsetBottom = 2;
        LNonClientList::DockedPartArray docked;
        docked.Add(LDockedPart::GetOrCreate(picture, corner));
        frame = LNonClientList::GetOrCreate(WString(u"JwFrame"), docked);
        // 15 = 1 + 2 + 4 + 8 sets every edge, so this placement is written with four offsets. They
        // differ from one another so that a swapped pair would show in the text.
        DockPlacement all;
        all.edges = 15;
        all.offsetLeft = 1;
        all.offsetTop = 2;
        all.offsetRight = 3;
        all.offsetBottom = 4;
        // Fields not set here appear in the golden text with their defaults, such as the 0.0 that
        // starts "xRelOffset". The 0.1f is chosen with a visible effect: a float has no exact 0.1,
        // and widened to double it prints as 0.10000000149011612.
        LookTextPlacement place;
        place.xRelEnd = 0.1f;
        place.xAbsStart = 2;
        place.xAlignment = 0.5f;
        place.yRelEnd = 1.0f;
        const auto text = LLookTextDescriptor::Create(place, fill, nullptr);
        look = LLookDescriptor::Create(
            LLookDescriptorBase::Create(WString(u"JwLook"), LDockedPart::GetOrCreate(fill, all), frame, text));

        // The same look object goes into the looks of both skins. The lists hold non-const
        // pointers while the model keeps const ones, hence the casts.
        RCPtr<LookList> labelLooks(new LookList());
        labelLooks->Add(RCPtr<LLookDescriptor>(ConstCastRCPtr(look)));
        RCPtr<LSkinDescriptor> plain(new LSkinDescriptor(WString(u"Plain"), WString(u"JwLabel"), nullptr));
        plain->SetLookList(labelLooks);
        plain->SetStoredExternally(true);
        labelSkin = plain;

        RCPtr<LControlDescriptor> caption(
            new LControlDescriptor(WString(u"JwLabel"), WString(u"Caption"), WString(u"JwButton"), WString(u"Big")));
        caption->SetSkin(labelSkin);
        // The control may hold its own copy of the skin: mark the one it holds.
        RCPtr<LSkinDescriptor>(ConstCastRCPtr(caption->GetSkin()))->SetStoredExternally(true);
        label = caption;

        // The second slot is deliberately null. It must survive as null in "lookList", since
        // dropping it would shorten the list and move any look that came after it.
        RCPtr<LookList> buttonLooks(new LookList());
        buttonLooks->Add(RCPtr<LLookDescriptor>(ConstCastRCPtr(look)));
        buttonLooks->Add(RCPtr<LLookDescriptor>());
        RCPtr<LSkinDescriptor> big(new LSkinDescriptor(WString(u"Big"), WString(u"JwButton"), nullptr));
        big->SetLookList(buttonLooks);
        LSkinDescriptor::ControlDescriptorArray children;
        children.Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(label)));
        big->SetSubControls(children);
        buttonSkin = big;
    }

    // The model holds a reference to each object it builds, so they stay alive as long as the
    // model does. A test must keep its SmallModel in scope while it uses them.
    ConstRCPtr<LColorizer> red;
    ConstRCPtr<LVisualPartDescriptor> fill;
    ConstRCPtr<LVisualPartDescriptor> picture;
    ConstRCPtr<LNonClientList> frame;
    ConstRCPtr<LLookDescriptor> look;
    // The external skin on its own, for the test that saves a control file directly.
    ConstRCPtr<LSkinDescriptor> labelSkin;
    ConstRCPtr<LControlDescriptor> label;
    // Root of the graph: its looks lead to the look, the list, both parts and the colorizer, and
    // its child leads to the label.
    ConstRCPtr<LSkinDescriptor> buttonSkin;
};

// Compares the document byte for byte, so it pins the key order, which defaults are left out, the
// tab indent, the number format (1 for an integer, 1.0 for a float) and the lack of a newline at
// the end. A deliberate change to any of these needs the text below changed with it.
TEST(JsonWriterTest, ExternalControlDocumentGolden)
{
    SmallModel model;
    // Declared before the writer that receives it, so it is destroyed after the writer.
    JsonSkinWriter::WrittenControls written;
    JsonSkinWriter writer(WString(u"/unused"), false, written);
    // The button skin is all that is passed in; the shared objects are gathered from it.
    // JwPicture, for example, gets into "parts" through the non-client list of the look.
    // Definitions come before their users: colorizers, parts, lists, looks, then the look list
    // that names them.
    const std::string text = JsonSkinWriter::Serialize(writer.WriteSkinDocument(model.buttonSkin));
    // One tab per level; the external label is not in "controls" of its parent's file.
    const std::string expected = "{\n"
                                 "\t\"version\": 1,\n"
                                 "\t\"colorizers\": [\n"
                                 "\t\t{\n"
                                 "\t\t\t\"name\": \"JwRed\",\n"
                                 "\t\t\t\"color\": \"#FF0000FF\",\n"
                                 "\t\t\t\"type\": \"solid\"\n"
                                 "\t\t}\n"
                                 "\t],\n"
                                 "\t\"parts\": [\n"
                                 "\t\t{\n"
                                 "\t\t\t\"name\": \"JwFill\",\n"
                                 "\t\t\t\"width\": 10,\n"
                                 "\t\t\t\"height\": 20,\n"
                                 "\t\t\t\"resize\": \"tile\",\n"
                                 "\t\t\t\"colorizer\": \"JwRed\",\n"
                                 "\t\t\t\"colorizerAlphaMod\": 1.0\n"
                                 "\t\t},\n"
                                 "\t\t{\n"
                                 "\t\t\t\"name\": \"JwPicture\",\n"
                                 "\t\t\t\"width\": 8,\n"
                                 "\t\t\t\"height\": 8,\n"
                                 "\t\t\t\"resize\": \"center\",\n"
                                 "\t\t\t\"imageFile\": \"JwImage.png\",\n"
                                 "\t\t\t\"imageLocX\": 3,\n"
                                 "\t\t\t\"imageLocY\": 4\n"
                                 "\t\t}\n"
                                 "\t],\n"
                                 "\t\"nonClientLists\": [\n"
                                 "\t\t{\n"
                                 "\t\t\t\"name\": \"JwFrame\",\n"
                                 "\t\t\t\"parts\": [\n"
                                 "\t\t\t\t{\n"
                                 "\t\t\t\t\t\"name\": \"JwPicture\",\n"
                                 "\t\t\t\t\t\"offsetRight\": 1,\n"
                                 "\t\t\t\t\t\"offsetBottom\": 2\n"
                                 "\t\t\t\t}\n"
                                 "\t\t\t]\n"
                                 "\t\t}\n"
                                 "\t],\n"
                                 "\t\"looks\": [\n"
                                 "\t\t{\n"
                                 "\t\t\t\"name\": \"JwLook\",\n"
                                 "\t\t\t\"clientPart\": {\n"
                                 "\t\t\t\t\"name\": \"JwFill\",\n"
                                 "\t\t\t\t\"offsetLeft\": 1,\n"
                                 "\t\t\t\t\"offsetTop\": 2,\n"
                                 "\t\t\t\t\"offsetRight\": 3,\n"
                                 "\t\t\t\t\"offsetBottom\": 4\n"
                                 "\t\t\t},\n"
                                 "\t\t\t\"nonClientList\": \"JwFrame\",\n"
                                 "\t\t\t\"text\": {\n"
                                 "\t\t\t\t\"xAlignment\": 0.5,\n"
                                 "\t\t\t\t\"xRelOffset\": [\n"
                                 "\t\t\t\t\t0.0,\n"
                                 "\t\t\t\t\t0.10000000149011612\n"
                                 "\t\t\t\t],\n"
                                 "\t\t\t\t\"xAbsOffset\": [\n"
                                 "\t\t\t\t\t2,\n"
                                 "\t\t\t\t\t0\n"
                                 "\t\t\t\t],\n"
                                 "\t\t\t\t\"yAlignment\": 0.0,\n"
                                 "\t\t\t\t\"yRelOffset\": [\n"
                                 "\t\t\t\t\t0.0,\n"
                                 "\t\t\t\t\t1.0\n"
                                 "\t\t\t\t],\n"
                                 "\t\t\t\t\"yAbsOffset\": [\n"
                                 "\t\t\t\t\t0,\n"
                                 "\t\t\t\t\t0\n"
                                 "\t\t\t\t],\n"
                                 "\t\t\t\t\"part\": \"JwFill\"\n"
                                 "\t\t\t}\n"
                                 "\t\t}\n"
                                 "\t],\n"
                                 "\t\"lookList\": [\n"
                                 "\t\t\"JwLook\",\n"
                                 "\t\tnull\n"
                                 "\t],\n"
                                 "\t\"subControls\": [\n"
                                 "\t\t{\n"
                                 "\t\t\t\"name\": \"Caption\",\n"
                                 "\t\t\t\"class\": \"JwLabel\",\n"
                                 "\t\t\t\"skin\": \"Plain\",\n"
                                 "\t\t\t\"storage\": \"external\",\n"
                                 "\t\t\t\"layout\": {\n"
                                 "\t\t\t\t\"clip\": true,\n"
                                 "\t\t\t\t\"zOrder\": 0,\n"
                                 "\t\t\t\t\"lOrder\": 0,\n"
                                 "\t\t\t\t\"tabStop\": 0,\n"
                                 "\t\t\t\t\"visible\": true,\n"
                                 "\t\t\t\t\"xPlacement\": {\n"
                                 "\t\t\t\t\t\"position\": {\n"
                                 "\t\t\t\t\t\t\"anchor\": 0.0,\n"
                                 "\t\t\t\t\t\t\"docked\": false,\n"
                                 "\t\t\t\t\t\t\"reference\": \"client\",\n"
                                 "\t\t\t\t\t\t\"relOffset\": 0.0,\n"
                                 "\t\t\t\t\t\t\"absOffset\": 0.0\n"
                                 "\t\t\t\t\t},\n"
                                 "\t\t\t\t\t\"size\": {\n"
                                 "\t\t\t\t\t\t\"reference\": \"self\",\n"
                                 "\t\t\t\t\t\t\"relOffset\": 0.0,\n"
                                 "\t\t\t\t\t\t\"absOffset\": 16.0\n"
                                 "\t\t\t\t\t},\n"
                                 "\t\t\t\t\t\"minSize\": {\n"
                                 "\t\t\t\t\t\t\"reference\": \"self\",\n"
                                 "\t\t\t\t\t\t\"relOffset\": 0.0,\n"
                                 "\t\t\t\t\t\t\"absOffset\": 0.0\n"
                                 "\t\t\t\t\t},\n"
                                 "\t\t\t\t\t\"maxSize\": {\n"
                                 "\t\t\t\t\t\t\"reference\": \"self\",\n"
                                 "\t\t\t\t\t\t\"relOffset\": 0.0,\n"
                                 "\t\t\t\t\t\t\"absOffset\": 0.0\n"
                                 "\t\t\t\t\t}\n"
                                 "\t\t\t\t},\n"
                                 "\t\t\t\t\"yPlacement\": {\n"
                                 "\t\t\t\t\t\"position\": {\n"
                                 "\t\t\t\t\t\t\"anchor\": 0.0,\n"
                                 "\t\t\t\t\t\t\"docked\": false,\n"
                                 "\t\t\t\t\t\t\"reference\": \"client\",\n"
                                 "\t\t\t\t\t\t\"relOffset\": 0.0,\n"
                                 "\t\t\t\t\t\t\"absOffset\": 0.0\n"
                                 "\t\t\t\t\t},\n"
                                 "\t\t\t\t\t\"size\": {\n"
                                 "\t\t\t\t\t\t\"reference\": \"self\",\n"
                                 "\t\t\t\t\t\t\"relOffset\": 0.0,\n"
                                 "\t\t\t\t\t\t\"absOffset\": 40.0\n"
                                 "\t\t\t\t\t},\n"
                                 "\t\t\t\t\t\"minSize\": {\n"
                                 "\t\t\t\t\t\t\"reference\": \"self\",\n"
                                 "\t\t\t\t\t\t\"relOffset\": 0.0,\n"
                                 "\t\t\t\t\t\t\"absOffset\": 0.0\n"
                                 "\t\t\t\t\t},\n"
                                 "\t\t\t\t\t\"maxSize\": {\n"
                                 "\t\t\t\t\t\t\"reference\": \"self\",\n"
                                 "\t\t\t\t\t\t\"relOffset\": 0.0,\n"
                                 "\t\t\t\t\t\t\"absOffset\": 0.0\n"
                                 "\t\t\t\t\t}\n"
                                 "\t\t\t\t}\n"
                                 "\t\t\t},\n"
                                 "\t\t\t\"font\": {\n"
                                 "\t\t\t\t\"inheritsFromParent\": false,\n"
                                 "\t\t\t\t\"xOverflow\": \"clip\",\n"
                                 "\t\t\t\t\"yOverflow\": \"clip\"\n"
                                 "\t\t\t}\n"
                                 "\t\t}\n"
                                 "\t]\n"
                                 "}";
    // The whole text is printed on a mismatch, which makes it easy to compare with the expected
    // one.
    EXPECT_EQ(text, expected) << text;
}

// Calls the static helpers directly with small inputs, for rules that the golden document does not
// reach.
TEST(JsonWriterTest, ObjectRules)
{
    // Both a "::" prefix and a folder path are cut off, leaving what follows the last separator.
    EXPECT_EQ(ToUtf8(JsonSkinWriter::MakeImageFileName(WString(u"::Background.png"))), "Background.png");
    EXPECT_EQ(ToUtf8(JsonSkinWriter::MakeImageFileName(WString(u"/skins/Images/a.png"))), "a.png");
    // "/" is the one separator: a backslash stays in the file name.
    EXPECT_EQ(ToUtf8(JsonSkinWriter::MakeImageFileName(WString(u"/skins/Images/b\\a.png"))), "b\\a.png");
    // A path that ends in the separator has nothing after it, so the result is empty and not the
    // folder's name.
    EXPECT_EQ(ToUtf8(JsonSkinWriter::MakeImageFileName(WString(u"Images/"))), "");
    EXPECT_EQ(ToUtf8(JsonSkinWriter::SanitizeFileName(WString(u"a<b>c:d\"e/f\\g|h?i*j"))), "a#b#c#d#e#f#g#h#i#j");
    // A single hyphen would be kept; in a pair the second becomes '#', so no "--" is left in the
    // result.
    EXPECT_EQ(ToUtf8(JsonSkinWriter::SanitizeFileName(WString(u"Big--Red"))), "Big-#Red");

    // Font defaults are left out; inherits false alone still gives an object.
    auto font = LFontDescriptor::Create();
    // Inheriting is the default for a control font, so true adds no key and the object stays
    // empty. The next call passes false, which must be written, or a reader would take the
    // default.
    EXPECT_TRUE(JsonSkinWriter::WriteControlFont(font, true).empty());
    EXPECT_EQ(JsonSkinWriter::WriteControlFont(font, false).dump(), R"({"inheritsFromParent":false})");
    // A missing font gives JSON null and a font with nothing but defaults gives an empty object.
    // Since empty() is also true for null in nlohmann::json, is_null() is the check that singles
    // out the missing font.
    EXPECT_TRUE(JsonSkinWriter::WriteSkinFont(nullptr).is_null());
    EXPECT_TRUE(JsonSkinWriter::WriteSkinFont(font).empty());

    // A sibling size whose name reads as another kind keeps the sibling prefix.
    LayoutAxisValue size;
    // "self" is also the keyword for a reference to the control itself. A sibling with that name
    // is therefore written as "~POS~self", while "Label" clashes with no keyword and is written as
    // it is.
    size.referenceKind = kLayoutReferenceNamed;
    size.referenceName = WString(u"self");
    EXPECT_EQ(JsonSkinWriter::WriteSize(size)["reference"], "~POS~self");
    size.referenceName = WString(u"Label");
    EXPECT_EQ(JsonSkinWriter::WriteSize(size)["reference"], "Label");
    LayoutAxisLimit limit;
    // A limit that names nothing refers to the control itself, the same "self" the golden text
    // shows for "minSize" and "maxSize".
    EXPECT_EQ(JsonSkinWriter::WriteSizeLimit(limit)["reference"], "self");
    limit.namedReference = true;
    // In a size limit the name "Children" is written as the lower-case keyword "children", without
    // the sibling prefix.
    limit.referenceName = WString(u"Children");
    EXPECT_EQ(JsonSkinWriter::WriteSizeLimit(limit)["reference"], "children");
}

// A fresh temporary skin folder, removed afterwards.
class JsonSaveTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side apart. Tests within one process
    // share the path in turn, so it is emptied here first, which also clears what an aborted run
    // with the same id left behind.
    void SetUp() override
    {
        mRoot = fs::temp_directory_path() / ("JsonSaveTest." + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
    }
    void TearDown() override
    {
        // The setting is static and outlives the fixture. Without the reset a later test would see
        // a folder that has just been deleted, and the header test, which first expects a failure
        // with no folder set, would depend on the test order.
        SkinUtils::SetSkinSourceFolderForTesting(WString());
        fs::remove_all(mRoot);
    }
    // The writer takes its folders as WString, so the path is converted once here.
    WString Folder() const { return FromUtf8(mRoot.string()); }

    // One skin "Main" holding the button, and the skin editor's own skin.
    ConstRCPtr<LApplicationDescriptor> MakeApplication(const SmallModel& model)
    {
        // The control places the button skin in the application skin "Main". The label is not
        // added here: the save has to find it as a child of that skin.
        RCPtr<LControlDescriptor> button(
            new LControlDescriptor(WString(u"JwButton"), WString(u"Ok"), WString(u"-App-"), WString(u"Main")));
        button->SetSkin(model.buttonSkin);
        LAppSkin::ControlList controls;
        controls.Add(button);
        // Header text is generated from these ids. Neither contains the letter x, which the header
        // test relies on when it looks for leftovers of an old file full of x.
        LStringTable::EntryMap entries;
        entries[WString(u"MENU.1")].texts[9] = WString(u"Menu");
        entries[WString(u"Zeta")].texts[9] = WString(u"Z");
        LApplicationDescriptor::AppSkinList skins;
        skins.Add(RCPtr<LAppSkin>(ConstCastRCPtr(LAppSkin::Create(AppSkinName(WString(u"Main"), WStringArray()),
                                                                  nullptr, LStringTable::Create(entries), controls))));
        // This skin has neither a string table nor controls. It is here because the save puts it
        // in a separate file instead of the application's "skins" array.
        skins.Add(RCPtr<LAppSkin>(ConstCastRCPtr(LAppSkin::Create(
            AppSkinName(WString(u"Framework.Skinning"), WStringArray()), nullptr, nullptr, LAppSkin::ControlList()))));
        return LApplicationDescriptor::Create(WString(u"JwApp"), skins);
    }

    fs::path mRoot;
};

// Saves once and follows each piece to its place: the description, the external label's file and
// the application-skin file.
TEST_F(JsonSaveTest, FilesAppearWhereTheyBelong)
{
    SmallModel model;
    const auto application = MakeApplication(model);
    // An ASSERT, because the checks below read files that exist after a successful save.
    ASSERT_EQ(JsonSkinWriter::SaveApplicationFile(application, Folder(), WString(u"Application.dsc"), true), S_OK);

    const nlohmann::json description = nlohmann::json::parse(ReadFile(mRoot / "AppSkins/Application.dsc"));
    EXPECT_EQ(description["name"], "JwApp");
    ASSERT_EQ(description["skins"].size(), 1u); // Framework.Skinning has a file of its own
    EXPECT_EQ(description["skins"][0]["name"], "Main");
    // Both control skins are in "controls"; the external one also has its own file.
    ASSERT_EQ(description["controls"].size(), 2u);
    // The parent comes first and its child after it, so the order in the array is part of what is
    // checked.
    EXPECT_EQ(description["controls"][0]["class"], "JwButton");
    EXPECT_EQ(description["controls"][1]["class"], "JwLabel");
    // The path of an external skin is made of its class and its name: class JwLabel, skin Plain
    // gives JwLabel/Plain.skn. The button is not stored externally, so no JwButton folder may
    // appear.
    EXPECT_TRUE(fs::is_regular_file(mRoot / "AppSkins/JwLabel/Plain.skn"));
    EXPECT_FALSE(fs::exists(mRoot / "AppSkins/JwButton"));
    const nlohmann::json shared =
        nlohmann::json::parse(ReadFile(mRoot / "SharedComponents/Skins/Framework.Skinning.appskin"));
    // An application-skin file describes a skin without the application's "name" key that the
    // description has.
    EXPECT_FALSE(shared.contains("name"));
    // No temporary file is left behind.
    for (const auto& entry : fs::recursive_directory_iterator(mRoot)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

TEST_F(JsonSaveTest, FailedSaveLeavesTheOldDescription)
{
    SmallModel model;
    const auto application = MakeApplication(model);
    fs::create_directories(mRoot / "AppSkins");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the save runs. A named stream could still hold "old" in its buffer.
    std::ofstream(mRoot / "AppSkins/Application.dsc") << "old";
    // The application-skin file cannot be written: "Skins" is a file.
    fs::create_directories(mRoot / "SharedComponents");
    // A plain file where the save needs a folder makes the write of Framework.Skinning.appskin
    // fail. Unlike removed permissions, this also works when the tests run as root.
    std::ofstream(mRoot / "SharedComponents/Skins") << "x";
    // The old text must survive the failure, so the description may not be replaced before the
    // application-skin file has been written.
    EXPECT_EQ(JsonSkinWriter::SaveApplicationFile(application, Folder(), WString(u"Application.dsc"), true), E_FAIL);
    EXPECT_EQ(ReadFile(mRoot / "AppSkins/Application.dsc"), "old");

    // A file that cannot replace its target leaves the target and no temporary file.
    fs::create_directories(mRoot / "Target");
    // "Target" is a folder, so a file cannot take its place. This lower-level function reports the
    // failure by throwing, whereas SaveApplicationFile returns E_FAIL.
    EXPECT_THROW(JsonSkinWriter::WriteTextFile(FromUtf8((mRoot / "Target").string()), "x", 1), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(mRoot / "Target"));
    // Counts plain files directly in the root; the folders made above do not count. A temporary
    // file left beside "Target" would make this 1.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(mRoot)) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 0u);
}

// Each call has one unusable argument, so an E_FAIL can be traced to it: an empty folder, the "::"
// folder, a file name that climbs out with "..", a ".." for an external control, and a null
// application.
TEST_F(JsonSaveTest, RefusesFoldersOutsideTheSkinFolder)
{
    SmallModel model;
    const auto application = MakeApplication(model);
    EXPECT_EQ(JsonSkinWriter::SaveApplicationFile(application, WString(), WString(u"Application.dsc"), true), E_FAIL);
    EXPECT_EQ(JsonSkinWriter::SaveApplicationFile(application, WString(u"::"), WString(u"Application.dsc"), true),
              E_FAIL);
    EXPECT_EQ(JsonSkinWriter::SaveApplicationFile(application, Folder(), WString(u"../x.dsc"), true), E_FAIL);
    JsonSkinWriter::WrittenControls written;
    EXPECT_EQ(JsonSkinWriter::SaveExternalControlFile(model.labelSkin, WString(u".."), Folder(), written), E_FAIL);
    // One level up from the root is where a followed ".." would have put the label's file, so the
    // test looks there as well as at the return code.
    EXPECT_FALSE(fs::exists(mRoot.parent_path() / "Plain.skn"));
    EXPECT_EQ(JsonSkinWriter::SaveApplicationFile(nullptr, Folder(), WString(u"Application.dsc"), true), E_FAIL);
}

// Pins the whole header text for three ids. The set orders them by character code, so upper case
// comes before lower case and "alpha", given first, is declared last.
TEST(StringTablesHeaderTest, TextForASmallIdSet)
{
    const std::set<WString> ids = {WString(u"alpha"), WString(u"MENU_LABEL.1"), WString(u"Zeta-Long.Name")};
    std::string text;
    ASSERT_EQ(BuildStringTablesHeader(ids, text), S_OK);
    const std::string slashes(90, '/');
    // Names get the prefix SID_ and have '.' and '-' turned into '_', while the literal keeps the
    // id unchanged. They are padded to the longest one: SID_Zeta_Long_Name has 18 characters, so
    // SID_MENU_LABEL_1 with 16 gets two extra spaces and SID_alpha with 9 gets nine.
    const std::string expected =
        slashes +
        "\n"
        "// This file is created by Brevisk as part of the build of an ZEKFramework Application.\n"
        "// Don't modify this file. All modifications will be lost during the build process.\n" +
        slashes +
        "\n"
        "\n"
        "#ifndef APPLICATION_STRINGTABLES_H\n"
        "#define APPLICATION_STRINGTABLES_H\n"
        "\n"
        "using StringID = const _TCHAR * const;\n"
        "\n"
        "StringID SID_MENU_LABEL_1   = _T(\"MENU_LABEL.1\");\n"
        "StringID SID_Zeta_Long_Name = _T(\"Zeta-Long.Name\");\n"
        "StringID SID_alpha          = _T(\"alpha\");\n"
        "\n"
        "#endif //!APPLICATION_STRINGTABLES_H\n";
    EXPECT_EQ(text, expected);

    // A space, a quote, a backslash and a non-ASCII letter are each refused.
    for (const char16_t* bad : {u"a b", u"x\"y", u"back\\slash", u"caf\u00e9"}) {
        // One bad id fails the whole set, even next to the valid "ok". On the first pass the
        // string still holds the header built above, so finding it empty shows that a failure
        // clears the output.
        EXPECT_EQ(BuildStringTablesHeader({WString(u"ok"), WString(bad)}, text), E_FAIL);
        EXPECT_TRUE(text.empty());
    }
}

// Takes the header through its states in order: no source folder, an old file to replace,
// unchanged content, and a failed save.
TEST_F(JsonSaveTest, HeaderWrittenOnlyWhenChanged)
{
    SmallModel model;
    const auto application = MakeApplication(model);
    EXPECT_EQ(WriteStringTablesHeader(application), E_FAIL); // no skin source folder
    SkinUtils::SetSkinSourceFolderForTesting(Folder());
    const fs::path header = mRoot / "GeneratedCode/StringTables.h";
    fs::create_directories(header.parent_path());
    // If the file were overwritten without being cut to its new length, some of the 5000 x
    // characters would remain after the text. The search for 'x' below finds them.
    std::ofstream(header) << std::string(5000, 'x'); // longer than the new text
    EXPECT_EQ(SaveApplicationDescription(application, Folder(), WString(u"Application.dsc")), S_OK);
    const std::string text = ReadFile(header);
    // SID_MENU_1 has 10 characters and SID_Zeta has 8, so this is the longest name and gets a
    // single space before the equals sign.
    EXPECT_NE(text.find("StringID SID_MENU_1 = _T(\"MENU.1\");\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('x'), std::string::npos);
    const auto modified = fs::last_write_time(header);
    // Unchanged text gives S_FALSE and leaves the file alone. The time stamp is compared too,
    // because a rewrite with the same bytes would make a build that goes by time stamps compile
    // the header's users again.
    EXPECT_EQ(WriteStringTablesHeader(application), S_FALSE);
    EXPECT_EQ(fs::last_write_time(header), modified);

    // A save whose writer fails writes no header.
    fs::remove(header);
    // The header was removed first, so its mere existence afterwards would show that the failed
    // save still went on to write it.
    EXPECT_EQ(SaveApplicationDescription(application, WString(u"::"), WString(u"Application.dsc")), E_FAIL);
    EXPECT_FALSE(fs::exists(header));
}

} // namespace
} // namespace ZEK
