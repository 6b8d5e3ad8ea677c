#include "ZEKFramework/Controls/TextRefusal.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"

namespace ZEK {

namespace {

// Where a refusal puts its reason instead of a box; null for a box. UI
// thread.
WString* gHeldReason = nullptr;
// Whether the holder says the held reason.
bool gHeldSaid = true;

} // namespace

TextRefusal::HeldReason::HeldReason(WString& reason, bool said) : mPrevious(gHeldReason), mPreviousSaid(gHeldSaid)
{
    gHeldReason = &reason;
    gHeldSaid = said;
}

TextRefusal::HeldReason::~HeldReason()
{
    gHeldReason = mPrevious;
    gHeldSaid = mPreviousSaid;
}

void TextRefusal::Refuse(const WString& text, const WString& reason)
{
    if (gHeldReason) {
        *gHeldReason = reason;
        if (gHeldSaid) {
            mRefusedText = text;
        }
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
