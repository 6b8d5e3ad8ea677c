// Why a loaded (or edited) application description cannot start a program's
// window, said for a person before any window or control is made: a skin
// without the control the main window is made from, a main control whose
// size no window can have, a control without a child its class needs (the
// rules the factory holds), an image its parts are drawn from that cannot be
// had. Each text names the description (as the factory names it, or as the
// caller does), the control by its path (the skin's name and the control
// names joined by "/") or the part or image, and what is wrong with it.
#pragma once

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <string>

namespace ZEK {
class LAppSkin;
class LApplicationDescriptor;
} // namespace ZEK

namespace ZEK::DescriptionChecks {

// Why the main window cannot be made from skin: it has no top-level control
// named mainControlName, or that control's size is none the window system
// makes (each side from 1 to the largest window side). description names the
// description ("the description \"<file>\""; empty: not named). Empty when
// the window can be made.
std::string DescribeMainWindowProblem(const LAppSkin& skin, const WString& mainControlName,
                                      const std::string& description);

// A rule of a control class that its children break (broken false: none
// is): the rule, the child that counts for it (the first of the name; null
// when there is none) and whether a later child of the name has the class
// the rule asks for, hidden by the first.
struct RequiredChildBreach {
    bool broken = false;
    RequiredChildRule rule{};
    ConstRCPtr<LControlDescriptor> found;
    bool hiddenMatch = false;
};

// The first rule of the factory's rules for parentClass that children break,
// in the rules' order; skipped is the index of a child to leave out (one
// about to be removed), or -1; with onlyName, only the rule of that child
// name counts.
RequiredChildBreach FindRequiredChildBreach(const LControlFactory& factory, const WString& parentClass,
                                            const LControlDescriptor::SubControlList* children,
                                            std::int64_t skipped = -1, const WString* onlyName = nullptr);

// What a breach means, said after the path of the control that has it
// ("has no child ...", or of the child that counts, "... has the class ...").
// The path is the one of that control (with the child's name for a child
// of another class); empty for no breach.
std::string DescribeBreach(const RequiredChildBreach& breach, const WString& parentClass, std::string& path);

// Why a control of application lacks a child its class needs, by the
// factory's rules: the first such control (skins in order, each control
// before its sub-controls), by its path, with description, the child, the
// class the rules ask for and what stands in its place. Empty when none does.
std::string DescribeMissingRequiredChild(const LControlFactory& factory, const LApplicationDescriptor& application,
                                         const std::string& description);

// Why an image that the parts loaded so far (the part registry, the
// description's parts among them) are drawn from cannot be had: the first
// such image with the reason LBitmap gives, the first part drawn from it and
// how many more are, and how many other images cannot be had either. The
// images are loaded to find out, and their reasons count as told (LBitmap
// writes no line of its own for them later). Empty when every image loads.
std::string DescribeUnusableImage(const std::string& description);

} // namespace ZEK::DescriptionChecks
