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
    WString text(className.IsEmpty() ? WString(kAppClassName) : className);
    text += Detail::IdentifierSeparator();
    text += skinName;
    return SkinIdentifierRegistry().Intern(text, [&] { return new LSkinIdentifier(className, skinName, text); });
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
