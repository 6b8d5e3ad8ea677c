/*
 * Builds, copies, renames and searches skins, and keeps each skin's control descriptors tied to
 * it. Create, CopyFrom and SetName follow one order: the name is stored first, then every
 * descriptor present gets the skin through SetAppSkin, which re-identifies it under that name.
 * Code that changes the list through GetControls() does not pass through this step. The name text
 * with its suffixes also forms the root identifier under which CollectStringTables enters the
 * skin's own table.
 */
#include "ZEKFramework/ControlBase/AppSkin.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/SkinIdentifier.h"

#include <new>

namespace ZEK {

AppSkinName::AppSkinName() = default;

AppSkinName::AppSkinName(const WString& name, const WStringArray& suffixes) : name(name), suffixes(suffixes) {}

AppSkinName::~AppSkinName() = default;

WString AppSkinName::ToString() const
{
    const std::uint32_t count = suffixes.GetCount();
    if (count == 0) {
        return name;
    }
    // The name "Blue" with the suffixes "Dark" and "Large" gives "Blue--Dark_Large".
    WString text = name;
    text += WString(u"--");
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0) {
            text += WString(u"_");
        }
        text += *suffixes.GetAt(i);
    }
    return text;
}

bool AppSkinName::IsEqual(const AppSkinName& other) const
{
    const std::uint32_t count = suffixes.GetCount();
    // The counts are compared first, so the loop below can use one index for both arrays.
    if (count != other.suffixes.GetCount() || name.Compare(other.name, false) != 0) {
        return false;
    }
    for (std::uint32_t i = count; i-- > 0;) {
        if (suffixes.GetAt(i)->Compare(*other.suffixes.GetAt(i), false) != 0) {
            return false;
        }
    }
    return true;
}

LAppSkin::LAppSkin(const AppSkinName& name, const ConstRCPtr<LFontDescriptor>& font,
                   const ConstRCPtr<LStringTable>& stringTable, const ControlList& controls)
    : mName(name), mFontRCPtr(font), mStringTableRCPtr(stringTable)
{
    // A constructor has no result to return, so a failed list copy is turned into an exception.
    if (FAILED(mControls.Assign(controls))) {
        throw std::bad_alloc();
    }
}

// The members release in reverse order: the list, the table, the font, the
// name; the tag goes with the base.
LAppSkin::~LAppSkin() = default;

void LAppSkin::SetFont(const ConstRCPtr<LFontDescriptor>& font)
{
    mFontRCPtr = font;
}

ConstRCPtr<LAppSkin> LAppSkin::Create(const AppSkinName& name, const ConstRCPtr<LFontDescriptor>& font,
                                      const ConstRCPtr<LStringTable>& stringTable, const ControlList& controls)
{
    // The descriptors are the caller's own objects, not copies. Passing those of another skin
    // therefore re-identifies them under this one; CopyFrom is the way to leave the other skin
    // unchanged. SetAppSkin needs a counted pointer to the skin, which is why this happens here
    // and not in the constructor.
    RCPtr<LAppSkin> skin(new LAppSkin(name, font, stringTable, controls));
    const ConstRCPtr<LAppSkin> constSkin(skin);
    for (std::uint32_t i = 0; i < skin->mControls.GetCount(); ++i) {
        if (const RCPtr<LControlDescriptor>& control = *skin->mControls.GetAt(i)) {
            control->SetAppSkin(constSkin);
        }
    }
    return constSkin;
}

WString LAppSkin::ToString() const
{
    return mName.name;
}

ZEKRESULT LAppSkin::Duplicate(const ConstRCPtr<LAppSkin>& source, ConstRCPtr<LAppSkin>& out)
{
    // source and out must be different variables: emptying a shared one here would make source
    // null and end in E_INVALIDARG.
    out = nullptr;
    if (!source) {
        return E_INVALIDARG;
    }
    // The new skin is held by a counted pointer before CopyFrom runs, because CopyFrom makes and
    // releases a temporary counted pointer to the skin itself.
    RCPtr<LAppSkin> copy(new LAppSkin(AppSkinName(), nullptr, nullptr, ControlList()));
    copy->CopyFrom(*source);
    out = std::move(copy);
    return S_OK;
}

LAppSkin& LAppSkin::CopyFrom(const LAppSkin& source)
{
    // Without this test a self-copy would replace every descriptor by a duplicate, and outside
    // holders would be left with ones that no longer belong to the skin.
    if (&source == this) {
        return *this;
    }
    mName = source.mName;
    mFontRCPtr = source.mFontRCPtr ? source.mFontRCPtr->Clone() : nullptr;
    mStringTableRCPtr = source.mStringTableRCPtr;
    const std::uint32_t count = source.mControls.GetCount();
    if (FAILED(mControls.SetCount(count))) {
        throw std::bad_alloc();
    }
    const ConstRCPtr<LAppSkin> self(this);
    for (std::uint32_t i = 0; i < count; ++i) {
        const RCPtr<LControlDescriptor>& control = *source.mControls.GetAt(i);
        // Stays null for a null entry, so every control keeps the index it has in source, and
        // whatever the list held before is overwritten.
        RCPtr<LControlDescriptor> copy;
        if (control) {
            // A duplicate is needed because SetAppSkin on source's own descriptor would move that
            // control to this skin.
            copy = ConstCastRCPtr(control->Duplicate(WString()));
            copy->SetAppSkin(self);
        }
        *mControls.GetAt(i) = std::move(copy);
    }
    return *this;
}

const AppSkinName& LAppSkin::SetName(const AppSkinName& name)
{
    mName = name;
    const ConstRCPtr<LAppSkin> self(this);
    for (std::uint32_t i = 0; i < mControls.GetCount(); ++i) {
        if (const RCPtr<LControlDescriptor>& control = *mControls.GetAt(i)) {
            control->SetAppSkin(self);
        }
    }
    return mName;
}

bool LAppSkin::IsFrameworkSkinning() const
{
    return mName.name == WString(kFrameworkSkinningName);
}

ConstRCPtr<LControlIdentifier> LAppSkin::GetRootControlIdentifier() const
{
    // The suffixes are part of the text, so "Blue--Dark" and "Blue--Light" get separate
    // identifiers although ToString() gives "Blue" for both.
    return LControlIdentifier::Create(WString(LSkinIdentifier::kAppClassName), mName.ToString(),
                                      WString(LControlIdentifier::kRootControlName));
}

std::int32_t LAppSkin::IndexOfControl(const WString& name) const
{
    // Counting down makes the last of several controls with the same name win.
    for (std::uint32_t i = mControls.GetCount(); i-- > 0;) {
        const RCPtr<LControlDescriptor>& control = *mControls.GetAt(i);
        if (!control) {
            continue;
        }
        const ConstRCPtr<LControlIdentifier>& identifier = control->GetIdentifier();
        // A control without an identifier is compared as if its name were empty, not skipped.
        const WString& controlName = identifier ? identifier->GetName() : WString::GetEmptyString();
        if (controlName == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void LAppSkin::CollectStringTables(StringTableMap& map, std::int32_t& conflicts, bool share)
{
    if (mStringTableRCPtr) {
        // emplace leaves an existing entry alone, so the first table met under an identifier stays
        // in the map and place points to it. Meeting the very same table object again is no
        // conflict; a different object counts as one even when its texts are equal and it is then
        // shared.
        const auto [place, inserted] = map.emplace(GetRootControlIdentifier(), mStringTableRCPtr);
        if (!inserted && place->second.Get() != mStringTableRCPtr.Get()) {
            ++conflicts;
            // Only a table with the same texts is shared: adopting a different
            // one would silently replace this skin's texts.
            if (share && mStringTableRCPtr->HasEqualEntries(place->second)) {
                mStringTableRCPtr = place->second;
            }
        }
    }
    for (std::uint32_t i = 0; i < mControls.GetCount(); ++i) {
        if (const RCPtr<LControlDescriptor>& control = *mControls.GetAt(i)) {
            control->CollectStringTables(map, conflicts, share);
        }
    }
}

} // namespace ZEK
