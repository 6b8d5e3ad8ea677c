#include "ZEKFramework/ControlBase/Control.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"

namespace ZEK {

LControl::LControl(const WString& name) : mName(name) {}

LControl::~LControl() = default;

bool LControl::SetText(const WString& text)
{
    if (text == mText) {
        return false;
    }
    mText = text;
    return true;
}

ConstRCPtr<LStringTable> LControl::GetStringTable() const
{
    return mStringTableRCPtr;
}

ZEKRESULT LControl::CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    if (!descriptor) {
        return E_INVALIDARG;
    }
    mStringTableRCPtr = descriptor->GetStringTable();
    return S_OK;
}

void LControl::SetRootWindow(const ConstRCPtr<LRootWindow>& rootWindow)
{
    mRootWindowRCPtr = rootWindow;
    for (std::uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        RCPtr<LControl>(ConstCastRCPtr(*mChildren.GetAt(i)))->SetRootWindow(rootWindow);
    }
}

ZEKRESULT LControl::AddChild(const ConstRCPtr<LControl>& child)
{
    if (!child || child.Get() == this) {
        return E_INVALIDARG;
    }
    mChildren.Add(child);
    RCPtr<LControl>(ConstCastRCPtr(child))->SetRootWindow(mRootWindowRCPtr);
    return S_OK;
}

const ConstRCPtr<LControl>& LControl::GetChildAt(std::uint32_t index) const
{
    if (index >= mChildren.GetCount()) {
        return NullRCPtr<LControl>;
    }
    return *mChildren.GetAt(index);
}

ConstRCPtr<LControl> LControl::FindChild(const WString& name) const
{
    for (std::uint32_t i = mChildren.GetCount(); i > 0; --i) {
        const ConstRCPtr<LControl>& child = *mChildren.GetAt(i - 1);
        if (child && child->GetName() == name) {
            return child;
        }
    }
    return ConstRCPtr<LControl>();
}

} // namespace ZEK
