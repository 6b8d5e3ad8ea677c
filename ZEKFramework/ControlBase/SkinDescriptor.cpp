/*
 * Builds skins, enrolls each in a registry as it is constructed, and answers lookups by walking
 * that registry. Lookups by identifier compare pointers, which works because skin identifiers are
 * interned. A sub-control list may be held by several skins at once: SetSubControls changes its
 * contents for all of them, while SetSubControlList only makes one skin point elsewhere. Looks, by
 * contrast, are copied in Duplicate and ApplyToUsers, since replacement parts may differ from skin
 * to skin. A failed list assignment or insertion is thrown as std::bad_alloc, not returned as a
 * result code.
 */
#include "ZEKFramework/ControlBase/SkinDescriptor.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/IdentifierRegistry.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"

#include <new>

namespace ZEK {

namespace {

// Never destroyed: skin descriptors held by other statics may be released
// after main returns and must still find their registry.
Detail::CreationOrderRegistry<LSkinDescriptor>& SkinDescriptorRegistry()
{
    // Built on first use, so skins created while other statics are still being initialised already
    // find a registry.
    static auto* const registry = new Detail::CreationOrderRegistry<LSkinDescriptor>();
    return *registry;
}

// Returns a reference into the list, not a counted copy, so it is good only while the list keeps
// that element. The index is not checked here; callers keep it below GetCount().
const ConstRCPtr<LLookDescriptor>& LookAt(const LookList& looks, std::uint32_t index)
{
    return *looks.GetAt(index);
}

} // namespace

LSkinDescriptor::LSkinDescriptor(const WString& skinName, const WString& className,
                                 const ConstRCPtr<LControlIdentifier>& owner)
    : mIdentifierRCPtr(LSkinIdentifier::Create(className, skinName)), mOwnerRCPtr(owner),
      mSubControlsRCPtr(new SubControlList())
{
    // Registered last, when the identifier is already set, because registry walks read it without
    // a null test.
    SkinDescriptorRegistry().Append(this);
}

// Defined here because the header only forward-declares the look and control descriptors that the
// released lists refer to.
LSkinDescriptor::~LSkinDescriptor() = default;

ConstRCPtr<LSkinDescriptor> LSkinDescriptor::Create(const WString& skinName, const WString& className,
                                                    const ConstRCPtr<LControlIdentifier>& owner)
{
    return ConstRCPtr<LSkinDescriptor>(new LSkinDescriptor(skinName, className, owner));
}

ConstRCPtr<LSkinDescriptor> LSkinDescriptor::CreateWithIdentifier(const WString& skinName, const WString& className,
                                                                  const WString& ownerClassName,
                                                                  const WString& ownerSkinName,
                                                                  const WString& controlName)
{
    ConstRCPtr<LControlIdentifier> owner;
    // An empty ownerClassName is no reason to go without an owner, since application-level skins
    // have one; only the owner's skin name is tested here.
    if (!ownerSkinName.IsEmpty()) {
        owner = LControlIdentifier::Create(ownerClassName, ownerSkinName, controlName);
    }
    return Create(skinName, className, owner);
}

ZEKRESULT LSkinDescriptor::ReleaseCircularReferences()
{
    // Removal comes first because the result reports on the references that remain, and the
    // registry's must not be among them. From here on FindByIdentifier and GetSkinNamesForClass no
    // longer see this skin, even if somebody still holds it.
    SkinDescriptorRegistry().Remove(this);
    return CircularReferencesReleased();
}

// Out of line: assigning the list needs the complete look descriptor.
void LSkinDescriptor::SetLookList(const ConstRCPtr<LookListType>& lookList)
{
    // The caller's list itself is held, so later changes to its entries show through this skin.
    mLookListRCPtr = lookList;
}

void LSkinDescriptor::SetIdentifier(const ConstRCPtr<LSkinIdentifier>& identifier)
{
    // Ignoring null keeps GetClassName and GetSkinName valid, as they dereference the identifier
    // unchecked. The registry needs no update after a rename, because its walks read the
    // identifier afresh.
    if (identifier) {
        mIdentifierRCPtr = identifier;
    }
}

ZEKRESULT LSkinDescriptor::SetOwner(const ConstRCPtr<LControlIdentifier>& owner)
{
    // An owner can be replaced but not cleared; only construction can leave a skin without one.
    if (!owner) {
        return E_INVALIDARG;
    }
    mOwnerRCPtr = owner;
    return S_OK;
}

void LSkinDescriptor::SetSubControlList(const ConstRCPtr<SubControlList>& list)
{
    // The const is cast away because SetSubControls later modifies the held list in place. The
    // fresh list for null lets the other methods dereference the member without a test.
    mSubControlsRCPtr =
        list ? RCPtr<SubControlList>(ConstCastRCPtr(list)) : RCPtr<SubControlList>(new SubControlList());
}

ZEKRESULT LSkinDescriptor::SetSubControls(const ControlDescriptorArray& controls)
{
    // The replaced sub-controls are released only once the new ones are in
    // place; controls may be the list itself.
    ControlDescriptorArray replaced;
    // If saving the old elements fails, the short circuit leaves the present list untouched.
    if (FAILED(replaced.Assign(*mSubControlsRCPtr)) || FAILED(mSubControlsRCPtr->Assign(controls))) {
        throw std::bad_alloc();
    }
    return S_OK;
}

ConstRCPtr<LSkinDescriptor> LSkinDescriptor::Duplicate(const WString& newSkinName, bool withoutLookParts) const
{
    // The constructor registers the copy at once. With an empty newSkinName it interns the same
    // pair again and so shares this skin's identifier, and FindByIdentifier then returns whichever
    // of the two was created first.
    const RCPtr<LSkinDescriptor> copy(
        new LSkinDescriptor(newSkinName.IsEmpty() ? GetSkinName() : newSkinName, GetClassName(), mOwnerRCPtr));
    if (mLookListRCPtr) {
        const std::uint32_t count = mLookListRCPtr->GetCount();
        // Sized up front so that each copy lands at its original index; a null look leaves a null
        // slot instead of shifting later ones.
        const RCPtr<LookList> looks(new LookList(count));
        for (std::uint32_t i = 0; i < count; ++i) {
            if (const ConstRCPtr<LLookDescriptor>& look = LookAt(*mLookListRCPtr, i)) {
                *looks->GetAt(i) = RCPtr<LLookDescriptor>(ConstCastRCPtr(look->Copy(withoutLookParts)));
            }
        }
        copy->mLookListRCPtr = looks;
    }
    copy->mSubControlsRCPtr = mSubControlsRCPtr;
    return copy;
}

std::int32_t LSkinDescriptor::IndexOfSubControl(const WString& name) const
{
    // Counting down finds the last match first. The test precedes the decrement, so three entries
    // are visited as 2, 1, 0 and an empty list never enters the loop.
    for (std::uint32_t i = mSubControlsRCPtr->GetCount(); i-- > 0;) {
        const RCPtr<LControlDescriptor>& control = *mSubControlsRCPtr->GetAt(i);
        if (control && control->GetName() == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

ZEKRESULT LSkinDescriptor::GetMaxOrders(std::int32_t& layoutOrder, std::int32_t& tabStop, std::int32_t& zOrder) const
{
    // Lets the first layout overwrite the initial zeros, so negative maxima survive: z-orders -5
    // and -3 give -3, not 0.
    bool found = false;
    layoutOrder = 0;
    tabStop = 0;
    zOrder = 0;
    for (std::uint32_t i = 0; i < mSubControlsRCPtr->GetCount(); ++i) {
        const RCPtr<LControlDescriptor>& control = *mSubControlsRCPtr->GetAt(i);
        // Sub-controls without layout have no orders to report.
        if (!control || !control->GetLayout()) {
            continue;
        }
        const LLayoutDescriptor& layout = *control->GetLayout();
        if (!found || layout.layoutOrder > layoutOrder) {
            layoutOrder = layout.layoutOrder;
        }
        if (!found || layout.tabStop > tabStop) {
            tabStop = layout.tabStop;
        }
        if (!found || layout.zOrder > zOrder) {
            zOrder = layout.zOrder;
        }
        found = true;
    }
    // Only the tab stop is clamped. A single layout with layout order -2, tab stop -1 and z-order
    // -4 yields -2, 0 and -4.
    if (tabStop < 0) {
        tabStop = 0;
    }
    return S_OK;
}

ZEKRESULT LSkinDescriptor::CopyLookParts(const ConstRCPtr<LookListType>& other)
{
    if (!other) {
        return E_INVALIDARG;
    }
    if (!mLookListRCPtr) {
        return S_OK;
    }
    for (std::uint32_t i = 0; i < mLookListRCPtr->GetCount(); i += 2) {
        const RCPtr<LLookDescriptor>& look = *mLookListRCPtr->GetAt(i);
        if (!look) {
            continue;
        }
        // A missing or null source look clears the parts. With five looks here and three in the
        // other list, looks 0 and 2 take parts, 4 loses its own, and 1 and 3 are not touched.
        const ConstRCPtr<LLookDescriptor> source = i < other->GetCount() ? LookAt(*other, i) : nullptr;
        if (source) {
            look->SetParts(source->GetClientPart(), source->GetNonClientList(), source->GetText());
        } else {
            look->SetParts(nullptr, nullptr, nullptr);
        }
    }
    return S_OK;
}

ConstRCPtr<LSkinDescriptor> LSkinDescriptor::FindByIdentifier(const ConstRCPtr<LSkinIdentifier>& identifier)
{
    const Detail::CreationOrderRegistry<LSkinDescriptor>& registry = SkinDescriptorRegistry();
    for (std::uint32_t i = 0; i < registry.GetCount(); ++i) {
        ConstRCPtr<LSkinDescriptor> skin = registry.GetAt(i);
        // Compares objects, not texts. A null argument matches nothing, because a skin's
        // identifier is never null.
        if (skin->GetIdentifier().Get() == identifier.Get()) {
            return skin;
        }
    }
    return nullptr;
}

std::uint32_t LSkinDescriptor::GetSkinNamesForClass(const WString& className, WStringArray& names)
{
    names.Clear();
    const Detail::CreationOrderRegistry<LSkinDescriptor>& registry = SkinDescriptorRegistry();
    for (std::uint32_t i = 0; i < registry.GetCount(); ++i) {
        const ConstRCPtr<LSkinDescriptor> skin = registry.GetAt(i);
        // Several registered skins may carry the same name, as after Duplicate with an empty name;
        // listing it once rests on InsertSorted not adding a name twice.
        if (skin->GetClassName() == className && FAILED(names.InsertSorted(skin->GetSkinName()))) {
            throw std::bad_alloc();
        }
    }
    return names.GetCount();
}

std::uint32_t LSkinDescriptor::ApplyToUsers(const ConstRCPtr<LSkinIdentifier>& identifier,
                                            const ConstRCPtr<LSkinDescriptor>& source,
                                            const ControlDescriptorArray& excluded)
{
    if (!identifier || !source) {
        return 0;
    }
    // Own references, because the arguments may refer to pointers held by the very skins that the
    // loop changes.
    const ConstRCPtr<LSkinIdentifier> target(identifier);
    const ConstRCPtr<LSkinDescriptor> from(source);
    // The walk runs over the registered descriptors as they are now; the
    // replaced sub-control lists stay alive until every user is done.
    ControlDescriptorArray users;
    LControlDescriptor::GetRegistered(users);
    RCPtrArray<SubControlList, 1, 0> replacedLists;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < users.GetCount(); ++i) {
        const RCPtr<LControlDescriptor>& user = *users.GetAt(i);
        if (!user->GetSkin() || user->GetSkin()->GetIdentifier().Get() != target.Get() ||
            Detail::ContainsObject(excluded, user.Get())) {
            continue;
        }
        // The skin is changed in place, so the control keeps the same skin object and any other
        // holder of it sees the new looks too.
        const RCPtr<LSkinDescriptor> skin(ConstCastRCPtr(user->GetSkin()));
        // A counted copy: the old looks must outlive SetLookList below, and their parts are read
        // until then.
        const ConstRCPtr<LookList> old = skin->GetLookList();
        const std::uint32_t oldCount = old ? old->GetCount() : 0;

        RCPtr<LookList> looks;
        if (const ConstRCPtr<LookList>& sourceLooks = from->GetLookList()) {
            looks = new LookList(sourceLooks->GetCount());
            for (std::uint32_t k = 0; k < sourceLooks->GetCount(); ++k) {
                const ConstRCPtr<LLookDescriptor>& look = LookAt(*sourceLooks, k);
                // Skipped looks leave their slot null, so the remaining ones keep the source's
                // indices.
                if (!look || !look->GetBase()) {
                    continue;
                }
                // Copied without the source's parts; those of the skin's previous look at this
                // index are put back below. If the source has four looks and the skin had two,
                // looks 2 and 3 start without parts.
                const RCPtr<LLookDescriptor> entry(ConstCastRCPtr(look->Copy(true)));
                if (!entry) {
                    continue;
                }
                if (k < oldCount) {
                    if (const ConstRCPtr<LLookDescriptor>& previous = LookAt(*old, k)) {
                        entry->SetParts(previous->GetClientPart(), previous->GetNonClientList(), previous->GetText());
                    }
                }
                *looks->GetAt(k) = entry;
            }
        }
        skin->SetLookList(looks);

        // Must precede SetSubControlList, which drops the skin's own reference to the old list.
        if (FAILED(replacedLists.Add(RCPtr<SubControlList>(ConstCastRCPtr(skin->GetSubControls()))))) {
            throw std::bad_alloc();
        }
        skin->SetSubControlList(from->GetSubControls());
        // Counts controls, not skins: two controls wearing one skin object add two.
        ++count;
    }
    return count;
}

std::uint32_t LSkinDescriptor::GetRegistryCount()
{
    return SkinDescriptorRegistry().GetCount();
}

ConstRCPtr<LSkinDescriptor> LSkinDescriptor::GetRegistryEntry(std::uint32_t index)
{
    // An index is good only until the registry next changes.
    return SkinDescriptorRegistry().GetAt(index);
}

} // namespace ZEK
