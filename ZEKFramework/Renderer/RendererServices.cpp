/*
 * Gives drawing code a measuring renderer, a time and a way to report warnings. An installed
 * provider is asked first; without one, the values stored by SetMeasurementRenderer and
 * SetTimeSource serve. Warnings that the provider does not take go to the debug output.
 */
#include "ZEKFramework/Renderer/RendererServices.h"

#include "Platform/Clock.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <atomic>
#include <utility>

namespace ZEK::RendererServices {

namespace {

// Never destroyed: statics released after main returns may still measure.
ConstRCPtr<LMeasurementRenderer>& MeasurementRendererHolder()
{
    static auto* const holder = new ConstRCPtr<LMeasurementRenderer>();
    return *holder;
}

std::function<std::uint32_t()>& TimeSourceHolder()
{
    static auto* const holder = new std::function<std::uint32_t()>();
    return *holder;
}

std::atomic<IRendererServices*> gProvider{nullptr};

} // namespace

void SetProvider(IRendererServices* services)
{
    // Stores only the pointer, so the provider must outlive its use here. Release pairs with the
    // acquire in GetProvider: a thread that sees the pointer also sees the setup done before this
    // call.
    gProvider.store(services, std::memory_order_release);
}

IRendererServices* GetProvider()
{
    return gProvider.load(std::memory_order_acquire);
}

ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer()
{
    if (const IRendererServices* provider = GetProvider()) {
        return provider->GetMeasurementRenderer();
    }
    return MeasurementRendererHolder();
}

void SetMeasurementRenderer(const ConstRCPtr<LMeasurementRenderer>& renderer)
{
    // Has no effect on GetMeasurementRenderer while a provider is set.
    MeasurementRendererHolder() = renderer;
}

std::uint32_t GetTime()
{
    if (const IRendererServices* provider = GetProvider()) {
        return provider->GetTime();
    }
    const auto& source = TimeSourceHolder();
    // Calling an empty std::function throws, hence the test. Setting an empty source returns to
    // the platform's tick count.
    return source ? source() : Platform::GetTickCount();
}

void ShowRendererWarning(const WChar* messageId, std::initializer_list<SkinTextArgument> arguments)
{
    if (IRendererServices* provider = GetProvider(); provider && provider->ShowRendererWarning(messageId, arguments)) {
        return;
    }
    std::ostream& out = DebugOutput::Narrow();
    out << "Renderer warning: " << ToUtf8(WString(messageId));
    for (const SkinTextArgument& argument : arguments) {
        // An argument that yields neither a text nor a number adds nothing to the line.
        if (const WString* text = argument.Text()) {
            out << " : " << ToUtf8(*text);
        } else if (const std::int64_t* number = argument.Number()) {
            out << " : " << *number;
        }
    }
    out << std::endl;
}

void SetTimeSource(std::function<std::uint32_t()> source)
{
    TimeSourceHolder() = std::move(source);
}

// Reads the renderer in force before replacing it, so nested scopes must end in reverse order to
// restore the right one.
MeasurementRendererScope::MeasurementRendererScope(const ConstRCPtr<LMeasurementRenderer>& renderer)
    : mPrevious(GetMeasurementRenderer())
{
    SetMeasurementRenderer(renderer);
}

MeasurementRendererScope::~MeasurementRendererScope()
{
    SetMeasurementRenderer(mPrevious);
}

} // namespace ZEK::RendererServices
