// The interned name of one skin of one control class: (class name, skin
// name). One text maps to one shared object, so identifiers compare by
// pointer. Application-level skins have an empty class name or "-App-".
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LSkinIdentifier : public virtual LRefCountedObject {
public:
    // The class name of application-level skins in the text form.
    static constexpr const char* kAppClassName = "-App-";

    LSkinIdentifier(const LSkinIdentifier&) = delete;
    LSkinIdentifier& operator=(const LSkinIdentifier&) = delete;
    ~LSkinIdentifier() override;

    // The interned identifier of the pair; never null.
    static ConstRCPtr<LSkinIdentifier> Create(const WString& className, const WString& skinName);

    // "class:skin", or "-App-:skin" when the class name is empty.
    WString ToString() const override;
    // The same text, made once: an identifier never changes.
    const WString& GetText() const { return mText; }
    // Leaves the registry; 0 when only the caller's reference is left.
    ZEKRESULT ReleaseCircularReferences() override;

    // False for null, else whether the two texts are equal.
    bool IsEqual(const ConstRCPtr<LSkinIdentifier>& other) const;

    const WString& GetClassName() const { return mClassName; }
    const WString& GetSkinName() const { return mSkinName; }

    // The registry's current contents, in order (for diagnostics and tests).
    static std::uint32_t GetRegistryCount();
    static ConstRCPtr<LSkinIdentifier> GetRegistryEntry(std::uint32_t index);

private:
    LSkinIdentifier(const WString& className, const WString& skinName, const WString& text);

    const WString mClassName;
    const WString mSkinName;
    const WString mText;
};

using SkinIdentifierRCPtr = RCPtr<LSkinIdentifier>;
using ConstSkinIdentifierRCPtr = ConstRCPtr<LSkinIdentifier>;

} // namespace ZEK
