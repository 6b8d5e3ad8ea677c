// A headless window holding one editor panel built by the control factory
// from the editor's generated skin (EditorPanelSkin.h), with the controls
// library and the editor's classes registered.
#pragma once

#include "EditorPanelSkin.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"
#include "ZEKFramework/Controls/SkinnedWindow.h"

#include <gtest/gtest.h>

namespace ZEK::Testing {

class EditorPanelWindow : public SkinnedWindow {
protected:
    void BuildPanel(const WChar* panelClass, const char* hostName = nullptr,
                    const std::function<void(nlohmann::json&)>& edit = nullptr)
    {
        Open(u"EditorPanelsTest", EditorPanelDescription(panelClass, hostName, edit));
    }

    void BeforeMain() override { ASSERT_EQ(RegisterSkinEditorLibrary(*mFactory), S_OK); }

    template <class T>
    RCPtr<T> Panel(const char* hostName = nullptr) const
    {
        return EditorPanelOf<T>(mWindow->GetRootControl(), hostName);
    }
};

} // namespace ZEK::Testing
