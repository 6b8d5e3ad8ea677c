// A small skin end to end, headless: the control factory builds a window's
// tree from the description in fixtures/ControlTree, the tree lays out,
// paints through the offscreen renderer into a picture kept as PNG, and
// answers scripted pointer and key input, a display change and a re-applied
// descriptor.
#include "Platform/Graphics/Surface.h"
#include "Support/FakeWindowServices.h"
#include "Support/PictureOnFailure.h"
#include "Support/TestApplication.h"
#include "Tools/RenderLook/LookPicture.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderContextInfo.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ZEK {
namespace {

namespace fs = std::filesystem;

std::string NameOf(const WString& text)
{
    std::string out;
    for (std::int32_t i = 0; i < text.GetLength(); ++i) {
        out += static_cast<char>(text.GetString()[i]);
    }
    return out;
}

// What the tree's controls and the recorders saw, in order.
std::vector<std::string> gScenarioLog;

// The class every "Tree.*" control is built as: it logs the commands raised
// on it ("name:NID_TREE_...") and, when its descriptor is applied again, the
// position records and rectangle it has when the re-application calls
// OnCreated.
class TreeControl : public LControl {
public:
    using LControl::LControl;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        const std::string id = NameOf(notificationRCPtr->GetName());
        if (id.starts_with("NID_TREE")) {
            gScenarioLog.push_back(NameOf(GetName()) + ":" + id);
        }
        LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
    }
    ZEKRESULT OnCreated() override
    {
        if (IsCreated()) {
            const LLayoutDescriptor& layout = *GetLayout();
            const RectDouble& rect = GetRect();
            reappliedAt = std::to_string(static_cast<int>(layout.xPosition.absOffset)) + "/" +
                          std::to_string(static_cast<int>(layout.yPosition.absOffset)) + " at " +
                          std::to_string(static_cast<int>(rect.x)) + "," + std::to_string(static_cast<int>(rect.y));
        }
        return LControl::OnCreated();
    }

    std::string reappliedAt;
};

// Logs the notifications it receives as "prefix id".
class ScenarioRecorder : public LNotificationClient {
public:
    explicit ScenarioRecorder(std::string prefix) : mPrefix(std::move(prefix)) {}
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        gScenarioLog.push_back(mPrefix + " " + NameOf(notificationRCPtr->GetName()));
    }

private:
    std::string mPrefix;
};

const char* const kClasses[] = {"Tree.Window",  "Tree.Sidebar", "Tree.Red",  "Tree.Green",   "Tree.Badge",
                                "Tree.Content", "Tree.Inner",   "Tree.Cyan", "Tree.Magenta", "Tree.Footer"};

class ControlTreeScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        gScenarioLog.clear();
        mFactory = ConstCastRCPtr(LControlFactory::Create(WString(u"ControlTree")));
        ASSERT_GE(mFactory->LoadApplication(WString(ZEK_CONTROL_TREE_SKIN_FOLDER), LStringTable::kEnglish), 0);
        for (const char* name : kClasses) {
            ASSERT_EQ(mFactory->RegisterControlClass(WString(name), &LControl::Create<TreeControl>), S_OK);
        }
        mApplication = new Testing::TestApplication(mFactory);
        mApplication->BindExitKey();
        mServices = new Testing::FakeWindowServices();
        mServices->clientSize = PointT<std::int32_t>(320, 240);
        mRenderer = LRenderer::Create(kRendererGdiplus, RectLong(0, 0, 320, 240), 0);
        mWindow = ConstCastRCPtr(LRootWindow::Create(mRenderer, mServices));
        mApplication->AddRootWindow(mWindow);
        mApplication->active.insert(mWindow.Get());
        ASSERT_EQ(mWindow->CreateRootControl(WString(u"main")), S_OK);
        ASSERT_TRUE(mWindow->GetRootControl());
        mWindowRecorder = new ScenarioRecorder("window");
        mAppRecorder = new ScenarioRecorder("app");
    }

    void TearDown() override
    {
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        if (mWindowRecorder) {
            mWindowRecorder->ShutdownNotificationClient();
            mAppRecorder->ShutdownNotificationClient();
        }
        if (mWindow) {
            mApplication->RemoveRootWindow(mWindow);
            mWindow->ReleaseCircularReferences();
        }
        mWindow = nullptr;
        mRenderer = nullptr;
        mServices = nullptr;
        mApplication = nullptr;
        mFactory = nullptr;
    }

    RCPtr<LControl> Root() const { return ConstCastRCPtr(mWindow->GetRootControl()); }

    // The control of that name anywhere in the tree; null when none.
    static RCPtr<LControl> Find(const RCPtr<LControl>& from, const WString& name)
    {
        if (from->GetName() == name) {
            return from;
        }
        for (std::uint32_t i = 0; i < from->GetChildCount(); ++i) {
            if (RCPtr<LControl> found = Find(ConstCastRCPtr(from->GetChildAt(i)), name)) {
                return found;
            }
        }
        return RCPtr<LControl>();
    }
    RCPtr<LControl> C(const char* name) const
    {
        RCPtr<LControl> control = Find(Root(), WString(name));
        EXPECT_TRUE(control) << name;
        return control;
    }
    std::string Name(const ConstRCPtr<LControl>& control) const { return control ? NameOf(control->GetName()) : "-"; }
    std::string Focus() const { return Name(mWindow->GetFocusControl()); }

    // x, y, width, height in root coordinates.
    static std::string RootRect(const LControl& control)
    {
        const PointDouble p = control.GetPositionInRoot();
        const RectDouble& r = control.GetRect();
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + " " +
               std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
    }

    // Pointer records as the system window reports them: the fake services
    // show the pointer where the record says and the left button down from
    // the press to the release.
    void Move(std::int32_t x, std::int32_t y)
    {
        mServices->pointer = PointT<std::int32_t>(x, y);
        mApplication->pointers[mWindow.Get()] = PointLong(x, y);
        mWindow->OnPointerMove(PointLong(x, y), 0, 0);
    }
    void Button(std::int32_t kind, std::int32_t x, std::int32_t y)
    {
        mServices->pointer = PointT<std::int32_t>(x, y);
        mApplication->pointers[mWindow.Get()] = PointLong(x, y);
        if (kind == LRootWindow::kButtonPress) {
            mServices->buttons |= LMouseButtonParam::kLeft;
        } else {
            mServices->buttons &= ~static_cast<std::uint32_t>(LMouseButtonParam::kLeft);
        }
        mWindow->OnMouseButton(kind, LMouseButtonParam::kLeft, 0, PointLong(x, y), 0);
    }
    void Click(std::int32_t x, std::int32_t y)
    {
        Button(LRootWindow::kButtonPress, x, y);
        Button(LRootWindow::kButtonRelease, x, y);
    }
    void Key(const char* text) { mWindow->OnKey(LKeyParam::Create(KeyCode::FromString(WString(text)))); }

    RCPtr<LControlFactory> mFactory;
    RCPtr<Testing::TestApplication> mApplication;
    RCPtr<Testing::FakeWindowServices> mServices;
    RCPtr<LRenderer> mRenderer;
    RCPtr<LRootWindow> mWindow;
    RCPtr<ScenarioRecorder> mWindowRecorder;
    RCPtr<ScenarioRecorder> mAppRecorder;
};

TEST_F(ControlTreeScenario, TheSkinBuildsAndLaysOutTheTree)
{
    struct Row {
        const char* name;
        const char* parent;
        const char* rect; // in root coordinates
    };
    const Row rows[] = {
        {"main", "-", "0,0 320x240"},
        {"sidebar", "main", "0,0 80x200"},
        {"play", "sidebar", "10,10 60x20"},
        {"stop", "sidebar", "10,40 60x20"},
        {"badge", "sidebar", "60,100 40x30"}, // reaches 20 pixels past the sidebar
        {"content", "main", "80,0 240x240"},
        {"inner", "content", "100,20 120x60"},
        {"field", "inner", "110,30 40x20"},
        {"check", "inner", "200,30 40x20"}, // reaches 20 pixels past the inner panel
        {"footer", "content", "80,200 240x40"},
    };
    for (const Row& row : rows) {
        const RCPtr<LControl> control = C(row.name);
        ASSERT_TRUE(control);
        EXPECT_EQ(Name(control->GetParent()), row.parent) << row.name;
        EXPECT_EQ(RootRect(*control), row.rect) << row.name;
    }
    EXPECT_EQ(Root()->GetRootWindow().Get(), mWindow.Get());
    EXPECT_EQ(NameOf(mWindow->GetCaption()), "Control tree");
    EXPECT_FALSE(C("badge")->IsClipped());
    EXPECT_EQ(Root()->GetUnclippedCount(), 1);

    // The deferred child is left out until it is asked for.
    const RCPtr<LControl> content = C("content");
    EXPECT_FALSE(content->GetChild(WString(u"later")));
    EXPECT_EQ(content->GetChildCount(), 2u);
    const RCPtr<LControl> later = content->GetOrCreateChild(WString(u"later"));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->GetParent().Get(), content.Get());
    EXPECT_EQ(RootRect(*later), "230,100 50x50");
    EXPECT_EQ(content->GetOrCreateChild(WString(u"later")).Get(), later.Get()) << "made once";
    EXPECT_EQ(content->GetChildCount(), 3u);

    // Scrolling the content moves its content but not the docked footer.
    content->SetScrollOffset(PointDouble(0, 30));
    EXPECT_EQ(RootRect(*C("inner")), "100,-10 120x60");
    EXPECT_EQ(RootRect(*C("field")), "110,0 40x20");
    EXPECT_EQ(RootRect(*C("footer")), "80,200 240x40");
    content->SetScrollOffset(PointDouble(0, 0));
    EXPECT_EQ(RootRect(*C("inner")), "100,20 120x60");
    EXPECT_EQ(RootRect(*C("footer")), "80,200 240x40");
}

TEST_F(ControlTreeScenario, TheWindowPaintsIntoAPictureKeptAsPng)
{
    RCPtr<LRenderContextInfo> context;
    ASSERT_EQ(mRenderer->InitRenderContextInfo(RectLong(0, 0, 320, 240), nullptr, true, context), S_OK);
    const RectList region = mWindow->TakeInvalidRegion();
    ASSERT_FALSE(region.IsEmpty()) << "attaching the root control invalidates the window";
    ASSERT_EQ(mRenderer->RenderStart(context), S_OK);
    mWindow->Paint(region);
    ASSERT_EQ(mRenderer->RenderFinish(context), S_OK);

    const Platform::Gdi::Surface* surface = dynamic_cast<LGDIRenderContextInfo&>(*context).GetBitmap();
    ASSERT_NE(surface, nullptr);
    Tools::LookPicture picture;
    picture.width = 320;
    picture.height = 240;
    picture.pixels.assign(320 * 240, 0);
    for (std::int32_t y = 0; y < 240; ++y) {
        std::memcpy(&picture.pixels[static_cast<std::size_t>(y) * 320],
                    surface->GetData() + static_cast<std::ptrdiff_t>(y) * surface->GetStride(), 320 * 4);
    }

    // A folder of its own per run: the bitmap loader shares what it loaded by path.
    static int run = 0;
    const fs::path folder = fs::path(::testing::TempDir()) / ("ControlTreeScenario." + std::to_string(++run));
    fs::create_directories(folder);
    const std::string path = (folder / "window.png").string();
    std::string error;
    ASSERT_TRUE(Tools::WritePicturePng(picture, path, error)) << error;
    const ConstRCPtr<LBitmap> png = LBitmap::Load(WString(path.c_str()));
    ASSERT_TRUE(png) << path;
    std::int32_t width = 0;
    std::int32_t height = 0;
    png->GetSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    struct Probe {
        const char* what;
        std::int32_t x;
        std::int32_t y;
        std::uint32_t argb;
    };
    const Probe probes[] = {
        {"main below the sidebar", 40, 220, 0xFF404040u},
        {"sidebar", 40, 80, 0xFF0000FFu},
        {"play", 40, 20, 0xFFFF0000u},
        {"stop", 40, 50, 0xFF00FF00u},
        {"badge inside the sidebar", 70, 115, 0xFFFFFF00u},
        {"badge past the sidebar, over the content", 90, 115, 0xFFFFFF00u},
        {"content under the badge's reach", 90, 135, 0xFFFFFFFFu},
        {"content", 300, 150, 0xFFFFFFFFu},
        {"inner", 150, 65, 0xFF808080u},
        {"field", 130, 40, 0xFF00FFFFu},
        {"check inside the inner panel", 210, 40, 0xFFFF00FFu},
        {"check cut at the inner panel's edge", 230, 40, 0xFFFFFFFFu},
        {"footer", 200, 220, 0xFF000000u},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(picture.At(p.x, p.y), p.argb) << p.what << " drawn";
        EXPECT_EQ(png->GetPixelColor(p.x, p.y).ToARGB(), p.argb) << p.what << " read back from the PNG";
    }
    ZEK::Test::KeepPictureOnFailure(picture, "ControlTreeScenario");
    fs::remove_all(folder);
}

TEST_F(ControlTreeScenario, AClickOnPlayIsAClickAndAReleaseElsewhereIsNot)
{
    const RCPtr<LControl> play = C("play");
    const RCPtr<ScenarioRecorder> recorder(new ScenarioRecorder("play"));
    for (const WChar* id : {u"NID_LEFT_CLICK", u"NID_MOUSE_UP"}) {
        ASSERT_TRUE(recorder->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(play), id));
    }
    Click(40, 20);
    EXPECT_EQ(gScenarioLog, (std::vector<std::string>{"play NID_MOUSE_UP", "play NID_LEFT_CLICK"}));

    // Pressed on play, released over stop: play keeps the pointer to the
    // release, which is no click.
    gScenarioLog.clear();
    Button(LRootWindow::kButtonPress, 40, 20);
    EXPECT_EQ(mWindow->GetCaptureControl().Get(), play.Get());
    Move(40, 50);
    Button(LRootWindow::kButtonRelease, 40, 50);
    EXPECT_EQ(gScenarioLog, std::vector<std::string>{"play NID_MOUSE_UP"});
    EXPECT_FALSE(mWindow->GetCaptureControl());
    recorder->ShutdownNotificationClient();
}

TEST_F(ControlTreeScenario, HoverFollowsThePointer)
{
    struct Step {
        std::int32_t x;
        std::int32_t y;
        const char* hover;
    };
    const Step steps[] = {
        {40, 20, "play"},   {40, 50, "stop"},      {90, 115, "badge"},   {130, 40, "field"},
        {150, 65, "inner"}, {300, 150, "content"}, {200, 220, "footer"}, {40, 220, "main"},
    };
    const char* const names[] = {"main",    "sidebar", "play",  "stop",  "badge",
                                 "content", "inner",   "field", "check", "footer"};
    for (const Step& step : steps) {
        Move(step.x, step.y);
        EXPECT_EQ(Name(mWindow->GetHoverControl()), step.hover) << step.x << "," << step.y;
        for (const char* name : names) {
            const bool hover = (C(name)->GetConditions() & LControl::kHover) != 0;
            EXPECT_EQ(hover, std::string(name) == step.hover) << name << " at " << step.x << "," << step.y;
        }
    }
}

TEST_F(ControlTreeScenario, AClickFocusesByTheFocusRules)
{
    // The window had the focus when the tree came: the first focusable
    // control in tab order took it.
    EXPECT_EQ(Focus(), "play");
    struct Row {
        std::int32_t x;
        std::int32_t y;
        const char* focus;
    };
    const Row rows[] = {
        // The footer may not take the focus: the content panel passes it to
        // its first focusable control.
        {200, 220, "field"},
        {210, 40, "check"},
        // The content panel holds the focus in check already: it stays.
        {300, 150, "check"},
        // The badge may not take it: the sidebar gives it to play.
        {90, 115, "play"},
        {40, 50, "stop"},
    };
    for (const Row& row : rows) {
        Click(row.x, row.y);
        EXPECT_EQ(Focus(), row.focus) << row.x << "," << row.y;
        EXPECT_TRUE(C(row.focus)->HasFocus());
    }
}

TEST_F(ControlTreeScenario, TabWalksTheTabOrder)
{
    // The window's keys keep Tab inside the focused control's panel (it
    // wraps there); Ctrl+Tab leaves the panel for the next one, and past the
    // last panel of the window starts over at its first.
    struct Row {
        const char* from;
        const char* key;
        const char* to;
    };
    const Row rows[] = {
        {"play", "VKEY_TAB", "stop"},
        {"stop", "VKEY_TAB", "play"},
        {"play", "Shift+VKEY_TAB", "stop"},
        {"stop", "Shift+VKEY_TAB", "play"},
        {"field", "VKEY_TAB", "check"},
        {"check", "VKEY_TAB", "field"},
        {"field", "Shift+VKEY_TAB", "check"},
        {"play", "Ctrl+VKEY_TAB", "field"},
        {"stop", "Ctrl+VKEY_TAB", "field"},
        {"check", "Ctrl+VKEY_TAB", "play"},
        {"field", "Ctrl+Shift+VKEY_TAB", "stop"},
        {"play", "Ctrl+Shift+VKEY_TAB", "check"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(C(row.from)->RequestFocus(true), S_OK) << row.from;
        ASSERT_EQ(Focus(), row.from);
        Key(row.key);
        EXPECT_EQ(Focus(), row.to) << row.key << " from " << row.from;
    }
}

TEST_F(ControlTreeScenario, KeysGoToBindingsThenWindowThenApplicationHotKeys)
{
    const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
    for (const WChar* id : {u"NID_TREE_PLAY", u"NID_TREE_REFRESH", u"NID_APP_EXIT_REQ"}) {
        mWindowRecorder->RegisterForNotification(mWindow, id);
        mAppRecorder->RegisterForNotification(center, id);
    }
    ASSERT_EQ(Focus(), "play");

    // Space is play's own key: its command is raised on play at once, and
    // nothing else sees the key.
    Key("VKEY_SPACE");
    EXPECT_EQ(gScenarioLog, std::vector<std::string>{"play:NID_TREE_PLAY"});
    mWindow->ProcessIdle(true);
    LNotificationCenterManager::DispatchAll(false);
    EXPECT_EQ(gScenarioLog, std::vector<std::string>{"play:NID_TREE_PLAY"});

    // F5 is no control's: the window's hot key posts its command, delivered
    // with the window as distributor at the next idle pass.
    gScenarioLog.clear();
    Key("VKEY_F5");
    EXPECT_TRUE(gScenarioLog.empty()) << "posted, not delivered";
    mWindow->ProcessIdle(true);
    EXPECT_EQ(gScenarioLog, std::vector<std::string>{"window NID_TREE_REFRESH"});
    LNotificationCenterManager::DispatchAll(false);
    EXPECT_EQ(gScenarioLog, std::vector<std::string>{"window NID_TREE_REFRESH"});

    // Alt+F4 is the application's.
    gScenarioLog.clear();
    Key("Alt+VKEY_F4");
    mWindow->ProcessIdle(true);
    EXPECT_TRUE(gScenarioLog.empty()) << "posted to the application";
    LNotificationCenterManager::DispatchAll(false);
    EXPECT_EQ(gScenarioLog, std::vector<std::string>{"app NID_APP_EXIT_REQ"});
}

TEST_F(ControlTreeScenario, ADisplayChangeScalesTheFontsAndQueuesLayouts)
{
    struct Before {
        const char* name;
        float size;
        RectDouble rect;
    };
    std::vector<Before> before;
    for (const char* name : {"main", "play", "field", "footer"}) {
        const RCPtr<LControl> control = C(name);
        ASSERT_TRUE(control->GetFont()) << name;
        before.push_back({name, control->GetFont()->GetSize(), control->GetRect()});
    }
    EXPECT_EQ(before[1].size, 9.0f) << "the skin's font";

    mWindow->OnDpiChanged(192, 192);
    EXPECT_EQ(mWindow->GetScaleFactor(), 2.0f);
    for (const Before& b : before) {
        EXPECT_EQ(C(b.name)->GetFont()->GetSize(), 2 * b.size) << b.name;
        EXPECT_EQ(C(b.name)->GetRect(), b.rect) << b.name << ": laid out at the next idle pass";
    }
    EXPECT_GT(mWindow->GetPendingLayoutCount(), 0u);
    mWindow->ProcessIdle(false);
    EXPECT_EQ(mWindow->GetPendingLayoutCount(), 0u);
    EXPECT_EQ(C("play")->GetRect(), RectDouble(20, 20, 120, 40));
    EXPECT_EQ(C("field")->GetRect(), RectDouble(20, 20, 80, 40));
}

TEST_F(ControlTreeScenario, AReappliedRootControlKeepsTheWindowsScreenPlace)
{
    const RCPtr<LControl> root = Root();
    ASSERT_EQ(mServices->screenOrigin, PointT<std::int32_t>(100, 50));
    const ConstRCPtr<LControlDescriptor> descriptor = root->GetDescriptor();
    const std::int32_t rootLook = root->GetFirstWeightedLookIndex();
    ASSERT_GE(rootLook, 0);
    ASSERT_EQ(root->CreateFromDescriptor(descriptor), S_OK);
    // It shows the same look of the skin, so its children are still painted
    // and hit: a root without a weighted look would hide them all.
    EXPECT_EQ(root->GetFirstWeightedLookIndex(), rootLook);
    PointLong local;
    std::int32_t z = 0;
    EXPECT_EQ(Name(root->HitTest(PointLong(15, 15), true, local, z)), "play");
    // While its children were built again, the window's screen origin stood
    // in the position records and the control stayed at the client origin.
    EXPECT_EQ(dynamic_cast<TreeControl&>(*root).reappliedAt, "100/50 at 0,0");
    // Then it covers the client area again.
    EXPECT_EQ(root->GetRect(), RectDouble(0, 0, 320, 240));
    EXPECT_EQ(RootRect(*C("play")), "10,10 60x20");
    EXPECT_EQ(Name(C("play")->GetParent()), "sidebar");
}

} // namespace
} // namespace ZEK
