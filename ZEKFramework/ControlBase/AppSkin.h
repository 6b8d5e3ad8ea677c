// One application skin: a complete, selectable look of the application. It
// holds its name with suffixes, a default font, the application-level texts
// and the top controls of the application's windows.
#pragma once

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>
#include <map>

namespace ZEK {

class LFontDescriptor;

// String tables keyed by control identifier, the keys ordered by their text
// (declared alike in ControlDescriptor.h, which defines the order).
struct IdentifierTextLess;
using StringTableMap = std::map<ConstRCPtr<LControlIdentifier>, ConstRCPtr<LStringTable>, IdentifierTextLess>;

// The name of an application skin: a name and further name parts.
class AppSkinName {
public:
    AppSkinName();
    AppSkinName(const WString& name, const WStringArray& suffixes);
    AppSkinName(const AppSkinName&) = default;
    AppSkinName& operator=(const AppSkinName&) = default;
    virtual ~AppSkinName();

    // The name alone without suffixes, else name "--" suffix1 "_" suffix2 ...;
    // the text that identifies the skin elsewhere.
    WString ToString() const;
    // The same number of suffixes, and the name and every suffix equal
    // ignoring case (the suffixes compared from the last).
    bool IsEqual(const AppSkinName& other) const;

    WString name;
    WStringArray suffixes;
};

class LAppSkin : public virtual LTaggableObject {
public:
    using ControlList = RCPtrArray<LControlDescriptor, 1, 0>;

    // The name of an application skin that is never collected for texts.
    static constexpr const char* kFrameworkSkinningName = "Framework.Skinning";

    LAppSkin(const LAppSkin&) = delete;
    LAppSkin& operator=(const LAppSkin&) = delete;
    ~LAppSkin() override;

    // A skin with a copy of the name, the font and table (both may be null)
    // and a new list of the same descriptors; each descriptor is then
    // re-identified as an application-level control of this skin.
    static ConstRCPtr<LAppSkin> Create(const AppSkinName& name, const ConstRCPtr<LFontDescriptor>& font,
                                       const ConstRCPtr<LStringTable>& stringTable, const ControlList& controls);

    // The name without suffixes.
    WString ToString() const override;

    // A new skin into out that is a copy of source (CopyFrom); E_INVALIDARG
    // (out emptied) for a null source, else 0.
    static ZEKRESULT Duplicate(const ConstRCPtr<LAppSkin>& source, ConstRCPtr<LAppSkin>& out);
    // Makes this skin a copy of source: its name and suffixes, a font of its
    // own with equal values (none when source has none), source's string
    // table (shared), and a duplicate of each control descriptor of source
    // re-identified under this skin's name. Returns this skin.
    LAppSkin& CopyFrom(const LAppSkin& source);
    // Renames the skin and re-identifies its control descriptors under the
    // new name; returns the skin's name.
    const AppSkinName& SetName(const AppSkinName& name);

    const AppSkinName& GetName() const { return mName; }
    const ConstRCPtr<LFontDescriptor>& GetFont() const { return mFontRCPtr; }
    void SetFont(const ConstRCPtr<LFontDescriptor>& font);
    const ConstRCPtr<LStringTable>& GetStringTable() const { return mStringTableRCPtr; }
    void SetStringTable(const ConstRCPtr<LStringTable>& stringTable) { mStringTableRCPtr = stringTable; }
    const ControlList& GetControls() const { return mControls; }
    // The list itself, for the editor's adding and removing of top-level
    // controls.
    ControlList& GetControls() { return mControls; }

    // Whether the name is exactly the reserved "Framework.Skinning" (suffixes
    // do not count).
    bool IsFrameworkSkinning() const;

    // ("-App-", the name text, "-Root-"): names the skin itself where string
    // tables are keyed by identifier.
    ConstRCPtr<LControlIdentifier> GetRootControlIdentifier() const;
    // The index of the last control whose name is exactly name, or -1.
    std::int32_t IndexOfControl(const WString& name) const;
    // Enters the skin's table under its root identifier and the tables of
    // every control below it into map. An identifier met again with another
    // table counts a conflict; with share, the skin adopts the mapped table,
    // a control only when the two tables hold equal entries.
    void CollectStringTables(StringTableMap& map, std::int32_t& conflicts, bool share);

private:
    LAppSkin(const AppSkinName& name, const ConstRCPtr<LFontDescriptor>& font,
             const ConstRCPtr<LStringTable>& stringTable, const ControlList& controls);

    AppSkinName mName;
    ConstRCPtr<LFontDescriptor> mFontRCPtr;
    ConstRCPtr<LStringTable> mStringTableRCPtr;
    ControlList mControls;
};

using AppSkinRCPtr = RCPtr<LAppSkin>;
using ConstAppSkinRCPtr = ConstRCPtr<LAppSkin>;

} // namespace ZEK
