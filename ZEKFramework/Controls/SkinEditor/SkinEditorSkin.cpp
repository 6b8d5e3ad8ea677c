#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonTree.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/SkinIdentifier.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ZEK {

namespace {

// The class and skin of the host of a panel shown on its own.
constexpr char16_t kPanelHostClass[] = u"Framework.Panel";
constexpr char16_t kPanelHostSkinName[] = u"SkinEditor.PanelHost";
// The top-level descriptor of the context menu a right click opens.
constexpr char16_t kContextMenuName[] = u"contextMenu";

// The generated document parsed as the skin reader reads it, so that it is
// parsed once; none when the file cannot be read.
std::optional<JsonTree> ParseEditorDocument(const WString& folder)
{
    try {
        const std::vector<std::uint8_t> file = ReadWholeFile(File::JoinPath(folder, GetSkinEditorSkinFileName()));
        return JsonTree(file.data(), file.data() + file.size());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A placement against the parent's client area: all of it for 0 pixels.
void SetHostAxis(LayoutAxisPosition& position, LayoutAxisValue& size, std::int32_t pixels)
{
    position.referenceKind = kLayoutReferenceParent;
    size.referenceKind = kLayoutReferenceSelf;
    size.absOffset = pixels;
}

// The panel "panel" of className in its skin skinName, filling its host:
// the control skin as the loaded editor skin registered it (every skin a
// window uses); null when none is registered.
RCPtr<LControlDescriptor> MakeRegisteredPanel(const WString& className, const WString& skinName,
                                              const WString& hostClass, const WString& hostSkinName)
{
    const ConstRCPtr<LSkinDescriptor> skin =
        LSkinDescriptor::FindByIdentifier(LSkinIdentifier::Create(className, skinName));
    if (!skin) {
        return nullptr;
    }
    RCPtr<LControlDescriptor> panel(
        ConstCastRCPtr(LControlDescriptor::Create(className, WString(u"panel"), hostClass, hostSkinName)));
    panel->SetSkin(skin);
    // Its text in its host's font, as a child the skin names inherits it.
    panel->SetFontInherits(true);
    RCPtr<LLayoutDescriptor> fill(ConstCastRCPtr(LLayoutDescriptor::Create()));
    for (LayoutAxisPosition* position : {&fill->xPosition, &fill->yPosition}) {
        position->referenceKind = kLayoutReferenceClient;
    }
    for (LayoutAxisValue* size : {&fill->xSize, &fill->ySize}) {
        size->referenceKind = kLayoutReferenceClient;
        size->relOffset = 1.0f;
    }
    panel->SetLayoutDescriptor(fill);
    return panel;
}

// The same panel read from an editor skin document (its images in folder),
// for a control skin no window of the editor uses; null when there is none.
RCPtr<LControlDescriptor> ReadPanel(const JsonValue& document, const WString& folder, const WString& className,
                                    const WString& skinName, const WString& hostClass, const WString& hostSkinName)
{
    if (!document.is_object()) {
        return nullptr;
    }
    // The panel as a child of the editor skin names it, read from the
    // document, filling its host.
    const nlohmann::json fill = {
        {"position", {{"anchor", 0}, {"docked", false}, {"reference", "client"}, {"relOffset", 0}, {"absOffset", 0}}},
        {"size", {{"reference", "client"}, {"relOffset", 1}, {"absOffset", 0}}},
        {"minSize", {{"reference", "self"}, {"relOffset", 0}, {"absOffset", 0}}},
        {"maxSize", {{"reference", "self"}, {"relOffset", 0}, {"absOffset", 0}}}};
    const nlohmann::json child = {{"name", "panel"},
                                  {"class", ToUtf8(className)},
                                  {"skin", ToUtf8(skinName)},
                                  {"storage", "internal"},
                                  {"layout",
                                   {{"clip", true},
                                    {"zOrder", 0},
                                    {"lOrder", 0},
                                    {"tabStop", 0},
                                    {"visible", true},
                                    {"xPlacement", fill},
                                    {"yPlacement", fill}}}};
    try {
        JsonSkinStorage::ExternalControlMap externals;
        JsonSkinStorage reader(folder, document, externals);
        reader.ReadSharedTables();
        const JsonTree childTree(child);
        return ConstCastRCPtr(reader.ReadSubControl(childTree.Root(), hostClass, hostSkinName));
    } catch (const std::exception&) {
        // The editor skin has no such control skin.
        return nullptr;
    }
}

// The top-level descriptor "panelHost" of the loaded editor skin, width x
// height, holding panel; null without panel or editor skin.
ConstRCPtr<LControlDescriptor> HostPanel(const RCPtr<LControlDescriptor>& panel, std::int32_t width,
                                         std::int32_t height)
{
    const ConstRCPtr<LAppSkin> editor = GetFrameworkSkinningAppSkin();
    if (!editor || !panel) {
        return nullptr;
    }
    RCPtr<LSkinDescriptor> hostSkin(
        ConstCastRCPtr(LSkinDescriptor::Create(WString(kPanelHostSkinName), WString(kPanelHostClass))));
    LSkinDescriptor::ControlDescriptorArray children;
    children.Add(panel);
    hostSkin->SetSubControls(children);
    // The host wears its panel's looks: a control without a look hands no
    // pointer input on to its children, and the panel could not be clicked.
    if (const ConstRCPtr<LSkinDescriptor>& panelSkin = panel->GetSkin()) {
        hostSkin->SetLookList(panelSkin->GetLookList());
    }
    RCPtr<LControlDescriptor> host(
        ConstCastRCPtr(LControlDescriptor::Create(WString(kPanelHostClass), WString(u"panelHost"), editor)));
    host->SetSkin(hostSkin);
    // The editor's windows set their text in the editor skin's font.
    if (const ConstRCPtr<LFontDescriptor>& font = editor->GetFont()) {
        host->SetFont(font->Clone());
    }
    RCPtr<LLayoutDescriptor> layout(ConstCastRCPtr(LLayoutDescriptor::Create()));
    SetHostAxis(layout->xPosition, layout->xSize, width);
    SetHostAxis(layout->yPosition, layout->ySize, height);
    host->SetLayoutDescriptor(layout);
    return host;
}

} // namespace

WString GetSkinEditorSkinFileName()
{
    return WString(LAppSkin::kFrameworkSkinningName) + WString(u".appskin");
}

ZEKRESULT AddSkinEditorSkin(LControlFactory& factory, const WString& folder)
{
    const ConstRCPtr<LApplicationDescriptor> loaded = factory.GetApplicationDescriptor();
    if (!loaded) {
        return E_FAIL;
    }
    const AppSkinName editorName{WString(LAppSkin::kFrameworkSkinningName), WStringArray{}};
    if (loaded->FindAppSkin(editorName)) {
        return 1;
    }
    ConstRCPtr<LAppSkin> editorSkin;
    if (FAILED(JsonSkinStorage::LoadAppSkinFile(editorSkin, folder, GetSkinEditorSkinFileName())) || !editorSkin) {
        return E_FAIL;
    }
    return AddSkinEditorSkin(factory, editorSkin);
}

ZEKRESULT AddSkinEditorSkin(LControlFactory& factory, const ConstRCPtr<LAppSkin>& editorSkin)
{
    const ConstRCPtr<LApplicationDescriptor> loaded = factory.GetApplicationDescriptor();
    if (!loaded || !editorSkin) {
        return E_FAIL;
    }
    const AppSkinName editorName{WString(LAppSkin::kFrameworkSkinningName), WStringArray{}};
    if (loaded->FindAppSkin(editorName)) {
        return 1;
    }
    LApplicationDescriptor::AppSkinList skins;
    const LApplicationDescriptor::AppSkinList& present = loaded->GetAppSkins();
    for (std::uint32_t i = 0; i < present.GetCount(); ++i) {
        skins.Add(*present.GetAt(i));
    }
    skins.Add(RCPtr<LAppSkin>(ConstCastRCPtr(editorSkin)));
    RCPtr<LApplicationDescriptor> description(ConstCastRCPtr(LApplicationDescriptor::Create(loaded->GetName(), skins)));
    description->SetLocales(loaded->GetLocales());
    description->SetDefaultFont(loaded->GetDefaultFont());
    // The editor's texts take the description's language, as its own skins did.
    description->SetLocale(loaded->GetCurrentLocale(), LStringTable::kEnglish);
    return factory.SetApplicationDescriptor(description);
}

WStringArray GetSkinEditorWindowNames()
{
    return GetSkinEditorWindowNames(GetFrameworkSkinningAppSkin());
}

WStringArray GetSkinEditorWindowNames(const ConstRCPtr<LAppSkin>& editorSkin)
{
    WStringArray names;
    if (editorSkin) {
        const LAppSkin::ControlList& controls = editorSkin->GetControls();
        for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
            // The context menu is a popup the windows make, not a window.
            const WString& name = (*controls.GetAt(i))->GetName();
            if (name != WString(kContextMenuName)) {
                names.Add(name);
            }
        }
    }
    return names;
}

WStringArray GetSkinEditorPanelClasses(const WString& folder)
{
    const std::optional<JsonTree> document = ParseEditorDocument(folder);
    std::set<std::string> withStd;
    std::set<std::string> dialogs;
    if (document && document->Root().is_object()) {
        if (const JsonValue* controls = document->Root().Find("controls")) {
            for (const JsonValue& control : controls->Elements()) {
                if (control.value("skin", std::string()) == "Std") {
                    withStd.insert(control.value("class", std::string()));
                }
            }
        }
        if (const JsonValue* tops = document->Root().Find("subControls")) {
            for (const JsonValue& top : tops->Elements()) {
                dialogs.insert(top.value("class", std::string()));
            }
        }
    }
    WStringArray panels;
    const WStringArray classes = GetSkinEditorClassNames();
    for (std::uint32_t i = 0; i < classes.GetCount(); ++i) {
        const std::string name = ToUtf8(*classes.GetAt(i));
        if (withStd.contains(name) && !dialogs.contains(name)) {
            panels.Add(*classes.GetAt(i));
        }
    }
    return panels;
}

ConstRCPtr<LControlDescriptor> MakeSkinEditorPanelHost(const WString& folder, const WString& className,
                                                       const WString& skinName, std::int32_t width, std::int32_t height)
{
    if (!GetFrameworkSkinningAppSkin()) {
        return nullptr;
    }
    RCPtr<LControlDescriptor> panel =
        MakeRegisteredPanel(className, skinName, WString(kPanelHostClass), WString(kPanelHostSkinName));
    if (!panel) {
        if (const std::optional<JsonTree> document = ParseEditorDocument(folder)) {
            panel = ReadPanel(document->Root(), folder, className, skinName, WString(kPanelHostClass),
                              WString(kPanelHostSkinName));
        }
    }
    return HostPanel(panel, width, height);
}

ConstRCPtr<LControlDescriptor> MakeSkinEditorPanelHost(const nlohmann::json& document, const WString& folder,
                                                       const WString& className, const WString& skinName,
                                                       std::int32_t width, std::int32_t height)
{
    if (!document.is_object()) {
        return nullptr;
    }
    const JsonTree tree(document);
    return HostPanel(
        ReadPanel(tree.Root(), folder, className, skinName, WString(kPanelHostClass), WString(kPanelHostSkinName)),
        width, height);
}

} // namespace ZEK
