/*
 * Keeps two process-wide slots: the loaded application description and a callback that supplies
 * the default font. The skin model can thus read both without knowing who set them. Neither slot
 * is locked, so callers must order setting and reading themselves.
 */
#include "ZEKFramework/ControlBase/ApplicationContext.h"

#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"

namespace ZEK::ApplicationContext {

namespace {

// Never destroyed: statics released after main returns may still ask for it.
ConstRCPtr<LApplicationDescriptor>& DescriptorHolder()
{
    // Made on first use, so it also works when called while other files' statics are still being
    // initialised.
    static auto* const holder = new ConstRCPtr<LApplicationDescriptor>();
    return *holder;
}

DefaultFontQuery gDefaultFontQuery = nullptr;

} // namespace

ConstRCPtr<LApplicationDescriptor> GetApplicationDescriptor()
{
    // Returned by value, so a caller's description stays alive even if another is set meanwhile.
    return DescriptorHolder();
}

void SetApplicationDescriptor(const ConstRCPtr<LApplicationDescriptor>& descriptor)
{
    DescriptorHolder() = descriptor;
}

void SetDefaultFontQuery(DefaultFontQuery query)
{
    gDefaultFontQuery = query;
}

ZEKRESULT GetDefaultFont(WString& family, float& size, std::int32_t& style)
{
    if (!gDefaultFontQuery) {
        return E_FAIL;
    }
    return gDefaultFontQuery(family, size, style);
}

} // namespace ZEK::ApplicationContext
