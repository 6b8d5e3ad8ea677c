// A headless window for the control-library tests: a test application with
// a clock the test sets, fake window services, a root window over them and a
// top control. Controls are built in code under it, as the factory builds
// them (handler map, created), with solid looks so they take the pointer;
// input goes through the root window's input records and idle passes through
// its idle pass.
#pragma once

#include "Support/DockPlacements.h"
#include "Support/FakeWindowServices.h"
#include "Support/Narrow.h"
#include "Support/NotificationRecorder.h"
#include "Support/SolidLook.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/Notification/Notification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace ZEK::Testing {

// An opaque grey look whose client part is inset by left, top, right and bottom.
inline RCPtr<LLook> SolidLook(std::int32_t left = 0, std::int32_t top = 0, std::int32_t right = 0,
                              std::int32_t bottom = 0)
{
    return SolidColourLook(0x808080, left, top, right, bottom);
}

// A control class T created as the factory creates one; its children, which
// a skin would give it, come from makeChildren at the step where creation
// makes them (before Initialize).
template <class T>
class Built : public T {
public:
    Built(const ConstRCPtr<LControl>& parent, const char* name) : T(parent, WString(name)) {}
    void Finish(const ConstRCPtr<LRootWindow>& root) { this->RunCreation(nullptr, root); }
    ZEKRESULT CreateChildren(const ConstRCPtr<LControlDescriptor>& descriptor) override
    {
        const ZEKRESULT result = T::CreateChildren(descriptor);
        if (makeChildren) {
            makeChildren();
        }
        return result;
    }

    std::function<void()> makeChildren;
};

// Records the names of the notifications it receives, with their sender
// ("ok:NID_LEFT_CLICK").
class NotificationLog : public Testing::NotificationRecorder {
public:
    // The entries of notifications whose names contain name, from any sender.
    std::size_t CountOf(const std::string& name) const
    {
        std::size_t n = 0;
        for (const std::string& e : events) {
            n += e.find(name) != std::string::npos ? 1 : 0;
        }
        return n;
    }

protected:
    std::string Describe(const ConstRCPtr<LNotificationDistributor>& distributor,
                         const LNotification& notification) override
    {
        const LControl* sender = dynamic_cast<const LControl*>(distributor.Get());
        std::string entry =
            (sender ? Narrow(sender->GetName()) : std::string("?")) + ":" + Narrow(notification.GetName());
        if (const auto point = ConstRCPtr<LPointParam>::DynamicCast(notification.GetData())) {
            entry += "(" + std::to_string(point->GetPoint().x) + "," + std::to_string(point->GetPoint().y) + ")";
        }
        return entry;
    }
};

class ControlsTestWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new TestApplication();
        services = new FakeWindowServices();
        services->clientSize = PointT<std::int32_t>(400, 300);
        root = ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(services.Get())));
        top = new Built<LControl>(nullptr, "top");
        top->Finish(root);
        top->AddLook(SolidLook());
        top->SetCurrentLook(0);
        ASSERT_EQ(root->SetRootControl(top), S_OK);
        ASSERT_EQ(top->SetRootWindow(root), S_OK);
        Place(*top, 0, 0, 400, 300);
        log = new NotificationLog();
    }

    void TearDown() override
    {
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        root->ReleaseCaptureControl();
        root->DisconnectAllClients();
        root->ReleaseCircularReferences();
        top = nullptr;
        root = nullptr;
        services = nullptr;
        log = nullptr;
        app = nullptr;
    }

    // Positions against the parent's client area, sizes of the control's own.
    static void Place(LControl& control, double x, double y, double width, double height)
    {
        LayoutAxisPosition xPosition;
        LayoutAxisPosition yPosition;
        LayoutAxisValue xSize;
        LayoutAxisValue ySize;
        control.GetPlacement(0, xPosition, xSize);
        control.GetPlacement(1, yPosition, ySize);
        xPosition.absOffset = x;
        yPosition.absOffset = y;
        xSize.absOffset = width;
        ySize.absOffset = height;
        control.SetPlacements(xPosition, xSize, yPosition, ySize);
    }

    // Gives control looks solid looks, the first one current.
    static void AddLooks(LControl& control, std::uint32_t looks)
    {
        for (std::uint32_t i = 0; i < looks; ++i) {
            control.AddLook(SolidLook());
        }
        control.SetCurrentLook(0);
    }

    void Listen(LControl& control, std::initializer_list<const WChar*> ids)
    {
        for (const WChar* id : ids) {
            ASSERT_EQ(control.RegisterClient(log, id, 0), S_OK);
        }
    }

    // Input records as the window reports them (window coordinates).
    void Move(std::int32_t x, std::int32_t y)
    {
        services->pointer = PointT<std::int32_t>(x, y);
        root->OnPointerMove(PointLong(x, y), 0, 0);
    }
    void Press(std::int32_t x, std::int32_t y)
    {
        if (services->pointer != PointT<std::int32_t>(x, y)) {
            Move(x, y);
        }
        services->buttons |= 1;
        root->OnMouseButton(LRootWindow::kButtonPress, 1, 0, PointLong(x, y), 0);
    }
    void Release(std::int32_t x, std::int32_t y)
    {
        if (services->pointer != PointT<std::int32_t>(x, y)) {
            Move(x, y);
        }
        services->buttons &= ~1u;
        root->OnMouseButton(LRootWindow::kButtonRelease, 1, 0, PointLong(x, y), 0);
    }
    void Click(std::int32_t x, std::int32_t y)
    {
        Press(x, y);
        Release(x, y);
    }
    void Key(std::uint8_t virtualKey, std::int32_t modifiers = 0)
    {
        root->OnKey(LKeyParam::Create(KeyCode(virtualKey, modifiers)));
    }
    // Sets the application clock (milliseconds) and runs one idle pass.
    void IdleAt(std::uint32_t milliseconds)
    {
        app->now = milliseconds;
        root->ProcessIdle(true);
    }

    RCPtr<TestApplication> app;
    RCPtr<FakeWindowServices> services;
    RCPtr<LRootWindow> root;
    RCPtr<Built<LControl>> top;
    RCPtr<NotificationLog> log;
};

} // namespace ZEK::Testing
