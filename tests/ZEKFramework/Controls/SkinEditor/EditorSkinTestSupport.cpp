#include "EditorSkinTestSupport.h"

#include "Platform/Window/HeadlessBackend.h"
#include "Support/ScopedVariable.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ZEK::Testing {

namespace {

// One step of a child path: the child named by the text up to the next "/".
RCPtr<LControl> FindChildPath(const LControl& control, const std::u16string& path)
{
    RCPtr<LControl> current(const_cast<LControl*>(&control));
    std::size_t begin = 0;
    while (current) {
        const std::size_t end = path.find(u'/', begin);
        const std::u16string name = path.substr(begin, end == std::u16string::npos ? end : end - begin);
        current = current->GetChild(WString(name.c_str()));
        if (end == std::u16string::npos) {
            break;
        }
        begin = end + 1;
    }
    return current;
}

std::string NarrowName(const char16_t* text)
{
    return AString(WString(text)).GetString();
}

} // namespace

WString EditorSkinFolder()
{
    return WString(ZEK_EDITOR_SKIN_FOLDER);
}

const nlohmann::json& EditorSkinJson()
{
    static const nlohmann::json document = [] {
        std::ifstream file(std::string(ZEK_EDITOR_SKIN_FOLDER) + "/Framework.Skinning.appskin");
        return file ? nlohmann::json::parse(file, nullptr, false) : nlohmann::json();
    }();
    return document;
}

WString EditorHostFolder()
{
    return WString(ZEK_SKIN_EDITOR_FIXTURES "/EditorHost");
}

std::unique_ptr<Platform::Window::Backend> EditorTestApp::CreateWindowBackend()
{
    if (!mHeadless) {
        return LApplicationBase<EditorTestApp>::CreateWindowBackend();
    }
    auto backend = std::make_unique<Platform::Window::HeadlessBackend>();
    backend->displays = {{0, 0, 1280, 1024}};
    return backend;
}

::testing::AssertionResult HasChildren(const LControl& control, std::initializer_list<ExpectedChild> expected)
{
    std::string faults;
    for (const ExpectedChild& entry : expected) {
        const RCPtr<LControl> child = FindChildPath(control, entry.name);
        if (!child) {
            faults += "\n  " + NarrowName(entry.name) + ": missing";
        } else if (!entry.hasType(*child)) {
            const LControl& found = *child;
            faults += "\n  " + NarrowName(entry.name) + ": not a " + entry.typeName + " but a " + typeid(found).name();
        }
    }
    if (!faults.empty()) {
        return ::testing::AssertionFailure() << AString(control.GetName()).GetString() << faults;
    }
    return ::testing::AssertionSuccess();
}

ConstRCPtr<LControlDescriptor> MakeHostDescriptor(const std::vector<HostSub>& subs)
{
    const RCPtr<LControlDescriptor> host(ConstCastRCPtr(LControlDescriptor::Create(
        WString(u"Test.Host"), WString(u"host"), WString(u"Test.Window"), WString(u"Main"))));
    host->SetSkin(LSkinDescriptor::Create(WString(u"HostSkin"), WString(u"Test.Host")));
    for (const HostSub& sub : subs) {
        const RCPtr<LControlDescriptor> child(ConstCastRCPtr(LControlDescriptor::Create(
            WString(sub.cls), WString(sub.name), WString(u"Test.Host"), WString(u"HostSkin"))));
        const RCPtr<LLayoutDescriptor> layout(ConstCastRCPtr(LLayoutDescriptor::Create()));
        layout->layoutOrder = sub.layoutOrder;
        layout->tabStop = sub.tabStop;
        layout->zOrder = sub.zOrder;
        child->SetLayoutDescriptor(layout);
        host->InsertSubControl(child);
    }
    return host;
}

EditorSkinTest::EditorSkinTest() = default;
EditorSkinTest::~EditorSkinTest() = default;

void EditorSkinTest::SetUp()
{
    StartApplication(ApplicationFolder());
}

void EditorSkinTest::StartApplication(const WString& folder)
{
    // The application keeps its settings below the configuration folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "editor-skin-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mConfigFolder = pattern;
    mConfigVariable = std::make_unique<ScopedVariable>("XDG_CONFIG_HOME", mConfigFolder);

    InstallSkinEditorLibrary();
    RCPtr<LControlFactory> factory(new LControlFactory(WString(u"EditorSkinTests")));
    ASSERT_GE(factory->LoadApplication(folder, LStringTable::kEnglish), 0) << AString(folder).GetString();
    ASSERT_GE(AddSkinEditorSkin(*factory, EditorSkinFolder()), 0) << "the generated editor skin did not load";
    app = new EditorTestApp(factory, IsHeadless());
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    ASSERT_EQ(app->CreateMainWindow(kRendererGdiplus), S_OK);
    ASSERT_TRUE(GetFrameworkSkinningAppSkin());
}

void EditorSkinTest::TearDown()
{
    LDialog::SetModalAnswer(nullptr);
    if (app) {
        app->SetMessageBoxAnswer(nullptr);
    }
    LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
    app = nullptr;
    mConfigVariable.reset();
    if (!mConfigFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mConfigFolder, ignored);
    }
}

RCPtr<LControl> EditorSkinTest::CreateEditorWindow(const WString& descriptorName) const
{
    const ConstRCPtr<LRootWindow> root =
        app->CreateRootWindow(descriptorName, GetFrameworkSkinningAppSkin(), false, true, false, false);
    return root ? RCPtr<LControl>(ConstCastRCPtr(root->GetRootControl())) : RCPtr<LControl>();
}

RCPtr<LControl> EditorSkinTest::CreateEditorPanel(const WString& className, std::int32_t width, std::int32_t height,
                                                  const WString& skinName) const
{
    const ConstRCPtr<LControlDescriptor> host =
        MakeSkinEditorPanelHost(EditorSkinFolder(), className, skinName, width, height);
    const ConstRCPtr<LRootWindow> root = host ? app->CreateRootWindow(host, false, true, false, false) : nullptr;
    if (!root || !root->GetRootControl()) {
        return RCPtr<LControl>();
    }
    return ConstCastRCPtr(root->GetRootControl())->GetChild(WString(u"panel"));
}

} // namespace ZEK::Testing
