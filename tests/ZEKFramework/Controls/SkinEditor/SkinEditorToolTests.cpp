// The skin-editor tool without a display: --help lists the names --window
// takes, whatever the description's folders hold; a description it cannot
// read or that holds no skin ends it with 1, a command line it does not take
// with 2, each with a message on standard error (one line for the
// description; how a skin source tree is made is for the box).

#include "EditorSkinTestSupport.h"

#include "Support/ScopedVariable.h"
#include "Support/UpdaterRun.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ZEK::Testing {
namespace {

class SkinEditorToolTest : public EditorSkinTest {};

// A skin source tree at tree holding the updater's description without the
// images it names: loading it fails. The tree.
fs::path MakeTreeWithoutImages(const fs::path& tree)
{
    fs::create_directories(tree / "AppSkins");
    fs::copy_file(fs::path(ZEK_SKIN_EDITOR_FIXTURES) / ".." / ".." / ".." / ".." / ".." / "Panel" / "Skin" /
                      "Application.dsc",
                  tree / "AppSkins" / "Application.dsc");
    return tree;
}

// --help prints the usage and the names on standard output and ends with 0
// whatever the description's folders hold: it loads no description.
TEST_F(SkinEditorToolTest, HelpListsTheEditorsDialogsAndPanelsWithoutLoadingTheDescription)
{
    const fs::path folder = fs::temp_directory_path() / ("skin-editor-help-" + std::to_string(::getpid()));
    const fs::path broken = MakeTreeWithoutImages(folder / "broken");
    std::string expected = "Editor dialogs (--window NAME):\n";
    const WStringArray dialogs = GetSkinEditorWindowNames();
    ASSERT_GT(dialogs.GetCount(), 0u);
    for (std::uint32_t i = 0; i < dialogs.GetCount(); ++i) {
        expected += "  " + std::string(AString(*dialogs.GetAt(i)).GetString()) + "\n";
    }
    expected += "Editor panels (--window CLASS):\n";
    const WStringArray panels = GetSkinEditorPanelClasses(EditorSkinFolder());
    for (std::uint32_t i = 0; i < panels.GetCount(); ++i) {
        expected += "  " + std::string(AString(*panels.GetAt(i)).GetString()) + "\n";
    }
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::optional<std::string> sourceFolder;
    };
    const Case cases[] = {
        {"a description that loads", {"--help", AString(EditorHostFolder()).GetString()}, std::nullopt},
        {"a broken skin source tree", {"--help"}, broken.string()},
        {"a skin source folder that is not there", {"-h"}, "/nonexistent/skins"},
        {"a description folder that is not there", {"--help", "/nonexistent/description"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedVariable setting("ZEK_SKIN_SOURCE_FOLDER", c.sourceFolder);
        UpdaterRun run(SKIN_EDITOR_PROGRAM, folder / "run", "run", "", c.arguments, false);
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 0) << run.ErrorOutput();
        const std::string output = run.Output();
        EXPECT_TRUE(output.starts_with("usage: skin-editor")) << output;
        EXPECT_TRUE(output.ends_with(expected)) << output;
        EXPECT_EQ(run.ErrorOutput(), "");
    }
    fs::remove_all(folder);
}

// A description with no skin of its own is refused by its file, not by the
// editor's skin, which would otherwise be taken for it.
TEST_F(SkinEditorToolTest, ADescriptionWithoutSkinsIsRefusedAsHoldingNoSkinOfItsOwn)
{
    const fs::path folder = fs::temp_directory_path() / ("skin-editor-no-skin-" + std::to_string(::getpid()));
    const fs::path given = folder / "given";
    const fs::path tree = folder / "tree";
    fs::create_directories(given);
    fs::create_directories(tree / "AppSkins");
    std::ofstream(given / "Application.dsc") << R"({"version":2,"name":"X"})";
    std::ofstream(tree / "AppSkins" / "Application.dsc") << R"({"version":2,"name":"X","skins":[]})";
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> sourceFolder;
        std::string says;
    };
    const Case cases[] = {
        {{given.string()},
         std::nullopt,
         "skin-editor: the description read from the folder \"" + given.string() +
             "\" holds no skin of its own: " + (given / "Application.dsc").string() +
             " has nothing under \"skins\", and the main window is made from a skin.\n"},
        {{"--window", "dialogAppSkinEditor"},
         tree.string(),
         "skin-editor: the description read from the folder \"" + tree.string() +
             "\" (ZEK_SKIN_SOURCE_FOLDER) holds no skin of its own: " +
             (tree / "AppSkins" / "Application.dsc").string() +
             " has nothing under \"skins\", and the main window is made from a skin.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const ScopedVariable setting("ZEK_SKIN_SOURCE_FOLDER", c.sourceFolder);
        UpdaterRun run(SKIN_EDITOR_PROGRAM, folder / "run", "run", "", c.arguments, false);
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 1);
        EXPECT_EQ(run.ErrorOutput(), c.says);
        EXPECT_EQ(run.Output(), "");
    }
    fs::remove_all(folder);
}

TEST_F(SkinEditorToolTest, ADescriptionItCannotReadEndsItWithAMessageThatSaysWhyAndHowATreeIsMade)
{
    const fs::path folder = fs::temp_directory_path() / ("skin-editor-tool-" + std::to_string(::getpid()));
    const fs::path noImages = MakeTreeWithoutImages(folder / "no-images");
    const std::string bare = noImages.string();
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> sourceFolder;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {{"/nonexistent/description"},
         std::nullopt,
         1,
         "skin-editor: no application description could be loaded from the folder \"/nonexistent/description\": "
         "Application.dsc is neither in /nonexistent/description nor in /nonexistent/description/AppSkins: "
         "/nonexistent/description does not exist.\n"},
        {{},
         "/nonexistent/skins",
         1,
         "skin-editor: no application description could be loaded from the folder \"/nonexistent/skins\" "
         "(ZEK_SKIN_SOURCE_FOLDER): Application.dsc is neither in /nonexistent/skins nor in "
         "/nonexistent/skins/AppSkins: /nonexistent/skins does not exist.\n"},
        {{"/nonexistent/description"},
         "/nonexistent/skins",
         1,
         "skin-editor: no application description could be loaded from the folder \"/nonexistent/skins\" "
         "(ZEK_SKIN_SOURCE_FOLDER): "},
        {{},
         bare,
         1,
         // The image or mask file its first part names.
         " file could not be found: Corners.png is neither in " + bare + ", " + bare + "/Images nor " + bare +
             "/SharedComponents/Images.\n"},
        {{"--no-such-option"}, std::nullopt, 2, "usage: skin-editor"},
    };
    // How a tree is made, as the README says it: for the box, not for
    // standard error, which gets the reason in one line.
    const std::vector<std::string> howTo = ReadmeSkinSourceTreeBlock();
    ASSERT_FALSE(howTo.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const ScopedVariable setting("ZEK_SKIN_SOURCE_FOLDER", c.sourceFolder);
        UpdaterRun run(SKIN_EDITOR_PROGRAM, folder / "run", "run", "", c.arguments, false);
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), c.exitCode);
        const std::string error = run.ErrorOutput();
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        if (c.exitCode == 1) {
            EXPECT_TRUE(error.starts_with("skin-editor: no application description could be loaded")) << error;
            EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        }
        for (const std::string& line : howTo) {
            EXPECT_EQ(error.find(line), std::string::npos) << error;
        }
        // Standard output carries only what a caller reads.
        EXPECT_EQ(run.Output(), "");
    }
    fs::remove_all(folder);
}

// A start removes the temporary files that an export ended by force left in
// the skin source tree, and nothing else.
TEST_F(SkinEditorToolTest, AStartRemovesTheTemporaryFilesOfAKilledExport)
{
    const fs::path folder = fs::temp_directory_path() / ("skin-editor-stale-" + std::to_string(::getpid()));
    const fs::path tree = folder / "tree";
    fs::create_directories(tree / "AppSkins");
    fs::copy(fs::path(ZEK_SKIN_EDITOR_FIXTURES) / ".." / ".." / ".." / ".." / ".." / "Panel" / "Skin", tree,
             fs::copy_options::recursive);
    const fs::path stale = tree / "AppSkins" / ".Application.dsc.Ab12Cd";
    const fs::path kept = tree / "AppSkins" / ".Application.dsc.old";
    std::ofstream(stale) << "partial";
    std::ofstream(kept) << "kept";
    {
        const ScopedVariable setting("ZEK_SKIN_SOURCE_FOLDER", tree.string());
        // Without a display the start ends early, after the tree was tidied.
        UpdaterRun run(SKIN_EDITOR_PROGRAM, folder / "run", "run", "", {}, false);
        run.WaitForExit(std::chrono::minutes(1));
    }
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(tree / "Application.dsc"));
    fs::remove_all(folder);
}

// A description with controls of a class neither program has code for (a
// label class renamed and exported) is refused before a control is made, in
// one line that names the file, the first such control's path and the class
// and says what makes it start; the updater's own class, shown as a plain
// panel, is not refused.
TEST_F(SkinEditorToolTest, AControlClassWithoutCodeIsRefusedNamingTheFileTheControlAndTheClass)
{
    const fs::path folder = fs::temp_directory_path() / ("skin-editor-class-" + std::to_string(::getpid()));
    const fs::path unknown = fs::path(ZEK_SKIN_EDITOR_FIXTURES) / "UnknownClass";
    const fs::path updater = fs::path(ZEK_SKIN_EDITOR_FIXTURES) / ".." / ".." / ".." / ".." / ".." / "Panel" / "Skin";
    const std::string refusal =
        "skin-editor: the editor could not start: the control \"Skin1/mainControl/labelTitle\" of the description "
        "\"" +
        (unknown / "Application.dsc").string() +
        "\" has the class \"Brannix.TitleLabel\" (as 1 other control has), which this program has no code for: "
        "the description starts only in a program built with code for that class, or once the class is edited by "
        "hand in the description back to one this program has.\n";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::optional<std::string> sourceFolder;
        bool refused;
    };
    const Case cases[] = {
        {"the folder given", {unknown.string()}, std::nullopt, true},
        {"the skin source folder", {}, unknown.string(), true},
        {"the updater's description", {updater.string()}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedVariable setting("ZEK_SKIN_SOURCE_FOLDER", c.sourceFolder);
        UpdaterRun run(SKIN_EDITOR_PROGRAM, folder / "run", "run", "", c.arguments, false);
        // Without a display a start that is not refused ends for want of one.
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 1);
        const std::string error = run.ErrorOutput();
        // The program's line is the first; a sanitizer's summary may follow.
        EXPECT_TRUE(error.starts_with(c.refused ? refusal : "skin-editor: no display can be opened")) << error;
        for (const char* unwanted : {"Null Pointer", "Line ", ".cpp", "GetControlCreateFunction"}) {
            EXPECT_EQ(error.find(unwanted), std::string::npos) << error;
        }
        EXPECT_EQ(run.Output(), "");
    }
    fs::remove_all(folder);
}

TEST_F(SkinEditorToolTest, AFolderOrNameThatIsNotUtf8IsRefusedAndNamed)
{
    const fs::path folder = fs::temp_directory_path() / ("skin-editor-tool-" + std::to_string(::getpid()));
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> sourceFolder;
        const char* says;
    };
    const Case cases[] = {
        {{"/tmp/skins\xff"}, std::nullopt, "the description folder \"/tmp/skins\\xFF\" is not UTF-8 text"},
        {{"--window", "Look\xc3"}, std::nullopt, "the window name \"Look\\xC3\" is not UTF-8 text"},
        {{}, "/tmp/\xff\xfe", "ZEK_SKIN_SOURCE_FOLDER \"/tmp/\\xFF\\xFE\" is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const ScopedVariable setting("ZEK_SKIN_SOURCE_FOLDER", c.sourceFolder);
        UpdaterRun run(SKIN_EDITOR_PROGRAM, folder, "run", "", c.arguments, false);
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 2);
        EXPECT_NE(run.ErrorOutput().find(std::string("skin-editor: ") + c.says), std::string::npos)
            << run.ErrorOutput();
        EXPECT_EQ(run.Output(), "");
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace ZEK::Testing
