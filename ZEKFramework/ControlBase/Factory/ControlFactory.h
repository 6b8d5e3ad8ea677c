// The control factory: the registry of control classes (skin class name to
// create function), the loaded application description with the application
// skin in use and the locale chosen at load time, and the two skin storages
// (JSON skin folder first, XML as the fall-back) that the description comes
// from. Every control built from the skin is built here.
//
// While a factory lives it is the skin file source of the interned skin pieces
// (looks, parts and non-client lists stored in files of their own), and the
// description it loads or is given is the application context's description.
#pragma once

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/VisualPart/SkinFileSource.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ZEK {

class JsonSkinStorageBackend;
class LAppSkin;
class LApplicationDescriptor;
class LControl;
class LControlFactory;
class LLayoutDescriptor;
class LLookDescriptorBase;
class LNonClientList;
class LStringTable;
class LVisualPartDescriptor;
class XmlSkinStorageBackend;

// How a registration says which C++ class its controls are without making
// one: the probe throws a null pointer to that class, which a handler for the
// class or for any of its public bases catches (LControlFactory::
// IsControlClassOf). ThrowControlKind<T> is the probe of class T.
using ControlKindProbe = void (*)();
template <class T>
[[noreturn]] void ThrowControlKind()
{
    throw static_cast<T*>(nullptr);
}

// A child control a control class cannot work without: its name and the
// kind of control it must be, given to a person as a skin class
// (className, "Framework.Button"), told of a class by the factory
// (buildsKind: whether the controls of a skin class are of the kind) and of a
// made control (isKind). RequiredChildOf<T> (Controls/RequiredChild.h) makes
// one for the C++ class T.
struct RequiredChildRule {
    const char16_t* name;
    const char16_t* className;
    bool (*buildsKind)(const LControlFactory& factory, const WString& className);
    bool (*isKind)(const LControl& control);
};

class LControlFactory : public virtual LRefCountedObject, public ISkinFileSource {
public:
    // Which storage the description came from.
    static constexpr std::int32_t kStorageNone = 0;
    static constexpr std::int32_t kStorageXml = 1;
    static constexpr std::int32_t kStorageJson = 2;

    // Makes both storages (the XML one named applicationName), copies the skin
    // source folder and installs the factory as the skin file source.
    explicit LControlFactory(const WString& applicationName);
    LControlFactory(const LControlFactory&) = delete;
    LControlFactory& operator=(const LControlFactory&) = delete;
    ~LControlFactory() override;

    static ConstRCPtr<LControlFactory> Create(const WString& applicationName);

    // Loads the description from path (a folder, or "::" for the program's
    // resources; the skin source folder replaces it when set) through the JSON
    // storage, else through the XML storage, and chooses the locale: the
    // result of the storage that decided, 0 or more on success.
    ZEKRESULT LoadApplication(const WString& path, std::uint32_t locale);
    // The folder LoadApplication(path) reads the JSON description from: the
    // skin source folder when set, else path.
    WString GetDescriptionFolder(const WString& path) const
    {
        return mSkinSourceFolder.IsEmpty() ? path : mSkinSourceFolder;
    }
    const ConstRCPtr<LApplicationDescriptor>& GetApplicationDescriptor() const { return mApplicationRCPtr; }
    // Replaces the description; returns 0.
    ZEKRESULT SetApplicationDescriptor(const ConstRCPtr<LApplicationDescriptor>& descriptor);
    // Saves through the JSON storage into the skin source folder; E_FAIL
    // without one.
    ZEKRESULT SaveApplication(const ConstRCPtr<LApplicationDescriptor>& descriptor);
    // The framework's built-in string table (the same table every time).
    ConstRCPtr<LStringTable> GetFrameworkStringTable() const;

    const WString& GetApplicationName() const { return mApplicationName; }
    std::uint32_t GetCurrentLocale() const { return mCurrentLocale; }
    std::int32_t GetStorageKind() const { return mStorageKind; }

    // Skin selection.
    std::int32_t GetAppSkinCount() const;
    std::int32_t GetCurrentAppSkin() const { return mCurrentAppSkin; }
    // Stores index unchecked; returns 0.
    ZEKRESULT SetCurrentAppSkin(std::int32_t index);
    // The current application skin's table; null without a description or
    // with an index outside the skins.
    ConstRCPtr<LStringTable> GetStringTable() const;
    // The current skin's font: E_FAIL without a description or with an index
    // outside the skins; 1 with the outputs untouched when the skin has no
    // font; else 0 when family, size or style came from the skin, 1 when none
    // did. A size below 1 gives 9.
    ZEKRESULT GetDefaultFont(WString& family, float& size, std::int32_t& style) const;
    // Rebuilds control from the current skin's descriptor of its name:
    // E_FAIL for a null control or when there is no such descriptor.
    ZEKRESULT ApplyRootSkin(const ConstRCPtr<LControl>& control) const;

    // Class registry. The first registration of a name stays; returns 0.
    // cppClassName, when given, is the name of the C++ class the function
    // builds (the code generators name classes after it); kind, when given,
    // is the probe of that class (ThrowControlKind<T>).
    ZEKRESULT RegisterControlClass(const WString& className, ControlCreateFunction createFunction,
                                   const WString& cppClassName = WString(), ControlKindProbe kind = nullptr);
    // Whether the controls of className are of the C++ class T (or of a class
    // derived from it), as its registration's probe says; false for a class
    // registered without a probe, or not at all.
    template <class T>
    bool IsControlClassOf(const WString& className) const
    {
        const auto found = mKinds.find(className);
        if (found == mKinds.end() || !found->second) {
            return false;
        }
        try {
            found->second();
        } catch (const T*) {
            return true;
        } catch (...) {
        }
        return false;
    }

    // The children the controls of className cannot work without, in the
    // order they are looked for; a later call for the class replaces the
    // rules. Made controls check them themselves; the factory uses them to
    // tell, before any control is made, why a description cannot start.
    void SetRequiredChildren(const WString& className, const RequiredChildRule* rules, std::size_t count);
    template <std::size_t N>
    void SetRequiredChildren(const WString& className, const RequiredChildRule (&rules)[N])
    {
        SetRequiredChildren(className, rules, N);
    }
    // The rules of className; empty when it has none.
    std::vector<RequiredChildRule> GetRequiredChildren(const WString& className) const;
    // The C++ class name registered with className; empty when none was.
    WString GetControlClassCppName(const WString& className) const;
    // The function registered for className (exact, case-sensitive); throws
    // a runtime error for a name that is not registered. Returns 0.
    ZEKRESULT GetControlCreateFunction(const WString& className, ControlCreateFunction& createFunction) const;
    // Whether className has a create function registered.
    bool HasControlClass(const WString& className) const { return mClasses.contains(className); }
    // Why the loaded description cannot start in this program, for a person:
    // empty when every control of it has a class with a create function (or
    // a class in shownAsPanels). Otherwise it names the description's file
    // (read from path, as LoadApplication(path) read it), the first control
    // without code (skins in order, each control before its sub-controls) by
    // its path, the skin's name and the control names joined by "/", and its
    // class, and says what makes the description start.
    std::string DescribeControlWithoutCode(const WString& path, const std::set<WString>& shownAsPanels = {}) const;
    // The loaded description as a person names it: "the description
    // \"<its file>\"", "the description in the folder \"<folder>\"" (read
    // through the XML storage) or "the description built into the program",
    // as LoadApplication(path) read it; path empty: as the last
    // LoadApplication read it. Empty when no description was loaded from
    // anywhere (one that was only set).
    std::string NameDescription(const WString& path = WString()) const;

    // Building controls. The descriptor's class is looked up once and its
    // function cached in the descriptor; an unregistered class throws.
    // A null descriptor or a null function gives the null control. A
    // descriptor that one of parent's ancestors was made from (a control that
    // contains itself), or one below 64 ancestors, throws a runtime error.
    ConstRCPtr<LControl> CreateControl(const ConstRCPtr<LControlDescriptor>& descriptor,
                                       const ConstRCPtr<LControl>& parent) const;
    // The top control of a window, attached to the root window.
    ConstRCPtr<LControl> CreateRootControl(const ConstRCPtr<LControlDescriptor>& descriptor,
                                           const ConstRCPtr<LRootWindow>& rootWindow) const;
    // The top control of the named descriptor of appSkin (the current skin
    // when null), made visible and attached to the root window; null when
    // there is no such descriptor.
    ConstRCPtr<LControl> CreateControlByName(const WString& name, const ConstRCPtr<LRootWindow>& rootWindow,
                                             const ConstRCPtr<LAppSkin>& appSkin = nullptr) const;
    // A duplicate of descriptor named childName with the layout.
    static ConstRCPtr<LControlDescriptor> CreateChildDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor,
                                                                const ConstRCPtr<LLayoutDescriptor>& layout,
                                                                const WString& childName);

    // The first top-level descriptor named name of appSkin (the current skin
    // when null); null without a description or with the current index
    // outside the skins.
    const ConstRCPtr<LControlDescriptor>& FindControlDescriptor(const WString& name,
                                                                const ConstRCPtr<LAppSkin>& appSkin = nullptr) const;
    // The string table of control's direct child childName; null when none.
    static ConstRCPtr<LStringTable> GetChildStringTable(const ConstRCPtr<LControl>& control, const WString& childName);

    // Whether a window whose top control has this layout gets a sizing
    // border: not when its minimum size is set and equals the maximum, and
    // not when all four size limits refer to other controls.
    static bool IsResizableLayout(const ConstRCPtr<LLayoutDescriptor>& layout);

    // The screen rectangle (whole pixels) of a window whose top control has
    // this layout, measured against the application's active root window
    // (else its first one): its client area, the pointer and its display
    // scale. Refreshes that window's stored client rectangle from its window
    // services. E_FAIL without a root window, E_INVALIDARG without a layout
    // (rect untouched in both); else 0.
    static ZEKRESULT ComputeInitialWindowRect(const ConstRCPtr<LLayoutDescriptor>& layout, RectLong& rect);

    // Skin files: image names and paths by the storage the description came
    // from; looks, lists and parts always from the JSON skin folders.
    WStringArray GetImageFileNames() const;
    WString GetImageFilePath(const WString& imageName) const;
    WStringArray GetLookNames() const;
    WStringArray GetNonClientListNames() const;
    WStringArray GetPartNames() const;
    ConstRCPtr<LLookDescriptorBase> LoadLook(const WString& name) override;
    ConstRCPtr<LNonClientList> LoadNonClientList(const WString& name) override;
    ConstRCPtr<LVisualPartDescriptor> LoadVisualPart(const WString& name) override;

    // ISkinFileSource: the lists above, appended.
    void GetPartNames(WStringArray& names) override;
    void GetNonClientListNames(WStringArray& names) override;
    void GetLookNames(WStringArray& names) override;

private:
    ZEKRESULT LoadApplicationFromXml(const WString& path);
    using XmlStringTables = std::map<std::pair<WString, WString>, ConstRCPtr<LStringTable>>;
    // Gives the sub-controls below descriptor their tables of the XML storage.
    void AssignXmlStringTables(const ConstRCPtr<LControlDescriptor>& descriptor, const XmlStringTables& tables,
                               std::uint32_t depth) const;
    ControlCreateFunction ResolveCreateFunction(const ConstRCPtr<LControlDescriptor>& descriptor) const;
    bool HasCurrentAppSkin() const;
    void PublishApplicationDescriptor();

    WString mApplicationName;
    std::uint32_t mCurrentLocale = 0xFFFFFFFFu;
    ConstRCPtr<LApplicationDescriptor> mApplicationRCPtr;
    std::int32_t mCurrentAppSkin = -1;
    std::map<WString, ControlCreateFunction> mClasses;
    std::map<WString, ControlKindProbe> mKinds;
    std::map<WString, std::vector<RequiredChildRule>> mRequiredChildren;
    // The path the last LoadApplication was given; empty before one.
    WString mLoadedPath;
    bool mLoaded = false;
    std::map<WString, WString> mCppClassNames;
    std::int32_t mStorageKind = kStorageNone;
    std::unique_ptr<XmlSkinStorageBackend> mXmlStorage;
    std::unique_ptr<JsonSkinStorageBackend> mJsonStorage;
    WString mSkinSourceFolder;
};

using ControlFactoryRCPtr = RCPtr<LControlFactory>;
using ConstControlFactoryRCPtr = ConstRCPtr<LControlFactory>;

} // namespace ZEK
