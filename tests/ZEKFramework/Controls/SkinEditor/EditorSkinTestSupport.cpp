/*
 * Starts an application on a host skin, adds the editor skin to it and builds the editor's dialogs
 * and panels in windows for tests to examine. StartApplication redirects the configuration folder
 * before it creates the application, and TearDown undoes this in reverse. The parsed editor skin
 * is shared between tests through a cache, which compares it with a snapshot after each test and
 * drops it when it was changed in place. EditPanelTest wraps the same start and end in a temporary
 * skin folder of its own. The free functions look up children, read commands out of the README and
 * answer modal dialogs.
 */
#include "EditorSkinTestSupport.h"

#include "Platform/Graphics/PngEncoder.h"
#include "Platform/Window/HeadlessBackend.h"
#include "Support/ScopedVariable.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace ZEK {

// GoogleTest finds this through argument-dependent lookup, which is why it stands in namespace ZEK
// and not in ZEK::Testing. A failed comparison then shows the part's name and text, or "(none)"
// for null.
void PrintTo(const ConstRCPtr<LVisualPartDescriptor>& part, std::ostream* out)
{
    *out << (part ? AString(part->GetName() + WString(u" ") + part->ToString()).GetString() : "(none)");
}

void PrintTo(const ConstRCPtr<LNonClientList>& list, std::ostream* out)
{
    *out << (list ? AString(list->GetName() + WString(u" ") + list->ToString()).GetString() : "(none)");
}

} // namespace ZEK

namespace ZEK::Testing {

namespace {

// A new folder below the temporary one, named from pattern ("name-XXXXXX");
// empty when none could be made.
std::string MakeTemporaryFolder(const char* pattern)
{
    // mkdtemp writes the final name over the X's in this very buffer, so path is the created
    // folder once the call succeeds. The pattern has to end in six X's.
    std::string path = (std::filesystem::temp_directory_path() / pattern).string();
    return ::mkdtemp(path.data()) ? path : std::string();
}

// One step of a child path: the child named by the text up to the next "/".
RCPtr<LControl> FindChildPath(const LControl& control, const std::u16string& path)
{
    // The walk starts at the control itself, so "a/b" first finds "a" in control and then "b" in
    // "a". A step that finds nothing leaves current null, which ends the loop and becomes the
    // result.
    RCPtr<LControl> current(const_cast<LControl*>(&control));
    std::size_t begin = 0;
    while (current) {
        const std::size_t end = path.find(u'/', begin);
        // Without a further "/" the length is npos, which takes the rest of the text as the last
        // name.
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

namespace {

// What a test may change in place of a control descriptor of the editor
// skin: the objects it holds, its skin's looks and sub-controls, and its
// layout (a copy to compare the fields).
struct DescriptorState {
    const LControlDescriptor* descriptor = nullptr;
    // Addresses, compared for identity and not owning what they point to. Putting another object
    // in place of a held one changes the entry; null is recorded too, so a font set where none was
    // is noticed.
    std::vector<const void*> held;
    ConstRCPtr<LLayoutDescriptor> layout;

    bool operator==(const DescriptorState& other) const
    {
        // Two layouts are compared by their fields. When either is null the pointers are compared,
        // which makes the states equal only if both are null.
        return descriptor == other.descriptor && held == other.held &&
               (layout && other.layout ? layout->IsEqual(*other.layout) : layout == other.layout);
    }
};

void CollectStates(const ConstRCPtr<LControlDescriptor>& descriptor, std::set<const LControlDescriptor*>& seen,
                   std::vector<DescriptorState>& states)
{
    // A descriptor reached a second time is skipped, so one that is shared is recorded once and a
    // cycle cannot recurse without end.
    if (!descriptor || !seen.insert(descriptor.Get()).second) {
        return;
    }
    DescriptorState state;
    state.descriptor = descriptor.Get();
    const ConstRCPtr<LSkinDescriptor>& skin = descriptor->GetSkin();
    state.held = {descriptor->GetIdentifier().Get(),   skin.Get(),
                  descriptor->GetLayout().Get(),       descriptor->GetStringTable().Get(),
                  descriptor->GetCreateParams().Get(), descriptor->GetFont().Get()};
    if (skin) {
        state.held.push_back(skin->GetIdentifier().Get());
        if (const ConstRCPtr<LSkinDescriptor::LookListType>& looks = skin->GetLookList()) {
            state.held.push_back(looks.Get());
            // The entries are recorded beside the list's own address, because replacing or
            // reordering looks inside the same list leaves that address as it was.
            for (std::uint32_t i = 0; i < looks->GetCount(); ++i) {
                state.held.push_back(looks->GetAt(i)->Get());
            }
        }
    }
    if (descriptor->GetLayout()) {
        // A copy is needed: a pointer to the live layout would later be compared with itself and
        // hide a field changed in place.
        state.layout = descriptor->GetLayout()->Clone();
    }
    const ConstRCPtr<LControlDescriptor::SubControlList> subs = descriptor->GetSubControls();
    state.held.push_back(subs.Get());
    for (std::uint32_t i = 0; subs && i < subs->GetCount(); ++i) {
        state.held.push_back(subs->GetAt(i)->Get());
    }
    // Each descriptor is recorded before its sub-controls, in list order. Two walks over an
    // unchanged skin thus give the same sequence, which lets the vectors be compared entry by
    // entry.
    states.push_back(std::move(state));
    for (std::uint32_t i = 0; subs && i < subs->GetCount(); ++i) {
        CollectStates(*subs->GetAt(i), seen, states);
    }
}

std::vector<DescriptorState> EditorSkinState(const LAppSkin& skin)
{
    // One set serves all top-level controls, so a descriptor used by several of them appears once
    // in the result.
    std::set<const LControlDescriptor*> seen;
    std::vector<DescriptorState> states;
    const LAppSkin::ControlList& controls = skin.GetControls();
    for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
        CollectStates(*controls.GetAt(i), seen, states);
    }
    return states;
}

// The editor skin read once and shared by the applications of the tests
// until one of them changes it in place (an edit that reaches every user of
// a skin, a look or an order written into the model): then it is read anew.
class SharedEditorSkinCache {
public:
    ConstRCPtr<LAppSkin> Get()
    {
        // As long as there is no skin, each call tries the file again. The snapshot is taken right
        // after reading, before a caller gets the skin and could change it.
        if (!mSkin) {
            JsonSkinStorage::LoadAppSkinFile(mSkin, EditorSkinFolder(), GetSkinEditorSkinFileName());
            if (mSkin) {
                mState = EditorSkinState(*mSkin);
            }
        }
        return mSkin;
    }
    // Whether the skin holds what it held when it was read.
    bool IsAsRead() const { return mSkin && EditorSkinState(*mSkin) == mState; }
    void DropIfChanged()
    {
        // Only the cache lets go here; whoever still holds the old skin keeps it. The next Get
        // reads the file and takes a new snapshot.
        if (mSkin && !IsAsRead()) {
            mSkin = nullptr;
            mState.clear();
        }
    }

private:
    ConstRCPtr<LAppSkin> mSkin;
    std::vector<DescriptorState> mState;
};

SharedEditorSkinCache& EditorSkinCache()
{
    // Never destroyed: the model's registries outlive every test.
    static auto* const cache = new SharedEditorSkinCache();
    return *cache;
}

} // namespace

// Also false while the cache holds no skin, such as before the first load or after a changed one
// was dropped.
bool EditorSkinIsAsRead()
{
    return EditorSkinCache().IsAsRead();
}

const nlohmann::json& EditorSkinJson()
{
    // Read and parsed once, at the first call. A file that cannot be opened gives a null document,
    // and text that is not valid JSON gives a discarded one, as exceptions are turned off for the
    // parser.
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

namespace {

std::filesystem::path SourceTree()
{
    // Climbs five levels from the fixtures folder: /src/a/b/c/d/e leads to /src. The path is
    // shortened as text, without asking the file system, so symbolic links are not resolved.
    return (std::filesystem::path(ZEK_SKIN_EDITOR_FIXTURES) / ".." / ".." / ".." / ".." / "..").lexically_normal();
}

} // namespace

// Collects the lines of one "```sh" block after another and returns the first whose opening line
// mentions ~/skins/AppSkins. The result is empty when no such block is closed or the README cannot
// be read.
std::vector<std::string> ReadmeSkinSourceTreeBlock()
{
    std::ifstream readme(SourceTree() / "README.md");
    std::vector<std::string> block;
    bool inBlock = false;
    for (std::string line; std::getline(readme, line);) {
        if (!inBlock) {
            // Both fences have to match the whole line. Clearing on each line outside a block
            // makes the next block start empty.
            inBlock = line == "```sh";
            block.clear();
        } else if (line != "```") {
            block.push_back(line);
        } else if (!block.empty() && block.front().find("~/skins/AppSkins") != std::string::npos) {
            return block;
        } else {
            inBlock = false;
        }
    }
    return {};
}

std::string ReadmeText()
{
    std::ifstream readme(SourceTree() / "README.md");
    std::string text;
    for (std::string line; std::getline(readme, line);) {
        // Lines are joined by a space, so a phrase wrapped over two lines can be found as one
        // text. An empty line between two others leaves two spaces there.
        text += (text.empty() ? "" : " ") + line;
    }
    return text;
}

std::vector<std::string> ReadmeSkinSourceTreeCommands(const std::string& folder)
{
    const auto replaced = [](std::string line, const std::string& from, const std::string& to) {
        // The search goes on behind the inserted text, so a replacement that contains the searched
        // text is not replaced again and the loop ends.
        for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size())) {
            line.replace(at, from.size(), to);
        }
        return line;
    };
    std::vector<std::string> commands;
    for (const std::string& line : ReadmeSkinSourceTreeBlock()) {
        // The commands that build the tree, not the editor's start.
        if (line.starts_with("mkdir ") || line.starts_with("cp ")) {
            // With the folder /tmp/x, "mkdir -p ~/skins/AppSkins" becomes "mkdir -p
            // '/tmp/x'/AppSkins". The quotes keep a path with spaces one word for the shell.
            commands.push_back(replaced(replaced(line, "~/skins", "'" + folder + "'"), "Panel/Skin",
                                        "'" + (SourceTree() / "Panel" / "Skin").string() + "'"));
        }
    }
    return commands;
}

std::unique_ptr<Platform::Window::Backend> EditorTestApp::CreateWindowBackend()
{
    if (!mHeadless) {
        return LApplicationBase<EditorTestApp>::CreateWindowBackend();
    }
    auto backend = std::make_unique<Platform::Window::HeadlessBackend>();
    // A single display of fixed size, so that what depends on the screen does not vary with the
    // machine running the tests.
    backend->displays = {{0, 0, 1280, 1024}};
    return backend;
}

::testing::AssertionResult HasChildren(const LControl& control, std::initializer_list<ExpectedChild> expected)
{
    // Faults are gathered over all entries, so one failure message names every missing or wrong
    // child at once.
    std::string faults;
    for (const ExpectedChild& entry : expected) {
        const RCPtr<LControl> child = FindChildPath(control, entry.name);
        if (!child) {
            faults += "\n  " + NarrowName(entry.name) + ": missing";
        } else if (!entry.hasType(*child)) {
            // typeid applied to the object gives its runtime class, not LControl.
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
    // The children are handed over in the order of subs, whatever their layoutOrder, and each has
    // a layout of its own.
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

// Each ASSERT leaves only this function. When it runs from SetUp, GoogleTest then skips the test
// body but still calls TearDown, which is why TearDown copes with a missing application and an
// empty folder name.
void EditorSkinTest::StartApplication(const WString& folder)
{
    // The application keeps its settings below the configuration folder.
    mConfigFolder = MakeTemporaryFolder("editor-skin-XXXXXX");
    ASSERT_FALSE(mConfigFolder.empty());
    mConfigVariable = std::make_unique<ScopedVariable>("XDG_CONFIG_HOME", mConfigFolder);

    InstallSkinEditorLibrary();
    RCPtr<LControlFactory> factory(new LControlFactory(WString(u"EditorSkinTests")));
    // The host application is loaded first and the shared editor skin is then added to the same
    // factory. Both calls count as failed only when negative.
    ASSERT_GE(factory->LoadApplication(folder, Language()), 0) << AString(folder).GetString();
    ASSERT_GE(AddSkinEditorSkin(*factory, EditorSkinCache().Get()), 0) << "the generated editor skin did not load";
    app = new EditorTestApp(factory, IsHeadless());
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    ASSERT_EQ(app->CreateMainWindow(RendererType()), S_OK);
    // CreateEditorWindow passes this skin on for each window it makes, so a start without it ends
    // here.
    ASSERT_TRUE(GetFrameworkSkinningAppSkin());
}

void EditorSkinTest::TearDown()
{
    // The answer belongs to LDialog and not to the fixture, so one left behind would answer the
    // dialogs of a later test.
    LDialog::SetModalAnswer(nullptr);
    if (app) {
        app->SetMessageBoxAnswer(nullptr);
    }
    // Notifications still waiting are dropped before the application goes, so they are not
    // delivered in the next test.
    LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
    app = nullptr;
    // Compared only after the fixture has let go of the application, so a change made while it
    // shuts down is noticed as well.
    EditorSkinCache().DropIfChanged();
    mConfigVariable.reset();
    if (!mConfigFolder.empty()) {
        // With an error code, remove_all reports a folder it cannot delete instead of throwing out
        // of the teardown.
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
    return CreatePanelWindow(MakeSkinEditorPanelHost(EditorSkinFolder(), className, skinName, width, height));
}

ConstRCPtr<LControlDescriptor> EditorSkinTest::MakeEditorPanelHost(const WString& className, std::int32_t width,
                                                                   std::int32_t height, const WString& hostName) const
{
    const ConstRCPtr<LControlDescriptor> host =
        MakeSkinEditorPanelHost(EditorSkinFolder(), className, WString(u"Std"), width, height);
    // A host that already has the wanted name is left alone. If renaming fails the result is null,
    // so a caller never gets a host under another name.
    if (host && hostName != host->GetName() && ConstCastRawPointer(host)->SetName(hostName) != S_OK) {
        return nullptr;
    }
    return host;
}

RCPtr<LControl> EditorSkinTest::CreateEditorPanelFrom(const nlohmann::json& document, const WString& className,
                                                      std::int32_t width, std::int32_t height) const
{
    // Works like CreateEditorPanel but hands over the caller's document, so a test can build a
    // panel from an edited copy of the skin.
    return CreatePanelWindow(
        MakeSkinEditorPanelHost(document, EditorSkinFolder(), className, WString(u"Std"), width, height));
}

RCPtr<LControl> EditorSkinTest::CreatePanelWindow(const ConstRCPtr<LControlDescriptor>& host) const
{
    // A null host, a window that was not made and a window without a root control all end in null.
    // Otherwise the result is the host's child "panel", not the host.
    const ConstRCPtr<LRootWindow> root = host ? app->CreateRootWindow(host, false, true, false, false) : nullptr;
    if (!root || !root->GetRootControl()) {
        return RCPtr<LControl>();
    }
    return ConstCastRCPtr(root->GetRootControl())->GetChild(WString(u"panel"));
}

void EditorSkinTest::Settle(const LControl& control) const
{
    const ConstRCPtr<LRootWindow> root = control.GetRootWindow();
    if (!root) {
        return;
    }
    // A clock that has not been set starts at 100000, and one already set goes on from its value.
    // The ten steps below take 100000 to 110000, with an idle pass after each so that timed
    // changes can advance.
    if (!app->now) {
        app->now = 100000;
    }
    for (int i = 0; i < 10; ++i) {
        *app->now += 1000;
        ConstCastRawPointer(root)->ProcessIdle(true);
    }
}

std::int32_t RunModally(LDialog& dialog, const std::function<std::int32_t(LDialog&)>& answer)
{
    // The answer has to be in place before DoModal asks for it. It is cleared afterwards, so an
    // answer installed before this call is gone too.
    LDialog::SetModalAnswer(answer);
    const std::int32_t result = dialog.DoModal();
    LDialog::SetModalAnswer(nullptr);
    return result;
}

::testing::AssertionResult PanelChangeCounter::Watch(const RCPtr<LControl>& panel)
{
    // Ends an earlier watch first, so the counter does not stay registered with the previous
    // panel. The new counter keeps earlier notifications out of the count.
    Stop();
    mPanel = panel;
    mCounter = new NotificationCounter();
    if (!mPanel || mPanel->RegisterClient(mCounter.Get(), u"NID_VALUE_CHANGE", 0) != S_OK) {
        return ::testing::AssertionFailure() << "no panel to watch";
    }
    return ::testing::AssertionSuccess();
}

void PanelChangeCounter::Stop()
{
    // Without a panel there is nothing to unregister, so calling this twice does no harm. The
    // counter is kept and can still be read after the watch ends.
    if (mPanel) {
        mPanel->UnregisterClient(mCounter.Get(), u"NID_VALUE_CHANGE");
    }
    mPanel = nullptr;
}

// The folder, its image and its application description are written before the base class starts
// the application. If a step fails, the base SetUp does not run, and the teardown finds no
// application.
void EditPanelTest::SetUp()
{
    mSkinFolder = MakeTemporaryFolder("edit-panel-XXXXXX");
    ASSERT_FALSE(mSkinFolder.empty());
    std::filesystem::create_directories(mSkinFolder / "Images");
    // Four bytes a pixel, all 0xFF: an opaque white image. The same factor gives the row length
    // passed to WritePng.
    const std::vector<std::uint8_t> pixels(kImageWidth * kImageHeight * 4, 0xFF);
    ASSERT_EQ(Platform::Gdi::WritePng(pixels.data(), kImageWidth * 4, kImageWidth, kImageHeight,
                                      (mSkinFolder / "Images" / kImageName).string()),
              Platform::Gdi::Status::Ok);
    std::filesystem::copy_file(std::filesystem::path(AString(EditorHostFolder()).GetString()) / "Application.dsc",
                               mSkinFolder / "Application.dsc");
    // This setting outlives the fixture, so TearDown sets it back.
    SkinUtils::SetSkinSourceFolderForTesting(WString(mSkinFolder.string().c_str()));
    changes = new NotificationCounter();
    EditorSkinTest::SetUp();
}

void EditPanelTest::TearDown()
{
    // The counter is unregistered and the panel released while the application still exists. The
    // skin folder is deleted last, after the base teardown has ended the application.
    if (mWatched) {
        mWatched->UnregisterClient(ConstRCPtr<LNotificationReceiver>(changes.Get()), u"NID_VALUE_CHANGE");
    }
    mWatched = nullptr;
    EditorSkinTest::TearDown();
    SkinUtils::SetSkinSourceFolderForTesting(WString());
    if (!mSkinFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mSkinFolder, ignored);
    }
}

ConstRCPtr<LColorizer> EditPanelTest::Solid(float r, float g, float b, float a)
{
    // A solid colorizer varies only in its first color; the second color and the remaining numbers
    // are passed as zero.
    return LColorizer::GetGenerated(ColorT<float>(r, g, b, a), LColorizer::kSolid, ColorT<float>(0, 0, 0, 0), 0, 0, 0,
                                    0);
}

ConstRCPtr<LVisualPartDescriptor> EditPanelTest::Fill(const ConstRCPtr<LColorizer>& colorizer, std::int32_t width,
                                                      std::int32_t height, std::int32_t resize, float alpha)
{
    return LVisualPartDescriptor::GetGeneratedForFill(colorizer, width, height, resize, alpha, LImageLocation());
}

ConstRCPtr<LVisualPartDescriptor> EditPanelTest::ImagePart(std::int32_t x, std::int32_t y, std::int32_t width,
                                                           std::int32_t height, std::int32_t resize, float alpha)
{
    // The numbers select a rectangle of the test image, and the image's path comes from SkinUtils
    // rather than from joining it to the skin folder here.
    const LImageLocation location{SkinUtils::ResolveImagePath(WString(kImageName)), x, y, width, height};
    return LVisualPartDescriptor::GetGeneratedForImage(location, resize, nullptr, alpha, LImageLocation());
}

void EditPanelTest::RenameThroughTheMenu(LControl& panel, LControl& nameBox, const char16_t* newName)
{
    // Installed before the notification is sent, since handling it is what opens the dialog. The
    // lambda keeps just the pointer, so newName has to stay valid until this method returns. It
    // uses EXPECT because ASSERT cannot be used in a function that returns a value.
    LDialog::SetModalAnswer([newName](LDialog& dialog) {
        const RCPtr<LControl> box = dialog.GetChild(WString(u"textBoxNewSkinName"));
        EXPECT_TRUE(box);
        if (box) {
            box->SetText(WString(newName));
        }
        return LDialog::kResultOK;
    });
    const RCPtr<LMenuDescriptor> menu = nameBox.GetContextMenu();
    ASSERT_TRUE(menu);
    // The notification below refers to item 0, so the menu has to hold the rename command and
    // nothing else.
    ASSERT_EQ(menu->GetItemCount(), 1u);
    // Sent straight to the panel, as if the item had been chosen, without opening a popup.
    panel.ReceiveNotification(nullptr,
                              LNotification::Create(u"NID_RENAME_COMPONENT", LMenuActivationParam::Create(menu, 0)));
    // An ASSERT that fails above returns before this line; the answer is then cleared by
    // EditorSkinTest::TearDown.
    LDialog::SetModalAnswer(nullptr);
}

RCPtr<LControl> FindDescendant(const LControl& control, const WString& name)
{
    // Searches depth first and does not test control itself. If the first child holds an "x"
    // inside it and the second child is named "x", the inner one is returned, because a child's
    // whole subtree comes before its next sibling.
    for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
        const RCPtr<LControl> child = ConstCastRCPtr(control.GetChildAt(i));
        if (!child) {
            continue;
        }
        if (child->GetName() == name) {
            return child;
        }
        if (RCPtr<LControl> found = FindDescendant(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace ZEK::Testing
