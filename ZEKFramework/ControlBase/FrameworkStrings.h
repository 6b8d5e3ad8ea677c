// The framework's own localised texts (edit menu captions, remaining-time
// units, start-up and error-id messages, renderer and image errors, the file
// dialog's failures) in nine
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

// The locale of kLocales whose texts belong in a window of locale (a Windows
// locale id): locale itself when listed; Chinese in traditional script for
// Taiwan, Hong Kong and Macao; else its primary language when listed; else
// English.
std::uint32_t LocaleFor(std::uint32_t locale);

// The shared table answers in LocaleFor(locale) from now on, with English
// second. The control factory calls it on the UI thread with the locale the
// application description's texts take, so that the framework's texts (time
// units, edit commands, messages) are in the language of the window.
void SelectLocale(std::uint32_t locale);

} // namespace ZEK::FrameworkStrings
