/*
 * Interns class and skin name pairs under one joined text, which serves as the registry key.
 * Create builds the text and has the registry supply the matching object. The strings are const
 * members, so an identifier can be shared freely without its key going stale.
 */
#include "ZEKFramework/ControlBase/SkinIdentifier.h"

#include "ZEKFramework/ControlBase/IdentifierRegistry.h"

namespace ZEK {

namespace {

// Never destroyed: identifiers held by other statics may be released after
// main returns and must still find their registry.
Detail::IdentifierRegistry<LSkinIdentifier>& SkinIdentifierRegistry()
{
    static auto* const registry = new Detail::IdentifierRegistry<LSkinIdentifier>();
    return *registry;
}

} // namespace

LSkinIdentifier::LSkinIdentifier(const WString& className, const WString& skinName, const WString& text)
    : mClassName(className), mSkinName(skinName), mText(text)
{
}

LSkinIdentifier::~LSkinIdentifier() = default;

ConstRCPtr<LSkinIdentifier> LSkinIdentifier::Create(const WString& className, const WString& skinName)
{
    // Never destroyed, like the registry, so Create still works while other statics are torn down.
    static const WString* const appClassName = new WString(kAppClassName);
    const Detail::JoinedText text((className.IsEmpty() ? *appClassName : className).View(), skinName.View());
    // The names are stored as passed: an identifier made from "" and "Flat" has the text
    // "-App-:Flat" yet reports an empty class name.
    return SkinIdentifierRegistry().Intern(
        text.View(), [&](const WString& joined) { return new LSkinIdentifier(className, skinName, joined); });
}

WString LSkinIdentifier::ToString() const
{
    return mText;
}

ZEKRESULT LSkinIdentifier::ReleaseCircularReferences()
{
    SkinIdentifierRegistry().Remove(this);
    return CircularReferencesReleased();
}

bool LSkinIdentifier::IsEqual(const ConstRCPtr<LSkinIdentifier>& other) const
{
    if (!other) {
        return false;
    }
    // The text comparison covers distinct objects with equal text, possible once one has left the
    // registry.
    return other.Get() == this || other->mText == mText;
}

std::uint32_t LSkinIdentifier::GetRegistryCount()
{
    return SkinIdentifierRegistry().GetCount();
}

ConstRCPtr<LSkinIdentifier> LSkinIdentifier::GetRegistryEntry(std::uint32_t index)
{
    return SkinIdentifierRegistry().GetAt(index);
}

} // namespace ZEK
