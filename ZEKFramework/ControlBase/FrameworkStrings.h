// The framework's own localised texts (edit menu captions, remaining-time
// units, start-up and error-id messages, renderer and image errors) in nine
// languages, built into the program as one process-wide string table.
#pragma once

#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"

#include <array>
#include <cstdint>

namespace ZEK::FrameworkStrings {

// The locales every framework string has a text for: English, Spanish,
// German, Japanese, French, Italian, Korean, Chinese traditional (a full
// language id) and Chinese simplified.
inline constexpr std::array<std::uint32_t, 9> kLocales = {9, 10, 7, 17, 12, 16, 18, 0x7C04, 4};

// The entry map of all framework strings (empty help texts, one text per
// locale above). Built on the first call, once per process; thread-safe.
const LStringTable::EntryMap& GetEntries();

// The framework string table, made from GetEntries() on the first call. Every
// call returns the same table with one more reference; thread-safe. Its
// locales start as those of any new table; holders may set them on the UI thread.
ConstRCPtr<LStringTable> GetTable();

} // namespace ZEK::FrameworkStrings
