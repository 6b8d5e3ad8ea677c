/*
 * Checks how the list of an application's control classes is derived from class names, stored as
 * JSON text under AppSkins, and turned into a C++ registration function under GeneratedCode. The
 * name and text tests run the SkinUtils functions on rows built in memory, while the fixture tests
 * take the same steps through files. WriteControlClassList merges the stored rows with the control
 * descriptors registered at that moment; WriteControlClassRegistrations works from the stored
 * list, so the list has to exist first. Registered descriptors are state shared by the whole test
 * process, so the export tests hold their own in local references and judge only rows they can
 * account for.
 */
#include "ZEKFramework/Controls/SkinEditor/ControlClassList.h"

#include "Support/Narrow.h"
#include "Support/TextFile.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The order is skin class name, C++ class, C++ base class. All three are plain strings, so swapped
// arguments still compile.
ControlClassInfo Row(const char* name, const char* cppClass, const char* baseClass)
{
    return ControlClassInfo{AString(name), AString(cppClass), AString(baseClass)};
}

class ControlClassListFiles : public ::testing::Test {
protected:
    // Must stay declared before mScope, whose initializer asks it for the folder. Destruction runs
    // in reverse, so the scope ends while the folder object still exists.
    Testing::SkinTestFolder mFolder;
    Testing::SkinSourceFolderScope mScope{mFolder.Folder()};

    // Has to name the same file as the relative path the tests pass to mFolder.Write.
    std::filesystem::path ClassList() const { return mFolder.Path() / "AppSkins" / "Application.classes"; }
    std::filesystem::path Registrations() const
    {
        return mFolder.Path() / "GeneratedCode" / "ControlClassRegistrations.h";
    }
};

// The replacement works on bytes, not letters: the last letter of the fourth case is two bytes in
// UTF-8 and so becomes two underscores. A leading digit is kept behind an added underscore, and an
// empty name still gives a usable identifier.
TEST(ControlClassNames, MakeIdentifierReplacesEveryOtherByteAndGuardsALeadingDigit)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"3D.Button", "_3D_Button"}, {"", "_"},          {"LMyApp.MainPanel", "LMyApp_MainPanel"},
        {"caf\xC3\xA9", "caf__"},    {"a b-c", "a_b_c"}, {"_x9", "_x9"},
    };
    for (const auto& [in, expected] : cases) {
        EXPECT_EQ(Bytes(SkinUtils::MakeIdentifier(AString(in.c_str()))), expected) << in;
    }
}

// The C++ class is "L" followed by the identifier made from the name. The base class comes from a
// word found in the name: "MyDialogView" holds both Dialog and View and gets LDialog, so Dialog
// wins and need not stand at the end. Case counts, so "App.panel" falls back to LControl.
TEST(ControlClassNames, DerivedRowsTakeTheBaseClassFromTheWholeName)
{
    // An empty list, so no stored row can take the place of the derived values.
    const ControlClassList none;
    const std::vector<std::vector<std::string>> cases = {
        {"MyApp.MainPanel", "LMyApp_MainPanel", "LPanel"}, {"MyDialogView", "LMyDialogView", "LDialog"},
        {"App.ListView", "LApp_ListView", "LScrollView"},  {"App.TabControl", "LApp_TabControl", "LTabControl"},
        {"App.panel", "LApp_panel", "LControl"},
    };
    for (const auto& c : cases) {
        ControlClassInfo info;
        SkinUtils::GetControlClassInfo(WString(c[0].c_str()), none, info);
        EXPECT_EQ(Bytes(info.Name), c[0]);
        EXPECT_EQ(Bytes(info.CppClass), c[1]) << c[0];
        EXPECT_EQ(Bytes(info.CppBaseClass), c[2]) << c[0];
    }
}

TEST(ControlClassNames, AStoredRowIsKeptUnlessItsClassIsEmpty)
{
    ControlClassList existing;
    existing.Add(Row("MyApp.MainPanel", "LCustom", "LBase"));
    // An empty C++ class makes the whole row count as missing. Its base LBase is dropped too, and
    // the name, which holds no known word, gives LControl.
    existing.Add(Row("MyApp.Other", "", "LBase"));

    ControlClassInfo kept;
    SkinUtils::GetControlClassInfo(u"MyApp.MainPanel", existing, kept);
    EXPECT_EQ(Bytes(kept.CppClass), "LCustom");
    EXPECT_EQ(Bytes(kept.CppBaseClass), "LBase");

    ControlClassInfo derived;
    SkinUtils::GetControlClassInfo(u"MyApp.Other", existing, derived);
    EXPECT_EQ(Bytes(derived.CppClass), "LMyApp_Other");
    EXPECT_EQ(Bytes(derived.CppBaseClass), "LControl");
}

// The list C, Gone, A against the names A, B, C, D gives C, A first and then B, D in the order
// they had. Gone is in the list only, so it is not added to the names.
TEST(ControlClassNames, NamesTheListHoldsComeFirstInItsOrder)
{
    ControlClassList list;
    list.Add(Row("C", "LC", "LControl"));
    list.Add(Row("Gone", "LGone", "LControl"));
    list.Add(Row("A", "LA", "LControl"));
    WStringArray names;
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) {
        names.Add(WString(name));
    }
    SkinUtils::OrderClassNamesLikeList(list, names);
    std::vector<std::string> order;
    for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
        order.push_back(Testing::Narrow(*names.ItemAt(i)));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "B", "D"}));
}

TEST(ControlClassNames, CppClassNamesAndStringLiterals)
{
    for (const char* good : {"LPanel", "ns::LPanel", "_L9", "a::b::C"}) {
        EXPECT_TRUE(SkinUtils::IsCppClassName(AString(good))) << good;
    }
    // Only identifiers joined by "::" pass, with none of the parts empty. A template such as
    // std::vector<int> is refused here, although the registration text writes a template class
    // when a row holds one.
    for (const char* bad : {"", "9L", "L Panel", "std::vector<int>", "ns::", "::L", "L.Panel", "L\"); system(\"x"}) {
        EXPECT_FALSE(SkinUtils::IsCppClassName(AString(bad))) << bad;
    }
    // Control bytes become octal escapes of exactly three digits. C++ reads at most three octal
    // digits, so the "1" after \001 stays a character of its own. The input literal is split for a
    // similar reason: a hex escape has no length limit and would swallow the "1".
    EXPECT_EQ(Bytes(SkinUtils::EscapeCStringLiteral(AString("a\"b\\c\n\x01"
                                                            "1"))),
              "a\\\"b\\\\c\\012\\0011");
}

TEST(ControlClassListText, HasTheFileLayoutWithoutAFinalLineBreak)
{
    ControlClassList rows;
    // The line breaks around the rows are written even when there are none, which leaves the blank
    // line between the brackets.
    EXPECT_EQ(Bytes(SkinUtils::MakeControlClassListText(rows)), "{\n \"version\": 1,\n \"classes\":\n [\n\n ]\n}");

    rows.Add(Row("MyApp.MainPanel", "LMyApp_MainPanel", "LPanel"));
    rows.Add(Row("Q\"uote", "LQ", "LControl"));
    EXPECT_EQ(Bytes(SkinUtils::MakeControlClassListText(rows)),
              "{\n \"version\": 1,\n \"classes\":\n [\n"
              "  {\n   \"Name\": \"MyApp.MainPanel\",\n   \"C++ Class\": \"LMyApp_MainPanel\",\n"
              "   \"C++ Base Class\": \"LPanel\"\n  },\n"
              "  {\n   \"Name\": \"Q\\\"uote\",\n   \"C++ Class\": \"LQ\",\n   \"C++ Base Class\": \"LControl\"\n  }"
              "\n ]\n}");
}

TEST(ControlClassListText, RegistrationSourceHasOneLineForEveryRowWithItsNameEscaped)
{
    ControlClassList rows;
    EXPECT_EQ(Bytes(SkinUtils::MakeControlClassRegistrationsText(rows)),
              "static void RegisterControlClasses(const ControlFactoryRCPtr & controlFactoryRCPtr)\n{\n}\n");

    rows.Add(Row("MyApp.MainPanel", "LMyApp_MainPanel", "LPanel"));
    // The class is written as it stands, so template arguments and, in the next row, a namespace
    // reach Create unchanged. Only the name is escaped as a string literal.
    rows.Add(Row("MyApp.IntList", "LTypedList<int, std::less<int>>", "LControl"));
    rows.Add(Row("MyApp.Nested", "app::ui::LNested", "LControl"));
    rows.Add(Row("Odd\"Name\\", "LOdd", "LControl"));
    // The line break in the class becomes a space. Left in, it would put #define at the start of a
    // line, where the preprocessor acts on it.
    rows.Add(Row("Broken", "LBroken\n#define x", "LControl"));
    EXPECT_EQ(Bytes(SkinUtils::MakeControlClassRegistrationsText(rows)),
              "static void RegisterControlClasses(const ControlFactoryRCPtr & controlFactoryRCPtr)\n{\n"
              "\tcontrolFactoryRCPtr->RegisterControlClass(_T(\"MyApp.MainPanel\"), "
              "LControl::Create<LMyApp_MainPanel>);\n"
              "\tcontrolFactoryRCPtr->RegisterControlClass(_T(\"MyApp.IntList\"), "
              "LControl::Create<LTypedList<int, std::less<int>>>);\n"
              "\tcontrolFactoryRCPtr->RegisterControlClass(_T(\"MyApp.Nested\"), LControl::Create<app::ui::LNested>);\n"
              "\tcontrolFactoryRCPtr->RegisterControlClass(_T(\"Odd\\\"Name\\\\\"), LControl::Create<LOdd>);\n"
              "\tcontrolFactoryRCPtr->RegisterControlClass(_T(\"Broken\"), LControl::Create<LBroken #define x>);\n"
              "}\n");
}

TEST_F(ControlClassListFiles, ExportKeepsStoredRowsFirstAndDropsClassesNoSkinUses)
{
    // The file has no "version" and one row has an unknown field "extra"; the reader accepts both.
    mFolder.Write("AppSkins/Application.classes",
                  R"({"classes":[{"Name":"Gone.Class","C++ Class":"LGone","C++ Base Class":"LControl"},)"
                  R"({"Name":"Zed.MainPanel","C++ Class":"LCustom","C++ Base Class":"LBase","extra":1}]})");
    // Nothing below uses this array by name. Constructing the descriptors registers them, and
    // holding them here keeps them registered, which is how the export learns which classes are in
    // use.
    const ConstRCPtr<LControlDescriptor> used[] = {
        new LControlDescriptor(u"Alpha.Dialog", u"a", WString(), WString()),
        new LControlDescriptor(u"Zed.MainPanel", u"z", WString(), WString()),
        new LControlDescriptor(u"Framework.Button", u"b", WString(), WString()),
    };

    ASSERT_EQ(SkinUtils::WriteControlClassList(), S_OK);
    ControlClassList rows;
    ASSERT_EQ(SkinUtils::ReadControlClassList(rows), S_OK);
    std::vector<std::vector<std::string>> found;
    for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
        const ControlClassInfo& row = *rows.GetAt(i);
        found.push_back({Bytes(row.Name), Bytes(row.CppClass), Bytes(row.CppBaseClass)});
    }
    const std::vector<std::vector<std::string>> expected = {
        {"Zed.MainPanel", "LCustom", "LBase"},
        {"Alpha.Dialog", "LAlpha_Dialog", "LDialog"},
    };
    // Other tests' descriptors may still be registered: only the order and
    // the rows of these classes are checked.
    std::vector<std::vector<std::string>> mine;
    for (const auto& row : found) {
        // With position 0, rfind can match only at the start, so this tests for the prefix.
        // Framework.Button is in use, yet the framework's own classes must stay out of the list.
        EXPECT_NE(row[0].rfind("Framework.", 0), 0u) << row[0];
        EXPECT_NE(row[0], "Gone.Class");
        if (row[0] == "Zed.MainPanel" || row[0] == "Alpha.Dialog") {
            mine.push_back(row);
        }
    }
    EXPECT_EQ(mine, expected);
    // Holds whatever other descriptors are registered, because a stored row that is still in use
    // comes before all newly found classes.
    EXPECT_EQ(found.front(), expected.front());
}

// The rows of the list whose names are among names, in the list's order
// (other tests' descriptors may still be registered).
std::vector<std::vector<std::string>> RowsNamed(const std::vector<std::string>& names)
{
    ControlClassList rows;
    // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(SkinUtils::ReadControlClassList(rows), S_OK);
    std::vector<std::vector<std::string>> found;
    for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
        const ControlClassInfo& row = *rows.GetAt(i);
        if (std::find(names.begin(), names.end(), Bytes(row.Name)) != names.end()) {
            found.push_back({Bytes(row.Name), Bytes(row.CppClass)});
        }
    }
    return found;
}

// Class names that give one identifier (letters outside ASCII, "." and "-")
// get C++ classes of their own, which later exports keep; a name set by
// hand is never taken, and rows given one class by hand keep it.
TEST_F(ControlClassListFiles, ClassesWhoseNamesGiveOneIdentifierGetCppClassesOfTheirOwn)
{
    // The literal is broken before "e" because "e" is a hex digit and would be read as part of
    // \x9F. The two letters before it take four bytes, hence the four underscores in LPkg_Gr____e.
    const char* const sizeName = "Pkg.Gr\xC3\xB6\xC3\x9F"
                                 "e"; // Größe
    const char* const greetName = "Pkg.Gr\xC3\xBC\xC3\x9F"
                                  "e"; // Grüße
    const std::vector<std::string> names = {sizeName, greetName, "A.B", "A-B", "Hand.One", "Hand.Two", "Pkg.Taken"};
    // Must live to the end of the test: each of the three exports below drops classes that no
    // registered descriptor uses.
    std::vector<ConstRCPtr<LControlDescriptor>> used;
    for (const std::string& name : names) {
        used.emplace_back(new LControlDescriptor(WString(name.c_str()), u"c", WString(), WString()));
    }

    ASSERT_EQ(SkinUtils::WriteControlClassList(), S_OK);
    // No list is stored yet, so the rows come sorted by name and the first to claim a C++ class
    // gets it without a suffix. "-" sorts before "." in ASCII, so A-B takes LA_B and A.B gets
    // LA_B_2.
    EXPECT_EQ(RowsNamed(names), (std::vector<std::vector<std::string>>{{"A-B", "LA_B"},
                                                                       {"A.B", "LA_B_2"},
                                                                       {"Hand.One", "LHand_One"},
                                                                       {"Hand.Two", "LHand_Two"},
                                                                       {sizeName, "LPkg_Gr____e"},
                                                                       {greetName, "LPkg_Gr____e_2"},
                                                                       {"Pkg.Taken", "LPkg_Taken"}}));
    // Each class registers its own C++ class.
    ASSERT_EQ(SkinUtils::WriteControlClassRegistrations(), S_OK);
    const std::string registrations = ReadTextFile(Registrations());
    // Searching for the raw name also checks that bytes outside ASCII are written as they are, not
    // as octal escapes.
    EXPECT_NE(registrations.find(std::string("(_T(\"") + sizeName + "\"), LControl::Create<LPkg_Gr____e>);"),
              std::string::npos)
        << registrations;
    EXPECT_NE(registrations.find(std::string("(_T(\"") + greetName + "\"), LControl::Create<LPkg_Gr____e_2>);"),
              std::string::npos)
        << registrations;

    // A list edited by hand, and one in which an earlier export gave two
    // classes one name: the hand's names stay, also where two rows share
    // one; a derived name another row holds is made anew.
    mFolder.Write("AppSkins/Application.classes",
                  std::string(R"({"classes":[)") +
                      R"({"Name":"Hand.One","C++ Class":"LShared","C++ Base Class":"LControl"},)" +
                      R"({"Name":"Hand.Two","C++ Class":"LShared","C++ Base Class":"LControl"},)" +
                      R"({"Name":"Pkg.Taken","C++ Class":"LPkg_Gr____e_2","C++ Base Class":"LControl"},)" +
                      R"({"Name":")" + sizeName + R"(","C++ Class":"LPkg_Gr____e","C++ Base Class":"LControl"},)" +
                      R"({"Name":")" + greetName + R"(","C++ Class":"LPkg_Gr____e","C++ Base Class":"LControl"}]})");
    // LPkg_Gr____e goes to the first row that holds it. The second row's copy is a derived name,
    // so it is made anew: _2 is already held by Pkg.Taken, which leaves _3. LShared cannot be
    // derived from either Hand name, so both rows keep it.
    ASSERT_EQ(SkinUtils::WriteControlClassList(), S_OK);
    const std::vector<std::vector<std::string>> edited = {
        {"Hand.One", "LShared"},    {"Hand.Two", "LShared"},       {"Pkg.Taken", "LPkg_Gr____e_2"},
        {sizeName, "LPkg_Gr____e"}, {greetName, "LPkg_Gr____e_3"}, {"A-B", "LA_B"},
        {"A.B", "LA_B_2"},
    };
    EXPECT_EQ(RowsNamed(names), edited);
    // The next export keeps every name.
    ASSERT_EQ(SkinUtils::WriteControlClassList(), S_OK);
    EXPECT_EQ(RowsNamed(names), edited);
}

// A class list that already holds the rows is left alone, its time too.
TEST_F(ControlClassListFiles, AClassListThatHoldsItsRowsIsNotWrittenAgain)
{
    const ConstRCPtr<LControlDescriptor> used(new LControlDescriptor(u"Kept.Panel", u"k", WString(), WString()));
    ASSERT_EQ(SkinUtils::WriteControlClassList(), S_OK);
    struct stat before{};
    ASSERT_EQ(::stat(ClassList().c_str(), &before), 0);
    // An unchanged list still returns S_OK, unlike the registration source, which returns 1 in
    // that case.
    ASSERT_EQ(SkinUtils::WriteControlClassList(), S_OK);
    struct stat after{};
    ASSERT_EQ(::stat(ClassList().c_str(), &after), 0);
    // The inode shows a file replaced by a new one, and the modification times below show one
    // rewritten in place. Both are needed to rule out any write.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the list was replaced";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(ControlClassListFiles, RegistrationSourceIsWrittenOnlyWhenItChanges)
{
    mFolder.Write("AppSkins/Application.classes",
                  R"({"classes":[{"Name":"App.Main","C++ Class":"LMain","C++ Base Class":"LPanel"}]})");
    EXPECT_EQ(SkinUtils::WriteControlClassRegistrations(), S_OK);
    const std::string first = ReadTextFile(Registrations());
    EXPECT_NE(first.find("_T(\"App.Main\"), LControl::Create<LMain>"), std::string::npos);
    // 1 means the text on disk already matches and nothing was written. It is neither S_OK nor a
    // failure.
    EXPECT_EQ(SkinUtils::WriteControlClassRegistrations(), 1);
    EXPECT_EQ(ReadTextFile(Registrations()), first);

    // Removing the last class rewrites the source with an empty body instead of deleting it, so
    // the function stays defined.
    mFolder.Write("AppSkins/Application.classes", R"({"classes":[]})");
    EXPECT_EQ(SkinUtils::WriteControlClassRegistrations(), S_OK);
    EXPECT_EQ(ReadTextFile(Registrations()),
              "static void RegisterControlClasses(const ControlFactoryRCPtr & controlFactoryRCPtr)\n{\n}\n");
}

TEST_F(ControlClassListFiles, UnreadableOrMalformedListsAreRefusedAndLeaveFilesAlone)
{
    ControlClassList rows;
    // No list has been written in this folder yet. A missing list is reported by a return code,
    // while a malformed one throws.
    EXPECT_EQ(SkinUtils::ReadControlClassList(rows), E_FAIL);
    EXPECT_EQ(SkinUtils::WriteControlClassRegistrations(), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(Registrations()));

    // Valid JSON, but the row lacks "C++ Base Class". The export reads the stored list before it
    // writes, so it throws too and the file keeps its bytes.
    const std::string malformed = R"({"classes":[{"Name":"A","C++ Class":"LA"}]})";
    mFolder.Write("AppSkins/Application.classes", malformed);
    EXPECT_ANY_THROW(SkinUtils::ReadControlClassList(rows));
    EXPECT_ANY_THROW(SkinUtils::WriteControlClassList());
    EXPECT_EQ(ReadTextFile(ClassList()), malformed);

    // A root that is not an object counts as a list without classes, not as an error.
    mFolder.Write("AppSkins/Application.classes", R"([1, 2])");
    EXPECT_EQ(SkinUtils::ReadControlClassList(rows), S_OK);
    EXPECT_EQ(rows.GetCount(), 0u);
}

// Uses TEST, not the fixture, so no SkinSourceFolderScope is active. WriteControlClassList fails
// here, though with a folder it succeeds even when no list is stored yet.
TEST(ControlClassListWithoutFolder, NothingIsReadOrWrittenWithoutASkinSourceFolder)
{
    ControlClassList rows;
    EXPECT_EQ(SkinUtils::ReadControlClassList(rows), E_FAIL);
    EXPECT_EQ(SkinUtils::WriteControlClassList(), E_FAIL);
    EXPECT_EQ(SkinUtils::WriteControlClassRegistrations(), E_FAIL);
}

} // namespace
} // namespace ZEK
