#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"

#include "Platform/Graphics/FontFiles.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <stdexcept>

namespace ZEK {

namespace {

// The families the panel knows, in the order it offers them (the first
// stands out of alphabetical order).
const WChar* const kBuiltInFamilies[] = {
    u"Avenir Medium",
    u"Abadi MT Condensed Light",
    u"Aharoni",
    u"Aharoni Bold",
    u"Aldhabi",
    u"AlternateGothic2 BT",
    u"Andale Mono",
    u"Andalus",
    u"Angsana New",
    u"AngsanaUPC",
    u"Aparajita",
    u"Apple Chancery",
    u"Arabic Typesetting",
    u"Arial",
    u"Arial Black",
    u"Arial narrow",
    u"Arial Nova",
    u"Arial Rounded MT Bold",
    u"Arnoldboecklin",
    u"Avanta Garde",
    u"Bahnschrift",
    u"Bahnschrift Light",
    u"Bahnschrift SemiBold",
    u"Bahnschrift SemiLight",
    u"Baskerville",
    u"Batang",
    u"BatangChe",
    u"Big Caslon",
    u"BIZ UDGothic",
    u"BIZ UDMincho Medium",
    u"Blippo",
    u"Bodoni MT",
    u"Book Antiqua",
    u"Bookman",
    u"Bradley Hand",
    u"Browallia New",
    u"BrowalliaUPC",
    u"Brush Script MT",
    u"Brush Script Std",
    u"Brushstroke",
    u"Calibri",
    u"Calibri Light",
    u"Calisto MT",
    u"Cambodian",
    u"Cambria",
    u"Cambria Math",
    u"Candara",
    u"Century Gothic",
    u"Chalkduster",
    u"Cherokee",
    u"Comic Sans",
    u"Comic Sans MS",
    u"Consolas",
    u"Constantia",
    u"Copperplate",
    u"Copperplate Gothic Light",
    u"Copperplate Gothic Bold",
    u"Corbel",
    u"Cordia New",
    u"CordiaUPC",
    u"Coronetscript",
    u"Courier",
    u"Courier New",
    u"DaunPenh",
    u"David",
    u"DengXian",
    u"DFKai-SB",
    u"Didot",
    u"DilleniaUPC",
    u"DokChampa",
    u"Dotum",
    u"DotumChe",
    u"Ebrima",
    u"Estrangelo Edessa",
    u"EucrosiaUPC",
    u"Euphemia",
    u"FangSong",
    u"Florence",
    u"Franklin Gothic Medium",
    u"FrankRuehl",
    u"FreesiaUPC",
    u"Futara",
    u"Gabriola",
    u"Gadugi",
    u"Garamond",
    u"Gautami",
    u"Geneva",
    u"Georgia",
    u"Georgia Pro",
    u"Gill Sans",
    u"Gill Sans Nova",
    u"Gisha",
    u"Goudy Old Style",
    u"Gulim",
    u"GulimChe",
    u"Gungsuh",
    u"GungsuhChe",
    u"Hebrew",
    u"Hoefler Text",
    u"HoloLens MDL2 Assets",
    u"Impact",
    u"Ink Free",
    u"IrisUPC",
    u"Iskoola Pota",
    u"Japanese",
    u"JasmineUPC",
    u"Javanese Text",
    u"Jazz LET",
    u"KaiTi",
    u"Kalinga",
    u"Kartika",
    u"Khmer UI",
    u"KodchiangUPC",
    u"Kokila",
    u"Korean",
    u"Lao",
    u"Lao UI",
    u"Latha",
    u"Leelawadee",
    u"Leelawadee UI",
    u"Leelawadee UI Semilight",
    u"Levenim MT",
    u"LilyUPC",
    u"Lucida Bright",
    u"Lucida Console",
    u"Lucida Handwriting",
    u"Lucida Sans",
    u"Lucida Sans Typewriter",
    u"Lucida Sans Unicode",
    u"Lucidatypewriter",
    u"Luminari",
    u"Malgun Gothic",
    u"Malgun Gothic Semilight",
    u"Mangal",
    u"Marker Felt",
    u"Marlett",
    u"Meiryo",
    u"Meiryo UI",
    u"Microsoft Himalaya",
    u"Microsoft JhengHei",
    u"Microsoft JhengHei UI",
    u"Microsoft New Tai Lue",
    u"Microsoft PhagsPa",
    u"Microsoft Sans Serif",
    u"Microsoft Tai Le",
    u"Microsoft Uighur",
    u"Microsoft YaHei",
    u"Microsoft YaHei UI",
    u"Microsoft Yi Baiti",
    u"MingLiU",
    u"MingLiU_HKSCS",
    u"MingLiU_HKSCS-ExtB",
    u"MingLiU-ExtB",
    u"Miriam",
    u"Monaco",
    u"Mongolian Baiti",
    u"Montserrat Medium",
    u"MoolBoran",
    u"MS Gothic",
    u"MS Mincho",
    u"MS PGothic",
    u"MS PMincho",
    u"MS UI Gothic",
    u"MV Boli",
    u"Myanmar Text",
    u"Narkisim",
    u"Neue Haas Grotesk Text Pro",
    u"New Century Schoolbook",
    u"News Gothic MT",
    u"Nirmala UI",
    u"No automatic language associations",
    u"Noto",
    u"NSimSun",
    u"Nyala",
    u"Oldtown",
    u"Optima",
    u"Palatino",
    u"Palatino Linotype",
    u"papyrus",
    u"Parkavenue",
    u"Perpetua",
    u"Plantagenet Cherokee",
    u"PMingLiU",
    u"Raavi",
    u"Rockwell",
    u"Rockwell Extra Bold",
    u"Rockwell Nova",
    u"Rockwell Nova Cond",
    u"Rockwell Nova Extra Bold",
    u"Rod",
    u"Sakkal Majalla",
    u"Sanskrit Text",
    u"Segoe MDL2 Assets",
    u"Segoe Print",
    u"Segoe Script",
    u"Segoe UI",
    u"Segoe UI Emoji",
    u"Segoe UI Historic",
    u"Segoe UI Symbol",
    u"Shonar Bangla",
    u"Shruti",
    u"SimHei",
    u"SimKai",
    u"Simplified Arabic",
    u"Simplified Chinese",
    u"SimSun",
    u"SimSun-ExtB",
    u"Sitka",
    u"Snell Roundhan",
    u"Stencil Std",
    u"Sylfaen",
    u"Symbol",
    u"Tahoma",
    u"Thai",
    u"Times New Roman",
    u"Traditional Arabic",
    u"Traditional Chinese",
    u"Trattatello",
    u"Trebuchet MS",
    u"Tunga",
    u"UD Digi Kyokasho",
    u"UD Digi KyoKasho NK-R",
    u"UD Digi KyoKasho NP-R",
    u"UD Digi KyoKasho N-R",
    u"Urdu Typesetting",
    u"URW Chancery",
    u"Utsaah",
    u"Vani",
    u"Verdana",
    u"Verdana Pro",
    u"Vijaya",
    u"Vrinda",
    u"Webdings",
    u"Westminster",
    u"Wingdings",
    u"Yu Gothic",
    u"Yu Gothic UI",
    u"Yu Mincho",
    u"Zapf Chancery",
};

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
}

ZEKRESULT LFontSelectionPanel::Initialize()
{
    const ZEKRESULT base = LPanel::Initialize();
    if (FAILED(base)) {
        return base;
    }
    try {
        CreateNotificationHandler();
        mUpdating = true;
        FindChildren();

        WStringArray names;
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            names.Clear();
            GetTextOverflowNames(axis, names);
            FillRows(axis == 0 ? mXOverflowCombo : mYOverflowCombo, names);
        }
        if (mSizeField) {
            mSizeField->SetValueRange(kSizeMinimum, kSizeMaximum, 0);
            mSizeField->SetDecimalPlaces(kSizeDecimalPlaces);
            mSizeField->SetIncrement(kSizeStep);
        }

        const auto watch = [this](const RCPtr<LControl>& child, const WChar* id) {
            if (child) {
                GetNotificationHandler()->RegisterForNotification(
                    &LFontSelectionPanel::OnValueChange, ConstRCPtr<LNotificationDistributor>(child.Get()), id);
            }
        };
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
        GetFontFamilyNames(names);
        FillRows(mFontCombo, names);

        names.Clear();
        for (const WChar* style : kStyleNames) {
            names.Add(WString(style));
        }
        FillRows(mStyleCombo, names);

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
    return CollectFamilyNames(names, &LFont::IsFamilyInstalled, GetDefaultFamily());
}

ZEKRESULT LFontSelectionPanel::CollectFamilyNames(IArray<WString>& names, const InstalledCheck& installed,
                                                  const WString& defaultFamily)
{
    names.Clear();
    for (const WChar* family : kBuiltInFamilies) {
        const WString name(family);
        if (installed && installed(name)) {
            names.Add(name);
        }
    }
    if (!defaultFamily.IsEmpty()) {
        bool listed = false;
        for (std::uint32_t i = 0; i < names.GetCount() && !listed; ++i) {
            listed = names.GetAt(i)->Compare(defaultFamily, false) == 0;
        }
        if (!listed) {
            names.Add(defaultFamily);
        }
    }
    return names.GetCount() == 0 ? E_FAIL : S_OK;
}

WString LFontSelectionPanel::GetDefaultFamily()
{
    return FromUtf8(Platform::Fonts::MatchFamily("sans-serif"));
}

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

LFontSelectionPanel::Fallback LFontSelectionPanel::CurrentFallback() const
{
    if (IsOn(mFromParent)) {
        return Fallback{mParentFamily, mParentSize, mParentStyle};
    }
    return Fallback{mAppFamily, mAppSize, mAppStyle};
}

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
        // No row: the face shows nothing rather than the family before.
        mFontCombo->SetTextIfChanged(WString());
    }
}

void LFontSelectionPanel::SetSizeField(double value)
{
    SetFieldValue(mSizeField.Get(), value);
}

ZEKRESULT LFontSelectionPanel::SetFontDescriptor(const ConstRCPtr<LFontDescriptor>& font,
                                                 const ConstRCPtr<LFontDescriptor>& appFont,
                                                 const ConstRCPtr<LFontDescriptor>& parentFont, bool inheritsFromParent)
{
    if (!font) {
        return E_INVALIDARG;
    }
    const RCPtr<LFontSelectionPanel> self(this);
    mUpdating = true;
    mParentFont = parentFont;

    SetOn(mFromParent, inheritsFromParent);
    SetOn(mFromApp, !inheritsFromParent);
    SetOn(mIsRelative, font->sizeIsRelative);
    Enable(mFromParent.Get(), static_cast<bool>(parentFont));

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
    const Fallback fallback = inheritsFromParent ? Fallback{mParentFamily, mParentSize, mParentStyle}
                                                 : Fallback{mAppFamily, mAppSize, mAppStyle};

    const bool hasFamily = !font->family.IsEmpty();
    SetOn(mOverrideFontName, hasFamily);
    SelectFamily(hasFamily ? font->family : fallback.family);
    Enable(mFontCombo.Get(), hasFamily);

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
    const RCPtr<LFontDescriptor> out(new LFontDescriptor());
    inheritsFromParent = IsOn(mFromParent);
    if (IsOn(mOverrideFontName)) {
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
            SetOn(mIsRelative, false);
            SetSizeField(CurrentFallback().size);
        }
    }
    if (IsFrom(distributorRCPtr, mIsRelative.Get())) {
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
    if (!mUpdating) {
        Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
    }
    return 1;
}

} // namespace ZEK
