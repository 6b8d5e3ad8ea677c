/*
 * Checks how SkinUtils finds, names and places skin files below a base folder that is kept for the
 * whole process. The fixture points that folder at a temporary directory, tests create small files
 * in it, and the full paths that come back are shortened before they are compared. Since the
 * setting is shared, the fixture clears it again after each test. Reading it from the environment
 * happens once per process, so that part runs this program again as a child and reads its output.
 * The checks of names, path containment and file name parsing create no files.
 */
#include "Platform/Process.h"
#include "Support/ScopedVariable.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZEK {
namespace {

namespace fs = std::filesystem;

// Keeps the order of the literals, which matters because earlier suffixes weigh more in the
// scoring. Empty literals are added too, so that a test can see FindSkinFile remove them.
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
        // The process id keeps test processes that run side by side apart. Tests in one process
        // reuse the same path one after another, so leftovers are deleted before the folder is
        // created.
        mRoot = fs::temp_directory_path() / ("SkinUtilsTest." + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        SkinUtils::SetSkinSourceFolderForTesting(FromUtf8(mRoot.string()));
    }
    void TearDown() override
    {
        // The setting outlives the fixture object. Without this reset, later tests in the process
        // would start with a base folder that has been deleted.
        SkinUtils::SetSkinSourceFolderForTesting(WString());
        fs::remove_all(mRoot);
    }
    // Creates the file together with the folders above it. The stream is a temporary, so it is
    // closed when the statement ends and the file is on disk before the next lookup.
    void Touch(const std::string& relative)
    {
        fs::create_directories((mRoot / relative).parent_path());
        std::ofstream(mRoot / relative) << "{}";
    }
    // Cuts the temporary root off a result, so that expectations do not depend on the machine. A
    // path that does not begin with the root is marked instead. An empty path gets the mark as
    // well, so a failed lookup cannot pass for an expected path.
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
    // With an empty base the getters must return empty paths. Simply appending would give
    // "/AppSkins", a folder at the root of the file system.
    SkinUtils::SetSkinSourceFolderForTesting(WString());
    EXPECT_FALSE(SkinUtils::HasSkinSourceFolder());
    EXPECT_TRUE(SkinUtils::GetAppSkinsFolder().IsEmpty());
    EXPECT_TRUE(SkinUtils::GetLooksFolder().IsEmpty());
    EXPECT_TRUE(SkinUtils::GetGeneratedCodeFolder().IsEmpty());
    EXPECT_TRUE(SkinUtils::GetPartFilePath(WString(u"tmp")).IsEmpty());
    // FindSkinFile edits the array it is given, so it needs a named variable even when no suffix
    // is wanted.
    WStringArray suffixes;
    EXPECT_TRUE(SkinUtils::FindSkinFile(WString(u"tmp"), WString(u"x"), suffixes).IsEmpty());
}

TEST_F(SkinUtilsTest, FolderPathsAndSeparateFiles)
{
    // Only the root exists at this point, so the folder getters build their paths without asking
    // whether the folder is there.
    EXPECT_TRUE(SkinUtils::HasSkinSourceFolder());
    EXPECT_EQ(Relative(SkinUtils::GetAppSkinsFolder()), "/AppSkins");
    EXPECT_EQ(Relative(SkinUtils::GetAppImagesFolder()), "/Images");
    EXPECT_EQ(Relative(SkinUtils::GetGeneratedCodeFolder()), "/GeneratedCode");
    EXPECT_EQ(Relative(SkinUtils::GetSharedImagesFolder()), "/SharedComponents/Images");
    EXPECT_EQ(Relative(SkinUtils::GetSharedSkinsFolder()), "/SharedComponents/Skins");

    // Unlike the folder getters, the file getters look at the disk: the same name gives an empty
    // path before the file is created and the full path after it.
    EXPECT_TRUE(SkinUtils::GetPartFilePath(WString(u"Frame")).IsEmpty());
    Touch("SharedComponents/Parts/Frame.vpt");
    Touch("SharedComponents/Looks/Big.lkd");
    // This file lies directly in SharedComponents, so that "../Secret" has a real target one level
    // above a subfolder.
    Touch("SharedComponents/Secret.ncl");
    EXPECT_EQ(Relative(SkinUtils::GetPartFilePath(WString(u"Frame"))), "/SharedComponents/Parts/Frame.vpt");
    EXPECT_EQ(Relative(SkinUtils::GetLookFilePath(WString(u"Big"))), "/SharedComponents/Looks/Big.lkd");
    // Names that would leave the folder, or hold either separator, find nothing.
    EXPECT_TRUE(SkinUtils::GetNonClientListFilePath(WString(u"../Secret")).IsEmpty());
    EXPECT_TRUE(SkinUtils::GetNonClientListFilePath(WString(u"..\\Secret")).IsEmpty());
    // On POSIX systems a backslash is an ordinary character in a file name, so this file does
    // exist and the empty result comes from refusing the name.
    Touch("SharedComponents/Parts/Back\\slash.vpt");
    EXPECT_TRUE(SkinUtils::GetPartFilePath(WString(u"Back\\slash")).IsEmpty());
    fs::create_directories(mRoot / "SharedComponents/Looks/Dir.lkd");
    EXPECT_TRUE(SkinUtils::GetLookFilePath(WString(u"Dir")).IsEmpty()); // a folder is not a file
}

TEST_F(SkinUtilsTest, BestSkinFileByScore)
{
    Touch("AppSkins/Button/Button.skn");
    Touch("AppSkins/Button/Button--Large.skn");
    Touch("AppSkins/Button/Button--Small.skn");
    // ButtonBar begins with the wanted base name but has no "--" after it, so it must not count as
    // a Button file.
    Touch("AppSkins/Button/ButtonBar.skn");
    Touch("SharedComponents/Skins/Button/Button--Dark.skn");

    struct Case {
        WStringArray wanted;
        const char* found;
    };
    // The first wanted suffix weighs most. For Dark, Large the weights are 2 and 1, so the shared
    // Dark file beats the application's Large file; swapping the list swaps the winner. Button.skn
    // has no suffix, scores 0 and wins only when nothing better fits.
    const Case cases[] = {
        {SkinUtilsArray({u"Dark", u"Large"}), "/SharedComponents/Skins/Button/Button--Dark.skn"}, // 2 beats 1
        {SkinUtilsArray({u"Large", u"Dark"}), "/AppSkins/Button/Button--Large.skn"},
        {SkinUtilsArray({}), "/AppSkins/Button/Button.skn"}, // the fallback
        {SkinUtilsArray({u"Small"}), "/AppSkins/Button/Button--Small.skn"},
    };
    for (const Case& c : cases) {
        // The cases are const, and the lookup may remove entries, so it works on a copy.
        WStringArray wanted = c.wanted;
        EXPECT_EQ(Relative(SkinUtils::FindSkinFile(WString(u"Button"), WString(u"Button"), wanted)), c.found);
    }

    // Matching both suffixes adds their weights: 2 + 1 = 3 beats the 2 of Button--Dark. The order
    // inside the file name, Large before Dark, makes no difference.
    Touch("AppSkins/Button/Button--Large_Dark.skn");
    WStringArray wanted = SkinUtilsArray({u"", u"Dark", u"Large", u""});
    EXPECT_EQ(Relative(SkinUtils::FindSkinFile(WString(u"Button"), WString(u"Button"), wanted)),
              "/AppSkins/Button/Button--Large_Dark.skn");
    EXPECT_EQ(wanted.GetCount(), 2u); // empty entries removed for the caller

    // A base name containing the separator "--" and a class folder of ".." both end in an empty
    // path.
    WStringArray none;
    EXPECT_TRUE(SkinUtils::FindSkinFile(WString(u"Button"), WString(u"But--ton"), none).IsEmpty());
    EXPECT_TRUE(SkinUtils::FindSkinFile(WString(u".."), WString(u"Button"), none).IsEmpty());
}

// Base names and suffixes match ignoring case; the extension ".skn" and the
// "--" after the base name exactly.
TEST_F(SkinUtilsTest, NamesAndSuffixesMatchIgnoringCaseTheExtensionExactly)
{
    Touch("AppSkins/Button/Std--Dark.skn");
    Touch("AppSkins/Button/STD--dark_large.skn");
    Touch("AppSkins/Button/Plain.SKN");
    Touch("AppSkins/Button/PlainBar.skn");
    Touch("AppSkins/Button/Plain-Dark.skn");
    struct Case {
        const char16_t* base;
        WStringArray wanted;
        const char* found;
    };
    // Score comes before the case of the base name. For Dark and Large, Std--Dark scores 2 and
    // STD--dark_large scores 3, so the second wins although the first spells "Std" as asked.
    const Case cases[] = {
        {u"std", SkinUtilsArray({u"DARK"}), "/AppSkins/Button/Std--Dark.skn"},
        {u"Std", SkinUtilsArray({u"Dark", u"Large"}), "/AppSkins/Button/STD--dark_large.skn"},
        {u"Std", SkinUtilsArray({u"Large"}), ""},  // every suffix of a file must be wanted
        {u"Plain", SkinUtilsArray({}), ""},        // Plain.SKN: the extension in another case
        {u"plain", SkinUtilsArray({u"Dark"}), ""}, // PlainBar and Plain-Dark are other base names
    };
    for (const Case& c : cases) {
        WStringArray wanted = c.wanted;
        const WString found = SkinUtils::FindSkinFile(WString(u"Button"), WString(c.base), wanted);
        // Relative would turn an empty path into the "outside" mark, so a failed lookup is mapped
        // to an empty string first.
        EXPECT_EQ(found.IsEmpty() ? std::string() : Relative(found), c.found) << ToUtf8(WString(c.base));
    }
}

// Among equal scores a base name in the case asked for wins, then the first
// name in code-unit order, whatever order the file system lists them in; the
// application's folder before the shared one.
TEST_F(SkinUtilsTest, EqualScoresGoToTheBaseNamesOwnCaseThenToSortedOrder)
{
    // The names differ only in case, so this needs a file system that keeps them as separate
    // files. Each one scores the same for Dark, which leaves the choice to the tie rules.
    for (const char* name : {"button--dark.skn", "bUTTON--Dark.skn", "BUTTON--DARK.skn", "Button--dARK.skn"}) {
        Touch(std::string("SharedComponents/Skins/Button/") + name);
    }
    struct Case {
        const char16_t* base;
        const char* found;
    };
    // Capitals come before small letters in code-unit order, so BUTTON--DARK sorts first: "BU" is
    // less than "Bu", and both are less than "bU".
    const Case cases[] = {
        {u"Button", "/SharedComponents/Skins/Button/Button--dARK.skn"},
        {u"button", "/SharedComponents/Skins/Button/button--dark.skn"},
        {u"BUTTON", "/SharedComponents/Skins/Button/BUTTON--DARK.skn"},
        {u"BuTtOn", "/SharedComponents/Skins/Button/BUTTON--DARK.skn"}, // none in its case: sorted order
    };
    for (const Case& c : cases) {
        WStringArray wanted = SkinUtilsArray({u"Dark"});
        EXPECT_EQ(Relative(SkinUtils::FindSkinFile(WString(u"Button"), WString(c.base), wanted)), c.found)
            << ToUtf8(WString(c.base));
    }
    // The folder is decided before the case of the base name: the shared BUTTON--DARK.skn matches
    // the requested case exactly, yet the application's file wins at an equal score.
    Touch("AppSkins/Button/button--dark.skn");
    WStringArray wanted = SkinUtilsArray({u"Dark"});
    EXPECT_EQ(Relative(SkinUtils::FindSkinFile(WString(u"Button"), WString(u"BUTTON"), wanted)),
              "/AppSkins/Button/button--dark.skn");
}

// One score bit per wanted suffix: 32 fill the mask, a 33rd is refused.
TEST_F(SkinUtilsTest, ThirtyTwoSuffixesAreScoredAndAThirtyThirdIsRefused)
{
    Touch("AppSkins/Button/Button--S0.skn");
    Touch("AppSkins/Button/Button--S31.skn");
    WStringArray wanted;
    // Fills the list with S0 to S31. The weight halves with each entry, from 2^31 for S0 down to 1
    // for S31.
    for (int i = 0; i < 32; ++i) {
        wanted.Add(WString(("S" + std::to_string(i)).c_str()));
    }
    // The lookup gets a copy, so that the original list still has its 32 entries when the 33rd is
    // added below.
    WStringArray thirtyTwo = wanted;
    // S0 weighs the top bit of the mask and wins over S31.
    EXPECT_EQ(Relative(SkinUtils::FindSkinFile(WString(u"Button"), WString(u"Button"), thirtyTwo)),
              "/AppSkins/Button/Button--S0.skn");
    // Asked for alone, S31 is found. It lost above because of its weight, not because the last
    // suffix is ignored.
    WStringArray last = SkinUtilsArray({u"S31"});
    EXPECT_EQ(Relative(SkinUtils::FindSkinFile(WString(u"Button"), WString(u"Button"), last)),
              "/AppSkins/Button/Button--S31.skn");
    // S0 is still wanted and its file still exists, so the empty result comes from the length of
    // the list.
    wanted.Add(WString(u"S32"));
    EXPECT_TRUE(SkinUtils::FindSkinFile(WString(u"Button"), WString(u"Button"), wanted).IsEmpty());
}

TEST(SkinUtilsNames, NamePartsAPersonTypes)
{
    struct Case {
        std::u16string name;
        bool valid;
    };
    // Spaces, dots inside a name and letters beyond ASCII are accepted. Refused are the empty
    // name, the two special folder names, both separators and control characters, including DEL
    // (0x7F). Three dots are an ordinary name.
    const Case cases[] = {
        {u"Dark", true},  {u"Dark Large.1", true}, {u"\u00C4rger", true}, {u"...", true},
        {u"", false},     {u".", false},           {u"..", false},        {u"a/b", false},
        {u"a\\b", false}, {u"a\tb", false},        {u"a\nb", false},      {u"a\u007Fb", false},
    };
    for (const Case& c : cases) {
        const WString name{std::u16string_view(c.name)};
        EXPECT_EQ(SkinUtils::IsValidNamePart(name), c.valid) << ToUtf8(name);
    }
}

TEST(SkinUtilsNames, PathsBelowAFolder)
{
    struct Case {
        const char16_t* path;
        const char16_t* folder;
        bool below;
    };
    // Dots and doubled slashes are resolved before comparing: /skins/AppSkins/../../etc becomes
    // /etc and is outside. Whole components must match, so /skinsX is not in /skins. A folder is
    // not below itself, with or without a trailing slash, and nothing is below an empty folder.
    const Case cases[] = {
        {u"/skins/AppSkins/a.skn", u"/skins", true},
        {u"/skins/AppSkins/a.skn", u"/skins/", true},
        {u"/skins//AppSkins/./a.skn", u"/skins", true},
        {u"/skins", u"/skins", false},
        {u"/skins/", u"/skins", false},
        {u"/skins/../etc/passwd", u"/skins", false},
        {u"/skins/AppSkins/../../etc", u"/skins", false},
        {u"/skinsX/a", u"/skins", false},
        {u"AppSkins/a.skn", u".", true},
        {u"../a.skn", u".", false},
        {u"rel/AppSkins", u"rel", true},
        {u"/skins/a", u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkinUtils::IsPathBelow(WString(c.path), WString(c.folder)), c.below)
            << ToUtf8(WString(c.path)) << " below " << ToUtf8(WString(c.folder));
    }
}

TEST(SkinUtilsModel, SkinNamesOfAClassAndACopyOfARegisteredSkin)
{
    // Creating a descriptor is enough for the lookups below to find it. The class names belong to
    // this test, so skins made by other tests do not change the count.
    const ConstRCPtr<LSkinDescriptor> dark =
        LSkinDescriptor::Create(WString(u"Dark"), WString(u"SkinUtilsTests.Button"));
    const ConstRCPtr<LSkinDescriptor> plain =
        LSkinDescriptor::Create(WString(u"Std"), WString(u"SkinUtilsTests.Button"));
    const ConstRCPtr<LSkinDescriptor> other =
        LSkinDescriptor::Create(WString(u"Big"), WString(u"SkinUtilsTests.Label"));
    // The Label skin must not appear here, since names are gathered for one class only.
    WStringArray names;
    EXPECT_EQ(SkinUtils::GetSkinNames(WString(u"SkinUtilsTests.Button"), names), 2u);
    ASSERT_EQ(names.GetCount(), 2u);
    EXPECT_EQ(*names.GetAt(0), WString(u"Dark"));
    EXPECT_EQ(*names.GetAt(1), WString(u"Std"));

    // The copy is a separate descriptor with the same names, while its sub-controls are the very
    // object that the source holds. A skin name that exists only under another class gives a null
    // pointer.
    const ConstRCPtr<LSkinDescriptor> copy =
        SkinUtils::CopySkinDescriptor(WString(u"SkinUtilsTests.Button"), WString(u"Dark"));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), dark.Get());
    EXPECT_EQ(copy->GetSkinName(), WString(u"Dark"));
    EXPECT_EQ(copy->GetClassName(), WString(u"SkinUtilsTests.Button"));
    EXPECT_EQ(copy->GetSubControls().Get(), dark->GetSubControls().Get()); // shared
    EXPECT_FALSE(SkinUtils::CopySkinDescriptor(WString(u"SkinUtilsTests.Button"), WString(u"Big")));
}

TEST_F(SkinUtilsTest, ControlSkinFileUsesTheWritersFileName)
{
    // A slash cannot be part of a file name, so the skin Big/Red is looked up as Big#Red.
    Touch("AppSkins/Button/Big#Red.skn");
    WString path;
    EXPECT_EQ(SkinUtils::FindControlSkinFile(path, WString(u"Button"), WString(u"Big/Red"), WStringArray()), S_OK);
    EXPECT_EQ(Relative(path), "/AppSkins/Button/Big#Red.skn");
    // A skin name holding the suffix-list separator gets a base name without it.
    EXPECT_EQ(ToUtf8(SkinUtils::SanitizeFileName(WString(u"A--B---C-"))), "A-#B-##C-");
    // A dash that follows another dash in the input becomes "#". Two dashes give "-#" and three
    // give "-##", while a single dash stays, so the result never contains "--".
    Touch("AppSkins/Button/A-#B.skn");
    EXPECT_EQ(SkinUtils::FindControlSkinFile(path, WString(u"Button"), WString(u"A--B"), WStringArray()), S_OK);
    EXPECT_EQ(Relative(path), "/AppSkins/Button/A-#B.skn");
    // The path still holds the previous result here; a failed search must clear it as well as
    // return the error.
    EXPECT_EQ(SkinUtils::FindControlSkinFile(path, WString(u"Label"), WString(u"Big"), WStringArray()), E_FAIL);
    EXPECT_TRUE(path.IsEmpty());
}

// The base folder is read once per process: a child of this program reports
// it (this test is skipped unless run so).
TEST(SkinUtilsSettingChild, ReportsTheBaseFolder)
{
    // The parent test sets this variable. In an ordinary run it is absent and there is nothing to
    // compare with.
    if (!std::getenv("ZEK_SKIN_UTILS_SETTING_CHILD")) {
        GTEST_SKIP() << "run by SkinUtilsSetting.TheBaseFolderIsTheEnvironmentVariable";
    }
    // The brackets make an empty value and a trailing slash visible, and the parent searches for
    // exactly this text.
    std::cout << "base folder [" << ToUtf8(SkinUtils::GetSkinSourceFolder()) << "] skins ["
              << ToUtf8(SkinUtils::GetAppSkinsFolder()) << "]" << std::endl;
}

TEST(SkinUtilsSetting, TheBaseFolderIsTheEnvironmentVariable)
{
    struct Case {
        std::optional<std::string> value;
        const char* reported;
    };
    // The base is reported as it was given, including a trailing slash, but AppSkins is joined
    // with a single slash. With no usable value both paths are empty.
    const Case cases[] = {
        {"/srv/skin source", "base folder [/srv/skin source] skins [/srv/skin source/AppSkins]"},
        {"relative/skins/", "base folder [relative/skins/] skins [relative/skins/AppSkins]"},
        {std::nullopt, "base folder [] skins []"},
        // Not UTF-8: ignored, not read as another folder.
        {"/srv/skin source\xff", "base folder [] skins []"},
    };
    const Testing::ScopedVariable child("ZEK_SKIN_UTILS_SETTING_CHILD", "1");
    for (const Case& c : cases) {
        const Testing::ScopedVariable setting("ZEK_SKIN_SOURCE_FOLDER", c.value);
        Platform::RunOptions options;
        options.captureOutput = true;
        // The child inherits both variables. The filter matches only the reporting suite and not
        // this one, so the child does not start further children.
        const Platform::ProcessResult result =
            Platform::RunProcess({Platform::GetExecutablePath(), "--gtest_filter=SkinUtilsSettingChild.*"}, options);
        // A child whose test was skipped also exits with success, so the text search below is what
        // proves that the folder was reported.
        ASSERT_TRUE(result.Succeeded()) << result.error;
        EXPECT_NE(result.output.find(c.reported), std::string::npos) << result.output;
    }
}

TEST(SkinUtilsParseTest, SkinFileNames)
{
    struct Case {
        const char16_t* path;
        ZEKRESULT result;
        const char* base;
        std::vector<std::string> suffixes;
    };
    // The folder part is dropped at either separator, "--" ends the base name and "_" separates
    // suffixes. An underscore right after "--" stays in the suffix, and nothing after "--" gives
    // one empty suffix rather than none. An empty base name or another extension is an error that
    // leaves both outputs empty.
    const Case cases[] = {
        {u"x/Button--Dark_Large.skn", S_OK, "Button", {"Dark", "Large"}},
        {u"x\\y\\Button--Dark.skn", S_OK, "Button", {"Dark"}},
        {u"Button--Dark.SKN", E_INVALIDARG, "", {}},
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
        // Copied to a standard vector so that one comparison covers the count, the order and the
        // text, and a failure prints both lists.
        std::vector<std::string> got;
        for (std::uint32_t i = 0; i < suffixes.GetCount(); ++i) {
            got.push_back(ToUtf8(*suffixes.GetAt(i)));
        }
        EXPECT_EQ(got, c.suffixes) << ToUtf8(WString(c.path));
    }
}

} // namespace
} // namespace ZEK
