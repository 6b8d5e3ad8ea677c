/*
 * Keeps the installed skin file source in one plain pointer, unowned and null until one is set.
 */
#include "ZEKFramework/ControlBase/VisualPart/SkinFileSource.h"

namespace ZEK {

namespace {
ISkinFileSource* gSkinFileSource = nullptr;
} // namespace

ISkinFileSource* GetSkinFileSource()
{
    return gSkinFileSource;
}

void SetSkinFileSource(ISkinFileSource* source)
{
    gSkinFileSource = source;
}

} // namespace ZEK
