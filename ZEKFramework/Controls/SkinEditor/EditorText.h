// Texts of the skin editor made from its own skin's texts and from numbers.
//
// A label format or a title of the editor skin ("%u looks", "Edit %s of %s")
// is filled in here and never handed to printf: "%s" takes the next argument
// as a text, "%d" and "%i" the next as a whole number and "%u" the next as a
// whole number that is not negative; "%%" writes one "%". Every other "%"
// prints as it stands (another conversion, a width, a placeholder whose
// argument is missing or of the other kind, a "%" at the end).
// Numbers are written in the C locale whatever locale the process runs in
// (the framework's own formatting; WString(double, decimals) gives "%f").
#pragma once

#include "ZEKFramework/Utilities/Storage/SkinTextFormat.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <initializer_list>

namespace ZEK {

WString FormatEditorText(const WString& format, std::initializer_list<SkinTextArgument> arguments);

} // namespace ZEK
