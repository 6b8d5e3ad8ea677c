// The vocabulary of the JSON skin storage: every JSON key (one constant per
// element kind, even where the texts coincide), and the folder, file and
// extension names of the skin folder. Keys are narrow texts for the JSON
// library; names are wide framework strings, made on first use.
//
// Folder names that join two levels ("SharedComponents/Images") are joined
// with File::JoinPath.
#pragma once

#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <string>

namespace ZEK::JsonKeys {

// Top level of an application description.
namespace Document {
inline const std::string kVersion = "version"; // written, never read
inline const std::string kName = "name";
inline const std::string kLocales = "locales";
inline const std::string kColorizers = "colorizers";
inline const std::string kParts = "parts";
inline const std::string kNonClientLists = "nonClientLists";
inline const std::string kLooks = "looks";
inline const std::string kControls = "controls";
inline const std::string kSkins = "skins";
} // namespace Document

namespace Colorizer {
inline const std::string kName = "name";
inline const std::string kColor = "color";
inline const std::string kType = "type";
inline const std::string kGradientEndColor = "gradientEndColor";
inline const std::string kGradientStartX = "gradientStartX";
inline const std::string kGradientStartY = "gradientStartY";
inline const std::string kGradientEndX = "gradientEndX";
inline const std::string kGradientEndY = "gradientEndY";
} // namespace Colorizer

namespace Part {
inline const std::string kName = "name";
inline const std::string kWidth = "width";
inline const std::string kHeight = "height";
inline const std::string kResize = "resize";
inline const std::string kColorizer = "colorizer";
inline const std::string kColorizerAlphaMod = "colorizerAlphaMod";
inline const std::string kImageFile = "imageFile";
inline const std::string kImageLocX = "imageLocX";
inline const std::string kImageLocY = "imageLocY";
inline const std::string kMaskFile = "maskFile";
inline const std::string kMaskLocX = "maskLocX";
inline const std::string kMaskLocY = "maskLocY";
} // namespace Part

namespace NonClientList {
inline const std::string kName = "name";
inline const std::string kParts = "parts";
} // namespace NonClientList

// An element of a non-client list's "parts".
namespace DockedPart {
inline const std::string kName = "name";
inline const std::string kOffsetLeft = "offsetLeft";
inline const std::string kOffsetTop = "offsetTop";
inline const std::string kOffsetRight = "offsetRight";
inline const std::string kOffsetBottom = "offsetBottom";
inline const std::string kWidth = "width";
inline const std::string kHeight = "height";
} // namespace DockedPart

namespace Look {
inline const std::string kName = "name";
inline const std::string kClientPart = "clientPart";
inline const std::string kNonClientList = "nonClientList";
inline const std::string kText = "text";
} // namespace Look

// A look's "clientPart" (docked to all four edges).
namespace ClientPart {
inline const std::string kName = "name";
inline const std::string kOffsetLeft = "offsetLeft";
inline const std::string kOffsetTop = "offsetTop";
inline const std::string kOffsetRight = "offsetRight";
inline const std::string kOffsetBottom = "offsetBottom";
} // namespace ClientPart

// A look's "text".
namespace LookText {
inline const std::string kXAlignment = "xAlignment";
inline const std::string kXRelOffset = "xRelOffset";
inline const std::string kXAbsOffset = "xAbsOffset";
inline const std::string kYAlignment = "yAlignment";
inline const std::string kYRelOffset = "yRelOffset";
inline const std::string kYAbsOffset = "yAbsOffset";
inline const std::string kPart = "part";
} // namespace LookText

// An element of "skins", and the top level of an application-skin file.
namespace AppSkin {
inline const std::string kVersion = "version"; // application-skin file; written, never read
inline const std::string kName = "name";
inline const std::string kSuffixes = "suffixes";
inline const std::string kFont = "font";
inline const std::string kStringTable = "stringTable";
inline const std::string kSubControls = "subControls";
} // namespace AppSkin

// An element of the "controls" table, and the top level of an external control file.
namespace Control {
inline const std::string kVersion = "version"; // external control file; written, never read
inline const std::string kClass = "class";
inline const std::string kSkin = "skin";
inline const std::string kLookList = "lookList";
inline const std::string kSubControls = "subControls";
} // namespace Control

namespace SubControl {
inline const std::string kName = "name";
inline const std::string kClass = "class";
inline const std::string kSkin = "skin";
inline const std::string kStorage = "storage";
inline const std::string kCreateParams = "createParams";
inline const std::string kStringTable = "stringTable";
inline const std::string kLayout = "layout";
inline const std::string kFont = "font";
} // namespace SubControl

// An application skin's "font" uses kFamily, kSize and kStyle; a sub-control's all of them.
namespace Font {
inline const std::string kInheritsFromParent = "inheritsFromParent";
inline const std::string kSizeIsRelative = "sizeIsRelative";
inline const std::string kFamily = "family";
inline const std::string kSize = "size";
inline const std::string kStyle = "style";
inline const std::string kXOverflow = "xOverflow";
inline const std::string kYOverflow = "yOverflow";
} // namespace Font

namespace Layout {
inline const std::string kClip = "clip";
inline const std::string kZOrder = "zOrder";
inline const std::string kLOrder = "lOrder";
inline const std::string kTabStop = "tabStop";
inline const std::string kVisible = "visible";
inline const std::string kXPlacement = "xPlacement";
inline const std::string kYPlacement = "yPlacement";
} // namespace Layout

namespace Placement {
inline const std::string kPosition = "position";
inline const std::string kSize = "size";
inline const std::string kMinSize = "minSize";
inline const std::string kMaxSize = "maxSize";
} // namespace Placement

namespace Position {
inline const std::string kAnchor = "anchor";
inline const std::string kDocked = "docked";
inline const std::string kReference = "reference";
inline const std::string kRelOffset = "relOffset";
inline const std::string kAbsOffset = "absOffset";
} // namespace Position

// "size", "minSize" and "maxSize".
namespace Size {
inline const std::string kReference = "reference";
inline const std::string kRelOffset = "relOffset";
inline const std::string kAbsOffset = "absOffset";
} // namespace Size

// An entry of a "stringTable" and its localised texts.
namespace StringTable {
inline const std::string kId = "id";
inline const std::string kHelp = "help";
inline const std::string kStrings = "strings";
inline const std::string kLcid = "lcid";
inline const std::string kText = "text";
} // namespace StringTable

// An element of "createParams".
namespace CreateParam {
inline const std::string kId = "id";
inline const std::string kType = "type";
inline const std::string kValue = "value";
} // namespace CreateParam

} // namespace ZEK::JsonKeys

namespace ZEK::JsonNames {

// Base name of the application description, its extension, and both joined ("Application.dsc").
const WString& ApplicationBaseName();
const WString& DescriptionExtension();
const WString& DescriptionName();
// Extensions without and with the leading dot.
const WString& AppSkinExtension();    // "appskin"
const WString& AppSkinDotExtension(); // ".appskin"
const WString& SkinExtension();       // "skn"
const WString& SkinDotExtension();    // ".skn"
const WString& LookExtension();       // "lkd"
const WString& LookDotExtension();
const WString& NonClientListExtension(); // "ncl"
const WString& NonClientListDotExtension();
const WString& PartExtension(); // "vpt"
const WString& PartDotExtension();
// Sub-folders of the skin folder.
const WString& ImagesFolder();           // "Images"
const WString& AppSkinsFolder();         // "AppSkins"
const WString& SharedComponentsFolder(); // "SharedComponents"
const WString& SharedImagesFolder();     // "SharedComponents/Images"
const WString& SharedLooksFolder();      // "SharedComponents/Looks"
const WString& SharedNonClientListsFolder();
const WString& SharedSkinsFolder(); // "SharedComponents/Skins"
const WString& SharedPartsFolder();
const WString& GeneratedCodeFolder();   // "GeneratedCode"
const WString& SkeletonSourcesFolder(); // "SkeletonSources" (no operation of the storage uses it)
// File names of the skin editor's code generator.
const WString& ClassListFileName();          // "Application.classes"
const WString& ClassRegistrationsFileName(); // "ControlClassRegistrations.h"
// The skin editor's own application skin, written to a file of its own.
const WString& FrameworkSkinningName(); // "Framework.Skinning"
// Separators of application-skin and external-control file names.
const WString& SuffixListSeparator(); // "--"
const WString& SuffixSeparator();     // "_"
inline constexpr int kSuffixListSeparatorLength = 2;
inline constexpr int kSuffixSeparatorLength = 1;
// The name a size limit's "children" reference stands for.
const WString& ChildrenReferenceName(); // "Children"
const WString& EmptyName();

} // namespace ZEK::JsonNames
