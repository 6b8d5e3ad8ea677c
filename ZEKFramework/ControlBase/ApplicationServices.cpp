#include "ZEKFramework/ControlBase/ApplicationServices.h"

#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"

namespace ZEK::ApplicationServices {

namespace {

// Never destroyed: statics released after main returns may still ask for it.
ConstRCPtr<LApplicationDescriptor>& LoadedDescriptorHolder()
{
    static auto* const holder = new ConstRCPtr<LApplicationDescriptor>();
    return *holder;
}

} // namespace

void Install(IApplicationServices* services)
{
    RendererServices::SetProvider(services);
}

IApplicationServices* Get()
{
    return dynamic_cast<IApplicationServices*>(RendererServices::GetProvider());
}

ConstRCPtr<LApplicationDescriptor> GetApplicationDescriptor()
{
    if (const IApplicationServices* services = Get()) {
        return services->GetApplicationDescriptor();
    }
    return LoadedDescriptorHolder();
}

void SetLoadedApplicationDescriptor(const ConstRCPtr<LApplicationDescriptor>& descriptor)
{
    LoadedDescriptorHolder() = descriptor;
}

ConstRCPtr<LApplicationDescriptor> GetLoadedApplicationDescriptor()
{
    return LoadedDescriptorHolder();
}

ZEKRESULT GetDefaultFont(WString& family, float& size, std::int32_t& style)
{
    const IApplicationServices* services = Get();
    return services ? services->GetDefaultFont(family, size, style) : E_FAIL;
}

std::uint32_t GetMilliseconds()
{
    const IApplicationServices* services = Get();
    return services ? services->GetTimeInMilliseconds() : 0;
}

double GetSeconds()
{
    IApplicationServices* services = Get();
    return services ? services->GetTimeInSeconds() : 0.0;
}

} // namespace ZEK::ApplicationServices
