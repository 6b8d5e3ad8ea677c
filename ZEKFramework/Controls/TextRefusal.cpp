#include "ZEKFramework/Controls/TextRefusal.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"

namespace ZEK {

void TextRefusal::Refuse(const WString& text, const WString& reason)
{
    if (text == mRefusedText) {
        return;
    }
    mRefusedText = text;
    if (IApplicationServices* application = ApplicationServices::Get()) {
        application->ShowMessageBox(reason, WString(mCaption), mIcon);
    }
}

} // namespace ZEK
