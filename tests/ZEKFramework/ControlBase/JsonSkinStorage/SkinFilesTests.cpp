/*
 * Writes small JSON files into a temporary skin source tree and checks what JsonSkinStorageBackend
 * makes of them. Parts, non-client lists and looks are loaded by name, and lists and looks pull in
 * the parts they name, so a test writes the referenced files before loading. Loaded objects are
 * cached per storage, which lets the tests compare them by pointer. Other tests cover folder
 * listings, the lookup of image paths and the static FindByName functions once a control factory
 * exists.
 */
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorageBackend.h"

#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinFiles.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;
using Testing::SkinSourceFolderScope;
using Testing::SkinTestFolder;
using Testing::Wide;

// Makes a comparison independent of the order of the listing. Duplicates are kept, so a name
// listed twice still fails the test.
std::vector<std::string> Sorted(const WStringArray& names)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
        out.push_back(Narrow(names.GetData()[i]));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Each test writes its files into a fresh skin source tree. Item names carry
// the test's prefix: the interned registries are process-wide.
class SkinFilesTest : public ::testing::Test {
protected:
    // The folder is given twice: to the scope for the shared skin source folder, and to the
    // storage under test.
    SkinFilesTest() : mScope(mFolder.Folder()) { mStorage.SetFolder(mFolder.Folder()); }

    void WritePart(const std::string& name, const std::string& json) const
    {
        // Tests pass bare names; each kind of item has its own folder and extension.
        mFolder.Write("SharedComponents/Parts/" + name + ".vpt", json);
    }
    void WriteList(const std::string& name, const std::string& json) const
    {
        mFolder.Write("SharedComponents/NonClientLists/" + name + ".ncl", json);
    }
    void WriteLook(const std::string& name, const std::string& json) const
    {
        mFolder.Write("SharedComponents/Looks/" + name + ".lkd", json);
    }
    // A complete part that needs no image file. The colour is a parameter so that different parts
    // in a test can be given different content.
    static std::string FillPart(const std::string& color = "#102030FF")
    {
        return R"({"width": 4, "height": 5, "resize": "tile", "colorizer": {"type": "solid", "color": ")" + color +
               R"("}})";
    }
    // The extra text goes in just before the closing brace, so it has to start with a comma, as in
    // , "nonClientList": "SF.border".
    static std::string Look(const std::string& clientPart, const std::string& more = std::string())
    {
        return R"({"clientPart": {"name": ")" + clientPart +
               R"(", "offsetLeft": 1, "offsetTop": 2, "offsetRight": 3, "offsetBottom": 4})" + more + "}";
    }

    // The order of these members matters: the scope is initialized from the folder, and
    // destruction runs in reverse, so the folder is removed after the scope has ended.
    SkinTestFolder mFolder;
    SkinSourceFolderScope mScope;
    JsonSkinStorageBackend mStorage;
};

TEST_F(SkinFilesTest, PartFiles)
{
    WritePart("SF.fill", FillPart());
    WritePart("SF.image", R"({"width": 8, "height": 9, "resize": "center", "imageFile": "Knob.png", "imageLocX": 1,
                              "imageLocY": 2, "colorizerAlphaMod": 0.5, "maskFile": "Mask.png", "maskLocX": 3,
                              "maskLocY": 4})");
    const ConstRCPtr<LVisualPartDescriptor> fill = mStorage.LoadVisualPart(Wide("SF.fill"));
    ASSERT_TRUE(fill);
    EXPECT_EQ(Narrow(fill->GetName()), "SF.fill");
    EXPECT_EQ(fill->GetWidth(), 4);
    EXPECT_EQ(fill->GetResizeType(), kResizeTile);
    // The file gives no "colorizerAlphaMod", and the value then is 1.
    EXPECT_FLOAT_EQ(fill->GetAlphaModifier(), 1.0f);
    ASSERT_TRUE(fill->GetColorizer());
    // A colorizer written inside a part has no name in the file. It gets one that starts with '*'.
    EXPECT_EQ(fill->GetColorizer()->name.GetAt(0), u'*');

    const ConstRCPtr<LVisualPartDescriptor> image = mStorage.LoadVisualPart(Wide("SF.image"));
    ASSERT_TRUE(image);
    const std::string folder = mFolder.Path().string();
    // Neither image file was written by this test, so loading a part forms the path without
    // needing the image to exist.
    EXPECT_EQ(Narrow(image->GetImage().name), folder + "/Images/Knob.png");
    EXPECT_EQ(image->GetImage().x, 1);
    // The location in the file has just x and y; the height is that of the part, 9.
    EXPECT_EQ(image->GetImage().height, 9);
    EXPECT_EQ(Narrow(image->GetMask().name), folder + "/Images/Mask.png");
    EXPECT_EQ(image->GetMask().y, 4);
    EXPECT_FLOAT_EQ(image->GetAlphaModifier(), 0.5f);
    EXPECT_FALSE(image->GetColorizer());
}

// Each entry has a fault that must lead to a null part and not an exception: a colorizer given by
// name, an empty or incomplete image, neither image nor colorizer, an unknown resize word, a path
// leaving the image folder, and cut-off JSON. For the numbers, 2147483648 is one above the largest
// signed 32-bit integer, and -1e39 lies beyond the range of float, about 3.4e38 either way.
TEST_F(SkinFilesTest, BadPartFilesGiveNoPart)
{
    const struct {
        const char* name;
        const char* json;
    } cases[] = {
        {"SF.colorizerName", R"({"width": 1, "height": 1, "resize": "stretch", "colorizer": "SF.red"})"},
        {"SF.emptyImage", R"({"width": 1, "height": 1, "resize": "stretch", "imageFile": ""})"},
        {"SF.noImageLoc", R"({"width": 1, "height": 1, "resize": "stretch", "imageFile": "a.png", "imageLocY": 0})"},
        {"SF.nothing", R"({"width": 1, "height": 1, "resize": "stretch"})"},
        {"SF.badResize", R"({"width": 1, "height": 1, "resize": "fit", "imageFile": "a.png", "imageLocX": 0,
                            "imageLocY": 0})"},
        {"SF.escape", R"({"width": 1, "height": 1, "resize": "stretch", "imageFile": "../a.png", "imageLocX": 0,
                          "imageLocY": 0})"},
        {"SF.syntax", R"({"width": 1,)"},
        // Numbers the part cannot hold.
        {"SF.hugeWidth", R"({"width": 1e300, "height": 1, "resize": "stretch",
                             "colorizer": {"type": "solid", "color": "#102030FF"}})"},
        {"SF.wideLoc", R"({"width": 1, "height": 1, "resize": "stretch", "imageFile": "a.png",
                           "imageLocX": 2147483648, "imageLocY": 0})"},
        {"SF.hugeAlpha", R"({"width": 1, "height": 1, "resize": "stretch", "colorizerAlphaMod": -1e39,
                             "colorizer": {"type": "solid", "color": "#102030FF"}})"},
    };
    for (const auto& c : cases) {
        // Names the failing entry in the output, since each iteration fails on the same line.
        SCOPED_TRACE(c.name);
        WritePart(c.name, c.json);
        EXPECT_FALSE(mStorage.LoadVisualPart(Wide(c.name)));
    }
    // A missing file, an empty name and a name with a path in it also give null.
    EXPECT_FALSE(mStorage.LoadVisualPart(Wide("SF.missing")));
    EXPECT_FALSE(mStorage.LoadVisualPart(WString()));
    EXPECT_FALSE(mStorage.LoadVisualPart(Wide("../Parts/SF.fill")));
}

TEST_F(SkinFilesTest, NonClientListFiles)
{
    WritePart("SF.edge", FillPart("#405060FF"));
    WriteList("SF.frame", R"({"parts": [{"name": "SF.edge", "offsetLeft": 2, "offsetBottom": 3, "width": 0},
                                        {"name": "SF.edge", "offsetTop": 1, "width": 12, "height": 7},
                                        {"name": "SF.missingPart"}]})");
    // "parts" has to be an array; a single object is refused, as the last check shows.
    WriteList("SF.object", R"({"parts": {"name": "SF.edge"}})");

    const ConstRCPtr<LNonClientList> list = mStorage.LoadNonClientList(Wide("SF.frame"));
    ASSERT_TRUE(list);
    EXPECT_EQ(Narrow(list->GetName()), "SF.frame");
    // The entry with the unknown part counts too: it keeps its place in the list.
    ASSERT_EQ(list->GetCount(), 3u);
    // The list keeps its docked parts in its own order: find each by its part and edges.
    const ConstRCPtr<LVisualPartDescriptor> edge = mStorage.LoadVisualPart(Wide("SF.edge"));
    // Parts are compared by pointer, which works because the storage returns the object it cached
    // when the list was loaded. The returned raw pointer stays valid while the list is held.
    const auto find = [&](bool withPart, std::int32_t edges) -> const LDockedPart* {
        for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
            const ConstRCPtr<LDockedPart>& docked = list->GetAt(i);
            if ((docked->GetPart() == edge) == withPart && docked->GetPlacement().edges == edges) {
                return docked.Get();
            }
        }
        return nullptr;
    };
    // The edges follow from which offsets the file gives: "offsetLeft" sets 1 and "offsetBottom"
    // sets 8, so 9 in all.
    const LDockedPart* first = find(true, 1 | 8);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPlacement().offsetLeft, 2);
    EXPECT_EQ(first->GetPlacement().offsetBottom, 3);
    // A width of 0 in the file is read as no width at all.
    EXPECT_FALSE(first->GetPlacement().width.has_value());
    const LDockedPart* second = find(true, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPlacement().offsetTop, 1);
    EXPECT_EQ(second->GetPlacement().width, 12);
    EXPECT_EQ(second->GetPlacement().height, 7);
    // This entry has no offsets, so its edges are 0, and its part is null.
    const LDockedPart* missing = find(false, 0);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->GetPart());

    EXPECT_FALSE(mStorage.LoadNonClientList(Wide("SF.object")));
}

TEST_F(SkinFilesTest, LookFiles)
{
    WritePart("SF.back", FillPart("#708090FF"));
    WritePart("SF.ink", FillPart("#000001FF"));
    WriteList("SF.border", R"({"parts": [{"name": "SF.back", "offsetLeft": 0}]})");
    // Left open after the quote of "part": each use adds the part's name, the closing quote and
    // the brace.
    const std::string text = R"(, "text": {"xAlignment": 0.5, "xRelOffset": [0, 1], "xAbsOffset": [2, -2],
        "yAlignment": 1, "yRelOffset": [0.25, 0.75], "yAbsOffset": [1, -1], "part": ")";
    WriteLook("SF.plain", Look("SF.back"));
    WriteLook("SF.framed", Look("SF.back", R"(, "nonClientList": "SF.border")"));
    WriteLook("SF.lostList", Look("SF.back", R"(, "nonClientList": "SF.noSuchList")"));
    WriteLook("SF.lostPart", Look("SF.noSuchPart"));
    WriteLook("SF.labelled", Look("SF.back", text + R"(SF.ink"})"));
    WriteLook("SF.lostInk", Look("SF.back", text + R"(SF.noSuchInk"})"));

    const ConstRCPtr<LLookDescriptorBase> plain = mStorage.LoadLook(Wide("SF.plain"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(Narrow(plain->GetName()), "SF.plain");
    const DockPlacement& placement = plain->GetClientPart()->GetPlacement();
    EXPECT_EQ(placement.edges, 15);
    EXPECT_EQ(placement.offsetRight, 3);
    // The same object, not an equal copy: the look's client part came through the storage's cache.
    EXPECT_EQ(plain->GetClientPart()->GetPart(), mStorage.LoadVisualPart(Wide("SF.back")));
    EXPECT_FALSE(plain->GetNonClientList());
    EXPECT_FALSE(plain->GetText());

    const ConstRCPtr<LLookDescriptorBase> framed = mStorage.LoadLook(Wide("SF.framed"));
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->GetNonClientList(), mStorage.LoadNonClientList(Wide("SF.border")));
    // A look whose list cannot be loaded is refused as a whole. A missing client part is treated
    // differently: the look loads and its docked part holds null.
    EXPECT_FALSE(mStorage.LoadLook(Wide("SF.lostList")));

    const ConstRCPtr<LLookDescriptorBase> lostPart = mStorage.LoadLook(Wide("SF.lostPart"));
    ASSERT_TRUE(lostPart);
    EXPECT_FALSE(lostPart->GetClientPart()->GetPart());

    const ConstRCPtr<LLookDescriptorBase> labelled = mStorage.LoadLook(Wide("SF.labelled"));
    ASSERT_TRUE(labelled);
    ASSERT_TRUE(labelled->GetText());
    EXPECT_EQ(labelled->GetText()->GetPart(), mStorage.LoadVisualPart(Wide("SF.ink")));
    // Each offset pair is start, then end: [0.25, 0.75] gives yRelEnd 0.75, and [2, -2] gives
    // xAbsEnd -2.
    EXPECT_FLOAT_EQ(labelled->GetText()->GetPlacement().yRelEnd, 0.75f);
    EXPECT_EQ(labelled->GetText()->GetPlacement().xAbsEnd, -2);
    // A text part that cannot be loaded refuses the look, as a missing list does.
    EXPECT_FALSE(mStorage.LoadLook(Wide("SF.lostInk")));
}

TEST_F(SkinFilesTest, LoadedOnceAndFailuresRetried)
{
    WritePart("SF.cached", FillPart("#111111FF"));
    const ConstRCPtr<LVisualPartDescriptor> first = mStorage.LoadVisualPart(Wide("SF.cached"));
    ASSERT_TRUE(first);
    // The file is now unreadable, so getting the same pointer again shows that the cache answered.
    WritePart("SF.cached", "not json");
    EXPECT_EQ(mStorage.LoadVisualPart(Wide("SF.cached")), first);

    // A failure is not remembered. Once the file is repaired, the same storage loads it.
    WritePart("SF.retried", "{");
    EXPECT_FALSE(mStorage.LoadVisualPart(Wide("SF.retried")));
    WritePart("SF.retried", FillPart("#222222FF"));
    EXPECT_TRUE(mStorage.LoadVisualPart(Wide("SF.retried")));

    // A new storage reads the file again.
    JsonSkinStorageBackend other;
    // mStorage still holds this part, so a null here shows that the cache is not shared between
    // storages.
    EXPECT_FALSE(other.LoadVisualPart(Wide("SF.cached")));
}

// Extensions match by case, so Shout.VPT and Upper.PNG are left out. So are the .bak file, the
// folder named like a part, the symbolic link and the file in a subfolder.
TEST_F(SkinFilesTest, FolderLists)
{
    WritePart("Panel", FillPart());
    mFolder.Write("SharedComponents/Parts/Shout.VPT", FillPart());
    mFolder.Write("SharedComponents/Parts/Panel.vpt.bak", FillPart());
    std::filesystem::create_directories(mFolder.Path() / "SharedComponents/Parts/Folder.vpt");
    mFolder.Write("Images/Knob.png", "x");
    mFolder.Write("Images/Upper.PNG", "x");
    mFolder.Write("SharedComponents/Images/Knob.png", "x");
    mFolder.Write("SharedComponents/Images/Arrow.png", "x");
    mFolder.Write("Images/Sub/Deep.png", "x");
    std::filesystem::create_symlink(mFolder.Path() / "Images/Knob.png", mFolder.Path() / "Images/Link.png");

    EXPECT_EQ(Sorted(mStorage.GetPartFileNames()), std::vector<std::string>{"Panel"});
    // Image names keep their extension, unlike part names. The two image folders are merged, and
    // Knob.png, which is in both, appears once.
    EXPECT_EQ(Sorted(mStorage.GetImageFileNames()), (std::vector<std::string>{"Arrow.png", "Knob.png"}));
    const WStringArray images = mStorage.GetImageFileNames();
    ASSERT_EQ(images.GetCount(), 2u);
    // Read without Sorted, to check that the image list itself comes back in order.
    EXPECT_EQ(Narrow(images.GetData()[0]), "Arrow.png");
    EXPECT_TRUE(mStorage.GetLookFileNames().GetCount() == 0);
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_EQ(JsonSkinStorageBackend::ListFiles(mFolder.Folder() + Wide("/Nowhere"), Wide(".png"), true).GetCount(),
              0u);
    // The last argument decides whether the extension is kept: with false, Knob.png becomes Knob.
    EXPECT_EQ(Sorted(JsonSkinStorageBackend::ListFiles(mFolder.Folder() + Wide("/Images"), Wide(".png"), false)),
              std::vector<std::string>{"Knob"});
}

// The Images folder is searched before the shared one, so Both.png is found there although both
// have it.
TEST_F(SkinFilesTest, ImagePaths)
{
    mFolder.Write("SharedComponents/Images/Both.png", "x");
    mFolder.Write("Images/Both.png", "x");
    mFolder.Write("SharedComponents/Images/Shared.png", "x");
    const std::string folder = mFolder.Path().string();
    EXPECT_EQ(Narrow(SkinUtils::ResolveImagePath(Wide("Both.png"))), folder + "/Images/Both.png");
    EXPECT_EQ(Narrow(SkinUtils::ResolveImagePath(Wide("Shared.png"))), folder + "/SharedComponents/Images/Shared.png");
    EXPECT_TRUE(SkinUtils::ResolveImagePath(Wide("Missing.png")).IsEmpty());
    // The path leads to an existing file, yet it is refused because of the ".." in it.
    EXPECT_TRUE(SkinUtils::ResolveImagePath(Wide("../Images/Both.png")).IsEmpty());

    // With no source folder set, even an image that was found above gives an empty path.
    SkinUtils::SetSkinSourceFolderForTesting(WString());
    EXPECT_TRUE(SkinUtils::ResolveImagePath(Wide("Both.png")).IsEmpty());
}

TEST_F(SkinFilesTest, TheFactoryIsTheSkinFileSource)
{
    WritePart("SF.stored", FillPart("#333333FF"));
    WriteLook("SF.storedLook", Look("SF.stored"));
    // Created before the lookups and held to the end of the test: FindByName is given no storage,
    // and this test does not use mStorage.
    const ConstRCPtr<LControlFactory> factory = LControlFactory::Create(Wide("Updater"));

    const ConstRCPtr<LVisualPartDescriptor> part = LVisualPartDescriptor::FindByName(Wide("SF.stored"), true);
    ASSERT_TRUE(part);
    EXPECT_EQ(Narrow(part->GetName()), "SF.stored");
    EXPECT_TRUE(LLookDescriptorBase::FindByName(Wide("SF.storedLook"), true));

    WStringArray names;
    LVisualPartDescriptor::GetAllNames(names, false);
    // The registry is process-wide and may hold parts of other tests, so the test looks for its
    // own name instead of comparing the whole list. The look names below come from this test's
    // folder and can be compared in full.
    EXPECT_GE(names.Find(Wide("SF.stored"), true), 0);
    EXPECT_EQ(Sorted(factory->GetLookNames()), std::vector<std::string>{"SF.storedLook"});
}

} // namespace
} // namespace ZEK
