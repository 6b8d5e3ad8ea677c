/*
 * Builds, edits, compares and searches the descriptors of a control tree, in which a descriptor's
 * skin holds the ordered list of its sub-controls. Construction ends by entering the new
 * descriptor in one process-wide registry. Tree operations start at a descriptor and go down
 * through its skin, carrying the path walked so far, while class and skin renames and
 * ApplyToInstances work on a snapshot of the registry and so also reach descriptors outside the
 * loaded application. A descriptor's identifier and its skin's owner have to agree, so code that
 * replaces the one updates the other. Layouts, fonts and tables may be shared between descriptors
 * and are mostly replaced rather than edited.
 */
#include "ZEKFramework/ControlBase/ControlDescriptor.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/IdentifierRegistry.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Utilities/Storage/ArrayUtils.h"

#include <algorithm>
#include <new>
#include <vector>

namespace ZEK {

namespace {

using SubControlList = LControlDescriptor::SubControlList;
using ControlDescriptorArray = LControlDescriptor::ControlDescriptorArray;
// The descriptors on the way from where a tree walk started to where it is:
// a sub-control already on it would lead the walk round in a circle.
using WalkPath = std::vector<const LControlDescriptor*>;

// Never destroyed: descriptors held by other statics may be released after
// main returns and must still find their registry.
Detail::CreationOrderRegistry<LControlDescriptor>& ControlDescriptorRegistry()
{
    // Built on first use, so a descriptor constructed during static initialisation elsewhere
    // already finds a registry to enter.
    static auto* const registry = new Detail::CreationOrderRegistry<LControlDescriptor>();
    return *registry;
}

// One empty list serves every descriptor without a skin, which lets GetSubControls return a
// reference and spares callers a null check. It must stay empty: code that adds or removes
// sub-controls calls GetOrMakeSkin first and so works on a list that belongs to a skin.
const ConstRCPtr<SubControlList>& EmptySubControlList()
{
    static const auto* const list = new ConstRCPtr<SubControlList>(new SubControlList());
    return *list;
}

// The result refers to the same list, not to a copy, so a change made through it is seen by each
// holder of that list.
RCPtr<SubControlList> Modifiable(const ConstRCPtr<SubControlList>& list)
{
    return RCPtr<SubControlList>(ConstCastRCPtr(list));
}

// Compares addresses, so two equal but separate descriptors do not count as a circle. The search
// is linear in the depth of the walk, not in the size of the tree.
bool OnPath(const WalkPath& path, const LControlDescriptor* descriptor)
{
    return std::find(path.begin(), path.end(), descriptor) != path.end();
}

// Calls visit on every sub-control of descriptor that is not already on the
// walk's path (a skin tree that names a descriptor again must not recurse
// forever), with descriptor on the path meanwhile. Stops at the first visit
// that returns true and returns whether one did.
template <class Visit>
bool VisitSubControls(const LControlDescriptor& descriptor, WalkPath& path, Visit visit)
{
    // A counted reference of its own keeps the list alive even if visit gives the descriptor
    // another skin.
    const ConstRCPtr<SubControlList> subControls = descriptor.GetSubControls();
    // The descriptor goes on the path before its sub-controls are tested, so one that lists itself
    // is caught too. If A holds B and B holds A, a walk from A visits B with the path A, then
    // finds A on the path A, B and skips it.
    path.push_back(&descriptor);
    bool stopped = false;
    for (std::uint32_t i = 0; i < subControls->GetCount() && !stopped; ++i) {
        const RCPtr<LControlDescriptor>& sub = *subControls->GetAt(i);
        if (sub && !OnPath(path, sub.Get())) {
            stopped = visit(*sub);
        }
    }
    // Only ancestors are barred. Once popped, a descriptor that hangs under two branches is
    // visited again in the second one.
    path.pop_back();
    return stopped;
}

// Depth first from descriptor: the first descriptor that matches, or null.
template <class Matches>
ConstRCPtr<LControlDescriptor> FindOnPath(const LControlDescriptor& descriptor, const Matches& matches, WalkPath& path)
{
    // The descriptor is tested before its sub-controls, so a parent wins over its children; a deep
    // match in an earlier branch still wins over a shallow one in a later branch.
    if (matches(descriptor)) {
        return &descriptor;
    }
    ConstRCPtr<LControlDescriptor> found;
    // Returning whether something was found ends the loop over the siblings at each level, so the
    // first hit travels up unchanged.
    VisitSubControls(descriptor, path, [&](const LControlDescriptor& sub) {
        found = FindOnPath(sub, matches, path);
        return static_cast<bool>(found);
    });
    return found;
}

// Sub-control order: layout order, then name (ordinal). Sub-controls without
// layout come after all with one, null entries last.
int Rank(const LControlDescriptor* descriptor)
{
    if (!descriptor) {
        return 2;
    }
    return descriptor->GetLayout() ? 0 : 1;
}

// A strict ordering, as sorting and binary search need: for equivalent entries it returns false
// both ways round. Layout order decides only when both have a layout. Thus order 1 "b" comes
// before order 2 "a", while order 2 "a" comes before order 2 "b" by name.
bool IsBefore(const LControlDescriptor* a, const LControlDescriptor* b)
{
    const int rankA = Rank(a);
    const int rankB = Rank(b);
    if (rankA != rankB) {
        return rankA < rankB;
    }
    // Two null entries are equivalent. Returning here also keeps the name comparison below from
    // dereferencing them.
    if (rankA == 2) {
        return false;
    }
    if (rankA == 0) {
        const std::int32_t orderA = a->GetLayout()->layoutOrder;
        const std::int32_t orderB = b->GetLayout()->layoutOrder;
        if (orderA != orderB) {
            return orderA < orderB;
        }
    }
    return a->GetName().Compare(b->GetName(), true) < 0;
}

// The first index whose element is not before descriptor.
std::uint32_t InsertPosition(const SubControlList& list, const LControlDescriptor* descriptor)
{
    // Testing both ends first settles the empty list, the single entry and the common append
    // without a search. An entry equivalent to descriptor is not before it, so the new one goes in
    // front of its equals.
    const std::uint32_t count = list.GetCount();
    if (count == 0 || !IsBefore(list.GetAt(0)->Get(), descriptor)) {
        return 0;
    }
    if (IsBefore(list.GetAt(count - 1)->Get(), descriptor)) {
        return count;
    }
    // The first entry is now known to be before descriptor and the last one not, so the answer
    // lies between 1 and count - 1. With orders 1, 3, 5 and a new 4, low is 1 and high is 2; the
    // probe at 1 finds 3 before 4, low becomes 2 and 4 goes in at index 2.
    std::uint32_t low = 1;
    std::uint32_t high = count - 1;
    while (low < high) {
        const std::uint32_t probe = (low + high) / 2;
        if (IsBefore(list.GetAt(probe)->Get(), descriptor)) {
            low = probe + 1;
        } else {
            high = probe;
        }
    }
    return low;
}

// Both null, or both present with equal texts.
bool SameIdentifierText(const ConstRCPtr<LControlIdentifier>& a, const ConstRCPtr<LControlIdentifier>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    // The address test spares building both texts when the two share one identifier.
    return a.Get() == b.Get() || a->ToString() == b->ToString();
}

// Two missing layouts are the same, a missing and a present one are not. The two helpers below
// treat null alike.
bool SameLayout(const ConstRCPtr<LLayoutDescriptor>& a, const ConstRCPtr<LLayoutDescriptor>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    return a->IsEqual(*b);
}

bool SameCreateParams(const ConstRCPtr<LCreateParamTable>& a, const ConstRCPtr<LCreateParamTable>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    return a->GetParams() == b->GetParams();
}

bool SameStringTable(const ConstRCPtr<LStringTable>& a, const ConstRCPtr<LStringTable>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    return a->HasEqualEntries(b);
}

// Same count and, index by index, both null or looks over the same base.
bool SameLooks(const ConstRCPtr<LookList>& a, const ConstRCPtr<LookList>& b)
{
    // A missing list counts as empty, so null and a list of no looks are the same. Equal counts
    // also mean that the loop below runs only when both lists exist.
    const std::uint32_t count = a ? a->GetCount() : 0;
    if (count != (b ? b->GetCount() : 0)) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const RCPtr<LLookDescriptor>& lookA = *a->GetAt(i);
        const RCPtr<LLookDescriptor>& lookB = *b->GetAt(i);
        if (!lookA || !lookB) {
            if (lookA || lookB) {
                return false;
            }
            continue;
        }
        if (lookA->GetBase().Get() != lookB->GetBase().Get()) {
            return false;
        }
    }
    return true;
}

// Compares addresses in list order and does not look inside the sub-controls. Two lists of
// separately made copies therefore differ, and a circular tree cannot make the comparison recurse.
bool SameSubControls(const SubControlList& a, const SubControlList& b)
{
    if (a.GetCount() != b.GetCount()) {
        return false;
    }
    for (std::uint32_t i = 0; i < a.GetCount(); ++i) {
        if (a.GetAt(i)->Get() != b.GetAt(i)->Get()) {
            return false;
        }
    }
    return true;
}

// Only the identifiers are compared here; IsEqual goes on to compare looks and sub-controls once
// this has passed.
bool SameSkins(const ConstRCPtr<LSkinDescriptor>& a, const ConstRCPtr<LSkinDescriptor>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    return a->GetIdentifier()->IsEqual(b->GetIdentifier());
}

// The visit returns false so that the walk covers the whole tree instead of stopping early. The
// tables are changed in place, so a descriptor outside the tree that shares one, such as a
// duplicate, sees the new locales as well.
void SetLocalesOnPath(LControlDescriptor& descriptor, std::uint32_t currentLocale, std::uint32_t secondaryLocale,
                      WalkPath& path)
{
    VisitSubControls(descriptor, path, [&](LControlDescriptor& sub) {
        SetLocalesOnPath(sub, currentLocale, secondaryLocale, path);
        return false;
    });
    if (const RCPtr<LStringTable> table = RCPtr<LStringTable>(ConstCastRCPtr(descriptor.GetStringTable()))) {
        table->SetCurrentLocale(currentLocale);
        table->SetSecondaryLocale(secondaryLocale);
    }
}

void CollectStringTablesOnPath(LControlDescriptor& descriptor, StringTableMap& map, std::int32_t& conflicts, bool share,
                               WalkPath& path)
{
    // A descriptor without identifier has no key of its own: it would share
    // the one null key with every other such descriptor.
    const ConstRCPtr<LStringTable>& table = descriptor.GetStringTable();
    if (table && descriptor.GetIdentifier()) {
        // The map keeps the first table met for a key, because emplace leaves an existing entry
        // alone and place then points to it. Parents are handled before their sub-controls, so on
        // a clash the outer table stays.
        const auto [place, inserted] = map.emplace(descriptor.GetIdentifier(), table);
        // A clash is a second table object under the same key, even one with equal entries. If
        // three descriptors share a key and hold T1, an equal T2 and a different T3, conflicts
        // rises by 2; with share set, the second is given T1 and the third keeps T3.
        if (!inserted && place->second.Get() != table.Get()) {
            ++conflicts;
            if (share && table->HasEqualEntries(place->second)) {
                descriptor.SetStringTable(place->second);
            }
        }
    }
    VisitSubControls(descriptor, path, [&](LControlDescriptor& sub) {
        CollectStringTablesOnPath(sub, map, conflicts, share, path);
        return false;
    });
}

ConstRCPtr<LFontDescriptor> NewDefaultFont()
{
    return LFontDescriptor::Create();
}

} // namespace

// Null sorts before every identifier and two nulls are equivalent, which keeps this a valid
// ordering for a map. Otherwise the text decides, so separate identifier objects with the same
// text are one key.
bool IdentifierTextLess::operator()(const ConstRCPtr<LControlIdentifier>& a,
                                    const ConstRCPtr<LControlIdentifier>& b) const
{
    if (!a || !b) {
        return !a && b;
    }
    if (a.Get() == b.Get()) {
        return false;
    }
    return a->GetText() < b->GetText();
}

// Without an owner skin name no identifier is made and name is dropped, so GetName then returns an
// empty string. An empty ownerClassName with a skin name marks an application-level control.
LControlDescriptor::LControlDescriptor(const WString& className, const WString& name, const WString& ownerClassName,
                                       const WString& ownerSkinName)
    : mIdentifierRCPtr(ownerSkinName.IsEmpty() ? nullptr
                                               : LControlIdentifier::Create(ownerClassName, ownerSkinName, name)),
      mClassName(className)
{
    Initialise();
}

// An application skin has no owning class, so the identifier gets an empty class name; GetAppSkin
// and FindCurrent tell application-level descriptors by that. A null appSkin gives no identifier,
// and name is lost with it.
LControlDescriptor::LControlDescriptor(const WString& className, const WString& name,
                                       const ConstRCPtr<LAppSkin>& appSkin)
    : mIdentifierRCPtr(appSkin ? LControlIdentifier::Create(WString(), appSkin->GetName().ToString(), name) : nullptr),
      mClassName(className)
{
    Initialise();
}

LControlDescriptor::~LControlDescriptor() = default;

// Both constructors end here. From here on mFontRCPtr is never null: SetFont and ApplyToInstances
// put in a default font instead, and IsEqual and CreateScaledFont dereference it without a test.
void LControlDescriptor::Initialise()
{
    const RCPtr<LFontDescriptor> font(new LFontDescriptor());
    font->xOverflow = LFontDescriptor::kOverflowClip;
    font->yOverflow = LFontDescriptor::kOverflowClip;
    mFontRCPtr = font;
    // Last: once registered, the descriptor must be complete.
    ControlDescriptorRegistry().Append(this);
}

ConstRCPtr<LControlDescriptor> LControlDescriptor::Create(const WString& className, const WString& name,
                                                          const WString& ownerClassName, const WString& ownerSkinName)
{
    return ConstRCPtr<LControlDescriptor>(new LControlDescriptor(className, name, ownerClassName, ownerSkinName));
}

ConstRCPtr<LControlDescriptor> LControlDescriptor::Create(const WString& className, const WString& name,
                                                          const ConstRCPtr<LAppSkin>& appSkin)
{
    return ConstRCPtr<LControlDescriptor>(new LControlDescriptor(className, name, appSkin));
}

// Once off the registry, the descriptor is no longer reached by RenameClass, RenameSkin or
// ApplyToInstances, nor listed by GetAllClassNames.
ZEKRESULT LControlDescriptor::ReleaseCircularReferences()
{
    ControlDescriptorRegistry().Remove(this);
    return CircularReferencesReleased();
}

// Without an identifier the name and both owner names read as empty. An empty owner class name
// alone therefore does not prove an application-level descriptor, which is why Duplicate tests the
// owner skin name too.
const WString& LControlDescriptor::GetName() const
{
    return mIdentifierRCPtr ? mIdentifierRCPtr->GetName() : WString::GetEmptyString();
}

const WString& LControlDescriptor::GetOwnerClassName() const
{
    return mIdentifierRCPtr ? mIdentifierRCPtr->GetSkinIdentifier()->GetClassName() : WString::GetEmptyString();
}

const WString& LControlDescriptor::GetOwnerSkinName() const
{
    return mIdentifierRCPtr ? mIdentifierRCPtr->GetSkinIdentifier()->GetSkinName() : WString::GetEmptyString();
}

// Null asks for the default font rather than for none, which keeps mFontRCPtr non-null.
void LControlDescriptor::SetFont(const ConstRCPtr<LFontDescriptor>& font)
{
    mFontRCPtr = font ? font : NewDefaultFont();
}

const ConstRCPtr<SubControlList>& LControlDescriptor::GetSubControls() const
{
    return mSkinRCPtr ? mSkinRCPtr->GetSubControls() : EmptySubControlList();
}

// A skin made on demand has an empty skin name, the descriptor's class and its identifier as
// owner. What is returned is the object that mSkinRCPtr holds, so edits to it take effect at once
// and also show in any other descriptor that shares the skin.
const RCPtr<LSkinDescriptor> LControlDescriptor::GetOrMakeSkin()
{
    if (!mSkinRCPtr) {
        mSkinRCPtr = LSkinDescriptor::Create(WString(), mClassName, mIdentifierRCPtr);
    }
    return RCPtr<LSkinDescriptor>(ConstCastRCPtr(mSkinRCPtr));
}

// The copy is a registered descriptor with a skin object of its own, but it shares layout,
// creation parameters, string table and font with this one. Those must be replaced or cloned, not
// edited, if a change is meant for one of the two only. An empty newName keeps the present name.
ConstRCPtr<LControlDescriptor> LControlDescriptor::Duplicate(const WString& newName) const
{
    const WString name = newName.IsEmpty() ? GetName() : newName;
    RCPtr<LControlDescriptor> copy;
    ConstRCPtr<LAppSkin> appSkin;
    if (GetOwnerClassName().IsEmpty() && !GetOwnerSkinName().IsEmpty()) {
        appSkin = GetAppSkin();
    }
    // Without its application skin (no description loaded) an
    // application-level descriptor keeps its identity through the owner
    // names, which give the same identifier.
    if (appSkin) {
        copy = new LControlDescriptor(mClassName, name, appSkin);
    } else {
        copy = new LControlDescriptor(mClassName, name, GetOwnerClassName(), GetOwnerSkinName());
    }

    if (mSkinRCPtr) {
        copy->mSkinRCPtr = mSkinRCPtr->Duplicate(WString(), false);
        // The duplicated skin has to name the copy as its owner, because SetSkin compares a skin's
        // owner with the descriptor's identifier by address. That is possible only if the copy has
        // an identifier.
        if (mIdentifierRCPtr && copy->mIdentifierRCPtr) {
            RCPtr<LSkinDescriptor>(ConstCastRCPtr(copy->mSkinRCPtr))->SetOwner(copy->mIdentifierRCPtr);
        }
    }
    copy->mLayoutRCPtr = mLayoutRCPtr;
    copy->mCreateParamsRCPtr = mCreateParamsRCPtr;
    copy->mStringTableRCPtr = mStringTableRCPtr;
    copy->mFontRCPtr = mFontRCPtr;
    copy->mCreateFunction = mCreateFunction;
    copy->mFontInherits = mFontInherits;
    return copy;
}

// SetName and SetAppSkin change the identity through here, so that the skin's owner follows. Null
// is refused, so an identifier can be replaced but not removed.
ZEKRESULT LControlDescriptor::SetIdentifier(const ConstRCPtr<LControlIdentifier>& identifier)
{
    if (!identifier) {
        return E_INVALIDARG;
    }
    mIdentifierRCPtr = identifier;
    if (mSkinRCPtr) {
        RCPtr<LSkinDescriptor>(ConstCastRCPtr(mSkinRCPtr))->SetOwner(mIdentifierRCPtr);
    }
    return S_OK;
}

// The skin keeps its name and moves to the new class: with a skin named Flat, a change from Button
// to Toggle turns the skin's identifier from Button and Flat into Toggle and Flat. S_FALSE for an
// unchanged name passes SUCCEEDED, so a caller that needs to know about a change must compare with
// S_OK.
ZEKRESULT LControlDescriptor::SetClassName(const WString& className)
{
    if (className.IsEmpty()) {
        return E_INVALIDARG;
    }
    if (className == mClassName) {
        return S_FALSE;
    }
    mClassName = className;
    if (mSkinRCPtr) {
        const ConstRCPtr<LSkinIdentifier> identifier = LSkinIdentifier::Create(className, mSkinRCPtr->GetSkinName());
        RCPtr<LSkinDescriptor>(ConstCastRCPtr(mSkinRCPtr))->SetIdentifier(identifier);
        // The class as the interned identifier holds it.
        mClassName = identifier->GetClassName();
    }
    return S_OK;
}

// The new identifier takes its owner names from the present one, so a descriptor without
// identifier cannot be named and gets E_FAIL.
ZEKRESULT LControlDescriptor::SetName(const WString& name)
{
    if (name.IsEmpty()) {
        return E_INVALIDARG;
    }
    if (!mIdentifierRCPtr) {
        return E_FAIL;
    }
    if (name == mIdentifierRCPtr->GetName()) {
        return S_FALSE;
    }
    return SetIdentifier(LControlIdentifier::Create(GetOwnerClassName(), GetOwnerSkinName(), name));
}

// Keeps the name and replaces both owner names; the empty class name makes the descriptor
// application-level, even if it was a sub-control before. Null changes nothing.
void LControlDescriptor::SetAppSkin(const ConstRCPtr<LAppSkin>& appSkin)
{
    if (appSkin) {
        SetIdentifier(LControlIdentifier::Create(WString(), appSkin->GetName().ToString(), GetName()));
    }
}

// The descriptor takes the skin's class and then ends up with one of three things: a duplicate
// with newly identified sub-controls, a duplicate with only the owner changed, or the given skin
// itself. Null leaves the present skin in place and still succeeds, which ApplyToInstances relies
// on for a source without skin.
ZEKRESULT LControlDescriptor::SetSkin(const ConstRCPtr<LSkinDescriptor>& skin)
{
    if (!skin) {
        return S_OK;
    }
    // The argument may be a reference to a member that is assigned below, so a counted copy keeps
    // the source alive until the end.
    const ConstRCPtr<LSkinDescriptor> source(skin);
    if (!(mClassName == source->GetClassName())) {
        mClassName = source->GetClassName();
    }

    // The source's sub-controls belong to another skin than the present one:
    // the descriptor gets copies of them, identified under its own skin.
    bool rebuild = false;
    // The first sub-control speaks for the whole list. If it is identified under skin B while the
    // descriptor now has skin A, the list is rebuilt. With no present skin, an empty list, or a
    // first entry that is null or has no identifier, there is nothing to compare and no rebuild.
    const ConstRCPtr<SubControlList>& sourceSubControls = source->GetSubControls();
    if (mSkinRCPtr && sourceSubControls->GetCount() > 0) {
        const RCPtr<LControlDescriptor>& first = *sourceSubControls->GetAt(0);
        if (first && first->GetIdentifier()) {
            rebuild =
                !(first->GetIdentifier()->GetSkinIdentifier()->GetText() == mSkinRCPtr->GetIdentifier()->GetText());
        }
    }

    if (rebuild) {
        const RCPtr<LSkinDescriptor> own(ConstCastRCPtr(source->Duplicate(WString(), false)));
        if (mIdentifierRCPtr) {
            own->SetOwner(mIdentifierRCPtr);
        }
        // Drops the sub-controls that came with the duplicate, so that the list holds only the
        // copies added below.
        own->SetSubControlList(nullptr);
        // Must come before the loop: AddSubControlCopy reaches the skin through GetOrMakeSkin and
        // would otherwise fill the old one.
        mSkinRCPtr = own;
        // The loop runs over a list of its own, so inserting copies cannot disturb the iteration.
        ControlDescriptorArray sources;
        if (FAILED(sources.Assign(*sourceSubControls))) {
            throw std::bad_alloc();
        }
        for (std::uint32_t i = 0; i < sources.GetCount(); ++i) {
            if (const RCPtr<LControlDescriptor>& sub = *sources.GetAt(i)) {
                AddSubControlCopy(sub);
            }
        }
    } else if (mIdentifierRCPtr && source->GetOwner().Get() != mIdentifierRCPtr.Get()) {
        // The skin names another owner. Duplicating it first leaves the descriptor it came from
        // with its owner intact.
        const RCPtr<LSkinDescriptor> own(ConstCastRCPtr(source->Duplicate(WString(), false)));
        own->SetOwner(mIdentifierRCPtr);
        mSkinRCPtr = own;
    } else {
        // Either the owner already fits or this descriptor has no identifier to set, so the skin
        // object itself is shared with the caller.
        mSkinRCPtr = source;
    }
    return S_OK;
}

// If an equal layout is already there, the present object is kept and the caller's is not taken
// over. Null is refused, so a layout cannot be removed this way.
ZEKRESULT LControlDescriptor::SetLayoutDescriptor(const ConstRCPtr<LLayoutDescriptor>& layout)
{
    if (!layout) {
        return E_INVALIDARG;
    }
    if (mLayoutRCPtr && mLayoutRCPtr->IsEqual(*layout)) {
        return 1;
    }
    mLayoutRCPtr = layout;
    return S_OK;
}

// Does not descend into sub-controls, which are compared by address, so it needs no walk path.
// Identifier and skin are compared first, as a difference there makes the rest needless.
bool LControlDescriptor::IsEqual(const ConstRCPtr<LControlDescriptor>& other) const
{
    if (!other) {
        return false;
    }
    if (other.Get() == this) {
        return true;
    }
    if (!SameIdentifierText(mIdentifierRCPtr, other->mIdentifierRCPtr) || !SameSkins(mSkinRCPtr, other->mSkinRCPtr)) {
        return false;
    }
    if (!SameLayout(mLayoutRCPtr, other->mLayoutRCPtr) ||
        !SameCreateParams(mCreateParamsRCPtr, other->mCreateParamsRCPtr) ||
        !SameStringTable(mStringTableRCPtr, other->mStringTableRCPtr)) {
        return false;
    }
    if (!mFontRCPtr->IsEqual(other->mFontRCPtr) || mFontInherits != other->mFontInherits) {
        return false;
    }
    // SameSkins has already ensured that both skins are present or both missing, so testing this
    // side is enough before the other one is dereferenced.
    if (!mSkinRCPtr) {
        return true;
    }
    return SameLooks(mSkinRCPtr->GetLookList(), other->mSkinRCPtr->GetLookList()) &&
           SameSubControls(*mSkinRCPtr->GetSubControls(), *other->mSkinRCPtr->GetSubControls());
}

// Puts in the descriptor itself, neither copied nor given a new identifier; AddSubControlCopy does
// both before it calls this. A failed insertion throws and is not returned as a code.
ZEKRESULT LControlDescriptor::InsertSubControl(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    if (!descriptor) {
        return E_INVALIDARG;
    }
    const RCPtr<LControlDescriptor> held(ConstCastRCPtr(descriptor));
    const RCPtr<SubControlList> list = Modifiable(GetOrMakeSkin()->GetSubControls());
    // A descriptor without layout goes to the end without a search. For one with a layout, only
    // the entries with layouts need to be sorted: those behind them are never before it, whatever
    // their order among themselves.
    const std::uint32_t place = held->GetLayout() ? InsertPosition(*list, held.Get()) : list->GetCount();
    const ZEKRESULT result = list->InsertAt(place, held);
    if (FAILED(result)) {
        throw std::bad_alloc();
    }
    return result;
}

// The source stays with its own parent unchanged; what goes in is a duplicate identified by this
// descriptor's class and skin name.
ZEKRESULT LControlDescriptor::AddSubControlCopy(const ConstRCPtr<LControlDescriptor>& source)
{
    if (!source) {
        return E_INVALIDARG;
    }
    // The skin is made first if need be, since its name is part of the copy's new identifier.
    const RCPtr<LSkinDescriptor> skin = GetOrMakeSkin();
    const RCPtr<LControlDescriptor> copy(ConstCastRCPtr(source->Duplicate(WString())));
    // A source without name gives no identifier; the copy keeps its own.
    copy->SetIdentifier(LControlIdentifier::Create(mClassName, skin->GetSkinName(), source->GetName()));
    return InsertSubControl(copy);
}

// The list's reference passes to out, so the sub-control lives on after its removal. out is
// assigned on failure too, so whatever it held before the call is gone either way.
ZEKRESULT LControlDescriptor::TakeSubControlAt(std::uint32_t index, ConstRCPtr<LControlDescriptor>& out)
{
    RCPtr<LControlDescriptor> taken;
    const ZEKRESULT result = Modifiable(GetOrMakeSkin()->GetSubControls())->RemoveItem(index, taken);
    out = std::move(taken);
    return result;
}

// Changes the three orders of one named sub-control and sorts the list again. It fails without a
// change if there is no skin or no sub-control of that name.
ZEKRESULT LControlDescriptor::SetSubControlOrders(const WString& name, std::int32_t layoutOrder, std::int32_t tabStop,
                                                  std::int32_t zOrder)
{
    if (!mSkinRCPtr) {
        return E_FAIL;
    }
    const std::int32_t index = mSkinRCPtr->IndexOfSubControl(name);
    if (index < 0) {
        return E_FAIL;
    }
    const RCPtr<SubControlList> list = Modifiable(mSkinRCPtr->GetSubControls());
    // This refers to a slot of the list, not to a descriptor held here, so its last use has to
    // come before the sort moves the entries.
    const RCPtr<LControlDescriptor>& sub = *list->GetAt(static_cast<std::uint32_t>(index));
    // A layout shared with other descriptors (duplicates share theirs) is
    // not changed under them: the sub-control gets a clone of its own.
    RCPtr<LLayoutDescriptor> layout;
    // A sub-control that gets its first layout here also moves up in the sort, from those without
    // layout to those with one.
    if (!sub->GetLayout()) {
        layout = RCPtr<LLayoutDescriptor>(ConstCastRCPtr(LLayoutDescriptor::Create()));
    } else if (sub->GetLayout()->GetRefCount() > 1) {
        layout = RCPtr<LLayoutDescriptor>(ConstCastRCPtr(sub->GetLayout()->Clone()));
    } else {
        layout = RCPtr<LLayoutDescriptor>(ConstCastRCPtr(sub->GetLayout()));
    }
    layout->layoutOrder = layoutOrder;
    layout->tabStop = tabStop;
    layout->zOrder = zOrder;
    sub->mLayoutRCPtr = layout;
    // Layout order is the first sort key, and InsertPosition searches by halves and so needs it
    // kept. If a, b and c have orders 1, 2 and 3 and a is set to 5, the list becomes b, c, a.
    ArrayUtils::Sort(*list, list->GetCount(),
                     [](const RCPtr<LControlDescriptor>& a, const RCPtr<LControlDescriptor>& b) {
                         return IsBefore(a.Get(), b.Get());
                     });
    return S_OK;
}

// A sub-control belongs to a class and gets null at once. Otherwise the owner skin name is looked
// up in the loaded application, so without one the result is null even for an application-level
// descriptor.
ConstRCPtr<LAppSkin> LControlDescriptor::GetAppSkin() const
{
    if (!GetOwnerClassName().IsEmpty()) {
        return nullptr;
    }
    const ConstRCPtr<LApplicationDescriptor> application = ApplicationServices::GetApplicationDescriptor();
    if (!application) {
        return nullptr;
    }
    const LApplicationDescriptor::AppSkinList& skins = application->GetAppSkins();
    for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *skins.GetAt(i);
        if (skin && skin->GetName().ToString() == GetOwnerSkinName()) {
            return skin;
        }
    }
    return nullptr;
}

// There is no link from a sub-control to its parent, so the parent is found by name: the first
// descriptor in the loaded application whose class and skin name equal the owner names. If several
// controls use that skin, the result need not be the one that holds this very object.
ConstRCPtr<LControlDescriptor> LControlDescriptor::FindParentDescriptor() const
{
    if (GetOwnerClassName().IsEmpty()) {
        return nullptr;
    }
    const ConstRCPtr<LApplicationDescriptor> application = ApplicationServices::GetApplicationDescriptor();
    if (!application) {
        return nullptr;
    }
    const LApplicationDescriptor::AppSkinList& skins = application->GetAppSkins();
    for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *skins.GetAt(i);
        if (!skin) {
            continue;
        }
        const LAppSkin::ControlList& controls = skin->GetControls();
        for (std::uint32_t j = 0; j < controls.GetCount(); ++j) {
            const RCPtr<LControlDescriptor>& control = *controls.GetAt(j);
            if (!control) {
                continue;
            }
            if (ConstRCPtr<LControlDescriptor> found =
                    control->FindByClassAndSkin(GetOwnerClassName(), GetOwnerSkinName())) {
                return found;
            }
        }
    }
    return nullptr;
}

// The search includes this descriptor itself. One without a skin never matches, even if its class
// does.
ConstRCPtr<LControlDescriptor> LControlDescriptor::FindByClassAndSkin(const WString& className,
                                                                      const WString& skinName) const
{
    WalkPath path;
    return FindOnPath(
        *this,
        [&](const LControlDescriptor& descriptor) {
            const ConstRCPtr<LSkinDescriptor>& skin = descriptor.GetSkin();
            return skin && descriptor.GetClassName() == className && skin->GetSkinName() == skinName;
        },
        path);
}

ConstRCPtr<LControlDescriptor> LControlDescriptor::FindByIdentifier(
    const ConstRCPtr<LControlIdentifier>& identifier) const
{
    // A null identifier would match any descriptor without one.
    if (!identifier) {
        return nullptr;
    }
    WalkPath path;
    return FindOnPath(
        *this, [&](const LControlDescriptor& descriptor) { return descriptor.GetIdentifier() == identifier; }, path);
}

// Finds by name the descriptor that now has this one's place in the loaded application, which may
// be a different object from the argument. A sub-control is looked up through its parent's skin,
// an application-level control through its application skin; null means that some step of the way
// is missing there.
ConstRCPtr<LControlDescriptor> LControlDescriptor::FindCurrent(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    if (!descriptor) {
        return nullptr;
    }
    if (!descriptor->GetOwnerClassName().IsEmpty()) {
        const ConstRCPtr<LControlDescriptor> parent = descriptor->FindParentDescriptor();
        if (!parent || !parent->GetSkin()) {
            return nullptr;
        }
        const std::int32_t index = parent->GetSkin()->IndexOfSubControl(descriptor->GetName());
        if (index < 0) {
            return nullptr;
        }
        return *parent->GetSubControls()->GetAt(static_cast<std::uint32_t>(index));
    }
    const ConstRCPtr<LAppSkin> appSkin = descriptor->GetAppSkin();
    if (!appSkin) {
        return nullptr;
    }
    const std::int32_t index = appSkin->IndexOfControl(descriptor->GetName());
    if (index < 0) {
        return nullptr;
    }
    return *appSkin->GetControls().GetAt(static_cast<std::uint32_t>(index));
}

// Family, size and style are settled separately, and the descriptor's own value wins where it is
// set.
ConstRCPtr<LFont> LControlDescriptor::CreateScaledFont(float scale) const
{
    // The application's default family and style, else those of a new
    // default font descriptor; the base size is always 9 points.
    const ConstRCPtr<LFontDescriptor> defaults = NewDefaultFont();
    WString family = defaults->family;
    std::int32_t style = defaults->style;
    WString defaultFamily;
    float defaultSize = 0.0f;
    std::int32_t defaultStyle = -1;
    if (SUCCEEDED(ApplicationServices::GetDefaultFont(defaultFamily, defaultSize, defaultStyle))) {
        family = defaultFamily;
        style = defaultStyle;
    }
    float size = 9.0f * scale;

    const LFontDescriptor& own = *mFontRCPtr;
    if (!own.family.IsEmpty()) {
        family = own.family;
    }
    // A size below 1 counts as not set. At scale 1.5 the base is 13.5: an own relative size of 2
    // gives 27, an own absolute size of 12 stays 12 and is not scaled.
    if (own.size >= 1.0f) {
        size = own.sizeIsRelative ? own.size * size : own.size;
    }
    // A style of -1 means not set and leaves the default in force.
    if (own.style != -1) {
        style = own.style;
    }
    return LFont::GetFont(family, size, style);
}

ZEKRESULT LControlDescriptor::SetStringTableLocales(std::uint32_t currentLocale, std::uint32_t secondaryLocale)
{
    WalkPath path;
    SetLocalesOnPath(*this, currentLocale, secondaryLocale, path);
    return S_OK;
}

// Adds to map and conflicts without resetting them, so several trees can be gathered in one map;
// the caller sets the starting values.
void LControlDescriptor::CollectStringTables(StringTableMap& map, std::int32_t& conflicts, bool share)
{
    WalkPath path;
    CollectStringTablesOnPath(*this, map, conflicts, share, path);
}

// Reads the live registry without a snapshot, as the loop creates and changes no descriptor. Empty
// class names are left out.
std::uint32_t LControlDescriptor::GetAllClassNames(WStringArray& names)
{
    names.Clear();
    const Detail::CreationOrderRegistry<LControlDescriptor>& registry = ControlDescriptorRegistry();
    for (std::uint32_t i = 0; i < registry.GetCount(); ++i) {
        const ConstRCPtr<LControlDescriptor> descriptor = registry.GetAt(i);
        if (!descriptor->mClassName.IsEmpty() && FAILED(names.InsertSorted(descriptor->mClassName))) {
            throw std::bad_alloc();
        }
    }
    return names.GetCount();
}

// Returns how many descriptors outside excluded have the old class, not how many were changed. An
// empty newName changes nothing, so the call then only counts. Controls that merely belong to the
// class get a new identifier but are not counted.
std::uint32_t LControlDescriptor::RenameClass(const WString& oldName, const WString& newName,
                                              const ControlDescriptorArray& excluded)
{
    // The arguments may refer to the name of a descriptor that is renamed in the loop. Without
    // these copies the old name would change after the first rename and later descriptors would no
    // longer match.
    const WString from(oldName);
    const WString to(newName);
    ControlDescriptorArray descriptors;
    GetRegistered(descriptors);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < descriptors.GetCount(); ++i) {
        const RCPtr<LControlDescriptor>& descriptor = *descriptors.GetAt(i);
        if (Detail::ContainsObject(excluded, descriptor.Get())) {
            continue;
        }
        if (descriptor->mClassName == from) {
            if (!to.IsEmpty() && !(to == descriptor->mClassName)) {
                descriptor->mClassName = to;
                if (descriptor->mSkinRCPtr) {
                    const RCPtr<LSkinDescriptor> skin(ConstCastRCPtr(descriptor->mSkinRCPtr));
                    skin->SetIdentifier(LSkinIdentifier::Create(to, skin->GetSkinName()));
                    descriptor->mClassName = skin->GetClassName();
                }
            }
            ++count;
            continue;
        }
        // Moving the controls of a class to or from the empty class would make
        // sub-controls application-level, or application-level controls
        // sub-controls.
        if (!from.IsEmpty() && !to.IsEmpty() && descriptor->GetOwnerClassName() == from) {
            // A control "ok" owned by Dialog with skin Main becomes "ok" owned by Window with skin
            // Main when Dialog is renamed to Window.
            descriptor->SetIdentifier(
                LControlIdentifier::Create(to, descriptor->GetOwnerSkinName(), descriptor->GetName()));
        }
    }
    return count;
}

// A skin is named in two places: in the skin of the descriptors that use it and in the identifier
// of the controls that belong to it. Both are updated, and one descriptor may need both, but only
// the users of the skin are counted.
std::uint32_t LControlDescriptor::RenameSkin(const ConstRCPtr<LSkinIdentifier>& oldSkin, const WString& newSkinName,
                                             const ControlDescriptorArray& excluded)
{
    if (!oldSkin) {
        return 0;
    }
    // Keeps the old identifier alive and unchanged for the address comparisons below, even if
    // oldSkin refers to a member that the loop replaces.
    const ConstRCPtr<LSkinIdentifier> from(oldSkin);
    const WString skinName(newSkinName);
    const ConstRCPtr<LSkinIdentifier> to = LSkinIdentifier::Create(from->GetClassName(), skinName);
    ControlDescriptorArray descriptors;
    GetRegistered(descriptors);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < descriptors.GetCount(); ++i) {
        const RCPtr<LControlDescriptor>& descriptor = *descriptors.GetAt(i);
        if (Detail::ContainsObject(excluded, descriptor.Get())) {
            continue;
        }
        if (descriptor->mSkinRCPtr && descriptor->mSkinRCPtr->GetIdentifier().Get() == from.Get()) {
            RCPtr<LSkinDescriptor>(ConstCastRCPtr(descriptor->mSkinRCPtr))->SetIdentifier(to);
            ++count;
        }
        // An identifier contains its skin's name, so it is built anew, and the control's own skin
        // is told of its new owner.
        if (descriptor->mIdentifierRCPtr && descriptor->mIdentifierRCPtr->GetSkinIdentifier().Get() == from.Get()) {
            descriptor->mIdentifierRCPtr =
                LControlIdentifier::Create(from->GetClassName(), skinName, descriptor->GetName());
            if (descriptor->mSkinRCPtr) {
                RCPtr<LSkinDescriptor>(ConstCastRCPtr(descriptor->mSkinRCPtr))->SetOwner(descriptor->mIdentifierRCPtr);
            }
        }
    }
    return count;
}

// Copies the source's settings once and hands them to each registered descriptor that has exactly
// this identifier object. The instances share the copied string table, creation parameters and
// layout with each other but not with the source, so later edits to the source's own do not reach
// them.
std::uint32_t LControlDescriptor::ApplyToInstances(const ConstRCPtr<LControlIdentifier>& identifier,
                                                   const ConstRCPtr<LControlDescriptor>& source,
                                                   const ControlDescriptorArray& excluded)
{
    if (!identifier || !source) {
        return 0;
    }
    const ConstRCPtr<LControlIdentifier> target(identifier);
    const ConstRCPtr<LControlDescriptor> from(source);

    // The copies are made before the loop because the source may itself be one of the instances
    // and have its members replaced there.
    ConstRCPtr<LStringTable> stringTable;
    if (from->mStringTableRCPtr) {
        const RCPtr<LStringTable> copy(ConstCastRCPtr(LStringTable::Create(from->mStringTableRCPtr->GetEntries())));
        copy->SetCurrentLocale(from->mStringTableRCPtr->GetCurrentLocale());
        // The copy keeps the source's current locale, but its secondary locale is English whatever
        // the source has.
        copy->SetSecondaryLocale(LStringTable::kEnglish);
        stringTable = copy;
    }
    const ConstRCPtr<LCreateParamTable> createParams =
        from->mCreateParamsRCPtr ? LCreateParamTable::Create(from->mCreateParamsRCPtr->GetParams()) : nullptr;
    const ConstRCPtr<LLayoutDescriptor> layout = from->mLayoutRCPtr ? from->mLayoutRCPtr->Clone() : nullptr;
    const ConstRCPtr<LSkinDescriptor> skin = from->mSkinRCPtr ? from->mSkinRCPtr->Duplicate(WString(), false) : nullptr;
    const ConstRCPtr<LFontDescriptor> font = from->mFontRCPtr;
    const bool fontInherits = from->mFontInherits;

    ControlDescriptorArray descriptors;
    GetRegistered(descriptors);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < descriptors.GetCount(); ++i) {
        const RCPtr<LControlDescriptor>& descriptor = *descriptors.GetAt(i);
        if (descriptor->mIdentifierRCPtr.Get() != target.Get() || Detail::ContainsObject(excluded, descriptor.Get())) {
            continue;
        }
        // Missing tables are passed on: a source without string table or creation parameters
        // clears those of the instance, whereas a missing layout or skin leaves the instance its
        // own.
        descriptor->mStringTableRCPtr = stringTable;
        descriptor->mCreateParamsRCPtr = createParams;
        // A source without layout leaves each descriptor its own.
        if (layout && !(descriptor->mLayoutRCPtr && descriptor->mLayoutRCPtr->IsEqual(*layout))) {
            descriptor->mLayoutRCPtr = layout;
        }
        // Each instance gets its own clone, so a font edited in one does not change in the others.
        descriptor->mFontRCPtr = font ? font->Clone() : NewDefaultFont();
        descriptor->mFontInherits = fontInherits;
        // SetSkin duplicates the skin again for an instance that is not its owner, and also gives
        // the instance the skin's class name.
        descriptor->SetSkin(skin);
        ++count;
    }
    return count;
}

std::uint32_t LControlDescriptor::GetRegistryCount()
{
    return ControlDescriptorRegistry().GetCount();
}

ConstRCPtr<LControlDescriptor> LControlDescriptor::GetRegistryEntry(std::uint32_t index)
{
    return ControlDescriptorRegistry().GetAt(index);
}

// Gives the bulk operations a fixed list. SetSkin may create sub-control copies inside such a
// loop, and they register themselves; a loop over the live registry would run into them.
void LControlDescriptor::GetRegistered(ControlDescriptorArray& descriptors)
{
    ControlDescriptorRegistry().Snapshot(descriptors);
}

} // namespace ZEK
