// A headless window for container tests: a tree of controls described in
// code (names, classes, placements, Boolean create parameters, string-table
// entries), built by a control factory that knows the control library, in a
// root window over recording window services, with a test application.
#pragma once

#include "Support/DescriptorEntries.h"
#include "Support/FakeWindowServices.h"
#include "Support/Narrow.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ZEK::Testing {

// What the test controls saw, in order.
inline std::vector<std::string> gContainerLog;

// A plain control that logs the commands raised on it ("name:NID_CMD_...")
// and the sibling keys a container offers it ("ask name"). It has no look,
// yet the pointer hits it.
class LoggingControl : public LControl {
public:
    using LControl::LControl;

    bool IsTransparentAt(const PointLong&) const override { return false; }

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        const std::string id = Narrow(notificationRCPtr->GetName());
        if (id.starts_with("NID_CMD")) {
            gContainerLog.push_back(Narrow(GetName()) + ":" + id);
        }
        LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
    }
    ZEKRESULT OnKeyBindingKey(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        if (distributorRCPtr) {
            gContainerLog.push_back("ask " + Narrow(GetName()));
        }
        return LControl::OnKeyBindingKey(distributorRCPtr, notificationRCPtr);
    }
};

using Layout = std::function<void(LLayoutDescriptor&)>;

// At x, y (client area), sized w x h by itself, with a tab stop.
inline Layout At(double x, double y, double w, double h, std::int32_t tab = 0)
{
    return [=](LLayoutDescriptor& layout) {
        layout.xPosition.referenceKind = kLayoutReferenceClient;
        layout.xPosition.absOffset = x;
        layout.yPosition.referenceKind = kLayoutReferenceClient;
        layout.yPosition.absOffset = y;
        layout.xSize.referenceKind = kLayoutReferenceSelf;
        layout.xSize.absOffset = w;
        layout.ySize.referenceKind = kLayoutReferenceSelf;
        layout.ySize.absOffset = h;
        layout.tabStop = tab;
    };
}

struct Node {
    const char* name;
    const char* className;
    Layout layout;
    std::vector<std::pair<const char*, const char*>> params;  // Boolean create parameters
    std::vector<std::pair<const char*, const char*>> strings; // string-table entries
    std::vector<Node> children;
};

// Children keep the order of the node (their layout order).
inline ConstRCPtr<LControlDescriptor> BuildDescriptor(const Node& node, std::int32_t order = 0)
{
    ConstRCPtr<LControlDescriptor> d = LControlDescriptor::Create(WString(node.className), WString(node.name),
                                                                  WString(u"Test.Owner"), WString(u"Std"));
    LControlDescriptor& descriptor = *ConstCastRawPointer(d);
    RCPtr<LLayoutDescriptor> layout(ConstCastRCPtr(LLayoutDescriptor::Create()));
    if (node.layout) {
        node.layout(*layout);
    }
    layout->layoutOrder = order;
    descriptor.SetLayoutDescriptor(layout);
    SetBooleanCreateParams(descriptor, node.params);
    SetEnglishStrings(descriptor, node.strings);
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        descriptor.InsertSubControl(BuildDescriptor(node.children[i], static_cast<std::int32_t>(i)));
    }
    return d;
}

class ContainerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gContainerLog.clear();
        mFactory = new LControlFactory(WString(u"ContainerTests"));
        ASSERT_EQ(RegisterControlsLibrary(*mFactory), S_OK);
        mFactory->RegisterControlClass(WString(u"Test.Box"), &LControl::Create<LoggingControl>);
        mApplication = new TestApplication(mFactory);
        mServices = new FakeWindowServices();
        mServices->clientSize = PointT<std::int32_t>(320, 240);
        mRenderer = LRenderer::Create(kRendererGdiplus, RectLong(0, 0, 320, 240), 0);
        mWindow = ConstCastRCPtr(LRootWindow::Create(mRenderer, mServices));
        mApplication->AddRootWindow(mWindow);
        mApplication->active.insert(mWindow.Get());
    }

    void TearDown() override
    {
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        if (mWindow) {
            mApplication->RemoveRootWindow(mWindow);
            mWindow->ReleaseCircularReferences();
        }
        mTop = nullptr;
        mWindow = nullptr;
        mRenderer = nullptr;
        mServices = nullptr;
        mApplication = nullptr;
        mFactory = nullptr;
    }

    // Builds the tree as the window's root control and lays it out.
    void Create(const Node& top)
    {
        mTop = ConstCastRCPtr(mFactory->CreateRootControl(BuildDescriptor(top), mWindow));
        ASSERT_TRUE(mTop);
        ASSERT_EQ(mWindow->SetRootControl(mTop), S_OK);
        mWindow->ProcessIdle(true);
    }

    // The control of that name anywhere in the tree, as T; null when none.
    template <class T = LControl>
    T* C(const char* name) const
    {
        T* found = dynamic_cast<T*>(Find(*mTop, WString(name)));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static LControl* Find(LControl& control, const WString& name)
    {
        if (control.GetName() == name) {
            return &control;
        }
        for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
            if (LControl* found = Find(*ConstCastRawPointer(control.GetChildAt(i)), name)) {
                return found;
            }
        }
        return nullptr;
    }

    std::string Focus() const
    {
        const ConstRCPtr<LControl>& focus = mWindow->GetFocusControl();
        return focus ? Narrow(focus->GetName()) : "-";
    }

    RCPtr<LControlFactory> mFactory;
    RCPtr<TestApplication> mApplication;
    RCPtr<FakeWindowServices> mServices;
    RCPtr<LRenderer> mRenderer;
    RCPtr<LRootWindow> mWindow;
    RCPtr<LControl> mTop;
};

} // namespace ZEK::Testing
