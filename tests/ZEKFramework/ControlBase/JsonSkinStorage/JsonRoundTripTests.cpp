// Round trips through the JSON writer and reader: each case builds a small
// skin model, saves it into a fresh skin folder, loads that folder again and
// compares what came back with what was written.
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinWriter.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>

namespace ZEK {
namespace {

namespace fs = std::filesystem;

// A fresh skin folder, which is also the skin source folder where external
// control files are looked for; both go at the end.
class SkinFolder {
public:
    SkinFolder()
    {
        // mkdtemp overwrites the six trailing X characters in place, so the pattern has to be a
        // writable string of its own. The result is a new directory each time, so no case can load
        // files that an earlier one saved.
        std::string pattern = (fs::temp_directory_path() / "roundtrip-XXXXXX").string();
        mPath = ::mkdtemp(pattern.data());
        // Folder() reads mPath, so this has to come after the assignment above. The setting is not
        // tied to this object: with two SkinFolder objects alive, the later one's folder would
        // apply to both.
        SkinUtils::SetSkinSourceFolderForTesting(Folder());
    }
    ~SkinFolder()
    {
        // The setting is replaced before the directory goes, so that it does not name a deleted
        // folder. No earlier value is put back, so these objects are to be used one after another
        // and not nested.
        SkinUtils::SetSkinSourceFolderForTesting(WString());
        std::error_code ignored;
        // The overload with an error code does not report a failed deletion by throwing. An
        // exception leaving a destructor would end the whole test program, whereas a leftover
        // temporary folder does not affect the results.
        fs::remove_all(mPath, ignored);
    }
    // The object owns its directory: a copy would delete it while the original still uses it.
    // Declaring these two also leaves the class without implicit moves.
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    // The same directory in two forms: wide text for the writer and reader, and the filesystem
    // path below for cases that put files of their own into it.
    WString Folder() const { return FromUtf8(mPath.string()); }
    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
};

ConstRCPtr<LookList> Looks(std::initializer_list<ConstRCPtr<LLookDescriptor>> looks)
{
    // The list is created even when looks is empty, so Looks({}) gives a list with no entries and
    // not a null pointer. Null looks are added like others: Looks({nullptr, nullptr}) has a count
    // of 2, which is how some cases tell their skins apart.
    RCPtr<LookList> list(new LookList());
    for (const ConstRCPtr<LLookDescriptor>& look : looks) {
        list->Add(ConstCastRCPtr(look));
    }
    return list;
}

// An application-level control of the skin "Main" named name, wearing a skin
// of its own (so that the flags set here are the ones the writer sees).
ConstRCPtr<LControlDescriptor> Control(const char16_t* className, const char16_t* name, const char16_t* skinName,
                                       const ConstRCPtr<LookList>& looks, bool external,
                                       const ConstRCPtr<LLayoutDescriptor>& layout = nullptr)
{
    // The control comes first because the skin's constructor below needs its identifier. Both get
    // the same class name.
    RCPtr<LControlDescriptor> control(
        new LControlDescriptor(WString(className), WString(name), WString(), WString(u"Main")));
    RCPtr<LSkinDescriptor> skin(new LSkinDescriptor(WString(skinName), WString(className), control->GetIdentifier()));
    skin->SetLookList(looks);
    skin->SetStoredExternally(external);
    control->SetSkin(skin);
    // RoundTrip dereferences the layout of each control it compares, so a control without an
    // explicit layout gets a default one here instead of null.
    control->SetLayoutDescriptor(layout ? layout : LLayoutDescriptor::Create());
    return control;
}

// The application "RoundTrip" with one skin per name; the skin "Main" holds mainControls.
ConstRCPtr<LApplicationDescriptor> Application(std::initializer_list<const char16_t*> names,
                                               std::initializer_list<ConstRCPtr<LControlDescriptor>> mainControls)
{
    LApplicationDescriptor::AppSkinList skins;
    for (const char16_t* name : names) {
        LAppSkin::ControlList controls;
        // The controls go only to a skin named exactly "Main"; with a list such as {u"Bare"} every
        // skin stays empty and any controls passed would be dropped. "Main" also has to be the
        // first name, because RoundTrip and MainControl look at skin 0.
        if (WString(name) == u"Main") {
            for (const ConstRCPtr<LControlDescriptor>& control : mainControls) {
                controls.Add(ConstCastRCPtr(control));
            }
        }
        skins.Add(
            ConstCastRCPtr(LAppSkin::Create(AppSkinName(WString(name), WStringArray()), nullptr, nullptr, controls)));
    }
    return LApplicationDescriptor::Create(WString(u"RoundTrip"), skins);
}

const LControlDescriptor& MainControl(const LApplicationDescriptor& app, std::uint32_t index)
{
    // GetAt gives a pointer to a counted pointer, hence the two dereferences. The skin is taken by
    // position, not by name, and index is not checked here: callers rely on RoundTrip having
    // compared the control counts first. The result refers into app and is not to be kept beyond
    // it.
    return **(*app.GetAppSkins().GetAt(0))->GetControls().GetAt(index);
}

// Saves the application that build makes into a fresh skin folder, loads it
// again and compares the controls of the first skin; check compares the rest.
void RoundTrip(const std::function<ConstRCPtr<LApplicationDescriptor>(const SkinFolder&)>& build,
               const std::function<void(const LApplicationDescriptor&)>& check)
{
    // Declared first so that the source folder is set before build runs, and so that it is
    // destroyed last: the files stay in place while the application is saved, loaded and checked.
    const SkinFolder folder;
    const ConstRCPtr<LApplicationDescriptor> written = build(folder);
    // A failed ASSERT returns from this function at once, so nothing is loaded and check does not
    // run after a failed save.
    ASSERT_EQ(S_OK, JsonSkinWriter::SaveApplicationFile(written, folder.Folder(), u"Application.dsc", true));

    ConstRCPtr<LApplicationDescriptor> read;
    JsonSkinStorage::ControlDictionary controls;
    ASSERT_EQ(S_OK, JsonSkinStorage::LoadApplicationFile(read, controls, folder.Folder(), u"Application.dsc"));
    EXPECT_EQ("RoundTrip", ToUtf8(read->GetName()));
    // The counts are asserted, not just expected, because the code below indexes both sides with
    // the same positions. Each application needs at least one skin, since skin 0 is read without a
    // further test.
    ASSERT_EQ(written->GetAppSkins().GetCount(), read->GetAppSkins().GetCount());
    const LAppSkin& writtenSkin = **written->GetAppSkins().GetAt(0);
    const LAppSkin& readSkin = **read->GetAppSkins().GetAt(0);
    ASSERT_EQ(writtenSkin.GetControls().GetCount(), readSkin.GetControls().GetCount());
    // Controls are paired by position, so the order in which they were written has to survive as
    // well. For a skin without controls the loop does nothing and check does all the comparing.
    for (std::uint32_t i = 0; i < readSkin.GetControls().GetCount(); ++i) {
        const LControlDescriptor& before = **writtenSkin.GetControls().GetAt(i);
        const LControlDescriptor& after = **readSkin.GetControls().GetAt(i);
        EXPECT_EQ(ToUtf8(before.GetName()), ToUtf8(after.GetName()));
        EXPECT_EQ(ToUtf8(before.GetClassName()), ToUtf8(after.GetClassName()));
        EXPECT_TRUE(after.GetLayout()->IsEqual(*before.GetLayout()));
    }
    check(*read);
}

TEST(JsonRoundTripTest, WhatIsWrittenReadsBackTheSame)
{
    struct Case {
        const char* what;
        std::function<ConstRCPtr<LApplicationDescriptor>(const SkinFolder&)> build;
        std::function<void(const LApplicationDescriptor&)> check;
    };
    const Case cases[] = {
        {"external controls whose skin names differ only in case",
         [](const SkinFolder&) {
             // Same class, and names equal but for case. The different look counts, 1 and 2, show
             // whether each control got its own skin back: if one replaced the other, both would
             // come back with the same count.
             return Application({u"Main"}, {Control(u"RtExt", u"upper", u"Std", Looks({nullptr}), true),
                                            Control(u"RtExt", u"lower", u"std", Looks({nullptr, nullptr}), true)});
         },
         [](const LApplicationDescriptor& app) {
             const LSkinDescriptor& upper = *MainControl(app, 0).GetSkin();
             const LSkinDescriptor& lower = *MainControl(app, 1).GetSkin();
             EXPECT_EQ("Std", ToUtf8(upper.GetSkinName()));
             EXPECT_TRUE(upper.IsStoredExternally());
             EXPECT_EQ(1u, upper.GetLookList()->GetCount());
             EXPECT_EQ("std", ToUtf8(lower.GetSkinName()));
             EXPECT_TRUE(lower.IsStoredExternally());
             EXPECT_EQ(2u, lower.GetLookList()->GetCount());
         }},
        {"an external control whose skin name holds the suffix-list separator",
         [](const SkinFolder&) {
             // Were the name cut at the two dashes, it would come back as something other than
             // "A--B". The three looks show that the skin's content was found under that name too.
             return Application({u"Main"},
                                {Control(u"RtExt", u"dashes", u"A--B", Looks({nullptr, nullptr, nullptr}), true)});
         },
         [](const LApplicationDescriptor& app) {
             const LSkinDescriptor& skin = *MainControl(app, 0).GetSkin();
             EXPECT_EQ("A--B", ToUtf8(skin.GetSkinName()));
             EXPECT_TRUE(skin.IsStoredExternally());
             EXPECT_EQ(3u, skin.GetLookList()->GetCount());
         }},
        {"an empty look list",
         [](const SkinFolder&) {
             return Application({u"Main"}, {Control(u"RtEmpty", u"empty", u"Std", Looks({}), false)});
         },
         [](const LApplicationDescriptor& app) {
             // An empty list has to come back as a list with no entries, not as a missing one. The
             // assertion also guards the dereference in the next line.
             ASSERT_TRUE(MainControl(app, 0).GetSkin()->GetLookList());
             EXPECT_EQ(0u, MainControl(app, 0).GetSkin()->GetLookList()->GetCount());
         }},
        {"a bare application skin", [](const SkinFolder&) { return Application({u"Bare"}, {}); },
         [](const LApplicationDescriptor& app) {
             ASSERT_EQ(1u, app.GetAppSkins().GetCount());
             EXPECT_EQ("Bare", ToUtf8((*app.GetAppSkins().GetAt(0))->GetName().name));
             EXPECT_EQ(0u, (*app.GetAppSkins().GetAt(0))->GetControls().GetCount());
         }},
        {"an alpha modifier without colorizer",
         [](const SkinFolder& folder) {
             // Opening an output stream does not create missing directories, so the folder has to
             // be made before the file.
             fs::create_directories(folder.Path() / "Images");
             // The unnamed stream is destroyed at the end of this statement, which closes the file
             // before the part below refers to it. Its content is no image, so width and height
             // are given by hand.
             std::ofstream(folder.Path() / "Images/rt.png") << "not decoded";
             LImageLocation image;
             image.name = FromUtf8((folder.Path() / "Images/rt.png").string());
             image.width = 4;
             image.height = 4;
             // The null colorizer next to an alpha of 0.5 is the combination under test. Since 0.5
             // is exact in binary, any difference after loading comes from the round trip and not
             // from rounding.
             const auto part =
                 LVisualPartDescriptor::GetOrCreate(WString(u"RtImage"), image, kResizeStretch, nullptr, 0.5f, {});
             DockPlacement all;
             all.edges = 15;
             const auto look = LLookDescriptor::Create(LLookDescriptorBase::Create(
                 WString(u"RtImageLook"), LDockedPart::GetOrCreate(part, all), nullptr, nullptr));
             return Application({u"Main"}, {Control(u"RtImageButton", u"image", u"Std", Looks({look}), false)});
         },
         [](const LApplicationDescriptor& app) {
             const LLookDescriptor& look = **MainControl(app, 0).GetSkin()->GetLookList()->GetAt(0);
             const LVisualPartDescriptor& part = *look.GetBase()->GetClientPart()->GetPart();
             EXPECT_EQ("RtImage", ToUtf8(part.GetName()));
             EXPECT_FALSE(part.GetColorizer());
             EXPECT_FLOAT_EQ(0.5f, part.GetAlphaModifier());
         }},
        {"docked and client parts without part descriptor",
         [](const SkinFolder&) {
             const auto red = LColorizer::GetOrCreate(WString(u"RtRed"), ColorT<float>(1.0f, 0.0f, 0.0f, 1.0f),
                                                      LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
             const auto fill = LVisualPartDescriptor::GetOrCreateFill(WString(u"RtFill"), red, 2, 2, kResizeTile, 1.0f,
                                                                      LImageLocation());
             DockPlacement left;
             left.edges = 1;
             left.offsetLeft = 3;
             DockPlacement bottom;
             bottom.edges = 8;
             LNonClientList::DockedPartArray docked;
             // One entry without a part and one with a part sit in the same list, so the missing
             // part must neither drop its entry nor shift the one after it.
             docked.Add(LDockedPart::GetOrCreate(nullptr, left));
             docked.Add(LDockedPart::GetOrCreate(fill, bottom));
             const auto frame = LNonClientList::GetOrCreate(WString(u"RtFrame"), docked);
             DockPlacement all;
             all.edges = 15;
             // Unequal offsets, 1 and 4, so that a placement read back with its fields swapped
             // would not pass for the right one.
             all.offsetLeft = 1;
             all.offsetBottom = 4;
             const auto look = LLookDescriptor::Create(LLookDescriptorBase::Create(
                 WString(u"RtBareLook"), LDockedPart::GetOrCreate(nullptr, all), frame, nullptr));
             return Application({u"Main"}, {Control(u"RtBare", u"bare", u"Std", Looks({look}), false)});
         },
         [](const LApplicationDescriptor& app) {
             const LLookDescriptorBase& base = *(*MainControl(app, 0).GetSkin()->GetLookList()->GetAt(0))->GetBase();
             EXPECT_EQ("RtBareLook", ToUtf8(base.GetName()));
             // The client part itself has to exist although it holds no part descriptor; its
             // placement is what the next line checks.
             EXPECT_FALSE(base.GetClientPart()->GetPart());
             EXPECT_EQ(4, base.GetClientPart()->GetPlacement().offsetBottom);
             // build and check share no variables, so the frame to compare with is looked up by
             // the name that build gave it.
             const auto frame = LNonClientList::FindByName(WString(u"RtFrame"), false);
             ASSERT_TRUE(base.GetNonClientList());
             EXPECT_TRUE(base.GetNonClientList()->IsEqual(frame));
         }},
        {"sibling names that read as reference words",
         [](const SkinFolder&) {
             RCPtr<LLayoutDescriptor> layout(new LLayoutDescriptor());
             layout->xPosition.referenceKind = 2;
             // The names in this layout are sibling names that happen to equal reference words.
             // Each has to come back as a name together with its kind or flag, and not turn into
             // the reference that the bare word stands for.
             layout->xPosition.referenceName = WString(u"parent");
             layout->yPosition.referenceKind = 2;
             layout->yPosition.referenceName = WString(u"client");
             layout->xSize.referenceKind = kLayoutReferenceNamed;
             layout->xSize.referenceName = WString(u"self");
             layout->ySize.referenceKind = kLayoutReferenceNamed;
             // The leading ~WID~ is part of the name here, as ~POS~ is below, and has to come back
             // unchanged.
             layout->ySize.referenceName = WString(u"~WID~wide");
             layout->xMinSize.namedReference = true;
             layout->xMinSize.referenceName = WString(u"self");
             layout->xMaxSize.namedReference = true;
             layout->xMaxSize.referenceName = WString(u"children");
             layout->yMinSize.namedReference = true;
             layout->yMinSize.referenceName = WString(u"~POS~p");
             layout->yMaxSize.namedReference = true;
             // Differs from the name for xMaxSize only in its capital letter, and both have to
             // keep their own spelling.
             layout->yMaxSize.referenceName = WString(u"Children");
             return Application({u"Main"}, {Control(u"RtLayout", u"probe", u"Std", Looks({}), false, layout)});
         },
         [](const LApplicationDescriptor& app) {
             // RoundTrip has already compared the two layouts as a whole; the separate checks here
             // make a failure show which field changed.
             const LLayoutDescriptor& layout = *MainControl(app, 0).GetLayout();
             EXPECT_EQ(2, layout.xPosition.referenceKind);
             EXPECT_EQ("parent", ToUtf8(layout.xPosition.referenceName));
             EXPECT_EQ(2, layout.yPosition.referenceKind);
             EXPECT_EQ("client", ToUtf8(layout.yPosition.referenceName));
             EXPECT_EQ(kLayoutReferenceNamed, layout.xSize.referenceKind);
             EXPECT_EQ("self", ToUtf8(layout.xSize.referenceName));
             EXPECT_EQ(kLayoutReferenceNamed, layout.ySize.referenceKind);
             EXPECT_EQ("~WID~wide", ToUtf8(layout.ySize.referenceName));
             EXPECT_TRUE(layout.xMinSize.namedReference);
             EXPECT_EQ("self", ToUtf8(layout.xMinSize.referenceName));
             EXPECT_EQ("children", ToUtf8(layout.xMaxSize.referenceName));
             EXPECT_EQ("~POS~p", ToUtf8(layout.yMinSize.referenceName));
             EXPECT_EQ("Children", ToUtf8(layout.yMaxSize.referenceName));
         }},
    };

    for (const Case& c : cases) {
        // Every case runs through the same lines of RoundTrip, so without this text a failure
        // there would not tell which case it belongs to.
        SCOPED_TRACE(c.what);
        // A fatal failure leaves only RoundTrip or check, so the loop goes on and the remaining
        // cases still run, each in a folder of its own.
        RoundTrip(c.build, c.check);
    }
}

} // namespace
} // namespace ZEK
