/*
 * Manages an application's skins and locales and searches the tree of skins, controls and
 * sub-controls. SetLocale picks a usable locale and pushes it into the string tables of that tree.
 * CollectDescriptors and FindStringTable leave out the "Framework.Skinning" skin, while SetLocale
 * and CollectStringTableIds include it. FindControlDescriptorByPath and
 * GetFrameworkSkinningAppSkin work on the description that ApplicationServices supplies, whichever
 * object the caller holds.
 */
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"

#include <new>

namespace ZEK {

namespace {

const ConstRCPtr<LStringTable>& NullStringTable()
{
    // FindStringTable returns a reference, so its null answer needs an object that outlives the
    // call.
    static const ConstRCPtr<LStringTable> null;
    return null;
}

bool Contains(const Array<std::uint32_t>& locales, std::uint32_t locale)
{
    for (std::uint32_t i = 0; i < locales.GetCount(); ++i) {
        if (*locales.GetAt(i) == locale) {
            return true;
        }
    }
    return false;
}

void SetTableLocales(const ConstRCPtr<LStringTable>& table, std::uint32_t current, std::uint32_t secondary)
{
    if (!table) {
        return;
    }
    // The table is changed in place. Skins made by LAppSkin::CopyFrom share their source's table,
    // so a locale set through one skin shows in the others as well.
    RCPtr<LStringTable> writable(ConstCastRCPtr(table));
    writable->SetCurrentLocale(current);
    writable->SetSecondaryLocale(secondary);
}

void AddEntryIds(const ConstRCPtr<LStringTable>& table, std::set<WString>& ids)
{
    if (!table) {
        return;
    }
    for (const auto& entry : table->GetEntries()) {
        ids.insert(entry.first);
    }
}

// Walks depth first: the control's own table, then the sub-controls that its skin holds. A null
// control, or one without a skin or sub-control list, ends the branch. Ids found in several tables
// end up in the set once.
void AddControlEntryIds(const ConstRCPtr<LControlDescriptor>& control, std::set<WString>& ids)
{
    if (!control) {
        return;
    }
    AddEntryIds(control->GetStringTable(), ids);
    const ConstRCPtr<LSkinDescriptor>& skin = control->GetSkin();
    if (!skin) {
        return;
    }
    const auto& subControls = skin->GetSubControls();
    if (!subControls) {
        return;
    }
    for (std::uint32_t i = 0; i < subControls->GetCount(); ++i) {
        AddControlEntryIds(*subControls->GetAt(i), ids);
    }
}

// Both fonts present and equal in every value; the relative-size flag counts
// only for a size other than 0.
bool FontsMatch(const ConstRCPtr<LFontDescriptor>& left, const ConstRCPtr<LFontDescriptor>& right)
{
    if (!left || !right) {
        return false;
    }
    if (!(left->family == right->family) || left->style != right->style || left->size != right->size) {
        return false;
    }
    if (left->size != 0.0f && left->sizeIsRelative != right->sizeIsRelative) {
        return false;
    }
    return left->textDecoration == right->textDecoration && left->xOverflow == right->xOverflow &&
           left->yOverflow == right->yOverflow;
}

// Two null entries match. Otherwise the names are compared ignoring case, both skins need a font
// and a string table, and the controls must be the very same descriptor objects in the same order.
// A skin with controls therefore does not match its own Duplicate, whose descriptors are new
// objects.
bool SkinsMatch(const ConstRCPtr<LAppSkin>& left, const ConstRCPtr<LAppSkin>& right)
{
    if (!left || !right) {
        return left.Get() == right.Get();
    }
    if (!left->GetName().IsEqual(right->GetName())) {
        return false;
    }
    if (!FontsMatch(left->GetFont(), right->GetFont())) {
        return false;
    }
    const ConstRCPtr<LStringTable>& leftTable = left->GetStringTable();
    if (!leftTable || !leftTable->HasEqualEntries(right->GetStringTable())) {
        return false;
    }
    const LAppSkin::ControlList& leftControls = left->GetControls();
    const LAppSkin::ControlList& rightControls = right->GetControls();
    const std::uint32_t count = leftControls.GetCount();
    if (count != rightControls.GetCount()) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (leftControls.GetAt(i)->Get() != rightControls.GetAt(i)->Get()) {
            return false;
        }
    }
    return true;
}

} // namespace

LApplicationDescriptor::LApplicationDescriptor(const WString& name, const AppSkinList& skins) : mName(name)
{
    // English is listed from the start; it is also the locale SetLocale falls back to.
    if (FAILED(mAppSkins.Assign(skins)) || FAILED(mLocales.Add(LStringTable::kEnglish))) {
        throw std::bad_alloc();
    }
}

LApplicationDescriptor::~LApplicationDescriptor() = default;

ConstRCPtr<LApplicationDescriptor> LApplicationDescriptor::Create(const WString& name, const AppSkinList& skins)
{
    return ConstRCPtr<LApplicationDescriptor>(new LApplicationDescriptor(name, skins));
}

void LApplicationDescriptor::SetDefaultFont(const ConstRCPtr<LFontDescriptor>& font)
{
    mDefaultFontRCPtr = font;
}

ZEKRESULT LApplicationDescriptor::AddAppSkin(const ConstRCPtr<LAppSkin>& skin)
{
    if (!skin) {
        return E_INVALIDARG;
    }
    const ZEKRESULT result = mAppSkins.Add(ConstCastRCPtr(skin));
    // Any other success code of the list becomes S_OK, so callers see a single success value.
    return FAILED(result) ? result : S_OK;
}

ZEKRESULT LApplicationDescriptor::RemoveAppSkinAt(std::uint32_t index)
{
    if (index >= mAppSkins.GetCount()) {
        return E_INVALIDARG;
    }
    const ZEKRESULT result = mAppSkins.RemoveAt(index, 1);
    return FAILED(result) ? result : S_OK;
}

ZEKRESULT LApplicationDescriptor::SetLocale(std::uint32_t locale, std::uint32_t secondaryLocale)
{
    bool localeListed = false;
    bool secondaryListed = false;
    for (std::uint32_t i = 0; i < mLocales.GetCount(); ++i) {
        const std::uint32_t listed = *mLocales.GetAt(i);
        localeListed = localeListed || listed == locale;
        secondaryListed = secondaryListed || listed == secondaryLocale;
    }

    // The low byte of a Windows language id is its primary language.
    ZEKRESULT result = S_OK;
    // If 0x0407 is requested but only 0x07 is listed, the current locale becomes 0x07 and the
    // result is S_OK. If neither is listed, English is used and the result is E_FAIL.
    std::uint32_t current = locale;
    if (!localeListed) {
        current = locale & 0xFF;
        if (!Contains(mLocales, current)) {
            current = LStringTable::kEnglish;
            result = E_FAIL;
        }
    }
    // An unlisted secondary locale is cut to its low byte, 0x0C07 to 0x07, without a further look
    // at the list and without effect on the result.
    const std::uint32_t secondary = secondaryListed ? secondaryLocale : secondaryLocale & 0xFF;
    mCurrentLocale = current;

    // Runs after a failed match too, so the tables always agree with mCurrentLocale, even when
    // E_FAIL is returned.
    for (std::uint32_t i = 0; i < mAppSkins.GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *mAppSkins.GetAt(i);
        if (!skin) {
            continue;
        }
        const LAppSkin::ControlList& controls = skin->GetControls();
        for (std::uint32_t j = 0; j < controls.GetCount(); ++j) {
            if (const RCPtr<LControlDescriptor>& control = *controls.GetAt(j)) {
                control->SetStringTableLocales(current, secondary);
            }
        }
        SetTableLocales(skin->GetStringTable(), current, secondary);
    }
    return result;
}

std::int32_t LApplicationDescriptor::CollectDescriptors(StringTableMap& map, bool share)
{
    // Emptied first, so only tables within this description can conflict. Three skins with the
    // same name text and three different tables count two conflicts, as the second and third both
    // meet the first one's table. If share made them adopt that table, a later call finds the same
    // object and counts none for them.
    map.clear();
    std::int32_t conflicts = 0;
    for (std::uint32_t i = 0; i < mAppSkins.GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *mAppSkins.GetAt(i);
        if (skin && !skin->IsFrameworkSkinning()) {
            skin->CollectStringTables(map, conflicts, share);
        }
    }
    return conflicts;
}

// Every table is visited, also one whose identifier another table holds
// already, so no id of the description is left out.
std::set<WString>& LApplicationDescriptor::CollectStringTableIds(std::set<WString>& ids) const
{
    // ids is added to, not cleared, so one set can gather the ids of several descriptions. The
    // returned reference is that same set.
    for (std::uint32_t i = 0; i < mAppSkins.GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *mAppSkins.GetAt(i);
        if (!skin) {
            continue;
        }
        AddEntryIds(skin->GetStringTable(), ids);
        const LAppSkin::ControlList& controls = skin->GetControls();
        for (std::uint32_t j = 0; j < controls.GetCount(); ++j) {
            AddControlEntryIds(*controls.GetAt(j), ids);
        }
    }
    return ids;
}

const ConstRCPtr<LStringTable>& LApplicationDescriptor::FindStringTable(
    const ConstRCPtr<LControlIdentifier>& identifier) const
{
    // A null identifier would match any control without one.
    if (!identifier) {
        return NullStringTable();
    }
    for (std::uint32_t i = 0; i < mAppSkins.GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *mAppSkins.GetAt(i);
        if (!skin || skin->IsFrameworkSkinning()) {
            continue;
        }
        // Compares objects, not texts, so a match depends on LControlIdentifier::Create handing
        // out one shared object for equal parts.
        if (identifier.Get() == skin->GetRootControlIdentifier().Get()) {
            if (skin->GetStringTable()) {
                return skin->GetStringTable();
            }
            // A skin that matches but has no table does not end the search; a later skin with the
            // same identifier may have one.
            continue;
        }
        const LAppSkin::ControlList& controls = skin->GetControls();
        for (std::uint32_t j = 0; j < controls.GetCount(); ++j) {
            const RCPtr<LControlDescriptor>& control = *controls.GetAt(j);
            if (!control) {
                continue;
            }
            // The found descriptor lives in this skin's tree, so its table
            // outlives the temporary pointer.
            const ConstRCPtr<LControlDescriptor> found = control->FindByIdentifier(identifier);
            if (found) {
                if (found->GetStringTable()) {
                    return found->GetStringTable();
                }
                // The control was found but has no table: the rest of this skin is passed over and
                // the search goes on with the next skin.
                break;
            }
        }
    }
    return NullStringTable();
}

ZEKRESULT LApplicationDescriptor::FindControlDescriptorByPath(const WStringArray& path, ControlList& out)
{
    // The path {"Blue--Dark", "Main", "Panel", "Ok"} names a skin, one of its top controls and two
    // levels of sub-controls; out then holds the descriptors of Main, Panel and Ok in that order.
    // If Ok is missing, the result is E_FAIL and out still holds Main and Panel, so callers must
    // check the result before using the list.
    out.Clear();
    if (path.GetCount() < 2) {
        return E_INVALIDARG;
    }
    const ConstRCPtr<LApplicationDescriptor> application = ApplicationServices::GetApplicationDescriptor();
    if (!application) {
        return E_FAIL;
    }

    const AppSkinList& skins = application->mAppSkins;
    ConstRCPtr<LAppSkin> skin;
    // The last skin with this name text wins. The text must match exactly, unlike in FindAppSkin,
    // which ignores case.
    for (std::uint32_t i = skins.GetCount(); i-- > 0;) {
        const RCPtr<LAppSkin>& candidate = *skins.GetAt(i);
        if (candidate && candidate->GetName().ToString() == *path.GetAt(0)) {
            skin = candidate;
            break;
        }
    }
    if (!skin) {
        return E_FAIL;
    }

    const std::int32_t index = skin->IndexOfControl(*path.GetAt(1));
    if (index < 0) {
        return E_FAIL;
    }
    // Not null, since IndexOfControl passes over empty entries.
    RCPtr<LControlDescriptor> current = *skin->GetControls().GetAt(static_cast<std::uint32_t>(index));
    if (FAILED(out.Add(current))) {
        throw std::bad_alloc();
    }

    for (std::uint32_t i = 2; i < path.GetCount(); ++i) {
        const ConstRCPtr<LSkinDescriptor>& currentSkin = current->GetSkin();
        if (!currentSkin || !currentSkin->GetSubControls()) {
            return E_FAIL;
        }
        const std::int32_t subIndex = currentSkin->IndexOfSubControl(*path.GetAt(i));
        if (subIndex < 0) {
            return E_FAIL;
        }
        // out still holds the parent descriptor, which keeps it alive while current moves on to
        // the child.
        current = *currentSkin->GetSubControls()->GetAt(static_cast<std::uint32_t>(subIndex));
        if (FAILED(out.Add(current))) {
            throw std::bad_alloc();
        }
    }
    return S_OK;
}

ConstRCPtr<LAppSkin> LApplicationDescriptor::FindAppSkin(const AppSkinName& name) const
{
    // Searched from the end, so among skins whose names are equal by AppSkinName::IsEqual the last
    // one is returned.
    for (std::uint32_t i = mAppSkins.GetCount(); i-- > 0;) {
        const ConstRCPtr<LAppSkin>& skin = *mAppSkins.GetAt(i);
        if (skin && skin->GetName().IsEqual(name)) {
            return skin;
        }
    }
    return nullptr;
}

// Compares the name, the locales and the skins; the default font and the current locale do not
// count.
bool LApplicationDescriptor::IsEqual(const ConstRCPtr<LApplicationDescriptor>& other) const
{
    if (!other) {
        return false;
    }
    if (!(mName == other->mName)) {
        return false;
    }

    const std::uint32_t localeCount = mLocales.GetCount();
    if (localeCount != other->mLocales.GetCount()) {
        return false;
    }
    // The order of the locales does not matter: {7, 9} equals {9, 7}. The equal counts checked
    // above rule out a longer list in other that merely contains these.
    for (std::uint32_t i = 0; i < localeCount; ++i) {
        if (!Contains(other->mLocales, *mLocales.GetAt(i))) {
            return false;
        }
    }

    const std::uint32_t skinCount = mAppSkins.GetCount();
    if (skinCount != other->mAppSkins.GetCount()) {
        return false;
    }
    for (std::uint32_t i = 0; i < skinCount; ++i) {
        // Skins are compared position by position, so the same skins in another order make the
        // descriptions unequal.
        if (!SkinsMatch(*mAppSkins.GetAt(i), *other->mAppSkins.GetAt(i))) {
            return false;
        }
    }
    return true;
}

ConstRCPtr<LAppSkin> GetFrameworkSkinningAppSkin()
{
    const ConstRCPtr<LApplicationDescriptor> description = ApplicationServices::GetApplicationDescriptor();
    if (!description) {
        return nullptr;
    }
    // Asks for the reserved name without suffixes, and FindAppSkin compares the suffix count. A
    // skin of that name with suffixes is not found here, though IsFrameworkSkinning() is true for
    // it.
    return description->FindAppSkin(AppSkinName(WString(LAppSkin::kFrameworkSkinningName), WStringArray()));
}

} // namespace ZEK
