/*
 * Edits one colorizer through child controls that Initialize looks up by name. Values go in
 * through SetColorizer and come back out through GetColorizer; between the two calls the child
 * controls themselves hold the state, so no colorizer is stored here. A user's edit reaches one of
 * two notification handlers, and both end in SendValueChange, which tells the owner to read the
 * panel again. The mUpdating flag mutes that report while SetColorizer fills the controls. Child
 * pointers stay null until Initialize has run, and the code tolerates a child that is not found.
 */
#include "ZEKFramework/Controls/SkinEditor/ColorizerEditPanel.h"

#include "ZEKFramework/Controls/SkinEditor/EditorChildren.h"
#include "ZEKFramework/Notification/Notification.h"

#include <stdexcept>

namespace ZEK {

namespace {

using SkinEditor::ChildAs;

constexpr std::int32_t kVertical = 1;
// Transparent black, used as the end colour of a solid fill and as the colour read when a selector
// is missing.
constexpr ColorT<float> kColorizerNoColor(0.0f, 0.0f, 0.0f, 0.0f);

// Starts the vertical expand or collapse of a section; a section that was not found is skipped.
void Expand(const RCPtr<LControl>& control, bool expand)
{
    if (control) {
        if (expand) {
            control->BeginExpand(kVertical);
        } else {
            control->BeginCollapse(kVertical);
        }
    }
}

// A missing up-down reads as 0, so GetColorizer can still build a colorizer from the remaining
// fields.
float ValueOf(const RCPtr<LNumericUpDown>& field)
{
    return field ? static_cast<float>(field->GetValue()) : 0.0f;
}

void ShowValue(const RCPtr<LNumericUpDown>& field, double value)
{
    if (field) {
        field->SetScaledValue(value);
    }
}

// The x and y up-downs of a point's panel, with the point's range, three
// decimal places and the values (0, yValue).
void FindPoint(const LControl* panel, RCPtr<LNumericUpDown>& x, RCPtr<LNumericUpDown>& y, double yValue)
{
    x = ChildAs<LNumericUpDown>(panel, u"numericUpDownX");
    y = ChildAs<LNumericUpDown>(panel, u"numericUpDownY");
    for (const RCPtr<LNumericUpDown>& field : {x, y}) {
        if (field) {
            field->SetValueRange(-9999.0, 9999.0, 0);
        }
    }
    if (y) {
        y->SetDecimalPlaces(3);
        y->SetScaledValue(yValue);
    }
    if (x) {
        x->SetDecimalPlaces(3);
        x->SetScaledValue(0.0);
    }
}

} // namespace

LColorizerEditPanel::LColorizerEditPanel(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl(parent, name)
{
}

LColorizerEditPanel::LColorizerEditPanel(const WString& name) : LColorizerEditPanel(nullptr, name) {}

LColorizerEditPanel::~LColorizerEditPanel()
{
    mFillTypePanel = nullptr;
    mHeaderPanel = nullptr;
    mGradientPanel = nullptr;
    mEditPanel = nullptr;
    mEnableButton = nullptr;
    mFillType = nullptr;
    for (RCPtr<LNumericUpDown>& point : mPoints) {
        point = nullptr;
    }
    mAlphaModifier = nullptr;
    mAlphaPanel = nullptr;
    mEndColor = nullptr;
    mStartColor = nullptr;
}

ZEKRESULT LColorizerEditPanel::Initialize()
{
    const ZEKRESULT result = LPanel::Initialize();
    if (FAILED(result)) {
        return result;
    }
    // Must come before the registrations below, which go through GetNotificationHandler().
    CreateNotificationHandler();
    // Only std::runtime_error and types derived from it turn into E_FAIL; other exceptions pass
    // through to the caller.
    try {
        // The lookups are nested: the header, edit, fill type, gradient and alpha panels serve as
        // parents for later lookups, so each has to be found before its children.
        mEditPanel = ChildAs<LPanel>(this, u"panelEditColorizer");
        mHeaderPanel = ChildAs<LPanel>(this, u"panelHeader");
        mEnableButton = ChildAs<LButton>(mHeaderPanel.Get(), u"buttonEnabled");
        mFillTypePanel = ChildAs<LPanel>(mEditPanel.Get(), u"panelFillType");
        mFillType = ChildAs<LComboBox>(mFillTypePanel.Get(), u"comboBoxFillType");
        mStartColor = ChildAs<LColorizerColorSelectorPanel>(mEditPanel.Get(), u"colorSelector");
        mGradientPanel = ChildAs<LPanel>(mEditPanel.Get(), u"gradientEditPanel");
        mEndColor = ChildAs<LColorizerColorSelectorPanel>(mGradientPanel.Get(), u"colorSelectorPanelGradientEndColor");
        mAlphaPanel = ChildAs<LPanel>(mEditPanel.Get(), u"panelAlphaMod");
        mAlphaModifier = ChildAs<LNumericUpDown>(mAlphaPanel.Get(), u"numericUpDownAlphaMod");
        if (mAlphaModifier) {
            mAlphaModifier->SetValueRange(0.0, 1.0, 0);
            mAlphaModifier->SetDecimalPlaces(3);
            mAlphaModifier->SetIncrement(0.005);
        }
        const RCPtr<LControl> start = ChildAs<LControl>(mGradientPanel.Get(), u"xyValuesPanelGradientStart");
        FindPoint(start.Get(), mPoints[0], mPoints[1], 0.0);
        const RCPtr<LControl> end = ChildAs<LControl>(mGradientPanel.Get(), u"xyValuesPanelGradientEnd");
        // With the start at (0, 0) and the end at (0, 1), the default gradient runs along y only.
        FindPoint(end.Get(), mPoints[2], mPoints[3], 1.0);

        using Member = Handler::Handler;
        const auto registerFor = [this](const RCPtr<LControl>& child, Member handler) {
            if (child) {
                GetNotificationHandler()->RegisterForNotification(
                    handler, ConstRCPtr<LNotificationDistributor>(child.Get()), u"NID_VALUE_CHANGE");
            }
        };
        // Registration follows the ranges and default values, so setting those does not reach the
        // handlers. The alpha modifier is left out on purpose: its edits are not reported.
        registerFor(mEnableButton, &LColorizerEditPanel::OnEnableOrFillTypeNotification);
        // The combo box reports a new row as NID_SELECTION_CHANGE, so registerFor, which is tied
        // to NID_VALUE_CHANGE, does not fit here.
        if (mFillType) {
            GetNotificationHandler()->RegisterForNotification(&LColorizerEditPanel::OnEnableOrFillTypeNotification,
                                                              ConstRCPtr<LNotificationDistributor>(mFillType.Get()),
                                                              u"NID_SELECTION_CHANGE");
        }
        for (const RCPtr<LNumericUpDown>& point : mPoints) {
            registerFor(point, &LColorizerEditPanel::OnEditValueNotification);
        }
        registerFor(mStartColor, &LColorizerEditPanel::OnEditValueNotification);
        registerFor(mEndColor, &LColorizerEditPanel::OnEditValueNotification);

        ShowEditSections(false);
    } catch (const std::runtime_error&) {
        mUpdating = false;
        return E_FAIL;
    }
    mUpdating = false;
    return S_OK;
}

// The button's normalized value counts as on from 0.5 upward. Without a button the panel reads as
// off, and GetColorizer then answers no colorizer.
bool LColorizerEditPanel::IsEnabledOn() const
{
    return mEnableButton && mEnableButton->GetNormalizedValue() >= 0.5;
}

// The gradient section opens only for a fill type row above 0: row 0 is solid, and -1, no row
// chosen, is treated like solid, as in GetColorizer. The alpha panel is not touched, so it stays
// as it is when the colorizer is off.
void LColorizerEditPanel::ShowEditSections(bool enabled)
{
    if (enabled) {
        Expand(mStartColor, true);
        Expand(mFillTypePanel, true);
        Expand(mGradientPanel, mFillType && mFillType->GetSelectedIndex() > 0);
    } else {
        Expand(mStartColor, false);
        Expand(mGradientPanel, false);
        Expand(mFillTypePanel, false);
    }
}

// Silent while mUpdating is set, so values the owner pushes in do not come back to it as edits.
void LColorizerEditPanel::SendValueChange()
{
    if (!mUpdating) {
        Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
    }
}

ZEKRESULT LColorizerEditPanel::OnEnableOrFillTypeNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                              const ConstRCPtr<LNotification>&)
{
    // The sections are brought in line first, so the owner is notified when the panel already
    // matches the new choice.
    ShowEditSections(IsEnabledOn());
    SendValueChange();
    return 1;
}

ZEKRESULT LColorizerEditPanel::OnEditValueNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                       const ConstRCPtr<LNotification>&)
{
    SendValueChange();
    return 1;
}

ZEKRESULT LColorizerEditPanel::SetColorizer(const ConstRCPtr<LColorizer>& colorizer, float alphaModifier)
{
    // Holds mUpdating until the function returns, because setting the children below can call the
    // handlers of this panel.
    const SkinEditor::ScopedFlag updating(mUpdating);
    ShowValue(mAlphaModifier, alphaModifier);
    if (mEnableButton) {
        mEnableButton->SetOn(static_cast<bool>(colorizer));
    }
    // An empty colorizer changes only the alpha modifier and the button. Colours, points and fill
    // type keep their last values, which show again if the user switches the button back on.
    if (colorizer) {
        const std::int32_t type = colorizer->type;
        if (type == LColorizer::kSolid) {
            if (mFillType) {
                mFillType->SetSelectedIndex(0);
            }
            if (mStartColor) {
                mStartColor->SetColor(colorizer->color);
            }
        } else if (type == LColorizer::kLinearGradient || type == LColorizer::kRadialGradient) {
            if (mFillType) {
                // The type value doubles as the row index, so the combo box rows must stay in the
                // order of the LColorizer type constants.
                mFillType->SetSelectedIndex(type);
            }
            if (mStartColor) {
                mStartColor->SetColor(colorizer->color);
            }
            if (mEndColor) {
                mEndColor->SetColor(colorizer->gradientEndColor);
            }
            ShowValue(mPoints[0], colorizer->gradientStartX);
            ShowValue(mPoints[1], colorizer->gradientStartY);
            ShowValue(mPoints[2], colorizer->gradientEndX);
            ShowValue(mPoints[3], colorizer->gradientEndY);
        }
    }
    // Comes last because it reads both the button and the fill type row set above.
    ShowEditSections(IsEnabledOn());
    return S_OK;
}

ZEKRESULT LColorizerEditPanel::GetColorizer(ConstRCPtr<LColorizer>& colorizer, float& alphaModifier) const
{
    colorizer = nullptr;
    // This path leaves alphaModifier alone, so the caller should give it a value before the call.
    if (!IsEnabledOn()) {
        return S_OK;
    }
    ColorT<float> start = kColorizerNoColor;
    if (mStartColor) {
        mStartColor->GetColor(start);
    }
    alphaModifier = ValueOf(mAlphaModifier);
    // No fill type chosen reads as a solid colour.
    const std::int32_t type = mFillType ? mFillType->GetSelectedIndex() : LColorizer::kSolid;
    if (type <= LColorizer::kSolid) {
        // The end colour and points are fixed here, not read from the collapsed gradient fields,
        // so leftovers there cannot make two solid fills of the same colour differ.
        colorizer = LColorizer::GetGenerated(start, LColorizer::kSolid, kColorizerNoColor, 0.0f, 0.0f, 0.0f, 0.0f);
        return S_OK;
    }
    ColorT<float> end = kColorizerNoColor;
    if (mEndColor) {
        mEndColor->GetColor(end);
    }
    colorizer = LColorizer::GetGenerated(start, type, end, ValueOf(mPoints[0]), ValueOf(mPoints[1]),
                                         ValueOf(mPoints[2]), ValueOf(mPoints[3]));
    return S_OK;
}

// Passing true only unlocks the button and does not restore an earlier off state: a button forced
// on by false stays on.
ZEKRESULT LColorizerEditPanel::SetEnableButtonEnabled(bool enable)
{
    if (!mEnableButton) {
        return S_OK;
    }
    if (!enable) {
        mEnableButton->SetOn(true);
    }
    mEnableButton->SetEnabled(enable);
    return S_OK;
}

// Changes only what is visible. The button and the values stay, so after a collapse with a
// gradient selected, SetCollapsed(false) opens the gradient section again and GetColorizer answers
// the same throughout.
ZEKRESULT LColorizerEditPanel::SetCollapsed(bool collapse)
{
    ShowEditSections(!collapse && IsEnabledOn());
    Expand(mHeaderPanel, !collapse);
    return S_OK;
}

} // namespace ZEK
