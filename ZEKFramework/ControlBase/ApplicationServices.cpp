/*
 * Answers questions about the running application by passing them to one installed services
 * object, with fixed answers when there is none. Install stores that object as the renderer
 * services' provider and Get casts the provider back on every call, so a provider of another type
 * counts as no application. The description alone has a second source, a process-wide holder. The
 * renderer warning is put together here from the framework's string table and shown through the
 * implementing object's own message box.
 */
#include "ZEKFramework/ControlBase/ApplicationServices.h"

#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"

namespace ZEK {

namespace {

bool IsSpace(WChar c)
{
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\u3000';
}

} // namespace

bool IApplicationServices::ShowRendererWarning(const WChar* messageId,
                                               std::initializer_list<SkinTextArgument> arguments)
{
    constexpr std::uint32_t kIconWarning = 0x30;
    const ConstRCPtr<LStringTable>& strings = GetFrameworkStringTable();
    // Without the framework texts there is nothing to show; false tells the caller that no box
    // appeared.
    if (!strings) {
        return false;
    }
    WString caption;
    WString message;
    WString advice;
    strings->GetString(u"GL_ERROR_CAPTION", caption);
    strings->GetString(messageId, message);
    strings->GetString(u"GL_ERROR_UPDATE_DRIVER", advice);
    // The advice is a sentence of its own: a space parts it from the message
    // unless one of them brings its own.
    const bool parted = message.IsEmpty() || advice.IsEmpty() || IsSpace(message.GetAt(message.GetLength() - 1)) ||
                        IsSpace(advice.GetAt(0));
    // The arguments are filled in after joining, so placeholders in the advice are served as well
    // as those in the message.
    ShowMessageBox(FormatSkinText(parted ? message + advice : message + WString(u" ") + advice, arguments), caption,
                   kIconWarning);
    return true;
}

} // namespace ZEK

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
    // Installed services have the last word: a null description from them is returned as null, and
    // the holder is not consulted.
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
