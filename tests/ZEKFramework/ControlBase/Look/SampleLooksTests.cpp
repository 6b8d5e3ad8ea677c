// The looks of the updater's own application description (Panel/Skin,
// compiled into this program with its images and loaded from the resource
// folder "::" as the program loads it) can all be made, laid out and drawn.
#include "ZEKFramework/ControlBase/Look/Look.h"

#include "Support/FakeRenderer.h"
#include "Tools/RenderLook/LookPicture.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"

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

// Collects what is needed to build a look later, after the walk over the description has ended;
// the counted pointer keeps the descriptor alive until then.
struct SampleLook {
    std::string name;
    ConstRCPtr<LLookDescriptor> descriptor;
    bool wrap = false;
};

TEST(SampleLooksTest, EveryLookOfTheBuiltInDescriptionIsDrawable)
{
    // The same fake measures the texts and records the drawing, so layout and output rest on one
    // set of font measures.
    const RCPtr<FakeRenderer> renderer(new FakeRenderer());
    const MeasurementRendererScope scope(renderer);
    const RCPtr<LControlFactory> factory(new LControlFactory(WString(u"Updater")));
    ASSERT_EQ(factory->LoadApplication(WString(u"::"), 9), S_OK);
    ASSERT_EQ(factory->GetStorageKind(), LControlFactory::kStorageJson);

    std::vector<SampleLook> looks;
    Tools::ForEachLook(factory->GetApplicationDescriptor(), [&](const ConstRCPtr<LLookDescriptor>& look, bool wrap,
                                                                const WString& control, std::uint32_t index) {
        looks.push_back(
            {ToUtf8(control) + " look " + std::to_string(index) + " (" + ToUtf8(look->GetBase()->GetName()) + ")", look,
             wrap});
        // Returning false lets the walk go on to the next look, so the list receives each one that
        // is visited.
        return false;
    });
    // Without a lower bound, a description that yields no looks would let the loop below pass
    // without checking anything.
    ASSERT_GE(looks.size(), 5u);

    RectList everywhere;
    everywhere.AddRect({-10000, -10000, 10000, 10000});
    // 0 x 0 and 1 x 1 are smaller than the margins a look may have, which tests that crossed edges
    // do no harm.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{0, 0}, {1, 1}, {24, 24}, {100, 30}, {800, 630}};
    for (const SampleLook& sample : looks) {
        SCOPED_TRACE(sample.name);
        // Declared ahead of the macro because the assignment takes place inside the macro's own
        // block.
        RCPtr<LLook> look;
        ASSERT_NO_THROW(look = LLook::Create(sample.descriptor, sample.wrap));
        look->SetFont(TestFont());
        // The line break makes the label lay out more than one line.
        look->SetText(WString(u"Firmware 1.2.3 is ready\nto be uploaded"));
        std::size_t drawn = 0;
        bool visibleText = false;
        for (const float scale : {1.0f, 1.5f}) {
            for (const auto& [width, height] : sizes) {
                SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(scale));
                // Each size gets a fresh frame, and its saved states must be empty after the three
                // passes: a pass that forgets to restore the state would shift later drawing.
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
                // Summed over all sizes and scales, since a look may rightly draw nothing at 0 x
                // 0.
                drawn += renderer->calls.size();
                for (const Testing::RecordedCall& call : renderer->CallsOf("DrawText")) {
                    visibleText = visibleText || call.color.a > 0;
                }
                // The renderer outlives the frame, so its record is emptied to keep calls from
                // being counted again for the next size.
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
