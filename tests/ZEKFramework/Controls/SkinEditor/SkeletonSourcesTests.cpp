#include "ZEKFramework/Controls/SkinEditor/SkeletonSources.h"

#include "Support/Narrow.h"
#include "Support/TextFile.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ZEK {
namespace {

using SkinUtils::ControlClassInfo;
using SkinUtils::ControlClassList;
using Testing::Bytes;
using Testing::ReadTextFile;

const std::filesystem::path kFixture = std::filesystem::path(ZEK_SKIN_EDITOR_FIXTURES) / "Skeleton";

AString Template(const char* name)
{
    return AString(ReadTextFile(kFixture / name).c_str());
}

class SkeletonSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        JsonSkinStorage::ControlDictionary controls;
        ASSERT_EQ(JsonSkinStorage::LoadApplicationFile(mApplication, controls, WString(kFixture.string().c_str()),
                                                       u"Application.dsc"),
                  S_OK);
        mMainPanel = *(*mApplication->GetAppSkins().GetAt(0))->GetControls().GetAt(0);
        mClasses.Add(ControlClassInfo{AString("MyApp.MainPanel"), AString("LMainPanel"), AString("LPanel")});
        mClasses.Add(ControlClassInfo{AString("MyApp.ButtonX"), AString("LButtonX"), AString("LControl")});
        mFramework.Add(WString(u"LPanel"));
        mFramework.Add(WString(u"LControl"));
    }

    void WriteTemplates() const
    {
        for (const char* name : {"HeaderTemplate.h", "SourceTemplate.cpp"}) {
            mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + name, ReadTextFile(kFixture / name));
        }
    }

    std::filesystem::path Skeleton(const char* name) const
    {
        return mFolder.Path() / "AppSkins" / "SkeletonSources" / name;
    }

    ConstRCPtr<LApplicationDescriptor> mApplication;
    ConstRCPtr<LControlDescriptor> mMainPanel;
    ControlClassList mClasses;
    WStringArray mFramework;
    Testing::SkinTestFolder mFolder;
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

std::string Registration(const std::string& cap)
{
    return "\t\tVERIFY_SUCCEEDED(mNotificationHandlerRCPtr->RegisterForNotification(&LMainPanel::On" + cap +
           "Notification, m" + cap + "RCPtr, NID_VALUE_CHANGE)); \n";
}

std::string Handler(const std::string& cap)
{
    return "NHRESULT LMainPanel::On" + cap +
           "Notification(const NotificationDistributorRCPtr & distributorRCPtr, const ConstNotificationRCPtr & "
           "notificationRCPtr)\n{\n\treturn NH_FORWARD_TO_BASE;\n}\n\n\n";
}

std::string HandlerDeclaration(const std::string& cap)
{
    return "\tNHRESULT On" + cap +
           "Notification(const NotificationDistributorRCPtr & distributorRCPtr, const ConstNotificationRCPtr & "
           "notificationRCPtr);\n";
}

TEST_F(SkeletonSources, SourceTemplateGetsTheClassAndOneLookUpRegistrationAndHandlerPerChild)
{
    const std::string caps[] = {"ButtonOk", "Label1", "_2nd_item", "Say__hi_"};
    std::string expected = "#include \"MainPanel.h\"\nvoid LMainPanel::Init()\n{\n";
    expected += kLookups;
    for (const std::string& cap : caps) {
        expected += Registration(cap);
    }
    expected += "}\n";
    for (const std::string& cap : caps) {
        expected += Handler(cap);
    }
    EXPECT_EQ(
        Bytes(SkinUtils::FillSourceTemplate(Template("SourceTemplate.cpp"), *mClasses.GetAt(0), *mMainPanel, mClasses)),
        expected);
}

TEST_F(SkeletonSources, HeaderTemplateDropsTheIncludeOfAFrameworkBaseOnlyOnABareLineFeed)
{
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

    EXPECT_EQ(Bytes(SkinUtils::FillHeaderTemplate(Template("HeaderTemplateCrlf.h"), *mClasses.GetAt(0), *mMainPanel,
                                                  mClasses, mFramework)),
              "#include \"Panel.h\"\r\nclass LMainPanel;\r\n");

    const ControlClassInfo ownBase{AString("MyApp.MainPanel"), AString("LMainPanel"), AString("LMyBase")};
    EXPECT_EQ(Bytes(SkinUtils::FillHeaderTemplate(Template("HeaderTemplateCrlf.h"), ownBase, *mMainPanel, mClasses,
                                                  mFramework)),
              "#include \"MyBase.h\"\r\nclass LMainPanel;\r\n");
    EXPECT_TRUE(SkinUtils::FillHeaderTemplate(AString(), ownBase, *mMainPanel, mClasses, mFramework).IsEmpty());
}

TEST_F(SkeletonSources, IncludeListNamesEachQualifyingClassOnce)
{
    ControlClassList classes;
    for (const auto& [name, cpp, base] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"A.Main", "LMain", "LPanel"},
             {"A.Template", "LList<int>", "LPanel"},
             {"A.Qualified", "ns::LThing", "LPanel"},
             {"A.NoL", "Main2", "LPanel"},
             {"A.Framework", "LPanel", "LControl"},
             {"A.Again", "LMain", "LPanel"},
             {"A.Unused", "LUnused", "LControl"},
             {"A.Bad", "LBad\"x", "LControl"},
         }) {
        classes.Add(ControlClassInfo{AString(name), AString(cpp), AString(base)});
    }
    const std::string text = Bytes(SkinUtils::MakeAppControlsHeaderText(classes, mFramework));
    EXPECT_EQ(text.substr(0, 81), "// =============================================================================\n");
    const std::string body = "#ifndef __APPCONTROLS_H__\n#define __APPCONTROLS_H__\n\n#include \"Main.h\"\n"
                             "#include \"Unused.h\"\n\n#endif // __APPCONTROLS_H__\n";
    ASSERT_GE(text.size(), body.size());
    EXPECT_EQ(text.substr(text.size() - body.size()), body);
}

TEST_F(SkeletonSources, ExportWritesSkeletonsOfUsedClassesAndAsksBeforeReplacingEditedOnes)
{
    WriteTemplates();
    mFolder.Write("GeneratedCode/.keep", "");
    int asked = 0;
    bool allow = false;
    const SkinUtils::OverwriteQuestion question = [&](const WString&) {
        ++asked;
        return allow;
    };

    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, question), S_OK);
    const std::string source = ReadTextFile(Skeleton("MainPanel.cpp"));
    EXPECT_NE(source.find("void LMainPanel::Init()"), std::string::npos);
    EXPECT_NE(ReadTextFile(Skeleton("MainPanel.h")).find("class LMainPanel : public LPanel"), std::string::npos);
    // ButtonX is used as a child: it gets a skeleton without children.
    EXPECT_EQ(ReadTextFile(Skeleton("ButtonX.cpp")), "#include \"ButtonX.h\"\nvoid LButtonX::Init()\n{\n}\n");
    const std::string includes = ReadTextFile(mFolder.Path() / "GeneratedCode" / "AppControls_pch.h");
    EXPECT_NE(includes.find("#include \"MainPanel.h\"\n#include \"ButtonX.h\"\n"), std::string::npos);

    // An unchanged export asks nothing; an edited skeleton is kept unless allowed.
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, question), S_OK);
    EXPECT_EQ(asked, 0);
    mFolder.Write("AppSkins/SkeletonSources/MainPanel.cpp", "// filled in by hand\n");
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, question), S_OK);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadTextFile(Skeleton("MainPanel.cpp")), "// filled in by hand\n");
    allow = true;
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, question), S_OK);
    EXPECT_EQ(ReadTextFile(Skeleton("MainPanel.cpp")), source);
}

TEST_F(SkeletonSources, MissingTemplatesWriteNoSkeleton)
{
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(mClasses, mApplication.Get(), mFramework, {}), S_OK);
    EXPECT_TRUE(std::filesystem::is_directory(mFolder.Path() / "AppSkins" / "SkeletonSources"));
    EXPECT_FALSE(std::filesystem::exists(Skeleton("MainPanel.cpp")));
    EXPECT_FALSE(std::filesystem::exists(Skeleton("MainPanel.h")));
}

// The generated sources compile against a header of the few framework names
// they use (run with the compiler that built this test).
TEST_F(SkeletonSources, GeneratedSourcesCompile)
{
    const std::filesystem::path compile = kFixture / "Compile";
    for (const char* name : {"HeaderTemplate.h", "SourceTemplate.cpp"}) {
        mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + name, ReadTextFile(compile / name));
    }
    mFolder.Write("AppSkins/Application.classes",
                  R"({"classes":[{"Name":"MyApp.MainPanel","C++ Class":"LMainPanel","C++ Base Class":"LPanel"},)"
                  R"({"Name":"MyApp.ButtonX","C++ Class":"LButtonX","C++ Base Class":"LControl"},)"
                  R"({"Name":"Odd\"Name","C++ Class":"LOdd","C++ Base Class":"LControl"}]})");
    ControlClassList classes;
    ASSERT_EQ(SkinUtils::ReadControlClassList(classes), S_OK);
    ASSERT_EQ(SkinUtils::WriteControlClassRegistrations(), S_OK);
    mFolder.Write("AppSkins/SkeletonSources/Odd.h", "class LOdd : public LControl {};\n");
    ASSERT_EQ(SkinUtils::GenerateSkeletonSources(classes, mApplication.Get(), mFramework, {}), S_OK);

    const std::filesystem::path skeletons = mFolder.Path() / "AppSkins" / "SkeletonSources";
    const std::string includes = " -I'" + compile.string() + "' -I'" + skeletons.string() + "' -I'" +
                                 (mFolder.Path() / "GeneratedCode").string() + "'";
    for (const std::filesystem::path& source :
         {skeletons / "MainPanel.cpp", skeletons / "ButtonX.cpp", compile / "Registrations.cpp"}) {
        ASSERT_TRUE(std::filesystem::exists(source)) << source;
        const std::string command =
            std::string(ZEK_TEST_CXX_COMPILER) + " -std=c++20 -fsyntax-only" + includes + " '" + source.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << ReadTextFile(source);
    }
}

TEST(SkeletonText, ReplaceAllNeverSearchesAReplacementAgain)
{
    EXPECT_EQ(Bytes(SkinUtils::ReplaceAll(AString("a$X$b$X$"), AString("$X$"), AString("$X$$X$"))), "a$X$$X$b$X$$X$");
    EXPECT_EQ(Bytes(SkinUtils::ReplaceAll(AString("abc"), AString(""), AString("z"))), "abc");
}

} // namespace
} // namespace ZEK
