/*
 * Connects one font description to a panel of override buttons, combo boxes and a size field, in
 * both directions. Setup finds the children, fills their rows and registers one shared change
 * handler, so it has to succeed before a host shows a font. Showing a font copies the
 * application's and the parent's values into the panel as fallbacks, and the handler puts them
 * back whenever an override is switched off. Row numbers double as stored values for style and
 * overflow, so the order of the filled rows is part of the data. A flag keeps the panel's own
 * filling from being reported to the host as an edit.
 */
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"

#include "Platform/Graphics/FontFiles.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace ZEK {

namespace {

// The position is the style value itself, a sum of bold 1, italic 2, underline 4 and strikeout 8.
// For example, index 13 is 8 + 4 + 1, STRIKEOUT_UNDERLINE_BOLD. The combo box rows are filled in
// this order and the selected row is stored as the style, so reordering the entries would change
// what existing descriptions mean.
const WChar* const kStyleNames[LFontSelectionPanel::kStyleCount] = {
    u"REGULAR",
    u"BOLD",
    u"ITALIC",
    u"BOLD_ITALIC",
    u"UNDERLINE",
    u"UNDERLINE_BOLD",
    u"UNDERLINE_ITALIC",
    u"UNDERLINE_BOLD_ITALIC",
    u"STRIKEOUT",
    u"STRIKEOUT_BOLD",
    u"STRIKEOUT_ITALIC",
    u"STRIKEOUT_BOLD_ITALIC",
    u"STRIKEOUT_UNDERLINE",
    u"STRIKEOUT_UNDERLINE_BOLD",
    u"STRIKEOUT_UNDERLINE_ITALIC",
    u"STRIKEOUT_UNDERLINE_BOLD_ITALIC",
};

// The default size the application's font falls back to before a host
// names one (the framework's base size).
constexpr float kDefaultSize = 9.0f;

// The rows of a combo box, one per text.
void FillRows(const RCPtr<LComboBox>& combo, const IArray<WString>& texts)
{
    if (!combo) {
        return;
    }
    WStringArray rows;
    for (std::uint32_t i = 0; i < texts.GetCount(); ++i) {
        rows.Add(*texts.GetAt(i));
    }
    combo->SetItemsFromStrings(rows);
}

} // namespace

using namespace EditorPanels;

LFontSelectionPanel::LFontSelectionPanel(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl(parent, name)
{
}

LFontSelectionPanel::LFontSelectionPanel(const WString& name) : LFontSelectionPanel(nullptr, name) {}

LFontSelectionPanel::~LFontSelectionPanel()
{
    mParentFont = nullptr;
}

// Looks the children up by their skin names. The two inheritance buttons sit one level deeper,
// inside inheritsFromPanel, so that panel has to be found before them. The code that uses these
// members directly tests them for null first, so a skin may leave a child out.
void LFontSelectionPanel::FindChildren()
{
    mOverrideFontName = FindChildAs<LButton>(this, u"buttonOverrideFontName");
    mOverrideFontStyle = FindChildAs<LButton>(this, u"buttonOverrideFontStyle");
    mOverrideFontSize = FindChildAs<LButton>(this, u"buttonOverrideFontSize");
    const RCPtr<LPanel> inherits = FindChildAs<LPanel>(this, u"inheritsFromPanel");
    mFromParent = FindChildAs<LButton>(inherits.Get(), u"buttonFromParent");
    mFromApp = FindChildAs<LButton>(inherits.Get(), u"buttonFromApp");
    mIsRelative = FindChildAs<LButton>(this, u"buttonIsRelative");
    mFontCombo = FindChildAs<LComboBox>(this, u"comboBoxFont");
    mStyleCombo = FindChildAs<LComboBox>(this, u"comboBoxStyle");
    mXOverflowCombo = FindChildAs<LComboBox>(this, u"comboBoxXTextOverflow");
    mYOverflowCombo = FindChildAs<LComboBox>(this, u"comboBoxYTextOverflow");
    mOverrideXOverflow = FindChildAs<LButton>(this, u"buttonOverrideXTextOverflow");
    mOverrideYOverflow = FindChildAs<LButton>(this, u"buttonOverrideYTextOverflow");
    mSizeField = FindChildAs<LNumericUpDown>(this, u"numericUpDownFontSize");
    mSubstituteNote = FindChildAs<LControl>(this, u"labelFontSubstitute");
}

ZEKRESULT LFontSelectionPanel::Initialize()
{
    const ZEKRESULT base = LPanel::Initialize();
    if (FAILED(base)) {
        return base;
    }
    try {
        // Has to come before the first registration below, because GetNotificationHandler is null
        // until the handler is made.
        CreateNotificationHandler();
        // From here until the end of the fill, changes the children report still reach
        // OnValueChange but are not passed on to the host. Both the normal end and the catch block
        // clear the flag again; left set, it would silence the panel for good.
        mUpdating = true;
        FindChildren();

        WStringArray names;
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            // GetTextOverflowNames appends, so without clearing, the vertical list would begin
            // with the three horizontal names and its rows would no longer match the overflow
            // values.
            names.Clear();
            GetTextOverflowNames(axis, names);
            FillRows(axis == 0 ? mXOverflowCombo : mYOverflowCombo, names);
        }
        if (mSizeField) {
            mSizeField->SetValueRange(kSizeMinimum, kSizeMaximum, 0);
            mSizeField->SetDecimalPlaces(kSizeDecimalPlaces);
            mSizeField->SetIncrement(kSizeStep);
        }

        // Binds one child to the shared handler and passes over a child the skin does not have.
        // The handler tells the senders apart itself.
        const auto watch = [this](const RCPtr<LControl>& child, const WChar* id) {
            if (child) {
                GetNotificationHandler()->RegisterForNotification(
                    &LFontSelectionPanel::OnValueChange, ConstRCPtr<LNotificationDistributor>(child.Get()), id);
            }
        };
        // Of the two inheritance buttons only this one is watched. GetFontDescriptor also reads
        // the choice from it alone, so mFromApp merely displays the opposite state.
        watch(mFromParent, u"NID_VALUE_CHANGE");
        watch(mIsRelative, u"NID_VALUE_CHANGE");
        watch(mFontCombo, u"NID_SELECTION_CHANGE");
        watch(mStyleCombo, u"NID_SELECTION_CHANGE");
        watch(mSizeField, u"NID_VALUE_CHANGE");
        watch(mOverrideFontName, u"NID_VALUE_CHANGE");
        watch(mOverrideFontStyle, u"NID_VALUE_CHANGE");
        watch(mOverrideFontSize, u"NID_VALUE_CHANGE");
        watch(mOverrideXOverflow, u"NID_VALUE_CHANGE");
        watch(mOverrideYOverflow, u"NID_VALUE_CHANGE");
        watch(mXOverflowCombo, u"NID_SELECTION_CHANGE");
        watch(mYOverflowCombo, u"NID_SELECTION_CHANGE");

        // The application's font is the system's default until a host names one.
        mAppFamily = GetDefaultFamily();
        mAppSize = kDefaultSize;
        names.Clear();
        // The result is not checked: with no installed family the list stays empty, and
        // SelectFamily can still show a name that has no row.
        GetFontFamilyNames(names);
        FillRows(mFontCombo, names);

        names.Clear();
        for (const WChar* style : kStyleNames) {
            names.Add(WString(style));
        }
        FillRows(mStyleCombo, names);

        // The same panel class serves the application editor, recognised by its parent's name.
        // There the three override buttons get captions of their own from the string table.
        if (GetParent() && GetParent()->GetName() == WString(kAppEditorName)) {
            const std::pair<const RCPtr<LButton>*, const WChar*> labels[] = {
                {&mOverrideFontName, u"LABEL_APP_FONT_NAME"},
                {&mOverrideFontStyle, u"LABEL_APP_FONT_STYLE"},
                {&mOverrideFontSize, u"LABEL_APP_FONT_SIZE"},
            };
            for (const auto& [button, id] : labels) {
                if (!*button) {
                    continue;
                }
                WString text;
                if (const ConstRCPtr<LStringTable> table = (*button)->GetStringTable()) {
                    table->GetString(id, text);
                }
                (*button)->SetTextIfChanged(text);
            }
        }
        mUpdating = false;
        return S_OK;
    } catch (const std::runtime_error&) {
        mUpdating = false;
        return E_FAIL;
    }
}

ZEKRESULT LFontSelectionPanel::GetFontFamilyNames(IArray<WString>& names)
{
    return CollectFamilyNames(names, Platform::Fonts::ListFamilies());
}

// Takes the families as an argument instead of asking the system, so the sorting and the removal
// of duplicates do not depend on what is installed. For example, "arial", "DejaVu Sans", "" and
// "Arial" come out as "Arial" and "DejaVu Sans".
ZEKRESULT LFontSelectionPanel::CollectFamilyNames(IArray<WString>& names, std::span<const std::string> families)
{
    std::vector<WString> sorted;
    for (const std::string& family : families) {
        if (!family.empty()) {
            sorted.push_back(FromUtf8(family));
        }
    }
    // Ignoring case, as fontconfig compares family names; names that differ
    // only in case keep one order between them.
    std::sort(sorted.begin(), sorted.end(), [](const WString& a, const WString& b) {
        const int folded = a.Compare(b, false);
        return folded != 0 ? folded < 0 : a.Compare(b, true) < 0;
    });
    // std::unique drops only neighbouring duplicates and keeps the first of each run, so it relies
    // on the sort having put names that differ only in case side by side.
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const WString& a, const WString& b) { return a.Compare(b, false) == 0; }),
                 sorted.end());
    names.Clear();
    for (const WString& name : sorted) {
        names.Add(name);
    }
    return names.GetCount() == 0 ? E_FAIL : S_OK;
}

WString LFontSelectionPanel::GetDefaultFamily()
{
    return FromUtf8(Platform::Fonts::MatchFamily("sans-serif"));
}

WString LFontSelectionPanel::GetDrawingFamily(const WString& family)
{
    if (family.IsEmpty()) {
        return WString();
    }
    const WString drawn = FromUtf8(Platform::Fonts::MatchFamily(ToUtf8(family)));
    // When no match is found, drawn is empty and differs from the family, so the empty string is
    // returned here too. Callers need only one test for "nothing to note".
    return drawn.Compare(family, false) == 0 ? WString() : drawn;
}

// The order is fixed because the row number is stored as the overflow value: 0 for Clip, 1 for
// Expand and 2 for Wrap, which only the horizontal axis offers. The names are added behind
// whatever the array already holds.
ZEKRESULT LFontSelectionPanel::GetTextOverflowNames(std::int32_t axis, IArray<WString>& names)
{
    if (axis != 0 && axis != 1) {
        return E_FAIL;
    }
    names.Add(WString(u"Clip"));
    names.Add(WString(u"Expand"));
    if (axis == 0) {
        names.Add(WString(u"Wrap"));
    }
    return S_OK;
}

const WChar* LFontSelectionPanel::GetStyleName(std::int32_t style)
{
    return style >= 0 && style < kStyleCount ? kStyleNames[style] : nullptr;
}

// Picks the inherited values by the button's present state, so the handler follows a choice made
// since the font was shown. The values themselves are the copies SetFontDescriptor took.
LFontSelectionPanel::Fallback LFontSelectionPanel::CurrentFallback() const
{
    if (IsOn(mFromParent)) {
        return Fallback{mParentFamily, mParentSize, mParentStyle};
    }
    return Fallback{mAppFamily, mAppSize, mAppStyle};
}

// Shows a family whether or not it has a row. Row -1 clears the selection, and the name is then
// kept in mUnlistedFamily, from which GetFontDescriptor reads it back; otherwise showing and
// reading a font would lose a family that is not installed here.
void LFontSelectionPanel::SelectFamily(const WString& family)
{
    if (!mFontCombo) {
        return;
    }
    const RCPtr<LListBox> list = mFontCombo->GetListBox();
    const std::int32_t row = list ? list->SelectItemByText(family, -1, true) : -1;
    mFontCombo->SetSelectedIndex(row);
    // A family this machine lacks keeps its name in the description.
    mUnlistedFamily = row < 0 ? family : WString();
    if (row < 0) {
        // No row (a family no face here is named after): the face shows the
        // family all the same, so that a person sees what the font says.
        mFontCombo->SetTextIfChanged(family);
    }
    // Called here for both cases, because the handler updates the note only when a row is selected
    // and would miss an unlisted family.
    ShowDrawingFamily(family);
}

void LFontSelectionPanel::ShowDrawingFamily(const WString& family)
{
    if (!mSubstituteNote) {
        return;
    }
    const WString drawn = GetDrawingFamily(family);
    // An empty text removes the note left by an earlier family when the present one draws itself.
    mSubstituteNote->SetTextIfChanged(
        drawn.IsEmpty() ? WString() : FormatEditorText(mSubstituteNote->GetStringTableText(kDrawnWithId), {drawn}));
}

void LFontSelectionPanel::SetSizeField(double value)
{
    SetFieldValue(mSizeField.Get(), value);
}

ZEKRESULT LFontSelectionPanel::SetFontDescriptor(const ConstRCPtr<LFontDescriptor>& font,
                                                 const ConstRCPtr<LFontDescriptor>& appFont,
                                                 const ConstRCPtr<LFontDescriptor>& parentFont, bool inheritsFromParent)
{
    // Refused before anything is touched, so a null font leaves the panel as it was and mUpdating
    // unchanged.
    if (!font) {
        return E_INVALIDARG;
    }
    // Holds a reference for the length of the call, so that the panel survives if something run by
    // a child's change releases the last other one.
    const RCPtr<LFontSelectionPanel> self(this);
    mUpdating = true;
    mParentFont = parentFont;

    SetOn(mFromParent, inheritsFromParent);
    SetOn(mFromApp, !inheritsFromParent);
    SetOn(mIsRelative, font->sizeIsRelative);
    // Without a parent font there is nothing to inherit from, so the choice cannot be made.
    Enable(mFromParent.Get(), static_cast<bool>(parentFont));

    // A null application font keeps the values of the previous call, or at first the defaults set
    // by Initialize.
    if (appFont) {
        // An application font without a family is drawn in the default family.
        mAppFamily = appFont->family.IsEmpty() ? GetDefaultFamily() : appFont->family;
        mAppSize = appFont->size;
        mAppStyle = appFont->style;
        mAppXOverflow = appFont->xOverflow;
        mAppYOverflow = appFont->yOverflow;
    }
    if (mParentFont && inheritsFromParent) {
        mParentFamily = mParentFont->family;
        mParentSize = mParentFont->size;
        mParentStyle = mParentFont->style;
    }
    // Follows the argument rather than the button, unlike CurrentFallback, which serves later
    // changes.
    const Fallback fallback = inheritsFromParent ? Fallback{mParentFamily, mParentSize, mParentStyle}
                                                 : Fallback{mAppFamily, mAppSize, mAppStyle};

    // An empty family means unset. The combo box then shows the inherited family but is disabled,
    // so a font without a family whose parent uses "Arial" shows "Arial" greyed out.
    const bool hasFamily = !font->family.IsEmpty();
    SetOn(mOverrideFontName, hasFamily);
    SelectFamily(hasFamily ? font->family : fallback.family);
    Enable(mFontCombo.Get(), hasFamily);

    // -1 marks an unset style. 0 cannot serve for that, since it is REGULAR, a style a font may
    // set on purpose.
    const bool hasStyle = font->style != -1;
    SetOn(mOverrideFontStyle, hasStyle);
    SelectIndex(mStyleCombo, hasStyle ? font->style : fallback.style);
    Enable(mStyleCombo.Get(), hasStyle);

    const bool hasSize = font->size > 0.0f;
    SetOn(mOverrideFontSize, hasSize);
    SetSizeField(font->size);
    Enable(mSizeField.Get(), hasSize);
    if (!hasSize) {
        SetSizeField(fallback.size);
        Enable(mIsRelative.Get(), false);
    } else {
        Enable(mIsRelative.Get(), font->sizeIsRelative);
    }

    // Unset has its own marker here as well, because row 0 is a real choice, Clip.
    const bool hasX = font->xOverflow != LFontDescriptor::kOverflowUnset;
    SetOn(mOverrideXOverflow, hasX);
    SelectIndex(mXOverflowCombo, hasX ? font->xOverflow : mAppXOverflow);
    Enable(mXOverflowCombo.Get(), hasX);

    const bool hasY = font->yOverflow != LFontDescriptor::kOverflowUnset;
    SetOn(mOverrideYOverflow, hasY);
    SelectIndex(mYOverflowCombo, hasY ? font->yOverflow : mAppYOverflow);
    Enable(mYOverflowCombo.Get(), hasY);

    mUpdating = false;
    return S_OK;
}

ZEKRESULT LFontSelectionPanel::GetFontDescriptor(ConstRCPtr<LFontDescriptor>& font, bool& inheritsFromParent) const
{
    // Starts from a new description and fills in only what is overridden, so greyed fallback
    // values never end up in the result as if they had been set.
    const RCPtr<LFontDescriptor> out(new LFontDescriptor());
    inheritsFromParent = IsOn(mFromParent);
    if (IsOn(mOverrideFontName)) {
        // A selected row wins over mUnlistedFamily, which may still hold an older name: choosing a
        // row by hand does not clear it.
        out->family = SelectedIndex(mFontCombo) >= 0 ? mFontCombo->GetText() : mUnlistedFamily;
    }
    if (IsOn(mOverrideFontStyle)) {
        out->style = SelectedIndex(mStyleCombo);
    }
    if (IsOn(mOverrideFontSize)) {
        out->size = static_cast<float>(FieldValue(mSizeField.Get()));
        out->sizeIsRelative = IsOn(mIsRelative);
    }
    out->xOverflow = IsOn(mOverrideXOverflow) ? SelectedIndex(mXOverflowCombo) : LFontDescriptor::kOverflowUnset;
    out->yOverflow = IsOn(mOverrideYOverflow) ? SelectedIndex(mYOverflowCombo) : LFontDescriptor::kOverflowUnset;
    font = out;
    return S_OK;
}

// Serves all watched children; each block acts only on its own sender. Switching an override on
// just enables the value control, so editing starts from the inherited value shown there.
// Switching it off disables the control and puts the inherited value back.
ZEKRESULT LFontSelectionPanel::OnValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                             const ConstRCPtr<LNotification>&)
{
    const RCPtr<LFontSelectionPanel> self(this);
    if (IsFrom(distributorRCPtr, mOverrideFontName.Get())) {
        const bool on = IsOn(mOverrideFontName);
        Enable(mFontCombo.Get(), on);
        if (!on) {
            SelectFamily(CurrentFallback().family);
        }
    }
    if (IsFrom(distributorRCPtr, mFontCombo.Get()) && SelectedIndex(mFontCombo) >= 0) {
        // A row chosen: the note follows its family.
        ShowDrawingFamily(mFontCombo->GetText());
    }
    if (IsFrom(distributorRCPtr, mOverrideFontStyle.Get())) {
        const bool on = IsOn(mOverrideFontStyle);
        Enable(mStyleCombo.Get(), on);
        if (!on) {
            SelectIndex(mStyleCombo, CurrentFallback().style);
        }
    }
    if (IsFrom(distributorRCPtr, mOverrideFontSize.Get())) {
        const bool on = IsOn(mOverrideFontSize);
        Enable(mSizeField.Get(), on);
        Enable(mIsRelative.Get(), on);
        if (!on) {
            // A relative size has no meaning without a size of its own, so the flag goes off
            // together with the override.
            SetOn(mIsRelative, false);
            SetSizeField(CurrentFallback().size);
        }
    }
    if (IsFrom(distributorRCPtr, mIsRelative.Get())) {
        // An inherited absolute size would be wrong as a relative one, so the field restarts at 0
        // when relative is switched on and returns to the inherited size when it is switched off.
        SetSizeField(IsOn(mIsRelative) ? 0.0 : CurrentFallback().size);
    }
    if (IsFrom(distributorRCPtr, mOverrideXOverflow.Get())) {
        const bool on = IsOn(mOverrideXOverflow);
        Enable(mXOverflowCombo.Get(), on);
        if (!on) {
            SelectIndex(mXOverflowCombo, mAppXOverflow);
        }
    }
    if (IsFrom(distributorRCPtr, mOverrideYOverflow.Get())) {
        const bool on = IsOn(mOverrideYOverflow);
        Enable(mYOverflowCombo.Get(), on);
        if (!on) {
            SelectIndex(mYOverflowCombo, mAppYOverflow);
        }
    }
    // The blocks above also run while the panel is being filled; only the report is held back, so
    // a host does not take its own SetFontDescriptor call for an edit.
    if (!mUpdating) {
        Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
    }
    // A nonzero result counts as handled in LHandledControl, so the notification is not passed on
    // to the panel base.
    return 1;
}

} // namespace ZEK
