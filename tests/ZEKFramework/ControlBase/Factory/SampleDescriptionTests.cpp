// The updater's own application description (Panel/Skin): what it holds, and
// that the JSON writer writes what the reader reads back.
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinWriter.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ZEK {
namespace {

using Testing::Narrow;
using Testing::SkinSourceFolderScope;
using Testing::SkinTestFolder;
using Testing::Wide;

namespace fs = std::filesystem;

const fs::path kSampleFolder = ZEK_SAMPLE_SKIN_FOLDER;

ConstRCPtr<LApplicationDescriptor> Read(const WString& folder)
{
    ConstRCPtr<LApplicationDescriptor> application;
    JsonSkinStorage::ControlDictionary controls;
    EXPECT_EQ(JsonSkinStorage::LoadApplicationFile(application, controls, folder, Wide("Application.dsc")), S_OK);
    return application;
}

// Compares what the writer keeps of two descriptions, naming the first difference.
class ModelComparer {
public:
    void Application(const LApplicationDescriptor& a, const LApplicationDescriptor& b)
    {
        EXPECT_EQ(Narrow(a.GetName()), Narrow(b.GetName()));
        EXPECT_EQ(a.GetLocales().GetCount(), b.GetLocales().GetCount());
        for (std::uint32_t i = 0; i < a.GetLocales().GetCount() && i < b.GetLocales().GetCount(); ++i) {
            EXPECT_EQ(*a.GetLocales().GetAt(i), *b.GetLocales().GetAt(i));
        }
        ASSERT_EQ(a.GetAppSkins().GetCount(), b.GetAppSkins().GetCount());
        for (std::uint32_t i = 0; i < a.GetAppSkins().GetCount(); ++i) {
            const LAppSkin& skinA = **a.GetAppSkins().GetAt(i);
            const LAppSkin& skinB = **b.GetAppSkins().GetAt(i);
            SCOPED_TRACE("skin " + Narrow(skinA.GetName().ToString()));
            EXPECT_EQ(Narrow(skinA.GetName().ToString()), Narrow(skinB.GetName().ToString()));
            Font(skinA.GetFont(), skinB.GetFont());
            Table(skinA.GetStringTable(), skinB.GetStringTable());
            Controls(skinA.GetControls(), skinB.GetControls());
        }
    }

    std::uint32_t ControlCount() const { return mControls; }
    std::uint32_t LookCount() const { return mLooks; }

private:
    template <class List>
    void Controls(const List& a, const List& b)
    {
        ASSERT_EQ(a.GetCount(), b.GetCount());
        for (std::uint32_t i = 0; i < a.GetCount(); ++i) {
            Control(**a.GetAt(i), **b.GetAt(i));
        }
    }

    void Control(const LControlDescriptor& a, const LControlDescriptor& b)
    {
        SCOPED_TRACE("control " + Narrow(a.GetName()));
        ++mControls;
        EXPECT_EQ(Narrow(a.GetName()), Narrow(b.GetName()));
        EXPECT_EQ(Narrow(a.GetClassName()), Narrow(b.GetClassName()));
        ASSERT_TRUE(a.GetLayout() && b.GetLayout());
        EXPECT_TRUE(a.GetLayout()->IsEqual(*b.GetLayout()));
        Font(a.GetFont(), b.GetFont());
        EXPECT_EQ(a.GetFontInherits(), b.GetFontInherits());
        Table(a.GetStringTable(), b.GetStringTable());
        ASSERT_EQ(static_cast<bool>(a.GetCreateParams()), static_cast<bool>(b.GetCreateParams()));
        if (a.GetCreateParams()) {
            EXPECT_TRUE(a.GetCreateParams()->GetParams() == b.GetCreateParams()->GetParams());
        }
        ASSERT_TRUE(a.GetSkin() && b.GetSkin());
        EXPECT_EQ(Narrow(a.GetSkin()->GetSkinName()), Narrow(b.GetSkin()->GetSkinName()));
        Looks(a.GetSkin()->GetLookList(), b.GetSkin()->GetLookList());
        Controls(*a.GetSubControls(), *b.GetSubControls());
    }

    void Looks(const ConstRCPtr<LookList>& a, const ConstRCPtr<LookList>& b)
    {
        ASSERT_EQ(static_cast<bool>(a), static_cast<bool>(b));
        if (!a) {
            return;
        }
        ASSERT_EQ(a->GetCount(), b->GetCount());
        for (std::uint32_t i = 0; i < a->GetCount(); ++i) {
            const ConstRCPtr<LLookDescriptor>& lookA = *a->GetAt(i);
            const ConstRCPtr<LLookDescriptor>& lookB = *b->GetAt(i);
            ASSERT_EQ(static_cast<bool>(lookA), static_cast<bool>(lookB));
            if (!lookA) {
                continue;
            }
            ++mLooks;
            EXPECT_EQ(Narrow(lookA->GetBase()->GetName()), Narrow(lookB->GetBase()->GetName()));
            EXPECT_TRUE(lookA->GetBase()->IsEqual(lookB->GetBase()));
            ASSERT_EQ(static_cast<bool>(lookA->GetText()), static_cast<bool>(lookB->GetText()));
            if (lookA->GetText()) {
                EXPECT_TRUE(lookA->GetText()->IsEqual(lookB->GetText()));
            }
        }
    }

    static void Font(const ConstRCPtr<LFontDescriptor>& a, const ConstRCPtr<LFontDescriptor>& b)
    {
        ASSERT_EQ(static_cast<bool>(a), static_cast<bool>(b));
        if (a) {
            EXPECT_TRUE(a->IsEqual(b)) << Narrow(a->ToString()) << " / " << Narrow(b->ToString());
        }
    }

    static void Table(const ConstRCPtr<LStringTable>& a, const ConstRCPtr<LStringTable>& b)
    {
        ASSERT_EQ(static_cast<bool>(a), static_cast<bool>(b));
        if (a) {
            EXPECT_TRUE(a->HasEqualEntries(b));
        }
    }

    std::uint32_t mControls = 0;
    std::uint32_t mLooks = 0;
};

TEST(SampleDescription, HoldsTheUpdatersSkin)
{
    const ConstRCPtr<LApplicationDescriptor> application = Read(Wide(kSampleFolder.string()));
    ASSERT_TRUE(application);
    ASSERT_EQ(application->GetLocales().GetCount(), 2u);
    ASSERT_EQ(application->GetAppSkins().GetCount(), 1u);
    const ConstRCPtr<LAppSkin> skin = *application->GetAppSkins().GetAt(0);
    EXPECT_EQ(Narrow(skin->GetName().name), "Skin1");
    ASSERT_TRUE(skin->GetFont());
    EXPECT_EQ(Narrow(skin->GetFont()->family), "Arial");
    EXPECT_FLOAT_EQ(skin->GetFont()->size, 8.25f);
    EXPECT_EQ(skin->GetFont()->style, 0);
    ASSERT_EQ(skin->GetControls().GetCount(), 2u);
    EXPECT_EQ(skin->IndexOfControl(Wide("mainControl")), 0);
    EXPECT_EQ(skin->IndexOfControl(Wide("toolTip")), 1);

    // The label the engine's rescan notice relabels, with its text in both locales.
    const ConstRCPtr<LControlDescriptor> main = *skin->GetControls().GetAt(0);
    EXPECT_EQ(Narrow(main->GetClassName()), "Brannix.MainControl");
    ConstRCPtr<LControlDescriptor> label;
    for (std::uint32_t i = 0; i < main->GetSubControls()->GetCount(); ++i) {
        if ((*main->GetSubControls()->GetAt(i))->GetName() == Wide("labelDeviceInformation")) {
            label = *main->GetSubControls()->GetAt(i);
        }
    }
    ASSERT_TRUE(label);
    ASSERT_TRUE(label->GetStringTable());
    LStringTable::StringEntry entry;
    ASSERT_TRUE(label->GetStringTable()->GetEntry(u"LABEL_NO_DEVICE_FOUND_ON_RESCAN", entry));
    EXPECT_EQ(entry.texts.count(9), 1u);
    EXPECT_EQ(entry.texts.count(7), 1u);
}

TEST(SampleDescription, WrittenAndReadAgainIsTheSame)
{
    // Read and write in one skin folder, so that image paths (and with them
    // the interned parts) stay the same for the second read.
    SkinTestFolder folder;
    fs::copy(kSampleFolder, folder.Path(), fs::copy_options::recursive);
    const ConstRCPtr<LApplicationDescriptor> original = Read(folder.Folder());
    ASSERT_TRUE(original);

    const SkinSourceFolderScope scope(folder.Folder());
    fs::remove(folder.Path() / "Application.dsc");
    ASSERT_EQ(JsonSkinWriter::SaveApplicationFile(original, folder.Folder(), Wide("Application.dsc"), true), S_OK);
    ASSERT_TRUE(fs::exists(folder.Path() / "AppSkins" / "Application.dsc"));

    const ConstRCPtr<LApplicationDescriptor> reread = Read(folder.Folder());
    ASSERT_TRUE(reread);
    ModelComparer comparer;
    comparer.Application(*original, *reread);
    EXPECT_EQ(comparer.ControlCount(), 5u);
    EXPECT_GE(comparer.LookCount(), 5u);
}

TEST(SampleDescription, FactoryLoadsItFromAFolder)
{
    const RCPtr<LControlFactory> factory(new LControlFactory(Wide("Updater")));
    ASSERT_EQ(factory->LoadApplication(Wide(kSampleFolder.string()), 0x0407), S_OK);
    EXPECT_EQ(factory->GetCurrentLocale(), 7u);
    WString family;
    float size = 0;
    std::int32_t style = -1;
    factory->SetCurrentAppSkin(0);
    EXPECT_EQ(factory->GetDefaultFont(family, size, style), S_OK);
    EXPECT_EQ(Narrow(family), "Arial");
    EXPECT_FLOAT_EQ(size, 8.25f);
    EXPECT_EQ(style, 0);
    EXPECT_TRUE(factory->FindControlDescriptor(Wide("toolTip")));
    EXPECT_FALSE(LControlFactory::IsResizableLayout(factory->FindControlDescriptor(Wide("mainControl"))->GetLayout()));
}

} // namespace
} // namespace ZEK
