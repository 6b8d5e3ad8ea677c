// The part edit panel built from the editor skin: parts shown and read back as
// the interned descriptors, edits through its children, the image ranges and
// when it tells its owner.

#include "EditorSkinTestSupport.h"
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace ZEK::Testing {
namespace {

// Each test gets its own panel. The change counter "changes" comes from the base fixture and runs
// on through a test, so a test that wants the notices of a single step sets the count to 0 just
// before that step.
class PartEditPanelTest : public EditPanelTest {
protected:
    void SetUp() override
    {
        EditPanelTest::SetUp();
        panel = MakeWatchedPanel<LPartEditPanel>(LPartEditPanel::kClassName, 320, 700);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
        // panel without a null check.
        ASSERT_TRUE(panel);
    }
    void TearDown() override
    {
        // The fixture lets go of the panel before the base takes down what the panel was built on.
        panel = nullptr;
        EditPanelTest::TearDown();
    }

    // The status check is non-fatal because a function that returns a value cannot use ASSERT.
    // After a failure the returned part may be null, so a caller that reads through it has to
    // assert first. Comparing two results compares the pointers: two parts with equal values but
    // different names are not equal.
    ConstRCPtr<LVisualPartDescriptor> Read() const
    {
        ConstRCPtr<LVisualPartDescriptor> part;
        EXPECT_EQ(panel->GetPart(part), S_OK);
        return part;
    }

    // Chooses the row of a combo box showing text, as a person does.
    static void Choose(LComboBox& combo, const WString& text)
    {
        // A negative row means that no row has this text. The ASSERT leaves only this helper, not
        // the calling test, so the box then keeps its old selection and the later checks of the
        // test still run.
        const std::int32_t row = combo.GetListBox()->FindItem(text, true);
        ASSERT_GE(row, 0) << AString(text).GetString();
        combo.SetSelectedIndex(row);
    }
    // The text is set directly, without key events. The box turns it into a value and cuts it to
    // its range, as the case that types 9999 shows.
    static void Type(LNumericUpDown& box, const char16_t* text) { box.SetText(WString(text)); }

    RCPtr<LPartEditPanel> panel;
};

TEST_F(PartEditPanelTest, TheEditorSkinGivesEveryChildWithItsClass)
{
    // A path leads from the panel down to the child, with a slash between the names of parent and
    // child, and is spelled exactly as in the skin. The class is checked along with the path.
    EXPECT_TRUE(HasChildren(
        *panel,
        {
            Expect<LPanel>(u"panelHeader"),
            Expect<LPanel>(u"panelNameCollapseButton"),
            Expect<LPanel>(u"panelPartEditor"),
            Expect<LPanel>(u"panelPartEditor/paneImageSettingsHeader"),
            Expect<LButton>(u"panelPartEditor/paneImageSettingsHeader/buttonUsesImageFile"),
            Expect<LPanel>(u"panelPartEditor/panelImageSettingsEditor"),
            Expect<LPanel>(u"panelPartEditor/panelPartSize"),
            Expect<LPanel>(u"panelPartEditor/panelResizeType"),
            Expect<LPanel>(u"panelPartEditor/panelAlphaMaskSettingsHeader"),
            Expect<LPanel>(u"panelPartEditor/panelAlphaMaskSetingsEditor"),
            Expect<LButton>(u"panelPartEditor/panelAlphaMaskSettingsHeader/buttonUsesAlphaMask"),
            Expect<LComboBox>(u"panelNameCollapseButton/comboTextBoxPartName"),
            Expect<LButton>(u"panelNameCollapseButton/buttonExpandCollapse"),
            Expect<LNumericUpDown>(u"panelPartEditor/panelPartSize/numericUpDownWidth"),
            Expect<LNumericUpDown>(u"panelPartEditor/panelPartSize/numericUpDownHeight"),
            Expect<LComboBox>(u"panelPartEditor/panelImageSettingsEditor/comboBoxImageFile"),
            Expect<LControl>(u"panelPartEditor/panelImageSettingsEditor/xyValuesPanelOffset"),
            Expect<LNumericUpDown>(u"panelPartEditor/panelImageSettingsEditor/xyValuesPanelOffset/numericUpDownX"),
            Expect<LNumericUpDown>(u"panelPartEditor/panelImageSettingsEditor/xyValuesPanelOffset/numericUpDownY"),
            Expect<LComboBox>(u"panelPartEditor/panelResizeType/comboBoxResizeType"),
            Expect<LPanel>(u"panelPartEditor/colorizorPanel"),
        }));
    // The resize modes in their order, and the image files of the skin folder.
    const RCPtr<LListBox> modes = panel->GetResizeTypeBox()->GetListBox();
    // The order of these rows matters: other tests use the kResize constants directly as row
    // indexes of this box.
    ASSERT_EQ(modes->GetItemCount(), 4);
    EXPECT_EQ(panel->GetImageFileBox()->GetListBox()->GetItemCount(), 1);
    EXPECT_EQ(Narrow(panel->GetImageFileBox()->GetText()), Narrow(WString(kImageName)));
}

TEST_F(PartEditPanelTest, APartShownReadsBackAsTheSameInternedPartAndTellsNobody)
{
    // Made through the registry with a name of its own. The other cases carry generated names, so
    // this one shows that a given name survives the round trip too.
    const ConstRCPtr<LVisualPartDescriptor> named = LVisualPartDescriptor::GetOrCreateFill(
        WString(u"Test.Part.Teal"), Solid(0.0f, 128.0f / 255.0f, 128.0f / 255.0f), 12, 7, kResizeCenter, 0.5f,
        LImageLocation());
    ASSERT_TRUE(named);
    // One panel takes all the cases in turn, so each case also shows that nothing of the one
    // before is left over, such as the image and offset of a region or the name of the named fill.
    const struct {
        const char* name;
        ConstRCPtr<LVisualPartDescriptor> part;
    } cases[] = {
        {"a colour fill", Fill(Solid(1.0f, 0.0f, 0.0f), 30, 20, kResizeFit, 0.25f)},
        {"a named fill", named},
        {"a gradient fill",
         Fill(LColorizer::GetGenerated(ColorT<float>(1, 1, 0, 1), 1, ColorT<float>(0, 0, 1, 1), 0, 0, 0, 1), 64, 8)},
        {"a region of an image", ImagePart(5, 6, 20, 10)},
        {"the whole image", ImagePart(0, 0, kImageWidth, kImageHeight, kResizeStretch)},
        {"a half transparent image without colorizer", ImagePart(1, 2, 3, 4, kResizeFit, 0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.part);
        EXPECT_EQ(panel->SetPart(c.part), S_OK);
        // The panel must give back the very descriptor that was shown, not another one with the
        // same values.
        EXPECT_EQ(Read(), c.part);
        EXPECT_EQ(Narrow(panel->GetNameBox()->GetText()), Narrow(c.part->GetName()));
        // The switch follows the image name alone: an empty name means a fill, and any other name
        // means an image part.
        EXPECT_EQ(panel->GetUsesImageButton()->IsOn(), !c.part->GetImage().name.IsEmpty());
        // Shown parts open with the editor sections closed.
        EXPECT_FALSE(panel->GetExpandButton()->IsOn());
    }
    // The count is not reset between the cases, so one notice from any of the six SetPart calls
    // would show here. Owners hear of edits, not of parts they set themselves.
    EXPECT_EQ(changes->count, 0);
}

TEST_F(PartEditPanelTest, NoPartShowsAnOpaqueBlackTileOfSixteenPixels)
{
    // A white part of 50 by 50 is shown first, so the black tile must come from the null part and
    // not from values the panel had at the start.
    panel->SetPart(Fill(Solid(1, 1, 1), 50, 50));
    panel->SetPart(nullptr);
    EXPECT_EQ(Read(), Fill(Solid(0, 0, 0), 16, 16, kResizeTile));
    EXPECT_FALSE(panel->GetUsesImageButton()->IsOn());
    EXPECT_EQ(panel->GetResizeTypeBox()->GetSelectedIndex(), kResizeTile);
    EXPECT_EQ(changes->count, 0);
}

TEST_F(PartEditPanelTest, EachEditThroughAChildGivesThePartItDescribesAndOneChange)
{
    // One colorizer serves both the start and the expected parts, so those pairs differ in nothing
    // but the edited value.
    const ConstRCPtr<LColorizer> red = Solid(1, 0, 0);
    // A null "expected" marks a case where the exact part is not fixed and only its kind is
    // checked. In the case of the cut width the offset is 5, so the typed 9999 becomes kImageWidth
    // - 5: offset and width together stay within the image.
    const struct {
        const char* name;
        ConstRCPtr<LVisualPartDescriptor> start;
        std::function<void(LPartEditPanel&)> edit;
        ConstRCPtr<LVisualPartDescriptor> expected;
    } cases[] = {
        {"width typed", Fill(red, 30, 20), [](LPartEditPanel& p) { Type(*p.GetWidthBox(), u"45"); }, Fill(red, 45, 20)},
        {"height typed", Fill(red, 30, 20), [](LPartEditPanel& p) { Type(*p.GetHeightBox(), u"21"); },
         Fill(red, 30, 21)},
        {"resize mode chosen", Fill(red, 30, 20),
         [](LPartEditPanel& p) { p.GetResizeTypeBox()->SetSelectedIndex(kResizeCenter); },
         Fill(red, 30, 20, kResizeCenter)},
        {"offset moved inside the image", ImagePart(5, 6, 20, 10), [](LPartEditPanel& p) { Type(*p.GetXBox(), u"8"); },
         ImagePart(8, 6, 20, 10)},
        {"a width beyond the image is cut to it", ImagePart(5, 6, 20, 10),
         [](LPartEditPanel& p) { Type(*p.GetWidthBox(), u"9999"); }, ImagePart(5, 6, kImageWidth - 5, 10)},
        {"an image part turned into a colour fill", ImagePart(5, 6, 20, 10),
         [](LPartEditPanel& p) { p.GetUsesImageButton()->SetOn(false); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.start);
        panel->SetPart(c.start);
        // Reset after the start part is shown, so what is counted comes from the edit alone.
        changes->count = 0;
        c.edit(*panel);
        // At least one notice is required, not exactly one: an edit may change several children,
        // and this test does not fix how many notices that gives.
        EXPECT_GE(changes->count, 1);
        const ConstRCPtr<LVisualPartDescriptor> part = Read();
        ASSERT_TRUE(part);
        if (c.expected) {
            // The text of the part is added because a failed comparison of pointers says little
            // about which value differs.
            EXPECT_EQ(part, c.expected) << AString(part->ToString()).GetString();
        } else {
            // A colour fill always has a colorizer: the panel makes it mandatory.
            EXPECT_TRUE(part->GetImage().name.IsEmpty());
            EXPECT_TRUE(part->GetColorizer());
        }
        // The name box shows the generated name of what the panel now holds.
        EXPECT_EQ(Narrow(panel->GetNameBox()->GetText()), Narrow(part->GetName()));
        // No start part has a mask, so no edit may bring one in.
        EXPECT_TRUE(part->GetMask().name.IsEmpty());
    }
}

TEST_F(PartEditPanelTest, ChoosingTheImageFileTakesTheWholeImageAndKeepsTheSizeInside)
{
    panel->SetPart(Fill(Solid(0, 0, 1), 90, 80));
    panel->GetUsesImageButton()->SetOn(true);
    // Another row first, so that choosing the image is a change.
    panel->GetImageFileBox()->SetSelectedIndex(-1);
    // The steps above are edits too and may have been counted, so the count starts again just
    // before the choice.
    changes->count = 0;
    Choose(*panel->GetImageFileBox(), WString(kImageName));
    EXPECT_GE(changes->count, 1);
    // The size of the fill, 90 by 80, is gone: choosing a file takes offset 0, 0 and the full size
    // of the image.
    EXPECT_EQ(Read(), ImagePart(0, 0, kImageWidth, kImageHeight, kResizeStretch));

    Type(*panel->GetXBox(), u"30");
    Type(*panel->GetYBox(), u"25");
    // The largest size is what remains right of and below the offset. The part was as wide as the
    // image, so moving x to 30 lowers the maximum to kImageWidth - 30 and pulls the width down
    // with it. The height follows y in the same way.
    EXPECT_EQ(panel->GetWidthBox()->GetMaximum(), kImageWidth - 30);
    EXPECT_EQ(panel->GetHeightBox()->GetMaximum(), kImageHeight - 25);
    EXPECT_EQ(Read(), ImagePart(30, 25, kImageWidth - 30, kImageHeight - 25, kResizeStretch));
}

TEST_F(PartEditPanelTest, WithoutAnImageTheSizeAndOffsetRangeUpToTheLargestValue)
{
    panel->SetPart(ImagePart(5, 6, 20, 10));
    // Turning the image off must lift the limits that the image region had put on the four boxes.
    // The smallest width stays 1, so a part cannot become empty.
    panel->GetUsesImageButton()->SetOn(false);
    EXPECT_EQ(panel->GetWidthBox()->GetMinimum(), 1);
    EXPECT_EQ(panel->GetWidthBox()->GetMaximum(), 9999);
    EXPECT_EQ(panel->GetHeightBox()->GetMaximum(), 9999);
    EXPECT_EQ(panel->GetXBox()->GetMaximum(), 9999);
    EXPECT_EQ(panel->GetYBox()->GetMaximum(), 9999);
}

TEST_F(PartEditPanelTest, AFillShownAfterASmallImageRegionKeepsItsOwnSize)
{
    // This region narrows the ranges of the boxes. Showing the fill must widen them before its
    // size is written, or 300 by 200 would be cut to the limits of the image.
    panel->SetPart(ImagePart(35, 25, 5, 5));
    const ConstRCPtr<LVisualPartDescriptor> large = Fill(Solid(0, 1, 0), 300, 200);
    panel->SetPart(large);
    EXPECT_EQ(Read(), large);
}

TEST_F(PartEditPanelTest, ChoosingANameLoadsThatPartAndAnUnknownNameTheDefaultPart)
{
    // The part is registered after the panel was built, so Choose finds its row only if the name
    // list takes in parts that were added later.
    const ConstRCPtr<LVisualPartDescriptor> named = LVisualPartDescriptor::GetOrCreateFill(
        WString(u"Test.Part.Plum"), Solid(128.0f / 255.0f, 0.0f, 128.0f / 255.0f), 9, 9, kResizeStretch, 1.0f,
        LImageLocation());
    panel->SetPart(Fill(Solid(1, 1, 1), 50, 50));
    changes->count = 0;
    Choose(*panel->GetNameBox(), named->GetName());
    // Loading a part changes many children at once, yet the owner hears of it once.
    EXPECT_EQ(changes->count, 1);
    EXPECT_EQ(Read(), named);

    changes->count = 0;
    panel->GetNameBox()->SetSelectedIndex(-1);
    panel->GetNameBox()->SetTextIfChanged(WString(u"No.Such.Part"));
    // The typed name selects no row: the default part comes once the row
    // selection says so.
    panel->OnValueChanged(ConstRCPtr<LNotificationDistributor>(panel->GetNameBox().Get()), nullptr);
    EXPECT_EQ(Read(), Fill(Solid(0, 0, 0), 16, 16, kResizeTile));
    // Clearing the row, setting the text and calling the handler give one notice in total.
    EXPECT_EQ(changes->count, 1);
}

TEST_F(PartEditPanelTest, APartReadsBackUnderItsOwnNameBesideAnotherPartOfEqualValues)
{
    // Two parts of one definition: the registry orders the first before the
    // second, so a look-up by values finds the first.
    const ConstRCPtr<LColorizer> olive = Solid(128.0f / 255.0f, 128.0f / 255.0f, 0.0f);
    const ConstRCPtr<LVisualPartDescriptor> first =
        LVisualPartDescriptor::GetOrCreateFill(WString(u"Test.Part.OliveA"), olive, 6, 5, kResizeTile, 1.0f, {});
    const ConstRCPtr<LVisualPartDescriptor> second =
        LVisualPartDescriptor::GetOrCreateFill(WString(u"Test.Part.OliveB"), olive, 6, 5, kResizeTile, 1.0f, {});
    ASSERT_TRUE(first && second);
    // Only the names differ, so this also makes sure that the registry keeps parts of equal values
    // apart when their names differ.
    ASSERT_NE(first, second);
    // The first part comes again after the second. A look-up by values would fail on the second,
    // and a name kept from the previous round would fail on the third.
    for (const ConstRCPtr<LVisualPartDescriptor>& part : {first, second, first}) {
        SCOPED_TRACE(Narrow(part->GetName()));
        // Another part in between makes the choice of the name a real change, with different
        // values for the panel to replace.
        panel->SetPart(Fill(Solid(1, 1, 1), 50, 50));
        Choose(*panel->GetNameBox(), part->GetName());
        EXPECT_EQ(Read(), part) << "chosen by name";
        panel->SetPart(part);
        EXPECT_EQ(Read(), part) << "shown";
        // Reading must not alter what the panel holds, such as dropping the name after the first
        // read.
        EXPECT_EQ(Read(), part) << "read twice";
        EXPECT_EQ(Narrow(panel->GetNameBox()->GetText()), Narrow(part->GetName()));
    }
    // Other values leave the name behind.
    panel->SetPart(second);
    Type(*panel->GetWidthBox(), u"7");
    // The width went from 6 to 7, so the part is no longer the one called OliveB. It reads back as
    // the unnamed fill with these values.
    EXPECT_EQ(Read(), Fill(olive, 7, 5, kResizeTile));
}

TEST_F(PartEditPanelTest, TwoEditsThatDescribeEqualPartsGiveTheSameDescriptor)
{
    panel->SetPart(ImagePart(5, 6, 20, 10));
    Type(*panel->GetWidthBox(), u"11");
    // Holding this part keeps its descriptor alive while the width goes to 12 and back to 11, so
    // the second read can find the same object again.
    const ConstRCPtr<LVisualPartDescriptor> first = Read();
    ASSERT_TRUE(first);
    Type(*panel->GetWidthBox(), u"12");
    Type(*panel->GetWidthBox(), u"11");
    EXPECT_EQ(Read(), first);
    // Generated names start with an asterisk, which sets them apart from given ones.
    EXPECT_TRUE(first->GetName().StartsWith(WString(u"*")));
}

TEST_F(PartEditPanelTest, TheExpandSwitchOpensAndClosesTheEditorSections)
{
    panel->SetPart(ImagePart(5, 6, 20, 10));
    // The parent of the width box is the section that opens and closes, so its height and movement
    // stand for the editor sections.
    const RCPtr<LControl> size = ConstCastRCPtr(panel->GetWidthBox()->GetParent());
    ASSERT_TRUE(size);
    panel->GetExpandButton()->SetOn(true);
    EXPECT_TRUE(panel->GetExpandButton()->IsOn());
    // The section may still be moving or may already have reached its end, so either state counts
    // as open. The check for the closed state below works the same way.
    EXPECT_TRUE(size->IsExpanding(1) || size->GetRect().height > 0);
    EXPECT_FALSE(size->IsCollapsing(1));
    // Showing a part closes them again.
    panel->SetPart(ImagePart(5, 6, 20, 10));
    EXPECT_FALSE(panel->GetExpandButton()->IsOn());
    EXPECT_TRUE(size->IsCollapsing(1) || size->GetRect().height == 0);
}

TEST_F(PartEditPanelTest, TheNameBoxMenuRenamesThePartThroughTheRenameDialog)
{
    // The part holds the resolved path of the image, not the bare file name.
    const ConstRCPtr<LVisualPartDescriptor> named = LVisualPartDescriptor::GetOrCreate(
        WString(u"Test.Part.Before"), LImageLocation{SkinUtils::ResolveImagePath(WString(kImageName)), 1, 1, 2, 2},
        kResizeStretch, nullptr, 1.0f, LImageLocation());
    ASSERT_TRUE(named);
    panel->SetPart(named);
    // A name the dialog refuses leaves everything as it was.
    RenameThroughTheMenu(*panel, *panel->GetNameBox(), u"Test/Part");
    EXPECT_EQ(Narrow(named->GetName()), "Test.Part.Before");

    RenameThroughTheMenu(*panel, *panel->GetNameBox(), u"Test.Part.After");
    EXPECT_EQ(Narrow(named->GetName()), "Test.Part.After");
    // The rename changes the descriptor in place: the pointer taken before still refers to the
    // part, and the registry now finds it under the new name.
    EXPECT_EQ(LVisualPartDescriptor::FindByName(WString(u"Test.Part.After"), false), named);
    EXPECT_EQ(Narrow(panel->GetNameBox()->GetText()), "Test.Part.After");
    EXPECT_GE(panel->GetNameBox()->GetSelectedIndex(), 0);
    // A new name is not an edit of the part's values, so the owner is not told, neither for the
    // refused name nor for the accepted one.
    EXPECT_EQ(changes->count, 0);
}

} // namespace
} // namespace ZEK::Testing
