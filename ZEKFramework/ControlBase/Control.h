// The base of every control: its name, its text, its own string table, its
// children and the root window it is attached to. The control library builds
// looks, layout, input and drawing on top of it; the control factory needs no
// more than this to build control trees and find children by name.
#pragma once

#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LControlDescriptor;
class LStringTable;

class LControl : public virtual LTaggableObject {
public:
    using ChildList = ConstRCPtrArray<LControl, 1, 0>;

    explicit LControl(const WString& name = WString());
    LControl(const LControl&) = delete;
    LControl& operator=(const LControl&) = delete;
    ~LControl() override;

    const WString& GetName() const { return mName; }
    void SetName(const WString& name) { mName = name; }

    const WString& GetText() const { return mText; }
    // Stores text when it differs from the present text and returns true;
    // false when it is the same. Controls with looks pass it on and redraw.
    virtual bool SetText(const WString& text);

    // The control's own table; null when it has none.
    virtual ConstRCPtr<LStringTable> GetStringTable() const;
    void SetStringTable(const ConstRCPtr<LStringTable>& stringTable) { mStringTableRCPtr = stringTable; }

    // Rebuilds the control from a descriptor. The base keeps the descriptor's
    // string table; E_INVALIDARG for null.
    virtual ZEKRESULT CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor);

    // Attaches the control and all its children to the root window (null detaches).
    void SetRootWindow(const ConstRCPtr<LRootWindow>& rootWindow);
    const ConstRCPtr<LRootWindow>& GetRootWindow() const { return mRootWindowRCPtr; }

    // Children in insertion order; the new child takes this control's root window.
    // E_INVALIDARG for null or for this control itself.
    ZEKRESULT AddChild(const ConstRCPtr<LControl>& child);
    std::uint32_t GetChildCount() const { return mChildren.GetCount(); }
    const ConstRCPtr<LControl>& GetChildAt(std::uint32_t index) const;
    // The direct child named name, the last one when several are; null when none.
    ConstRCPtr<LControl> FindChild(const WString& name) const;

private:
    WString mName;
    WString mText;
    ConstRCPtr<LStringTable> mStringTableRCPtr;
    ConstRCPtr<LRootWindow> mRootWindowRCPtr;
    ChildList mChildren;
};

using ControlRCPtr = RCPtr<LControl>;
using ConstControlRCPtr = ConstRCPtr<LControl>;

} // namespace ZEK
