// render-look: draws one look of an application description to a PNG file.
//
//   render-look [options] LOOK WIDTH HEIGHT OUT.png
//   render-look [options] --list
//
// Options: --description FOLDER (a skin folder holding Application.dsc; "::",
// the default, is the description built into this program), --text TEXT (the
// label, default "Label"), --font FAMILY (default "Arial"), --size POINTS
// (default 12), --scale FACTOR (the display scale, default 1), --renderer TYPE
// (0 OpenGL, 1 Cairo, the default). --list prints
// the looks the description's controls use, one a line.
#include "Tools/RenderLook/LookPicture.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ObjectBase/Result.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: render-look [--description FOLDER] [--text TEXT] [--font FAMILY] [--size POINTS]\n"
                 "                   [--scale FACTOR] [--renderer 0|1] LOOK WIDTH HEIGHT OUT.png\n"
                 "       render-look [--description FOLDER] --list\n";
    // Exit code 2 marks a wrong command line; failures to load, find, draw or write end with 1.
    return 2;
}

template <class T>
bool ParseNumber(std::string_view text, T& value)
{
    // Parsing stops at the first character that does not fit, so the end must be checked too:
    // "12px" reads 12 but stops at "p" and is refused. Empty text fails as well. After a refusal
    // value may already be changed, as with the 12 here.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

ZEK::WString Wide(const std::string& text)
{
    return ZEK::FromUtf8(text);
}

} // namespace

int main(int argc, char** argv)
{
    std::string description = "::";
    std::string text = "Label";
    std::string font = "Arial";
    float size = 12.0f;
    float scale = 1.0f;
    std::int32_t renderer = 1;
    bool list = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An option that needs a value but comes last matches none of the branches that take one
        // and ends up in the usage branch for unknown options.
        const bool hasValue = i + 1 < argc;
        if (argument == "--list") {
            list = true;
        } else if (argument == "--description" && hasValue) {
            description = argv[++i];
        } else if (argument == "--text" && hasValue) {
            text = argv[++i];
        } else if (argument == "--font" && hasValue) {
            font = argv[++i];
        } else if (argument == "--size" && hasValue) {
            // Written as a negated comparison so that "nan", which the parser accepts, is refused
            // too; size <= 0 would be false for it.
            if (!ParseNumber(argv[++i], size) || !(size > 0)) {
                return Usage();
            }
        } else if (argument == "--scale" && hasValue) {
            if (!ParseNumber(argv[++i], scale) || !(scale > 0)) {
                return Usage();
            }
        } else if (argument == "--renderer" && hasValue) {
            if (!ParseNumber(argv[++i], renderer) || (renderer != 0 && renderer != 1)) {
                return Usage();
            }
        } else if (argument.starts_with("--")) {
            return Usage();
        } else {
            // Only a double dash marks an option, so "-5" lands here as a positional argument and
            // is refused later by the size check in RenderLook.
            positional.emplace_back(argument);
        }
    }
    if (list ? !positional.empty() : positional.size() != 4) {
        return Usage();
    }

    const ZEK::RCPtr<ZEK::LControlFactory> factory(new ZEK::LControlFactory(ZEK::WString(u"Updater")));
    if (FAILED(factory->LoadApplication(Wide(description), 9))) {
        std::cerr << "render-look: cannot load the application description from \"" << description << "\"\n";
        return 1;
    }
    const auto application = factory->GetApplicationDescriptor();
    if (list) {
        for (const ZEK::WString& name : ZEK::Tools::ListLooks(application)) {
            std::cout << ZEK::ToUtf8(name) << "\n";
        }
        return 0;
    }

    std::int32_t width = 0;
    std::int32_t height = 0;
    // Only the form of the numbers is checked here. A size of 0 or 5000 parses, and RenderLook
    // then refuses it with a reason and exit code 1 instead of the usage text.
    if (!ParseNumber(positional[1], width) || !ParseNumber(positional[2], height)) {
        return Usage();
    }
    const ZEK::Tools::FoundLook look = ZEK::Tools::FindLook(application, Wide(positional[0]));
    // RenderLook would refuse an empty descriptor too, but only here is the name known for the
    // message.
    if (!look.descriptor) {
        std::cerr << "render-look: no control uses a look named \"" << positional[0] << "\" (--list shows them)\n";
        return 1;
    }
    ZEK::Tools::LookPicture picture;
    std::string error;
    // The file is written only when the drawing succeeded, so a failed drawing leaves an existing
    // output file alone. Both calls report through the same error text, which is why one message
    // serves for either.
    if (!ZEK::Tools::RenderLook(look, width, height, scale, Wide(text), Wide(font), size, picture, error, renderer) ||
        !ZEK::Tools::WritePicturePng(picture, positional[3], error)) {
        std::cerr << "render-look: " << error << '\n';
        return 1;
    }
    return 0;
}
