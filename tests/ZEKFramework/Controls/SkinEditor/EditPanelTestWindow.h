// The editor skin's part and non-client list panels over a skin folder of
// their own: a description read from it (so the image files of its "Images"
// folder are the skin's) with the editor skin beside it, and a counter of the
// panel's "NID_VALUE_CHANGE".
#pragma once

#include "Platform/Graphics/PngEncoder.h"
#include "Support/FakeWindowServices.h"
#include "Support/NotificationCounter.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/EditorSkinWindow.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace ZEK {

// Parts and lists print as their texts in test failures.
inline void PrintTo(const ConstRCPtr<LVisualPartDescriptor>& part, std::ostream* out)
{
    *out << (part ? AString(part->GetName() + WString(u" ") + part->ToString()).GetString() : "(none)");
}
inline void PrintTo(const ConstRCPtr<LNonClientList>& list, std::ostream* out)
{
    *out << (list ? AString(list->GetName() + WString(u" ") + list->ToString()).GetString() : "(none)");
}

} // namespace ZEK

namespace ZEK::Testing {

// The test application with root windows for descriptions: a fake system
// window around the control the factory builds, so the editor's dialogs can
// be made and run (their runs answered through LDialog::SetModalAnswer).
class DialogWindowApplication : public TestApplication {
public:
    using TestApplication::CreateRootWindow;
    using TestApplication::TestApplication;

    ConstRCPtr<LRootWindow> CreateRootWindow(const ConstRCPtr<LControlDescriptor>& descriptor, bool, bool, bool,
                                             bool) override
    {
        const ConstRCPtr<LRootWindow> root =
            LRootWindow::Create(ConstRCPtr<IWindowOSServices>(new FakeWindowServices()));
        const ConstRCPtr<LControl> control = GetControlFactory()->CreateRootControl(descriptor, root);
        if (!control) {
            return nullptr;
        }
        ConstCastRawPointer(root)->SetRootControl(control);
        made.push_back(root);
        return root;
    }

    std::vector<ConstRCPtr<LRootWindow>> made;
};

class EditPanelTestWindow : public EditorSkinWindow {
protected:
    // The image of the skin folder: 40 x 30 pixels.
    static constexpr std::int32_t kImageWidth = 40;
    static constexpr std::int32_t kImageHeight = 30;
    static constexpr const char* kImageName = "sheet.png";

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "edit-panel-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mSkinFolder = pattern;
        std::filesystem::create_directories(mSkinFolder / "Images");
        const std::vector<std::uint8_t> pixels(kImageWidth * kImageHeight * 4, 0xFF);
        ASSERT_EQ(Platform::Gdi::WritePng(pixels.data(), kImageWidth * 4, kImageWidth, kImageHeight,
                                          (mSkinFolder / "Images" / kImageName).string()),
                  Platform::Gdi::Status::Ok);
        std::ofstream(mSkinFolder / "Application.dsc")
            << R"({"name": "EditPanels", "locales": [9], "skins": [{"name": "Skin1", "subControls": []}]})";
        SkinUtils::SetSkinSourceFolderForTesting(WString(mSkinFolder.string().c_str()));
        EditorSkinWindow::SetUp();
        // The skin folder's description decides where images come from; the
        // editor skin is the one the panels are built from.
        const ConstRCPtr<LApplicationDescriptor> editor = mFactory->GetApplicationDescriptor();
        mApplication = nullptr;
        mApplication = mDialogApplication = new DialogWindowApplication(mFactory);
        ASSERT_GE(mFactory->LoadApplication(WString(mSkinFolder.string().c_str()), 9), 0);
        mFactory->SetApplicationDescriptor(editor);
        mFactory->SetCurrentAppSkin(0);
        changes = new NotificationCounter();
    }
    void TearDown() override
    {
        if (mWatched) {
            mWatched->UnregisterClient(ConstRCPtr<LNotificationReceiver>(changes.Get()), u"NID_VALUE_CHANGE");
        }
        mWatched = nullptr;
        LDialog::SetModalAnswer(nullptr);
        if (mDialogApplication) {
            for (const ConstRCPtr<LRootWindow>& window : mDialogApplication->made) {
                ConstCastRawPointer(window)->ReleaseCircularReferences();
            }
            mDialogApplication->made.clear();
        }
        mDialogApplication = nullptr;
        EditorSkinWindow::TearDown();
        SkinUtils::SetSkinSourceFolderForTesting(WString());
        std::filesystem::remove_all(mSkinFolder);
    }

    // The panel of class cls, its "NID_VALUE_CHANGE" counted in changes.
    template <class T>
    RCPtr<T> MakeWatchedPanel(const WChar* cls, int w, int h)
    {
        const RCPtr<T> panel = MakePanel<T>(AString(WString(cls)).GetString(), w, h);
        if (panel) {
            mWatched = RCPtr<LControl>(panel.Get());
            panel->RegisterClient(ConstRCPtr<LNotificationReceiver>(changes.Get()), u"NID_VALUE_CHANGE", 0);
        }
        return panel;
    }

    // One child a panel must have: its path of names ("a/b") and its class.
    struct PanelChild {
        std::string path;
        bool (*hasClass)(const LControl& control);
    };
    template <class T>
    static PanelChild ExpectPanelChild(const char* path)
    {
        return {path, [](const LControl& control) { return dynamic_cast<const T*>(&control) != nullptr; }};
    }
    // Whether control has every child of the table with its class; the
    // failure names each one missing or of another class.
    static ::testing::AssertionResult HasPanelChildren(const RCPtr<LControl>& control,
                                                       std::initializer_list<PanelChild> expected)
    {
        std::string wrong;
        for (const PanelChild& child : expected) {
            std::vector<std::string> names;
            std::string rest = child.path;
            for (std::size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1)) {
                names.push_back(rest.substr(0, slash));
            }
            names.push_back(rest);
            const RCPtr<LControl> found = Find(control, names);
            if (!found) {
                wrong += " " + child.path + " (missing)";
            } else if (!child.hasClass(*found)) {
                wrong += " " + child.path + " (another class)";
            }
        }
        return wrong.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << wrong;
    }

    static ConstRCPtr<LColorizer> Solid(float r, float g, float b, float a = 1.0f)
    {
        return LColorizer::GetGenerated(ColorT<float>(r, g, b, a), LColorizer::kSolid, ColorT<float>(0, 0, 0, 0), 0, 0,
                                        0, 0);
    }
    static ConstRCPtr<LVisualPartDescriptor> Fill(const ConstRCPtr<LColorizer>& colorizer, std::int32_t width,
                                                  std::int32_t height, std::int32_t resize = kResizeStretch,
                                                  float alpha = 1.0f)
    {
        return LVisualPartDescriptor::GetGeneratedForFill(colorizer, width, height, resize, alpha, LImageLocation());
    }
    // The part of a region of the skin folder's image.
    static ConstRCPtr<LVisualPartDescriptor> ImagePart(std::int32_t x, std::int32_t y, std::int32_t width,
                                                       std::int32_t height, std::int32_t resize = kResizeTile,
                                                       float alpha = 1.0f)
    {
        const LImageLocation location{SkinUtils::ResolveImagePath(WString(kImageName)), x, y, width, height};
        return LVisualPartDescriptor::GetGeneratedForImage(location, resize, nullptr, alpha, LImageLocation());
    }

    // Runs the rename item of the name box's context menu with the person
    // typing newName into the rename dialog and pressing OK.
    static void RenameThroughTheMenu(LControl& panel, LControl& nameBox, const char16_t* newName)
    {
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
        ASSERT_EQ(menu->GetItemCount(), 1u);
        panel.ReceiveNotification(
            nullptr, LNotification::Create(u"NID_RENAME_COMPONENT", LMenuActivationParam::Create(menu, 0)));
        LDialog::SetModalAnswer(nullptr);
    }

    std::filesystem::path mSkinFolder;
    RCPtr<NotificationCounter> changes;
    RCPtr<DialogWindowApplication> mDialogApplication;

private:
    RCPtr<LControl> mWatched;
};

} // namespace ZEK::Testing
