// A headless window holding one editor panel built by the control factory
// from the editor's generated skin (EditorPanelSkin.h), with the controls
// library and the editor's classes registered: panel is the built panel as
// P, changes counts what it reports upward.
#pragma once

#include "EditorPanelSkin.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"
#include "ZEKFramework/Controls/SkinnedWindow.h"

#include <gtest/gtest.h>

namespace ZEK::Testing {

template <class P>
class EditorPanelWindow : public SkinnedWindow {
protected:
    void BuildPanel(const WChar* panelClass, const char* hostName = nullptr,
                    const std::function<void(nlohmann::json&)>& edit = nullptr)
    {
        Open(u"EditorPanelsTest", EditorPanelDescription(panelClass, hostName, edit));
        ASSERT_FALSE(HasFatalFailure());
        panel = EditorPanelOf<P>(mWindow->GetRootControl(), hostName);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(changes.Watch(panel));
    }

    void TearDown() override
    {
        changes.Stop();
        panel = nullptr;
        SkinnedWindow::TearDown();
    }

    void BeforeMain() override { ASSERT_EQ(RegisterSkinEditorLibrary(*mFactory), S_OK); }

    RCPtr<P> panel;
    PanelChangeCounter changes;
};

} // namespace ZEK::Testing
