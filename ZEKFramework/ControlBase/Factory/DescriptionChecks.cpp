/*
 * Finds reasons why an application description cannot give a usable main window and returns each
 * as one English sentence, with an empty string meaning that nothing was found. Two independent
 * checks look at the main control's size and at the images that registered parts use. The third
 * walks every skin's control tree depth first, asks FindRequiredChildBreach whether a control's
 * direct children satisfy the factory's rules for its class, and has DescribeBreach word the first
 * breach. Those two are separate so that a caller can also test a child list on its own, with one
 * child left out or for one name only.
 */
#include "ZEKFramework/ControlBase/Factory/DescriptionChecks.h"

#include "Platform/Window/Window.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace ZEK::DescriptionChecks {

namespace {

// Controls nested deeper than this are not looked into (the loader refuses
// deeper nesting anyway).
constexpr std::uint32_t kMaxDepth = 64;

std::string Quoted(const WString& text)
{
    return "\"" + EscapeForDisplay(ToUtf8(text)) + "\"";
}

// " of <description>", or nothing when the description is not named.
std::string Of(const std::string& description)
{
    return description.empty() ? std::string() : " of " + description;
}

// A layout size as the description gives it: whole numbers without a
// fraction, others as printf's %g writes them.
std::string SizeText(double value)
{
    // The finite test comes first so that NaN and infinities go to snprintf, and the 1e15 bound
    // keeps the cast within the range of int64_t. So 800.0 becomes "800" and 640.5 stays "640.5".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<std::int64_t>(value));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Whether a window side of value (cut toward zero, as the window is made)
// is one the window system makes.
bool IsWindowSide(double value)
{
    // Truncating before comparing makes 1.7 pass as 1 and 0.9 fail as 0. NaN fails too, since both
    // comparisons with it are false.
    const double side = std::trunc(value);
    return side >= 1 && side <= Platform::Window::kLargestWindowSide;
}

// The first control at or below control (itself, then its sub-controls in
// order) whose children break a rule of its class; path: control's parent's
// path. True when found, with text the whole sentence.
bool FindBreach(const LControlFactory& factory, const ConstRCPtr<LControlDescriptor>& control, const WString& path,
                std::uint32_t depth, const std::string& description, std::string& text)
{
    // Top-level controls come in at depth 0, so a control at depth 64 is still checked and one at
    // 65 is not. A null control counts as having no breach.
    if (!control || depth > kMaxDepth) {
        return false;
    }
    const WString here = path + WString(u"/") + control->GetName();
    const ConstRCPtr<LControlDescriptor::SubControlList>& children = control->GetSubControls();
    const RequiredChildBreach breach = FindRequiredChildBreach(factory, control->GetClassName(), children.Get());
    if (breach.broken) {
        std::string at = ToUtf8(here);
        // This must run before the sentence is put together, because DescribeBreach appends the
        // child's name to at when a child of the wrong class is the problem. The sentence then
        // speaks of that child instead of its parent.
        const std::string what = DescribeBreach(breach, control->GetClassName(), at);
        text = "the control \"" + EscapeForDisplay(at) + "\"" + Of(description) + " " + what;
        return true;
    }
    // The control's own rules come before its sub-controls, and the first breach ends the whole
    // walk, so text is written at most once.
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        if (FindBreach(factory, *children->GetAt(i), here, depth + 1, description, text)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string DescribeMainWindowProblem(const LAppSkin& skin, const WString& mainControlName,
                                      const std::string& description)
{
    const WString skinName = skin.GetName().ToString();
    // Points at the list's own element, so it is usable only while the skin's control list stays
    // unchanged, which holds for this call. The loop stops at the first match, so a later control
    // of the same name is ignored.
    const ConstRCPtr<LControlDescriptor>* found = nullptr;
    const LAppSkin::ControlList& controls = skin.GetControls();
    for (std::uint32_t i = 0; i < controls.GetCount() && !found; ++i) {
        const ConstRCPtr<LControlDescriptor>& control = *controls.GetAt(i);
        if (control && control->GetIdentifier() && control->GetIdentifier()->GetName() == mainControlName) {
            found = &control;
        }
    }
    if (!found) {
        return "the skin " + Quoted(skinName) + Of(description) + " has no top-level control " +
               Quoted(mainControlName) + ", which the main window is made from";
    }
    const ConstRCPtr<LLayoutDescriptor>& layout = (*found)->GetLayout();
    // Without a layout there is no size to judge, so no problem is reported.
    if (!layout) {
        return std::string();
    }
    const double width = layout->xSize.absOffset;
    const double height = layout->ySize.absOffset;
    // Both sides have to pass. A control of 0.5 x 600 is refused for its width, and the message
    // shows the sizes as described, not as truncated.
    if (IsWindowSide(width) && IsWindowSide(height)) {
        return std::string();
    }
    const std::string largest = std::to_string(Platform::Window::kLargestWindowSide);
    return "the control \"" + EscapeForDisplay(ToUtf8(skinName + WString(u"/") + mainControlName)) + "\"" +
           Of(description) + " is " + SizeText(width) + " x " + SizeText(height) +
           " pixels, a size the window system cannot make for the main window: a window is 1 to " + largest +
           " pixels wide and 1 to " + largest + " pixels high";
}

RequiredChildBreach FindRequiredChildBreach(const LControlFactory& factory, const WString& parentClass,
                                            const LControlDescriptor::SubControlList* children, std::int64_t skipped,
                                            const WString* onlyName)
{
    RequiredChildBreach breach;
    const std::vector<RequiredChildRule> rules = factory.GetRequiredChildren(parentClass);
    if (rules.empty()) {
        return breach;
    }
    // Rules are tried in the factory's order and the first broken one is returned, so a result
    // says nothing about the rules after it.
    for (const RequiredChildRule& rule : rules) {
        const WString name(rule.name);
        if (onlyName && name != *onlyName) {
            continue;
        }
        // The first child of the name alone decides whether the rule holds; later ones matter only
        // for hiddenMatch. If a rule wants class B for the name "x" and the children are "x" of
        // class A and then "x" of class B, the rule is broken, found is the A child and
        // hiddenMatch is true.
        ConstRCPtr<LControlDescriptor> first;
        bool hiddenMatch = false;
        for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
            const ConstRCPtr<LControlDescriptor>& child = *children->GetAt(i);
            // The index is widened to a signed type so that the default skipped value of -1 equals
            // no index. Skipping a child lets the next one of the same name become the one that
            // counts.
            if (static_cast<std::int64_t>(i) == skipped || !child || child->GetName() != name) {
                continue;
            }
            if (!first) {
                first = child;
            } else if (rule.buildsKind(factory, child->GetClassName())) {
                hiddenMatch = true;
            }
        }
        // With no child of that name, first stays null and the rule is broken. A null children
        // list therefore breaks the first rule that is considered.
        if (first && rule.buildsKind(factory, first->GetClassName())) {
            continue;
        }
        breach.broken = true;
        breach.rule = rule;
        breach.found = first;
        breach.hiddenMatch = hiddenMatch;
        return breach;
    }
    return breach;
}

std::string DescribeBreach(const RequiredChildBreach& breach, const WString& parentClass, std::string& path)
{
    if (!breach.broken) {
        return std::string();
    }
    const WString name(breach.rule.name);
    const std::string needed = Quoted(WString(breach.rule.className));
    if (!breach.found) {
        return "has no child control " + Quoted(name) + " of the class " + needed + ", which its class " +
               Quoted(parentClass) + " needs";
    }
    // The name is appended unescaped, since FindBreach escapes the whole path once when it builds
    // its sentence. In the missing-child case above, path is left as it was.
    path += "/" + ToUtf8(name);
    std::string text = "has the class " + Quoted(breach.found->GetClassName()) + ", where the class " +
                       Quoted(parentClass) + " of its parent needs a child of that name of the class " + needed;
    if (breach.hiddenMatch) {
        text += " (a later child of that name has that class, but the first child of a name is the one that counts)";
    }
    return text;
}

std::string DescribeMissingRequiredChild(const LControlFactory& factory, const LApplicationDescriptor& application,
                                         const std::string& description)
{
    const LApplicationDescriptor::AppSkinList& skins = application.GetAppSkins();
    std::string text;
    for (std::uint32_t s = 0; s < skins.GetCount(); ++s) {
        const ConstRCPtr<LAppSkin>& skin = *skins.GetAt(s);
        // A null skin gives a null list, which the inner loop's condition skips.
        const LAppSkin::ControlList* controls = skin ? &skin->GetControls() : nullptr;
        for (std::uint32_t c = 0; controls && c < controls->GetCount(); ++c) {
            // The path starts with the skin's name, and FindBreach adds "/" and a control name at
            // each level.
            if (FindBreach(factory, *controls->GetAt(c), skin->GetName().ToString(), 0, description, text)) {
                return text;
            }
        }
    }
    return std::string();
}

std::string DescribeUnusableImage(const std::string& description)
{
    WStringArray names;
    LVisualPartDescriptor::GetAllNames(names, true);
    // Each image once, in the order the parts name them: its problem, the
    // first part drawn from it and how many are.
    struct Image {
        WString path;
        std::string problem;
        WString firstPart;
        std::uint32_t parts = 0;
    };
    // images keeps the order of first use for the message, while seen maps an image name to its
    // index there. Indexes are stored because push_back may move the elements.
    std::vector<Image> images;
    std::map<WString, std::size_t> seen;
    for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
        const ConstRCPtr<LVisualPartDescriptor> part = LVisualPartDescriptor::FindByName(*names.GetAt(i), false);
        if (!part) {
            continue;
        }
        for (const LImageLocation* location : {&part->GetImage(), &part->GetMask()}) {
            if (location->name.IsEmpty()) {
                continue;
            }
            // For a new name this stores the index that the push_back below will fill. For a known
            // name emplace changes nothing and at refers to the earlier entry.
            auto [at, added] = seen.emplace(location->name, images.size());
            if (added) {
                std::string problem;
                // Runs once per distinct name, as loading is the costly step. Only the problem
                // text is kept, and an empty one later means that the image is usable.
                LBitmap::Load(location->name, &problem);
                images.push_back({location->name, problem, part->GetName(), 0});
            }
            // Taken after the push_back, which could have invalidated an earlier reference. The
            // entry starts with a count of 0, so the increment below covers new and known images
            // alike.
            Image& image = images[at->second];
            ++image.parts;
            // A part with a name of its own names the image better than a
            // generated one.
            if (image.firstPart.StartsWith(WString(u"*")) && !part->GetName().StartsWith(WString(u"*"))) {
                image.firstPart = part->GetName();
            }
        }
    }
    // Pointing into images is fine from here on, because the vector no longer grows.
    const Image* first = nullptr;
    std::uint32_t others = 0;
    for (const Image& image : images) {
        if (image.problem.empty()) {
            continue;
        }
        if (first) {
            ++others;
        } else {
            first = &image;
        }
    }
    if (!first) {
        return std::string();
    }
    std::string text = "the image " + Quoted(first->path) + Of(description) + " cannot be used: " + first->problem +
                       " (the part " + Quoted(first->firstPart);
    // The named part is taken off the count: a count of 2 gives "and 1 other part are drawn from
    // it", and 3 gives "and 2 other parts are drawn from it".
    if (first->parts > 1) {
        text += " and " + std::to_string(first->parts - 1) + " other part" + (first->parts > 2 ? "s" : "") +
                " are drawn from it)";
    } else {
        text += " is drawn from it)";
    }
    if (others > 0) {
        text += "; " + std::to_string(others) + " other image" + (others > 1 ? "s" : "") + " cannot be used either";
    }
    return text;
}

} // namespace ZEK::DescriptionChecks
