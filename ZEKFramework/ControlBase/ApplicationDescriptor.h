// The loaded application description, root of the skin model: the
// application's name, the locales it has texts for and its application skins.
#pragma once

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>
#include <set>

namespace ZEK {

class LControlDescriptor;
class LFontDescriptor;

class LApplicationDescriptor : public virtual LRefCountedObject {
public:
    using AppSkinList = RCPtrArray<LAppSkin, 1, 0>;
    using LocaleList = Array<std::uint32_t>;
    using ControlList = RCPtrArray<LControlDescriptor, 1, 0>;

    LApplicationDescriptor(const LApplicationDescriptor&) = delete;
    LApplicationDescriptor& operator=(const LApplicationDescriptor&) = delete;
    ~LApplicationDescriptor() override;

    // A description with a new list of the same skins, the locales [9],
    // current locale 9 and no default font.
    static ConstRCPtr<LApplicationDescriptor> Create(const WString& name, const AppSkinList& skins);

    const WString& GetName() const { return mName; }
    void SetName(const WString& name) { mName = name; }
    const AppSkinList& GetAppSkins() const { return mAppSkins; }
    // Appends skin to the skin list: 0, E_INVALIDARG for null.
    ZEKRESULT AddAppSkin(const ConstRCPtr<LAppSkin>& skin);
    // Removes the skin at index: 0, E_INVALIDARG (nothing changes) for an
    // index past the list.
    ZEKRESULT RemoveAppSkinAt(std::uint32_t index);
    const LocaleList& GetLocales() const { return mLocales; }
    void SetLocales(const LocaleList& locales) { mLocales = locales; }
    std::uint32_t GetCurrentLocale() const { return mCurrentLocale; }
    const ConstRCPtr<LFontDescriptor>& GetDefaultFont() const { return mDefaultFontRCPtr; }
    void SetDefaultFont(const ConstRCPtr<LFontDescriptor>& font);

    // Chooses the current locale (locale, else its primary language, else 9)
    // and the secondary one (secondaryLocale, else its primary language), and
    // sets both on every string table of the description. 0, or E_FAIL when
    // the fallback 9 was applied.
    ZEKRESULT SetLocale(std::uint32_t locale, std::uint32_t secondaryLocale);
    // Empties map and collects the string tables of every skin but the
    // reserved "Framework.Skinning" into it; returns how many times an
    // identifier was met again with another table.
    std::int32_t CollectDescriptors(StringTableMap& map, bool share);
    // Adds the id of every entry of every string table of the description
    // (all skins, all controls and sub-controls) to ids; returns ids.
    std::set<WString>& CollectStringTableIds(std::set<WString>& ids) const;
    // The first table, in skin order and skipping the reserved skin, of the
    // skin whose root identifier this is or of the control found by it; the
    // null table when none.
    const ConstRCPtr<LStringTable>& FindStringTable(const ConstRCPtr<LControlIdentifier>& identifier) const;

    // On the description held by the application context: path names a skin
    // (its text), an application-level control of it and then sub-controls.
    // Appends the descriptors found to out (emptied first): 0 when all were
    // found, E_INVALIDARG for fewer than two names, E_FAIL at the first name
    // missing (or without a description).
    static ZEKRESULT FindControlDescriptorByPath(const WStringArray& path, ControlList& out);

    // Equal names (case-sensitive), the same locales, and skins that match
    // pairwise: names ignoring case, equal fonts and tables (both present),
    // and the same control objects.
    bool IsEqual(const ConstRCPtr<LApplicationDescriptor>& other) const;

    // The last application skin whose name equals name (AppSkinName::IsEqual);
    // null when none does.
    ConstRCPtr<LAppSkin> FindAppSkin(const AppSkinName& name) const;

private:
    LApplicationDescriptor(const WString& name, const AppSkinList& skins);

    WString mName;
    AppSkinList mAppSkins;
    LocaleList mLocales;
    std::uint32_t mCurrentLocale = LStringTable::kEnglish;
    ConstRCPtr<LFontDescriptor> mDefaultFontRCPtr;
};

using ApplicationDescriptorRCPtr = RCPtr<LApplicationDescriptor>;
using ConstApplicationDescriptorRCPtr = ConstRCPtr<LApplicationDescriptor>;

// The skin editor's own application skin, "Framework.Skinning" without
// suffixes, in the loaded description; null without a description or such a
// skin.
ConstRCPtr<LAppSkin> GetFrameworkSkinningAppSkin();

} // namespace ZEK
