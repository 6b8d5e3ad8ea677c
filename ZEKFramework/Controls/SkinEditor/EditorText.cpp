/*
 * Fills editor formats, passing on which conversion letters take signed and unsigned numbers.
 */
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"

namespace ZEK {

WString FormatEditorText(const WString& format, std::initializer_list<SkinTextArgument> arguments)
{
    return FormatSkinTextWith(format, u"di", u"u", arguments);
}

} // namespace ZEK
