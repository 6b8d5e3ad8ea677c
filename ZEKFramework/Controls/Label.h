// The text control: shows one text through its looks and never takes the
// keyboard focus. The label draws nothing itself: its text is the control's
// label text, which every look places and clips with its own font. A skin
// may give each look a text of its own ("LABEL.LOOK.<n>" in the control's
// string table), which the label takes when that look is selected.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LLabel : public LControl {
public:
    // The skin class the control factory creates labels for.
    static constexpr const WChar* kClassName = u"Framework.Label";
    // The string-table prefix of the per-look texts; a decimal look index follows.
    static constexpr const WChar* kLookTextPrefix = u"LABEL.LOOK.";

    LLabel(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LLabel(const WString& name = WString());
    ~LLabel() override;

    // Makes look index the only visible one; then every "LABEL.LOOK.<n>"
    // entry whose number (read as _wtoi reads it: leading blanks and a sign
    // allowed, no digits give 0) equals index sets the text, in id order, so
    // the last matching id decides. A failed selection (E_INVALIDARG for an
    // index past the looks) changes neither looks nor text and is returned;
    // otherwise the selection's result.
    ZEKRESULT SetCurrentLook(std::uint32_t index) override;
    // Refuses the focus, also after the descriptor was applied again; 0.
    ZEKRESULT OnCreated() override;
    // The label's own text when the current look clips it, else the
    // configured tool-tip text.
    WString GetToolTipText() const override;
};

using LabelRCPtr = RCPtr<LLabel>;
using ConstLabelRCPtr = ConstRCPtr<LLabel>;

} // namespace ZEK
