/*
 * Supplies the file, folder and extension names of the skin storage as shared wide strings,
 * returned by reference. Nearly all are function-local statics, so a name can be asked for during
 * another file's static initialisation without depending on the order of the files. Compound names
 * call the functions of their pieces, which builds those pieces first; such calls must not form a
 * circle, because re-entering a static's initialisation is undefined.
 */
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"

#include "ZEKFramework/Utilities/Storage/File.h"

namespace ZEK::JsonNames {

// Each name is made on first use and lives to the end of the run.
const WString& ApplicationBaseName()
{
    static const WString value(u"Application");
    return value;
}

const WString& DescriptionExtension()
{
    static const WString value(u"dsc");
    return value;
}

const WString& DescriptionName()
{
    // Built from the two functions above to give "Application.dsc", so a change to either piece
    // carries over.
    static const WString value(ApplicationBaseName() + WString(u".") + DescriptionExtension());
    return value;
}

const WString& AppSkinExtension()
{
    static const WString value(u"appskin");
    return value;
}

const WString& AppSkinDotExtension()
{
    // Derived from the bare extension so that the two forms can't drift apart: "appskin" gives
    // ".appskin". The other dotted extensions are made the same way.
    static const WString value(WString(u".") + AppSkinExtension());
    return value;
}

const WString& SkinExtension()
{
    static const WString value(u"skn");
    return value;
}

const WString& SkinDotExtension()
{
    static const WString value(WString(u".") + SkinExtension());
    return value;
}

const WString& LookExtension()
{
    static const WString value(u"lkd");
    return value;
}

const WString& LookDotExtension()
{
    static const WString value(WString(u".") + LookExtension());
    return value;
}

const WString& NonClientListExtension()
{
    static const WString value(u"ncl");
    return value;
}

const WString& NonClientListDotExtension()
{
    static const WString value(WString(u".") + NonClientListExtension());
    return value;
}

const WString& PartExtension()
{
    static const WString value(u"vpt");
    return value;
}

const WString& PartDotExtension()
{
    static const WString value(WString(u".") + PartExtension());
    return value;
}

const WString& ImagesFolder()
{
    static const WString value(u"Images");
    return value;
}

const WString& AppSkinsFolder()
{
    static const WString value(u"AppSkins");
    return value;
}

const WString& SharedComponentsFolder()
{
    static const WString value(u"SharedComponents");
    return value;
}

const WString& SharedImagesFolder()
{
    // Reuses the "Images" name that also stands alone as a folder of the skin folder, so renaming
    // it moves both.
    static const WString value(File::JoinPath(SharedComponentsFolder(), ImagesFolder()));
    return value;
}

const WString& SharedLooksFolder()
{
    // "Looks" has no function of its own, so this is the one place here that sets it; the three
    // shared folders below are alike.
    static const WString value(File::JoinPath(SharedComponentsFolder(), WString(u"Looks")));
    return value;
}

const WString& SharedNonClientListsFolder()
{
    static const WString value(File::JoinPath(SharedComponentsFolder(), WString(u"NonClientLists")));
    return value;
}

const WString& SharedSkinsFolder()
{
    static const WString value(File::JoinPath(SharedComponentsFolder(), WString(u"Skins")));
    return value;
}

const WString& SharedPartsFolder()
{
    static const WString value(File::JoinPath(SharedComponentsFolder(), WString(u"Parts")));
    return value;
}

const WString& GeneratedCodeFolder()
{
    static const WString value(u"GeneratedCode");
    return value;
}

const WString& SkeletonSourcesFolder()
{
    static const WString value(u"SkeletonSources");
    return value;
}

const WString& ClassListFileName()
{
    static const WString value(u"Application.classes");
    return value;
}

const WString& ClassRegistrationsFileName()
{
    static const WString value(u"ControlClassRegistrations.h");
    return value;
}

const WString& FrameworkSkinningName()
{
    static const WString value(u"Framework.Skinning");
    return value;
}

const WString& SuffixListSeparator()
{
    // The header's kSuffixListSeparatorLength (2) repeats this text's length and must change with
    // it.
    static const WString value(u"--");
    return value;
}

const WString& SuffixSeparator()
{
    // Its length is likewise fixed in the header, as kSuffixSeparatorLength (1).
    static const WString value(u"_");
    return value;
}

const WString& ChildrenReferenceName()
{
    // Spelled with a capital, unlike the JSON word "children". SizeLimitReferenceToText compares
    // names with this value to decide when to write that word.
    static const WString value(u"Children");
    return value;
}

const WString& EmptyName()
{
    // Hands out the string class's own empty string, so no static is kept here.
    return WString::GetEmptyString();
}

} // namespace ZEK::JsonNames
