// Looks: one visual state of a control. A look's contents (client part, an
// optional non-client list and an optional text placement) exist once per
// process as an LLookDescriptorBase in a sorted registry, found by name or by
// value; a look interned by value without a given name is named "*" followed
// by its text form. A skin's look list holds one LLookDescriptor per entry,
// which refers to a base and may carry replacement parts for that one use.
#pragma once

#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {

class LLookDescriptorBase : public virtual LRefCountedObject {
public:
    // Stores the four values; does not register.
    LLookDescriptorBase(const WString& name, const ConstRCPtr<LDockedPart>& clientPart,
                        const ConstRCPtr<LNonClientList>& nonClientList, const ConstRCPtr<LLookTextDescriptor>& text);
    LLookDescriptorBase(const LLookDescriptorBase&) = delete;
    LLookDescriptorBase& operator=(const LLookDescriptorBase&) = delete;
    ~LLookDescriptorBase() override;

    // The registered base named name with these values. Null when name is
    // empty or begins with "*", when clientPart is null, or when name is taken
    // by a base with other values. A generated base with equal values adopts
    // the name.
    static ConstRCPtr<LLookDescriptorBase> Create(const WString& name, const ConstRCPtr<LDockedPart>& clientPart,
                                                  const ConstRCPtr<LNonClientList>& nonClientList,
                                                  const ConstRCPtr<LLookTextDescriptor>& text);
    // The registered base with these values (the first in name order), else a
    // new one with a generated name. Null when clientPart is null.
    static ConstRCPtr<LLookDescriptorBase> FindOrCreate(const ConstRCPtr<LDockedPart>& clientPart,
                                                        const ConstRCPtr<LNonClientList>& nonClientList,
                                                        const ConstRCPtr<LLookTextDescriptor>& text);
    // The registered base named exactly name; when there is none and load is
    // set, the look stored under name in the skin folder. Null otherwise.
    static ConstRCPtr<LLookDescriptorBase> FindByName(const WString& name, bool load);
    // Replaces names with the registered names (without "*" names unless
    // includeGenerated) and the stored look names, each once, sorted
    // ordinally. Returns the count.
    static std::uint32_t GetAllNames(WStringArray& names, bool includeGenerated);
    // Renames the base named oldName. E_INVALIDARG when newName is empty,
    // begins with "*" or is a name GetAllNames lists; E_FAIL when no base is
    // named oldName. The base moves to its new place in the registry.
    static ZEKRESULT Rename(const WString& oldName, const WString& newName);
    // Inserts a base built by hand (as the XML reader does once the base's
    // values are complete) at its upper-bound place in the registry. Null and
    // already registered bases are ignored.
    static void Register(const RCPtr<LLookDescriptorBase>& base);

    // The registry's size and entry (for diagnostics and tests); GetRegistryEntry
    // gives null past the end.
    static std::uint32_t GetRegistryCount();
    static ConstRCPtr<LLookDescriptorBase> GetRegistryEntry(std::uint32_t index);

    const WString& GetName() const { return mName; }
    // Never null in a base made by Create or FindOrCreate.
    const ConstRCPtr<LDockedPart>& GetClientPart() const { return mClientPart; }
    // May be null.
    const ConstRCPtr<LNonClientList>& GetNonClientList() const { return mNonClientList; }
    // May be null.
    const ConstRCPtr<LLookTextDescriptor>& GetText() const { return mText; }

    // Set the values of a base built by hand, before it is registered. A
    // registered base never changes its values.
    void SetClientPart(const ConstRCPtr<LDockedPart>& clientPart);
    void SetNonClientList(const ConstRCPtr<LNonClientList>& nonClientList);
    void SetText(const ConstRCPtr<LLookTextDescriptor>& text);

    // Equal values: each of the three parts both null or equal. Names are not
    // compared. False for null.
    bool IsEqual(const ConstRCPtr<LLookDescriptorBase>& other) const;
    // The registry order: client part, non-client list, text (null first in
    // each), then name (ordinal). False for null.
    bool IsLess(const ConstRCPtr<LLookDescriptorBase>& other) const;
    // Equal values and names, or IsLess. False for null.
    bool IsLessOrSame(const ConstRCPtr<LLookDescriptorBase>& other) const;

    // The client part's text form, then ":" and the non-client list's name
    // when there is one, then ":" and the text's form when there is one.
    WString ToString() const override;
    // Leaves the registry; 0 when only the caller's reference is left.
    ZEKRESULT ReleaseCircularReferences() override;

private:
    WString mName;
    ConstRCPtr<LDockedPart> mClientPart;
    ConstRCPtr<LNonClientList> mNonClientList;
    ConstRCPtr<LLookTextDescriptor> mText;
};

using LookDescriptorBaseRCPtr = RCPtr<LLookDescriptorBase>;
using ConstLookDescriptorBaseRCPtr = ConstRCPtr<LLookDescriptorBase>;

class LLookDescriptor : public virtual LTaggableObject {
public:
    // A look of base with no replacement parts.
    explicit LLookDescriptor(const ConstRCPtr<LLookDescriptorBase>& base);
    LLookDescriptor(const LLookDescriptor&) = delete;
    LLookDescriptor& operator=(const LLookDescriptor&) = delete;
    ~LLookDescriptor() override;

    // A new look of base; null for a null base.
    static ConstRCPtr<LLookDescriptor> Create(const ConstRCPtr<LLookDescriptorBase>& base);
    // The same, under the name the editor's commands use.
    static ConstRCPtr<LLookDescriptor> CreateFromBase(const ConstRCPtr<LLookDescriptorBase>& base)
    {
        return Create(base);
    }

    const ConstRCPtr<LLookDescriptorBase>& GetBase() const { return mBase; }
    // The replacement parts of this use; each null when the base's applies. The
    // text may be LLookTextDescriptor::GetEmpty(): this use has no label text.
    const ConstRCPtr<LDockedPart>& GetClientPart() const { return mClientPart; }
    const ConstRCPtr<LNonClientList>& GetNonClientList() const { return mNonClientList; }
    const ConstRCPtr<LLookTextDescriptor>& GetText() const { return mText; }

    // A new look with no tag and the same base, with this look's replacement
    // parts (shared) unless withoutParts. Null without a base and while the
    // XML reader holds a pending look.
    ConstRCPtr<LLookDescriptor> Copy(bool withoutParts) const;
    // Replaces the three replacement parts (each may be null); returns 0.
    ZEKRESULT SetParts(const ConstRCPtr<LDockedPart>& clientPart, const ConstRCPtr<LNonClientList>& nonClientList,
                       const ConstRCPtr<LLookTextDescriptor>& text);

    // The base's text form; empty without a base.
    WString ToString() const override;

private:
    ConstRCPtr<LLookDescriptorBase> mBase;
    ConstRCPtr<LDockedPart> mClientPart;
    ConstRCPtr<LNonClientList> mNonClientList;
    ConstRCPtr<LLookTextDescriptor> mText;
};

using LookDescriptorRCPtr = RCPtr<LLookDescriptor>;
using ConstLookDescriptorRCPtr = ConstRCPtr<LLookDescriptor>;

// A skin's look list: one entry per look slot, entries may be empty.
using LookList = LRCPtrArray<LLookDescriptor, 1, 0>;

// A new look list of count empty entries.
RCPtr<LookList> CreateLookList(std::uint32_t count);

// The look the XML description reader is building (one per process, set and
// cleared by the reader). While it is set, LLookDescriptor::Copy gives null.
ConstRCPtr<LLookDescriptor>& XmlPendingLook();

} // namespace ZEK
