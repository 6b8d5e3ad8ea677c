// The looks of the updater's own application description (Panel/Skin,
// compiled into this program with its images and loaded from the resource
// folder "::" as the program loads it) can all be made, laid out and drawn.
#include "ZEKFramework/ControlBase/Look/Look.h"

#include "Support/FakeRenderer.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ZEK {
namespace {

using Testing::FakeFrame;
using Testing::FakeRenderer;
using Testing::MeasurementRendererScope;
using Testing::TestFont;

struct SampleLook {
    std::string name;
    ConstRCPtr<LLookDescriptor> descriptor;
    bool wrap = false;
};

void CollectLooks(const ConstRCPtr<LControlDescriptor>& control, std::vector<SampleLook>& looks)
{
    if (!control) {
        return;
    }
    const ConstRCPtr<LFontDescriptor>& font = control->GetFont();
    const bool wrap = font && font->xOverflow == LFontDescriptor::kOverflowWrap;
    if (control->GetSkin() && control->GetSkin()->GetLookList()) {
        const LSkinDescriptor::LookListType& list = *control->GetSkin()->GetLookList();
        for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
            const ConstRCPtr<LLookDescriptor>& look = *list.GetAt(i);
            if (look) {
                const std::string name = std::string(AString(control->GetName()).GetString()) + " look " +
                                         std::to_string(i) + " (" + AString(look->GetBase()->GetName()).GetString() +
                                         ")";
                looks.push_back({name, look, wrap});
            }
        }
    }
    if (const ConstRCPtr<LControlDescriptor::SubControlList>& children = control->GetSubControls()) {
        for (std::uint32_t i = 0; i < children->GetCount(); ++i) {
            CollectLooks(*children->GetAt(i), looks);
        }
    }
}

TEST(SampleLooksTest, EveryLookOfTheBuiltInDescriptionIsDrawable)
{
    const RCPtr<FakeRenderer> renderer(new FakeRenderer());
    const MeasurementRendererScope scope(renderer);
    const RCPtr<LControlFactory> factory(new LControlFactory(WString(u"Updater")));
    ASSERT_EQ(factory->LoadApplication(WString(u"::"), 9), S_OK);
    ASSERT_EQ(factory->GetStorageKind(), LControlFactory::kStorageJson);

    std::vector<SampleLook> looks;
    const LApplicationDescriptor::AppSkinList& skins = factory->GetApplicationDescriptor()->GetAppSkins();
    for (std::uint32_t s = 0; s < skins.GetCount(); ++s) {
        const LAppSkin::ControlList& controls = (*skins.GetAt(s))->GetControls();
        for (std::uint32_t c = 0; c < controls.GetCount(); ++c) {
            CollectLooks(*controls.GetAt(c), looks);
        }
    }
    ASSERT_GE(looks.size(), 5u);

    RectList everywhere;
    everywhere.AddRect({-10000, -10000, 10000, 10000});
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{0, 0}, {1, 1}, {24, 24}, {100, 30}, {800, 630}};
    for (const SampleLook& sample : looks) {
        SCOPED_TRACE(sample.name);
        RCPtr<LLook> look;
        ASSERT_NO_THROW(look = LLook::Create(sample.descriptor, sample.wrap));
        look->SetFont(TestFont());
        look->SetText(WString(u"Firmware 1.2.3 is ready\nto be uploaded"));
        std::size_t drawn = 0;
        bool visibleText = false;
        for (const float scale : {1.0f, 1.5f}) {
            for (const auto& [width, height] : sizes) {
                SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(scale));
                ASSERT_NO_THROW({
                    look->SetScale(scale);
                    look->SetSize(width, height);
                    const FakeFrame frame(renderer);
                    look->DrawClient(renderer, everywhere);
                    look->DrawNonClient(renderer, everywhere);
                    look->DrawLabelText(renderer, everywhere, {0, 0});
                    look->GetColorAtPoint({width / 2, height / 2});
                    look->GetColorAtPoint({0, 0});
                    EXPECT_TRUE(frame.Context().savedStates.empty());
                });
                drawn += renderer->calls.size();
                for (const Testing::RecordedCall& call : renderer->CallsOf("DrawText")) {
                    visibleText = visibleText || call.color.a > 0;
                }
                renderer->calls.clear();
            }
        }
        EXPECT_GT(drawn, 0u);
        // A label is drawn in a colour that shows.
        EXPECT_EQ(visibleText, static_cast<bool>(look->GetLabelText()));
    }
}

} // namespace
} // namespace ZEK
