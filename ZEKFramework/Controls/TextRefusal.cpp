#include "ZEKFramework/Controls/TextRefusal.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"

namespace ZEK {

namespace {

// Where a refusal puts its reason instead of a box; null for a box. UI
// thread.
WString* gHeldReason = nullptr;

} // namespace

TextRefusal::HeldReason::HeldReason(WString& reason) : mPrevious(gHeldReason)
{
    gHeldReason = &reason;
}

TextRefusal::HeldReason::~HeldReason()
{
    gHeldReason = mPrevious;
}

void TextRefusal::Refuse(const WString& text, const WString& reason)
{
    if (gHeldReason) {
        *gHeldReason = reason;
        mRefusedText = text;
        return;
    }
    if (text == mRefusedText) {
        return;
    }
    mRefusedText = text;
    if (IApplicationServices* application = ApplicationServices::Get()) {
        application->ShowMessageBox(reason, WString(mCaption), mIcon);
    }
}

} // namespace ZEK
