/*
 * Interns control identifiers in one registry shared by the whole program, keyed by the joined
 * text of class, skin and control name. Create gets the skin identifier first and appends the
 * control name to its text; Find composes the same key by hand and only looks it up, so both must
 * agree on separators and on the default class. ReleaseCircularReferences takes an identifier out
 * of that registry again.
 */
#include "ZEKFramework/ControlBase/ControlIdentifier.h"

#include "ZEKFramework/ControlBase/IdentifierRegistry.h"

namespace ZEK {

namespace {

// Never destroyed: identifiers held by other statics may be released after
// main returns and must still find their registry.
Detail::IdentifierRegistry<LControlIdentifier>& ControlIdentifierRegistry()
{
    static auto* const registry = new Detail::IdentifierRegistry<LControlIdentifier>();
    return *registry;
}

} // namespace

LControlIdentifier::LControlIdentifier(const WString& name, const ConstRCPtr<LSkinIdentifier>& skinIdentifier,
                                       const WString& text)
    : mName(name), mSkinIdentifierRCPtr(skinIdentifier), mText(text)
{
}

LControlIdentifier::~LControlIdentifier() = default;

ConstRCPtr<LControlIdentifier> LControlIdentifier::Create(const WString& className, const WString& skinName,
                                                          const WString& name)
{
    if (name.IsEmpty()) {
        return nullptr;
    }
    const ConstRCPtr<LSkinIdentifier> skinIdentifier = LSkinIdentifier::Create(className, skinName);
    const Detail::JoinedText text(skinIdentifier->GetText().View(), name.View());
    return ControlIdentifierRegistry().Intern(
        text.View(), [&](const WString& joined) { return new LControlIdentifier(name, skinIdentifier, joined); });
}

ConstRCPtr<LControlIdentifier> LControlIdentifier::Find(const WString& className, const WString& skinName,
                                                        const WString& name)
{
    if (name.IsEmpty()) {
        return nullptr;
    }
    // Composed without LSkinIdentifier::Create, which would intern a skin identifier for a mere
    // lookup. An empty class with skin "Main" and name "OK" looks up kAppClassName, "Main" and
    // "OK", joined by separators.
    WString text(className.IsEmpty() ? WString(LSkinIdentifier::kAppClassName) : className);
    text += Detail::IdentifierSeparator();
    text += skinName;
    text += Detail::IdentifierSeparator();
    text += name;
    return ControlIdentifierRegistry().Find(text.View());
}

WString LControlIdentifier::ToString() const
{
    return mText;
}

ZEKRESULT LControlIdentifier::ReleaseCircularReferences()
{
    // Once removed, a later Create of the same text can make a second object, which no longer
    // equals this one by pointer.
    ControlIdentifierRegistry().Remove(this);
    return CircularReferencesReleased();
}

std::uint32_t LControlIdentifier::GetRegistryCount()
{
    return ControlIdentifierRegistry().GetCount();
}

ConstRCPtr<LControlIdentifier> LControlIdentifier::GetRegistryEntry(std::uint32_t index)
{
    return ControlIdentifierRegistry().GetAt(index);
}

} // namespace ZEK
