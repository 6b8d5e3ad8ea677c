/*
 * Edits one look: its client part, its non-client list and its text. SetLook loads a look into the
 * child controls. After that a change in a child reaches OnValueChanged, which rebuilds
 * clientPart, nonClientList and textDescriptor from the controls and sends a single
 * NID_VALUE_CHANGE. A listener then collects the outcome with BuildLookDescriptor for a plain look
 * or ApplyOverrides for an override look; isOverrideLook decides which of the two is accepted.
 * Initialize has to run before SetLook, because it finds the controls and registers the handlers.
 * While SetLook runs, isUpdating keeps half-loaded values from being read back.
 */
#include "ZEKFramework/Controls/SkinEditor/LookEditPanel.h"

#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"
#include "ZEKFramework/Controls/SkinEditor/EditPanelSupport.h"
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/NonClientListEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"
#include "ZEKFramework/Notification/Notification.h"

#include <cmath>
#include <stdexcept>

namespace ZEK {

namespace {

// Axis arguments for BeginExpand and BeginCollapse: the panels of this editor fold along Y, the
// override switches along X.
constexpr std::int32_t kAxisX = 0;
constexpr std::int32_t kAxisY = 1;
// Four separate bits, 15 together; ReadClientPart sets them all, so the placement names every edge
// and only the four offsets vary.
constexpr std::int32_t kAllEdges = 1 | 2 | 4 | 8;
// The text part is a plain colour fill of this size, stretched.
constexpr std::int32_t kTextPartSize = 4;

using EditorPanels::SetFieldValue;
using EditPanel::FindChildAs;

ConstRCPtr<LNotificationDistributor> DistributorOf(const RCPtr<LControl>& control)
{
    return ConstRCPtr<LNotificationDistributor>(control.Get());
}

// The control is cast to the distributor base first, so that both sides compare as the same
// pointer type. The null test matters: SetLook passes a null sender, which would otherwise equal a
// control that was not found.
template <class T>
bool IsSender(const ConstRCPtr<LNotificationDistributor>& sender, const RCPtr<T>& control)
{
    return control && sender.Get() == static_cast<const LNotificationDistributor*>(control.Get());
}

// A field that was not found reads as 0, so the descriptors can still be built without it.
double ReadValue(const RCPtr<LNumericUpDown>& field)
{
    return field ? field->GetValue() : 0.0;
}

} // namespace

LLookEditPanel::LLookEditPanel(const ConstRCPtr<LControl>& parent, const WString& name) : LHandledControl(parent, name)
{
}

LLookEditPanel::~LLookEditPanel() = default;

// The order is fixed: the handler must exist before anything is registered with it, and the
// children must be found before they get ranges and registrations. A std::runtime_error from these
// steps becomes E_FAIL and does not leave the method.
ZEKRESULT LLookEditPanel::Initialize()
{
    const ZEKRESULT result = LPanel::Initialize();
    if (FAILED(result)) {
        return result;
    }
    try {
        CreateNotificationHandler();
        FindChildren();
        SetRanges();
        RegisterNotifications();
    } catch (const std::runtime_error&) {
        return E_FAIL;
    }
    return S_OK;
}

// Looks each control up by name below its own parent, so a parent member has to be assigned before
// the lines that search in it.
void LLookEditPanel::FindChildren()
{
    mClientAreaPanel = FindChildAs<LControl>(this, u"panelClientAreaDefinition");
    mClientSwitch = FindChildAs<LButton>(FindChildAs<LControl>(mClientAreaPanel.Get(), u"panelHeader").Get(),
                                         u"buttonOverrideClientAreaDefinition");
    mClientPositionPanel = FindChildAs<LControl>(mClientAreaPanel.Get(), u"panelClientPosition");
    const RCPtr<LControl> editPosition = FindChildAs<LControl>(mClientPositionPanel.Get(), u"panelEditPosition");
    mClientOffsetBottom = FindChildAs<LNumericUpDown>(editPosition.Get(), u"numericUpDownClientOffsetBottom");
    mClientOffsetLeft = FindChildAs<LNumericUpDown>(editPosition.Get(), u"numericUpDownClientOffsetLeft");
    mClientOffsetRight = FindChildAs<LNumericUpDown>(editPosition.Get(), u"numericUpDownClientOffsetRight");
    mClientOffsetTop = FindChildAs<LNumericUpDown>(editPosition.Get(), u"numericUpDownClientOffsetTop");
    mPartPanel = FindChildAs<LPartEditPanel>(mClientAreaPanel.Get(), u"panelPart");
    // The part panel's heading names what the part is for here.
    const RCPtr<LControl> partLabel =
        FindChildAs<LControl>(FindChildAs<LControl>(mPartPanel.Get(), u"panelHeader").Get(), u"labelPart");
    if (partLabel) {
        partLabel->SetText(partLabel->GetStringTableText(u"LABEL_CLIENT_AREA_DEFINITION"));
    }
    mNonClientListPanel = FindChildAs<LNonClientListEditPanel>(this, u"panelNonClientList");

    mTextPanel = FindChildAs<LControl>(this, u"panelTextDescriptor");
    const RCPtr<LPanel> textHeader = FindChildAs<LPanel>(mTextPanel.Get(), u"panelHeader");
    mTextEnabledButton = FindChildAs<LButton>(textHeader.Get(), u"buttonIsEnabled");
    mCopyButton = FindChildAs<LButton>(textHeader.Get(), u"buttonCopyToAllOtherLooks");
    mTextSwitch = FindChildAs<LButton>(textHeader.Get(), u"buttonOverrideTextDescriptor");
    mEditTextPanel = FindChildAs<LPanel>(mTextPanel.Get(), u"panelEditTextDescriptor");
    // The edge panels use the same two child names, so one lookup serves all of them. It reads
    // mEditTextPanel when called and must therefore stay below that assignment.
    const auto edge = [this](const WChar* name) {
        const RCPtr<LPanel> panel = FindChildAs<LPanel>(mEditTextPanel.Get(), name);
        return EdgeControls{FindChildAs<LNumericUpDown>(panel.Get(), u"numericUpDownAbsSize"),
                            FindChildAs<LNumericUpDown>(panel.Get(), u"numericUpDownRelativeSize")};
    };
    mTextBottom = edge(u"relativeAbsolutePanelTextBottom");
    mTextLeft = edge(u"relativeAbsolutePanelTextLeft");
    mTextRight = edge(u"relativeAbsolutePanelTextRight");
    mTextTop = edge(u"relativeAbsolutePanelTextTop");
    mColorSelector =
        FindChildAs<LColorizerColorSelectorPanel>(mEditTextPanel.Get(), u"colorSelectorPanelFontPartColorizor");
    mFontPanel = FindChildAs<LFontSelectionPanel>(mEditTextPanel.Get(), u"font");
    mHAlignment = FindChildAs<LNumericUpDown>(mEditTextPanel.Get(), u"numericUpDownHAlignment");
    mVAlignment = FindChildAs<LNumericUpDown>(mEditTextPanel.Get(), u"numericUpDownVAlignment");
}

// Limits what can be typed, so that the values read back later fit the placements. Fields that
// were not found are passed over.
void LLookEditPanel::SetRanges()
{
    constexpr std::int32_t kLinear = 0;
    const auto range = [](const RCPtr<LNumericUpDown>& field, double minimum, double maximum) {
        if (field) {
            field->SetValueRange(minimum, maximum, kLinear);
        }
    };
    range(mClientOffsetTop, 0, 9999);
    range(mClientOffsetLeft, 0, 9999);
    // The sign depends on the side: top and left offsets run from 0 upwards, bottom and right
    // offsets from 0 downwards. The text edges below accept both signs.
    range(mClientOffsetBottom, -9999, 0);
    range(mClientOffsetRight, -9999, 0);
    for (const EdgeControls* edge : {&mTextTop, &mTextLeft, &mTextBottom, &mTextRight}) {
        range(edge->absolute, -9999, 9999);
        // Relative sizes are fractions, not percentages: 1 is the whole and 0.25 a quarter, hence
        // the four decimals.
        range(edge->relative, -1, 1);
        if (edge->relative) {
            edge->relative->SetDecimalPlaces(4);
        }
    }
    for (const RCPtr<LNumericUpDown>& alignment : {mHAlignment, mVAlignment}) {
        range(alignment, 0, 1);
        if (alignment) {
            alignment->SetDecimalPlaces(3);
            // One step is 0.005, so going from 0 to 1 takes 200 steps; three decimals are needed
            // to show it.
            alignment->SetIncrement(0.005);
        }
    }
}

// Connects the children to the handlers and skips controls that were not found. It relies on the
// handler made by CreateNotificationHandler.
void LLookEditPanel::RegisterNotifications()
{
    const auto bind = [this](Handler::Handler handler, const RCPtr<LControl>& control, const WChar* id) {
        if (control) {
            GetNotificationHandler()->RegisterForNotification(handler, DistributorOf(control), id);
        }
    };
    // The switches go through OnSwitchChanged because they also decide which panels are open; the
    // other value fields go straight to OnValueChanged.
    for (const RCPtr<LButton>& button : {mClientSwitch, mTextSwitch, mTextEnabledButton}) {
        bind(&LLookEditPanel::OnSwitchChanged, button, u"NID_VALUE_CHANGE");
    }
    bind(&LLookEditPanel::OnValueChanged, mPartPanel, u"NID_VALUE_CHANGE");
    bind(&LLookEditPanel::OnValueChanged, mNonClientListPanel, u"NID_VALUE_CHANGE");
    bind(&LLookEditPanel::OnValueChanged, mColorSelector, u"NID_VALUE_CHANGE");
    bind(&LLookEditPanel::OnValueChanged, mFontPanel, u"NID_VALUE_CHANGE");
    for (const EdgeControls* edge : {&mTextTop, &mTextLeft, &mTextBottom, &mTextRight}) {
        bind(&LLookEditPanel::OnValueChanged, edge->absolute, u"NID_VALUE_CHANGE");
        bind(&LLookEditPanel::OnValueChanged, edge->relative, u"NID_VALUE_CHANGE");
    }
    for (const RCPtr<LNumericUpDown>& field :
         {mClientOffsetTop, mClientOffsetLeft, mClientOffsetBottom, mClientOffsetRight, mHAlignment, mVAlignment}) {
        bind(&LLookEditPanel::OnValueChanged, field, u"NID_VALUE_CHANGE");
    }
    bind(&LLookEditPanel::OnCopyTextDescriptorClicked, mCopyButton, u"NID_LEFT_CLICK");
}

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3. A plain
// cast would cut 2.9999 down to 2.
std::int32_t LLookEditPanel::RoundField(double value)
{
    return static_cast<std::int32_t>(std::lround(value));
}

// Derives all visibility afresh from the present switch states, whichever switch sent the
// notification. That lets SetLook call it with a null sender to bring the display up to date
// without reporting a change.
ZEKRESULT LLookEditPanel::OnSwitchChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                          const ConstRCPtr<LNotification>&)
{
    const bool clientOn = IsClientSwitchOn();
    if (mClientPositionPanel) {
        clientOn ? mClientPositionPanel->BeginExpand(kAxisY) : mClientPositionPanel->BeginCollapse(kAxisY);
    }
    if (mPartPanel) {
        mPartPanel->SetCollapsed(!clientOn);
    }
    // The text fields and the copy button need both buttons on: with the override off the text is
    // not this look's own, and with the text disabled there is nothing to edit.
    const bool textShown = IsTextSwitchOn() && IsTextEnabled();
    if (mCopyButton) {
        mCopyButton->SetVisible(textShown);
    }
    if (mEditTextPanel) {
        textShown ? mEditTextPanel->BeginExpand(kAxisY) : mEditTextPanel->BeginCollapse(kAxisY);
    }
    if (mTextEnabledButton) {
        mTextEnabledButton->SetVisible(IsTextSwitchOn());
    }
    // The client-area switch alone waits for the next value change.
    if (IsSender(distributorRCPtr, mTextSwitch) || IsSender(distributorRCPtr, mTextEnabledButton)) {
        OnValueChanged(distributorRCPtr, nullptr);
    }
    return 1;
}

// Null means that this look defines no client part. With the switch on there is a docked part even
// when the part panel yields none; it then carries the offsets alone.
ConstRCPtr<LDockedPart> LLookEditPanel::ReadClientPart() const
{
    if (!IsClientSwitchOn()) {
        return nullptr;
    }
    DockPlacement placement;
    placement.edges = kAllEdges;
    placement.offsetLeft = RoundField(ReadValue(mClientOffsetLeft));
    placement.offsetTop = RoundField(ReadValue(mClientOffsetTop));
    placement.offsetRight = RoundField(ReadValue(mClientOffsetRight));
    placement.offsetBottom = RoundField(ReadValue(mClientOffsetBottom));
    ConstRCPtr<LVisualPartDescriptor> part;
    if (mPartPanel) {
        mPartPanel->GetPart(part);
    }
    return LDockedPart::GetOrCreate(part, placement);
}

// No switch of this class guards the list; whether there is one is left to the list panel.
ConstRCPtr<LNonClientList> LLookEditPanel::ReadNonClientList() const
{
    ConstRCPtr<LNonClientList> list;
    if (mNonClientListPanel) {
        mNonClientListPanel->GetNonClientList(list);
    }
    return list;
}

// Has three outcomes. With the switch off it gives null, so an override look falls back to its
// base. With the switch on but the text disabled it gives the shared empty text or null, depending
// on the kind of look. Otherwise it builds a new descriptor from the fields.
ConstRCPtr<LLookTextDescriptor> LLookEditPanel::ReadTextDescriptor() const
{
    if (!IsTextSwitchOn()) {
        return nullptr;
    }
    if (!IsTextEnabled()) {
        // As an override the shared empty text hides the base's text.
        return isOverrideLook ? LLookTextDescriptor::GetEmpty() : nullptr;
    }
    // Opaque black stands in when there is no colour selector.
    ColorT<float> color(0.0f, 0.0f, 0.0f, 1.0f);
    if (mColorSelector) {
        mColorSelector->GetColor(color);
    }
    ConstRCPtr<LFontDescriptor> font;
    if (mFontPanel) {
        bool inheritsFromParent = false;
        mFontPanel->GetFontDescriptor(font, inheritsFromParent);
    }
    const ColorT<float> none;
    // The text colour travels as a solid colorizer inside a fill part; ShowText takes it back out
    // of the same place, so the two must change together.
    const ConstRCPtr<LColorizer> colorizer = LColorizer::GetGenerated(color, LColorizer::kSolid, none, 0, 0, 0, 0);
    const ConstRCPtr<LVisualPartDescriptor> part = LVisualPartDescriptor::GetGeneratedForFill(
        colorizer, kTextPartSize, kTextPartSize, kResizeStretch, 1.0f, LImageLocation());
    // Start is the left or top edge and End the right or bottom one. Absolute values are rounded
    // to integers, while relative ones stay fractions.
    LookTextPlacement placement;
    placement.xRelStart = static_cast<float>(ReadValue(mTextLeft.relative));
    placement.xAbsStart = RoundField(ReadValue(mTextLeft.absolute));
    placement.xRelEnd = static_cast<float>(ReadValue(mTextRight.relative));
    placement.xAbsEnd = RoundField(ReadValue(mTextRight.absolute));
    placement.xAlignment = static_cast<float>(ReadValue(mHAlignment));
    placement.yRelStart = static_cast<float>(ReadValue(mTextTop.relative));
    placement.yAbsStart = RoundField(ReadValue(mTextTop.absolute));
    placement.yRelEnd = static_cast<float>(ReadValue(mTextBottom.relative));
    placement.yAbsEnd = RoundField(ReadValue(mTextBottom.absolute));
    placement.yAlignment = static_cast<float>(ReadValue(mVAlignment));
    return LLookTextDescriptor::Create(placement, part, font);
}

ZEKRESULT LLookEditPanel::OnValueChanged(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    // SetLook fills the fields one after another. Without this test, a change notification in
    // between would replace the parts being loaded with values from half-filled fields.
    if (isUpdating) {
        return 1;
    }
    // The members are renewed before the notification goes out, so a listener that calls
    // BuildLookDescriptor or ApplyOverrides from its handler gets the new values.
    clientPart = ReadClientPart();
    nonClientList = ReadNonClientList();
    textDescriptor = ReadTextDescriptor();
    Distribute(LNotification::Create(u"NID_VALUE_CHANGE", nullptr));
    return 1;
}

// Only passes the request on; the copying itself is left to whoever listens, as this panel knows
// just the one look.
ZEKRESULT LLookEditPanel::OnCopyTextDescriptorClicked(const ConstRCPtr<LNotificationDistributor>&,
                                                      const ConstRCPtr<LNotification>&)
{
    Distribute(LNotification::Create(u"NID_COPY_TEXT_DESCRIPTOR_REQ", nullptr));
    return 0;
}

void LLookEditPanel::ShowPart(const ConstRCPtr<LDockedPart>& part)
{
    if (mPartPanel) {
        mPartPanel->SetPart(part ? part->GetPart() : ConstRCPtr<LVisualPartDescriptor>());
    }
}

// Fills the text fields from the descriptor, or with defaults when it is null: start edges at
// relative 0 and absolute 2, end edges at relative 1 and absolute -2, both alignments 0.
void LLookEditPanel::ShowText(const ConstRCPtr<LLookTextDescriptor>& descriptor,
                              const ConstRCPtr<LFontDescriptor>& inheritedFont)
{
    ConstRCPtr<LFontDescriptor> font;
    if (descriptor) {
        const LookTextPlacement& placement = descriptor->GetPlacement();
        SetFieldValue(mTextTop.absolute.Get(), placement.yAbsStart);
        SetFieldValue(mTextTop.relative.Get(), placement.yRelStart);
        SetFieldValue(mTextLeft.absolute.Get(), placement.xAbsStart);
        SetFieldValue(mTextLeft.relative.Get(), placement.xRelStart);
        SetFieldValue(mTextBottom.absolute.Get(), placement.yAbsEnd);
        SetFieldValue(mTextBottom.relative.Get(), placement.yRelEnd);
        SetFieldValue(mTextRight.absolute.Get(), placement.xAbsEnd);
        SetFieldValue(mTextRight.relative.Get(), placement.xRelEnd);
        SetFieldValue(mHAlignment.Get(), placement.xAlignment);
        SetFieldValue(mVAlignment.Get(), placement.yAlignment);
        const ConstRCPtr<LVisualPartDescriptor>& part = descriptor->GetPart();
        if (part && part->GetColorizer() && mColorSelector) {
            mColorSelector->SetColor(part->GetColorizer()->color);
        }
        font = descriptor->GetFont();
    } else {
        SetFieldValue(mTextTop.absolute.Get(), 2);
        SetFieldValue(mTextTop.relative.Get(), 0);
        SetFieldValue(mTextLeft.absolute.Get(), 2);
        SetFieldValue(mTextLeft.relative.Get(), 0);
        SetFieldValue(mTextBottom.absolute.Get(), -2);
        SetFieldValue(mTextBottom.relative.Get(), 1);
        SetFieldValue(mTextRight.absolute.Get(), -2);
        SetFieldValue(mTextRight.relative.Get(), 1);
        SetFieldValue(mHAlignment.Get(), 0);
        SetFieldValue(mVAlignment.Get(), 0);
    }
    // The descriptor may be shared: a missing font is replaced in a local
    // reference only.
    if (!font) {
        font = LFontDescriptor::Create();
    }
    if (mFontPanel) {
        mFontPanel->SetFontDescriptor(font, inheritedFont, nullptr, false);
    }
}

// Loads a look in one of two modes. A plain look shows the parts of its base and has nothing to
// override. An override look shows its own parts and fills gaps from the base. For example, with
// its own text but no client part, the text switch goes on, the client switch goes off, and the
// base's client part is displayed.
ZEKRESULT LLookEditPanel::SetLook(const ConstRCPtr<LLookDescriptor>& look, bool overrideLook,
                                  const ConstRCPtr<LFontDescriptor>& inheritedFont)
{
    // Stays set until everything is loaded, including the OnSwitchChanged call at the end.
    isUpdating = true;
    // Cleared first, so a null look, or one without a base, does not keep parts of the look shown
    // before.
    clientPart = nullptr;
    nonClientList = nullptr;
    textDescriptor = nullptr;
    isOverrideLook = overrideLook;
    const ConstRCPtr<LLookDescriptorBase> base = look ? look->GetBase() : nullptr;
    if (!isOverrideLook) {
        if (base) {
            clientPart = base->GetClientPart();
            nonClientList = base->GetNonClientList();
            textDescriptor = base->GetText();
        }
        ShowPart(clientPart);
        // A plain look always defines its parts itself: the switches are held on, so that the read
        // methods do not return null, and are folded away.
        for (const RCPtr<LButton>& button : {mClientSwitch, mTextSwitch}) {
            if (button) {
                button->SetOn(true);
                button->BeginCollapse(kAxisX);
            }
        }
        if (mNonClientListPanel) {
            mNonClientListPanel->SetNonClientList(nonClientList, false, true);
        }
    } else {
        bool clientPresent = false;
        bool nonClientPresent = false;
        bool textPresent = false;
        if (look) {
            clientPart = look->GetClientPart();
            nonClientList = look->GetNonClientList();
            textDescriptor = look->GetText();
            // Noted before the base fills the gaps; afterwards the members no longer tell an own
            // part from an inherited one.
            clientPresent = static_cast<bool>(clientPart);
            nonClientPresent = static_cast<bool>(nonClientList);
            textPresent = static_cast<bool>(textDescriptor);
            if (base) {
                // Without an override the base's value is shown.
                clientPart = clientPresent ? clientPart : base->GetClientPart();
                nonClientList = nonClientPresent ? nonClientList : base->GetNonClientList();
                textDescriptor = textPresent ? textDescriptor : base->GetText();
            }
        }
        ShowPart(clientPart);
        if (mClientSwitch) {
            mClientSwitch->SetOn(clientPresent);
        }
        if (mTextSwitch) {
            mTextSwitch->SetOn(textPresent);
        }
        if (mNonClientListPanel) {
            mNonClientListPanel->SetNonClientList(nonClientList, true, nonClientPresent);
        }
        // The base's list was needed for display only. Unlike the client part and the text,
        // ApplyOverrides checks no switch for it, so keeping it here would write the inherited
        // list into the look as an override.
        if (!nonClientPresent) {
            nonClientList = nullptr;
        }
    }
    if (clientPart) {
        const DockPlacement& placement = clientPart->GetPlacement();
        SetFieldValue(mClientOffsetBottom.Get(), placement.offsetBottom);
        SetFieldValue(mClientOffsetLeft.Get(), placement.offsetLeft);
        SetFieldValue(mClientOffsetRight.Get(), placement.offsetRight);
        SetFieldValue(mClientOffsetTop.Get(), placement.offsetTop);
    }
    // The shared empty text stands for a look without text.
    const bool hasText = textDescriptor && textDescriptor.Get() != LLookTextDescriptor::GetEmpty().Get();
    // An override look holding the empty text ends up with the text switch on and this button off,
    // the very state from which ReadTextDescriptor returns the empty text again.
    if (mTextEnabledButton) {
        mTextEnabledButton->SetOn(hasText);
    }
    ShowText(hasText ? textDescriptor : ConstRCPtr<LLookTextDescriptor>(), inheritedFont);
    // Must follow the switch settings above, since it reads them to open or fold the panels.
    OnSwitchChanged(nullptr, nullptr);
    isUpdating = false;
    return S_OK;
}

// For plain looks only; an override look gives E_INVALIDARG and leaves the argument as it was.
// Uses the parts from the last SetLook or value change, not the fields directly.
ZEKRESULT LLookEditPanel::BuildLookDescriptor(ConstRCPtr<LLookDescriptor>& look) const
{
    if (isOverrideLook) {
        return E_INVALIDARG;
    }
    look = LLookDescriptor::Create(LLookDescriptorBase::FindOrCreate(clientPart, nonClientList, textDescriptor));
    return S_OK;
}

// Writes the overrides into the given look in place, and only in override mode. After SetLook,
// clientPart and textDescriptor may hold values of the base, so the switches are asked here and a
// part whose switch is off is passed as null. This also catches a client switch turned off without
// any later value change.
ZEKRESULT LLookEditPanel::ApplyOverrides(const RCPtr<LLookDescriptor>& look) const
{
    if (!look || !isOverrideLook) {
        return E_INVALIDARG;
    }
    return look->SetParts(IsClientSwitchOn() ? clientPart : nullptr, nonClientList,
                          IsTextSwitchOn() ? textDescriptor : nullptr);
}

} // namespace ZEK
