/*
 * Hands back the engine that LTavikMorvexHIDEngine::CreateEngine() makes, adding no check.
 */
#include "Panel/Engine/EngineFactory.h"

#include "Panel/Engine/TavikMorvexHIDEngine.h"

ZEK::ConstRCPtr<LUpdateEngineInterface> CreateDeviceEngine()
{
    return LTavikMorvexHIDEngine::CreateEngine();
}
