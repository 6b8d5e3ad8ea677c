// A sequence of random actions on the updater's window, made from a seed
// alone so that a run can be replayed: pointer clicks, double clicks, drags
// and wheel turns, keys and typed text, the window manager's close, resize
// and maximize, the person's steps of the simulated device (switching it
// into its boot loader, letting it restart after an update), and now and
// then the person's way to an upload (UPDATE FIRMWARE, the switch, NEXT).
//
// Pointer positions are fractions of the window's client area, so that an
// action lands on the same control whatever the window's place. Key
// combinations that the window manager keeps for itself (desktop switching,
// window cycling, its menus) are never made: Alt goes only with letters,
// digits and F4, and at most one modifier is held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZEK::Testing {

struct RandomAction {
    enum class Kind {
        Click,
        DoubleClick,
        Drag,
        Wheel,
        Key,
        Text,
        Close,
        Resize,
        Maximize,
        SwitchDevice,
        RestartDevice,
        Update,
    };
    // The modifier held around a key or a pointer action.
    enum class Modifier { Plain, Shift, Control, Alt };

    Kind kind = Kind::Click;
    // Click, DoubleClick, Drag, Wheel: where, as fractions (0..1) of the
    // client area; Drag: where it ends, which may be off the window
    // (-0.5..1.5), in steps pointer moves. Update: the first click at
    // (x, y), the second at (toX, toY).
    double x = 0;
    double y = 0;
    double toX = 0;
    double toY = 0;
    int steps = 1;
    // Click, DoubleClick: 1 (left), 2 (middle) or 3 (right). Wheel: the X
    // wheel button, 4 to 7, turned steps times.
    unsigned button = 1;
    Modifier modifier = Modifier::Plain;
    // Key: the X keysym.
    unsigned long key = 0;
    // Text: the characters typed, each a key of its own (capitals with Shift).
    std::string text;
    // Resize: the client area asked for, its top-left corner on a screen of
    // 1024 x 768.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// count actions from seed. The same seed gives the same sequence on every
// machine (the generator and every draw are fixed, none of the standard
// library's distributions is used).
std::vector<RandomAction> MakeRandomActions(std::uint64_t seed, int count);

// The simulated device's misbehaviour in the start-th start of the program
// (counted from 0) of a run from seed, blocks the blocks of the image: none
// in most starts, otherwise one "fault=" setting of the simulator.
std::string MakeDeviceFault(std::uint64_t seed, int start, int blocks);

// One line for a failure message, e.g. "click 1 at (0.41, 0.93)".
std::string Describe(const RandomAction& action);

} // namespace ZEK::Testing
