#include "ZEKFramework/Renderer/RendererServices.h"

#include "Platform/Clock.h"
#include "ZEKFramework/Renderer/Renderer.h"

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

} // namespace

ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer()
{
    return MeasurementRendererHolder();
}

void SetMeasurementRenderer(const ConstRCPtr<LMeasurementRenderer>& renderer)
{
    MeasurementRendererHolder() = renderer;
}

std::uint32_t GetTime()
{
    const auto& source = TimeSourceHolder();
    return source ? source() : Platform::GetTickCount();
}

void SetTimeSource(std::function<std::uint32_t()> source)
{
    TimeSourceHolder() = std::move(source);
}

} // namespace ZEK::RendererServices
