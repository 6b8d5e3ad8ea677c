// What fonts, text layout and the renderers read of the running application:
// its measurement renderer (the renderer of its first root window) and its
// time source. The application's services (IApplicationServices, which
// extends IRendererServices) are installed here, the one place both this
// library and the control base read them from; without them (tools, renderer
// tests) the stand-ins set here answer.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/SkinTextFormat.h"

#include <cstdint>
#include <functional>

namespace ZEK {

class LMeasurementRenderer;

// The application's side of both answers.
class IRendererServices {
public:
    // The renderer of the application's first root window; null without one.
    virtual ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer() const = 0;
    // The application clock in milliseconds, a 32-bit count that wraps.
    virtual std::uint32_t GetTime() const = 0;
    // Shows a renderer's set-up failure as a warning: the text of messageId
    // from the framework's built-in texts, filled with the arguments as a
    // skin text, then the advice text, under the renderer error caption.
    // False when the services cannot show it.
    virtual bool ShowRendererWarning(const WChar* messageId, std::initializer_list<SkinTextArgument> arguments)
    {
        (void)messageId;
        (void)arguments;
        return false;
    }

protected:
    ~IRendererServices() = default;
};

namespace RendererServices {

// Installs the services (null removes them); the application's services are
// installed through ApplicationServices::Install. While services are
// installed they alone answer; the stand-ins below are kept for when they are
// removed.
void SetProvider(IRendererServices* services);
IRendererServices* GetProvider();

// The application's measurement renderer; null while it has no root window.
// Without installed services, the one set here.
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

// Shows a renderer's set-up failure (IRendererServices::ShowRendererWarning);
// without services that show it, writes the message id and arguments to the
// debug output.
void ShowRendererWarning(const WChar* messageId, std::initializer_list<SkinTextArgument> arguments);

// The application's time in milliseconds, as a 32-bit value that wraps.
// Without installed services: the system's millisecond tick until a source is
// installed here; an empty function restores it.
std::uint32_t GetTime();
void SetTimeSource(std::function<std::uint32_t()> source);

} // namespace RendererServices

} // namespace ZEK
