/*
 * Lets a person choose a colour in three linked ways: a combo box of named colours, a hex text and
 * four up-downs for red, green, blue and alpha. The up-downs hold the colour: GetColor reads it
 * from them, and SetColor writes a colour to all three places. An edit arrives in
 * OnColorEditNotification, which works out the new colour, passes it through SetColor and then
 * reports "NID_VALUE_CHANGE"; typed hex text goes through OnHexTextValidating. mUpdating is set
 * while SetColor writes, so what the children report meanwhile is not taken for an edit. All
 * panels share one list of named colours, which Initialize fills when it is empty and the last
 * panel's destructor empties.
 */
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"

#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/Controls/SkinEditor/EditorChildren.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/TaggableConstWrapper.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <cmath>
#include <stdexcept>

namespace ZEK {

// Values are 0xAARRGGBB: Orange, 0xFFFFA500, is opaque with red 255, green 165 and blue 0.
// Transparent is the only entry whose alpha is 0. The order here becomes the row order of the
// combo box, and SetColor stops at the first row that matches, which matters for entries of equal
// value such as Aqua and Cyan or Fuchsia and Magenta.
const LColorizerColorSelectorPanel::NamedColor LColorizerColorSelectorPanel::kNamedColors[] = {
    {u"AliceBlue", 0xFFF0F8FF},
    {u"AntiqueWhite", 0xFFFAEBD7},
    {u"Aqua", 0xFF00FFFF},
    {u"Aquamarine", 0xFF7FFFD4},
    {u"Azure", 0xFFF0FFFF},
    {u"Beige", 0xFFF5F5DC},
    {u"Bisque", 0xFFFFE4C4},
    {u"Black", 0xFF000000},
    {u"BlanchedAlmond", 0xFFFFEBCD},
    {u"Blue", 0xFF0000FF},
    {u"BlueViolet", 0xFF8A2BE2},
    {u"Brown", 0xFFA52A2A},
    {u"BurlyWood", 0xFFDEB887},
    {u"CadetBlue", 0xFF5F9EA0},
    {u"Chartreuse", 0xFF7FFF00},
    {u"Chocolate", 0xFFD2691E},
    {u"Coral", 0xFFFF7F50},
    {u"CornflowerBlue", 0xFF6495ED},
    {u"Cornsilk", 0xFFFFF8DC},
    {u"Crimson", 0xFFDC143C},
    {u"Cyan", 0xFF00FFFF},
    {u"DarkBlue", 0xFF00008B},
    {u"DarkCyan", 0xFF008B8B},
    {u"DarkGoldenrod", 0xFFB8860B},
    {u"DarkGray", 0xFFA9A9A9},
    {u"DarkGreen", 0xFF006400},
    {u"DarkKhaki", 0xFFBDB76B},
    {u"DarkMagenta", 0xFF8B008B},
    {u"DarkOliveGreen", 0xFF556B2F},
    {u"DarkOrange", 0xFFFF8C00},
    {u"DarkOrchid", 0xFF9932CC},
    {u"DarkRed", 0xFF8B0000},
    {u"DarkSalmon", 0xFFE9967A},
    {u"DarkSeaGreen", 0xFF8FBC8B},
    {u"DarkSlateBlue", 0xFF483D8B},
    {u"DarkSlateGray", 0xFF2F4F4F},
    {u"DarkTurquoise", 0xFF00CED1},
    {u"DarkViolet", 0xFF9400D3},
    {u"DeepPink", 0xFFFF1493},
    {u"DeepSkyBlue", 0xFF00BFFF},
    {u"DimGray", 0xFF696969},
    {u"DodgerBlue", 0xFF1E90FF},
    {u"Firebrick", 0xFFB22222},
    {u"FloralWhite", 0xFFFFFAF0},
    {u"ForestGreen", 0xFF228B22},
    {u"Fuchsia", 0xFFFF00FF},
    {u"Gainsboro", 0xFFDCDCDC},
    {u"GhostWhite", 0xFFF8F8FF},
    {u"Gold", 0xFFFFD700},
    {u"Goldenrod", 0xFFDAA520},
    {u"Gray", 0xFF808080},
    {u"Green", 0xFF008000},
    {u"GreenYellow", 0xFFADFF2F},
    {u"Honeydew", 0xFFF0FFF0},
    {u"HotPink", 0xFFFF69B4},
    {u"IndianRed", 0xFFCD5C5C},
    {u"Indigo", 0xFF4B0082},
    {u"Ivory", 0xFFFFFFF0},
    {u"Khaki", 0xFFF0E68C},
    {u"Lavender", 0xFFE6E6FA},
    {u"LavenderBlush", 0xFFFFF0F5},
    {u"LawnGreen", 0xFF7CFC00},
    {u"LemonChiffon", 0xFFFFFACD},
    {u"LightBlue", 0xFFADD8E6},
    {u"LightCoral", 0xFFF08080},
    {u"LightCyan", 0xFFE0FFFF},
    {u"LightGoldenrodYellow", 0xFFFAFAD2},
    {u"LightGray", 0xFFD3D3D3},
    {u"LightGreen", 0xFF90EE90},
    {u"LightPink", 0xFFFFB6C1},
    {u"LightSalmon", 0xFFFFA07A},
    {u"LightSeaGreen", 0xFF20B2AA},
    {u"LightSkyBlue", 0xFF87CEFA},
    {u"LightSlateGray", 0xFF778899},
    {u"LightSteelBlue", 0xFFB0C4DE},
    {u"LightYellow", 0xFFFFFFE0},
    {u"Lime", 0xFF00FF00},
    {u"LimeGreen", 0xFF32CD32},
    {u"Linen", 0xFFFAF0E6},
    {u"Magenta", 0xFFFF00FF},
    {u"Maroon", 0xFF800000},
    {u"MediumAquamarine", 0xFF66CDAA},
    {u"MediumBlue", 0xFF0000CD},
    {u"MediumOrchid", 0xFFBA55D3},
    {u"MediumPurple", 0xFF9370DB},
    {u"MediumSeaGreen", 0xFF3CB371},
    {u"MediumSlateBlue", 0xFF7B68EE},
    {u"MediumSpringGreen", 0xFF00FA9A},
    {u"MediumTurquoise", 0xFF48D1CC},
    {u"MediumVioletRed", 0xFFC71585},
    {u"MidnightBlue", 0xFF191970},
    {u"MintCream", 0xFFF5FFFA},
    {u"MistyRose", 0xFFFFE4E1},
    {u"Moccasin", 0xFFFFE4B5},
    {u"NavajoWhite", 0xFFFFDEAD},
    {u"Navy", 0xFF000080},
    {u"OldLace", 0xFFFDF5E6},
    {u"Olive", 0xFF808000},
    {u"OliveDrab", 0xFF6B8E23},
    {u"Orange", 0xFFFFA500},
    {u"OrangeRed", 0xFFFF4500},
    {u"Orchid", 0xFFDA70D6},
    {u"PaleGoldenrod", 0xFFEEE8AA},
    {u"PaleGreen", 0xFF98FB98},
    {u"PaleTurquoise", 0xFFAFEEEE},
    {u"PaleVioletRed", 0xFFDB7093},
    {u"PapayaWhip", 0xFFFFEFD5},
    {u"PeachPuff", 0xFFFFDAB9},
    {u"Peru", 0xFFCD853F},
    {u"Pink", 0xFFFFC0CB},
    {u"Plum", 0xFFDDA0DD},
    {u"PowderBlue", 0xFFB0E0E6},
    {u"Purple", 0xFF800080},
    {u"Red", 0xFFFF0000},
    {u"RosyBrown", 0xFFBC8F8F},
    {u"RoyalBlue", 0xFF4169E1},
    {u"SaddleBrown", 0xFF8B4513},
    {u"Salmon", 0xFFFA8072},
    {u"SandyBrown", 0xFFF4A460},
    {u"SeaGreen", 0xFF2E8B57},
    {u"SeaShell", 0xFFFFF5EE},
    {u"Sienna", 0xFFA0522D},
    {u"Silver", 0xFFC0C0C0},
    {u"SkyBlue", 0xFF87CEEB},
    {u"SlateBlue", 0xFF6A5ACD},
    {u"SlateGray", 0xFF708090},
    {u"Snow", 0xFFFFFAFA},
    {u"SpringGreen", 0xFF00FF7F},
    {u"SteelBlue", 0xFF4682B4},
    {u"Tan", 0xFFD2B48C},
    {u"Teal", 0xFF008080},
    {u"Thistle", 0xFFD8BFD8},
    {u"Tomato", 0xFFFF6347},
    {u"Transparent", 0x00FFFFFF},
    {u"Turquoise", 0xFF40E0D0},
    {u"Violet", 0xFFEE82EE},
    {u"Wheat", 0xFFF5DEB3},
    {u"White", 0xFFFFFFFF},
    {u"WhiteSmoke", 0xFFF5F5F5},
    {u"Yellow", 0xFFFFFF00},
    {u"YellowGreen", 0xFF9ACD32},
};
// The array takes its size from the entries above, so the count follows when one is added or
// removed.
const std::uint32_t LColorizerColorSelectorPanel::kNamedColorCount = sizeof(kNamedColors) / sizeof(kNamedColors[0]);

namespace {

using SkinEditor::ChildAs;

// BuildNamedColors and SolidColorizer pass this and the same four zeros, so that the colorizers
// they make differ in colour alone and SetColor can compare them. It is also the starting colour
// of OnColorEditNotification.
constexpr ColorT<float> kSelectorNoColor(0.0f, 0.0f, 0.0f, 0.0f);

// Raised by the constructor and lowered by the destructor; reaching 0 empties the shared list of
// named colours. It is a plain integer without a lock, so it relies on panels being made and
// destroyed on one thread.
std::uint32_t gLivePanels = 0;

// The interned solid colorizer of color.
ConstRCPtr<LColorizer> SolidColorizer(const ColorT<float>& color)
{
    return LColorizer::GetGenerated(color, LColorizer::kSolid, kSelectorNoColor, 0.0f, 0.0f, 0.0f, 0.0f);
}

// The swatch bitmap a row of the named colours holds; null for other data.
const LBitmap* SwatchOf(const LRefCountedObject* data)
{
    // A dynamic_cast of null gives null, so a row without data needs no test of its own.
    const auto* wrapper = dynamic_cast<const LTaggableConstWrapper*>(data);
    return wrapper ? dynamic_cast<const LBitmap*>(wrapper->GetHeld().Get()) : nullptr;
}

// The hex field's text of color: eight upper-case digits, alpha first.
WString HexTextOf(const ColorT<float>& color)
{
    // The zero padding matters: Transparent becomes "00FFFFFF". Without it the text would be
    // "FFFFFF", which read back means red, green and blue with the alpha kept.
    return WString::Format(u"%08X", static_cast<unsigned>(color.ToARGB()));
}

bool IsHexDigit(WChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Why a typed hex text is no colour ColorT<float>::FromString reads: "0x"
// (or "0X") and 8, 6 or 2 hexadecimal digits in either case. Empty for such
// a text, and for an empty one.
WString WhyNoHexColour(const WString& text)
{
    // Characters are checked before the count, so "12G" is refused for its "G" and not for having
    // three digits. "0xFF00" has four digits after the prefix and is refused for the count.
    const std::int32_t length = text.GetLength();
    const std::int32_t first =
        length >= 2 && text.GetAt(0) == u'0' && (text.GetAt(1) == u'x' || text.GetAt(1) == u'X') ? 2 : 0;
    const WString takes(u" The field takes 8 hexadecimal digits (AARRGGBB), 6 (RRGGBB; the alpha stays) or 2 (the "
                        u"alpha alone), with or without \"0x\" before them.");
    const WString noColour = WString(u"\"") + text + WString(u"\" is not a colour: ");
    for (std::int32_t i = first; i < length; ++i) {
        const WChar c = text.GetAt(i);
        // A blank is no digit either, so a text with a space before or after the digits is
        // refused.
        if (!IsHexDigit(c)) {
            // A character beyond 16 bits is named whole.
            const std::int32_t units = c >= 0xD800 && c < 0xDC00 && i + 1 < length ? 2 : 1;
            return noColour + WString(u"\"") + text.Mid(i, units) + WString(u"\" is no hexadecimal digit.") + takes;
        }
    }
    const std::int32_t digits = length - first;
    // length is tested for the empty text, not digits: "0x" alone also has no digits but is
    // refused, with "it has no digits.".
    if (length == 0 || digits == 2 || digits == 6 || digits == 8) {
        return WString();
    }
    const WString count = digits == 0   ? WString(u"it has no digits.")
                          : digits == 1 ? WString(u"it has one digit.")
                                        : WString::Format(u"it has %d digits.", static_cast<int>(digits));
    return noColour + count + takes;
}

} // namespace

const ConstRCPtr<LColorizerColorSelectorPanel::NamedColorList>& LColorizerColorSelectorPanel::GetNamedColors()
{
    // The registries the entries end in exist before the list, so they are
    // still there when the list goes at exit.
    static const bool registriesFirst = (LColorizer::GetRegistryCount(), LBitmap::GetCacheCount(), true);
    // The list object stays the same until exit; only its contents come and go with the panels. It
    // is handed out as const, so BuildNamedColors and the destructor cast that away to change it.
    static const ConstRCPtr<NamedColorList> list(new NamedColorList());
    static_cast<void>(registriesFirst);
    return list;
}

std::uint32_t LColorizerColorSelectorPanel::GetLiveCount()
{
    return gLivePanels;
}

// Counted from construction and not from Initialize, so a panel that is never initialized still
// keeps the shared list filled while it lives.
LColorizerColorSelectorPanel::LColorizerColorSelectorPanel(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl(parent, name)
{
    ++gLivePanels;
}

// Delegates to the constructor above, so the panel is counted once.
LColorizerColorSelectorPanel::LColorizerColorSelectorPanel(const WString& name)
    : LColorizerColorSelectorPanel(nullptr, name)
{
}

LColorizerColorSelectorPanel::~LColorizerColorSelectorPanel()
{
    // The combo boxes hold the entries, not the list, so the list cannot
    // tell whether a panel still uses it: the count of live panels can.
    if (--gLivePanels == 0) {
        // The next panel to be initialized finds the list empty and builds it again, with swatches
        // measured on its own combo box.
        ConstCastRawPointer(GetNamedColors())->SetCount(0);
    }
    for (RCPtr<LNumericUpDown>& channel : mChannels) {
        channel = nullptr;
    }
    mRgbPanel = nullptr;
    mHexPanel = nullptr;
    mHexText = nullptr;
    mCombo = nullptr;
}

// Fills the shared list with one wrapped swatch bitmap for each table entry. It must run before
// the combo box gets its items, because the measuring ends by removing every row. The size comes
// from the panel that happens to build the list, and other panels reuse those swatches while the
// list stays filled.
void LColorizerColorSelectorPanel::BuildNamedColors()
{
    // The swatches are as large as the check boxes of the combo's rows,
    // measured on a row put in for the purpose.
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (mCombo) {
        const RCPtr<LListBox> rows = mCombo->GetListBox();
        mCombo->InsertItem(rows ? rows->GetItemCount() : 0, LStringableString::Create(WString()));
        // Without a combo box, or when the size cannot be read, both stay 0 and the swatches are
        // asked for with that size.
        if (FAILED(mCombo->GetCheckBoxSize(width, height))) {
            width = 0;
            height = 0;
        }
        if (rows) {
            // The selection is cleared first, so that it does not refer to a row that is about to
            // go. No handler is registered yet at this point, so nothing done here counts as a
            // choice of colour.
            mCombo->SetSelectedIndex(-1);
            rows->RemoveAllItems();
        }
    }
    const RCPtr<NamedColorList> list = ConstCastRCPtr(GetNamedColors());
    for (const NamedColor& entry : kNamedColors) {
        // The colorizer is created under the colour's name. The swatch made from it gives it back
        // through GetColorizer, which is how SetColor and OnColorEditNotification get from a row
        // to its colour.
        const ConstRCPtr<LColorizer> colorizer =
            LColorizer::GetOrCreate(WString(entry.name), ColorT<float>(entry.argb), LColorizer::kSolid,
                                    kSelectorNoColor, 0.0f, 0.0f, 0.0f, 0.0f);
        const ConstRCPtr<LBitmap> swatch = LBitmap::ApplyColorizer(colorizer, 1.0f, width, height, nullptr, nullptr);
        // The list takes taggable objects, so the bitmap goes in inside a wrapper, which SwatchOf
        // opens again. Appending keeps the index in the list equal to the index in the table.
        list->InsertAt(list->GetCount(), ConstCastRCPtr(ConstRCPtr<LTaggableObject>(
                                             LTaggableConstWrapper::Create(ConstRCPtr<LRefCountedObject>(swatch)))));
    }
}

// The order matters: the children are found and filled first, then the handlers are registered,
// and last the starting colour is written to all of them. A child that was not found leaves its
// member null, and the later code tests for that. A std::runtime_error on the way becomes E_FAIL.
ZEKRESULT LColorizerColorSelectorPanel::Initialize()
{
    const ZEKRESULT result = LPanel::Initialize();
    if (FAILED(result)) {
        return result;
    }
    // The handler must exist before registerFor and the validation set-up below ask for it.
    CreateNotificationHandler();
    try {
        mCombo = ChildAs<LCheckedComboBox>(this, u"comboBoxColor");
        if (mCombo) {
            // The rows' check boxes only show; a click picks the colour.
            if (const RCPtr<LButton> checkBox = mCombo->GetCheckBoxButton()) {
                checkBox->SetDisplayOnly(true);
            }
            if (mCombo->GetCheckedList()) {
                mCombo->GetCheckedList()->SetCheckBoxesDisplayOnly(true);
            }
        }
        const ConstRCPtr<NamedColorList>& list = GetNamedColors();
        // True for the first panel, and again for the first one initialized after the last was
        // destroyed; other panels take the list as it is.
        if (list->GetCount() == 0) {
            BuildNamedColors();
        }
        if (mCombo) {
            mCombo->SetItems(list);
            if (const RCPtr<LCheckedListBox>& rows = mCombo->GetCheckedList()) {
                // The icons are set by row number, so the rows must be in the combo box already;
                // row i shows entry i of the list.
                for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
                    const LBitmap* swatch = SwatchOf(list->GetAt(i)->Get());
                    rows->SetItemIcon(static_cast<std::int32_t>(i), ConstRCPtr<LBitmap>(swatch));
                }
            }
        }

        mHexPanel = ChildAs<LControl>(this, u"hexPanel");
        mHexText = ChildAs<LTextBox>(mHexPanel.Get(), u"textBox");
        if (mHexText) {
            // Every character gets in: one dropped on the way would make
            // what was typed another colour, or none (of "ff0000", "0000").
            mHexText->SetMaxLength(kHexMaxLength);
        }

        mRgbPanel = ChildAs<LControl>(this, u"rgbPanel");
        // This order fixes what the indices of mChannels mean: 0 red, 1 green, 2 blue, 3 alpha.
        // GetColor, SetColor and OnColorEditNotification rely on it.
        const char16_t* const channelNames[] = {u"numericUpDownR", u"numericUpDownG", u"numericUpDownB",
                                                u"numericUpDownA"};
        for (std::int32_t i = 0; i < 4; ++i) {
            mChannels[i] = ChildAs<LNumericUpDown>(mRgbPanel.Get(), channelNames[i]);
            if (mChannels[i]) {
                mChannels[i]->SetValueRange(0.0, 255.0, 0);
            }
        }
        // Alpha is set to full before the starting colour is read below, so the panel begins with
        // an opaque colour.
        if (mChannels[3]) {
            mChannels[3]->SetScaledValue(255.0);
        }

        const auto registerFor = [this](const RCPtr<LControl>& child, const WChar* id) {
            if (child) {
                GetNotificationHandler()->RegisterForNotification(
                    &LColorizerColorSelectorPanel::OnColorEditNotification,
                    ConstRCPtr<LNotificationDistributor>(child.Get()), id);
            }
        };
        // Combo box, up-downs and hex text share one handler, which tells them apart by the
        // sender.
        registerFor(mCombo, u"NID_SELECTION_CHANGE");
        for (const RCPtr<LNumericUpDown>& channel : mChannels) {
            registerFor(channel, u"NID_VALUE_CHANGE");
        }
        registerFor(mHexText, u"NID_TEXTBOX_VALIDATED");
        if (mHexText) {
            GetNotificationHandler()->RegisterForNotification(&LColorizerColorSelectorPanel::OnHexTextValidating,
                                                              ConstRCPtr<LNotificationDistributor>(mHexText.Get()),
                                                              u"NID_TEXTBOX_VALIDATING");
        }

        // Reading the up-downs and writing the result back brings the hex text and the combo box
        // into line with them. The handlers are registered by now, but mUpdating is set during
        // SetColor, so no "NID_VALUE_CHANGE" goes out.
        ColorT<float> color;
        GetColor(color);
        SetColor(color);
    } catch (const std::runtime_error&) {
        mUpdating = false;
        return E_FAIL;
    }
    mUpdating = false;
    return S_OK;
}

// Packs the four values into one number: red 255, green 165, blue 0 and alpha 255 give 0xFFFFA500.
// An up-down that is missing counts as 0, so without the alpha one the colour is fully
// transparent.
ZEKRESULT LColorizerColorSelectorPanel::GetColor(ColorT<float>& color) const
{
    std::uint32_t channels[4] = {};
    for (std::int32_t i = 0; i < 4; ++i) {
        if (mChannels[i]) {
            // The value goes through a signed integer because converting a negative double
            // straight to an unsigned type is undefined in C++. Fractions are cut off, and the
            // mask below keeps the low 8 bits.
            channels[i] = static_cast<std::uint32_t>(static_cast<std::int32_t>(mChannels[i]->GetValue()));
        }
    }
    const std::uint32_t argb =
        (channels[3] & 0xFFu) << 24 | (channels[0] & 0xFFu) << 16 | (channels[1] & 0xFFu) << 8 | (channels[2] & 0xFFu);
    color = ColorT<float>(argb);
    return S_OK;
}

// Writes to the up-downs and the hex text first, so they show the colour even when the combo box
// is missing or has no area. It raises no "NID_VALUE_CHANGE"; reporting is left to
// OnColorEditNotification.
ZEKRESULT LColorizerColorSelectorPanel::SetColor(const ColorT<float>& color)
{
    const SkinEditor::ScopedFlag updating(mUpdating);

    const float channels[4] = {color.r, color.g, color.b, color.a};
    for (std::int32_t i = 0; i < 4; ++i) {
        if (mChannels[i]) {
            // Channels run from 0 to 1 in the colour and from 0 to 255 in the up-downs: 1.0 is
            // written as 255.
            mChannels[i]->SetScaledValue(static_cast<double>(channels[i]) * 255.0);
        }
    }
    if (mHexText) {
        mHexText->SetText(HexTextOf(color));
    }
    if (!mCombo) {
        return S_OK;
    }
    // The size serves only the test below: the look's client area when there is a look, else the
    // whole control. Below half a unit it rounds to 0, and the combo box is then left as it was.
    double width = mCombo->GetRect().width;
    double height = mCombo->GetRect().height;
    if (const RCPtr<LLook> look = mCombo->GetLook(-1)) {
        width = look->GetClientRect().width;
        height = look->GetClientRect().height;
    }
    if (std::round(width) <= 0.0 || std::round(height) <= 0.0) {
        return S_OK;
    }
    const ConstRCPtr<LColorizer> colorizer = SolidColorizer(color);
    ConstRCPtr<LColorizer> shown;
    const ConstRCPtr<NamedColorList>& list = GetNamedColors();
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
        const LBitmap* swatch = SwatchOf(list->GetAt(i)->Get());
        // The comparison is with the whole colour, alpha included: red at half alpha does not
        // match the opaque Red row and is shown as a colour without a name.
        if (swatch && swatch->GetColorizer() && swatch->GetColorizer()->IsEqual(colorizer)) {
            mCombo->SetSelectedIndex(static_cast<std::int32_t>(i));
            shown = swatch->GetColorizer();
            break;
        }
    }
    // No row has this colour, so selection and text are cleared; otherwise the combo box would go
    // on naming the colour before it.
    if (!shown) {
        shown = colorizer;
        mCombo->SetSelectedIndex(-1);
        mCombo->SetText(WString());
    }
    // The face shows the colour over every look, tiled like the swatches.
    LookColorSetting setting;
    setting.colorizer = shown;
    setting.mode = kResizeTile;
    setting.flags = 0;
    mCombo->SetAllLookColors(setting);
    return S_OK;
}

ZEKRESULT LColorizerColorSelectorPanel::OnColorEditNotification(
    const ConstRCPtr<LNotificationDistributor>& distributorRCPtr, const ConstRCPtr<LNotification>&)
{
    if (mUpdating) {
        return 1;
    }
    const auto* sender = dynamic_cast<const LControl*>(distributorRCPtr.Get());
    // The combo box and the hex text name a colour of their own; the
    // up-downs still show the one before it.
    ColorT<float> shown;
    // Read before anything is written, so for the combo box and the hex text this is the old
    // colour to compare with. For an up-down it is already the new one, which is why named decides
    // about the report below.
    GetColor(shown);
    bool named = true;
    ColorT<float> color = kSelectorNoColor;
    if (mCombo && sender == mCombo.Get() && mCombo->GetSelectedIndex() >= 0) {
        const RCPtr<LListBox> rows = mCombo->GetListBox();
        const ConstRCPtr<LRefCountedObject> data =
            rows ? rows->GetItemData(mCombo->GetSelectedIndex()) : ConstRCPtr<LRefCountedObject>();
        const LBitmap* swatch = SwatchOf(data.Get());
        if (swatch && swatch->GetColorizer()) {
            color = swatch->GetColorizer()->color;
        }
        // A chosen colour keeps the alpha the panel shows, unless that is 0.
        const std::int32_t alpha = mChannels[3] ? static_cast<std::int32_t>(mChannels[3]->GetValue()) : 0;
        // With alpha 128 shown, choosing Red gives 0x80FF0000. With alpha 0 the entry's own alpha
        // stays, so Red comes out opaque; kept at 0, the choice would be invisible. A missing
        // alpha up-down counts as 0 here too.
        if ((alpha & 0xFF) != 0) {
            color.a = static_cast<float>(alpha & 0xFF) / 255.0f;
        }
    } else if (mHexText && sender == mHexText.Get()) {
        // Validation let only a colour through; six digits keep the alpha
        // shown, two the red, green and blue.
        if (!WhyNoHexColour(mHexText->GetText()).IsEmpty()) {
            return 1;
        }
        // Starting from the colour shown supplies the parts a short text leaves out: with
        // 0xFFFF0000 shown, "80" gives 0x80FF0000 and "00FF00" gives 0xFF00FF00. The narrowing to
        // AString loses nothing, as hexadecimal digits and "x" are ASCII.
        color = shown;
        color.FromString(AString(mHexText->GetText()).GetString());
    } else {
        // An up-down reports only a value that changed.
        named = false;
        GetColor(color);
    }
    // Written before the report goes out, so a listener that calls GetColor gets the new colour.
    // After an up-down this brings the hex text and the combo box into line.
    SetColor(color);
    // The hex text is validated again whenever it lets the focus go: a
    // colour that is the one shown is no change, and no edit to report.
    if (!named || color.ToARGB() != shown.ToARGB()) {
        Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
    }
    return 1;
}

ZEKRESULT LColorizerColorSelectorPanel::OnHexTextValidating(const ConstRCPtr<LNotificationDistributor>&,
                                                            const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Nothing is judged while SetColor writes the text itself, when the notification carries other
    // data, or when the text has already been refused.
    const auto* params = dynamic_cast<const LTextValidationParams*>(notificationRCPtr->GetData().Get());
    if (mUpdating || !params || !params->GetAccept()) {
        return 1;
    }
    const WString text = params->GetText();
    // An emptied field gets back the text of the colour shown instead of a refusal. Read again
    // afterwards, that text equals the colour shown, so no change is reported.
    if (text.IsEmpty()) {
        ColorT<float> shown;
        GetColor(shown);
        params->SetText(HexTextOf(shown));
        mHexRefusal.Forget();
        return 1;
    }
    const WString why = WhyNoHexColour(text);
    if (why.IsEmpty()) {
        // An accepted text clears the remembered refusal, as the empty field does above.
        mHexRefusal.Forget();
        return 1;
    }
    // The field keeps the text as typed, the colour stays, and the person
    // hears why.
    params->SetAccept(false);
    // Holds a reference to the panel until the method returns, so it cannot be destroyed while
    // Refuse is still running on its member.
    const RCPtr<LColorizerColorSelectorPanel> self(this);
    mHexRefusal.Refuse(text, why);
    return 1;
}

} // namespace ZEK
