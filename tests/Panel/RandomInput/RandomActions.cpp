/*
 * Turns a seed into a list of input actions, into an optional fault setting for the simulated
 * device, and an action into a line of text. One engine is passed by reference through the
 * helpers, so each draw moves on the state that the next one sees. An action's kind is drawn first
 * and decides which further draws follow. Adding, dropping or reordering a draw therefore changes
 * the rest of the sequence for a given seed.
 */
#include "Panel/RandomInput/RandomActions.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <cstdio>
#include <random>
#include <string_view>

namespace ZEK::Testing {

namespace {

using Kind = RandomAction::Kind;
using Modifier = RandomAction::Modifier;

// The draws, on top of the standard's fixed 64-bit Mersenne twister.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : mEngine(seed) {}

    // 0 .. n-1.
    int Under(int n) { return static_cast<int>(mEngine() % static_cast<std::uint64_t>(n)); }
    // Both ends are included: Between(-6, 6) is -6 plus one of 13 values. high must not be below
    // low, or Under would get a count of zero or less.
    int Between(int low, int high) { return low + Under(high - low + 1); }
    // [0, 1).
    double Fraction() { return static_cast<double>(mEngine() >> 11) * 0x1.0p-53; }
    // One of the items, each as likely as its weight.
    template <class Item, std::size_t N>
    const Item& Weighted(const std::array<std::pair<int, Item>, N>& items)
    {
        int total = 0;
        for (const auto& [weight, item] : items) {
            total += weight;
        }
        // pick walks down the list, losing each weight it passes. With kKinds, a pick of 290 is
        // not below 275, becomes 15, and is below 30: DoubleClick.
        int pick = Under(total);
        for (const auto& [weight, item] : items) {
            if (pick < weight) {
                return item;
            }
            pick -= weight;
        }
        // With positive weights the loop has already returned, as pick starts below their sum;
        // this gives the function a value on its last path.
        return items.back().second;
    }
    template <class Item, std::size_t N>
    const Item& OneOf(const std::array<Item, N>& items)
    {
        return items[static_cast<std::size_t>(Under(static_cast<int>(N)))];
    }

private:
    std::mt19937_64 mEngine;
};

// Out of 1000.
constexpr std::array<std::pair<int, Kind>, 12> kKinds = {{
    {275, Kind::Click},
    {30, Kind::DoubleClick},
    {80, Kind::Drag},
    {80, Kind::Wheel},
    {330, Kind::Key},
    {50, Kind::Text},
    {5, Kind::Close},
    {40, Kind::Resize},
    {10, Kind::Maximize},
    {40, Kind::SwitchDevice},
    {35, Kind::RestartDevice},
    {25, Kind::Update},
}};

// The window's client area at its own size.
constexpr double kWidth = 800;
constexpr double kHeight = 630;

// A control's centre in pixels, measured on a client area of kWidth by kHeight.
struct Target {
    double x;
    double y;
};

// Where the controls are at the window's own size: UPDATE FIRMWARE, NEXT,
// ABORT, SCAN FOR DEVICE, SELECT FILE..., the menu bar's two entries and
// the first two rows of a menu, and EXIT (rarely: each exit costs a start).
constexpr std::array<std::pair<int, Target>, 10> kTargets = {{
    {4, {528, 603}},
    {4, {680, 401}},
    {3, {680, 441}},
    {2, {680, 121}},
    {2, {680, 293}},
    {2, {45, 12}},
    {2, {120, 12}},
    {2, {80, 36}},
    {2, {160, 60}},
    {1, {708, 603}},
}};

constexpr std::array<unsigned long, 26> kNavigationKeys = {
    XK_Tab, XK_Return, XK_space, XK_Escape,    XK_Up,     XK_Down, XK_Left, XK_Right, XK_Home,
    XK_End, XK_Prior,  XK_Next,  XK_BackSpace, XK_Delete, XK_F1,   XK_F2,   XK_F3,    XK_F4,
    XK_F5,  XK_F6,     XK_F7,    XK_F8,        XK_F9,     XK_F10,  XK_F11,  XK_F12,
};

constexpr std::string_view kTypedCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-/";

// Letters and digits are equally likely: 0 to 25 give a to z, 26 to 35 give 0 to 9, so 30 gives
// the key 4. This relies on the keysyms of each group being consecutive.
unsigned long CharacterKey(Draw& draw)
{
    const int n = draw.Under(36);
    return n < 26 ? XK_a + static_cast<unsigned long>(n) : XK_0 + static_cast<unsigned long>(n - 26);
}

// A point on the client area: on a control most of the time, anywhere else
// otherwise. A control is hit a few pixels around its centre.
void PickPoint(Draw& draw, RandomAction& action)
{
    // 0 to 3 out of ten, so four points in ten, aim at a control.
    if (draw.Under(10) < 4) {
        const Target& target = draw.Weighted(kTargets);
        // Pixels become a fraction here: 528 with an offset of -6 gives 522 / 800 = 0.6525. The
        // outermost targets keep more than the offset from the edges, so the result stays within 0
        // to 1; a new target has to do the same.
        action.x = (target.x + draw.Between(-6, 6)) / kWidth;
        action.y = (target.y + draw.Between(-4, 4)) / kHeight;
    } else {
        action.x = draw.Fraction();
        action.y = draw.Fraction();
    }
}

Modifier PointerModifier(Draw& draw)
{
    const int n = draw.Under(100);
    // 85 in 100 plain, 8 with Shift, 7 with Control. Alt is left out because it may go only with
    // keys.
    return n < 85 ? Modifier::Plain : n < 93 ? Modifier::Shift : Modifier::Control;
}

// Fills in just the fields its kind uses; the others keep the defaults of RandomAction.
RandomAction MakeAction(Draw& draw)
{
    RandomAction action;
    action.kind = draw.Weighted(kKinds);
    switch (action.kind) {
    case Kind::Click:
    case Kind::DoubleClick: {
        PickPoint(draw, action);
        const int n = draw.Under(100);
        // Left for 0 to 84, right for 85 to 94, middle for 95 to 99.
        action.button = n < 85 ? 1 : n < 95 ? 3 : 2;
        action.modifier = PointerModifier(draw);
        break;
    }
    case Kind::Drag:
        PickPoint(draw, action);
        // Stretches [0, 1) to [-0.5, 1.5): 0.1 becomes -0.3, left of the window, and 0.5 stays in
        // the middle. On each axis about half of the drags end outside.
        action.toX = draw.Fraction() * 2 - 0.5;
        action.toY = draw.Fraction() * 2 - 0.5;
        action.steps = draw.Between(2, 12);
        action.modifier = PointerModifier(draw);
        break;
    case Kind::Wheel:
        action.x = draw.Fraction();
        action.y = draw.Fraction();
        action.button = static_cast<unsigned>(draw.Between(4, 7));
        action.steps = draw.Between(1, 5);
        break;
    case Kind::Key: {
        const int n = draw.Under(100);
        action.modifier = n < 60   ? Modifier::Plain
                          : n < 80 ? Modifier::Shift
                          : n < 92 ? Modifier::Control
                                   : Modifier::Alt;
        // The modifier has to be known before the key, since kNavigationKeys holds keys that must
        // not be combined with Alt.
        if (action.modifier == Modifier::Alt) {
            // The window manager keeps Alt with Tab, Escape, space and the
            // arrows for itself.
            action.key = draw.Under(10) == 0 ? XK_F4 : CharacterKey(draw);
        } else {
            action.key = draw.Under(10) < 7 ? draw.OneOf(kNavigationKeys) : CharacterKey(draw);
        }
        break;
    }
    case Kind::Text: {
        const int length = draw.Between(1, 8);
        for (int i = 0; i < length; ++i) {
            action.text.push_back(
                kTypedCharacters[static_cast<std::size_t>(draw.Under(static_cast<int>(kTypedCharacters.size())))]);
        }
        break;
    }
    case Kind::Resize:
        action.width = draw.Between(200, 1024);
        action.height = draw.Between(150, 768);
        // The size is drawn first because it limits the corner: a width of 1000 leaves 0 to 24 for
        // left, and 1024 leaves only 0. The client area thus stays within 1024 x 768.
        action.left = draw.Between(0, 1024 - action.width);
        action.top = draw.Between(0, 768 - action.height);
        break;
    case Kind::Update:
        // Taken by index, so UPDATE FIRMWARE and NEXT must remain the first two entries of
        // kTargets. The exact centres are used, without an offset and without a draw.
        action.x = kTargets[0].second.x / kWidth;
        action.y = kTargets[0].second.y / kHeight;
        action.toX = kTargets[1].second.x / kWidth;
        action.toY = kTargets[1].second.y / kHeight;
        break;
    // These need no parameters and draw nothing beyond their kind.
    case Kind::Close:
    case Kind::Maximize:
    case Kind::SwitchDevice:
    case Kind::RestartDevice:
        break;
    }
    return action;
}

const char* ModifierText(Modifier modifier)
{
    switch (modifier) {
    case Modifier::Shift:
        return "Shift+";
    case Modifier::Control:
        return "Ctrl+";
    case Modifier::Alt:
        return "Alt+";
    case Modifier::Plain:
        break;
    }
    return "";
}

} // namespace

// The actions are drawn one after another from one engine, so a smaller count gives the beginning
// of a longer sequence. count must not be negative, as the cast would turn it into a huge size for
// reserve; 0 gives an empty list.
std::vector<RandomAction> MakeRandomActions(std::uint64_t seed, int count)
{
    Draw draw(seed);
    std::vector<RandomAction> actions;
    actions.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        actions.push_back(MakeAction(draw));
    }
    return actions;
}

// The seed is mixed with start + 1 rather than start: at start 0 the product would otherwise be 0
// and leave the plain seed, the very stream of the actions. The multiplier is odd, so different
// starts get different engine seeds.
std::string MakeDeviceFault(std::uint64_t seed, int start, int blocks)
{
    // A stream of its own, apart from the actions'.
    Draw draw(seed ^ (0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(start + 1)));
    constexpr std::array<const char*, 4> kFaults = {"timeout", "garble", "vanish", "nak-start"};
    // Two starts in three run without a fault, which the empty string stands for.
    if (draw.Under(3) != 0) {
        return {};
    }
    // Gives, for example, "fault=garble@120", with a number from 0 to blocks - 1. blocks must be
    // above 0, since Under divides by it.
    return std::string("fault=") + draw.OneOf(kFaults) + "@" + std::to_string(draw.Under(blocks));
}

// Positions are rounded to three decimals, so two actions that differ by less than that can read
// the same.
std::string Describe(const RandomAction& action)
{
    char text[160];
    const char* modifier = ModifierText(action.modifier);
    switch (action.kind) {
    case Kind::Click:
    case Kind::DoubleClick:
        std::snprintf(text, sizeof text, "%s%s %u at (%.3f, %.3f)", modifier,
                      action.kind == Kind::Click ? "click" : "double click", action.button, action.x, action.y);
        return text;
    case Kind::Drag:
        std::snprintf(text, sizeof text, "%sdrag from (%.3f, %.3f) to (%.3f, %.3f) in %d steps", modifier, action.x,
                      action.y, action.toX, action.toY, action.steps);
        return text;
    case Kind::Wheel:
        std::snprintf(text, sizeof text, "wheel button %u x%d at (%.3f, %.3f)", action.button, action.steps, action.x,
                      action.y);
        return text;
    case Kind::Key:
        // XKeysymToString returns null for a keysym without a name, which must not be appended to
        // a string; the keys drawn by MakeAction all have one.
        return std::string("key ") + modifier + XKeysymToString(action.key);
    case Kind::Text:
        return "type \"" + action.text + "\"";
    case Kind::Close:
        return "close (window manager)";
    case Kind::Resize:
        std::snprintf(text, sizeof text, "resize to %dx%d at (%d, %d)", action.width, action.height, action.left,
                      action.top);
        return text;
    case Kind::Maximize:
        return "maximize or restore (window manager)";
    case Kind::SwitchDevice:
        return "device: switch into the boot loader";
    case Kind::RestartDevice:
        return "device: restart after the update";
    case Kind::Update:
        return "UPDATE FIRMWARE, device: switch into the boot loader, NEXT";
    }
    // Reached only by a value outside the enumeration, as every Kind returns above.
    return "?";
}

} // namespace ZEK::Testing
