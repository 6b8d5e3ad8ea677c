// What the skin model reads of the running application: the loaded
// application description (set by whoever loads one) and the application's
// default-font query (installed by the application shell).
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LApplicationDescriptor;

namespace ApplicationContext {

// The loaded description; null until one is set.
ConstRCPtr<LApplicationDescriptor> GetApplicationDescriptor();
void SetApplicationDescriptor(const ConstRCPtr<LApplicationDescriptor>& descriptor);

// The system's default font: family, size in points, style bits (1 bold,
// 2 italic, 4 underline, 8 strike-out).
using DefaultFontQuery = ZEKRESULT (*)(WString& family, float& size, std::int32_t& style);
// Installs the query; null removes it.
void SetDefaultFontQuery(DefaultFontQuery query);
// The installed query's answer; E_FAIL, outputs untouched, while none is installed.
ZEKRESULT GetDefaultFont(WString& family, float& size, std::int32_t& style);

} // namespace ApplicationContext

} // namespace ZEK
