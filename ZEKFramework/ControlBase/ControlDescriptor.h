// One control of a skin: which control it is (its identifier), the class
// that builds it, the skin of that class it wears, its layout, create
// parameters, texts and font. Descriptors form the skin tree: a descriptor's
// skin lists the sub-control descriptors of that skin, each with a skin of
// its own class. Every live descriptor is kept in a process-wide registry in
// creation order; the registry's reference is internal, so a descriptor
// leaves it when its last outside holder lets go.
#pragma once

#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/SkinIdentifier.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>
#include <map>

namespace ZEK {

class LAppSkin;
class LControl;
class LFontDescriptor;
class LControlDescriptor;

// Orders control identifiers by their text (ordinal); null first.
struct IdentifierTextLess {
    bool operator()(const ConstRCPtr<LControlIdentifier>& a, const ConstRCPtr<LControlIdentifier>& b) const;
};

// The string tables of an application description by control identifier.
using StringTableMap = std::map<ConstRCPtr<LControlIdentifier>, ConstRCPtr<LStringTable>, IdentifierTextLess>;

// Builds a control from a descriptor and stores it in result, which it
// returns. Each control class supplies one; the control factory caches it in
// the descriptor.
using ControlCreateFunction = ConstRCPtr<LControl>& (*)(ConstRCPtr<LControl>& result,
                                                        const ConstRCPtr<LControl>& parent,
                                                        const ConstRCPtr<LControlDescriptor>& descriptor,
                                                        const ConstRCPtr<LRootWindow>& rootWindow);

class LControlDescriptor : public virtual LRefCountedObject {
public:
    using SubControlList = LSkinDescriptor::SubControlList;
    using ControlDescriptorArray = RCPtrArray<LControlDescriptor, 1, 0>;

    // A descriptor identified as name inside the skin (ownerClassName,
    // ownerSkinName); no identifier when the owner skin name is empty (or the
    // name is). No skin, layout, create parameters or string table; a new
    // default font with both overflow modes 0; font not inherited. Registered.
    LControlDescriptor(const WString& className, const WString& name, const WString& ownerClassName,
                       const WString& ownerSkinName);
    // An application-level descriptor of appSkin: identified as name under
    // the empty class and the application skin's name text (no identifier for
    // an empty name or a null application skin); the rest as above.
    LControlDescriptor(const WString& className, const WString& name, const ConstRCPtr<LAppSkin>& appSkin);
    LControlDescriptor(const LControlDescriptor&) = delete;
    LControlDescriptor& operator=(const LControlDescriptor&) = delete;
    ~LControlDescriptor() override;

    static ConstRCPtr<LControlDescriptor> Create(const WString& className, const WString& name,
                                                 const WString& ownerClassName, const WString& ownerSkinName);
    static ConstRCPtr<LControlDescriptor> Create(const WString& className, const WString& name,
                                                 const ConstRCPtr<LAppSkin>& appSkin);

    // Leaves the registry; 0 when only the caller's reference is left.
    ZEKRESULT ReleaseCircularReferences() override;

    // May be null.
    const ConstRCPtr<LControlIdentifier>& GetIdentifier() const { return mIdentifierRCPtr; }
    // The identifier's name; empty without identifier.
    const WString& GetName() const;
    const WString& GetClassName() const { return mClassName; }
    // The identifier's skin identifier's class and skin names; empty without identifier.
    const WString& GetOwnerClassName() const;
    const WString& GetOwnerSkinName() const;

    const ConstRCPtr<LSkinDescriptor>& GetSkin() const { return mSkinRCPtr; }
    const ConstRCPtr<LLayoutDescriptor>& GetLayout() const { return mLayoutRCPtr; }
    const ConstRCPtr<LCreateParamTable>& GetCreateParams() const { return mCreateParamsRCPtr; }
    void SetCreateParams(const ConstRCPtr<LCreateParamTable>& createParams) { mCreateParamsRCPtr = createParams; }
    const ConstRCPtr<LStringTable>& GetStringTable() const { return mStringTableRCPtr; }
    void SetStringTable(const ConstRCPtr<LStringTable>& stringTable) { mStringTableRCPtr = stringTable; }
    // Never null: a null font becomes a new default font descriptor.
    const ConstRCPtr<LFontDescriptor>& GetFont() const { return mFontRCPtr; }
    void SetFont(const ConstRCPtr<LFontDescriptor>& font);
    bool GetFontInherits() const { return mFontInherits; }
    void SetFontInherits(bool fontInherits) { mFontInherits = fontInherits; }
    // Null until the control factory has looked the class up.
    ControlCreateFunction GetCreateFunction() const { return mCreateFunction; }
    void SetCreateFunction(ControlCreateFunction createFunction) { mCreateFunction = createFunction; }

    // The sub-control list of the skin; the shared empty list without skin.
    const ConstRCPtr<SubControlList>& GetSubControls() const;

    // A copy in the same owner skin, named newName (this name when empty),
    // wearing a duplicate of this skin (same skin name, look parts copied)
    // and sharing layout, create parameters, string table and font.
    ConstRCPtr<LControlDescriptor> Duplicate(const WString& newName) const;

    // E_INVALIDARG for null; else stores it, makes it the owner of the skin
    // and returns 0.
    ZEKRESULT SetIdentifier(const ConstRCPtr<LControlIdentifier>& identifier);
    // E_INVALIDARG for an empty name; 1 (nothing changes) when it is the
    // present class name (case-sensitive); else takes it and, with a skin,
    // gives the skin the identifier (className, its present skin name): 0.
    ZEKRESULT SetClassName(const WString& className);
    // E_INVALIDARG for an empty name; E_FAIL without identifier (there is no
    // owner skin to name the control in); 1 when it is the present name
    // (case-sensitive); else identifies the descriptor as name in the same
    // owner skin, the skin's owner following: 0.
    ZEKRESULT SetName(const WString& name);
    // Re-identifies the descriptor as an application-level control of
    // appSkin; nothing for null.
    void SetAppSkin(const ConstRCPtr<LAppSkin>& appSkin);
    // Wears skin: takes its class name and, unless the descriptor already
    // owns skin, a duplicate owned by this descriptor's identifier (with
    // sub-controls of its own when the skin's sub-controls belong to another
    // skin than the present one). A null skin is ignored. Returns 0.
    ZEKRESULT SetSkin(const ConstRCPtr<LSkinDescriptor>& skin);
    // The skin readers' name for SetSkin.
    ZEKRESULT AddSubControl(const ConstRCPtr<LSkinDescriptor>& skin) { return SetSkin(skin); }
    // E_INVALIDARG for null; 1 (nothing changes) when the present layout is
    // equal to it; else stores it and returns 0.
    ZEKRESULT SetLayoutDescriptor(const ConstRCPtr<LLayoutDescriptor>& layout);

    // Equal identifiers (by text), skin identifiers, layouts, create
    // parameters, string tables, fonts and font-inherits flags, looks over
    // the same bases and the same sub-controls. What is absent on both sides
    // compares equal; absent on one side only differs.
    bool IsEqual(const ConstRCPtr<LControlDescriptor>& other) const;

    // Inserts descriptor into the skin's sub-control list at its sorted
    // place (before its equals; at the end without layout); returns the
    // index. E_INVALIDARG for null; a descriptor without skin first gets an
    // empty skin of its class.
    ZEKRESULT InsertSubControl(const ConstRCPtr<LControlDescriptor>& descriptor);
    // Inserts a duplicate of source re-identified under this descriptor's
    // class and skin name; returns the index (E_INVALIDARG for null).
    ZEKRESULT AddSubControlCopy(const ConstRCPtr<LControlDescriptor>& source);
    // Moves the sub-control at index to out and returns the new count; a bad
    // index throws "Out of Range".
    ZEKRESULT TakeSubControlAt(std::uint32_t index, ConstRCPtr<LControlDescriptor>& out);
    // Writes the three orders into the layout of the sub-control named name
    // (a new layout when it has none) and re-sorts the list: 0, or E_FAIL
    // when no sub-control has that name.
    ZEKRESULT SetSubControlOrders(const WString& name, std::int32_t layoutOrder, std::int32_t tabStop,
                                  std::int32_t zOrder);

    // The application skin of an application-level descriptor in the loaded
    // application description; null otherwise or when none matches.
    ConstRCPtr<LAppSkin> GetAppSkin() const;
    // The descriptor whose skin contains this one, searched through the
    // loaded application description; null for an application-level one.
    ConstRCPtr<LControlDescriptor> FindParentDescriptor() const;
    // Depth-first: this one when its class and its skin's skin name match,
    // else the first match among the sub-controls; null when none.
    ConstRCPtr<LControlDescriptor> FindByClassAndSkin(const WString& className, const WString& skinName) const;
    // Depth-first: this one when its identifier is that object, else the
    // first match among the sub-controls; null when none.
    ConstRCPtr<LControlDescriptor> FindByIdentifier(const ConstRCPtr<LControlIdentifier>& identifier) const;
    // The descriptor with the same identity as descriptor in the loaded
    // application description; null when there is none.
    static ConstRCPtr<LControlDescriptor> FindCurrent(const ConstRCPtr<LControlDescriptor>& descriptor);

    // The font for this descriptor in rootWindow: the application's default
    // family and style at 9 points scaled by the window's DPI, overridden by
    // this descriptor's family, size (absolute, or relative to that size)
    // and style where they are set. (Inline, so that the skin model does not
    // call the root window's library.)
    ConstRCPtr<LFont> CreateFont(const ConstRCPtr<LRootWindow>& rootWindow) const
    {
        if (!rootWindow) {
            return CreateScaledFont(1.0f);
        }
        std::uint32_t dpiX = 0;
        std::uint32_t dpiY = 0;
        rootWindow->GetDpi(dpiX, dpiY);
        return CreateScaledFont(static_cast<float>(dpiX + dpiY) / 192.0f);
    }

    // Sets both locales of the string tables of the sub-controls (first) and
    // of this descriptor. Returns 0.
    ZEKRESULT SetStringTableLocales(std::uint32_t currentLocale, std::uint32_t secondaryLocale);
    // Enters (identifier -> string table) of this descriptor and then of its
    // sub-controls into map. A key already mapped to another table counts a
    // conflict; with share, a descriptor whose table holds the same entries
    // then takes the mapped table.
    void CollectStringTables(StringTableMap& map, std::int32_t& conflicts, bool share);

    // The distinct non-empty class names of all registered descriptors,
    // sorted (ordinal); returns their count.
    static std::uint32_t GetAllClassNames(WStringArray& names);
    // Renames the class oldName to newName on every registered descriptor
    // not in excluded, and re-identifies the controls inside skins of that
    // class. Returns the number of descriptors of class oldName met.
    static std::uint32_t RenameClass(const WString& oldName, const WString& newName,
                                     const ControlDescriptorArray& excluded);
    // Renames the skin oldSkin to newSkinName on every registered descriptor
    // not in excluded (their skins and the controls inside that skin).
    // Returns the number of skins renamed.
    static std::uint32_t RenameSkin(const ConstRCPtr<LSkinIdentifier>& oldSkin, const WString& newSkinName,
                                    const ControlDescriptorArray& excluded);
    // Gives every registered descriptor with identifier (not in excluded)
    // copies of source's texts, create parameters, layout, font and skin.
    // Returns the number of descriptors changed.
    static std::uint32_t ApplyToInstances(const ConstRCPtr<LControlIdentifier>& identifier,
                                          const ConstRCPtr<LControlDescriptor>& source,
                                          const ControlDescriptorArray& excluded);

    // The registry's current contents, in creation order (for diagnostics and tests).
    static std::uint32_t GetRegistryCount();
    static ConstRCPtr<LControlDescriptor> GetRegistryEntry(std::uint32_t index);
    // Replaces descriptors with the registered descriptors, each held.
    static void GetRegistered(ControlDescriptorArray& descriptors);

private:
    // Registers the new descriptor and gives it its default font.
    void Initialise();
    // CreateFont with the 9-point base size multiplied by scale.
    ConstRCPtr<LFont> CreateScaledFont(float scale) const;
    // The skin, made first (an empty skin of the class, owned by this
    // descriptor) when the descriptor has none.
    const RCPtr<LSkinDescriptor> GetOrMakeSkin();

    ConstRCPtr<LControlIdentifier> mIdentifierRCPtr;
    WString mClassName;
    ConstRCPtr<LSkinDescriptor> mSkinRCPtr;
    ConstRCPtr<LLayoutDescriptor> mLayoutRCPtr;
    ConstRCPtr<LCreateParamTable> mCreateParamsRCPtr;
    ConstRCPtr<LStringTable> mStringTableRCPtr;
    ControlCreateFunction mCreateFunction = nullptr;
    ConstRCPtr<LFontDescriptor> mFontRCPtr;
    bool mFontInherits = false;
};

using ControlDescriptorRCPtr = RCPtr<LControlDescriptor>;
using ConstControlDescriptorRCPtr = ConstRCPtr<LControlDescriptor>;

} // namespace ZEK
