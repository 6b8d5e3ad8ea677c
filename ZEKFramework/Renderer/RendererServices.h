// What fonts, text layout and the renderers read of the running application:
// its measurement renderer (the renderer of its first root window) and its
// time source. While an application object exists it answers both through
// the provider it installs; without one (tools, renderer tests) the stand-ins
// set here answer.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"

#include <cstdint>
#include <functional>

namespace ZEK {

class LMeasurementRenderer;

namespace RendererServices {

// The application's side of both answers.
class IProvider {
public:
    virtual ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer() const = 0;
    virtual std::uint32_t GetTime() const = 0;

protected:
    ~IProvider() = default;
};

// Installs the provider (null removes it). While one is installed it alone
// answers; the stand-ins below are kept for when it is removed.
void SetProvider(const IProvider* provider);
const IProvider* GetProvider();

// The application's measurement renderer; null while it has no root window.
// Without a provider, the one set here.
ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer();
void SetMeasurementRenderer(const ConstRCPtr<LMeasurementRenderer>& renderer);

// Installs a measurement renderer for the length of a scope (a tool drawing
// without an application, a test) and puts the previous one back.
class MeasurementRendererScope {
public:
    explicit MeasurementRendererScope(const ConstRCPtr<LMeasurementRenderer>& renderer);
    MeasurementRendererScope(const MeasurementRendererScope&) = delete;
    MeasurementRendererScope& operator=(const MeasurementRendererScope&) = delete;
    ~MeasurementRendererScope();

private:
    ConstRCPtr<LMeasurementRenderer> mPrevious;
};

// The application's time in milliseconds, as a 32-bit value that wraps.
// Without a provider: the system's millisecond tick until a source is
// installed here; an empty function restores it.
std::uint32_t GetTime();
void SetTimeSource(std::function<std::uint32_t()> source);

} // namespace RendererServices

} // namespace ZEK
