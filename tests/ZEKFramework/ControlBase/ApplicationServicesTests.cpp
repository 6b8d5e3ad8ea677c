#include "ZEKFramework/ControlBase/ApplicationServices.h"

#include "Support/StandInApplicationServices.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/Renderer/RendererServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace ZEK;

namespace {

// Copying into a std::string makes EXPECT_EQ compare characters, not pointers.
std::string Narrow(const WString& text)
{
    return std::string(text.ToNarrow().GetString());
}

ConstRCPtr<LApplicationDescriptor> MakeApplication()
{
    return LApplicationDescriptor::Create(WString(u"App"), LApplicationDescriptor::AppSkinList());
}

// Every test leaves the loaded description and the renderers' time source as
// it found them: none.
class ApplicationServicesTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has cut the test short. It leaves the provider alone, so a test
    // that sets one must clear it itself.
    void TearDown() override
    {
        ApplicationServices::SetLoadedApplicationDescriptor(nullptr);
        RendererServices::SetTimeSource({});
    }
};

TEST_F(ApplicationServicesTest, WithoutServicesTheAnswersAreThoseOfNoApplication)
{
    ASSERT_EQ(ApplicationServices::Get(), nullptr);
    // The description is the one a control factory loaded last.
    EXPECT_FALSE(ApplicationServices::GetApplicationDescriptor());
    const ConstRCPtr<LApplicationDescriptor> application = MakeApplication();
    ApplicationServices::SetLoadedApplicationDescriptor(application);
    EXPECT_EQ(ApplicationServices::GetApplicationDescriptor(), application);
    ApplicationServices::SetLoadedApplicationDescriptor(nullptr);
    EXPECT_FALSE(ApplicationServices::GetApplicationDescriptor());

    // Recognisable starting values show that a failed font query leaves its output arguments
    // untouched.
    WString family(u"unchanged");
    float size = -1.0f;
    std::int32_t style = -1;
    EXPECT_EQ(ApplicationServices::GetDefaultFont(family, size, style), E_FAIL);
    EXPECT_EQ(Narrow(family), "unchanged");
    EXPECT_EQ(size, -1.0f);
    EXPECT_EQ(style, -1);

    EXPECT_EQ(ApplicationServices::GetMilliseconds(), 0u);
    EXPECT_EQ(ApplicationServices::GetSeconds(), 0.0);
}

TEST_F(ApplicationServicesTest, InstalledServicesAnswerTheControlsAndTheRenderersUntilRemoved)
{
    RendererServices::SetTimeSource([] { return 77u; });
    const ConstRCPtr<LApplicationDescriptor> application = MakeApplication();
    ApplicationServices::SetLoadedApplicationDescriptor(application);
    {
        Testing::StandInApplicationServices services;
        EXPECT_EQ(ApplicationServices::Get(), &services);
        EXPECT_EQ(RendererServices::GetProvider(), &services);

        // One clock for both.
        services.now = 1500;
        EXPECT_EQ(ApplicationServices::GetMilliseconds(), 1500u);
        // 1500 ms gives 1.5 s, which a double holds exactly, so plain equality is enough.
        EXPECT_EQ(ApplicationServices::GetSeconds(), 1.5);
        EXPECT_EQ(RendererServices::GetTime(), 1500u);

        WString family;
        float size = 0.0f;
        std::int32_t style = 0;
        // Even installed services report failure until a default font has been set on them.
        EXPECT_EQ(ApplicationServices::GetDefaultFont(family, size, style), E_FAIL);
        services.defaultFont = {WString(u"Segoe UI"), 9.0f, 1};
        EXPECT_EQ(ApplicationServices::GetDefaultFont(family, size, style), S_OK);
        EXPECT_EQ(Narrow(family), "Segoe UI");
        EXPECT_EQ(size, 9.0f);
        EXPECT_EQ(style, 1);

        EXPECT_EQ(ApplicationServices::GetApplicationDescriptor(), application);
    }
    EXPECT_EQ(ApplicationServices::Get(), nullptr);
    EXPECT_EQ(RendererServices::GetProvider(), nullptr);
    EXPECT_EQ(ApplicationServices::GetMilliseconds(), 0u);
    // The provider only took precedence over the time source; once it is gone, 77 comes back.
    EXPECT_EQ(RendererServices::GetTime(), 77u);
}

// Renderer services that are not an application's.
class RendererOnly final : public IRendererServices {
public:
    ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer() const override { return nullptr; }
    std::uint32_t GetTime() const override { return 42; }
};

TEST_F(ApplicationServicesTest, RendererServicesAloneAreNoApplication)
{
    RendererOnly renderer;
    RendererServices::SetProvider(&renderer);
    EXPECT_EQ(RendererServices::GetTime(), 42u);
    // A provider is set, yet it doesn't count as an application, so the milliseconds below are 0,
    // not 42.
    EXPECT_EQ(ApplicationServices::Get(), nullptr);
    EXPECT_EQ(ApplicationServices::GetMilliseconds(), 0u);
    // The provider is a pointer to a local, so it must be cleared before that local is destroyed.
    RendererServices::SetProvider(nullptr);
}

} // namespace
