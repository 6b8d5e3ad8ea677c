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

#include "ZEKFramework/Application/ApplicationBase.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace ZEK::Testing {

class ScopedVariable;

// The folder of the generated editor skin.
WString EditorSkinFolder();
// The generated editor skin document, read once per program (it is large and
// every fixture starts from it); null when it cannot be read.
const nlohmann::json& EditorSkinJson();
// The folder of the tests' small description: one skin "Skin1" whose
// "mainControl" is a plain panel.
WString EditorHostFolder();

// The application of the editor's tests: its windows live in memory
// (headless) or on the display server.
class EditorTestApp final : public LApplicationBase<EditorTestApp> {
public:
    EditorTestApp(const ConstRCPtr<LControlFactory>& factory, bool headless)
        : LApplicationBase<EditorTestApp>(factory), mHeadless(headless)
    {
    }
    bool CanExit() override { return true; }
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

    std::function<void()> idleProbe;

protected:
    std::unique_ptr<Platform::Window::Backend> CreateWindowBackend() override;

private:
    bool mHeadless;
};

// One child a window must have: its name (a path "group/child" reaches a child
// of a child) and its C++ type.
struct ExpectedChild {
    const char16_t* name;
    bool (*hasType)(const LControl& control);
    const char* typeName;
};

// Whether control is a T.
template <class T>
bool IsA(const LControl& control)
{
    return dynamic_cast<const T*>(&control) != nullptr;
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
    // The folder of the description SetUp loads: the tests' small one here.
    virtual WString ApplicationFolder() const { return EditorHostFolder(); }

    // The root control of a root window built from the editor skin's
    // top-level descriptor name (owned by the main window, as the editor's
    // dialogs are); null when none was made.
    RCPtr<LControl> CreateEditorWindow(const WString& descriptorName) const;
    // A control of className in its skin skinName of the editor skin, filling a
    // root window of width x height of its own (named "panel" in the host
    // "panelHost"); null when none was made.
    RCPtr<LControl> CreateEditorPanel(const WString& className, std::int32_t width = 640, std::int32_t height = 480,
                                      const WString& skinName = WString(u"Std")) const;

    RCPtr<EditorTestApp> app;

private:
    std::string mConfigFolder;
    std::unique_ptr<ScopedVariable> mConfigVariable;
};

} // namespace ZEK::Testing
