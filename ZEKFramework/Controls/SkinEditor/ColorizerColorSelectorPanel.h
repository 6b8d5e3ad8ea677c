// The skin editor's colour editor: one RGBA colour shown three ways at once,
// as a named colour in a combo box whose rows carry a swatch, as eight
// hexadecimal digits (alpha, red, green, blue) and as four up-downs from 0 to
// 255. A user's edit in any of them is shown in the others and, when it
// changed the colour, reported to the owner with "NID_VALUE_CHANGE" (no
// data); SetColor reports nothing.
//
// The hex field takes every character typed or pasted, up to "0x" and eight
// digits: digits in either case, "0x" before them or not; eight set the
// colour, six its red, green and blue (the alpha stays), two its alpha
// alone. Any other text stays in the field as typed, the colour stays, and
// a box says why and what the field takes; an empty field shows the colour
// again.
//
// The 141 named colours and their swatches are made once and shared by all
// panels; the list lives while some panel does.
#pragma once

#include "ZEKFramework/Controls/CheckedComboBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Controls/TextRefusal.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <cstdint>

namespace ZEK {

class LColorizerColorSelectorPanel : public LHandledControl<LColorizerColorSelectorPanel, LPanel> {
public:
    using NamedColorList = LRCPtrArray<LTaggableObject, 1, 0>;

    static constexpr const WChar* kClassName = u"Framework.ControlEditorDialog.ColorSelectorPanel";
    // The hex field's length: "0x" and eight digits.
    static constexpr std::int32_t kHexMaxLength = 10;
    // The caption of the box that says why a hex text was refused.
    static constexpr const WChar* kHexRefusalCaption = u"Colour";

    // One named colour: its name and its colour packed as 0xAARRGGBB.
    struct NamedColor {
        const WChar* name;
        std::uint32_t argb;
    };
    // The named colours in the order of the combo box's rows.
    static const NamedColor kNamedColors[];
    static const std::uint32_t kNamedColorCount;

    LColorizerColorSelectorPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LColorizerColorSelectorPanel(const WString& name = WString());
    // The last live panel empties the shared list of named colours.
    ~LColorizerColorSelectorPanel() override;

    // Finds the children, builds the shared list when it is empty, fills the
    // combo box and shows opaque black. The base's failure unchanged;
    // E_FAIL for a runtime error on the way.
    ZEKRESULT Initialize() override;

    // The colour the four up-downs hold (each cut to an integer). 0.
    ZEKRESULT GetColor(ColorT<float>& color) const;
    // Shows color in the up-downs, the hex text and the combo box (the first
    // named colour that the colour's interned colorizer equals is selected;
    // else no row, and the face shows a swatch of the colour). Sends
    // nothing upward. 0.
    ZEKRESULT SetColor(const ColorT<float>& color);

    // An edit in one of the views: the colour it names is shown in all of
    // them and reported when it is not the one they showed (the hex text,
    // validated again as it lets the focus go, names the same colour). Six
    // or two hex digits change only the channels they hold. 1.
    ZEKRESULT OnColorEditNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                      const ConstRCPtr<LNotification>& notificationRCPtr);
    // The hex text about to be taken: refused as typed, with a box that says
    // why, when it is no colour; the colour shown when it is empty. 1.
    ZEKRESULT OnHexTextValidating(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr);

    const RCPtr<LCheckedComboBox>& GetComboBox() const { return mCombo; }
    const RCPtr<LTextBox>& GetHexTextBox() const { return mHexText; }
    // The up-downs of red, green, blue and alpha (index 0 to 3).
    const RCPtr<LNumericUpDown>& GetChannel(std::int32_t index) const { return mChannels[index]; }

    // The list the panels share; empty while no panel has initialised.
    static const ConstRCPtr<NamedColorList>& GetNamedColors();
    // The number of panels alive.
    static std::uint32_t GetLiveCount();

private:
    void BuildNamedColors();

    RCPtr<LCheckedComboBox> mCombo;
    RCPtr<LTextBox> mHexText;
    RCPtr<LControl> mHexPanel;
    RCPtr<LControl> mRgbPanel;
    // R, G, B, A.
    RCPtr<LNumericUpDown> mChannels[4];
    bool mUpdating = false;
    TextRefusal mHexRefusal{kHexRefusalCaption, TextRefusal::kWarningIcon};
};

using ColorizerColorSelectorPanelRCPtr = RCPtr<LColorizerColorSelectorPanel>;

} // namespace ZEK
