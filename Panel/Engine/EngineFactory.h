// Creation of the program's device engine. The update processor calls this
// one function, so the processor does not depend on the concrete engine class.
#pragma once

#include "Panel/Engine/UpdateEngineInterface.h"

// A new engine for the device this program updates (null when none can be made).
ZEK::ConstRCPtr<LUpdateEngineInterface> CreateDeviceEngine();
