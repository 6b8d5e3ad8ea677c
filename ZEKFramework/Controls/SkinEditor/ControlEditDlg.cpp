/*
 * Edits one control of the running application's description through a private copy of its
 * descriptor. SetControlDescriptor finds the model in the description, copies it and fills the
 * class, layout and look list pages; a change in a page goes through OnValueChanged and
 * RequestUpdate to OnEditRequest, which reads the pages into the copy, applies it to the running
 * control and lets PropagateEdits carry it into the description. A posted notice then makes the
 * other open editors load again. Open editors stand in one static list and are told apart by key
 * and application skin. A baseline copy decides whether the title shows unsaved edits.
 */
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/Application/WaitCursor.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/Controls/SkinEditor/AppEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ChildControlCommands.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/SkinEditor/EditLookListDlg.h"
#include "ZEKFramework/Controls/SkinEditor/EditPanelSupport.h"
#include "ZEKFramework/Controls/SkinEditor/EditorChildren.h"
#include "ZEKFramework/Controls/SkinEditor/EditorPlacement.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
#include "ZEKFramework/Controls/SkinEditor/ExportFiles.h"
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/LookEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/SizeOrPositionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"
#include "ZEKFramework/Controls/SkinEditor/TypedText.h"
#include "ZEKFramework/Controls/TabControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace ZEK {

namespace {

// The first two ids mark an editor's request to itself, built by RequestUpdate; the third is
// posted on the default center once an edit is done. All three end in OnEditRequest, which tells
// its own from another editor's by the object carried as the notification's data.
const WChar* const kUpdateRequestId = u"NID_CONTROL_EDIT_DLG_UPDATE_AND_RESKIN_REQ";
const WChar* const kReloadRequestId = u"NID_CONTROL_EDIT_DLG_UPDATE_RESKIN_AND_RELOAD_REQ";
const WChar* const kDescriptorUpdatedId = u"NID_CONTROL_EDIT_DLG_DESCRIPTOR_UPDATED";
const WChar* const kAppEditsExportedId = u"NID_APP_EDITS_EXPORTED";
const WChar* const kGotoParentId = u"NID_MENU_GOTO_PARENT";
const WChar* const kGotoChildId = u"NID_MENU_GOTO_CHILD";
const WChar* const kExportId = u"NID_MENU_FILE_EXPORT";
const WChar* const kNoRuntimeControl = u"<No Runtime Control Being Edited>";

using EditorList = RCPtrArray<LControlEditDlg, 1, 0>;

// The open control editors, oldest first. Each entry is an internal
// reference of its editor.
EditorList& OpenEditors()
{
    // Built on the first call and returned by reference, so callers insert into and remove from
    // the one list itself.
    static EditorList editors;
    return editors;
}

LFrameworkApp* RunningApp()
{
    return LFrameworkApp::GetApplication();
}

ConstRCPtr<LNotificationDistributor> DefaultCenter()
{
    return ConstRCPtr<LNotificationDistributor>(LNotificationCenterManager::GetDefaultNotificationCenter().Get());
}

// The window of a dialog: its own root window, or its parent's.
ConstRCPtr<LRootWindow> EditorWindow(const LControl& dialog)
{
    return dialog.GetRootWindow();
}

void ShowAndRaise(const ConstRCPtr<LRootWindow>& window, bool show)
{
    // A null window and one without window services are both passed over, so callers can hand in
    // the result of EditorWindow untested.
    if (!window || !window->GetWindowServices()) {
        return;
    }
    IWindowOSServices* services = ConstCastRawPointer(window->GetWindowServices());
    // Without show the window is only raised: an editor found open is brought forward, while a new
    // one must also be shown.
    if (show) {
        services->ShowWindow(1);
    }
    services->BringToTop();
}

// The C++ name of a control's class ("ZEK::LButton"), without a leading
// "class ".
WString RuntimeTypeName(const LControl& control)
{
    // typeid on a reference to a polymorphic object gives its dynamic type, so a button handed in
    // as LControl yields the button's class. The prefix is six characters with its blank, hence
    // Mid(6): "class ZEK::LButton" becomes "ZEK::LButton".
    const LControl& object = control;
    WString name = FromUtf8(TypeName(typeid(object)));
    if (name.StartsWith(WString(u"class "))) {
        name = name.Mid(6);
    }
    return name;
}

// The font's set fields over a clone of base.
ConstRCPtr<LFontDescriptor> FontOver(const ConstRCPtr<LFontDescriptor>& font, const ConstRCPtr<LFontDescriptor>& base)
{
    // The fields are written into a clone of base, or into a new descriptor when there is no base,
    // so base keeps its values. A field counts as unset when the family is empty, the style is -1,
    // the size is 0 or the overflow is kOverflowUnset; such fields leave what base gave.
    ConstRCPtr<LFontDescriptor> result = base ? base->Clone() : LFontDescriptor::Create();
    if (!font) {
        return result;
    }
    LFontDescriptor* out = ConstCastRawPointer(result);
    if (!font->family.IsEmpty()) {
        out->family = font->family;
    }
    if (font->style != -1) {
        out->style = font->style;
    }
    if (font->size != 0.0f) {
        // A relative size is a factor on the size taken over from base: 1.5 over a base of 10
        // gives 15. An absolute 12 over the same base gives 12.
        out->size = font->sizeIsRelative ? font->size * out->size : font->size;
    }
    if (font->xOverflow != LFontDescriptor::kOverflowUnset) {
        out->xOverflow = font->xOverflow;
    }
    if (font->yOverflow != LFontDescriptor::kOverflowUnset) {
        out->yOverflow = font->yOverflow;
    }
    return result;
}

ConstRCPtr<LFontDescriptor> ApplicationDefaultFont()
{
    ConstRCPtr<LFontDescriptor> font = LFontDescriptor::Create();
    LFontDescriptor* out = ConstCastRawPointer(font);
    // Without a running application the descriptor stays as Create made it.
    if (LFrameworkApp* app = RunningApp()) {
        app->GetDefaultFont(out->family, out->size, out->style);
    }
    return font;
}

// A string-table copy as the editor keeps it: every entry, the current
// locale, English second.
ConstRCPtr<LStringTable> CopyStringTable(const ConstRCPtr<LStringTable>& table)
{
    // No table stays no table. OnEditRequest keeps the same form and stores a table without
    // entries as null, so a control that never had strings does not gain an empty table from being
    // edited.
    if (!table) {
        return nullptr;
    }
    const ConstRCPtr<LStringTable> copy = LStringTable::Create(table->GetEntries());
    ConstCastRawPointer(copy)->SetCurrentLocale(table->GetCurrentLocale());
    ConstCastRawPointer(copy)->SetSecondaryLocale(LStringTable::kEnglish);
    return copy;
}

ConstRCPtr<LCreateParamTable> CopyCreateParams(const ConstRCPtr<LCreateParamTable>& table)
{
    return table ? LCreateParamTable::Create(table->GetParams()) : nullptr;
}

// A working copy of source: same identifier, class and sub-controls, a
// skin of its own with copies of the looks, and its own string table,
// create parameters, layout and font.
ConstRCPtr<LControlDescriptor> MakeWorkingCopy(const ConstRCPtr<LControlDescriptor>& source)
{
    const ConstRCPtr<LControlDescriptor> copy = source->Duplicate(WString());
    LControlDescriptor* out = ConstCastRawPointer(copy);
    // The property panels edit the string table and create parameters in place, so the copy gets
    // tables of its own; otherwise typing in a panel would reach the model before OnEditRequest
    // has applied the edit.
    out->SetStringTable(CopyStringTable(source->GetStringTable()));
    out->SetCreateParams(CopyCreateParams(source->GetCreateParams()));
    if (source->GetLayout()) {
        out->SetLayoutDescriptor(source->GetLayout()->Clone());
    }
    // The copy has a font descriptor even when the source has none, so the font panel has an
    // object to show.
    out->SetFont(source->GetFont() ? source->GetFont()->Clone() : LFontDescriptor::Create());
    out->SetFontInherits(source->GetFontInherits());
    return copy;
}

// Layout records <-> the records of the size or position panels.
LSizeOrPositionPanel::PositionRecord ToPanel(const LayoutAxisPosition& position, bool docked)
{
    LSizeOrPositionPanel::PositionRecord record;
    record.anchor = position.anchor;
    // Kinds below kLayoutReferenceSelf keep their number; the others are shown as index 2, the
    // index for which FromPanel takes over the reference name.
    record.referenceIndex = position.referenceKind < kLayoutReferenceSelf ? position.referenceKind : 2;
    record.referenceName = position.referenceName;
    record.relOffset = position.relOffset;
    record.absOffset = position.absOffset;
    record.docked = docked;
    return record;
}

void FromPanel(const LSizeOrPositionPanel::PositionRecord& record, LayoutAxisPosition& position, bool& docked)
{
    position.anchor = record.anchor;
    // Indexes 0 and 1 go back as the kind of the same number and drop the name, so a name left in
    // the panel from an earlier choice is not stored. Index 2 with the name "ok" becomes
    // kLayoutReferenceNamed with "ok".
    position.referenceKind = record.referenceIndex < 2 ? record.referenceIndex : kLayoutReferenceNamed;
    position.referenceName = record.referenceIndex < 2 ? WString() : record.referenceName;
    position.relOffset = record.relOffset;
    position.absOffset = record.absOffset;
    docked = record.docked;
}

LSizeOrPositionPanel::SizeRecord ToPanel(const LayoutAxisValue& size)
{
    // Size kinds cross over by number, unlike position kinds, so the panel and the layout have to
    // number them alike.
    LSizeOrPositionPanel::SizeRecord record;
    record.kind = size.referenceKind;
    record.referenceName = size.referenceName;
    record.relOffset = size.relOffset;
    record.absOffset = size.absOffset;
    return record;
}

void FromPanel(const LSizeOrPositionPanel::SizeRecord& record, LayoutAxisValue& size)
{
    size.referenceKind = record.kind;
    size.referenceName = record.referenceName;
    size.relOffset = record.relOffset;
    size.absOffset = record.absOffset;
}

LSizeOrPositionPanel::SizeLimitRecord ToPanel(const LayoutAxisLimit& limit)
{
    LSizeOrPositionPanel::SizeLimitRecord record;
    record.byReference = limit.namedReference;
    record.referenceName = limit.referenceName;
    record.relOffset = limit.relOffset;
    record.absOffset = limit.absOffset;
    return record;
}

void FromPanel(const LSizeOrPositionPanel::SizeLimitRecord& record, LayoutAxisLimit& limit)
{
    limit.namedReference = record.byReference;
    limit.referenceName = record.referenceName;
    limit.relOffset = record.relOffset;
    limit.absOffset = record.absOffset;
}

void SetChildText(const RCPtr<LSizeOrPositionPanel>& panel, const WChar* child, const WString& text)
{
    if (const RCPtr<LControl> label = SkinEditor::ChildAs<LControl>(panel.Get(), child)) {
        label->SetText(text);
    }
}

// A whole client extent in pixels, rounded half away from zero and clamped.
std::int32_t ClampedPixels(double value)
{
    const double rounded = std::round(value);
    // The limits are tested before the cast, because converting a double outside the int32 range
    // is undefined in C++. A value of 3e9 comes back as 2147483647, and 10.5 as 11.
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(rounded);
}

bool IsFromControl(const ConstRCPtr<LNotificationDistributor>& sender, const LControl* control)
{
    // The control is converted to its distributor base before the comparison, so both sides are
    // pointers of one type. A null control matches nothing; without that test a notification
    // without a sender would match a child the dialog's skin lacks.
    return control && sender.Get() == static_cast<const LNotificationDistributor*>(control);
}

WString NotificationIdText(const ConstRCPtr<LNotification>& notification)
{
    return notification ? WString(notification->GetID()) : WString();
}

// The item a menu notification activated; empty when there is none.
RCPtr<LMenuItemDescriptor> ActivatedItem(const ConstRCPtr<LNotification>& notification)
{
    if (!notification) {
        return nullptr;
    }
    // Data of another type gives a null activation through the dynamic cast and so no item; the
    // caller needs no test of its own.
    const ConstRCPtr<LMenuActivationParam> activation =
        ConstRCPtr<LMenuActivationParam>::DynamicCast(notification->GetData());
    const ConstRCPtr<LMenuDescriptor> menu = activation ? activation->GetMenu() : nullptr;
    // The index is signed and must be tested before the cast below: -1 would turn into 4294967295.
    if (!menu || activation->GetItemIndex() < 0) {
        return nullptr;
    }
    return menu->GetItem(static_cast<std::uint32_t>(activation->GetItemIndex()));
}

// Whether control's window is there and its descriptor is identified as
// edited is: no skin loaded since has rebuilt it from a description of
// another owning class skin or application skin name.
bool RunsSameName(const LControl& control, const ConstRCPtr<LControlDescriptor>& edited)
{
    const ConstRCPtr<LRootWindow> window = control.GetRootWindow();
    const ConstRCPtr<LControlDescriptor>& running = control.GetDescriptor();
    // The window services are tested first, since a control may outlive its window. Only the
    // owning class and the owning skin name are compared, not the control's own name or class.
    return window && window->GetWindowServices() && running && edited &&
           running->GetOwnerClassName() == edited->GetOwnerClassName() &&
           running->GetOwnerSkinName() == edited->GetOwnerSkinName();
}

// The application skins of the running description.
const LApplicationDescriptor::AppSkinList* RunningAppSkins()
{
    LFrameworkApp* app = RunningApp();
    const ConstRCPtr<LApplicationDescriptor> description = app ? app->GetApplicationDescriptor() : nullptr;
    // The pointer leads into the description the application holds. Use it at once and do not keep
    // it over a step that could replace the description.
    return description ? &description->GetAppSkins() : nullptr;
}

// Whether the running description holds that application skin object.
bool InRunningDescription(const LAppSkin* appSkin)
{
    // Compares skin objects, not names, because two skins may have one name. A null skin or a
    // missing description ends the loop before its first step and gives false.
    const LApplicationDescriptor::AppSkinList* skins = RunningAppSkins();
    for (std::uint32_t i = 0; appSkin && skins && i < skins->GetCount(); ++i) {
        if (skins->GetAt(i)->Get() == appSkin) {
            return true;
        }
    }
    return false;
}

// Below descriptor (itself included): the descriptor object target when it
// is there, else the first identified as identifier; null when neither.
// Sub-control lists are shared: each descriptor is visited once.
ConstRCPtr<LControlDescriptor> FindBelow(const ConstRCPtr<LControlDescriptor>& descriptor,
                                         const LControlDescriptor* target, const LControlIdentifier* identifier,
                                         std::unordered_set<const LControlDescriptor*>& seen,
                                         ConstRCPtr<LControlDescriptor>& byIdentifier)
{
    // Inserting and testing in one step marks the descriptor before its sub-controls are walked,
    // so a shared list is not searched twice and a cycle could not recurse without end.
    if (!descriptor || !seen.insert(descriptor.Get()).second) {
        return nullptr;
    }
    if (descriptor.Get() == target) {
        return descriptor;
    }
    // A match by identifier is only noted, not returned: the target object itself may still come
    // later and goes before it. The first match stays, since a filled byIdentifier is not
    // overwritten.
    if (!byIdentifier && identifier && descriptor->GetIdentifier().Get() == identifier) {
        byIdentifier = descriptor;
    }
    const ConstRCPtr<LControlDescriptor::SubControlList>& subs = descriptor->GetSubControls();
    for (std::uint32_t i = 0; subs && i < subs->GetCount(); ++i) {
        if (ConstRCPtr<LControlDescriptor> found = FindBelow(*subs->GetAt(i), target, identifier, seen, byIdentifier)) {
            return found;
        }
    }
    return nullptr;
}

// In the control trees of appSkin: target itself, else the first descriptor
// identified as identifier; null when neither is there.
ConstRCPtr<LControlDescriptor> FindInAppSkin(const LAppSkin& appSkin, const LControlDescriptor* target,
                                             const LControlIdentifier* identifier)
{
    // The first pass walks the trees of the whole skin for the object alone and passes no
    // identifier. An exact match in the last tree therefore wins over an equal identifier in the
    // first.
    std::unordered_set<const LControlDescriptor*> seen;
    ConstRCPtr<LControlDescriptor> byIdentifier;
    const LAppSkin::ControlList& controls = appSkin.GetControls();
    for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
        if (ConstRCPtr<LControlDescriptor> found = FindBelow(*controls.GetAt(i), target, nullptr, seen, byIdentifier)) {
            return found;
        }
    }
    if (!identifier) {
        return nullptr;
    }
    // The second pass has to visit the same descriptors again, so the set is emptied; otherwise
    // each tree would end at its root.
    seen.clear();
    for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
        // The returned value is not needed: with a null target the walk never returns a
        // descriptor, and the match comes out through byIdentifier.
        FindBelow(*controls.GetAt(i), nullptr, identifier, seen, byIdentifier);
        if (byIdentifier) {
            return byIdentifier;
        }
    }
    return nullptr;
}

// The application skin of the running description whose control trees hold
// the descriptor object; null when none does (a working copy, or no
// description).
ConstRCPtr<LAppSkin> AppSkinHolding(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    const LApplicationDescriptor::AppSkinList* skins = RunningAppSkins();
    // The null identifier restricts the search to the object itself. When several skins reach one
    // shared descriptor, the first in the description's order is taken.
    for (std::uint32_t i = 0; descriptor && skins && i < skins->GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *skins->GetAt(i);
        if (skin && FindInAppSkin(*skin, descriptor.Get(), nullptr)) {
            return skin;
        }
    }
    return nullptr;
}

// The application skin the application runs; null when none.
ConstRCPtr<LAppSkin> RunningAppSkin()
{
    LFrameworkApp* app = RunningApp();
    const LApplicationDescriptor::AppSkinList* skins = RunningAppSkins();
    // Without an application or a control factory the index is -1. It is checked against the count
    // as well, so an index beyond the present skins gives null instead of a read past the list.
    const std::int32_t index = app && app->GetControlFactory() ? app->GetControlFactory()->GetCurrentAppSkin() : -1;
    return skins && index >= 0 && static_cast<std::uint32_t>(index) < skins->GetCount()
               ? ConstRCPtr<LAppSkin>(*skins->GetAt(static_cast<std::uint32_t>(index)))
               : nullptr;
}

// The application skin a running control was built from: the skin whose
// trees hold its descriptor, else (a descriptor an editor applied) the one
// the application runs.
ConstRCPtr<LAppSkin> AppSkinOfControl(const LControl& control)
{
    const ConstRCPtr<LAppSkin> holder = AppSkinHolding(control.GetDescriptor());
    return holder ? holder : RunningAppSkin();
}

// The application skin of the running description that an ancestor path's
// first entry names (the last of that name, as the description is read);
// null when there is none.
ConstRCPtr<LAppSkin> FindPathAppSkin(const WString& name)
{
    LFrameworkApp* app = RunningApp();
    const ConstRCPtr<LApplicationDescriptor> description = app ? app->GetApplicationDescriptor() : nullptr;
    if (!description) {
        return nullptr;
    }
    const auto& skins = description->GetAppSkins();
    // Runs from the end so that the last skin of a name wins: with "A", "B", "A" the name "A"
    // gives the third. Counting i down to 1 and reading i - 1 keeps the unsigned counter from
    // wrapping below zero.
    for (std::uint32_t i = skins.GetCount(); i > 0; --i) {
        const RCPtr<LAppSkin>& skin = *skins.GetAt(i - 1);
        if (skin && skin->GetName().ToString() == name) {
            return skin;
        }
    }
    return nullptr;
}

// Applies descriptor again to control, which runs in a window: the window
// keeps its focus and is drawn again whole. The result of applying it; a
// child the window cannot build is left out (the rest stands, the result
// then counts as applied) and the first such failure is kept in failure.
ZEKRESULT ApplyAgain(LControl& control, const ConstRCPtr<LControlDescriptor>& descriptor, WString& failure)
{
    // The window and its services are used without a test, so the caller must have checked them.
    // RunsSameName does so for the editor's own control, and ShowsDescription for the windows
    // ShowPropagatedEdits walks. The local reference holds the window while its controls are
    // rebuilt.
    const ConstRCPtr<LRootWindow> window = control.GetRootWindow();
    LRootWindow* root = ConstCastRawPointer(window);
    // Read before the rebuild and used again after it, so the focus is restored exactly when it
    // was reset, even if the window's state changes in between.
    const bool active = window->GetWindowServices()->IsActive();
    if (active) {
        root->ResetFocus();
    }
    ZEKRESULT applied = E_FAIL;
    try {
        applied = control.CreateFromDescriptor(descriptor);
    } catch (const std::exception& e) {
        if (failure.IsEmpty()) {
            failure = FromUtf8(e.what());
        }
        // Success here makes OnEditRequest carry the edit on into the description although a child
        // could not be built; the text in failure is what tells the user.
        applied = S_OK;
    }
    root->RefreshClientArea();
    // The invalidated rectangle starts at 0, 0 because it is given in client coordinates; only the
    // extent comes from the client rectangle, in whole pixels.
    const RectT<std::int32_t>& client = root->GetClientRect();
    root->InvalidateRect(RectT<std::int32_t>(0, 0, ClampedPixels(client.width), ClampedPixels(client.height)));
    if (active) {
        root->RestoreFocus();
    }
    return applied;
}

// Whether window shows a top-level control of the edited description: not
// one of the editor's own windows (made from the editor skin), a popup, or
// a window of an application skin that was removed.
bool ShowsDescription(const LRootWindow& window)
{
    const ConstRCPtr<LControl>& root = window.GetRootControl();
    const ConstRCPtr<LControlDescriptor> descriptor = root ? root->GetDescriptor() : nullptr;
    // The tests build on each other: a window without a root control, a root without a descriptor
    // and a descriptor without an application skin each give false.
    const ConstRCPtr<LAppSkin> appSkin = descriptor ? descriptor->GetAppSkin() : nullptr;
    return window.GetWindowServices() && appSkin && !appSkin->IsFrameworkSkinning();
}

// Adds to users control, when it wears skin or is an instance of identifier,
// else such controls below it; skip and what lies below it are left out.
// Applying a control again applies its children too, so none below a user
// is added.
void CollectUsers(const ConstRCPtr<LControl>& control, const LSkinIdentifier* skin,
                  const LControlIdentifier* identifier, const LControl* skip, std::vector<RCPtr<LControl>>& users)
{
    if (!control || control.Get() == skip) {
        return;
    }
    const ConstRCPtr<LControlDescriptor>& descriptor = control->GetDescriptor();
    if (descriptor && ((descriptor->GetSkin() && descriptor->GetSkin()->GetIdentifier().Get() == skin) ||
                       (identifier && descriptor->GetIdentifier().Get() == identifier))) {
        // The walk stops at this control: for a panel and a label inside it that both wear the
        // skin, only the panel is added. The vector holds references, so the controls stay alive
        // until ShowPropagatedEdits has applied them one after the other.
        users.push_back(ConstCastRCPtr(control));
        return;
    }
    for (std::uint32_t i = 0; i < control->GetChildCount(); ++i) {
        CollectUsers(control->GetChildAt(i), skin, identifier, skip, users);
    }
}

// Adds descriptor and every descriptor below it to out, each once.
void CollectTree(const ConstRCPtr<LControlDescriptor>& descriptor, std::unordered_set<const LControlDescriptor*>& seen,
                 LControlDescriptor::ControlDescriptorArray& out)
{
    if (!descriptor || !seen.insert(descriptor.Get()).second) {
        return;
    }
    out.InsertAt(out.GetCount(), ConstCastRCPtr(descriptor));
    const ConstRCPtr<LControlDescriptor::SubControlList>& subs = descriptor->GetSubControls();
    for (std::uint32_t i = 0; subs && i < subs->GetCount(); ++i) {
        CollectTree(*subs->GetAt(i), seen, out);
    }
}

// The control descriptors of the application skins, each once: those of the
// edited description's skins in sides[0], those of the editor's own skin in
// sides[1]; whether edited (a working copy) is a control of the editor's own
// skin.
bool CollectSides(const ConstRCPtr<LControlDescriptor>& edited, LControlDescriptor::ControlDescriptorArray (&sides)[2])
{
    LFrameworkApp* app = RunningApp();
    const ConstRCPtr<LApplicationDescriptor> description = app ? app->GetApplicationDescriptor() : nullptr;
    if (!description) {
        return false;
    }
    // One set serves both sides, so a descriptor reached from an application skin and from the
    // editor's own skin lands only on the side whose skin comes first in the description.
    std::unordered_set<const LControlDescriptor*> seen;
    const LApplicationDescriptor::AppSkinList& skins = description->GetAppSkins();
    for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *skins.GetAt(i);
        const LAppSkin::ControlList* controls = skin ? &skin->GetControls() : nullptr;
        for (std::uint32_t k = 0; controls && k < controls->GetCount(); ++k) {
            CollectTree(*controls->GetAt(k), seen, sides[skin->IsFrameworkSkinning() ? 1 : 0]);
        }
    }
    // The edited descriptor is a working copy and in neither list, so its model is looked up; the
    // lists hold model objects and are compared by address.
    const ConstRCPtr<LControlDescriptor> model = LControlDescriptor::FindCurrent(edited);
    bool ofEditorSkin = false;
    for (std::uint32_t i = 0; model && i < sides[1].GetCount(); ++i) {
        ofEditorSkin = ofEditorSkin || sides[1].GetAt(i)->Get() == model.Get();
    }
    return ofEditorSkin;
}

// Adds to excluded every control descriptor of the application skins on the
// other side of edited (a working copy): those of the editor's own skin for
// a control of the edited description, those of the description's skins for
// a control of the editor's own skin. The two use the same class and skin
// names (Framework.Label:Caption), and an edit that reaches every user of a
// skin, every copy of a control or every control of a class would otherwise
// change the editor's windows with the application, and write it into the
// editor skin the export saves.
void ExcludeOtherSide(const ConstRCPtr<LControlDescriptor>& edited,
                      LControlDescriptor::ControlDescriptorArray& excluded)
{
    LControlDescriptor::ControlDescriptorArray sides[2];
    // CollectSides fills the arrays while the index is worked out, so they are complete before the
    // loop reads them. It returns true for a control of the editor's own skin, whose other side is
    // index 0. Without a description both arrays stay empty and nothing is excluded.
    const LControlDescriptor::ControlDescriptorArray& other = sides[CollectSides(edited, sides) ? 0 : 1];
    for (std::uint32_t i = 0; i < other.GetCount(); ++i) {
        excluded.InsertAt(excluded.GetCount(), *other.GetAt(i));
    }
}

// How many control descriptors on edited's side (see ExcludeOtherSide), each
// counted once, have the class className: the ones a rename of the class
// from edited's editor changes.
std::uint32_t CountControlsOfClass(const ConstRCPtr<LControlDescriptor>& edited, const WString& className)
{
    LControlDescriptor::ControlDescriptorArray sides[2];
    // The same call as in ExcludeOtherSide with the indexes swapped, so the number shown in the
    // question covers the descriptors that the rename does not exclude.
    const LControlDescriptor::ControlDescriptorArray& own = sides[CollectSides(edited, sides) ? 1 : 0];
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < own.GetCount(); ++i) {
        count += (*own.GetAt(i))->GetClassName() == className ? 1 : 0;
    }
    return count;
}

// Asks before the class oldName becomes newName from edited's editor: the
// rename reaches every control of the class and is exported at once, with
// every other edit not yet exported, and a class the running program has no
// code for makes a description that starts only where that code is built in.
// True for Yes.
bool ConfirmClassRename(const ConstRCPtr<LControlDescriptor>& edited, const WString& oldName, const WString& newName)
{
    LFrameworkApp* app = RunningApp();
    const ConstRCPtr<LControlFactory>& factory = app ? app->GetControlFactory() : ConstRCPtr<LControlFactory>();
    // Without a control factory there is no telling whether the class has code, so the rename is
    // refused without a question.
    if (!factory) {
        return false;
    }
    const std::uint32_t count = CountControlsOfClass(edited, oldName);
    WString text = FormatEditorText(
        WString(count == 1 ? u"Rename the class %s to %s? %u control of the application has it: it gets the new "
                             u"class, and the export that follows writes the change at once."
                           : u"Rename the class %s to %s? %u controls of the application have it: all of them get "
                             u"the new class, and the export that follows writes the change at once."),
        {oldName, newName, count});
    if (LAppEditDlg::OpenEditorHasUnexportedChanges()) {
        text += WString(u" That export also writes every other edit not yet exported.");
    }
    // The longer warning is added only for a class the running program cannot create. For a class
    // it has code for, the question ends after the count and the note on unexported edits.
    if (!factory->HasControlClass(newName)) {
        text += FormatEditorText(WString(u"\n\nThis program has no code for the class %s: the exported description "
                                         u"then starts only in a program built with code for that class"),
                                 {newName});
        // The class list and the registrations name every class but the
        // framework's own; no file the export writes holds a class's code.
        if (newName.Find(WString(u"Framework.")) != 0) {
            // Find gives 0 for "Framework.Label", which is passed over, and 3 for
            // "My.Framework.Label", which gets the note: only a name that begins with the prefix
            // belongs to the framework.
            text += WString(u" (the export lists the class in AppSkins/Application.classes and "
                            u"GeneratedCode/ControlClassRegistrations.h)");
        }
        const WString description = SkinUtils::GetExportedDescriptionPath(factory->GetDescriptionFolder(WString()));
        text += FormatEditorText(
            WString(u". A program without that code, this one included, refuses the description until the class "
                    u"%s is edited back to %s by hand in %s: the editor cannot open the description then."),
            {newName, oldName, description.IsEmpty() ? WString(u"the exported description") : description});
    }
    // Yes rewrites the files at once: No has the keyboard, so Return keeps
    // the description as it is.
    return app->MessageBox(text, WString(u"Rename Class"), LAppEditDlg::kYesNo | LAppEditDlg::kSecondDefault) ==
           LAppEditDlg::kAnswerYes;
}

} // namespace

LControlEditDlg::LControlEditDlg(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl<LControlEditDlg, LDialog>(parent, name)
{
}

LControlEditDlg::~LControlEditDlg() = default;

// --- Opening and closing ------------------------------------------------------

WString LControlEditDlg::MakeEditorKey(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    // No descriptor gives an empty key. OpenControlEditor and FindControlEditor turn a null
    // descriptor away before they ask for a key.
    if (!descriptor) {
        return WString();
    }
    const WString& owner = descriptor->GetOwnerClassName();
    // The owner and its skin name are joined without a separator: control "ok" owned by class
    // "App.Panel" with skin "Default" gives "App.PanelDefault|ok". A control without an owner,
    // named "main" with owner skin name "Blue", gives "ROOT|Blue|main".
    WString key = owner.IsEmpty() ? WString(u"ROOT|") : owner;
    key += descriptor->GetOwnerSkinName();
    key += WString(u"|");
    key += descriptor->GetName();
    return key;
}

std::uint32_t LControlEditDlg::GetOpenEditorCount()
{
    return OpenEditors().GetCount();
}

ConstRCPtr<LControlEditDlg> LControlEditDlg::GetOpenEditor(std::uint32_t index)
{
    EditorList& editors = OpenEditors();
    return index < editors.GetCount() ? ConstRCPtr<LControlEditDlg>(*editors.GetAt(index)) : nullptr;
}

RCPtr<LControlEditDlg> LControlEditDlg::CreateEditorWindow()
{
    LFrameworkApp* app = RunningApp();
    if (!app) {
        return nullptr;
    }
    // Owned by the active window: the application ends a top-level window
    // made from a description at once.
    const ConstRCPtr<LRootWindow> window =
        app->CreateRootWindow(WString(kDescriptorName), GetFrameworkSkinningAppSkin(), false, true, true, false);
    if (!window) {
        return nullptr;
    }
    SkinEditor::StackAboveRunningWindow(*window);
    SkinEditor::PlaceEditorWindow(*window);
    // A root control of another class makes the cast null, and both open methods then return null
    // without registering anything.
    return RCPtr<LControlEditDlg>(dynamic_cast<LControlEditDlg*>(ConstCastRawPointer(window->GetRootControl())));
}

// Pairs with Unregister: the list entry, the internal reference count and mInOpenList change
// together, once for each editor. It runs before the descriptor is loaded, so the editor can
// already be found by its key during loading.
void LControlEditDlg::Register(const WString& key)
{
    SetEditorKey(key);
    OpenEditors().InsertAt(OpenEditors().GetCount(), RCPtr<LControlEditDlg>(this));
    AdjustInternalReferences(1);
    mInOpenList = true;
}

// Called from OnDialogClosed and from ReleaseCircularReferences. Whichever comes second no longer
// finds the editor in the list and returns false without lowering the reference count again.
bool LControlEditDlg::Unregister()
{
    EditorList& editors = OpenEditors();
    for (std::uint32_t i = 0; i < editors.GetCount(); ++i) {
        if (editors.GetAt(i)->Get() == this) {
            // The list's reference goes last: it may be the one that keeps
            // the dialog alive.
            const RCPtr<LControlEditDlg> self(this);
            mInOpenList = false;
            AdjustInternalReferences(-1);
            RCPtr<LControlEditDlg> removed;
            editors.RemoveItem(i, removed);
            return true;
        }
    }
    return false;
}

ConstRCPtr<LControlEditDlg> LControlEditDlg::OpenControlEditor(const ConstRCPtr<LControlDescriptor>& descriptor,
                                                               const WStringArray& ancestorPath)
{
    // With no skin given, the three-argument form looks for the skin whose trees hold the
    // descriptor.
    return OpenControlEditor(descriptor, ancestorPath, nullptr);
}

ConstRCPtr<LControlEditDlg> LControlEditDlg::OpenControlEditor(const ConstRCPtr<LControlDescriptor>& descriptor,
                                                               const WStringArray& ancestorPath,
                                                               const ConstRCPtr<LAppSkin>& appSkin)
{
    // OpenChildEditor, OpenChildEditorFromMenu and OnGotoMenu rely on this test: they pass on null
    // when the control they looked for was not found.
    if (!descriptor) {
        return nullptr;
    }
    // The caller's skin goes first, because a descriptor reached through a working copy need not
    // be in the trees of the running description, and the search would then find no skin.
    const ConstRCPtr<LAppSkin> skin = appSkin ? appSkin : AppSkinHolding(descriptor);
    const WString key = MakeEditorKey(descriptor);
    EditorList& editors = OpenEditors();
    for (std::uint32_t i = 0; i < editors.GetCount(); ++i) {
        const RCPtr<LControlEditDlg> editor = *editors.GetAt(i);
        // Two skins of one name give their controls one key: the skin tells
        // their editors apart.
        if (editor && editor->GetEditorKey() == key && (!skin || !editor->mAppSkin || editor->mAppSkin == skin)) {
            ShowAndRaise(EditorWindow(*editor), true);
            return editor;
        }
    }
    const RCPtr<LControlEditDlg> editor = CreateEditorWindow();
    if (!editor) {
        return nullptr;
    }
    WaitCursor wait(WString(u"Loading Control Edit Dialog..."));
    ShowAndRaise(EditorWindow(*editor), true);
    // The order matters: the path and the skin have to be set before SetControlDescriptor, which
    // searches that skin for the model and works out the inherited fonts from the path. The
    // baseline comes last because it copies the loaded working descriptor.
    editor->Register(key);
    editor->mAncestorPath = ancestorPath;
    editor->mAppSkin = skin;
    editor->SetControlDescriptor(descriptor);
    editor->TakeBaseline();
    return editor;
}

ConstRCPtr<LControlEditDlg> LControlEditDlg::OpenControlEditorForControl(const ConstRCPtr<LControl>& control)
{
    WaitCursor wait(WString(u"Loading Control Edit Dialog..."));
    if (const ConstRCPtr<LControlEditDlg> open = FindControlEditor(control)) {
        // An editor that lost its control to a skin load edits the one that
        // runs its description now.
        if (!open->mRuntimeControl || !open->RunsEdited(*open->mRuntimeControl)) {
            LControlEditDlg* found = ConstCastRawPointer(open);
            found->SetRuntimeControl(control);
            // Passing the editor its own working descriptor means a reload: the model is found
            // again through mModel and copied anew, now with the new control as the source of the
            // fonts.
            found->SetControlDescriptor(found->mWorkingDescriptor);
        }
        ShowAndRaise(EditorWindow(*open), false);
        return open;
    }
    if (!control) {
        return nullptr;
    }
    const RCPtr<LControlEditDlg> editor = CreateEditorWindow();
    if (!editor) {
        return nullptr;
    }
    ShowAndRaise(EditorWindow(*editor), true);
    editor->Register(MakeEditorKey(control->GetDescriptor()));
    // The running control is set before the descriptor is loaded, since the load takes the parent
    // font from the control's parent and the type text from the control. No ancestor path is
    // stored here; BuildAncestorPath makes it from the control when a child cannot be found
    // running.
    editor->mAppSkin = AppSkinOfControl(*control);
    editor->SetRuntimeControl(control);
    editor->SetControlDescriptor(control->GetDescriptor());
    editor->TakeBaseline();
    return editor;
}

ConstRCPtr<LControlEditDlg> LControlEditDlg::FindControlEditor(const ConstRCPtr<LControl>& control)
{
    // A null control is answered here, which lets OpenControlEditorForControl call this before it
    // tests the control itself.
    if (!control || !control->GetDescriptor()) {
        return nullptr;
    }
    const WString key = MakeEditorKey(control->GetDescriptor());
    const ConstRCPtr<LAppSkin> skin = AppSkinOfControl(*control);
    EditorList& editors = OpenEditors();
    for (std::uint32_t i = 0; i < editors.GetCount(); ++i) {
        const RCPtr<LControlEditDlg> editor = *editors.GetAt(i);
        // Where the skin of either side is unknown the key alone decides, the same rule as in
        // OpenControlEditor, so both ways of opening find the same editor.
        if (editor && editor->GetEditorKey() == key && (!skin || !editor->mAppSkin || editor->mAppSkin == skin)) {
            return editor;
        }
    }
    return nullptr;
}

bool LControlEditDlg::CloseAllControlEditors(bool discardEdits)
{
    EditorList& editors = OpenEditors();
    // Goes from the newest editor to the oldest and stops at the first that cannot close; those
    // closed before it stay closed. False therefore means that at least one editor is still open,
    // not that nothing happened.
    for (std::uint32_t i = editors.GetCount(); i > 0; --i) {
        // With three editors, if ending the third also removes the second, the count is 1: step 2
        // is passed over and step 1 handles the editor left.
        if (i > editors.GetCount()) {
            // An editor that ended took others with it.
            continue;
        }
        const RCPtr<LControlEditDlg> editor = *editors.GetAt(i - 1);
        const ConstRCPtr<LRootWindow> window = editor ? EditorWindow(*editor) : nullptr;
        // An editor with a modal window above it is not ended, even when edits are to be
        // discarded. The modal window is raised so the user sees what has to be finished first.
        if (window && window->GetModalChild()) {
            ShowAndRaise(window->GetModalChild(), false);
            return false;
        }
        // Both descriptors are tested first because HasEditsSinceBaseline uses the working one
        // untested and counts a missing baseline as edited. An editor that never finished loading
        // thus does not hold up the closing.
        if (!discardEdits && editor->mWorkingDescriptor && editor->mBaselineDescriptor &&
            editor->HasEditsSinceBaseline()) {
            return false;
        }
        if (!editor->EndDialog(0)) {
            return false;
        }
    }
    return true;
}

void LControlEditDlg::CloseEditorsOfRemovedControls()
{
    // Gathered first: each editor that ends leaves the list.
    std::vector<RCPtr<LControlEditDlg>> removed;
    EditorList& editors = OpenEditors();
    for (std::uint32_t i = editors.GetCount(); i > 0; --i) {
        const RCPtr<LControlEditDlg>& editor = *editors.GetAt(i - 1);
        if (editor && !editor->IsControlInDescription()) {
            removed.push_back(editor);
        }
    }
    for (const RCPtr<LControlEditDlg>& editor : removed) {
        editor->CloseForRemovedControl();
    }
    // The others may have a new name, of their control or of their skin.
    std::vector<RCPtr<LControlEditDlg>> open;
    for (std::uint32_t i = 0; i < editors.GetCount(); ++i) {
        open.push_back(*editors.GetAt(i));
    }
    for (const RCPtr<LControlEditDlg>& editor : open) {
        // The second round runs over its own list of references, so renames cannot disturb the
        // walk. An editor marked as removed but still in the list is left out, since it has no
        // model to follow.
        if (editor && !editor->mControlRemoved) {
            editor->FollowModel();
        }
    }
}

void LControlEditDlg::ForgetControlsOfOtherSkins()
{
    EditorList& editors = OpenEditors();
    for (std::uint32_t i = 0; i < editors.GetCount(); ++i) {
        const RCPtr<LControlEditDlg> editor = *editors.GetAt(i);
        if (editor && editor->mRuntimeControl && !editor->RunsEdited(*editor->mRuntimeControl)) {
            // From here on the editor works from the description alone: fonts come from the
            // ancestor path, children are opened by their descriptors, and edits are no longer
            // applied to that control directly.
            editor->mRuntimeControl = nullptr;
            editor->ShowControlInfo(WString(kNoRuntimeControl));
        }
    }
}

ConstRCPtr<LControlDescriptor> LControlEditDlg::FindModel(const LControlDescriptor* loaded) const
{
    if (!mWorkingDescriptor) {
        return nullptr;
    }
    // Without a known skin the identifier is looked up in the whole running description. With one,
    // only that skin's trees count, since a skin of the same name may hold a control with the same
    // identifier.
    if (!mAppSkin) {
        return LControlDescriptor::FindCurrent(mWorkingDescriptor);
    }
    // mAppSkin keeps the skin object alive after it has left the description, so its trees could
    // still be searched. Membership is tested first; otherwise a control of a removed skin would
    // pass as present.
    if (!InRunningDescription(mAppSkin.Get())) {
        return nullptr;
    }
    return FindInAppSkin(*mAppSkin, loaded, mWorkingDescriptor->GetIdentifier().Get());
}

void LControlEditDlg::FollowModel()
{
    const ConstRCPtr<LControlDescriptor> model = mAppSkin ? FindModel(mModel.Get()) : nullptr;
    if (!model || !model->GetIdentifier()) {
        return;
    }
    mModel = model;
    // The first entry of the path is the skin's name, by which FindPathAppSkin looks the skin up
    // again. After a rename the old text would find nothing, or another skin.
    if (mAncestorPath.GetCount() > 0) {
        *mAncestorPath.GetAt(0) = mAppSkin->GetName().ToString();
    }
    // The control or its skin was renamed: the editor edits it under the
    // new name, and its baseline compares under that name too.
    const ConstRCPtr<LControlIdentifier>& identifier = model->GetIdentifier();
    bool renamed = false;
    for (const ConstRCPtr<LControlDescriptor>& own : {mWorkingDescriptor, mBaselineDescriptor}) {
        if (own && own->GetIdentifier().Get() != identifier.Get()) {
            ConstCastRawPointer(own)->SetIdentifier(identifier);
            renamed = true;
        }
    }
    // The key is made of names and is compared on its own, since the name of the owning skin may
    // change while the identifier object stays the same. An old key would let OpenControlEditor
    // miss this editor and open a second one.
    if (const WString key = MakeEditorKey(mWorkingDescriptor); !(key == mEditorKey)) {
        SetEditorKey(key);
        renamed = true;
    }
    if (renamed) {
        ShowControlInfo(mRuntimeControl ? RuntimeTypeName(*mRuntimeControl) : WString(kNoRuntimeControl));
        // The last count is shown again, because following a rename applies no edit of its own.
        UpdateTitle(mTitleCount);
    }
}

bool LControlEditDlg::RunsEdited(const LControl& control) const
{
    if (!RunsSameName(control, mWorkingDescriptor)) {
        return false;
    }
    const ConstRCPtr<LControlDescriptor>& running = control.GetDescriptor();
    // A control that runs the working copy itself got it from ApplyAgain in this editor, so no
    // skin needs to be searched.
    if (!mAppSkin || running.Get() == mWorkingDescriptor.Get()) {
        return true;
    }
    // Two skins of one name: the one that built it must be the editor's.
    const ConstRCPtr<LAppSkin> holder = AppSkinHolding(running);
    // No holder is accepted: a descriptor that an editor applied is in no skin's trees, and
    // nothing then speaks against this control.
    return !holder || holder == mAppSkin;
}

void LControlEditDlg::CloseForRemovedControl()
{
    // Set before anything is ended: closing takes typed text, which can lead to an edit request,
    // and OnEditRequest drops requests as soon as this flag is set.
    mControlRemoved = true;
    const ConstRCPtr<LRootWindow> window = EditorWindow(*this);
    const ConstRCPtr<LRootWindow> modal = window ? window->GetModalChild() : nullptr;
    // A dialog open above the editor is cancelled first, so its own loop ends before the editor
    // under it goes.
    if (const RCPtr<LDialog> dialog =
            modal ? RCPtr<LDialog>::Downcast(ConstCastRCPtr(modal->GetRootControl())) : nullptr) {
        dialog->EndDialog(LDialog::kResultCancel);
    }
    EndDialog(0);
}

bool LControlEditDlg::IsControlInDescription() const
{
    // An editor is in the open list before its descriptor is loaded. Without a working descriptor
    // it counts as present, so CloseEditorsOfRemovedControls does not close it half opened.
    if (!mWorkingDescriptor) {
        return true;
    }
    if (mAppSkin) {
        // The control itself, in the skin object the editor was opened
        // through, whatever either is called now.
        return static_cast<bool>(FindModel(mModel.Get()));
    }
    if (!LControlDescriptor::FindCurrent(mWorkingDescriptor)) {
        return false;
    }
    if (mAncestorPath.GetCount() == 0) {
        return true;
    }
    // The path holds the skin and the ancestors but not the control itself: {"Blue"} belongs to a
    // top-level control, {"Blue", "main"} to a child of "main". Only the longer form can be
    // resolved as a path of controls.
    if (mAncestorPath.GetCount() > 1) {
        LApplicationDescriptor::ControlList ancestors;
        return SUCCEEDED(LApplicationDescriptor::FindControlDescriptorByPath(mAncestorPath, ancestors));
    }
    // A top-level control's path names its application skin alone.
    return static_cast<bool>(FindPathAppSkin(*mAncestorPath.ItemAt(0)));
}

ZEKRESULT LControlEditDlg::SetEditorKey(const WString& key)
{
    mEditorKey = key;
    // The key is also the dialog's name among its parent's children, so both change here together.
    // Without a parent only the member is set, and that counts as success.
    if (LControl* parent = ConstCastRawPointer(GetParent())) {
        return parent->GetChildren().RenameChild(this, key);
    }
    return S_OK;
}

void LControlEditDlg::OnDialogClosed()
{
    Unregister();
}

bool LControlEditDlg::TakeTypedText() const
{
    return SkinEditor::TakeTypedText(*this, WString(u"Edit Control"));
}

ZEKRESULT LControlEditDlg::OnDialogClosing(const ConstRCPtr<LNotificationDistributor>&,
                                           const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // However the editor closes, a text typed and not taken yet is taken as
    // Return would; one its field refuses keeps the editor open.
    if (const auto* args =
            notificationRCPtr ? dynamic_cast<const LCancelArgs*>(notificationRCPtr->GetData().Get()) : nullptr;
        args && !TakeTypedText()) {
        args->SetCancel(true);
    }
    return 0;
}

ZEKRESULT LControlEditDlg::ReleaseCircularReferences()
{
    // The look name box refers to the dialog as its menu receiver, and the dialog holds the box.
    // Initialize counted that reference as internal; the flag and the comparison make sure it is
    // taken back once, and only while the box still names this dialog.
    if (mIsMenuReceiver && mLookNameBox && mLookNameBox->GetContextMenuReceiver().Get() == this) {
        mIsMenuReceiver = false;
        AdjustInternalReferences(-1);
        mLookNameBox->SetContextMenuReceiver(nullptr);
    }
    Unregister();
    return LHandledControl<LControlEditDlg, LDialog>::ReleaseCircularReferences();
}

// --- Initialize -----------------------------------------------------------------

void LControlEditDlg::FindChildren()
{
    using SkinEditor::ChildAs;
    // The children are looked up by name in the loaded skin. A name the skin lacks leaves its
    // member null, which is why the methods below test a member before they use it.
    mMainMenu = ChildAs<LMainMenu>(this, u"mainMenu");
    if (mMainMenu) {
        mMainMenu->SetMenuItemUpdater(CreateMenuItemUpdater());
    }
    mTabControl = ChildAs<LTabControl>(this, u"tabControl");
    auto page = [this](const WChar* name) {
        return mTabControl ? RCPtr<LScrollView>::Downcast(mTabControl->GetPage(WString(name))) : nullptr;
    };
    // The pages come before their contents, since the later lookups start from them.
    mClassPage = page(u"class");
    mLayoutPage = page(u"layout");
    mLookListPage = page(u"looklist");
    mChildPanel = ChildAs<LPanel>(mClassPage.Get(), u"panelViewChildren");
    SetAutoClientExtent(2, 0, 5);

    const RCPtr<LControl> appearance = ChildAs<LControl>(mLayoutPage.Get(), u"appearance");
    mClipButton = ChildAs<LButton>(appearance.Get(), u"buttonClipToParent");
    mVisibleButton = ChildAs<LButton>(appearance.Get(), u"buttonIsVisible");
    mEnabledButton = ChildAs<LButton>(appearance.Get(), u"buttonIsEnabled");
    mScaledButton = ChildAs<LButton>(appearance.Get(), u"buttonIsScaled");
    mFontPanel = ChildAs<LFontSelectionPanel>(mLayoutPage.Get(), u"font");
    mXMinSize = ChildAs<LSizeOrPositionPanel>(mLayoutPage.Get(), u"xMinSizeToControl");
    mXMaxSize = ChildAs<LSizeOrPositionPanel>(mLayoutPage.Get(), u"xMaxSizeToControl");
    mXSize = ChildAs<LSizeOrPositionPanel>(mLayoutPage.Get(), u"xSizeToControl");
    mXPosition = ChildAs<LSizeOrPositionPanel>(mLayoutPage.Get(), u"xPosition");
    mYMinSize = ChildAs<LSizeOrPositionPanel>(mLayoutPage.Get(), u"yMinSizeToControl");
    mYMaxSize = ChildAs<LSizeOrPositionPanel>(mLayoutPage.Get(), u"yMaxSizeToControl");
    mYSize = ChildAs<LSizeOrPositionPanel>(mLayoutPage.Get(), u"ySizeToControl");
    mYPosition = ChildAs<LSizeOrPositionPanel>(mLayoutPage.Get(), u"yPosition");

    mClassNameBox = ChildAs<LTextBox>(mClassPage.Get(), u"textBoxClassName");
    mRenameClassButton = ChildAs<LButton>(mClassPage.Get(), u"renameClassButton");
    mCreateParamsPanel = ChildAs<LControlEditStringPropertyPanel>(mClassPage.Get(), u"createParamsEditPanel");
    mStringsPanel = ChildAs<LControlEditStringPropertyPanel>(mClassPage.Get(), u"strings");
    mChildViewPanel = ChildAs<LControlEditStringPropertyPanel>(mClassPage.Get(), u"panelViewChildren");

    mSkinBox = ChildAs<LComboBox>(mLookListPage.Get(), u"comboTextBoxSkin");
    mSuffixBox = ChildAs<LComboBox>(mLookListPage.Get(), u"comboBoxShowActiveSuffixes");
    mExternalFileButton = ChildAs<LButton>(mLookListPage.Get(), u"buttonIsExternalFile");
    // It shows where the description keeps the skin; a click changes nothing
    // (its tip says so), so it looks disabled.
    if (mExternalFileButton) {
        mExternalFileButton->SetEnabled(false);
    }
    mLookSelectionPanel = ChildAs<LControl>(mLookListPage.Get(), u"panelAddRemoveSelectLook");
    mLookCountLabel = ChildAs<LLabel>(mLookSelectionPanel.Get(), u"labelNumLooks");
    mSelectedLookBox = ChildAs<LComboBox>(mLookSelectionPanel.Get(), u"comboBoxSelectedLook");
    mLookNameBox = ChildAs<LComboBox>(mLookSelectionPanel.Get(), u"comboBoxLookName");
    mEditLookListButton = ChildAs<LButton>(mLookSelectionPanel.Get(), u"buttonEditLookList");
    mRenameSkinButton = ChildAs<LButton>(mLookListPage.Get(), u"buttonRenameSkin");
    mLookTabs = ChildAs<LTabControl>(mLookListPage.Get(), u"tabControl");
    if (mLookTabs) {
        mOriginalLook = RCPtr<LLookEditPanel>::Downcast(mLookTabs->GetPage(WString(u"originalLook")));
        mOverrideLook = RCPtr<LLookEditPanel>::Downcast(mLookTabs->GetPage(WString(u"overrideLook")));
    }

    if (mClassNameBox) {
        // The field only shows the class. A change goes through OnRenameClass, because it concerns
        // the other controls of the class too and has to be confirmed and exported.
        mClassNameBox->SetReadOnly(true);
    }
    if (mSkinBox) {
        mSkinBox->SetReadOnly(true);
    }
}

void LControlEditDlg::RegisterHandlers()
{
    Handler& handler = *GetNotificationHandler();
    // A child missing from the skin is passed over here, so the registrations below need no test
    // of their own.
    auto on = [&handler](Handler::Handler member, const LControl* control, const WChar* id) {
        if (control) {
            handler.RegisterForNotification(member, ConstRCPtr<LNotificationDistributor>(control), id);
        }
    };
    const WChar* valueChange = u"NID_VALUE_CHANGE";
    // These controls share one handler, since OnEditRequest reads all pages at each edit and need
    // not know which field changed. Only the children panel is told apart, by its sender.
    for (const LControl* control :
         {static_cast<const LControl*>(mXMinSize.Get()), static_cast<const LControl*>(mXMaxSize.Get()),
          static_cast<const LControl*>(mXSize.Get()), static_cast<const LControl*>(mXPosition.Get()),
          static_cast<const LControl*>(mYMinSize.Get()), static_cast<const LControl*>(mYMaxSize.Get()),
          static_cast<const LControl*>(mYSize.Get()), static_cast<const LControl*>(mYPosition.Get()),
          static_cast<const LControl*>(mClipButton.Get()), static_cast<const LControl*>(mVisibleButton.Get()),
          static_cast<const LControl*>(mEnabledButton.Get()), static_cast<const LControl*>(mScaledButton.Get()),
          static_cast<const LControl*>(mFontPanel.Get()), static_cast<const LControl*>(mCreateParamsPanel.Get()),
          static_cast<const LControl*>(mStringsPanel.Get()), static_cast<const LControl*>(mChildViewPanel.Get())}) {
        on(&LControlEditDlg::OnValueChanged, control, valueChange);
    }
    // The skin box reports a name typed and a name picked from its list under different ids; both
    // lead to OnSkinChosen, which ignores the name the skin already has.
    on(&LControlEditDlg::OnLookListTabNotification, mSkinBox.Get(), u"NID_TEXTBOX_VALIDATED");
    on(&LControlEditDlg::OnLookListTabNotification, mSkinBox.Get(), u"NID_SELECTION_CHANGE");
    on(&LControlEditDlg::OnLookListTabNotification, mExternalFileButton.Get(), u"NID_LEFT_CLICK");
    on(&LControlEditDlg::OnLookListTabNotification, mEditLookListButton.Get(), u"NID_LEFT_CLICK");
    on(&LControlEditDlg::OnLookListTabNotification, mRenameSkinButton.Get(), u"NID_LEFT_CLICK");
    on(&LControlEditDlg::OnLookListTabNotification, mSelectedLookBox.Get(), u"NID_SELECTION_CHANGE");
    // Choosing a look name edits the selected slot and so goes to OnValueChanged. Choosing another
    // slot in mSelectedLookBox, above, only loads what that slot holds.
    on(&LControlEditDlg::OnValueChanged, mLookNameBox.Get(), u"NID_SELECTION_CHANGE");
    on(&LControlEditDlg::OnValueChanged, mOriginalLook.Get(), valueChange);
    on(&LControlEditDlg::OnCopyTextDescriptor, mOriginalLook.Get(), u"NID_COPY_TEXT_DESCRIPTOR_REQ");
    on(&LControlEditDlg::OnValueChanged, mOverrideLook.Get(), valueChange);
    on(&LControlEditDlg::OnCopyTextDescriptor, mOverrideLook.Get(), u"NID_COPY_TEXT_DESCRIPTOR_REQ");
    on(&LControlEditDlg::OnLookListTabNotification, mRenameClassButton.Get(), u"NID_LEFT_CLICK");
    const ConstRCPtr<LNotificationDistributor> center = DefaultCenter();
    // Each open editor listens on the default center, so the notice posted after one editor's edit
    // reaches the others, and also the sender, which ignores it.
    for (const WChar* id : {kUpdateRequestId, kReloadRequestId, kDescriptorUpdatedId}) {
        handler.RegisterForNotification(&LControlEditDlg::OnEditRequest, center, id);
    }
    on(&LControlEditDlg::OnLookTabSelected, mLookTabs.Get(), u"NID_TAB_SELECTED");
    on(&LControlEditDlg::OnDialogClosing, this, u"NID_DIALOG_CLOSING");
}

ZEKRESULT LControlEditDlg::Initialize()
{
    const ZEKRESULT result = LHandledControl<LControlEditDlg, LDialog>::Initialize();
    if (FAILED(result)) {
        return result;
    }
    // The handler has to exist and the children have to be found before RegisterHandlers, which
    // uses the handler without a test and registers only the children it finds.
    CreateNotificationHandler();
    FindChildren();
    RegisterHandlers();
    // The menu makes the box refer to the dialog, which already holds the box. The reference is
    // counted as internal so that this cycle does not keep the dialog alive;
    // ReleaseCircularReferences undoes both.
    if (mLookNameBox) {
        EditPanel::InstallRenameMenu(*mLookNameBox, WString(u"Rename Look..."),
                                     ConstRCPtr<LNotificationReceiver>(this));
        AdjustInternalReferences(1);
        mIsMenuReceiver = true;
    }
    // The rename item is handled by its id alone, not by its sender, so OnRenameLook has to check
    // the item itself. An id that cannot be registered throws instead of leaving a menu item
    // without effect.
    const NotificationID renameId = LNotification::RegisterNotificationID(EditPanel::kRenameComponentId);
    if (!renameId) {
        ThrowFailedResult(
            ExceptionText("Failed Result", {FormatResultCode(E_FAIL)}, "ZEK::LControlEditDlg::Initialize"));
    }
    GetNotificationHandler()->AddDirectHandler(&LControlEditDlg::OnRenameLook, renameId);
    const ZEKRESULT exported = GetNotificationHandler()->RegisterForNotification(
        &LControlEditDlg::OnAppEditsExported, ConstRCPtr<LNotificationDistributor>(GetNotificationCenter().Get()),
        kAppEditsExportedId);
    if (FAILED(exported)) {
        ThrowFailedResult(
            ExceptionText("Failed Result", {FormatResultCode(exported)}, "ZEK::LControlEditDlg::Initialize"));
    }
    return result;
}

ZEKRESULT LControlEditDlg::ProcessRootWindowAquired()
{
    // The menu commands arrive with the root window as sender, so they can be registered only once
    // the dialog has its window, not in Initialize.
    if (const ConstRCPtr<LRootWindow> window = GetRootWindow(); window && GetNotificationHandler()) {
        const ConstRCPtr<LNotificationDistributor> distributor(window.Get());
        GetNotificationHandler()->RegisterForNotification(&LControlEditDlg::OnGotoMenu, distributor, kGotoParentId);
        GetNotificationHandler()->RegisterForNotification(&LControlEditDlg::OnGotoMenu, distributor, kGotoChildId);
        GetNotificationHandler()->RegisterForNotification(&LControlEditDlg::OnExportMenu, distributor, kExportId);
    }
    return LHandledControl<LControlEditDlg, LDialog>::ProcessRootWindowAquired();
}

ZEKRESULT LControlEditDlg::UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>&, std::uint32_t,
                                          const WString& notificationId, MenuItemState& state)
{
    // Follows mChildNames, which RefreshChildren fills at each load and edit. The states of other
    // items are left as they come in.
    if (notificationId == WString(kGotoChildId)) {
        state.enabled = mChildNames.GetCount() > 0;
    }
    return S_OK;
}

// --- Load and update ---------------------------------------------------------------

void LControlEditDlg::ShowControlInfo(const WString& typeText)
{
    const RCPtr<LControl> label = SkinEditor::ChildAs<LControl>(this, u"controlInfoLabel");
    if (!label || !mWorkingDescriptor) {
        return;
    }
    // The format comes from the label's own string table and takes the control's name and a text
    // such as "App.Button  {ZEK::LButton}", or the class with the notice that no control runs.
    const WString format = label->GetStringTableText(u"LABEL");
    const WString classText = mWorkingDescriptor->GetClassName() + WString(u"  {") + typeText + WString(u"}");
    label->SetText(FormatEditorText(format, {mWorkingDescriptor->GetName(), classText}));
}

ZEKRESULT LControlEditDlg::SetRuntimeControl(const ConstRCPtr<LControl>& control)
{
    // A null control changes nothing, and the editor keeps the control it had.
    if (!control) {
        return E_FAIL;
    }
    mRuntimeControl = control;
    const RCPtr<LControl> label = SkinEditor::ChildAs<LControl>(this, u"controlInfoLabel");
    const ConstRCPtr<LControlDescriptor>& descriptor = control->GetDescriptor();
    // Uses the control's descriptor and not the working copy, because OpenControlEditorForControl
    // calls this before anything is loaded. The load shows the text again through ShowControlInfo.
    if (label && descriptor) {
        const WString classText =
            descriptor->GetClassName() + WString(u"  {") + RuntimeTypeName(*control) + WString(u"}");
        label->SetText(FormatEditorText(label->GetStringTableText(u"LABEL"), {descriptor->GetName(), classText}));
    }
    return S_OK;
}

void LControlEditDlg::RefreshChildren()
{
    // Has to run before LoadLayout, which offers these names in the size limit panels. A null
    // child adds an empty name, so positions in this list match those in the sub-control list.
    mChildNames.Clear();
    const ConstRCPtr<LControlDescriptor::SubControlList>& children = mWorkingDescriptor->GetSubControls();
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        const RCPtr<LControlDescriptor>& child = *children->GetAt(i);
        mChildNames.Add(child ? child->GetName() : WString());
    }
    if (!mMainMenu) {
        return;
    }
    const RCPtr<LMenuDescriptor> menu = mMainMenu->GetMenuDescriptor(1);
    // The submenu is built in a copy of the menu, which then replaces the menu as a whole; when an
    // item is missing the main menu keeps what it had.
    const RCPtr<LMenuDescriptor> copy = menu ? menu->CreateMenuCopy() : nullptr;
    const RCPtr<LMenuItemDescriptor> item = copy ? copy->GetItem(1) : nullptr;
    if (!item) {
        return;
    }
    item->RemoveAllItems();
    BuildChildMenu(item, mWorkingDescriptor);
    // With children the item only opens their submenu, on a click too, as the
    // application editor's does; without, its id keeps it disabled.
    item->SetNotificationId(item->HasItems() ? WString() : WString(kGotoChildId));
    mMainMenu->SetMenuDescriptor(1, copy);
}

void LControlEditDlg::LoadLayout(bool topLevel, const WStringArray& siblings)
{
    const ConstRCPtr<LLayoutDescriptor>& layout = mWorkingDescriptor->GetLayout();
    if (!layout) {
        return;
    }
    auto setOn = [](const RCPtr<LButton>& button, bool on) {
        if (button) {
            button->SetOn(on);
        }
    };
    setOn(mClipButton, layout->clip);
    setOn(mVisibleButton, layout->visible);
    setOn(mEnabledButton, layout->enabled);
    setOn(mScaledButton, layout->scaled);
    if (topLevel && (layout->xDocked || layout->yDocked)) {
        // A window is never docked.
        const ConstRCPtr<LLayoutDescriptor> undocked = layout->Clone();
        ConstCastRawPointer(undocked)->xDocked = false;
        ConstCastRawPointer(undocked)->yDocked = false;
        ConstCastRawPointer(mWorkingDescriptor)->SetLayoutDescriptor(undocked);
    }
    // Read again, because the block above may have put another layout into the descriptor.
    const LLayoutDescriptor& shown = *mWorkingDescriptor->GetLayout();
    if (mXPosition) {
        mXPosition->SetPosition(ToPanel(shown.xPosition, shown.xDocked), siblings, topLevel);
    }
    if (mXSize) {
        mXSize->SetSize(ToPanel(shown.xSize), siblings, topLevel);
    }
    if (mXMinSize) {
        // Size limits refer to the control's own children and so get mChildNames; position and
        // size refer to controls beside it and get the siblings.
        mXMinSize->SetSizeLimit(ToPanel(shown.xMinSize), mChildNames);
    }
    SetChildText(mXMaxSize, u"labelSizeToControl", WString(u"X Max Size To Control"));
    if (mXMaxSize) {
        mXMaxSize->SetSizeLimit(ToPanel(shown.xMaxSize), mChildNames);
    }
    if (mYPosition) {
        SetChildText(mYPosition, u"labelPositionToControl", mYPosition->GetStringTableText(u"LABEL_Y_POSITION"));
        mYPosition->SetPosition(ToPanel(shown.yPosition, shown.yDocked), siblings, topLevel);
    }
    if (mYSize) {
        SetChildText(mYSize, u"labelSizeToControl", mYSize->GetStringTableText(u"LABEL_Y_SIZE_TO_CONTROL"));
        mYSize->SetSize(ToPanel(shown.ySize), siblings, topLevel);
    }
    SetChildText(mYMinSize, u"labelSizeToControl", WString(u"Y Min Size To Control"));
    if (mYMinSize) {
        mYMinSize->SetSizeLimit(ToPanel(shown.yMinSize), mChildNames);
    }
    SetChildText(mYMaxSize, u"labelSizeToControl", WString(u"Y Max Size To Control"));
    if (mYMaxSize) {
        mYMaxSize->SetSizeLimit(ToPanel(shown.yMaxSize), mChildNames);
    }
}

ZEKRESULT LControlEditDlg::SetControlDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    if (!descriptor) {
        return E_FAIL;
    }
    mLoading = true;
    ConstRCPtr<LControlDescriptor> model;
    if (!mAppSkin) {
        model = LControlDescriptor::FindCurrent(descriptor);
    } else if (InRunningDescription(mAppSkin.Get())) {
        // The editor's own skin is searched: another of the same name holds
        // a control of the same identifier.
        const LControlDescriptor* loaded =
            descriptor.Get() == mWorkingDescriptor.Get() ? mModel.Get() : descriptor.Get();
        // In a reload the descriptor passed is the working copy, which is in no tree, so the
        // search starts from the model of the last load. Otherwise it starts from the descriptor
        // itself. The identifier is the fallback in both cases.
        model = FindInAppSkin(*mAppSkin, loaded, descriptor->GetIdentifier().Get());
    }
    if (!model) {
        return E_FAIL;
    }
    mModel = model;
    // Keep the present copy alive while the new one is made from the model.
    const ConstRCPtr<LControlDescriptor> previous = mWorkingDescriptor;
    // The copy is made from the model, not from the descriptor passed in. In a reload, therefore,
    // only edits that PropagateEdits has brought into the model survive.
    mWorkingDescriptor = MakeWorkingCopy(model);
    const bool topLevel = mWorkingDescriptor->GetOwnerClassName().IsEmpty();
    ShowControlInfo(mRuntimeControl ? RuntimeTypeName(*mRuntimeControl) : WString(kNoRuntimeControl));

    WStringArray siblings;
    if (!topLevel) {
        if (const ConstRCPtr<LControlDescriptor> parent = mWorkingDescriptor->FindParentDescriptor()) {
            const ConstRCPtr<LControlDescriptor::SubControlList>& list = parent->GetSubControls();
            for (std::uint32_t i = 0; list && i < list->GetCount(); ++i) {
                const RCPtr<LControlDescriptor>& sibling = *list->GetAt(i);
                // The control's own name is left out, so it is not offered as a reference for its
                // own position or size.
                if (sibling && sibling->GetName() != mWorkingDescriptor->GetName()) {
                    siblings.Add(sibling->GetName());
                }
            }
        }
    }
    // The order is fixed: the child names must be there before LoadLayout hands them to the limit
    // panels, and LoadLayout may still replace the working layout.
    RefreshChildren();
    LoadLayout(topLevel, siblings);

    if (mFontPanel) {
        ConstRCPtr<LFontDescriptor> parentFont;
        ConstRCPtr<LFontDescriptor> appFont;
        GetInheritedFonts(parentFont, appFont);
        // A top-level control has no parent to inherit from, so the panel shows inheritance as off
        // whatever the descriptor says.
        mFontPanel->SetFontDescriptor(mWorkingDescriptor->GetFont(), appFont, parentFont,
                                      !topLevel && mWorkingDescriptor->GetFontInherits());
    }
    if (mClassNameBox) {
        mClassNameBox->SetText(mWorkingDescriptor->GetClassName());
    }
    // The panels need a table to edit, so a missing one is shown as an empty one. OnEditRequest
    // turns it back into null if it is still empty. The same holds for the string table below.
    mEditedCreateParams = mWorkingDescriptor->GetCreateParams()
                              ? mWorkingDescriptor->GetCreateParams()
                              : LCreateParamTable::Create(LCreateParamTable::ParamMap());
    if (mCreateParamsPanel) {
        mCreateParamsPanel->SetCreateParams(mEditedCreateParams);
    }
    mEditedStringTable = mWorkingDescriptor->GetStringTable() ? mWorkingDescriptor->GetStringTable()
                                                              : LStringTable::Create(LStringTable::EntryMap());
    if (mStringsPanel) {
        mStringsPanel->SetStringTable(mEditedStringTable);
    }
    if (mChildViewPanel) {
        mChildViewPanel->SetControlDescriptor(mWorkingDescriptor);
    }
    FillLookListTab();
    mLoading = false;
    return S_OK;
}

void LControlEditDlg::TakeBaseline()
{
    if (!mWorkingDescriptor) {
        return;
    }
    const ConstRCPtr<LControlDescriptor> baseline = mWorkingDescriptor->Duplicate(WString());
    LControlDescriptor* out = ConstCastRawPointer(baseline);
    // The tables are copied because the panels change the working ones in place, and such changes
    // must not reach the baseline. Layout and font need no such step: an edit puts new objects
    // into the working descriptor instead of writing into the present ones.
    out->SetStringTable(CopyStringTable(mWorkingDescriptor->GetStringTable()));
    out->SetCreateParams(CopyCreateParams(mWorkingDescriptor->GetCreateParams()));
    out->SetFontInherits(mWorkingDescriptor->GetFontInherits());
    mBaselineDescriptor = baseline;
    // Taken as plain values, so a later change of a child's order still shows as a difference
    // where the working descriptor and the baseline hold the same child object.
    mBaselineChildOrders = ChildOrders(mWorkingDescriptor);
    UpdateTitle(0);
}

std::vector<LControlEditDlg::ChildOrder> LControlEditDlg::ChildOrders(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    std::vector<ChildOrder> orders;
    const ConstRCPtr<LSkinDescriptor> skin = descriptor ? descriptor->GetSkin() : nullptr;
    const ConstRCPtr<LSkinDescriptor::SubControlList> children = skin ? skin->GetSubControls() : nullptr;
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        const RCPtr<LControlDescriptor>& child = *children->GetAt(i);
        if (!child) {
            continue;
        }
        const ConstRCPtr<LLayoutDescriptor>& layout = child->GetLayout();
        // A child without a layout counts with zeros. The records stand in list order and are
        // compared one by one, so moving a child within the list is a difference too.
        orders.push_back({child->GetName(), layout ? layout->layoutOrder : 0, layout ? layout->tabStop : 0,
                          layout ? layout->zOrder : 0});
    }
    return orders;
}

bool LControlEditDlg::HasEditsSinceBaseline() const
{
    // A missing baseline counts as edited and ends the test before the comparison uses it. The
    // working descriptor must be there; UpdateTitle and CloseAllControlEditors test it first.
    return !mBaselineDescriptor || !mWorkingDescriptor->IsEqual(mBaselineDescriptor) ||
           ChildOrders(mWorkingDescriptor) != mBaselineChildOrders;
}

ZEKRESULT LControlEditDlg::UpdateTitle(std::uint32_t count)
{
    if (!mWorkingDescriptor) {
        return E_FAIL;
    }
    const ConstRCPtr<LControlIdentifier>& identifier = mWorkingDescriptor->GetIdentifier();
    WString title;
    if (mWorkingDescriptor->GetOwnerClassName().IsEmpty()) {
        // A top-level control "main" of class "App.Main" gives "ROOT : App.Main : main"; a child
        // has the text of its owner's skin identifier in place of "ROOT".
        title = WString(u"ROOT");
    } else if (identifier && identifier->GetSkinIdentifier()) {
        title = identifier->GetSkinIdentifier()->GetText();
    }
    title += WString(u" : ") + mWorkingDescriptor->GetClassName() + WString(u" : ") + mWorkingDescriptor->GetName();
    mTitleCount = count;
    // The baseline decides about the mark, not the count: an edit taken back by hand loses it.
    // With a count of 3 the title begins with "(*3) ".
    if (HasEditsSinceBaseline()) {
        title = FormatEditorText(WString(u"(*%u) "), {count}) + title;
    }
    SetText(title);
    const ConstRCPtr<LRootWindow> window = GetRootWindow();
    // The dialog's own text is already set here, so without a window only the window's title is
    // missing.
    if (!window || !window->GetWindowServices()) {
        return E_FAIL;
    }
    return ConstCastRawPointer(window->GetWindowServices())->SetTitle(title);
}

ZEKRESULT LControlEditDlg::OnValueChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                          const ConstRCPtr<LNotification>&)
{
    // While a load fills the fields, their change notices must not be taken for edits: each would
    // read back pages that are only half filled.
    if (mLoading || !mWorkingDescriptor) {
        return 0;
    }
    if (IsFromControl(distributorRCPtr, mLookNameBox.Get())) {
        const ConstRCPtr<LLookDescriptor> look =
            LLookDescriptor::CreateFromBase(LLookDescriptorBase::FindByName(mLookNameBox->GetText(), true));
        // A name without a look falls back to the first row. If the box is on row 0 already the
        // code goes on, so a notice raised by this selection cannot repeat the step without end.
        if (!look && mLookNameBox->GetSelectedIndex() != 0) {
            mLookNameBox->SetSelectedIndex(0);
            return 1;
        }
        {
            WaitCursor wait(WString(u"Loading Look..."));
            ConstRCPtr<LFontDescriptor> font;
            GetEffectiveFont(font);
            // Both panels get the look before the request below, because OnEditRequest builds the
            // slot's look from what the panels hold and not from the name box.
            if (mOriginalLook) {
                mOriginalLook->SetLook(look, false, font);
            }
            if (mOverrideLook) {
                mOverrideLook->SetLook(look, true, font);
            }
        }
        RequestUpdate(false);
        return 0;
    }
    // Only a change from the children panel asks for a reload; the other edits leave the pages
    // standing and update just the child menu and the title.
    RequestUpdate(IsFromControl(distributorRCPtr, mChildViewPanel.Get()));
    return 0;
}

ZEKRESULT LControlEditDlg::RequestUpdate(bool reload)
{
    const ConstRCPtr<LNotification> request =
        LNotification::Create(reload ? kReloadRequestId : kUpdateRequestId, ConstRCPtr<LRefCountedObject>(this));
    // Called directly and not posted, so the edit is done when this returns. The dialog sent as
    // data is what lets the handler recognize its own request.
    return OnEditRequest(nullptr, request);
}

void LControlEditDlg::ReadLayout()
{
    const ConstRCPtr<LLayoutDescriptor>& present = mWorkingDescriptor->GetLayout();
    // Starting from a clone keeps the fields no page shows here, such as layoutOrder, tabStop and
    // zOrder, and leaves the earlier layout object, which the baseline may hold, unchanged.
    const ConstRCPtr<LLayoutDescriptor> layout = present ? present->Clone() : LLayoutDescriptor::Create();
    LLayoutDescriptor& out = *ConstCastRawPointer(layout);
    LSizeOrPositionPanel::PositionRecord position;
    // Only S_OK takes the record. A panel that answers otherwise leaves that part of the layout as
    // it was.
    if (mXPosition && mXPosition->GetPosition(position) == S_OK) {
        FromPanel(position, out.xPosition, out.xDocked);
    }
    if (mYPosition && mYPosition->GetPosition(position) == S_OK) {
        FromPanel(position, out.yPosition, out.yDocked);
    }
    LSizeOrPositionPanel::SizeRecord size;
    if (mXSize && mXSize->GetSize(size) == S_OK) {
        FromPanel(size, out.xSize);
    }
    if (mYSize && mYSize->GetSize(size) == S_OK) {
        FromPanel(size, out.ySize);
    }
    LSizeOrPositionPanel::SizeLimitRecord limit;
    // Each entry pairs a panel with a reference into the new layout, so the loop writes straight
    // into its fields. The flags below work the same way; a missing button keeps its flag.
    const struct {
        LSizeOrPositionPanel* panel;
        LayoutAxisLimit& record;
    } limits[] = {{mXMinSize.Get(), out.xMinSize},
                  {mXMaxSize.Get(), out.xMaxSize},
                  {mYMinSize.Get(), out.yMinSize},
                  {mYMaxSize.Get(), out.yMaxSize}};
    for (const auto& entry : limits) {
        if (entry.panel && entry.panel->GetSizeLimit(limit) == S_OK) {
            FromPanel(limit, entry.record);
        }
    }
    const struct {
        LButton* button;
        bool& flag;
    } flags[] = {{mClipButton.Get(), out.clip},
                 {mVisibleButton.Get(), out.visible},
                 {mEnabledButton.Get(), out.enabled},
                 {mScaledButton.Get(), out.scaled}};
    for (const auto& entry : flags) {
        if (entry.button) {
            entry.flag = entry.button->IsOn();
        }
    }
    // Stored only when the whole layout is read, so the working descriptor goes from the old
    // layout to the new one in a single step.
    ConstCastRawPointer(mWorkingDescriptor)->SetLayoutDescriptor(layout);
}

ZEKRESULT LControlEditDlg::OnEditRequest(const ConstRCPtr<LNotificationDistributor>&,
                                         const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!notificationRCPtr) {
        return 0;
    }
    const WString id = NotificationIdText(notificationRCPtr);
    const bool fromThis = dynamic_cast<const LControlEditDlg*>(notificationRCPtr->GetData().Get()) == this;
    if (!fromThis) {
        // Another editor's edit may have changed this control, through a shared skin for instance,
        // so the copy is made again from the model. The two request ids of another editor are
        // ignored.
        if (id == WString(kDescriptorUpdatedId) && mWorkingDescriptor && !mControlRemoved) {
            if (FAILED(SetControlDescriptor(mWorkingDescriptor)) && !IsControlInDescription()) {
                // The other's edit took this control out of the description.
                CloseForRemovedControl();
            } else {
                FollowModel();
            }
        }
        return 0;
    }
    // The editor's own notice comes back to it here and is dropped: its copy already has the edit,
    // and a reload would only fill the pages again.
    if (id == WString(kDescriptorUpdatedId) || !mWorkingDescriptor || mControlRemoved) {
        return 0;
    }
    // A control or skin renamed since the editor loaded keeps taking edits.
    FollowModel();
    if (!IsControlInDescription()) {
        // Nothing the export writes would take the edit: it is refused.
        if (LFrameworkApp* app = LFrameworkApp::GetApplication()) {
            app->MessageBox(FormatEditorText(WString(u"%s is no longer in the application's description (it was "
                                                     u"removed or renamed): the edit cannot be kept, and this "
                                                     u"editor closes."),
                                             {mWorkingDescriptor->GetName()}),
                            WString(u"Edit Control"), 0);
        }
        CloseForRemovedControl();
        return 0;
    }
    LControlDescriptor* working = ConstCastRawPointer(mWorkingDescriptor);
    // From here the pages are read into the working descriptor one after the other: layout, font,
    // the selected look, then the tables. Nothing outside the copy changes until it has been read
    // in full.
    ReadLayout();
    if (mFontPanel) {
        ConstRCPtr<LFontDescriptor> font;
        bool inherits = false;
        mFontPanel->GetFontDescriptor(font, inherits);
        working->SetFont(font ? font->Clone() : LFontDescriptor::Create());
        working->SetFontInherits(inherits);
    }
    // Without a selected slot, or with one beyond the list, the looks stay as they are. The panels
    // then do not belong to a slot, and writing them would put their contents in the wrong place.
    const std::int32_t slot = mSelectedLookBox ? mSelectedLookBox->GetSelectedIndex() : -1;
    const ConstRCPtr<LSkinDescriptor::LookListType> looks = WorkingLookList();
    if (slot >= 0 && looks && static_cast<std::uint32_t>(slot) < looks->GetCount() && mOriginalLook) {
        ConstRCPtr<LLookDescriptor> look;
        mOriginalLook->BuildLookDescriptor(look);
        // The overrides are laid on after the base look is built; the finished look then replaces
        // the slot in the working copy's own list.
        if (look && mOverrideLook) {
            mOverrideLook->ApplyOverrides(ConstCastRCPtr(look));
        }
        *ConstCastRawPointer(looks)->GetAt(static_cast<std::uint32_t>(slot)) = ConstCastRCPtr(look);
        // The look built may have a base of another name than the box shows, so the name is shown
        // again. The flag keeps that from coming back as a new edit.
        if (look && look->GetBase()) {
            const SkinEditor::ScopedFlag loading(mLoading);
            ShowLookName(look->GetBase()->GetName());
        }
    }
    // A table without entries is stored as null, the form of a control that has none. An emptied
    // table thus compares equal to a baseline that never had one.
    working->SetStringTable(mEditedStringTable && !mEditedStringTable->GetEntries().empty() ? mEditedStringTable
                                                                                            : nullptr);
    working->SetCreateParams(mEditedCreateParams && !mEditedCreateParams->GetParams().empty() ? mEditedCreateParams
                                                                                              : nullptr);

    std::uint32_t count = 0;
    WString failure;
    {
        WaitCursor wait(WString(u"Loading Skin..."));
        // The model takes the edit unless the running control could not.
        bool applied = true;
        // The running control takes the edit first. If it refuses, with a negative result, the
        // description is left alone and the title gets a count of 0. A control that no longer runs
        // this description is forgotten, and the edit goes into the description all the same.
        if (mRuntimeControl && RunsEdited(*mRuntimeControl)) {
            applied = ApplyAgain(*ConstCastRawPointer(mRuntimeControl), mWorkingDescriptor, failure) >= 0;
        } else if (mRuntimeControl) {
            mRuntimeControl = nullptr;
            ShowControlInfo(WString(kNoRuntimeControl));
        }
        if (applied) {
            count = PropagateEdits();
            // What the export will write shows everywhere at once.
            ShowPropagatedEdits(failure);
        }
    }
    // Shown after the block has ended, so the wait cursor is gone before the message waits for an
    // answer.
    if (!failure.IsEmpty()) {
        if (LFrameworkApp* app = LFrameworkApp::GetApplication()) {
            app->MessageBox(FormatEditorText(WString(u"The running window could not build a control: %s"), {failure}),
                            WString(u"Edit Control"), 0);
        }
    }
    RefreshChildren();
    UpdateTitle(count);
    // Has to follow PropagateEdits: the reload copies the model, which would lack the edit before
    // that.
    if (id == WString(kReloadRequestId)) {
        SetControlDescriptor(mWorkingDescriptor);
    }
    // At once, not only when the posted notice arrives: an application
    // editor closing now asks about this edit.
    LAppEditDlg::MarkOpenEditorChanged();
    // The others learn of the edit only now, when the model has it, and load it from there.
    LNotificationCenterManager::GetDefaultNotificationCenter()->PostNotification(kDescriptorUpdatedId,
                                                                                 ConstRCPtr<LRefCountedObject>(this));
    return 0;
}

std::uint32_t LControlEditDlg::PropagateEdits()
{
    if (!mWorkingDescriptor) {
        return 0;
    }
    // The working copy is the source of the edit, and the baseline has to keep the state before
    // it. Both have the identifiers searched for, so both are kept out by hand.
    LControlDescriptor::ControlDescriptorArray excluded;
    excluded.InsertAt(0, ConstCastRCPtr(mWorkingDescriptor));
    if (mBaselineDescriptor) {
        excluded.InsertAt(1, ConstCastRCPtr(mBaselineDescriptor));
    }
    ExcludeOtherSide(mWorkingDescriptor, excluded);
    // Another skin of the same name has top-level controls of the same
    // identifiers: they are that skin's own.
    const LApplicationDescriptor::AppSkinList* appSkins = RunningAppSkins();
    for (std::uint32_t i = 0; mAppSkin && appSkins && i < appSkins->GetCount(); ++i) {
        const RCPtr<LAppSkin>& other = *appSkins->GetAt(i);
        const LAppSkin::ControlList* controls =
            other && other.Get() != mAppSkin.Get() ? &other->GetControls() : nullptr;
        for (std::uint32_t k = 0; controls && k < controls->GetCount(); ++k) {
            const RCPtr<LControlDescriptor>& control = *controls->GetAt(k);
            // Only the top-level controls of the other skins are compared here. A skin found with
            // the same name is told from this editor's by its object, so mAppSkin itself is never
            // on the list.
            if (control && control->GetIdentifier().Get() == mWorkingDescriptor->GetIdentifier().Get()) {
                excluded.InsertAt(excluded.GetCount(), control);
            }
        }
    }
    const ConstRCPtr<LSkinDescriptor>& skin = mWorkingDescriptor->GetSkin();
    // The skin goes to its wearers first, which may be controls of other names; the instances of
    // this control follow. The number given back comes from the instances alone and becomes the
    // count in the title.
    if (skin) {
        LSkinDescriptor::ApplyToUsers(skin->GetIdentifier(), skin, excluded);
    }
    return LControlDescriptor::ApplyToInstances(mWorkingDescriptor->GetIdentifier(), mWorkingDescriptor, excluded);
}

void LControlEditDlg::ShowPropagatedEdits(WString& failure)
{
    LFrameworkApp* app = RunningApp();
    const ConstRCPtr<LSkinDescriptor>& skin = mWorkingDescriptor->GetSkin();
    if (!app) {
        return;
    }
    // The users are gathered in full before one is applied, because applying rebuilds the very
    // child lists that CollectUsers walks. The editor's own control is skipped: OnEditRequest has
    // applied the edit to it already.
    std::vector<RCPtr<LControl>> users;
    for (std::uint32_t i = 0; i < app->GetRootWindowCount(); ++i) {
        const ConstRCPtr<LRootWindow> window = app->GetRootWindowAt(i);
        if (window && ShowsDescription(*window)) {
            CollectUsers(window->GetRootControl(), skin ? skin->GetIdentifier().Get() : nullptr,
                         mWorkingDescriptor->GetIdentifier().Get(), mRuntimeControl.Get(), users);
        }
    }
    for (const RCPtr<LControl>& user : users) {
        // Held: applying it again replaces the control's own reference.
        const ConstRCPtr<LControlDescriptor> descriptor = user->GetDescriptor();
        ApplyAgain(*user, descriptor, failure);
    }
}

ZEKRESULT LControlEditDlg::OnAppEditsExported(const ConstRCPtr<LNotificationDistributor>&,
                                              const ConstRCPtr<LNotification>&)
{
    // An edit of a control the export no longer holds was not written: its
    // mark stays.
    if (IsControlInDescription()) {
        TakeBaseline();
    }
    return 1;
}

// --- Fonts -------------------------------------------------------------------

ConstRCPtr<LFontDescriptor> LControlEditDlg::FontDescriptorFromControl(const ConstRCPtr<LControl>& control)
{
    // Family, size and style are those the control really runs with, so no inheritance has to be
    // worked out. A control without a font gives a descriptor as Create made it.
    ConstRCPtr<LFontDescriptor> font = LFontDescriptor::Create();
    if (control && control->GetFont()) {
        LFontDescriptor* out = ConstCastRawPointer(font);
        out->family = control->GetFont()->GetFamily();
        out->size = control->GetFont()->GetSize();
        out->style = control->GetFont()->GetStyle();
    }
    return font;
}

void LControlEditDlg::GetInheritedFonts(ConstRCPtr<LFontDescriptor>& parentFont,
                                        ConstRCPtr<LFontDescriptor>& appFont) const
{
    // A running control has the inherited fonts at hand in its parent; without one they are worked
    // out from the description along the ancestor path. A running control without a parent
    // inherits the application's default font.
    if (!mRuntimeControl) {
        GetInheritedFontsFromPath(mAncestorPath, parentFont, appFont);
        return;
    }
    appFont = ApplicationDefaultFont();
    parentFont = mRuntimeControl->GetParent() ? FontDescriptorFromControl(mRuntimeControl->GetParent()) : appFont;
}

void LControlEditDlg::GetInheritedFontsFromPath(const WStringArray& path, ConstRCPtr<LFontDescriptor>& parentFont,
                                                ConstRCPtr<LFontDescriptor>& appFont)
{
    const ConstRCPtr<LAppSkin> appSkin = path.GetCount() > 0 ? FindPathAppSkin(*path.ItemAt(0)) : nullptr;
    // An empty path or a skin name that is not found leaves both results as the caller passed
    // them, which is null in the calls here. FontOver accepts a null base, so GetEffectiveFont
    // still gets a font.
    if (!appSkin) {
        return;
    }
    // Builds up from the outside in: the application's default, the skin's font, then each
    // ancestor in path order. With a default size of 10, a skin factor of 1.5 and a panel factor
    // of 2, appFont has 15 and parentFont 30.
    ConstRCPtr<LFontDescriptor> running = FontOver(appSkin->GetFont(), ApplicationDefaultFont());
    appFont = running->Clone();
    LApplicationDescriptor::ControlList controls;
    LApplicationDescriptor::FindControlDescriptorByPath(path, controls);
    for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
        const RCPtr<LControlDescriptor>& control = *controls.GetAt(i);
        if (control) {
            running = FontOver(control->GetFont(), running);
        }
    }
    parentFont = running;
}

void LControlEditDlg::GetEffectiveFont(ConstRCPtr<LFontDescriptor>& font) const
{
    if (mRuntimeControl) {
        font = FontDescriptorFromControl(mRuntimeControl);
        return;
    }
    ConstRCPtr<LFontDescriptor> parentFont;
    ConstRCPtr<LFontDescriptor> appFont;
    GetInheritedFontsFromPath(mAncestorPath, parentFont, appFont);
    // The control's own font goes over the parent's last, so a relative size refers to the
    // parent's final size.
    font = FontOver(mWorkingDescriptor ? mWorkingDescriptor->GetFont() : nullptr, parentFont);
}

// --- Skin and looks ---------------------------------------------------------------

ConstRCPtr<LSkinDescriptor::LookListType> LControlEditDlg::WorkingLookList() const
{
    return mWorkingDescriptor && mWorkingDescriptor->GetSkin() ? mWorkingDescriptor->GetSkin()->GetLookList() : nullptr;
}

WStringArray LControlEditDlg::LookSlotTexts(std::uint32_t count) const
{
    WStringArray texts;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A running control names its looks itself. Without one the slots are numbered with two
        // digits, so slot 3 reads "Look Index 03:".
        texts.Add(mRuntimeControl ? mRuntimeControl->GetLookName(i)
                                  : FormatEditorText(WString(u"Look Index %02u:"), {i}));
    }
    return texts;
}

void LControlEditDlg::ShowLookCount(std::uint32_t slots)
{
    if (mLookCountLabel) {
        mLookCountLabel->SetText(FormatEditorText(mLookCountLabel->GetStringTableText(u"LABEL"), {slots}));
    }
}

void LControlEditDlg::ShowLookName(const WString& name)
{
    if (!mLookNameBox) {
        return;
    }
    const RCPtr<LListBox> list = mLookNameBox->GetListBox();
    const std::int32_t row = list ? list->FindItem(name, true) : -1;
    // A name that is in the list is selected there. Another one, a base look the list leaves out
    // for instance, is shown as text with no row selected, so the box does not claim a wrong look.
    if (row >= 0) {
        mLookNameBox->SetSelectedIndex(row);
    } else {
        mLookNameBox->SetSelectedIndex(-1);
        mLookNameBox->SetTextIfChanged(name);
    }
}

ZEKRESULT LControlEditDlg::FillLookListTab()
{
    // The old value is put back at the end instead of false, because SetControlDescriptor calls
    // this in the middle of its own load, while OnSkinChosen and OnRenameSkin call it outside one.
    const bool wasLoading = mLoading;
    mLoading = true;
    const ConstRCPtr<LSkinDescriptor>& skin = mWorkingDescriptor ? mWorkingDescriptor->GetSkin() : nullptr;
    if (mSkinBox && mWorkingDescriptor) {
        WStringArray names;
        SkinUtils::GetSkinNames(mWorkingDescriptor->GetClassName(), names);
        mSkinBox->SetItemsFromStrings(names);
        mSkinBox->SetTextIfChanged(skin ? skin->GetSkinName() : WString());
    }
    if (mExternalFileButton) {
        mExternalFileButton->SetOn(skin && skin->IsStoredExternally());
    }
    if (mSuffixBox) {
        WStringArray suffixes;
        LFrameworkApp* app = RunningApp();
        const ConstRCPtr<LApplicationDescriptor> description = app ? app->GetApplicationDescriptor() : nullptr;
        if (description) {
            // The suffixes are those of the skin the application runs now, which need not be the
            // skin of the edited control.
            const std::int32_t index = app->GetCurrentSkinIndex();
            const auto& skins = description->GetAppSkins();
            if (index >= 0 && static_cast<std::uint32_t>(index) < skins.GetCount() && *skins.GetAt(index)) {
                suffixes = (*skins.GetAt(index))->GetName().suffixes;
            }
        }
        if (suffixes.GetCount() > 0) {
            mSuffixBox->SetEnabled(true);
            mSuffixBox->SetTextIfChanged(mSuffixBox->GetStringTableText(u"LABEL"));
            mSuffixBox->SetItemCount(0);
            for (std::uint32_t i = 0; i < suffixes.GetCount(); ++i) {
                mSuffixBox->InsertItem(static_cast<std::int32_t>(i), LStringableString::Create(*suffixes.ItemAt(i)));
            }
        } else {
            mSuffixBox->SetTextIfChanged(WString(u"No Active Suffixes"));
            mSuffixBox->SetEnabled(false);
        }
    }
    const ConstRCPtr<LSkinDescriptor::LookListType> looks = WorkingLookList();
    const std::uint32_t slots = looks ? looks->GetCount() : 0;
    ShowLookCount(slots);
    // Read before the items are replaced, since the selection belongs to the old list.
    const std::int32_t selected = mSelectedLookBox ? mSelectedLookBox->GetSelectedIndex() : -1;
    if (mSelectedLookBox) {
        mSelectedLookBox->SetItemsFromStrings(LookSlotTexts(slots));
    }
    if (mLookNameBox) {
        WStringArray names;
        LLookDescriptorBase::GetAllNames(names, false);
        mLookNameBox->SetItemsFromStrings(names);
    }
    if (mSelectedLookBox) {
        // The slot is kept while the new list still has it, else the first is taken: slot 4 with 3
        // slots left becomes 0.
        const std::int32_t row = selected >= 0 && static_cast<std::uint32_t>(selected) < slots ? selected : 0;
        // Going through -1 makes the second call a change of selection even when the row is the
        // same. The resulting notice reaches LoadSelectedLook, which fills the look panels for the
        // list now in use.
        mSelectedLookBox->SetSelectedIndex(-1);
        mSelectedLookBox->SetSelectedIndex(row);
    }
    mLoading = wasLoading;
    return S_OK;
}

void LControlEditDlg::LoadSelectedLook()
{
    const std::int32_t slot = mSelectedLookBox ? mSelectedLookBox->GetSelectedIndex() : -1;
    if (slot < 0) {
        return;
    }
    ConstRCPtr<LFontDescriptor> font;
    GetEffectiveFont(font);
    const ConstRCPtr<LSkinDescriptor::LookListType> looks = WorkingLookList();
    const ConstRCPtr<LLookDescriptor> look = looks && static_cast<std::uint32_t>(slot) < looks->GetCount()
                                                 ? ConstRCPtr<LLookDescriptor>(*looks->GetAt(slot))
                                                 : nullptr;
    if (!look) {
        // An empty slot is passed by selecting the one before it, whose notice leads back here.
        // With slot 2 empty and slot 1 filled, slot 1 is shown; if none is filled the selection
        // ends at -1, where the test above stops.
        mSelectedLookBox->SetSelectedIndex(slot - 1);
        return;
    }
    if (mOriginalLook) {
        mOriginalLook->SetLook(look, false, font);
    }
    if (mOverrideLook) {
        mOverrideLook->SetLook(look, true, font);
    }
    const bool wasLoading = mLoading;
    // Showing the name changes the look name box, which would otherwise count as choosing a look
    // and send an edit.
    mLoading = true;
    ShowLookName(look->GetBase() ? look->GetBase()->GetName() : WString());
    mLoading = wasLoading;
}

void LControlEditDlg::OnSkinChosen()
{
    const ConstRCPtr<LSkinDescriptor>& skin = mWorkingDescriptor->GetSkin();
    const WString chosen = mSkinBox->GetText();
    // Filling the page also sets this text, and validating a field need not mean a change. The
    // same name is therefore no choice and sends no update.
    if (!skin || chosen == skin->GetSkinName()) {
        return;
    }
    const ConstRCPtr<LSkinDescriptor> found = SkinUtils::CopySkinDescriptor(mWorkingDescriptor->GetClassName(), chosen);
    if (found) {
        // Deselected before the lists are exchanged, so FillLookListTab begins at the first slot
        // of the new skin and does not carry over a slot number of the old one.
        if (mSelectedLookBox) {
            mSelectedLookBox->SetSelectedIndex(-1);
        }
        // The found skin keeps the overrides of the slots both lists have.
        const ConstRCPtr<LSkinDescriptor::LookListType>& mine = skin->GetLookList();
        const ConstRCPtr<LSkinDescriptor::LookListType>& theirs = found->GetLookList();
        // Runs over the slots both skins have: with 5 old and 3 new looks the overrides of slots 0
        // to 2 move over and the rest stay behind. A null look on either side is passed over.
        for (std::uint32_t i = 0; mine && theirs && i < mine->GetCount() && i < theirs->GetCount(); ++i) {
            const RCPtr<LLookDescriptor>& from = *mine->GetAt(i);
            const RCPtr<LLookDescriptor>& to = *theirs->GetAt(i);
            if (from && to) {
                to->SetParts(from->GetClientPart(), from->GetNonClientList(), from->GetText());
            }
        }
        ConstCastRawPointer(mWorkingDescriptor)->SetSkin(found);
        FillLookListTab();
    } else {
        // A name that no skin of the class has makes a copy of the present skin under that name,
        // and mCreatedSkins holds a reference to it.
        mCreatedSkins.InsertAt(mCreatedSkins.GetCount(), ConstCastRCPtr(skin->Duplicate(chosen, false)));
    }
    RequestUpdate(true);
}

void LControlEditDlg::OnEditLookList()
{
    LFrameworkApp* app = RunningApp();
    const ConstRCPtr<LSkinDescriptor>& skin = mWorkingDescriptor->GetSkin();
    if (!app || !skin) {
        return;
    }
    const RCPtr<LEditLookListDlg> dialog = SkinEditor::CreateEditorDialog<LEditLookListDlg>(u"dialogEditLookList");
    if (!dialog) {
        return;
    }
    const WString format = dialog->GetStringTableText(u"LABEL");
    if (!format.IsEmpty()) {
        dialog->SetText(FormatEditorText(format, {skin->GetSkinName(), mWorkingDescriptor->GetName()}));
    }
    {
        WaitCursor wait(WString(u"Loading LookList Edit Dialog..."));
        // The running control goes along with the list, and so does a null one when only the
        // description is edited.
        dialog->SetLookList(skin->GetLookList(), mRuntimeControl);
    }
    if (dialog->DoModal() != LDialog::kResultOK) {
        return;
    }
    ConstRCPtr<LSkinDescriptor::LookListType> edited;
    dialog->GetLookList(edited);
    // The same list object back means that nothing was edited, so no update is sent.
    if (!edited || edited == skin->GetLookList()) {
        return;
    }
    ConstCastRawPointer(skin)->SetLookList(edited);
    const std::uint32_t slots = edited->GetCount();
    // The count follows the new list too.
    ShowLookCount(slots);
    if (mSelectedLookBox) {
        const std::int32_t selected = mSelectedLookBox->GetSelectedIndex();
        // The slot is deselected while the list changes, so no notice loads a look under a number
        // that belongs to the other list.
        mSelectedLookBox->SetSelectedIndex(-1);
        mSelectedLookBox->SetItemsFromStrings(LookSlotTexts(slots));
        // A slot beyond the end moves to the last one: slot 4 with 3 slots becomes 2. An empty
        // list gives -1, which is no selection.
        const std::int32_t last = static_cast<std::int32_t>(slots) - 1;
        mSelectedLookBox->SetSelectedIndex(selected > last ? last : selected);
    }
    RequestUpdate(false);
}

void LControlEditDlg::OnRenameSkin()
{
    LFrameworkApp* app = RunningApp();
    const ConstRCPtr<LSkinDescriptor>& skin = mWorkingDescriptor->GetSkin();
    if (!app || !skin) {
        return;
    }
    const RCPtr<LRenameSkinDlg> dialog = SkinEditor::CreateEditorDialog<LRenameSkinDlg>(u"dialogRenameSkin");
    if (!dialog) {
        return;
    }
    WStringArray names;
    SkinUtils::GetSkinNames(mWorkingDescriptor->GetClassName(), names);
    dialog->SetupForRename(WString(u"Skin"), skin->GetSkinName(), names);
    dialog->ShowModeButtons(true);
    if (dialog->DoModal() != LDialog::kResultOK) {
        return;
    }
    WString newName;
    std::int32_t mode = 0;
    if (dialog->GetNewNameAndMode(newName, mode) < 0) {
        return;
    }
    if (mode == LRenameSkinDlg::kModeRenameAll) {
        // The working descriptor moves onto the renamed skin when the skin
        // box shows the new name below.
        LControlDescriptor::ControlDescriptorArray excluded;
        excluded.InsertAt(0, ConstCastRCPtr(mWorkingDescriptor));
        if (mBaselineDescriptor) {
            excluded.InsertAt(1, ConstCastRCPtr(mBaselineDescriptor));
        }
        ExcludeOtherSide(mWorkingDescriptor, excluded);
        LControlDescriptor::RenameSkin(skin->GetIdentifier(), newName, excluded);
    } else {
        // The copy is made while the skin still has the edits; only then may the mode below put
        // the old skin back.
        mCreatedSkins.InsertAt(mCreatedSkins.GetCount(), ConstCastRCPtr(skin->Duplicate(newName, false)));
        // Branch and revert: the new skin keeps the edits made since the baseline, while the
        // control's present skin goes back to the baseline state. The request passes that state on
        // to the skin's other users.
        if (mode == LRenameSkinDlg::kModeBranchAndRevert && mBaselineDescriptor) {
            ConstCastRawPointer(mWorkingDescriptor)->SetSkin(mBaselineDescriptor->GetSkin());
            FillLookListTab();
            RequestUpdate(true);
        }
        if (mSelectedLookBox) {
            mSelectedLookBox->SetSelectedIndex(-1);
        }
    }
    if (mSkinBox) {
        // The list is read again because it now has the new name. The working descriptor is not
        // moved here directly; the text set below is what reaches OnSkinChosen.
        SkinUtils::GetSkinNames(mWorkingDescriptor->GetClassName(), names);
        mSkinBox->SetItemsFromStrings(names);
        mSkinBox->SetTextIfChanged(newName);
    }
}

void LControlEditDlg::OnRenameClass()
{
    WStringArray classes;
    LControlDescriptor::GetAllClassNames(classes);
    const WString present = mClassNameBox ? mClassNameBox->GetText() : mWorkingDescriptor->GetClassName();
    WString newName;
    // The confirmation comes only after a new name was given; cancelling either question leaves
    // the class unchanged.
    if (!EditPanel::AskNewName(WString(u"Control Class"), present, classes, newName) ||
        !ConfirmClassRename(mWorkingDescriptor, present, newName)) {
        return;
    }
    LControlDescriptor::ControlDescriptorArray excluded;
    ExcludeOtherSide(mWorkingDescriptor, excluded);
    // The working copy is not among the excluded descriptors. The reload below then copies the
    // model again, so the editor continues with the new class name whatever the copy held.
    LControlDescriptor::RenameClass(present, newName, excluded);
    if (mClassNameBox) {
        mClassNameBox->SetText(newName);
    }
    SetControlDescriptor(mWorkingDescriptor);
    // A class name lives in the skin files and in the generated sources
    // alike: both are exported at once, as the export command does. Marked
    // changed first, so an export that fails leaves the change to be saved.
    LAppEditDlg::MarkOpenEditorChanged();
    LAppEditDlg::ExportFromOpenEditor();
}

ZEKRESULT LControlEditDlg::OnLookListTabNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                     const ConstRCPtr<LNotification>&)
{
    if (!mWorkingDescriptor) {
        return 0;
    }
    if (IsFromControl(distributorRCPtr, mSkinBox.Get())) {
        // Names set while a page is filled are no choice of the user. The slot box below has no
        // such test on purpose of the load itself: FillLookListTab selects a slot while mLoading
        // is set and relies on LoadSelectedLook running then.
        if (!mLoading) {
            OnSkinChosen();
        }
    } else if (IsFromControl(distributorRCPtr, mEditLookListButton.Get())) {
        OnEditLookList();
    } else if (IsFromControl(distributorRCPtr, mRenameSkinButton.Get())) {
        OnRenameSkin();
    } else if (IsFromControl(distributorRCPtr, mRenameClassButton.Get())) {
        OnRenameClass();
    } else if (IsFromControl(distributorRCPtr, mSelectedLookBox.Get())) {
        LoadSelectedLook();
    }
    // The external-file button's click changes nothing.
    return 1;
}

ZEKRESULT LControlEditDlg::OnLookTabSelected(const ConstRCPtr<LNotificationDistributor>&,
                                             const ConstRCPtr<LNotification>&)
{
    // No tab control and no selected tab both count as the first tab, the original look. The look
    // name and the look list belong to that tab, so they are disabled while the overrides are
    // shown.
    const bool first = !mLookTabs || mLookTabs->GetSelectedTabIndex() <= 0;
    if (const RCPtr<LControl> header =
            SkinEditor::ChildAs<LControl>(mLookSelectionPanel.Get(), u"labelEditLookListHeader")) {
        header->SetText(header->GetStringTableText(first ? u"LABEL" : u"LABEL_OVERRIDES"));
    }
    if (mLookNameBox) {
        mLookNameBox->SetEnabled(first);
    }
    if (mEditLookListButton) {
        mEditLookListButton->SetEnabled(first);
    }
    return 0;
}

ZEKRESULT LControlEditDlg::OnRenameLook(const ConstRCPtr<LNotificationDistributor>&,
                                        const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The handler is registered for the id alone, without a sender, so the notification is checked
    // to come from the rename item before anything is asked.
    if (!mWorkingDescriptor || !mLookNameBox || !EditPanel::IsRenameItem(notificationRCPtr)) {
        return 0;
    }
    WStringArray names;
    LLookDescriptorBase::GetAllNames(names, true);
    const WString present = mLookNameBox->GetText();
    WString newName;
    if (!EditPanel::AskNewName(WString(u"Look"), present, names, newName)) {
        return 0;
    }
    // A rename that fails leaves the names, the box and the export mark as they were.
    if (FAILED(LLookDescriptorBase::Rename(present, newName))) {
        return 0;
    }
    // Every skin that uses the look is exported with the new name: the
    // application has an edit not yet exported.
    LAppEditDlg::MarkOpenEditorChanged();
    // The box is filled and selected anew under the loading flag. Without it the selection would
    // reach OnValueChanged and be applied as an edit of the slot.
    const SkinEditor::ScopedFlag loading(mLoading);
    LLookDescriptorBase::GetAllNames(names, false);
    mLookNameBox->SetItemsFromStrings(names);
    if (const RCPtr<LListBox> list = mLookNameBox->GetListBox()) {
        mLookNameBox->SetSelectedIndex(list->FindItem(newName, true));
    }
    return 0;
}

ZEKRESULT LControlEditDlg::OnCopyTextDescriptor(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                const ConstRCPtr<LNotification>&)
{
    const ConstRCPtr<LSkinDescriptor::LookListType> looks = WorkingLookList();
    const bool fromOverride = IsFromControl(distributorRCPtr, mOverrideLook.Get());
    const LLookEditPanel* panel = fromOverride ? mOverrideLook.Get() : mOriginalLook.Get();
    if (!mWorkingDescriptor || !looks || !panel) {
        return 0;
    }
    // Taken once before the loop, so the slots get the same text descriptor, the one the sending
    // panel holds.
    const ConstRCPtr<LLookTextDescriptor> text = panel->GetTextDescriptor();
    for (std::uint32_t i = 0; i < looks->GetCount(); ++i) {
        const RCPtr<LLookDescriptor> look = *looks->GetAt(i);
        if (!look) {
            continue;
        }
        // From the override panel only the text override of each look is exchanged; its other two
        // parts are passed back as they are and its base stays.
        if (fromOverride) {
            look->SetParts(look->GetClientPart(), look->GetNonClientList(), text);
            continue;
        }
        const ConstRCPtr<LLookDescriptorBase>& base = look->GetBase();
        // From the original panel the text belongs to the base look, which other looks may use
        // too, so the base is not written to. A base with the same client and non-client parts and
        // the new text is found or made, and the slot's overrides move onto a look made from it.
        const ConstRCPtr<LLookDescriptorBase> newBase = LLookDescriptorBase::FindOrCreate(
            base ? base->GetClientPart() : nullptr, base ? base->GetNonClientList() : nullptr, text);
        const ConstRCPtr<LLookDescriptor> replaced = LLookDescriptor::CreateFromBase(newBase);
        if (replaced) {
            ConstCastRawPointer(replaced)->SetParts(look->GetClientPart(), look->GetNonClientList(), look->GetText());
        }
        *ConstCastRawPointer(looks)->GetAt(i) = ConstCastRCPtr(replaced);
    }
    return 0;
}

// --- Navigation ----------------------------------------------------------------

void LControlEditDlg::BuildChildMenu(const RCPtr<LMenuDescriptor>& node,
                                     const ConstRCPtr<LControlDescriptor>& descriptor)
{
    if (!node || !descriptor) {
        return;
    }
    const ConstRCPtr<LControlDescriptor::SubControlList>& children = descriptor->GetSubControls();
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        const RCPtr<LControlDescriptor>& child = *children->GetAt(i);
        if (!child) {
            continue;
        }
        // The count before the insertion is the place of the new item, which is appended there and
        // then fetched again to take the next level. The label must be exactly the child's name,
        // since OpenChildEditorFromMenu finds the control by these labels.
        const std::uint32_t index = node->GetItemCount();
        node->InsertNewItem(index, child->GetName(), WString(kGotoChildId), true, false);
        const ConstRCPtr<LControlDescriptor::SubControlList>& grandChildren = child->GetSubControls();
        if (grandChildren && grandChildren->GetCount() > 0) {
            BuildChildMenu(node->GetItem(index), child);
        }
    }
}

void LControlEditDlg::BuildAncestorPath(const ConstRCPtr<LControl>& control, WStringArray& path)
{
    path.Clear();
    if (!control) {
        return;
    }
    // Walks outward and puts each parent in front, so the path reads from the outside in and
    // leaves the control itself out. A button in panel "body" of dialog "main" under skin "Blue"
    // gives {"Blue", "main", "body"}.
    ConstRCPtr<LControl> top = control;
    for (ConstRCPtr<LControl> parent = control->GetParent(); parent; parent = parent->GetParent()) {
        path.InsertAt(0, parent->GetName());
        top = parent;
    }
    const ConstRCPtr<LAppSkin> appSkin = top->GetDescriptor() ? top->GetDescriptor()->GetAppSkin() : nullptr;
    // The first entry is filled even without a skin, then with an empty text, so the ancestors
    // keep their places behind it.
    path.InsertAt(0, appSkin ? appSkin->GetName().ToString() : WString());
}

ConstRCPtr<LControlEditDlg> LControlEditDlg::OpenChildEditor(const WString& name)
{
    // A running child is preferred, as its editor can show edits in the window. If the window does
    // not have the child, the path is made from the running control, because an editor opened from
    // a control may have none stored.
    if (mRuntimeControl) {
        if (const ConstRCPtr<LControl> child = mRuntimeControl->FindChild(name)) {
            return OpenControlEditorForControl(child);
        }
        BuildAncestorPath(mRuntimeControl, mAncestorPath);
    }
    if (!mWorkingDescriptor) {
        return nullptr;
    }
    WStringArray path = mAncestorPath;
    path.Add(mWorkingDescriptor->GetName());
    ConstRCPtr<LControlDescriptor> child;
    const ConstRCPtr<LSkinDescriptor>& skin = mWorkingDescriptor->GetSkin();
    // A name that is not in the skin leaves child null, and OpenControlEditor answers that with
    // null.
    const std::int32_t index = skin ? skin->IndexOfSubControl(name) : -1;
    if (index >= 0) {
        child = *skin->GetSubControls()->GetAt(static_cast<std::uint32_t>(index));
    }
    return OpenControlEditor(child, path, mAppSkin);
}

ConstRCPtr<LControlEditDlg> LControlEditDlg::OpenChildEditorFromMenu(const ConstRCPtr<LMenuItemDescriptor>& item)
{
    if (!item || !mWorkingDescriptor) {
        return nullptr;
    }
    // The labels from the activated item up to the go-to-child item, which
    // is left out.
    WStringArray labels;
    // Collected from the inside out: item "ok" under "body" gives "ok", "body" and then the
    // go-to-child item. The climb ends at the first node that is not an item, which is the menu
    // itself.
    labels.Add(item->GetLabel());
    for (RCPtr<LMenuDescriptor> node = item->GetParent(); node; node = node->GetParent()) {
        const RCPtr<LMenuItemDescriptor> holder = RCPtr<LMenuItemDescriptor>::Downcast(node);
        if (!holder) {
            break;
        }
        labels.Add(holder->GetLabel());
    }
    labels.SetCount(labels.GetCount() - 1);
    if (mRuntimeControl) {
        // The labels stand innermost first, so they are walked from the end: "body" is found in
        // the running control, then "ok" in "body". A missing step makes current null, and the
        // description is tried instead.
        ConstRCPtr<LControl> current = mRuntimeControl;
        for (std::uint32_t i = labels.GetCount(); i > 0 && current; --i) {
            current = current->FindChild(*labels.ItemAt(i - 1));
        }
        if (current) {
            return OpenControlEditorForControl(current);
        }
        BuildAncestorPath(mRuntimeControl, mAncestorPath);
    }
    WStringArray path = mAncestorPath;
    path.Add(mWorkingDescriptor->GetName());
    // The same walk through the descriptors, starting at the working copy. The path grows along
    // with it, since the new editor has no running control to work out its fonts from.
    ConstRCPtr<LControlDescriptor> current = mWorkingDescriptor;
    for (std::uint32_t i = labels.GetCount(); i > 0 && current; --i) {
        const WString& label = *labels.ItemAt(i - 1);
        const ConstRCPtr<LSkinDescriptor>& skin = current->GetSkin();
        const std::int32_t index = skin ? skin->IndexOfSubControl(label) : -1;
        current = index >= 0 ? ConstRCPtr<LControlDescriptor>(*skin->GetSubControls()->GetAt(index)) : nullptr;
        path.Add(label);
    }
    // The last label is the control to be opened, and a path holds only what lies above it:
    // {"Blue", "main", "body", "ok"} becomes {"Blue", "main", "body"}.
    path.SetCount(path.GetCount() - 1);
    return OpenControlEditor(current, path, mAppSkin);
}

ZEKRESULT LControlEditDlg::OnGotoMenu(const ConstRCPtr<LNotificationDistributor>&,
                                      const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const RCPtr<LMenuItemDescriptor> item = ActivatedItem(notificationRCPtr);
    // Without an activated item the id is empty and matches neither command.
    const WString id = item ? item->GetNotificationId() : WString();
    if (id == WString(kGotoChildId)) {
        OpenChildEditorFromMenu(item);
    } else if (id == WString(kGotoParentId)) {
        // The running parent goes first, as with children. Otherwise a control with an owner opens
        // its parent's descriptor, and a top-level control leads to the application editor.
        if (mRuntimeControl && mRuntimeControl->GetParent()) {
            OpenControlEditorForControl(mRuntimeControl->GetParent());
        } else if (mWorkingDescriptor && !mWorkingDescriptor->GetOwnerClassName().IsEmpty()) {
            // The parent's path is the control's own without its last entry, which names the
            // parent itself: {"Blue", "main", "body"} for "ok" becomes {"Blue", "main"} for
            // "body".
            WStringArray path = mAncestorPath;
            if (path.GetCount() > 0) {
                path.SetCount(path.GetCount() - 1);
            }
            OpenControlEditor(mWorkingDescriptor->FindParentDescriptor(), path, mAppSkin);
        } else {
            // A top-level control's parent is the application.
            LAppEditDlg::OpenAppEditor();
        }
    }
    return 0;
}

ZEKRESULT LControlEditDlg::OnExportMenu(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    // The export belongs to the application editor; without one open the
    // command does nothing.
    LAppEditDlg::ExportFromOpenEditor();
    return 0;
}

} // namespace ZEK
