#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ZEK {
namespace {

namespace fs = std::filesystem;

WStringArray SkinUtilsArray(std::initializer_list<const char16_t*> texts)
{
    WStringArray array;
    for (const char16_t* text : texts) {
        array.Add(WString(text));
    }
    return array;
}

// A skin source base folder in a fresh temporary folder, reset afterwards.
class SkinUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mRoot = fs::temp_directory_path() / ("SkinUtilsTest." + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        SkinUtils::SetSkinSourceFolderForTesting(FromUtf8(mRoot.string()));
    }
    void TearDown() override
    {
        SkinUtils::SetSkinSourceFolderForTesting(WString());
        fs::remove_all(mRoot);
    }
    void Touch(const std::string& relative)
    {
        fs::create_directories((mRoot / relative).parent_path());
        std::ofstream(mRoot / relative) << "{}";
    }
    std::string Relative(const WString& path) const
    {
        const std::string text = ToUtf8(path);
        const std::string root = mRoot.string();
        return text.compare(0, root.size(), root) == 0 ? text.substr(root.size()) : "<outside> " + text;
    }

    fs::path mRoot;
};

TEST(SkinUtilsEmptyBaseTest, NothingBelowTheRoot)
{
    SkinUtils::SetSkinSourceFolderForTesting(WString());
    EXPECT_FALSE(SkinUtils::HasSkinSourceFolder());
    EXPECT_TRUE(SkinUtils::GetAppSkinsFolder().IsEmpty());
    EXPECT_TRUE(SkinUtils::GetLooksFolder().IsEmpty());
    EXPECT_TRUE(SkinUtils::GetGeneratedCodeFolder().IsEmpty());
    EXPECT_TRUE(SkinUtils::GetPartFilePath(WString(u"tmp")).IsEmpty());
    WStringArray suffixes;
    EXPECT_TRUE(SkinUtils::FindSkinFile(WString(u"tmp"), WString(u"x"), suffixes).IsEmpty());
}

TEST_F(SkinUtilsTest, FolderPathsAndSeparateFiles)
{
    EXPECT_TRUE(SkinUtils::HasSkinSourceFolder());
    EXPECT_EQ(Relative(SkinUtils::GetAppSkinsFolder()), "/AppSkins");
    EXPECT_EQ(Relative(SkinUtils::GetAppImagesFolder()), "/Images");
    EXPECT_EQ(Relative(SkinUtils::GetGeneratedCodeFolder()), "/GeneratedCode");
    EXPECT_EQ(Relative(SkinUtils::GetSharedImagesFolder()), "/SharedComponents/Images");
    EXPECT_EQ(Relative(SkinUtils::GetSharedSkinsFolder()), "/SharedComponents/Skins");

    EXPECT_TRUE(SkinUtils::GetPartFilePath(WString(u"Frame")).IsEmpty());
    Touch("SharedComponents/Parts/Frame.vpt");
    Touch("SharedComponents/Looks/Big.lkd");
    Touch("SharedComponents/Secret.ncl");
    EXPECT_EQ(Relative(SkinUtils::GetPartFilePath(WString(u"Frame"))), "/SharedComponents/Parts/Frame.vpt");
    EXPECT_EQ(Relative(SkinUtils::GetLookFilePath(WString(u"Big"))), "/SharedComponents/Looks/Big.lkd");
    // Names that would leave the folder find nothing; a backslash is part of a name.
    EXPECT_TRUE(SkinUtils::GetNonClientListFilePath(WString(u"../Secret")).IsEmpty());
    EXPECT_TRUE(SkinUtils::GetNonClientListFilePath(WString(u"..\\Secret")).IsEmpty());
    Touch("SharedComponents/Parts/Back\\slash.vpt");
    EXPECT_EQ(Relative(SkinUtils::GetPartFilePath(WString(u"Back\\slash"))), "/SharedComponents/Parts/Back\\slash.vpt");
    fs::create_directories(mRoot / "SharedComponents/Looks/Dir.lkd");
    EXPECT_TRUE(SkinUtils::GetLookFilePath(WString(u"Dir")).IsEmpty()); // a folder is not a file
}

TEST_F(SkinUtilsTest, BestSkinFileByScore)
{
    Touch("AppSkins/Button/Button.skn");
    Touch("AppSkins/Button/Button--Large.skn");
    Touch("AppSkins/Button/Button--Small.skn");
    Touch("AppSkins/Button/ButtonBar.skn");
    Touch("SharedComponents/Skins/Button/Button--Dark.skn");

    struct Case {
        WStringArray wanted;
        const char* found;
    };
    const Case cases[] = {
        {SkinUtilsArray({u"Dark", u"Large"}), "/SharedComponents/Skins/Button/Button--Dark.skn"}, // 2 beats 1
        {SkinUtilsArray({u"Large", u"Dark"}), "/AppSkins/Button/Button--Large.skn"},
        {SkinUtilsArray({}), "/AppSkins/Button/Button.skn"}, // the fallback
        {SkinUtilsArray({u"Small"}), "/AppSkins/Button/Button--Small.skn"},
    };
    for (const Case& c : cases) {
        WStringArray wanted = c.wanted;
        EXPECT_EQ(Relative(SkinUtils::FindSkinFile(WString(u"Button"), WString(u"Button"), wanted)), c.found);
    }

    Touch("AppSkins/Button/Button--Large_Dark.skn");
    WStringArray wanted = SkinUtilsArray({u"", u"Dark", u"Large", u""});
    EXPECT_EQ(Relative(SkinUtils::FindSkinFile(WString(u"Button"), WString(u"Button"), wanted)),
              "/AppSkins/Button/Button--Large_Dark.skn");
    EXPECT_EQ(wanted.GetCount(), 2u); // empty entries removed for the caller

    WStringArray none;
    EXPECT_TRUE(SkinUtils::FindSkinFile(WString(u"Button"), WString(u"But--ton"), none).IsEmpty());
    EXPECT_TRUE(SkinUtils::FindSkinFile(WString(u".."), WString(u"Button"), none).IsEmpty());
}

// On a case-sensitive file system Std.skn and std.skn belong to two skins:
// base names and suffixes match exactly.
TEST_F(SkinUtilsTest, NamesAndSuffixesMatchExactly)
{
    Touch("AppSkins/Button/Std.skn");
    Touch("AppSkins/Button/Std--Dark.skn");
    Touch("AppSkins/Button/STD--dark_large.skn");
    struct Case {
        const char16_t* base;
        WStringArray wanted;
        const char* found;
    };
    const Case cases[] = {
        {u"Std", SkinUtilsArray({}), "/AppSkins/Button/Std.skn"},
        {u"std", SkinUtilsArray({}), ""},
        {u"STD", SkinUtilsArray({}), ""},
        {u"Std", SkinUtilsArray({u"Dark"}), "/AppSkins/Button/Std--Dark.skn"},
        {u"Std", SkinUtilsArray({u"dark"}), "/AppSkins/Button/Std.skn"},
        {u"Std", SkinUtilsArray({u"dark", u"large"}), "/AppSkins/Button/Std.skn"},
        {u"STD", SkinUtilsArray({u"dark", u"large"}), "/AppSkins/Button/STD--dark_large.skn"},
    };
    for (const Case& c : cases) {
        WStringArray wanted = c.wanted;
        const WString found = SkinUtils::FindSkinFile(WString(u"Button"), WString(c.base), wanted);
        EXPECT_EQ(found.IsEmpty() ? std::string() : Relative(found), c.found) << ToUtf8(WString(c.base));
    }
}

TEST_F(SkinUtilsTest, ControlSkinFileUsesTheWritersFileName)
{
    Touch("AppSkins/Button/Big#Red.skn");
    WString path;
    EXPECT_EQ(SkinUtils::FindControlSkinFile(path, WString(u"Button"), WString(u"Big/Red"), WStringArray()), S_OK);
    EXPECT_EQ(Relative(path), "/AppSkins/Button/Big#Red.skn");
    // A skin name holding the suffix-list separator gets a base name without it.
    EXPECT_EQ(ToUtf8(SkinUtils::SanitizeFileName(WString(u"A--B---C-"))), "A-#B-##C-");
    Touch("AppSkins/Button/A-#B.skn");
    EXPECT_EQ(SkinUtils::FindControlSkinFile(path, WString(u"Button"), WString(u"A--B"), WStringArray()), S_OK);
    EXPECT_EQ(Relative(path), "/AppSkins/Button/A-#B.skn");
    EXPECT_EQ(SkinUtils::FindControlSkinFile(path, WString(u"Label"), WString(u"Big"), WStringArray()), E_FAIL);
    EXPECT_TRUE(path.IsEmpty());
}

TEST(SkinUtilsParseTest, SkinFileNames)
{
    struct Case {
        const char16_t* path;
        ZEKRESULT result;
        const char* base;
        std::vector<std::string> suffixes;
    };
    const Case cases[] = {
        {u"x/Button--Dark_Large.skn", S_OK, "Button", {"Dark", "Large"}},
        {u"Button.skn", S_OK, "Button", {}},
        {u"Button--_Dark.skn", S_OK, "Button", {"_Dark"}},
        {u"Button--.skn", S_OK, "Button", {""}},
        {u"--Dark.skn", E_INVALIDARG, "", {}},
        {u"Button--Dark.vpt", E_INVALIDARG, "", {}},
        {u".skn", E_INVALIDARG, "", {}},
    };
    for (const Case& c : cases) {
        WString base;
        WStringArray suffixes;
        EXPECT_EQ(SkinUtils::ParseSkinFileName(WString(c.path), base, suffixes), c.result) << ToUtf8(WString(c.path));
        EXPECT_EQ(ToUtf8(base), c.base);
        std::vector<std::string> got;
        for (std::uint32_t i = 0; i < suffixes.GetCount(); ++i) {
            got.push_back(ToUtf8(*suffixes.GetAt(i)));
        }
        EXPECT_EQ(got, c.suffixes) << ToUtf8(WString(c.path));
    }
}

} // namespace
} // namespace ZEK
