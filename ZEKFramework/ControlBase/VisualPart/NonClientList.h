// A named set of docked parts that a look draws around its client part.
// Lists are immutable values (only the name may change) interned in one
// process-wide registry; a list without a name of its own is named "*"
// followed by its text. The shared empty list, outside the registry, stands
// for "no non-client parts" and is recognised by identity.
#pragma once

#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {

class LNonClientList : public virtual LRefCountedObject {
public:
    using DockedPartArray = ConstRCPtrArray<LDockedPart, 1, 0>;

    // An unregistered list named name holding the non-null docked parts,
    // sorted by the docked-part order (equal ones in their given order).
    LNonClientList(const WString& name, const DockedPartArray& dockedParts);
    LNonClientList(const LNonClientList&) = delete;
    LNonClientList& operator=(const LNonClientList&) = delete;
    ~LNonClientList() override;

    // The registered list named name with these docked parts. Null for a "*"
    // name, for a registered name with other docked parts, and for the empty
    // name with docked parts; the empty name without docked parts gives the
    // shared empty list. A generated list with the same docked parts adopts
    // the name.
    static ConstRCPtr<LNonClientList> GetOrCreate(const WString& name, const DockedPartArray& dockedParts);
    // The registered list with these docked parts (of any name), else a new
    // one with a generated name.
    static ConstRCPtr<LNonClientList> GetGenerated(const DockedPartArray& dockedParts);
    // The first registered list named exactly name; when there is none and
    // load is set, the list stored under name in the skin folder.
    static ConstRCPtr<LNonClientList> FindByName(const WString& name, bool load);
    // Replaces names with the names of the registered lists ("*" names only
    // when includeGenerated is set) and of the lists stored in the skin
    // folder, without duplicates, in ordinal order. Returns the count.
    static std::uint32_t GetAllNames(WStringArray& names, bool includeGenerated);
    // Gives the registered list oldName the name newName. E_INVALIDARG for an
    // empty or "*" new name, a name that a registered or stored list has, or
    // one that would move the list past another list of the same docked parts
    // in the registry order; E_FAIL when oldName is not registered; else 0.
    static ZEKRESULT Rename(const WString& oldName, const WString& newName);
    // The shared empty list: empty name, no docked parts, never registered.
    static const ConstRCPtr<LNonClientList>& GetEmpty();
    // The registry's size (for diagnostics and tests).
    static std::uint32_t GetRegistryCount();

    const WString& GetName() const { return mName; }
    std::uint32_t GetCount() const { return mDockedParts.GetCount(); }
    // The docked part at index; index must be below GetCount().
    const ConstRCPtr<LDockedPart>& GetAt(std::uint32_t index) const { return *mDockedParts.GetAt(index); }

    // The same docked-part instances at every position; false for null.
    bool HasSameDockedParts(const ConstRCPtr<LNonClientList>& other) const;
    // The same docked parts and names equal ignoring case.
    bool IsEqual(const ConstRCPtr<LNonClientList>& other) const;
    // Fewer docked parts first, then the docked parts position by position,
    // then names ignoring case; false for null.
    bool IsLess(const ConstRCPtr<LNonClientList>& other) const;

    // The docked parts' texts in ordinal order, joined without separator.
    WString ToString() const override;
    // Leaves the registry; 0 when only the caller's reference is left.
    ZEKRESULT ReleaseCircularReferences() override;

private:
    WString mName;
    DockedPartArray mDockedParts;
};

using NonClientListRCPtr = RCPtr<LNonClientList>;
using ConstNonClientListRCPtr = ConstRCPtr<LNonClientList>;

} // namespace ZEK
