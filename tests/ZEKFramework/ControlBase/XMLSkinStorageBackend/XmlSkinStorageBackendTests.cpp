/*
 * Exercises the XML skin storage end to end: documents are written as real files, loaded through
 * the backend, and the resulting string tables, controls, looks and parts are compared with the
 * text they came from. A shared fixture supplies the temporary folder, and two sample documents
 * feed several of the tests. Looks and parts are checked through static name lookups rather than
 * through the storage object, so what a load leaves behind there matters as much as its return
 * code. Failure tests first load a good document, then confirm that a refused one changes nothing.
 * The last test skips files and calls the value parsers directly.
 */
#include "ZEKFramework/ControlBase/XMLSkinStorageBackend/XmlSkinStorageBackend.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/ControlBase/XMLSkinStorageBackend/XmlValueFormats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ZEK {
namespace {

using ZEK::Testing::Narrow;

// Sample with deliberate variety: a locale number in hexadecimal and in decimal, an ID with a bar
// that splits into owner and control name, an ID without one, an escaped ampersand, a line break
// inside a text, and two Locale elements with the same number under one String.
constexpr const char* kStringTables = R"(<?xml version="1.0" encoding="utf-8"?>
<StringTables>
  <Application Name="Updater"/>
  <StringTable ID="MainWindow|buttonOk">
    <String ID="Caption">
      <Locale LCID="0x0409">OK</Locale>
      <Locale LCID="1031">Gut</Locale>
    </String>
    <String ID="Multi"><Locale LCID="1033">a &amp; b
 c</Locale></String>
  </StringTable>
  <StringTable ID="Plain">
    <String ID="Title"><Locale LCID="1033">Hello</Locale><Locale LCID="1033"> world</Locale></String>
  </StringTable>
</StringTables>
)";

// Names connect the sections: colorizer to part, part to look, look to look list, look list to a
// control's skin. Some entries are there to be dropped or refused: xmlNothing has neither image
// nor colorizer, xmlEscape points above the folder, and the look list holds index 7 although
// NumLooks is 2. Tests compare exact numbers and counts from this text, so an edit here means
// adjusting several expectations.
constexpr const char* kSkins = R"(<?xml version="1.0" encoding="utf-8"?>
<Description>
  <Colorizers>
    <Colorizer Name="xmlRed" ColorType="Color" Color="FFFF0000"/>
  </Colorizers>
  <Parts>
    <Part Name="xmlBack" Width="10" Height="0x10" ResizeType="Tile" ImageFile="Back.PNG" ImageLocX="1" ImageLocY="2"/>
    <Part Name="xmlFill" Width="4" Height="4" ResizeType="Stretch" ColorizerName="xmlRed" ColorizerAlphaMod="0.5"/>
    <Part Name="xmlNothing" Width="4" Height="4" ResizeType="Stretch"/>
    <Part Name="xmlEscape" Width="4" Height="4" ResizeType="Center" ImageFile="../Secret.png" ImageLocX="0"
          ImageLocY="0"/>
  </Parts>
  <Looks>
    <Look Name="xmlNormal">
      <ClientPart Name="xmlBack" OffsetLeft="1" OffsetTop="2" OffsetRight="3" OffsetBottom="4"/>
      <NonClientParts Name="xmlFrame">
        <NonClientPart Name="xmlFill" OffsetLeft="0" OffsetTop="2"/>
        <NonClientPart Name="xmlFill" OffsetRight="1" Width="5" Height="0"/>
      </NonClientParts>
      <TextProperties TextLeftRel="0" TextRightRel="1" TextHAlign="0.5" TextTopRel="0" TextBottomRel="1"
                      TextVAlign="0.5" TextLeftAbs="2" TextRightAbs="-2" TextTopAbs="1" TextBottomAbs="-1"
                      TextForegroundPart="xmlFill"/>
    </Look>
    <Look Name="xmlPressed">
      <ClientPart Name="xmlFill" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/>
    </Look>
  </Looks>
  <LookLists>
    <LookList Name="xmlButtonLooks" NumLooks="2">
      <Look Name="xmlNormal" Index="0"/>
      <Look Name="xmlPressed" Index="1"/>
      <Look Name="xmlPressed" Index="7"/>
    </LookList>
  </LookLists>
  <Skins>
    <Skin Name="Default" FontName="Sans" FontSize="9.5" FontStyle="1">
      <SubControl Class="Button" Name="buttonOk" LayoutOrder="2" TabStop="3" XSizeToControl="Self"
                  XMinSizeToControl="self" TextOverflowXType="Wrap" TextOverflowYType="Wrap" FontName="Serif"
                  FontSize="12">
        <Skin Name="Blue" LookList="xmlButtonLooks"/>
        <CreateParamList>
          <CreateParam ID="Caption" Type="String">a &amp; b</CreateParam>
          <CreateParam ID="Count" Type="Integer">7</CreateParam>
        </CreateParamList>
        <SubControl Class="Label" Name="labelC" LayoutOrder="3"><Skin Name="Plain"/></SubControl>
        <SubControl Class="Label" Name="labelB" LayoutOrder="1"><Skin Name="Plain"/></SubControl>
        <SubControl Class="Label" Name="labelA" LayoutOrder="1"><Skin Name="Plain"/></SubControl>
      </SubControl>
    </Skin>
    <Skin Name="Compact"/>
  </Skins>
</Description>
)";

// Gives each test a fresh folder on disk, and helpers that turn document text into a path the
// backend can open. The folder is created before the test body and removed after it, so file names
// such as Skins.xml can be reused between tests without clashing.
class XmlSkinStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp needs a writable template ending in six X characters and replaces them in place,
        // so the string holds the real folder name only after the call succeeds. That is why
        // mFolder is assigned afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "zek_xml_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }

    void TearDown() override
    {
        std::error_code error;
        // The overload taking an error code reports a failed removal through that variable instead
        // of throwing; the result is ignored, so a leftover folder does not fail a test.
        std::filesystem::remove_all(mFolder, error);
        // Checked after each test, including those that load refused documents: no half-built look
        // may remain pending, since that state is reached through a free function and not through
        // a storage object that dies with the test.
        EXPECT_TRUE(XmlPendingLook().IsNull());
    }

    // Creates or overwrites a file in the test folder and returns its full path, ready to pass to
    // a load call.
    WString Write(const char* name, const std::string& text) const
    {
        const std::filesystem::path path = mFolder / name;
        // Binary mode keeps line breaks exactly as given. The stream is a temporary, so it is
        // flushed and closed at the end of this statement, before the path is handed to a reader.
        std::ofstream(path, std::ios::binary) << text;
        return WString(path.string().c_str());
    }

    // Ends in a slash so that a file name can be appended directly, and so that it already has the
    // form in which the backend stores a description path.
    WString Folder() const { return WString((mFolder.string() + "/").c_str()); }

    std::filesystem::path mFolder;
};

TEST_F(XmlSkinStorageTest, ReadsStringTablesByOwnerAndControlName)
{
    XmlSkinStorageBackend storage(WString(u"Initial"));
    // Both documents define a table with the ID Plain, one with Title and the other with Extra, so
    // the two must merge into one entry; with the MainWindow table that makes two tables, not
    // three.
    ASSERT_EQ(storage.LoadStringTables(Write("StringTables.xml", kStringTables),
                                       Write("FrameworkStrings.xml", R"(<Root><StringTable ID="Plain">
        <String ID="Extra"><Locale LCID="1033">More</Locale></String></StringTable></Root>)")),
              S_OK);

    EXPECT_EQ(Narrow(storage.GetApplicationName()), "Updater");
    const auto& tables = storage.GetLoadedStringTables();
    ASSERT_EQ(tables.size(), 2u);
    // The key is a pair taken from the ID: the text before the bar, then the text after it. An ID
    // without a bar gives an empty second half, as the lookup for Plain below relies on.
    const auto button = tables.find({WString(u"MainWindow"), WString(u"buttonOk")});
    ASSERT_NE(button, tables.end());
    const auto& entries = button->second->GetEntries();
    const auto& caption = entries.at(WString(u"Caption")).texts;
    // The document writes this locale as 0x0409, which is 4 * 256 + 9 = 1033, so hexadecimal and
    // decimal spellings end up under the same key.
    EXPECT_EQ(Narrow(caption.at(1033)), "OK");
    EXPECT_EQ(Narrow(caption.at(1031)), "Gut");
    // The entity is decoded, and the line break and the space after it survive: text content is
    // not trimmed or collapsed.
    EXPECT_EQ(Narrow(entries.at(WString(u"Multi")).texts.at(1033)), "a & b\n c");

    // The second document adds to the same table; repeated locales append.
    const auto plain = tables.find({WString(u"Plain"), WString()});
    ASSERT_NE(plain, tables.end());
    EXPECT_EQ(Narrow(plain->second->GetEntries().at(WString(u"Title")).texts.at(1033)), "Hello world");
    EXPECT_EQ(Narrow(plain->second->GetEntries().at(WString(u"Extra")).texts.at(1033)), "More");
    // Compares addresses, not contents: both getters must return the same object.
    EXPECT_EQ(&storage.GetLoadedDocument(), &tables);
}

TEST_F(XmlSkinStorageTest, FailedStringTableDocumentLeavesTablesUnchanged)
{
    XmlSkinStorageBackend storage(WString(u"App"));
    ASSERT_EQ(storage.LoadStringTableDocument(Write("StringTables.xml", kStringTables)), S_OK);
    // Keeps a reference to the table object itself, so an append made in place by the failing load
    // would show up in the last check.
    const ConstRCPtr<LStringTable> plain = storage.GetLoadedStringTables().at({WString(u"Plain"), WString()});

    // The text breaks only at the end, where Root closes while the table New|One is still open. By
    // then a new application name, an addition to Title and a further table have all been read, so
    // applying changes during parsing would be noticed.
    const char* broken = R"(<Root><Application Name="Other"/><StringTable ID="Plain"><String ID="Title">
        <Locale LCID="1033">!</Locale></String></StringTable><StringTable ID="New|One"></Root>)";
    EXPECT_EQ(storage.LoadStringTableDocument(Write("Broken.xml", broken)), E_FAIL);
    // The first document is readable and the second does not exist; one failing half makes the
    // combined load fail.
    EXPECT_EQ(storage.LoadStringTables(Write("Ok.xml", "<Root/>"), Folder() + WString(u"Missing.xml")), E_FAIL);

    EXPECT_EQ(Narrow(storage.GetApplicationName()), "Updater");
    EXPECT_EQ(storage.GetLoadedStringTables().size(), 2u);
    EXPECT_EQ(Narrow(plain->GetEntries().at(WString(u"Title")).texts.at(1033)), "Hello world");
}

TEST_F(XmlSkinStorageTest, ReadsSkinsIntoTheModel)
{
    XmlSkinStorageBackend storage(WString(u"App"));
    storage.SetDescriptionPath(Folder());
    ASSERT_EQ(storage.LoadDocument(Write("Skins.xml", kSkins)), S_OK);
    EXPECT_TRUE(XmlPendingLook().IsNull());

    const auto& roots = storage.GetLoadedSkinList();
    // The root list follows the two Skin elements, Default and then Compact. A root descriptor has
    // no SubControl of its own, so it is identified by the name of its skin.
    ASSERT_EQ(roots.GetCount(), 2u);
    const ConstRCPtr<LControlDescriptor> root = *roots.GetAt(0);
    ASSERT_TRUE(root->GetSkin());
    EXPECT_EQ(Narrow(root->GetSkin()->GetSkinName()), "Default");
    EXPECT_EQ(Narrow(root->GetFont()->family), "Sans");
    EXPECT_FLOAT_EQ(root->GetFont()->size, 9.5f);
    EXPECT_EQ(root->GetFont()->style, 1);
    EXPECT_EQ(Narrow((*roots.GetAt(1))->GetSkin()->GetSkinName()), "Compact");

    // The button: class, skin, looks, layout, font and create parameters.
    ASSERT_EQ(root->GetSubControls()->GetCount(), 1u);
    const ConstRCPtr<LControlDescriptor> button = *root->GetSubControls()->GetAt(0);
    EXPECT_EQ(Narrow(button->GetClassName()), "Button");
    EXPECT_EQ(Narrow(button->GetName()), "buttonOk");
    EXPECT_EQ(Narrow(button->GetSkin()->GetSkinName()), "Blue");
    const ConstRCPtr<LookList>& looks = button->GetSkin()->GetLookList();
    ASSERT_TRUE(looks);
    // Three Look entries are written but the list has two slots: NumLooks is 2, so index 7 lies
    // outside and is dropped without failing the load.
    ASSERT_EQ(looks->GetCount(), 2u);
    ASSERT_TRUE(*looks->GetAt(0));
    ASSERT_TRUE(*looks->GetAt(1));
    EXPECT_EQ(Narrow((*looks->GetAt(0))->GetBase()->GetName()), "xmlNormal");
    EXPECT_EQ(Narrow((*looks->GetAt(1))->GetBase()->GetName()), "xmlPressed");

    const ConstRCPtr<LLayoutDescriptor>& layout = button->GetLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->layoutOrder, 2);
    EXPECT_EQ(layout->tabStop, 3);
    // The keyword is case-sensitive. "Self" becomes a reference kind, while "self" in
    // XMinSizeToControl is taken as the name of a control.
    EXPECT_EQ(layout->xSize.referenceKind, kLayoutReferenceSelf);
    EXPECT_TRUE(layout->xMinSize.namedReference);
    EXPECT_EQ(Narrow(layout->xMinSize.referenceName), "self");

    const ConstRCPtr<LFontDescriptor>& font = button->GetFont();
    EXPECT_EQ(Narrow(font->family), "Serif");
    EXPECT_FLOAT_EQ(font->size, 12.0f);
    // The button gives no FontStyle, so the value is -1, meaning unset; the style 1 of the
    // enclosing skin is not copied down.
    EXPECT_EQ(font->style, -1);
    EXPECT_EQ(font->xOverflow, LFontDescriptor::kOverflowWrap);
    // Both overflow attributes say Wrap, yet it takes effect for the horizontal direction alone.
    EXPECT_NE(font->yOverflow, LFontDescriptor::kOverflowWrap);

    ASSERT_TRUE(button->GetCreateParams());
    const auto& params = button->GetCreateParams()->GetParams();
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(Narrow(params.at(WString(u"Caption")).first), "a & b");
    EXPECT_EQ(Narrow(params.at(WString(u"Count")).first), "7");
    // Each parameter is stored as a pair, text first and type name second. The number 7 stays text
    // here, with no conversion on loading.
    EXPECT_EQ(Narrow(params.at(WString(u"Count")).second), "Integer");

    // Sub-controls by layout order, equal orders by name.
    const auto& labels = *button->GetSubControls();
    // The document order is labelC (3), labelB (1), labelA (1). Sorting by order puts labelC last,
    // and the tie at 1 is settled by name, giving A, B, C.
    ASSERT_EQ(labels.GetCount(), 3u);
    EXPECT_EQ(Narrow((*labels.GetAt(0))->GetName()), "labelA");
    EXPECT_EQ(Narrow((*labels.GetAt(1))->GetName()), "labelB");
    EXPECT_EQ(Narrow((*labels.GetAt(2))->GetName()), "labelC");
}

TEST_F(XmlSkinStorageTest, BuildsLooksWithPartsAndNonClientLists)
{
    XmlSkinStorageBackend storage(WString(u"App"));
    storage.SetDescriptionPath(Folder());
    ASSERT_EQ(storage.LoadDocument(Write("Skins.xml", kSkins)), S_OK);

    const ConstRCPtr<LLookDescriptorBase> normal = LLookDescriptorBase::FindByName(WString(u"xmlNormal"), false);
    ASSERT_TRUE(normal);
    ASSERT_TRUE(normal->GetClientPart());
    const DockPlacement& client = normal->GetClientPart()->GetPlacement();
    // Edges are a bit mask of the offsets present. All four give 15; further down, left with top
    // gives 3 and right alone gives 4, which leaves 8 for bottom.
    EXPECT_EQ(client.edges, 15);
    EXPECT_EQ(client.offsetLeft, 1);
    EXPECT_EQ(client.offsetBottom, 4);
    const ConstRCPtr<LVisualPartDescriptor>& back = normal->GetClientPart()->GetPart();
    ASSERT_TRUE(back);
    // The document says Back.PNG. The file name is lowercased and the description path is put in
    // front with its own case unchanged.
    EXPECT_EQ(Narrow(back->GetImage().name), Narrow(Folder()) + "back.png");
    EXPECT_EQ(back->GetImage().x, 1);
    EXPECT_EQ(back->GetImage().height, 16);
    EXPECT_EQ(back->GetResizeType(), kResizeTile);

    const ConstRCPtr<LNonClientList>& frame = normal->GetNonClientList();
    ASSERT_TRUE(frame);
    EXPECT_EQ(Narrow(frame->GetName()), "xmlFrame");
    ASSERT_EQ(frame->GetCount(), 2u);
    // The loop recognises the two parts by their edge masks, so the test does not depend on their
    // order in the list. An explicit Height of 0 must read the same as a height that was not
    // given.
    bool sawTopLeft = false;
    bool sawRight = false;
    for (std::uint32_t i = 0; i < frame->GetCount(); ++i) {
        const DockPlacement& placement = frame->GetAt(i)->GetPlacement();
        if (placement.edges == 3) {
            sawTopLeft = !placement.width && !placement.height && placement.offsetTop == 2;
        } else if (placement.edges == 4) {
            sawRight = placement.width == 5 && !placement.height;
        }
    }
    EXPECT_TRUE(sawTopLeft);
    EXPECT_TRUE(sawRight);

    ASSERT_TRUE(normal->GetText());
    EXPECT_EQ(normal->GetText()->GetPlacement().xAbsStart, 2);
    EXPECT_FLOAT_EQ(normal->GetText()->GetPlacement().yAlignment, 0.5f);
    ASSERT_TRUE(normal->GetText()->GetPart());
    EXPECT_EQ(Narrow(normal->GetText()->GetPart()->GetName()), "xmlFill");
    EXPECT_FLOAT_EQ(normal->GetText()->GetPart()->GetAlphaModifier(), 0.5f);

    // No image and no colorizer: no part. An image name that leaves the
    // folder resolves to nothing and is not recorded.
    EXPECT_FALSE(LVisualPartDescriptor::FindByName(WString(u"xmlNothing"), false));
    EXPECT_FALSE(LVisualPartDescriptor::FindByName(WString(u"xmlEscape"), false));
    const WStringArray images = storage.GetImageFileNames();
    ASSERT_EQ(images.GetCount(), 1u);
    // The recorded name is the lowercased file name without the folder, unlike the image name
    // stored in the part.
    EXPECT_EQ(Narrow(*images.GetAt(0)), "back.png");
}

TEST_F(XmlSkinStorageTest, ResolvesImageNamesAgainstTheDescriptionPath)
{
    // One row holds the path given, the image name asked for, the path the backend should report
    // back, and the resolved location. An empty location means the name was refused.
    struct Case {
        const char16_t* descriptionPath;
        const char16_t* name;
        const char* stored;
        const char* location;
    };
    // The stored path gains a trailing slash if it lacks one, except for "::" and the empty path,
    // which stay as they are. Names that climb out with ".." resolve to nothing, and so does a
    // name with a slash under "::".
    const Case cases[] = {
        {u"::", u"button.png", "::", "::button.png"},
        {u"/skins/app", u"button.png", "/skins/app/", "/skins/app/button.png"},
        {u"/skins/app/", u"button.png", "/skins/app/", "/skins/app/button.png"},
        // A backslash is part of a name, in the folder and in the image name.
        {u"/skins/a\\b", u"button.png", "/skins/a\\b/", "/skins/a\\b/button.png"},
        {u"/skins/", u"back\\slash.png", "/skins/", "/skins/back\\slash.png"},
        // Without a folder the image is found where the documents are, not at the root.
        {u"", u"button.png", "", "button.png"},
        {u"/skins/", u"../button.png", "/skins/", ""},
        {u"::", u"sub/button.png", "::", ""},
        {u"/skins/", u"..", "/skins/", ""},
    };
    for (const Case& c : cases) {
        XmlSkinStorageBackend storage(WString(u"App"));
        storage.SetDescriptionPath(WString(c.descriptionPath));
        EXPECT_EQ(Narrow(storage.GetDescriptionPath()), c.stored);
        EXPECT_EQ(Narrow(storage.GetImageFilePath(WString(c.name))), c.location) << c.location;
    }
}

TEST_F(XmlSkinStorageTest, RefusedDocumentsAddNothing)
{
    struct Case {
        const char* what;
        std::string document;
    };
    // Builds an opening Root and 301 nested Skins elements, none of them closed.
    std::string deep = "<Root><Skins>";
    for (int i = 0; i < 300; ++i) {
        deep += "<Skins>";
    }
    // Several rows contain complete, usable definitions before the point of refusal, such as the
    // part and look called xmlHalf. Some are well-formed XML and are still refused: the
    // sub-control without a class, and the documents that declare entities, even the small one
    // where &b; would expand to 4 * 8 = 32 letters.
    const Case cases[] = {
        {"not well-formed inside a look",
         R"(<Root><Parts><Part Name="xmlHalfPart" Width="1" Height="1" ResizeType="Tile" ImageFile="half.png"
            ImageLocX="0" ImageLocY="0"/></Parts><Looks><Look Name="xmlHalf">
            <ClientPart Name="xmlHalfPart" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/>
            <Oops></Look></Looks></Root>)"},
        {"sub-control without class",
         R"(<Root><Looks><Look Name="xmlHalf"/></Looks><Skins><Skin Name="Half">
            <SubControl Name="x"/></Skin></Skins></Root>)"},
        {"entity declaration",
         R"(<!DOCTYPE Root [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]><Root><Skins>
            <Skin Name="&b;"/></Skins></Root>)"},
        {"external entity", R"(<!DOCTYPE Root [<!ENTITY x SYSTEM "file:///etc/passwd">]><Root>&x;</Root>)"},
        {"nesting without end", deep},
        {"empty document", ""},
        {"truncated", "<Root><Skins><Skin Name=\"Half\">"},
    };

    // One storage serves all rows, and the good document goes in first. The two roots and the
    // single image name it leaves are the baseline that each refused load must preserve.
    XmlSkinStorageBackend storage(WString(u"App"));
    storage.SetDescriptionPath(Folder());
    ASSERT_EQ(storage.LoadDocument(Write("Skins.xml", kSkins)), S_OK);
    for (const Case& c : cases) {
        EXPECT_EQ(storage.LoadDocument(Write("Bad.xml", c.document)), E_FAIL) << c.what;
        EXPECT_TRUE(XmlPendingLook().IsNull()) << c.what;
        EXPECT_EQ(storage.GetLoadedSkinList().GetCount(), 2u) << c.what;
        const WStringArray images = storage.GetImageFileNames();
        ASSERT_EQ(images.GetCount(), 1u) << c.what;
        EXPECT_EQ(Narrow(*images.GetAt(0)), "back.png") << c.what;
        // These lookups do not go through the storage, so they show that definitions read before
        // the error were not published by name either.
        EXPECT_FALSE(LLookDescriptorBase::FindByName(WString(u"xmlHalf"), false)) << c.what;
        EXPECT_FALSE(LVisualPartDescriptor::FindByName(WString(u"xmlHalfPart"), false)) << c.what;
    }
    EXPECT_EQ(storage.LoadDocument(Folder() + WString(u"Missing.xml")), E_FAIL);
    EXPECT_EQ(storage.GetLoadedSkinList().GetCount(), 2u);
}

// A font translation applies when its FontLocale matches the locale of the loaded string tables.
// The sample tables also contain a German text under 1031, but that does not make 1031 count, so
// the second row keeps the original family.
TEST_F(XmlSkinStorageTest, FontTranslationCountsOnlyForTheStringTableLocale)
{
    struct Case {
        const char* fontLocale;
        const char* family;
    };
    const Case cases[] = {{"0x0409", "DejaVu Sans"}, {"1031", "Sans"}};
    for (const Case& c : cases) {
        // A new storage per row keeps the locale and roots of one case out of the next. The string
        // tables are loaded before the skins, so their locale is known when the font names are
        // read.
        XmlSkinStorageBackend storage(WString(u"App"));
        ASSERT_EQ(storage.LoadStringTableDocument(Write("StringTables.xml", kStringTables)), S_OK);
        const std::string skins = std::string(R"(<Root><Skins><Skin Name="Main"><FontLocale LCID=")") + c.fontLocale +
                                  R"("/><FontXLat Name="Sans" XLat="DejaVu Sans"/>
            <SubControl Class="Label" Name="label" FontName="Sans"><Skin Name="Plain"/></SubControl>
            </Skin></Skins></Root>)";
        ASSERT_EQ(storage.LoadDocument(Write("Skins.xml", skins)), S_OK);
        const ConstRCPtr<LControlDescriptor> root = *storage.GetLoadedSkinList().GetAt(0);
        ASSERT_EQ(root->GetSubControls()->GetCount(), 1u);
        EXPECT_EQ(Narrow((*root->GetSubControls()->GetAt(0))->GetFont()->family), c.family) << c.fontLocale;
    }
}

// Pins down how lenient each parser is. Malformed text produces a value, often zero, and not an
// error, so callers cannot tell a bad attribute from a real zero.
TEST(XmlValueFormatsTest, ReadsTheAttributeFormats)
{
    struct IntegerCase {
        const char16_t* text;
        std::int32_t integer;
        std::int32_t decimal;
        std::int32_t locale;
    };
    // The three readers differ on purpose-built inputs. ReadInteger takes at most four hexadecimal
    // digits, so 0x12345 gives 0x1234, and it accepts a lowercase x only; the locale reader takes
    // all five digits and either case. The decimal reader stops at the x and returns 0. Trailing
    // letters are ignored for the first two, while the locale reader rejects " -42abc" as a whole.
    // A decimal overflow is clamped to 2147483647, but gives 0 as a locale.
    const IntegerCase integers[] = {
        {u"0x12345", 0x1234, 0, 0x12345},
        {u"0X10", 0, 0, 16},
        {u"0x0409", 1033, 0, 1033},
        {u" -42abc", -42, -42, 0},
        {u"1033", 1033, 1033, 1033},
        {u"99999999999", 2147483647, 2147483647, 0},
        {u"", 0, 0, 0},
        {u"-0x10", 0, 0, 0},
        {u"0x", 0, 0, 0},
    };
    for (const IntegerCase& c : integers) {
        const WString text(c.text);
        EXPECT_EQ(XmlValueFormats::ReadInteger(text), c.integer) << Narrow(text);
        EXPECT_EQ(XmlValueFormats::ReadDecimalInteger(text), c.decimal) << Narrow(text);
        EXPECT_EQ(XmlValueFormats::ReadLocaleNumber(text), c.locale) << Narrow(text);
    }

    struct FloatCase {
        const char16_t* text;
        float value;
    };
    // Reading stops at the first character that does not fit: " 1.5e2x" gives 150, and "3e" gives
    // 3 because the exponent has no digits. Too large a value is expected at the largest finite
    // float, too small a one at zero.
    const FloatCase floats[] = {{u" 1.5e2x", 150.0f},        {u"-.25", -0.25f}, {u"3e", 3.0f}, {u"abc", 0.0f},
                                {u"1e999", 3.402823466e38f}, {u"1e-999", 0.0f}, {u"+2.", 2.0f}};
    for (const FloatCase& c : floats) {
        EXPECT_FLOAT_EQ(XmlValueFormats::ReadFloat(WString(c.text)), c.value) << Narrow(WString(c.text));
    }

    // The match is case-sensitive: "True" sets the flag, "true" does not.
    EXPECT_TRUE(XmlValueFormats::ReadFlag(WString(u"True")));
    EXPECT_FALSE(XmlValueFormats::ReadFlag(WString(u"true")));

    // Six digits leave the alpha byte at 0 instead of making the colour opaque; eight digits carry
    // alpha first, with or without 0x. Three digits are not a shorthand and yield 0.
    EXPECT_EQ(XmlValueFormats::ReadColor(WString(u"FF0000")).ToARGB(), 0x00FF0000u);
    EXPECT_EQ(XmlValueFormats::ReadColor(WString(u"FFFF0000")).ToARGB(), 0xFFFF0000u);
    EXPECT_EQ(XmlValueFormats::ReadColor(WString(u"0xFFFF0000")).ToARGB(), 0xFFFF0000u);
    EXPECT_EQ(XmlValueFormats::ReadColor(WString(u"FFF")).ToARGB(), 0x00000000u);
}

} // namespace
} // namespace ZEK
