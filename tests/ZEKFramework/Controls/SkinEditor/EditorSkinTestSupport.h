// The headless tests of the skin editor's windows: an application over the
// in-memory window layer whose description (the tests' small one, or a folder
// given) carries the generated editor skin "Framework.Skinning" beside its
// own, so GetFrameworkSkinningAppSkin finds it, with the framework's and the
// editor's classes registered and a main window open. Editor windows are
// built from the editor skin as the editor builds them: a dialog from its
// top-level descriptor name, a panel from its class (in a root window of its
// own). Message boxes and modal runs are answered through the application's
// and the dialog's seams (SetMessageBoxAnswer, LDialog::SetModalAnswer).
#pragma once

#include "Support/NotificationCounter.h"
#include "ZEKFramework/Application/ApplicationBase.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace ZEK {

// Parts and lists print as their texts in test failures.
void PrintTo(const ConstRCPtr<LVisualPartDescriptor>& part, std::ostream* out);
void PrintTo(const ConstRCPtr<LNonClientList>& list, std::ostream* out);

} // namespace ZEK

namespace ZEK::Testing {

class ScopedVariable;

// The folder of the generated editor skin.
WString EditorSkinFolder();
// The generated editor skin document, read once per program (it is large and
// every fixture starts from it); null when it cannot be read.
const nlohmann::json& EditorSkinJson();
// Whether the editor skin the applications of the tests run with holds what
// it held when it was read: the same objects, looks and sub-controls in
// every descriptor, and equal layouts.
bool EditorSkinIsAsRead();
// The folder of the tests' small description: one skin "Skin1" whose
// "mainControl" is a plain panel.
WString EditorHostFolder();
// The lines of the README's shell block that makes a skin source tree
// ~/skins from the updater's skin; empty when the README has none.
std::vector<std::string> ReadmeSkinSourceTreeBlock();
// Its commands that build the tree, with ~/skins replaced by folder and
// Panel/Skin by the source tree's.
std::vector<std::string> ReadmeSkinSourceTreeCommands(const std::string& folder);
// The README's text with its lines joined by single spaces, so that a phrase
// wrapped over two lines reads as one.
std::string ReadmeText();

// The application of the editor's tests: its windows live in memory
// (headless) or on the display server.
class EditorTestApp final : public LApplicationBase<EditorTestApp> {
public:
    EditorTestApp(const ConstRCPtr<LControlFactory>& factory, bool headless)
        : LApplicationBase<EditorTestApp>(factory), mHeadless(headless)
    {
    }
    bool CanExit() override { return true; }
    // The test's clock while now is set, else the system's.
    std::uint32_t GetTimeInMilliseconds() const override
    {
        return now ? *now : LApplicationBase<EditorTestApp>::GetTimeInMilliseconds();
    }
    // Runs idleProbe first at each idle pass of the application's loops (a
    // modal run's too): a GUI test answers a modal dialog from there.
    bool OnIdle(bool firstPass) override
    {
        if (idleProbe) {
            idleProbe();
        }
        return LApplicationBase<EditorTestApp>::OnIdle(firstPass);
    }
    void GetCompanyName(WString& out) const override { out = WString(u"Editor Tests"); }
    void GetProductName(WString& out) const override { out = WString(u"Editor Tests"); }

    // The test's clock in milliseconds; unset, the system's.
    std::optional<std::uint32_t> now;
    std::function<void()> idleProbe;

protected:
    std::unique_ptr<Platform::Window::Backend> CreateWindowBackend() override;

private:
    bool mHeadless;
};

// The control at the path of child names below parent; empty when a step is
// missing.
inline RCPtr<LControl> FindBelow(const RCPtr<LControl>& parent, const std::vector<std::string>& path)
{
    RCPtr<LControl> control = parent;
    for (const std::string& name : path) {
        if (!control) {
            break;
        }
        control = control->GetChild(WString(name.c_str()));
    }
    return control;
}

// One child a window must have: its name (a path "group/child" reaches a child
// of a child) and its C++ type.
struct ExpectedChild {
    const char16_t* name;
    bool (*hasType)(const LControl& control);
    const char* typeName;
};

// Whether control is a T. Every control is an LControl (GCC's optimiser
// rejects comparing the address of a reference with null).
template <class T>
bool IsA(const LControl& control)
{
    if constexpr (std::is_base_of_v<T, LControl>) {
        return true;
    } else {
        return dynamic_cast<const T*>(&control) != nullptr;
    }
}

template <class T>
ExpectedChild Expect(const char16_t* name)
{
    return {name, &IsA<T>, typeid(T).name()};
}

// Whether control has every child of the table with its type; the failure
// names each child missing or of another type.
::testing::AssertionResult HasChildren(const LControl& control, std::initializer_list<ExpectedChild> expected);

// A sub-control of a test host: class, name, layout order, tab stop and z
// order.
struct HostSub {
    const char16_t* cls;
    const char16_t* name;
    std::int32_t layoutOrder;
    std::int32_t tabStop;
    std::int32_t zOrder;
};

// A control "host" of class Test.Host (owned by Test.Window in its skin
// Main) in its skin HostSkin, with the sub-controls given (wearing no skin).
ConstRCPtr<LControlDescriptor> MakeHostDescriptor(const std::vector<HostSub>& subs);

// DoModal with answer standing in for the person: it may fill the dialog and
// returns the button code it ends with. The seam is cleared afterwards.
std::int32_t RunModally(LDialog& dialog, const std::function<std::int32_t(LDialog&)>& answer);

// Counts the "NID_VALUE_CHANGE" a panel sends upward, from Watch to Stop.
class PanelChangeCounter {
public:
    ~PanelChangeCounter() { Stop(); }
    ::testing::AssertionResult Watch(const RCPtr<LControl>& panel);
    void Stop();
    int Count() const { return mCounter ? mCounter->count : 0; }

private:
    RCPtr<LControl> mPanel;
    RCPtr<NotificationCounter> mCounter;
};

class EditorSkinTest : public ::testing::Test {
protected:
    EditorSkinTest();
    ~EditorSkinTest() override;

    // Starts the application on ApplicationFolder()'s description.
    void SetUp() override;
    // Answers nothing any more, closes the windows and ends the application.
    void TearDown() override;

    // Starts the application on the description in folder with the editor
    // skin added (SetUp does it for ApplicationFolder()).
    void StartApplication(const WString& folder);
    // Whether the windows live in memory; the GUI tests' fixture says no.
    virtual bool IsHeadless() const { return true; }
    // The renderer type of the main window, which every editor window shares.
    virtual std::int32_t RendererType() const { return kRendererGdiplus; }
    // The folder of the description SetUp loads: the tests' small one here.
    virtual WString ApplicationFolder() const { return EditorHostFolder(); }
    // The language the application runs in (a Windows locale id).
    virtual std::uint32_t Language() const { return LStringTable::kEnglish; }

    // The root control of a root window built from the editor skin's
    // top-level descriptor name (owned by the main window, as the editor's
    // dialogs are); null when none was made.
    RCPtr<LControl> CreateEditorWindow(const WString& descriptorName) const;
    // The same root control cast to T; null when none was made or it is no T.
    template <class T>
    RCPtr<T> CreateEditorWindowAs(const WString& descriptorName) const
    {
        return RCPtr<T>::Downcast(CreateEditorWindow(descriptorName));
    }
    // A control of className in its skin skinName of the editor skin, filling a
    // root window of width x height of its own (named "panel" in the host
    // "panelHost"); null when none was made.
    RCPtr<LControl> CreateEditorPanel(const WString& className, std::int32_t width = 640, std::int32_t height = 480,
                                      const WString& skinName = WString(u"Std")) const;
    // The same panel cast to T; null when none was made or it is no T.
    template <class T>
    RCPtr<T> CreateEditorPanelAs(const WString& className, std::int32_t width = 640, std::int32_t height = 480) const
    {
        return RCPtr<T>::Downcast(CreateEditorPanel(className, width, height));
    }
    // The top-level descriptor CreateEditorPanel builds its window from, for a
    // test to change before CreatePanelWindow: the host named hostName, its
    // only child "panel".
    ConstRCPtr<LControlDescriptor> MakeEditorPanelHost(const WString& className, std::int32_t width,
                                                       std::int32_t height,
                                                       const WString& hostName = WString(u"panelHost")) const;
    // The panel of className read from document, a copy of EditorSkinJson()
    // the test changed, in a root window of width x height.
    RCPtr<LControl> CreateEditorPanelFrom(const nlohmann::json& document, const WString& className, std::int32_t width,
                                          std::int32_t height) const;
    // The child "panel" of a root window built from host (owned by the main
    // window); null when none was made.
    RCPtr<LControl> CreatePanelWindow(const ConstRCPtr<LControlDescriptor>& host) const;
    // Runs idle passes of control's window on the test's clock, a second
    // apart, until timed openings and closings have ended.
    void Settle(const LControl& control) const;

    RCPtr<EditorTestApp> app;

private:
    std::string mConfigFolder;
    std::unique_ptr<ScopedVariable> mConfigVariable;
};

// One editor panel of class P at a time, 380 x 200, what it reports upward
// counted in changes.
template <class P>
class EditorPanelTest : public EditorSkinTest {
protected:
    static constexpr std::int32_t kPanelWidth = 380;
    static constexpr std::int32_t kPanelHeight = 200;

    // Builds the panel of panelClass in place of the one before: in a host
    // named hostName when given, and from the editor skin's document as
    // edit changed its "controls" table when given.
    void BuildPanel(const WChar* panelClass, const char* hostName = nullptr,
                    const std::function<void(nlohmann::json&)>& edit = nullptr)
    {
        changes.Stop();
        panel = nullptr;
        RCPtr<LControl> made;
        if (edit) {
            nlohmann::json document = EditorSkinJson();
            edit(document["controls"]);
            made = CreateEditorPanelFrom(document, WString(panelClass), kPanelWidth, kPanelHeight);
        } else {
            made = CreatePanelWindow(MakeEditorPanelHost(WString(panelClass), kPanelWidth, kPanelHeight,
                                                         WString(hostName ? hostName : "panelHost")));
        }
        panel = RCPtr<P>::Downcast(made);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(changes.Watch(made));
    }

    void TearDown() override
    {
        changes.Stop();
        panel = nullptr;
        EditorSkinTest::TearDown();
    }

    RCPtr<P> panel;
    PanelChangeCounter changes;
};

// The part and non-client list panels over a skin folder of the test's own:
// the application is read from it (so the image files of its "Images" folder
// are the skin's), and a counter takes the panel's "NID_VALUE_CHANGE".
class EditPanelTest : public EditorSkinTest {
protected:
    // The image of the skin folder: 40 x 30 pixels.
    static constexpr std::int32_t kImageWidth = 40;
    static constexpr std::int32_t kImageHeight = 30;
    static constexpr const char* kImageName = "sheet.png";

    void SetUp() override;
    void TearDown() override;
    WString ApplicationFolder() const override { return WString(mSkinFolder.string().c_str()); }

    // The panel of class cls, width x height, its "NID_VALUE_CHANGE" counted
    // in changes.
    template <class T>
    RCPtr<T> MakeWatchedPanel(const WChar* cls, std::int32_t width, std::int32_t height)
    {
        const RCPtr<T> panel = CreateEditorPanelAs<T>(WString(cls), width, height);
        if (panel) {
            mWatched = RCPtr<LControl>(panel.Get());
            panel->RegisterClient(ConstRCPtr<LNotificationReceiver>(changes.Get()), u"NID_VALUE_CHANGE", 0);
        }
        return panel;
    }

    static ConstRCPtr<LColorizer> Solid(float r, float g, float b, float a = 1.0f);
    static ConstRCPtr<LVisualPartDescriptor> Fill(const ConstRCPtr<LColorizer>& colorizer, std::int32_t width,
                                                  std::int32_t height, std::int32_t resize = kResizeStretch,
                                                  float alpha = 1.0f);
    // The part of a region of the skin folder's image.
    static ConstRCPtr<LVisualPartDescriptor> ImagePart(std::int32_t x, std::int32_t y, std::int32_t width,
                                                       std::int32_t height, std::int32_t resize = kResizeTile,
                                                       float alpha = 1.0f);

    // Runs the rename item of the name box's context menu with the person
    // typing newName into the rename dialog and pressing OK.
    static void RenameThroughTheMenu(LControl& panel, LControl& nameBox, const char16_t* newName);

    std::filesystem::path mSkinFolder;
    RCPtr<NotificationCounter> changes;

private:
    RCPtr<LControl> mWatched;
};

// The descendant of control named name, depth first; null for none.
RCPtr<LControl> FindDescendant(const LControl& control, const WString& name);

} // namespace ZEK::Testing
