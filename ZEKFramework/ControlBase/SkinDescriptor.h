// One skin of one control class: the looks a control of that class wears in
// this skin and the sub-controls the skin places inside it. A skin descriptor
// is named by its skin identifier (class name, skin name) and owned by the
// control identifier of the control that wears it. Every live skin descriptor
// is kept in a process-wide registry in creation order; the registry's
// reference is internal, so a skin descriptor leaves it when its last outside
// holder lets go.
#pragma once

#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/SkinIdentifier.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {

class LControlDescriptor;
class LLookDescriptor;

class LSkinDescriptor : public virtual LRefCountedObject {
public:
    // The looks in look-index order; entries may be null. (The same type as
    // LookList of the look descriptors.)
    using LookListType = LRCPtrArray<LLookDescriptor, 1, 0>;
    // The sub-controls in sub-control order; may be shared by several skins.
    using SubControlList = LRCPtrArray<LControlDescriptor, 1, 0>;
    using ControlDescriptorArray = RCPtrArray<LControlDescriptor, 1, 0>;

    // Identifier (className, skinName), the given owner (may be null), no
    // look list, a new empty sub-control list; registered.
    LSkinDescriptor(const WString& skinName, const WString& className, const ConstRCPtr<LControlIdentifier>& owner);
    LSkinDescriptor(const LSkinDescriptor&) = delete;
    LSkinDescriptor& operator=(const LSkinDescriptor&) = delete;
    ~LSkinDescriptor() override;

    static ConstRCPtr<LSkinDescriptor> Create(const WString& skinName, const WString& className,
                                              const ConstRCPtr<LControlIdentifier>& owner = nullptr);
    // A new skin (className, skinName) owned by the control controlName of
    // the skin (ownerClassName, ownerSkinName); without owner when
    // ownerSkinName is empty (or controlName is).
    static ConstRCPtr<LSkinDescriptor> CreateWithIdentifier(const WString& skinName, const WString& className,
                                                            const WString& ownerClassName, const WString& ownerSkinName,
                                                            const WString& controlName);

    // Leaves the registry; 0 when only the caller's reference is left.
    ZEKRESULT ReleaseCircularReferences() override;

    // Never null.
    const ConstRCPtr<LSkinIdentifier>& GetIdentifier() const { return mIdentifierRCPtr; }
    // Replaces the identifier (renaming a class or a skin); null is ignored.
    void SetIdentifier(const ConstRCPtr<LSkinIdentifier>& identifier);
    const WString& GetClassName() const { return mIdentifierRCPtr->GetClassName(); }
    const WString& GetSkinName() const { return mIdentifierRCPtr->GetSkinName(); }

    // May be null.
    const ConstRCPtr<LControlIdentifier>& GetOwner() const { return mOwnerRCPtr; }
    // E_INVALIDARG for null (nothing changes), else 0.
    ZEKRESULT SetOwner(const ConstRCPtr<LControlIdentifier>& owner);

    // Null until set.
    const ConstRCPtr<LookListType>& GetLookList() const { return mLookListRCPtr; }
    void SetLookList(const ConstRCPtr<LookListType>& lookList);

    // Never null.
    const ConstRCPtr<SubControlList>& GetSubControls() const { return mSubControlsRCPtr; }
    // Makes the skin hold list itself (shared, not copied); a null list
    // becomes a new empty one.
    void SetSubControlList(const ConstRCPtr<SubControlList>& list);
    // Empties the present list and appends every element of controls in
    // order; the list object stays the same, so every skin sharing it sees
    // the new contents. Returns 0.
    ZEKRESULT SetSubControls(const ControlDescriptorArray& controls);

    bool IsStoredExternally() const { return mStoredExternally; }
    void SetStoredExternally(bool storedExternally) { mStoredExternally = storedExternally; }
    const WStringArray& GetSuffixes() const { return mSuffixes; }
    void SetSuffixes(const WStringArray& suffixes) { mSuffixes = suffixes; }

    // A new skin of the same class and owner named newSkinName (this skin's
    // name when empty), with copies of the looks (without their replacement
    // parts when withoutLookParts) and this skin's sub-control list, shared.
    // The stored-externally flag and the suffixes are not copied.
    ConstRCPtr<LSkinDescriptor> Duplicate(const WString& newSkinName, bool withoutLookParts) const;

    // The index of the last sub-control named name (case-sensitive; an empty
    // name matches a sub-control without identifier), or -1.
    std::int32_t IndexOfSubControl(const WString& name) const;

    // The largest layout order, tab stop and z-order of the sub-controls
    // that have a layout; 0 each without any. A largest tab stop below 0 is
    // reported as 0. Returns 0.
    ZEKRESULT GetMaxOrders(std::int32_t& layoutOrder, std::int32_t& tabStop, std::int32_t& zOrder) const;

    // Every second look (indices 0, 2, 4, ...) takes the replacement parts
    // of the other list's look at the same index, or none past its end.
    // E_INVALIDARG for a null list, else 0.
    ZEKRESULT CopyLookParts(const ConstRCPtr<LookListType>& other);

    // The first registered skin descriptor with that identifier object, or null.
    static ConstRCPtr<LSkinDescriptor> FindByIdentifier(const ConstRCPtr<LSkinIdentifier>& identifier);

    // The distinct skin names of the registered skins of className, sorted
    // (ordinal); returns their count.
    static std::uint32_t GetSkinNamesForClass(const WString& className, WStringArray& names);

    // Gives every registered control descriptor wearing a skin with
    // identifier K (and not in excluded) the looks of source (keeping the
    // replacement parts of its present looks index by index) and source's
    // sub-control list. Returns the number of descriptors changed.
    static std::uint32_t ApplyToUsers(const ConstRCPtr<LSkinIdentifier>& identifier,
                                      const ConstRCPtr<LSkinDescriptor>& source,
                                      const ControlDescriptorArray& excluded);

    // The registry's current contents, in creation order (for diagnostics and tests).
    static std::uint32_t GetRegistryCount();
    static ConstRCPtr<LSkinDescriptor> GetRegistryEntry(std::uint32_t index);

private:
    ConstRCPtr<LSkinIdentifier> mIdentifierRCPtr;
    ConstRCPtr<LControlIdentifier> mOwnerRCPtr;
    ConstRCPtr<LookListType> mLookListRCPtr;
    RCPtr<SubControlList> mSubControlsRCPtr;
    bool mStoredExternally = false;
    WStringArray mSuffixes;
};

using SkinDescriptorRCPtr = RCPtr<LSkinDescriptor>;
using ConstSkinDescriptorRCPtr = ConstRCPtr<LSkinDescriptor>;

} // namespace ZEK
