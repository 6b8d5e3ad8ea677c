/*
 * Loads an application description from JSON or, failing that, from XML, publishes it as the
 * process's loaded description, and builds controls from its descriptors. LoadApplication picks
 * the storage, the locale and skin 0; the skin queries, FindControlDescriptor and the Create
 * functions then work on that description and the current skin index. Descriptors are found by
 * name, their class is turned into a create function through the registry, and that function makes
 * the control. Classes must therefore be registered before controls of them are built. Shared
 * descriptors, layouts and string tables are reached through const pointers but altered in place
 * by casting, so a change is seen by every holder of the same object.
 */
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/FrameworkStrings.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorageBackend.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinFiles.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/ControlBase/XMLSkinStorageBackend/XmlSkinStorageBackend.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <string>

namespace ZEK {

namespace {

// Sub-controls nested deeper than this are not given string tables or made:
// the descriptors of a loaded description never nest that far, and a skin
// that names itself must not recurse without end.
constexpr std::uint32_t kMaxSubControlDepth = 64;

const WString& ResourceFolderPath()
{
    // Compared whole, not as a prefix: only a path that is exactly "::" means the program's
    // resources.
    static const WString folder(u"::");
    return folder;
}

// The three XML documents of a description path: resource names for "::",
// else files of the folder.
struct XmlDocumentLocations {
    // For "::" these become names such as "::APP_SKINS"; for a folder they become joined paths
    // ending in names such as "Skins.xml". XmlSkinStorageBackend is handed either form without
    // being told which it is.
    WString applicationStrings;
    WString frameworkStrings;
    WString skins;
};

XmlDocumentLocations GetXmlDocumentLocations(const WString& path)
{
    if (path == ResourceFolderPath()) {
        return {path + WString(u"APP_STRINGS"), path + WString(u"FRAMEWORK_STRINGS"), path + WString(u"APP_SKINS")};
    }
    return {File::JoinPath(path, WString(u"StringTables.xml")), File::JoinPath(path, WString(u"FrameworkStrings.xml")),
            File::JoinPath(path, WString(u"Skins.xml"))};
}

// A new copy of table with the locales the factory hands to the XML path's tables.
ConstRCPtr<LStringTable> CopyStringTable(const ConstRCPtr<LStringTable>& table, std::uint32_t locale)
{
    // The locale is a setting of the table object itself, so it is set on a copy; the table held
    // in the storage's map keeps its own state, and two descriptors given the same entry do not
    // share a locale.
    RCPtr<LStringTable> copy(ConstCastRCPtr(LStringTable::Create(table->GetEntries())));
    copy->SetCurrentLocale(locale);
    copy->SetSecondaryLocale(LStringTable::kEnglish);
    return copy;
}

// The application name of the first XML load, kept for the rest of the process.
const WString& KeptXmlApplicationName(const WString& name)
{
    // A function-local static is initialised by the first call alone, so the argument of each
    // later call is ignored. AssignXmlStringTables relies on this to look up the same name as
    // LoadApplicationFromXml.
    static const WString kept(name);
    return kept;
}

} // namespace

LControlFactory::LControlFactory(const WString& applicationName)
    : mApplicationName(applicationName), mXmlStorage(std::make_unique<XmlSkinStorageBackend>(applicationName)),
      mJsonStorage(std::make_unique<JsonSkinStorageBackend>()), mSkinSourceFolder(SkinUtils::GetSkinSourceFolder())
{
    // The registration is a raw pointer that holds no reference, so the destructor has to withdraw
    // it.
    SetSkinFileSource(this);
}

LControlFactory::~LControlFactory()
{
    // Another factory may have installed itself since; its registration must survive the end of
    // this one. The published description below is compared for the same reason, and is withdrawn
    // only while it is still the one this factory holds.
    if (GetSkinFileSource() == this) {
        SetSkinFileSource(nullptr);
    }
    if (mApplicationRCPtr && ApplicationServices::GetLoadedApplicationDescriptor() == mApplicationRCPtr) {
        ApplicationServices::SetLoadedApplicationDescriptor(nullptr);
    }
}

ConstRCPtr<LControlFactory> LControlFactory::Create(const WString& applicationName)
{
    return ConstRCPtr<LControlFactory>(new LControlFactory(applicationName));
}

// ---------------------------------------------------------------------------
// Loading and saving

ZEKRESULT LControlFactory::LoadApplication(const WString& path, std::uint32_t locale)
{
    // Recorded before anything is read, so that NameDescription can tell a person which
    // description was tried even when the load fails.
    mLoadedPath = path;
    mLoaded = true;
    // Only the JSON storage is pointed at the skin source folder. With that folder set to "skins"
    // and path "::", JSON is read from "skins", while the XML fall-back below still gets "::".
    mJsonStorage->SetFolder(GetDescriptionFolder(path));
    ZEKRESULT result = mJsonStorage->LoadApplication(mApplicationRCPtr, JsonNames::DescriptionName());
    if (SUCCEEDED(result)) {
        StringTableMap tables;
        RCPtr<LApplicationDescriptor>(ConstCastRCPtr(mApplicationRCPtr))->CollectDescriptors(tables, true);
        // A locale the description has no texts for falls back to English.
        RCPtr<LApplicationDescriptor>(ConstCastRCPtr(mApplicationRCPtr))->SetLocale(locale, LStringTable::kEnglish);
        // Read back from the description instead of copied from the parameter, because SetLocale
        // may have settled on English.
        mCurrentLocale = mApplicationRCPtr->GetCurrentLocale();
        // The framework's own texts follow: one language in the window.
        FrameworkStrings::SelectLocale(mCurrentLocale);
        mStorageKind = kStorageJson;
    } else {
        // The JSON result is dropped here: once both storages have failed, the caller gets the XML
        // storage's error.
        result = LoadApplicationFromXml(path);
        mStorageKind = SUCCEEDED(result) ? kStorageXml : kStorageNone;
    }
    // Index 0 is set even when the load failed or brought no skins; HasCurrentAppSkin keeps it
    // from being used in those cases. Publishing likewise happens whatever the result.
    mCurrentAppSkin = 0;
    PublishApplicationDescriptor();
    return result;
}

// Turns the XML documents into the same application descriptor the JSON storage delivers. The
// string documents are read first, since the skins built afterwards are given copies of their
// tables. The descriptor is replaced only at the end, after both document loads have succeeded.
ZEKRESULT LControlFactory::LoadApplicationFromXml(const WString& path)
{
    mXmlStorage->SetDescriptionPath(path);
    const XmlDocumentLocations locations = GetXmlDocumentLocations(path);
    // The storage reports the locale through mCurrentLocale, and CopyStringTable then stamps that
    // locale on each table handed out below.
    ZEKRESULT result =
        mXmlStorage->LoadDocumentFile(locations.applicationStrings, locations.frameworkStrings, &mCurrentLocale);
    if (FAILED(result)) {
        return result;
    }
    const XmlSkinStorageBackend::StringTables tables = mXmlStorage->GetLoadedStringTables();
    result = mXmlStorage->LoadDocument(locations.skins);
    if (FAILED(result)) {
        return result;
    }

    const WString& applicationName = KeptXmlApplicationName(mXmlStorage->GetApplicationName());
    LApplicationDescriptor::AppSkinList skins;
    const XmlSkinStorageBackend::ControlDescriptorArray& tops = mXmlStorage->GetLoadedSkinList();
    for (std::uint32_t i = 0; i < tops.GetCount(); ++i) {
        const ConstRCPtr<LControlDescriptor>& top = *tops.GetAt(i);
        // Each top descriptor stands for one application skin, and its sub-controls are that
        // skin's top-level controls. An entry without a skin has nothing to convert and is left
        // out, so skin indexes can be lower than positions in the XML list.
        if (!top || !top->GetSkin()) {
            continue;
        }
        const ConstRCPtr<LSkinDescriptor>& skin = top->GetSkin();
        // A skin without an identifier is kept under an empty name, not dropped.
        const AppSkinName name(skin->GetIdentifier() ? skin->GetIdentifier()->GetSkinName() : WString(),
                               WStringArray());
        ConstRCPtr<LStringTable> table;
        // Tables are keyed by owner and name. The application's own table has an empty owner, so
        // its key is the empty string paired with the kept application name; without such an entry
        // the skin gets a null table.
        if (const auto found = tables.find({WString(), applicationName}); found != tables.end() && found->second) {
            table = CopyStringTable(found->second, mCurrentLocale);
        }
        AssignXmlStringTables(top, tables, 0);

        LAppSkin::ControlList controls;
        const ConstRCPtr<LSkinDescriptor::SubControlList>& list = skin->GetSubControls();
        if (list) {
            for (std::uint32_t c = 0; c < list->GetCount(); ++c) {
                // The list takes over the same descriptor objects that AssignXmlStringTables has
                // just changed, so their string tables come along without another pass.
                controls.Add(*list->GetAt(c));
            }
        }
        skins.Add(LAppSkin::Create(name, top->GetFont(), table, controls));
    }
    mApplicationRCPtr = LApplicationDescriptor::Create(applicationName, skins);
    return result;
}

// Walks down the sub-controls and gives each one the table filed under its parent and its own
// name. A control without an entry keeps the table it has, and the walk still goes on below it.
void LControlFactory::AssignXmlStringTables(const ConstRCPtr<LControlDescriptor>& descriptor,
                                            const XmlStringTables& tables, std::uint32_t depth) const
{
    // The top descriptor comes in at depth 0, so levels 0 to 63 are handled and level 64 ends the
    // recursion.
    if (!descriptor || !descriptor->GetSkin() || depth >= kMaxSubControlDepth) {
        return;
    }
    // The parent's class name is the owner half of the key, not its control name: a control "Ok"
    // inside a control of class "Dialog" is looked up as "Dialog" and "Ok". A descriptor without
    // an identifier counts as the application, so the key's owner is then the kept application
    // name.
    const WString owner = descriptor->GetIdentifier() ? descriptor->GetClassName()
                                                      : KeptXmlApplicationName(mXmlStorage->GetApplicationName());
    const ConstRCPtr<LSkinDescriptor::SubControlList>& list = descriptor->GetSkin()->GetSubControls();
    if (!list) {
        return;
    }
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
        const ConstRCPtr<LControlDescriptor>& control = *list->GetAt(i);
        if (!control) {
            continue;
        }
        if (const auto found = tables.find({owner, control->GetName()}); found != tables.end() && found->second) {
            RCPtr<LControlDescriptor>(ConstCastRCPtr(control))
                ->SetStringTable(CopyStringTable(found->second, mCurrentLocale));
        }
        AssignXmlStringTables(control, tables, depth + 1);
    }
}

// Leaves the skin index, locale and storage kind as they were. On a factory that has never loaded
// anything the index is still -1, so SetCurrentAppSkin has to be called before the skin queries
// find a skin in the new description.
ZEKRESULT LControlFactory::SetApplicationDescriptor(const ConstRCPtr<LApplicationDescriptor>& descriptor)
{
    mApplicationRCPtr = descriptor;
    PublishApplicationDescriptor();
    return S_OK;
}

void LControlFactory::PublishApplicationDescriptor()
{
    ApplicationServices::SetLoadedApplicationDescriptor(mApplicationRCPtr);
}

ZEKRESULT LControlFactory::SaveApplication(const ConstRCPtr<LApplicationDescriptor>& descriptor)
{
    // The folder serves only as a condition here. The JSON storage is not handed it by this call;
    // it gets its folder from SetFolder in LoadApplication.
    if (mSkinSourceFolder.IsEmpty()) {
        return E_FAIL;
    }
    return mJsonStorage->SaveApplication(descriptor, JsonNames::DescriptionName());
}

ConstRCPtr<LStringTable> LControlFactory::GetFrameworkStringTable() const
{
    return FrameworkStrings::GetTable();
}

// ---------------------------------------------------------------------------
// Skin selection

std::int32_t LControlFactory::GetAppSkinCount() const
{
    return mApplicationRCPtr ? static_cast<std::int32_t>(mApplicationRCPtr->GetAppSkins().GetCount()) : 0;
}

ZEKRESULT LControlFactory::SetCurrentAppSkin(std::int32_t index)
{
    mCurrentAppSkin = index;
    return S_OK;
}

// SetCurrentAppSkin stores any index, and a newly set description may have fewer skins, so the
// range is checked at each use. Code that dereferences GetAt(mCurrentAppSkin) must pass this test
// first; a negative index would otherwise turn into a huge unsigned one.
bool LControlFactory::HasCurrentAppSkin() const
{
    return mApplicationRCPtr && mCurrentAppSkin >= 0 && mCurrentAppSkin < GetAppSkinCount();
}

ConstRCPtr<LStringTable> LControlFactory::GetStringTable() const
{
    if (!HasCurrentAppSkin()) {
        return ConstRCPtr<LStringTable>();
    }
    // A valid index does not promise a skin: the list entry itself can be null, which is why it is
    // tested again.
    const ConstRCPtr<LAppSkin>& skin = *mApplicationRCPtr->GetAppSkins().GetAt(mCurrentAppSkin);
    return skin ? skin->GetStringTable() : ConstRCPtr<LStringTable>();
}

ZEKRESULT LControlFactory::GetDefaultFont(WString& family, float& size, std::int32_t& style) const
{
    if (!HasCurrentAppSkin()) {
        return E_FAIL;
    }
    const ConstRCPtr<LAppSkin>& skin = *mApplicationRCPtr->GetAppSkins().GetAt(mCurrentAppSkin);
    if (!skin || !skin->GetFont()) {
        return 1;
    }
    const LFontDescriptor& font = *skin->GetFont();
    // Records whether the skin supplied at least one value. A font with an empty family, size 0
    // and style -1 sets size to 9, leaves family and style as the caller had them, and returns 1.
    bool fromSkin = false;
    if (!font.family.IsEmpty()) {
        family = font.family;
        fromSkin = true;
    }
    if (font.size >= 1.0f) {
        size = font.size;
        fromSkin = true;
    } else {
        // The default size is written without setting fromSkin, so it alone does not make the
        // result S_OK.
        size = 9.0f;
    }
    // -1 marks a style the skin leaves open; 0 is a real style and is copied.
    if (font.style != -1) {
        style = font.style;
        fromSkin = true;
    }
    return fromSkin ? S_OK : 1;
}

ZEKRESULT LControlFactory::ApplyRootSkin(const ConstRCPtr<LControl>& control) const
{
    if (!control) {
        return E_FAIL;
    }
    // The lookup goes by the control's own name among the current skin's top-level descriptors, so
    // a control known only as a sub-control there gives E_FAIL.
    const ConstRCPtr<LControlDescriptor>& descriptor = FindControlDescriptor(control->GetName());
    if (!descriptor) {
        return E_FAIL;
    }
    return RCPtr<LControl>(ConstCastRCPtr(control))->CreateFromDescriptor(descriptor);
}

// ---------------------------------------------------------------------------
// Class registry and building

ZEKRESULT LControlFactory::RegisterControlClass(const WString& className, ControlCreateFunction createFunction,
                                                const WString& cppClassName, ControlKindProbe kind)
{
    // emplace leaves an existing entry alone. A repeated registration still returns S_OK, but its
    // C++ name and probe are dropped too, so they cannot be added to a class afterwards.
    if (!mClasses.emplace(className, createFunction).second) {
        return S_OK;
    }
    if (!cppClassName.IsEmpty()) {
        mCppClassNames.emplace(className, cppClassName);
    }
    if (kind) {
        mKinds.emplace(className, kind);
    }
    return S_OK;
}

void LControlFactory::SetRequiredChildren(const WString& className, const RequiredChildRule* rules, std::size_t count)
{
    // The rules are copied, but their name and className members are bare pointers, so the strings
    // must outlive the factory and every vector GetRequiredChildren returns. String literals meet
    // this.
    mRequiredChildren[className].assign(rules, rules + count);
}

std::vector<RequiredChildRule> LControlFactory::GetRequiredChildren(const WString& className) const
{
    const auto found = mRequiredChildren.find(className);
    return found == mRequiredChildren.end() ? std::vector<RequiredChildRule>() : found->second;
}

WString LControlFactory::GetControlClassCppName(const WString& className) const
{
    const auto found = mCppClassNames.find(className);
    return found == mCppClassNames.end() ? WString() : found->second;
}

ZEKRESULT LControlFactory::GetControlCreateFunction(const WString& className,
                                                    ControlCreateFunction& createFunction) const
{
    const auto found = mClasses.find(className);
    if (found == mClasses.end()) {
        // An unknown class leaves by exception, not by an error code, so callers such as
        // ResolveCreateFunction need not test the result.
        ThrowRuntimeError(ExceptionText("Runtime Error", {}, "ZEK::LControlFactory::GetControlCreateFunction"));
    }
    createFunction = found->second;
    return S_OK;
}

namespace {

// The first control at or below control (itself, then its sub-controls in
// order) whose class factory has no code for and shownAsPanels does not
// hold, with its path below path; counts every such control of that class.
struct ControlWithoutCode {
    WString path;
    WString className;
    std::uint32_t count = 0;
};

void FindControlWithoutCode(const LControlFactory& factory, const std::set<WString>& shownAsPanels,
                            const ConstRCPtr<LControlDescriptor>& control, const WString& path, std::uint32_t depth,
                            ControlWithoutCode& found)
{
    // Ends the walk for a description that contains itself. The skin's top-level controls start at
    // depth 0.
    if (!control || depth > kMaxSubControlDepth) {
        return;
    }
    // The path grows by one name per level: control "Ok" in control "Main" of a skin named "Blue"
    // gives "Blue/Main/Ok".
    const WString here = path + WString(u"/") + control->GetName();
    const WString& className = control->GetClassName();
    // A function already cached in the descriptor is enough, even if its class is not in this
    // factory's registry.
    if (!control->GetCreateFunction() && !factory.HasControlClass(className) && !shownAsPanels.contains(className)) {
        if (found.className.IsEmpty()) {
            found.path = here;
            found.className = className;
        }
        // Only controls of the first missing class are counted, and the first one counts itself.
        // Controls of a second missing class are not reported until the first is dealt with.
        found.count += className == found.className ? 1 : 0;
    }
    const ConstRCPtr<LControlDescriptor::SubControlList>& children = control->GetSubControls();
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        FindControlWithoutCode(factory, shownAsPanels, *children->GetAt(i), here, depth + 1, found);
    }
}

} // namespace

// One result is carried through all the skins, so the first find is the earliest in skin order and
// the count covers the whole description.
std::string LControlFactory::DescribeControlWithoutCode(const WString& path,
                                                        const std::set<WString>& shownAsPanels) const
{
    if (!mApplicationRCPtr) {
        return std::string();
    }
    ControlWithoutCode found;
    const LApplicationDescriptor::AppSkinList& skins = mApplicationRCPtr->GetAppSkins();
    for (std::uint32_t s = 0; s < skins.GetCount(); ++s) {
        const auto& skin = *skins.GetAt(s);
        const LAppSkin::ControlList* controls = skin ? &skin->GetControls() : nullptr;
        for (std::uint32_t c = 0; controls && c < controls->GetCount(); ++c) {
            FindControlWithoutCode(*this, shownAsPanels, *controls->GetAt(c), skin->GetName().ToString(), 0, found);
        }
    }
    if (found.className.IsEmpty()) {
        return std::string();
    }
    const std::string description = NameDescription(path);
    // The count includes the control already named: 1 adds nothing, 2 adds " (as 1 other control
    // has)" and 3 adds " (as 2 other controls have)".
    const std::string others = found.count > 1 ? " (as " + std::to_string(found.count - 1) + " other control" +
                                                     (found.count > 2 ? "s have" : " has") + ")"
                                               : std::string();
    return "the control \"" + ToUtf8(found.path) + "\" of " + description + " has the class \"" +
           ToUtf8(found.className) + "\"" + others +
           ", which this program has no code for: the description starts only in a program built with code for "
           "that class, or once the class is edited by hand in the description back to one this program has";
}

std::string LControlFactory::NameDescription(const WString& path) const
{
    // Only an empty path depends on an earlier load. An explicit path can be described before
    // LoadApplication has ever been called.
    if (path.IsEmpty() && !mLoaded) {
        return std::string();
    }
    const WString folder = GetDescriptionFolder(path.IsEmpty() ? mLoadedPath : path);
    // The resource path has no file on disk to look for. For a folder, an empty result means no
    // JSON description was found there, and the text below names the folder instead.
    const WString file = folder == ResourceFolderPath()
                             ? WString()
                             : JsonSkinStorage::ResolveApplicationPath(folder, JsonNames::DescriptionName());
    if (!file.IsEmpty()) {
        return "the description \"" + ToUtf8(file) + "\"";
    }
    if (folder != ResourceFolderPath()) {
        return "the description in the folder \"" + ToUtf8(folder) + "\"";
    }
    return "the description built into the program";
}

// Finds the descriptor's create function and stores it there, so later controls from the same
// descriptor skip the registry. The null test in the callers covers a class that was registered
// with a null function; an unregistered one throws before that.
ControlCreateFunction LControlFactory::ResolveCreateFunction(const ConstRCPtr<LControlDescriptor>& descriptor) const
{
    ControlCreateFunction createFunction = descriptor->GetCreateFunction();
    if (!createFunction) {
        GetControlCreateFunction(descriptor->GetClassName(), createFunction);
        RCPtr<LControlDescriptor>(ConstCastRCPtr(descriptor))->SetCreateFunction(createFunction);
    }
    return createFunction;
}

ConstRCPtr<LControl> LControlFactory::CreateControl(const ConstRCPtr<LControlDescriptor>& descriptor,
                                                    const ConstRCPtr<LControl>& parent) const
{
    ConstRCPtr<LControl> control;
    if (!descriptor) {
        return control;
    }
    // A description whose control is among its own sub-controls (or nests
    // without end) would be made until memory runs out: it is refused.
    std::uint32_t depth = 0;
    // Descriptors are compared by address, so different descriptors of the same class or name may
    // nest freely. Nesting through fresh descriptor objects escapes that comparison and is stopped
    // by the depth count: 64 ancestors pass, the 65th throws.
    for (const LControl* above = parent.Get(); above; above = above->GetParent().Get()) {
        if (above->GetDescriptor().Get() == descriptor.Get() || ++depth > kMaxSubControlDepth) {
            ThrowRuntimeError("the control \"" + ToUtf8(descriptor->GetName()) + "\" of class \"" +
                              ToUtf8(descriptor->GetClassName()) + "\" contains itself");
        }
    }
    if (const ControlCreateFunction createFunction = ResolveCreateFunction(descriptor)) {
        // The create function delivers the control through its first argument. A child is given
        // its parent and a null root window; CreateRootControl passes the reverse.
        createFunction(control, parent, descriptor, NullRCPtr<LRootWindow>);
    }
    return control;
}

ConstRCPtr<LControl> LControlFactory::CreateRootControl(const ConstRCPtr<LControlDescriptor>& descriptor,
                                                        const ConstRCPtr<LRootWindow>& rootWindow) const
{
    ConstRCPtr<LControl> control;
    if (!descriptor) {
        return control;
    }
    const ControlCreateFunction createFunction = ResolveCreateFunction(descriptor);
    if (!createFunction) {
        return control;
    }
    createFunction(control, NullRCPtr<LControl>, descriptor, rootWindow);
    // The function may leave control null, so the root window is attached only when something was
    // made.
    if (control) {
        RCPtr<LControl>(ConstCastRCPtr(control))->SetRootWindow(rootWindow);
    }
    return control;
}

ConstRCPtr<LControl> LControlFactory::CreateControlByName(const WString& name,
                                                          const ConstRCPtr<LRootWindow>& rootWindow,
                                                          const ConstRCPtr<LAppSkin>& appSkin) const
{
    // Held by value, so the descriptor stays alive through the creation even if the description is
    // replaced meanwhile.
    const ConstRCPtr<LControlDescriptor> descriptor = FindControlDescriptor(name, appSkin);
    if (!descriptor) {
        return ConstRCPtr<LControl>();
    }
    if (descriptor->GetLayout()) {
        // Changes the layout the descriptor refers to, not a copy, so the descriptor remains
        // visible for later controls made from it.
        RCPtr<LLayoutDescriptor>(ConstCastRCPtr(descriptor->GetLayout()))->visible = true;
    }
    return CreateRootControl(descriptor, rootWindow);
}

ConstRCPtr<LControlDescriptor> LControlFactory::CreateChildDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor,
                                                                      const ConstRCPtr<LLayoutDescriptor>& layout,
                                                                      const WString& childName)
{
    if (!descriptor) {
        return ConstRCPtr<LControlDescriptor>();
    }
    const ConstRCPtr<LControlDescriptor> child = descriptor->Duplicate(childName);
    if (child) {
        // The layout goes on the duplicate, so the source descriptor keeps its own.
        RCPtr<LControlDescriptor>(ConstCastRCPtr(child))->SetLayoutDescriptor(layout);
    }
    return child;
}

// Returns a reference to the skin's own list entry or to the shared null pointer. A caller that
// might replace the description while using it should take a copy, as CreateControlByName does.
const ConstRCPtr<LControlDescriptor>& LControlFactory::FindControlDescriptor(const WString& name,
                                                                             const ConstRCPtr<LAppSkin>& appSkin) const
{
    if (!HasCurrentAppSkin()) {
        return NullRCPtr<LControlDescriptor>;
    }
    const ConstRCPtr<LAppSkin>& skin = appSkin ? appSkin : *mApplicationRCPtr->GetAppSkins().GetAt(mCurrentAppSkin);
    if (!skin) {
        return NullRCPtr<LControlDescriptor>;
    }
    const LAppSkin::ControlList& controls = skin->GetControls();
    for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
        const ConstRCPtr<LControlDescriptor>& control = *controls.GetAt(i);
        // Compares the name in the identifier; a descriptor without one cannot be found. Where a
        // name occurs twice, the earlier entry wins.
        if (control && control->GetIdentifier() && control->GetIdentifier()->GetName() == name) {
            return control;
        }
    }
    return NullRCPtr<LControlDescriptor>;
}

ConstRCPtr<LStringTable> LControlFactory::GetChildStringTable(const ConstRCPtr<LControl>& control,
                                                              const WString& childName)
{
    if (!control) {
        return ConstRCPtr<LStringTable>();
    }
    const ConstRCPtr<LControl> child = control->FindChild(childName);
    return child ? child->GetStringTable() : ConstRCPtr<LStringTable>();
}

// Works in the client coordinates of the existing root window and converts the result to screen
// coordinates at the end. The screen area, the client size and the pointer all have to be in that
// one system before ComputeRect is called.
ZEKRESULT LControlFactory::ComputeInitialWindowRect(const ConstRCPtr<LLayoutDescriptor>& layout, RectLong& rect)
{
    const IApplicationServices* application = ApplicationServices::Get();
    ConstRCPtr<LRootWindow> rootWindow;
    if (application) {
        rootWindow = application->GetActiveRootWindow();
        if (!rootWindow) {
            rootWindow = application->GetRootWindowAt(0);
        }
    }
    // Passing this test also proves that application is not null, which the pointer query below
    // depends on. It comes before the layout test, so with both missing the result is E_FAIL.
    if (!rootWindow) {
        return E_FAIL;
    }
    if (!layout) {
        return E_INVALIDARG;
    }
    LRootWindow& window = *ConstCastRawPointer(rootWindow);
    const ConstRCPtr<IWindowOSServices>& services = window.GetWindowServices();
    RectLong area;
    if (services && services->GetClientRect(area) == S_OK) {
        const PointLong corner = services->ClientToScreen(PointLong(area.x, area.y));
        // The stored rectangle combines the screen position of the client corner with the client
        // size. If the services are missing or fail, the previously stored rectangle is used.
        window.SetClientRect(RectLong(corner.x, corner.y, area.width, area.height));
    }
    const RectLong& client = window.GetClientRect();
    const PointLong origin = services ? services->ClientToScreen(PointLong(0, 0)) : PointLong(0, 0);
    PointLong pointer = origin;
    if (application->GetPointerScreenPosition(pointer) != S_OK) {
        // A failed query may have written to pointer. Resetting it to the client origin makes the
        // relative position passed to ComputeRect 0, 0.
        pointer = origin;
    }
    std::uint32_t dpiX = 0;
    std::uint32_t dpiY = 0;
    window.GetDpi(dpiX, dpiY);
    // Averages both axes against 96 dots per inch: 96 and 96 give 1.0, 144 and 144 give 288 / 192
    // = 1.5.
    const float scale = static_cast<float>(dpiX + dpiY) / 192.0f;
    // No screen service stands behind the window yet: the client area's
    // size stands for the virtual screen's.
    const RectDouble reference(-static_cast<double>(origin.x), -static_cast<double>(origin.y), client.width,
                               client.height);
    RectDouble computed;
    LLayoutDescriptor::ComputeRect(
        layout.Get(), nullptr, reference, PointDouble(client.width, client.height),
        PointDouble(static_cast<double>(pointer.x) - origin.x, static_cast<double>(pointer.y) - origin.y), scale,
        computed);
    const RectLong whole = computed.ToRectLong();
    // Only the corner is converted back; width and height do not change between the two systems.
    // Without services the client coordinates are returned as they are.
    const PointLong corner =
        services ? services->ClientToScreen(PointLong(whole.x, whole.y)) : PointLong(whole.x, whole.y);
    rect = RectLong(corner.x, corner.y, whole.width, whole.height);
    return S_OK;
}

bool LControlFactory::IsResizableLayout(const ConstRCPtr<LLayoutDescriptor>& layout)
{
    if (!layout) {
        return true;
    }
    const LLayoutDescriptor& l = *layout;
    // Only the offsets count here, so a minimum with a named reference but zero offsets is still
    // treated as unset.
    const bool minimumIsZero = l.xMinSize.absOffset == 0.0 && l.xMinSize.relOffset == 0.0f &&
                               l.yMinSize.absOffset == 0.0 && l.yMinSize.relOffset == 0.0f;
    const auto sameLimit = [](const LayoutAxisLimit& a, const LayoutAxisLimit& b) {
        return a.namedReference == b.namedReference && a.relOffset == b.relOffset && a.absOffset == b.absOffset;
    };
    const bool minimumIsMaximum = sameLimit(l.xMinSize, l.xMaxSize) && sameLimit(l.yMinSize, l.yMaxSize);
    const bool allReferenced = l.xMinSize.namedReference && l.yMinSize.namedReference && l.xMaxSize.namedReference &&
                               l.yMaxSize.namedReference;
    // A minimum of 400 by 300 with an identical maximum fixes the size and gives false. Zero
    // offsets in both limits are equal too, but they count as unset, so the answer then depends on
    // the references alone.
    if (!minimumIsZero && minimumIsMaximum) {
        return false;
    }
    return !allReferenced;
}

// ---------------------------------------------------------------------------
// Skin files

WStringArray LControlFactory::GetImageFileNames() const
{
    // mStorageKind is set by LoadApplication alone, so a description supplied through
    // SetApplicationDescriptor uses the kind of the last load, and gets an empty list if there was
    // none.
    if (mStorageKind == kStorageXml) {
        return mXmlStorage->GetImageFileNames();
    }
    if (mStorageKind == kStorageJson) {
        return mJsonStorage->GetImageFileNames();
    }
    return WStringArray();
}

WString LControlFactory::GetImageFilePath(const WString& imageName) const
{
    if (mStorageKind == kStorageXml) {
        return mXmlStorage->GetImageFilePath(imageName);
    }
    if (mStorageKind == kStorageJson) {
        // For JSON the path is resolved by SkinUtils, not by the storage object as in the XML
        // case.
        return SkinUtils::ResolveImagePath(imageName);
    }
    return WString();
}

WStringArray LControlFactory::GetLookNames() const
{
    return mJsonStorage->GetLookFileNames();
}

WStringArray LControlFactory::GetNonClientListNames() const
{
    return mJsonStorage->GetNonClientListFileNames();
}

WStringArray LControlFactory::GetPartNames() const
{
    return mJsonStorage->GetPartFileNames();
}

ConstRCPtr<LLookDescriptorBase> LControlFactory::LoadLook(const WString& name)
{
    // An empty name means no file is referred to, so it gives null without asking the storage; the
    // two loaders below follow the same rule.
    return name.IsEmpty() ? ConstRCPtr<LLookDescriptorBase>() : mJsonStorage->LoadLook(name);
}

ConstRCPtr<LNonClientList> LControlFactory::LoadNonClientList(const WString& name)
{
    return name.IsEmpty() ? ConstRCPtr<LNonClientList>() : mJsonStorage->LoadNonClientList(name);
}

ConstRCPtr<LVisualPartDescriptor> LControlFactory::LoadVisualPart(const WString& name)
{
    return name.IsEmpty() ? ConstRCPtr<LVisualPartDescriptor>() : mJsonStorage->LoadVisualPart(name);
}

namespace {

// Adds after the names already present and keeps duplicates, so a caller can gather several lists
// in one array but must clear it first for a fresh one.
void Append(WStringArray& names, const WStringArray& more)
{
    for (std::uint32_t i = 0; i < more.GetCount(); ++i) {
        names.Add(more.GetData()[i]);
    }
}

} // namespace

void LControlFactory::GetPartNames(WStringArray& names)
{
    Append(names, mJsonStorage->GetPartFileNames());
}

void LControlFactory::GetNonClientListNames(WStringArray& names)
{
    Append(names, mJsonStorage->GetNonClientListFileNames());
}

void LControlFactory::GetLookNames(WStringArray& names)
{
    Append(names, mJsonStorage->GetLookFileNames());
}

} // namespace ZEK
