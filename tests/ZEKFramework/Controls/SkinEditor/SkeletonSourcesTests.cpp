/*
 * Exercises the generator that turns a skin's controls and a class list into C++ skeletons, from
 * filling one template to planning and writing a whole export. The fixture loads an application
 * description, takes the first control of its first skin as the main panel, and gives each test a
 * class list, framework class names and a folder to write in. Tests of the text functions compare
 * returned strings. Tests of an export first put the templates they need under mFolder, then run
 * the generator and read the results back. Where the output has to be valid C++, CompileAlone
 * hands it to a compiler.
 */
#include "ZEKFramework/Controls/SkinEditor/SkeletonSources.h"

#include "Platform/File.h"
#include "Support/Narrow.h"
#include "Support/TextFile.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace ZEK {
namespace {

using SkinUtils::ControlClassInfo;
using SkinUtils::ControlClassList;
using Testing::Bytes;
using Testing::ReadTextFile;

// Input that the tests read or copy from; what they change lies under mFolder.
const std::filesystem::path kFixture = std::filesystem::path(ZEK_SKIN_EDITOR_FIXTURES) / "Skeleton";

// The text keeps its line endings, which the header test relies on when it compares a template
// with bare line feeds to one with CR LF.
AString Template(const char* name)
{
    return AString(ReadTextFile(kFixture / name).c_str());
}

// GoogleTest makes a new fixture object for each test, so a test may change mClasses or the folder
// without affecting the next.
class SkeletonSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Needed only while loading: the tests reach the controls through the application
        // descriptor.
        JsonSkinStorage::ControlDictionary controls;
        // A fatal failure here leaves SetUp and skips the test body, so the dereferences below run
        // only on a loaded application.
        ASSERT_EQ(JsonSkinStorage::LoadApplicationFile(mApplication, controls, WString(kFixture.string().c_str()),
                                                       u"Application.dsc"),
                  S_OK);
        mMainPanel = *(*mApplication->GetAppSkins().GetAt(0))->GetControls().GetAt(0);
        // The fields are the skin's class name, the C++ class and its C++ base. Tests pick rows by
        // index (0 is the main panel, 1 is ButtonX), and generated lists follow this order, so
        // append new rows rather than insert them.
        mClasses.Add(ControlClassInfo{AString("MyApp.MainPanel"), AString("LMainPanel"), AString("LPanel")});
        mClasses.Add(ControlClassInfo{AString("MyApp.ButtonX"), AString("LButtonX"), AString("LControl")});
        // Both bases used in mClasses count as framework classes: the header template loses its
        // include of such a base, and the include list passes over such a class.
        mFramework.Add(WString(u"LPanel"));
        mFramework.Add(WString(u"LControl"));
    }

    // Tests that compile the output do not call this; they take the fuller templates from the
    // fixture's Compile folder.
    void WriteTemplates() const
    {
        for (const char* name : {"HeaderTemplate.h", "SourceTemplate.cpp"}) {
            mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + name, ReadTextFile(kFixture / name));
        }
    }

    // Gives the path where an export puts a skeleton; the file need not exist.
    std::filesystem::path Skeleton(const char* name) const
    {
        return mFolder.Path() / "AppSkins" / "SkeletonSources" / name;
    }

    ConstRCPtr<LApplicationDescriptor> mApplication;
    ConstRCPtr<LControlDescriptor> mMainPanel;
    ControlClassList mClasses;
    WStringArray mFramework;
    Testing::SkinTestFolder mFolder;
    // Declared after mFolder because it is initialised from it; members are destroyed in reverse
    // order, so the scope ends while the folder object still lives.
    Testing::SkinSourceFolderScope mScope{mFolder.Folder()};
};

// What the fixture's four children give, in order.
const char* const kLookups =
    "\t\tTHROW_IF_NULL(mButtonOkRCPtr = ButtonXRCPtr::Downcast(GetChild(_T(\"buttonOk\"))), "
    "\"Child Control Not Found\");\n"
    "\t\tTHROW_IF_NULL(mLabel1RCPtr = Framework_LabelRCPtr::Downcast(GetChild(_T(\"label1\"))), "
    "\"Child Control Not Found\");\n"
    "\t\tTHROW_IF_NULL(m_2nd_itemRCPtr = Framework_LabelRCPtr::Downcast(GetChild(_T(\"2nd item\"))), "
    "\"Child Control Not Found\");\n"
    "\t\tTHROW_IF_NULL(mSay__hi_RCPtr = Framework_LabelRCPtr::Downcast(GetChild(_T(\"say \\\"hi\\\"\"))), "
    "\"Child Control Not Found\");\n";

// The expected registration line for one child of LMainPanel. With cap "ButtonOk" it names the
// method OnButtonOkNotification and the member mButtonOkRCPtr. The space before the line feed is
// part of the compared text.
std::string Registration(const std::string& cap)
{
    return "\t\tVERIFY_SUCCEEDED(mNotificationHandlerRCPtr->RegisterForNotification(&LMainPanel::On" + cap +
           "Notification, m" + cap + "RCPtr, NID_VALUE_CHANGE)); \n";
}

// The expected handler body. It ends with three line feeds, so two blank lines follow each
// handler, the last one included.
std::string Handler(const std::string& cap)
{
    return "NHRESULT LMainPanel::On" + cap +
           "Notification(const NotificationDistributorRCPtr & distributorRCPtr, const ConstNotificationRCPtr & "
           "notificationRCPtr)\n{\n\treturn NH_FORWARD_TO_BASE;\n}\n\n\n";
}

// Has to match the signature in Handler, or the generated header and source would not fit
// together.
std::string HandlerDeclaration(const std::string& cap)
{
    return "\tNHRESULT On" + cap +
           "Notification(const NotificationDistributorRCPtr & distributorRCPtr, const ConstNotificationRCPtr & "
           "notificationRCPtr);\n";
}

TEST_F(SkeletonSources, SourceTemplateGetsTheClassAndOneLookUpRegistrationAndHandlerPerChild)
{
    // Child names turned into identifier parts: the first letter is raised, a character that
    // cannot stand in an identifier becomes an underscore, and a leading digit gets one in front.
    // So "2nd item" gives "_2nd_item", and say "hi" gives "Say__hi_", with one underscore for the
    // space and one for each quote. The look-ups still use the original name, with its quotes
    // escaped.
    const std::string caps[] = {"ButtonOk", "Label1", "_2nd_item", "Say__hi_"};
    std::string expected = "#include \"MainPanel.h\"\nvoid LMainPanel::Init()\n{\n";
    // The look-ups for the whole panel come before the first registration, because a registration
    // passes the member that a look-up fills.
    expected += kLookups;
    for (const std::string& cap : caps) {
        expected += Registration(cap);
    }
    // Closes Init; the handlers are separate functions after it, in the order of the children.
    expected += "}\n";
    for (const std::string& cap : caps) {
        expected += Handler(cap);
    }
    // Only buttonOk has a class listed in mClasses. The three labels still get members, typed from
    // a class outside the list, Framework_Label.
    EXPECT_EQ(
        Bytes(SkinUtils::FillSourceTemplate(Template("SourceTemplate.cpp"), *mClasses.GetAt(0), *mMainPanel, mClasses)),
        expected);
}

TEST_F(SkeletonSources, HeaderTemplateDropsTheIncludeOfAFrameworkBaseOnlyOnABareLineFeed)
{
    // The base LPanel is in mFramework and this template ends its lines with a bare line feed, so
    // no include of Panel.h is expected. The comment line holds the class name without its L, in
    // capitals.
    std::string expected = "#pragma once\n// MAINPANEL\nclass LMainPanel : public LPanel {\n"
                           "\tRCPtr<class LButtonX>\t\t\t\tmButtonOkRCPtr;\n"
                           "\tRCPtr<class LFramework_Label>\t\t\t\tmLabel1RCPtr;\n"
                           "\tRCPtr<class LFramework_Label>\t\t\t\tm_2nd_itemRCPtr;\n"
                           "\tRCPtr<class LFramework_Label>\t\t\t\tmSay__hi_RCPtr;\n";
    for (const char* cap : {"ButtonOk", "Label1", "_2nd_item", "Say__hi_"}) {
        expected += HandlerDeclaration(cap);
    }
    expected += "};\n";
    EXPECT_EQ(Bytes(SkinUtils::FillHeaderTemplate(Template("HeaderTemplate.h"), *mClasses.GetAt(0), *mMainPanel,
                                                  mClasses, mFramework)),
              expected);

    // The same class and base as above, yet the include stays, because its line ends in CR LF and
    // the removal matches a bare line feed.
    EXPECT_EQ(Bytes(SkinUtils::FillHeaderTemplate(Template("HeaderTemplateCrlf.h"), *mClasses.GetAt(0), *mMainPanel,
                                                  mClasses, mFramework)),
              "#include \"Panel.h\"\r\nclass LMainPanel;\r\n");

    // A base outside mFramework shows how the include is named: LMyBase loses its leading L and
    // becomes MyBase.h.
    const ControlClassInfo ownBase{AString("MyApp.MainPanel"), AString("LMainPanel"), AString("LMyBase")};
    EXPECT_EQ(Bytes(SkinUtils::FillHeaderTemplate(Template("HeaderTemplateCrlf.h"), ownBase, *mMainPanel, mClasses,
                                                  mFramework)),
              "#include \"MyBase.h\"\r\nclass LMainPanel;\r\n");
    // An empty template gives an empty text, whatever the class and its children are.
    EXPECT_TRUE(SkinUtils::FillHeaderTemplate(AString(), ownBase, *mMainPanel, mClasses, mFramework).IsEmpty());
}

TEST_F(SkeletonSources, IncludeListNamesEachQualifyingClassWithAHeaderOnce)
{
    ControlClassList classes;
    // Two rows should survive, LMain and LUnused. The others drop out for a template argument, a
    // namespace, a missing leading L, a framework class, a repeated C++ class, a quote in the
    // name, and a header that the callback below denies.
    for (const auto& [name, cpp, base] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"A.Main", "LMain", "LPanel"},
             {"A.Template", "LList<int>", "LPanel"},
             {"A.Qualified", "ns::LThing", "LPanel"},
             {"A.NoL", "Main2", "LPanel"},
             {"A.Framework", "LPanel", "LControl"},
             {"A.Again", "LMain", "LPanel"},
             {"A.Unused", "LUnused", "LControl"},
             {"A.Bad", "LBad\"x", "LControl"},
             {"A.NoHeader", "LNoHeader", "LControl"},
         }) {
        classes.Add(ControlClassInfo{AString(name), AString(cpp), AString(base)});
    }
    // The callback is asked by C++ class name whether a header exists, so this test needs no files
    // on disk.
    const std::string text = Bytes(SkinUtils::MakeAppControlsHeaderText(
        classes, mFramework, [](const AString& cppClass) { return Bytes(cppClass) != "LNoHeader"; }));
    // The first line is 80 characters long, and the 81st is its line feed.
    EXPECT_EQ(text.substr(0, 81), "// =============================================================================\n");
    const std::string body = "#ifndef __APPCONTROLS_H__\n#define __APPCONTROLS_H__\n\n#include \"Main.h\"\n"
                             "#include \"Unused.h\"\n\n#endif // __APPCONTROLS_H__\n";
    // Without this check a shorter text would make the unsigned subtraction below wrap, and substr
    // would throw. Only the start and the end of the text are compared; what stands between them
    // is left open.
    ASSERT_GE(text.size(), body.size());
    EXPECT_EQ(text.substr(text.size() - body.size()), body);
}

TEST_F(SkeletonSources, ExportWritesSkeletonsOfUsedClassesAndAsksBeforeReplacingEditedOnes)
{
    WriteTemplates();
    mFolder.Write("GeneratedCode/.keep", "");
    int asked = 0;
    bool allow = false;
    std::string question;
    // Captures by reference, so setting allow later changes the answer that the same callback
    // gives in the next export.
    const SkinUtils::OverwriteQuestion ask = [&](const WString& text) {
        ++asked;
        question = Testing::Narrow(text);
        return allow;
    };

    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, ask), S_OK);
    // Kept as the reference for the final comparison, and for the byte count in the question.
    const std::string source = ReadTextFile(Skeleton("MainPanel.cpp"));
    EXPECT_NE(source.find("void LMainPanel::Init()"), std::string::npos);
    EXPECT_NE(ReadTextFile(Skeleton("MainPanel.h")).find("class LMainPanel : public LPanel"), std::string::npos);
    // ButtonX is used as a child: it gets a skeleton without children.
    EXPECT_EQ(ReadTextFile(Skeleton("ButtonX.cpp")), "#include \"ButtonX.h\"\nvoid LButtonX::Init()\n{\n}\n");
    const std::string includes = ReadTextFile(mFolder.Path() / "GeneratedCode" / "AppControls_pch.h");
    // The includes follow the order of the class list.
    EXPECT_NE(includes.find("#include \"MainPanel.h\"\n#include \"ButtonX.h\"\n"), std::string::npos);

    // An unchanged export asks nothing; an edited skeleton is kept unless allowed.
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, ask), S_OK);
    // Counts both exports so far: neither creating missing files nor meeting files equal to the
    // generated ones asks anything.
    EXPECT_EQ(asked, 0);
    mFolder.Write("AppSkins/SkeletonSources/MainPanel.cpp", "// filled in by hand\n");
    // A refusal is not an error: the export still returns S_OK and leaves that file alone.
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, ask), S_OK);
    // One question for the one file that differs; the other files still match what is generated.
    EXPECT_EQ(asked, 1);
    // The question names the file and the class it is generated for.
    EXPECT_EQ(question, "The skeleton source " + Skeleton("MainPanel.cpp").string() +
                            " exists and differs from the one generated for the class MyApp.MainPanel (C++ class "
                            "LMainPanel): it holds 21 bytes, the generated one " +
                            std::to_string(source.size()) + ". It may hold code written by hand. Replace it?");
    EXPECT_EQ(ReadTextFile(Skeleton("MainPanel.cpp")), "// filled in by hand\n");
    // With permission given, the file must come back byte for byte as first generated.
    allow = true;
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, ask), S_OK);
    EXPECT_EQ(ReadTextFile(Skeleton("MainPanel.cpp")), source);
}

// Compiles source (syntax only, as C++ also when it is a header) with the
// compiler that built this test and the include folders given; the
// compiler's exit code.
int CompileAlone(const std::filesystem::path& source, const std::vector<std::filesystem::path>& includes)
{
    std::string command = std::string(ZEK_TEST_CXX_COMPILER) + " -x c++ -std=c++20 -fsyntax-only";
    for (const std::filesystem::path& folder : includes) {
        // The quotes keep a path with spaces together as one argument of the shell command.
        command += " -I'" + folder.string() + "'";
    }
    // The result is whatever std::system returns; callers compare it with 0, which means the file
    // compiled.
    return std::system((command + " '" + source.string() + "'").c_str());
}

// Without both templates (a tree made from a description alone) no class
// gets a skeleton, the plan says which classes and why, and the include
// list names only headers that exist, so that it compiles.
TEST_F(SkeletonSources, WithoutBothTemplatesNoClassGetsASkeletonAndTheIncludeListNamesOnlyHeadersThatExist)
{
    const std::string templates = (mFolder.Path() / "SharedComponents" / "SkeletonTemplates").string();
    // A header from an earlier export, or written by hand.
    mFolder.Write("AppSkins/SkeletonSources/ButtonX.h", "#pragma once\nclass LButtonX {};\n");
    const struct {
        const char* present; // the template that is there, if any
        // The missing templates are named with the source template first, joined by "; ".
        std::string why;
    } cases[] = {
        {nullptr, templates + "/SourceTemplate.cpp is missing; " + templates + "/HeaderTemplate.h is missing"},
        {"SourceTemplate.cpp", templates + "/HeaderTemplate.h is missing"},
        {"HeaderTemplate.h", templates + "/SourceTemplate.cpp is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.present ? c.present : "none");
        // Clears what the previous case left. Otherwise the third case would add the header
        // template to the source template of the second, and with both present skeletons would be
        // made.
        std::filesystem::remove_all(templates);
        if (c.present) {
            mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + c.present,
                          ReadTextFile(kFixture / c.present));
        }
        SkinUtils::ExportPlan plan;
        ASSERT_EQ(SkinUtils::PlanSkeletonSources(mClasses, mApplication.Get(), mFramework, plan), S_OK);
        // The reason is already in the plan, before anything is written, and the planning itself
        // succeeds.
        EXPECT_EQ(Testing::Narrow(plan.skeletonNote),
                  "No skeleton sources were written for the 2 classes MyApp.MainPanel and MyApp.ButtonX: " + c.why +
                      ". The two templates (SourceTemplate.cpp and HeaderTemplate.h) are the designer's own: the "
                      "editor's manual page (skin-editor(1)) says what they hold. AppControls_pch.h includes only "
                      "the skeleton headers that exist.");
        ASSERT_EQ(SkinUtils::WritePlannedFiles(plan, {}), S_OK);
        // ButtonX.h is not in this list, because the test itself put it there.
        for (const char* name : {"MainPanel.cpp", "MainPanel.h", "ButtonX.cpp"}) {
            EXPECT_FALSE(std::filesystem::exists(Skeleton(name))) << name;
        }
        const std::filesystem::path includes = mFolder.Path() / "GeneratedCode" / "AppControls_pch.h";
        const std::string list = ReadTextFile(includes);
        // MainPanel.h does not exist, so the list goes straight from the guard to ButtonX.h.
        EXPECT_NE(list.find("#define __APPCONTROLS_H__\n\n#include \"ButtonX.h\"\n\n#endif"), std::string::npos)
            << list;
        // An include of a header that does not exist would make the compiler fail here, which the
        // text comparison alone would not prove.
        EXPECT_EQ(CompileAlone(includes, {mFolder.Path() / "AppSkins" / "SkeletonSources"}), 0) << list;
    }
}

// A class list edited by hand to a name that is no C++ class name: the
// class gets no skeleton and no include line, and the plan names it.
TEST_F(SkeletonSources, AClassWhoseNameIsNoCppNameIsNamedAndLeftOut)
{
    WriteTemplates();
    // The space makes the name unusable as an identifier. The row is changed in place, so
    // MainPanel keeps its entry and must still be planned.
    mClasses.GetAt(1)->CppClass = AString("LButton X");
    SkinUtils::ExportPlan plan;
    ASSERT_EQ(SkinUtils::PlanSkeletonSources(mClasses, mApplication.Get(), mFramework, plan), S_OK);
    EXPECT_EQ(Testing::Narrow(plan.skeletonNote),
              "The class MyApp.ButtonX (C++ class \"LButton X\", base \"LControl\") gets no skeleton source and no "
              "include line: a name in " +
                  (mFolder.Path() / "AppSkins" / "Application.classes").string() + " is no C++ class name.");
    std::vector<std::string> planned;
    for (const SkinUtils::ExportFile& file : plan.files) {
        planned.push_back(std::filesystem::path(Testing::Narrow(file.path)).filename().string());
    }
    // For each class the source comes before its header; the include list comes last.
    EXPECT_EQ(planned, (std::vector<std::string>{"MainPanel.cpp", "MainPanel.h", "AppControls_pch.h"}));
}

// A file the generator cannot write stops it before it writes any, the file
// and the cause noted, every folder as it was; once it can, all are written.
TEST_F(SkeletonSources, AFileItCannotWriteStopsItBeforeItWritesAny)
{
    WriteTemplates();
    mFolder.Write("GeneratedCode/.keep", "");
    const std::filesystem::path generated = mFolder.Path() / "GeneratedCode";
    // Each row gives the path to block and what the recorded failure must then hold: the path, the
    // error number and whether a folder was at fault.
    const struct {
        const char* blocked;
        std::filesystem::path named;
        int error;
        bool folder;
    } cases[] = {
        {"GeneratedCode/AppControls_pch.h", generated / "AppControls_pch.h", EISDIR, false},
        {"AppSkins/SkeletonSources/MainPanel.cpp", Skeleton("MainPanel.cpp"), EISDIR, false},
        {"AppSkins/SkeletonSources/ButtonX.h", Skeleton("ButtonX.h"), EISDIR, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        // Removes the folder that blocked the previous case, so that one path at a time is
        // blocked. The next line removes AppControls_pch.h too, which the first case leaves as an
        // empty folder; remove takes either a file or an empty folder.
        std::filesystem::remove_all(mFolder.Path() / "AppSkins" / "SkeletonSources");
        std::filesystem::remove(generated / "AppControls_pch.h");
        // A folder standing where a file belongs gives EISDIR even to a user whom file permissions
        // would not stop.
        std::filesystem::create_directories(mFolder.Path() / c.blocked);
        // Collects the modification times of the folders below mFolder in nanoseconds; 2 s and 5
        // ns become 2000000005. Creating, renaming or removing an entry updates its folder's time,
        // so even a temporary file that is gone again would show.
        const auto times = [&] {
            std::vector<std::int64_t> all;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder.Path())) {
                struct stat status{};
                if (entry.is_directory() && ::stat(entry.path().c_str(), &status) == 0) {
                    all.push_back(status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec);
                }
            }
            return all;
        };
        const std::vector<std::int64_t> before = times();
        // Clears an earlier failure, so that the one read below can only come from this run.
        Platform::ForgetWriteFailure();
        EXPECT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, {}), E_FAIL);
        const Platform::WriteFailure failure = Platform::GetLastWriteFailure();
        EXPECT_EQ(failure.path, c.named.string());
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(failure.folder, c.folder);
        EXPECT_EQ(times(), before) << "a folder was changed";
        // Asks for a regular file rather than for existence, because the blocked path does exist,
        // as a folder.
        for (const char* name : {"MainPanel.cpp", "MainPanel.h", "ButtonX.cpp", "ButtonX.h"}) {
            EXPECT_FALSE(std::filesystem::is_regular_file(Skeleton(name))) << name;
        }
        EXPECT_FALSE(std::filesystem::is_regular_file(generated / "AppControls_pch.h"));
    }
    // The last case blocked ButtonX.h inside this folder, and AppControls_pch.h was already
    // removed at the start of that case, so nothing is in the way now.
    std::filesystem::remove_all(mFolder.Path() / "AppSkins" / "SkeletonSources");
    EXPECT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, {}), S_OK);
    EXPECT_TRUE(std::filesystem::is_regular_file(Skeleton("ButtonX.h")));
    EXPECT_TRUE(std::filesystem::is_regular_file(generated / "AppControls_pch.h"));
}

// Two classes whose names differ only in letters outside ASCII get classes,
// skeletons and registrations of their own, and their children members of
// their own; it all compiles, and a question about replacing one names its
// class.
TEST_F(SkeletonSources, ClassesWhoseNamesDifferOnlyOutsideAsciiGetSkeletonsOfTheirOwnThatCompile)
{
    // Loaded apart from mApplication, because this test needs the controls of another description.
    ConstRCPtr<LApplicationDescriptor> application;
    JsonSkinStorage::ControlDictionary controls;
    ASSERT_EQ(
        JsonSkinStorage::LoadApplicationFile(application, controls, WString(kFixture.string().c_str()), u"Umlauts.dsc"),
        S_OK);
    const std::filesystem::path compile = kFixture / "Compile";
    for (const char* name : {"HeaderTemplate.h", "SourceTemplate.cpp"}) {
        mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + name, ReadTextFile(compile / name));
    }
    // The rows the export makes for the fixture's classes (other tests'
    // classes may still be registered).
    ControlClassList all;
    SkinUtils::MakeControlClassRows(ControlClassList(), all);
    ControlClassList classes;
    for (std::uint32_t i = 0; i < all.GetCount(); ++i) {
        // The prefix picks out this fixture's two classes; the count checked below guards against
        // picking up more or fewer.
        if (Bytes(all.GetAt(i)->Name).starts_with("Pkg.")) {
            classes.Add(*all.GetAt(i));
        }
    }
    ASSERT_EQ(classes.GetCount(), 2u);
    mFolder.Write("GeneratedCode/ControlClassRegistrations.h",
                  Bytes(SkinUtils::MakeControlClassRegistrationsText(classes)));
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(classes, application.Get(), mFramework, {}), S_OK);

    // Each byte outside ASCII becomes an underscore, and so does the dot. In "Pkg.Grüße" the two
    // special letters take two UTF-8 bytes each, which gives Pkg_Gr____e. The other class comes to
    // the same name, so the second one gets the suffix _2, in its file names as well as in its C++
    // class.
    const std::filesystem::path size = Skeleton("Pkg_Gr____e.cpp");
    const std::filesystem::path greeting = Skeleton("Pkg_Gr____e_2.cpp");
    EXPECT_NE(ReadTextFile(size).find("void LPkg_Gr____e::Initialize()"), std::string::npos);
    EXPECT_NE(ReadTextFile(greeting).find("void LPkg_Gr____e_2::Initialize()"), std::string::npos);
    const std::string header = ReadTextFile(Skeleton("Pkg_Gr____e.h"));
    // Child names that come to the same identifier are told apart in the same way, by _2 before
    // the RCPtr ending.
    EXPECT_NE(header.find("mA_bRCPtr;"), std::string::npos) << header;
    EXPECT_NE(header.find("mA_b_2RCPtr;"), std::string::npos) << header;
    const std::vector<std::filesystem::path> includes = {compile, mFolder.Path() / "AppSkins" / "SkeletonSources",
                                                         mFolder.Path() / "GeneratedCode"};
    // The registrations are compiled as well, since they must use the same distinct class names as
    // the skeletons.
    for (const std::filesystem::path& source : {size, greeting, compile / "Registrations.cpp"}) {
        EXPECT_EQ(CompileAlone(source, includes), 0) << ReadTextFile(source);
    }

    // Only the second class's source is edited, so a question naming the first class would show
    // that the two were mixed up.
    mFolder.Write("AppSkins/SkeletonSources/Pkg_Gr____e_2.cpp", "// filled in by hand\n");
    std::vector<std::string> questions;
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(classes, application.Get(), mFramework,
                                                 [&](const WString& text) {
                                                     questions.push_back(Testing::Narrow(text));
                                                     return false;
                                                 }),
              S_OK);
    ASSERT_EQ(questions.size(), 1u);
    // The literal is split before the "e" because it is a hex digit and would otherwise be read as
    // part of the escape \x9F.
    EXPECT_TRUE(questions.front().starts_with("The skeleton source " + greeting.string() +
                                              " exists and differs from the one generated for the class "
                                              "Pkg.Gr\xC3\xBC\xC3\x9F"
                                              "e (C++ class LPkg_Gr____e_2)"))
        << questions.front();
    EXPECT_EQ(ReadTextFile(greeting), "// filled in by hand\n");
}

// The generated sources compile against a header of the few framework names
// they use (run with the compiler that built this test).
TEST_F(SkeletonSources, GeneratedSourcesCompile)
{
    const std::filesystem::path compile = kFixture / "Compile";
    for (const char* name : {"HeaderTemplate.h", "SourceTemplate.cpp"}) {
        mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + name, ReadTextFile(compile / name));
    }
    // The third class has a quote in its skin name, so the registrations compile only if the name
    // is escaped in the generated C++.
    mFolder.Write("AppSkins/Application.classes",
                  R"({"classes":[{"Name":"MyApp.MainPanel","C++ Class":"LMainPanel","C++ Base Class":"LPanel"},)"
                  R"({"Name":"MyApp.ButtonX","C++ Class":"LButtonX","C++ Base Class":"LControl"},)"
                  R"({"Name":"Odd\"Name","C++ Class":"LOdd","C++ Base Class":"LControl"}]})");
    ControlClassList classes;
    // This call and the next take no folder; they work on the skin source folder that mScope has
    // set, where the class list was just written.
    ASSERT_EQ(SkinUtils::ReadControlClassList(classes), S_OK);
    ASSERT_EQ(SkinUtils::WriteControlClassRegistrations(), S_OK);
    // Written before the export, because the include list takes in a class whose skeleton header
    // already exists.
    mFolder.Write("AppSkins/SkeletonSources/Odd.h", "class LOdd : public LControl {};\n");
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(classes, mApplication.Get(), mFramework, {}), S_OK);

    const std::filesystem::path skeletons = mFolder.Path() / "AppSkins" / "SkeletonSources";
    for (const std::filesystem::path& source :
         {skeletons / "MainPanel.cpp", skeletons / "ButtonX.cpp", compile / "Registrations.cpp"}) {
        // Tells a source that was never written apart from one that does not compile.
        ASSERT_TRUE(std::filesystem::exists(source)) << source;
        EXPECT_EQ(CompileAlone(source, {compile, skeletons, mFolder.Path() / "GeneratedCode"}), 0)
            << ReadTextFile(source);
    }
}

TEST(SkeletonText, ReplaceAllNeverSearchesAReplacementAgain)
{
    // The replacement holds the search text twice, so a search that went over inserted text again
    // would never end. Going on behind each insertion turns both "$X$" into "$X$$X$" and stops.
    EXPECT_EQ(Bytes(SkinUtils::ReplaceAll(AString("a$X$b$X$"), AString("$X$"), AString("$X$$X$"))), "a$X$$X$b$X$$X$");
    // An empty search text would match at each position; the input comes back unchanged instead.
    EXPECT_EQ(Bytes(SkinUtils::ReplaceAll(AString("abc"), AString(""), AString("z"))), "abc");
}

} // namespace
} // namespace ZEK
