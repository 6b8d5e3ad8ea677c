// The skin editor's whole export over a skin source tree of the test's own:
// the editor tests' "Demo" description (its class Demo.AboutDialog gets
// skeleton sources from the fixture's templates) run by the application, and
// exported as the application editor exports it. What the export leaves on
// disk is compared file by file and folder by folder: bytes, the file it is
// and the modification times.
#include "EditorSkinTestSupport.h"

#include "Platform/File.h"
#include "Support/FileAccess.h"
#include "Support/Narrow.h"
#include "Support/TextFile.h"
#include "Support/TreeState.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/Controls/SkinEditor/ExportFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace ZEK::Testing {
namespace {

namespace fs = std::filesystem;

const fs::path kExportFixtures(ZEK_SKIN_EDITOR_FIXTURES);

class ExportFilesTest : public EditorSkinTest {
protected:
    void SetUp() override
    {
        mFolder.Write("AppSkins/Application.dsc", ReadTextFile(kExportFixtures / "AppEditor" / "Application.dsc"));
        for (const char* name : {"HeaderTemplate.h", "SourceTemplate.cpp"}) {
            mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + name,
                          ReadTextFile(kExportFixtures / "Skeleton" / name));
        }
        mScope = std::make_unique<SkinSourceFolderScope>(mFolder.Folder());
        StartApplication(mFolder.Folder());
    }
    void TearDown() override
    {
        EditorSkinTest::TearDown();
        mScope.reset();
    }

    SkinUtils::ExportReport Export(const SkinUtils::OverwriteQuestion& mayOverwrite = {})
    {
        return SkinUtils::ExportSkinFiles(ConstCastRawPointer(app->GetControlFactory()), mayOverwrite);
    }

    fs::path Tree() const { return mFolder.Path(); }
    fs::path Skeleton(const char* name) const { return Tree() / "AppSkins" / "SkeletonSources" / name; }
    std::string Refusal(const std::string& sentence) const
    {
        return "The skin files could not be written to the skin folder " + Tree().string() +
               " (ZEK_SKIN_SOURCE_FOLDER chooses it when the editor starts). " + sentence;
    }

    SkinTestFolder mFolder;
    std::unique_ptr<SkinSourceFolderScope> mScope;
};

// Whatever file of the export stands in the way (one the description's
// save writes, the class list, a generated source, a folder to be made),
// the export stops before it writes anything: every file and folder of the
// tree keeps its bytes and its time, and the refusal names the file and the
// cause. Once nothing stands in the way, everything is written; an export
// that has nothing new to write changes nothing.
TEST_F(ExportFilesTest, AFileTheExportCannotWriteStopsItBeforeItWritesAnyAndIsNamed)
{
    const fs::path generated = Tree() / "GeneratedCode";
    const fs::path skeletons = Tree() / "AppSkins" / "SkeletonSources";
    const struct {
        const char* what;
        std::function<void()> block;
        std::string named;
    } cases[] = {
        {"a folder at the include list", [&] { fs::create_directories(generated / "AppControls_pch.h"); },
         (generated / "AppControls_pch.h").string() + " could not be written: a folder has that name."},
        {"a folder at the string-id header", [&] { fs::create_directories(generated / "StringTables.h"); },
         (generated / "StringTables.h").string() + " could not be written: a folder has that name."},
        {"a folder at a skeleton source", [&] { fs::create_directories(skeletons / "Demo_AboutDialog.cpp"); },
         (skeletons / "Demo_AboutDialog.cpp").string() + " could not be written: a folder has that name."},
        {"a folder at the class list", [&] { fs::create_directories(Tree() / "AppSkins" / "Application.classes"); },
         (Tree() / "AppSkins" / "Application.classes").string() + " could not be written: a folder has that name."},
        {"a file where the generated-code folder belongs", [&] { mFolder.Write("GeneratedCode", "a file"); },
         "The folder " + generated.string() + " could not be made: a file has that name."},
        {"a skeleton folder that takes no file",
         [&] {
             fs::create_directories(skeletons);
             fs::permissions(skeletons, fs::perms::owner_read | fs::perms::owner_exec);
         },
         (skeletons / "Demo_AboutDialog.cpp").string() + " could not be written: permission is denied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.block();
        const std::map<std::string, EntryState> before = TreeState(Tree());
        SkinUtils::ExportReport report;
        {
            // Root, as the tests may run, is bound by the permissions too.
            const FilePermissionsBind bound;
            report = Export();
        }
        EXPECT_FALSE(report.written);
        EXPECT_EQ(Narrow(report.text), Refusal(c.named));
        EXPECT_EQ(ChangedEntries(before, TreeState(Tree())), std::vector<std::string>{});
        if (fs::exists(skeletons)) {
            fs::permissions(skeletons, fs::perms::owner_all);
        }
        for (const fs::path& path : {generated, skeletons, Tree() / "AppSkins" / "Application.classes"}) {
            fs::remove_all(path);
        }
    }

    const SkinUtils::ExportReport written = Export();
    EXPECT_TRUE(written.written) << Narrow(written.text);
    EXPECT_EQ(Narrow(written.text), "");
    for (const fs::path& file : {generated / "AppControls_pch.h", generated / "StringTables.h",
                                 generated / "ControlClassRegistrations.h", skeletons / "Demo_AboutDialog.cpp",
                                 skeletons / "Demo_AboutDialog.h", Tree() / "AppSkins" / "Application.classes",
                                 Tree() / "SharedComponents" / "Skins" / "Framework.Skinning.appskin"}) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
    const std::map<std::string, EntryState> exported = TreeState(Tree());
    EXPECT_TRUE(Export().written);
    EXPECT_EQ(ChangedEntries(exported, TreeState(Tree())), std::vector<std::string>{});
}

// A write that fails once the check has passed (the include list's place
// taken while the person answers the question about a skeleton) is named,
// with what was written before it; the question names the class the
// skeleton is generated for.
TEST_F(ExportFilesTest, AWriteThatFailsAfterTheCheckIsReportedWithWhatWasWrittenBeforeIt)
{
    ASSERT_TRUE(Export().written);
    const fs::path source = Skeleton("Demo_AboutDialog.cpp");
    const fs::path includes = Tree() / "GeneratedCode" / "AppControls_pch.h";
    const std::string generated = ReadTextFile(source);
    const struct {
        bool replace;
        std::string said;
    } answers[] = {
        {false, " No file had been written before it, and the edits stay marked as not exported."},
        {true, " The file before it was written, those after it were left as they were, and the edits stay marked as "
               "not exported."},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.replace ? "Yes" : "No");
        mFolder.Write("AppSkins/SkeletonSources/Demo_AboutDialog.cpp", "// filled in by hand\n");
        fs::remove_all(includes);
        std::vector<std::string> questions;
        const SkinUtils::ExportReport report = Export([&](const WString& question) {
            questions.push_back(Narrow(question));
            fs::create_directories(includes);
            return answer.replace;
        });
        EXPECT_FALSE(report.written);
        EXPECT_EQ(Narrow(report.text), "The export to the skin folder " + Tree().string() +
                                           " (ZEK_SKIN_SOURCE_FOLDER chooses it when the editor starts) stopped at "
                                           "a file it could not write. " +
                                           includes.string() + " could not be written: a folder has that name." +
                                           answer.said);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions.front(),
                  "The skeleton source " + source.string() +
                      " exists and differs from the one generated for the class Demo.AboutDialog (C++ class "
                      "LDemo_AboutDialog): it holds 21 bytes, the generated one " +
                      std::to_string(generated.size()) + ". It may hold code written by hand. Replace it?");
        EXPECT_EQ(ReadTextFile(source), answer.replace ? generated : "// filled in by hand\n");
    }
}

// In a tree without templates (made from a description alone) the export
// says which classes get no skeleton sources and why, once; the include
// list names no header that is not there.
TEST_F(ExportFilesTest, WithoutTemplatesTheExportSaysOnceWhyItWritesNoSkeletonSources)
{
    fs::remove_all(Tree() / "SharedComponents" / "SkeletonTemplates");
    const std::string templates = (Tree() / "SharedComponents" / "SkeletonTemplates").string();
    const SkinUtils::ExportReport first = Export();
    EXPECT_TRUE(first.written);
    EXPECT_EQ(Narrow(first.text),
              "The skin files were written. No skeleton sources were written for the class Demo.AboutDialog: " +
                  templates + "/SourceTemplate.cpp is missing; " + templates +
                  "/HeaderTemplate.h is missing. The two templates (SourceTemplate.cpp and HeaderTemplate.h) are "
                  "the designer's own: the editor's manual page (skin-editor(1)) says what they hold. "
                  "AppControls_pch.h includes only the skeleton headers that exist.");
    EXPECT_FALSE(fs::exists(Tree() / "AppSkins" / "SkeletonSources"));
    const std::string list = ReadTextFile(Tree() / "GeneratedCode" / "AppControls_pch.h");
    EXPECT_EQ(list.find("#include"), std::string::npos) << list;

    const SkinUtils::ExportReport second = Export();
    EXPECT_TRUE(second.written);
    EXPECT_EQ(Narrow(second.text), "");
}

// A description the application could not start from (its first skin
// without the control the main window is made from: a start falls back to
// that skin) is written only when the person says so: the question names the
// file and what is missing, No leaves the tree as it was, Yes writes it.
// Another skin without it is no question: a start with it stored falls back
// to the first.
TEST_F(ExportFilesTest, ADescriptionTheApplicationCannotStartFromIsWrittenOnlyAfterAYes)
{
    const auto removeMain = [&](std::uint32_t skin) {
        const ConstRCPtr<LAppSkin> from =
            *app->GetControlFactory()->GetApplicationDescriptor()->GetAppSkins().GetAt(skin);
        ConstRCPtr<LControlDescriptor> removed;
        ConstCastRawPointer(from)->GetControls().RemoveItem(
            static_cast<std::uint32_t>(from->IndexOfControl(WString(u"mainControl"))), removed);
    };
    std::vector<std::string> asked;
    bool yes = false;
    const auto answer = [&](const WString& question) {
        asked.push_back(Narrow(question));
        return yes;
    };
    removeMain(1);
    EXPECT_TRUE(Export(answer).written);
    EXPECT_EQ(asked, std::vector<std::string>());

    removeMain(0);
    const std::string question = "The description this export writes to " +
                                 (Tree() / "AppSkins" / "Application.dsc").string() +
                                 " can start neither the application nor the editor: the skin \"Skin1\" has no "
                                 "top-level control \"mainControl\", which the main window is made from.\n\nExport "
                                 "it anyway?";
    const auto before = TreeState(Tree());
    const SkinUtils::ExportReport refused = Export(answer);
    EXPECT_FALSE(refused.written);
    EXPECT_EQ(Narrow(refused.text), "Nothing was exported: the edits stay marked as not exported.");
    EXPECT_EQ(asked, std::vector<std::string>{question});
    EXPECT_EQ(ChangedEntries(before, TreeState(Tree())), std::vector<std::string>());

    yes = true;
    asked.clear();
    EXPECT_TRUE(Export(answer).written);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), question);
    const std::string written = ReadTextFile(Tree() / "AppSkins" / "Application.dsc");
    EXPECT_EQ(written.find("mainControl"), std::string::npos);
}

} // namespace
} // namespace ZEK::Testing
