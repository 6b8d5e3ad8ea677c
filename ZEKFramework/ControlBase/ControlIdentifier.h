// The interned name of one control inside one skin: (skin identifier, control
// name). One text maps to one shared object, so identifiers compare by
// pointer.
#pragma once

#include "ZEKFramework/ControlBase/SkinIdentifier.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LControlIdentifier : public virtual LRefCountedObject {
public:
    // The name of an application skin's root control.
    static constexpr const char* kRootControlName = "-Root-";

    LControlIdentifier(const LControlIdentifier&) = delete;
    LControlIdentifier& operator=(const LControlIdentifier&) = delete;
    ~LControlIdentifier() override;

    // The interned identifier of name under the skin identifier (className,
    // skinName); null, and nothing interned, when name is empty.
    static ConstRCPtr<LControlIdentifier> Create(const WString& className, const WString& skinName,
                                                 const WString& name);

    // The identifier Create would give when it is registered already; null,
    // and nothing registered, when it is not.
    static ConstRCPtr<LControlIdentifier> Find(const WString& className, const WString& skinName, const WString& name);

    // The skin identifier's text, ":", the name.
    WString ToString() const override;
    // The same text, made once: an identifier never changes.
    const WString& GetText() const { return mText; }
    // Leaves the registry; 0 when only the caller's reference is left.
    ZEKRESULT ReleaseCircularReferences() override;

    const WString& GetName() const { return mName; }
    const ConstRCPtr<LSkinIdentifier>& GetSkinIdentifier() const { return mSkinIdentifierRCPtr; }

    // The registry's current contents, in order (for diagnostics and tests).
    static std::uint32_t GetRegistryCount();
    static ConstRCPtr<LControlIdentifier> GetRegistryEntry(std::uint32_t index);

private:
    LControlIdentifier(const WString& name, const ConstRCPtr<LSkinIdentifier>& skinIdentifier, const WString& text);

    const WString mName;
    const ConstRCPtr<LSkinIdentifier> mSkinIdentifierRCPtr;
    const WString mText;
};

using ControlIdentifierRCPtr = RCPtr<LControlIdentifier>;
using ConstControlIdentifierRCPtr = ConstRCPtr<LControlIdentifier>;

} // namespace ZEK
