// A test fixture with a window on the program's own X server that shows the
// root control "main" of a fixture skin (fixtures/<folder>/Application.dsc),
// driven by real input through XTEST and read back from the screen.
#pragma once

#include "Support/Gui/SkinWindowTest.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace ZEK::Testing {

class FixtureWindowTest : public SkinWindowTest {
protected:
    // Builds the window of the skin in fixtures/folder (the fixtures folder
    // itself for an empty folder), whose root and other plain controls have
    // the classes plainClasses, with a client area of width x height; it is
    // not shown yet. RegisterClasses adds a fixture's own classes.
    void OpenWindow(const char16_t* folder, std::initializer_list<const char16_t*> plainClasses, std::int32_t width,
                    std::int32_t height)
    {
        const WString fixtures(ZEK_CONTROLS_GUI_SKIN_FOLDER);
        const RCPtr<LControlFactory> factory = ConstCastRCPtr(LControlFactory::Create(WString(folder)));
        ASSERT_GE(factory->LoadApplication(*folder ? File::JoinPath(fixtures, WString(folder)) : fixtures,
                                           LStringTable::kEnglish),
                  0);
        ASSERT_EQ(RegisterControlsLibrary(*factory), S_OK);
        for (const char16_t* name : plainClasses) {
            ASSERT_EQ(factory->RegisterControlClass(WString(name), &LControl::Create<LControl>), S_OK);
        }
        RegisterClasses(*factory);
        OpenWindowFrom(factory, WString(u"main"), width, height);
    }

    virtual void RegisterClasses(LControlFactory&) {}
};

} // namespace ZEK::Testing
