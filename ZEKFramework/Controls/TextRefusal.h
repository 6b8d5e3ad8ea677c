// A field's refusal of a typed text: a message box that says why, once for
// the same text. The box takes the keyboard from the field's window, and the
// window has the field validate again when it gets the keyboard back; the
// text refused again then needs no second box. Fields that keep a refused
// text as typed (number fields, the colour selector's hex digits) share it.
// One who asks a field to take its text and says so in a box of its own
// (an editor that closes) holds the refusal's reason for that box
// (HeldReason) instead of a box of the field's own: one box, not two.
#pragma once

#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class TextRefusal {
public:
    // The icon flags of a warning box.
    static constexpr std::uint32_t kWarningIcon = 0x30;

    // The caption and the icon flags of the boxes this refusal shows.
    TextRefusal(const WChar* caption, std::uint32_t icon) : mCaption(caption), mIcon(icon) {}

    // Shows reason in a box (through the application services) unless text
    // is the text refused last.
    void Refuse(const WString& text, const WString& reason);
    // The field took a text, or had none: the next refusal is said whatever
    // its text.
    void Forget() { mRefusedText = WString(); }

    // While one lives on the UI thread, a refusal shows no box: its reason
    // goes into reason (a text refused before too), and the text counts as
    // said unless said is false (nobody says it: the next refusal of it
    // shows its box). Nested ones each hold until they end.
    class HeldReason {
    public:
        explicit HeldReason(WString& reason, bool said = true);
        ~HeldReason();
        HeldReason(const HeldReason&) = delete;
        HeldReason& operator=(const HeldReason&) = delete;

    private:
        WString* mPrevious;
        bool mPreviousSaid;
    };

private:
    const WChar* mCaption;
    std::uint32_t mIcon;
    // The text refused last; empty once a text was taken (an empty text is
    // never refused).
    WString mRefusedText;
};

} // namespace ZEK
