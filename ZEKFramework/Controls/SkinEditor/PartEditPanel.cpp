/*
 * Lets a person edit one visual part through child controls; the part's values live only in what
 * those children show. Initialize finds the children, sets up ranges and lists and only then
 * registers the handlers; SetPart writes a part into the children and GetPart builds one from
 * them. An edit arrives in OnValueChanged, which adjusts sections and ranges, refreshes the name
 * through GetPart or loads another part through SetPart, and then tells the owner. While
 * mIsUpdating is set, notifications caused by the panel's own writes are not taken for edits. An
 * empty result of GetImagePath means a colour fill, for the range code and GetPart alike.
 */
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/EditPanelSupport.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Utilities/FlagScope.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace ZEK {

namespace {

using EditPanel::FindChildAs;
using EditPanel::GetInt;
using EditPanel::IsOn;
using EditPanel::kLargest;
using EditPanel::SetInt;
using EditPanel::SetIntRange;
using EditPanel::ShowSection;

// The size of the image at path; nullopt when it cannot be loaded.
std::optional<std::pair<std::int32_t, std::int32_t>> ImageSize(const WString& path)
{
    // Nothing is remembered between calls: each one asks LBitmap::Load for the image again.
    const ConstRCPtr<LBitmap> image = LBitmap::Load(path);
    if (!image) {
        return std::nullopt;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    image->GetSize(width, height);
    // Callers use width - 1 and height - 1 as upper limits, and std::clamp needs a lower limit no
    // greater than the upper one. Refusing sizes below 1 here keeps both limits at 0 or more.
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return std::make_pair(width, height);
}

ConstRCPtr<LColorizer> SolidPartColorizer(const ColorT<float>& colour)
{
    // The second colour and the four numbers are fixed at zero, so two calls can differ only in
    // the colour.
    return LColorizer::GetGenerated(colour, LColorizer::kSolid, ColorT<float>(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f,
                                    0.0f);
}

// The alpha modifier the colorizer panel shows (it shows one with or
// without a colorizer); 1 without the panel or its box.
float ShownAlphaModifier(const LColorizerEditPanel* panel)
{
    // Both the panel and its box may be null, and each case ends in the neutral 1.0f. GetPart uses
    // the result as its starting value before it asks the colorizer panel.
    const LNumericUpDown* alpha = panel ? panel->GetAlphaModifier().Get() : nullptr;
    return alpha ? static_cast<float>(alpha->GetValue()) : 1.0f;
}

// Switches the colorizer panel's enable switch off when a person could.
void SwitchColorizerOffWhenUsable(const LColorizerEditPanel* panel)
{
    // The test includes the ancestors, so a switch inside a disabled panel is left as it is.
    // OnValueChanged enables the switch before it calls this; in the other order a switch that was
    // still disabled would be passed over.
    LButton* enable = panel ? panel->GetEnableButton().Get() : nullptr;
    if (enable && enable->IsEnabledWithAncestors()) {
        enable->SetOn(false);
    }
}

ConstRCPtr<LControlFactory> PartPanelFactory()
{
    // Null when there are no application services; callers must check. Initialize then offers an
    // empty file list and GetImagePath returns an empty path, so the panel describes a colour
    // fill.
    IApplicationServices* services = ApplicationServices::Get();
    return services ? services->GetControlFactory() : nullptr;
}

} // namespace

LPartEditPanel::LPartEditPanel(const ConstRCPtr<LControl>& parent, const WString& name) : LHandledControl(parent, name)
{
}

LPartEditPanel::LPartEditPanel(const WString& name) : LPartEditPanel(nullptr, name) {}

LPartEditPanel::~LPartEditPanel() = default;

// Containers must be found before their contents, because each later look-up starts from a member
// set earlier: mX needs mOffsetPanel, which needs mImageSettings, which needs mEditorPanel. The
// strings are look-up keys and have to match the child names letter for letter, including
// spellings such as "panelAlphaMaskSetingsEditor".
void LPartEditPanel::FindChildren()
{
    mHeaderPanel = FindChildAs<LPanel>(this, u"panelHeader");
    mNamePanel = FindChildAs<LPanel>(this, u"panelNameCollapseButton");
    mEditorPanel = FindChildAs<LPanel>(this, u"panelPartEditor");
    mImageHeader = FindChildAs<LPanel>(mEditorPanel.Get(), u"paneImageSettingsHeader");
    mUsesImageButton = FindChildAs<LButton>(mImageHeader.Get(), u"buttonUsesImageFile");
    mImageSettings = FindChildAs<LPanel>(mEditorPanel.Get(), u"panelImageSettingsEditor");
    mSizePanel = FindChildAs<LPanel>(mEditorPanel.Get(), u"panelPartSize");
    mResizePanel = FindChildAs<LPanel>(mEditorPanel.Get(), u"panelResizeType");
    mMaskHeader = FindChildAs<LPanel>(mEditorPanel.Get(), u"panelAlphaMaskSettingsHeader");
    mMaskSection = FindChildAs<LPanel>(mEditorPanel.Get(), u"panelAlphaMaskSetingsEditor");
    mUsesMaskButton = FindChildAs<LButton>(mMaskHeader.Get(), u"buttonUsesAlphaMask");
    mNameBox = FindChildAs<LComboBox>(mNamePanel.Get(), u"comboTextBoxPartName");
    mExpandButton = FindChildAs<LButton>(mNamePanel.Get(), u"buttonExpandCollapse");
    mWidth = FindChildAs<LNumericUpDown>(mSizePanel.Get(), u"numericUpDownWidth");
    mHeight = FindChildAs<LNumericUpDown>(mSizePanel.Get(), u"numericUpDownHeight");
    mImageFile = FindChildAs<LComboBox>(mImageSettings.Get(), u"comboBoxImageFile");
    mOffsetPanel = FindChildAs<LControl>(mImageSettings.Get(), u"xyValuesPanelOffset");
    mX = FindChildAs<LNumericUpDown>(mOffsetPanel.Get(), u"numericUpDownX");
    mY = FindChildAs<LNumericUpDown>(mOffsetPanel.Get(), u"numericUpDownY");
    mResizeType = FindChildAs<LComboBox>(mResizePanel.Get(), u"comboBoxResizeType");
    mColorizerPanel = FindChildAs<LColorizerEditPanel>(mEditorPanel.Get(), u"colorizorPanel");
}

void LPartEditPanel::RegisterNotifications()
{
    // A child that was not found is skipped, so a layout without it still works; that field simply
    // never reports an edit.
    const auto bind = [this](Handler::Handler handler, const RCPtr<LControl>& sender, const WChar* id) {
        if (sender) {
            GetNotificationHandler()->RegisterForNotification(handler,
                                                              ConstRCPtr<LNotificationDistributor>(sender.Get()), id);
        }
    };
    // Combo boxes are followed by their selection and the other children by their value. All of
    // them lead to OnValueChanged, which tells them apart by sender. The expand button is bound
    // elsewhere, to OnExpandChanged, so opening or closing the sections never counts as an edit.
    bind(&LPartEditPanel::OnValueChanged, mNameBox, u"NID_SELECTION_CHANGE");
    for (const RCPtr<LNumericUpDown>* box : {&mX, &mY, &mWidth, &mHeight}) {
        bind(&LPartEditPanel::OnValueChanged, *box, u"NID_VALUE_CHANGE");
    }
    bind(&LPartEditPanel::OnValueChanged, mResizeType, u"NID_SELECTION_CHANGE");
    bind(&LPartEditPanel::OnValueChanged, mImageFile, u"NID_SELECTION_CHANGE");
    bind(&LPartEditPanel::OnValueChanged, mColorizerPanel, u"NID_VALUE_CHANGE");
    bind(&LPartEditPanel::OnValueChanged, mUsesImageButton, u"NID_VALUE_CHANGE");
    bind(&LPartEditPanel::OnValueChanged, mUsesMaskButton, u"NID_VALUE_CHANGE");
}

ZEKRESULT LPartEditPanel::Initialize()
{
    const ZEKRESULT base = LPanel::Initialize();
    if (FAILED(base)) {
        return base;
    }
    try {
        // The handler has to exist before the first GetNotificationHandler call below, and the
        // children must be found before anything is set on or registered for them.
        CreateNotificationHandler();
        FindChildren();
        if (mExpandButton) {
            mExpandButton->SetAutoValueSet(true);
            GetNotificationHandler()->RegisterForNotification(&LPartEditPanel::OnExpandChanged,
                                                              ConstRCPtr<LNotificationDistributor>(mExpandButton.Get()),
                                                              u"NID_VALUE_CHANGE");
        }
        // These are only starting ranges. SetPart raises the lower limit of width and height to 1,
        // and UpdateValueRanges later fits all four ranges to the image.
        SetIntRange(mWidth.Get(), 0, kLargest);
        SetIntRange(mHeight.Get(), 0, kLargest);
        SetIntRange(mX.Get(), 0, kLargest);
        SetIntRange(mY.Get(), 0, kLargest);
        if (mImageFile) {
            const ConstRCPtr<LControlFactory> factory = PartPanelFactory();
            mImageFile->SetItemsFromStrings(factory ? factory->GetImageFileNames() : WStringArray());
            // Row 0 is chosen before RegisterNotifications runs, so this first selection does not
            // reach OnValueChanged and is not reported to the owner as an edit.
            mImageFile->SetSelectedIndex(0);
        }
        RegisterNotifications();
        mRenameMenu.Install(*this, mNameBox.Get(), WString(u"Rename Part..."));
        GetNotificationHandler()->AddDirectHandler(
            &LPartEditPanel::OnRenameComponent, LNotification::RegisterNotificationID(EditPanel::kRenameComponentId));
    } catch (const std::exception&) {
        return E_FAIL;
    }
    return S_OK;
}

ZEKRESULT LPartEditPanel::ReleaseCircularReferences()
{
    // The panel holds the name box, and the box's menu holds the panel as its receiver. This
    // breaks that circle, which the base class knows nothing about.
    mRenameMenu.Release(*this, mNameBox.Get());
    return LPanel::ReleaseCircularReferences();
}

void LPartEditPanel::ShowEditorSections(bool expanded)
{
    // Opening works in two passes: all sections are shown first, then the mask and image settings
    // are set again from their own switches. With the image switch off, for example, the image
    // header stays visible so that it can be switched on, while the settings below it are hidden.
    if (expanded) {
        for (LControl* section :
             {static_cast<LControl*>(mImageHeader.Get()), static_cast<LControl*>(mImageSettings.Get()),
              static_cast<LControl*>(mResizePanel.Get()), static_cast<LControl*>(mSizePanel.Get()),
              static_cast<LControl*>(mMaskHeader.Get()), static_cast<LControl*>(mMaskSection.Get())}) {
            ShowSection(section, true);
        }
        ShowSection(mMaskSection.Get(), IsOn(mUsesMaskButton.Get()));
        ShowSection(mImageSettings.Get(), IsOn(mUsesImageButton.Get()));
    } else {
        for (LControl* section :
             {static_cast<LControl*>(mImageHeader.Get()), static_cast<LControl*>(mImageSettings.Get()),
              static_cast<LControl*>(mResizePanel.Get()), static_cast<LControl*>(mSizePanel.Get()),
              static_cast<LControl*>(mMaskSection.Get()), static_cast<LControl*>(mMaskHeader.Get())}) {
            ShowSection(section, false);
        }
    }
    if (mColorizerPanel) {
        mColorizerPanel->SetCollapsed(!expanded);
    }
}

void LPartEditPanel::SetCollapsed(bool collapsed)
{
    // Unlike ShowEditorSections(false), this also hides the header and the name row. The expand
    // button keeps its state, so showing the panel again brings back the sections that were open
    // before.
    if (collapsed) {
        for (LControl* section :
             {static_cast<LControl*>(mHeaderPanel.Get()), static_cast<LControl*>(mNamePanel.Get()),
              static_cast<LControl*>(mImageHeader.Get()), static_cast<LControl*>(mImageSettings.Get()),
              static_cast<LControl*>(mResizePanel.Get()), static_cast<LControl*>(mSizePanel.Get()),
              static_cast<LControl*>(mMaskSection.Get()), static_cast<LControl*>(mMaskHeader.Get())}) {
            ShowSection(section, false);
        }
        if (mColorizerPanel) {
            mColorizerPanel->SetCollapsed(true);
        }
        return;
    }
    ShowSection(mHeaderPanel.Get(), true);
    ShowSection(mNamePanel.Get(), true);
    ShowEditorSections(IsOn(mExpandButton.Get()));
}

ZEKRESULT LPartEditPanel::OnExpandChanged(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    ShowEditorSections(IsOn(mExpandButton.Get()));
    return 1;
}

WString LPartEditPanel::GetImagePath() const
{
    // All failures give the same empty path: no file box, switch off or no factory. Callers need
    // only test for empty and then treat the part as a colour fill.
    if (!mImageFile || !IsOn(mUsesImageButton.Get())) {
        return WString();
    }
    const ConstRCPtr<LControlFactory> factory = PartPanelFactory();
    return factory ? factory->GetImageFilePath(mImageFile->GetText()) : WString();
}

void LPartEditPanel::UpdateValueRanges()
{
    // The four boxes are handled as a unit, since the limits of a size depend on the position. If
    // one is missing, nothing is changed.
    if (!mWidth || !mHeight || !mX || !mY) {
        return;
    }
    // The four objects below mute the boxes until the method returns. Without them a change sent
    // by a write here would enter OnValueChanged, which calls this method again. self is declared
    // first and so destroyed last, which keeps the panel alive until the muting has ended.
    const ConstRCPtr<LPartEditPanel> self(this);
    const WChar* const id = u"NID_VALUE_CHANGE";
    CAutoNotificationDisabler<LPartEditPanel> muteWidth(self, ConstRCPtr<LNotificationDistributor>(mWidth.Get()), id);
    CAutoNotificationDisabler<LPartEditPanel> muteHeight(self, ConstRCPtr<LNotificationDistributor>(mHeight.Get()), id);
    CAutoNotificationDisabler<LPartEditPanel> muteX(self, ConstRCPtr<LNotificationDistributor>(mX.Get()), id);
    CAutoNotificationDisabler<LPartEditPanel> muteY(self, ConstRCPtr<LNotificationDistributor>(mY.Get()), id);

    const WString path = GetImagePath();
    // The numbers are read before any range changes and written back after, so they do not depend
    // on what a new range does to a value already in a box.
    std::int32_t x = GetInt(mX.Get());
    std::int32_t y = GetInt(mY.Get());
    std::int32_t width = GetInt(mWidth.Get());
    std::int32_t height = GetInt(mHeight.Get());
    const auto size = path.IsEmpty() ? std::nullopt : ImageSize(path);
    if (size) {
        const auto [imageWidth, imageHeight] = *size;
        // A position beyond the image would leave no room for a size of 1.
        x = std::clamp(x, 0, imageWidth - 1);
        y = std::clamp(y, 0, imageHeight - 1);
        // For a 64 x 32 image with x 70 and y 10, x becomes 63 and y stays 10. The ranges are then
        // 0 to 63 for x, 0 to 31 for y, 1 to 1 for the width (64 - 63) and 1 to 22 for the height
        // (32 - 10).
        SetIntRange(mX.Get(), 0, imageWidth - 1);
        SetIntRange(mY.Get(), 0, imageHeight - 1);
        SetIntRange(mWidth.Get(), 1, imageWidth - x);
        SetIntRange(mHeight.Get(), 1, imageHeight - y);
        SetInt(mWidth.Get(), width);
        SetInt(mHeight.Get(), height);
        // Reads back what the boxes kept under the new ranges, so that the common writes at the
        // end repeat those numbers and not the ones from before.
        width = GetInt(mWidth.Get());
        height = GetInt(mHeight.Get());
    } else {
        // No image, or one that cannot be loaded, sets no upper limit of its own. The position
        // keeps its numbers, so they are still there when an image is switched on again.
        SetIntRange(mWidth.Get(), 1, kLargest);
        SetIntRange(mHeight.Get(), 1, kLargest);
        SetIntRange(mX.Get(), 0, kLargest);
        SetIntRange(mY.Get(), 0, kLargest);
    }
    SetInt(mWidth.Get(), width);
    SetInt(mHeight.Get(), height);
    SetInt(mX.Get(), x);
    SetInt(mY.Get(), y);
}

void LPartEditPanel::TakeWholeImage()
{
    if (!mWidth || !mHeight || !mX || !mY) {
        return;
    }
    const ConstRCPtr<LPartEditPanel> self(this);
    const WChar* const id = u"NID_VALUE_CHANGE";
    CAutoNotificationDisabler<LPartEditPanel> muteWidth(self, ConstRCPtr<LNotificationDistributor>(mWidth.Get()), id);
    CAutoNotificationDisabler<LPartEditPanel> muteHeight(self, ConstRCPtr<LNotificationDistributor>(mHeight.Get()), id);
    CAutoNotificationDisabler<LPartEditPanel> muteX(self, ConstRCPtr<LNotificationDistributor>(mX.Get()), id);
    CAutoNotificationDisabler<LPartEditPanel> muteY(self, ConstRCPtr<LNotificationDistributor>(mY.Get()), id);
    // The position is reset before the image is loaded. If loading fails, x and y are therefore 0
    // already, while the size and all ranges stay as they were.
    SetInt(mX.Get(), 0);
    SetInt(mY.Get(), 0);
    const WString path = GetImagePath();
    const auto size = path.IsEmpty() ? std::nullopt : ImageSize(path);
    if (!size) {
        return;
    }
    SetIntRange(mX.Get(), 0, size->first - 1);
    SetIntRange(mY.Get(), 0, size->second - 1);
    // Each range is set before its value, because the range left by a smaller image could
    // otherwise hold back the new size. A 64 x 32 image gives x 0 to 63, y 0 to 31 and a size of
    // 64 by 32.
    SetIntRange(mWidth.Get(), 1, size->first);
    SetInt(mWidth.Get(), size->first);
    SetIntRange(mHeight.Get(), 1, size->second);
    SetInt(mHeight.Get(), size->second);
}

void LPartEditPanel::FillNameBox(const WString& name)
{
    if (!mNameBox) {
        return;
    }
    WStringArray names;
    LVisualPartDescriptor::GetAllNames(names, false);
    mNameBox->SetItemsFromStrings(names);
    const RCPtr<LListBox> list = mNameBox->GetListBox();
    // Generated "*" names are not among the items, so they are not searched for.
    const std::int32_t row = list && !name.StartsWith(WString(u"*")) ? list->FindItem(name, true) : -1;
    mNameBox->SetSelectedIndex(row);
    if (row < 0) {
        // The text must carry the name even when no row matches, because GetPart finds the shown
        // part again by this text.
        mNameBox->SetTextIfChanged(name);
    }
}

ZEKRESULT LPartEditPanel::SetPart(const ConstRCPtr<LVisualPartDescriptor>& partIn)
{
    const RCPtr<LPartEditPanel> self(this);
    // Set for the whole method: the writes below may send notifications, and OnValueChanged must
    // neither send them on nor build a part from half-filled children.
    FlagScope updating(mIsUpdating);
    ConstRCPtr<LVisualPartDescriptor> part = partIn;
    if (!part) {
        const ConstRCPtr<LColorizer> black = SolidPartColorizer(ColorT<float>(0.0f, 0.0f, 0.0f, 1.0f));
        part = LVisualPartDescriptor::GetGeneratedForFill(black, 16, 16, kResizeTile, 1.0f, LImageLocation());
    }
    // The ranges a previous image part narrowed must not cut this part's
    // size; an image part narrows them again below.
    SetIntRange(mWidth.Get(), 1, kLargest);
    SetIntRange(mHeight.Get(), 1, kLargest);
    SetIntRange(mX.Get(), 0, kLargest);
    SetIntRange(mY.Get(), 0, kLargest);
    SetInt(mWidth.Get(), part->GetWidth());
    SetInt(mHeight.Get(), part->GetHeight());
    FillNameBox(part->GetName());
    if (mResizeType) {
        // The resize type is used directly as a row number, and GetPart reads the row back as the
        // type. The order of the combo box's rows must therefore match the type values.
        mResizeType->SetSelectedIndex(part->GetResizeType());
    }
    if (mColorizerPanel) {
        mColorizerPanel->SetColorizer(part->GetColorizer(), part->GetAlphaModifier());
    }
    const LImageLocation& image = part->GetImage();
    // For a fill, x and y are left untouched; GetPart does not read them when there is no image
    // path.
    if (image.name.IsEmpty()) {
        if (mUsesImageButton) {
            mUsesImageButton->SetOn(false);
        }
    } else {
        if (mUsesImageButton) {
            // The switch, position and file must all be set before UpdateValueRanges below, which
            // reads them: with the switch still off, it would get an empty path and leave the
            // ranges wide open.
            mUsesImageButton->SetOn(true);
        }
        SetInt(mX.Get(), image.x);
        SetInt(mY.Get(), image.y);
        if (mImageFile) {
            const WString fileName = File::GetFileName(image.name);
            const RCPtr<LListBox> list = mImageFile->GetListBox();
            // The part stores a path but the box lists bare file names, so only the file name is
            // looked up. A file that is not listed is shown as text, and GetImagePath works from
            // that text.
            const std::int32_t row = list ? list->FindItem(fileName, true) : -1;
            mImageFile->SetSelectedIndex(row);
            if (row < 0) {
                mImageFile->SetTextIfChanged(fileName);
            }
        }
        UpdateValueRanges();
    }
    if (mColorizerPanel) {
        mColorizerPanel->SetEnableButtonEnabled(IsOn(mUsesImageButton.Get()));
    }
    // When the button is on, switching it off hides the sections through OnExpandChanged. When it
    // is already off there is no change to react to, so they are hidden directly.
    if (IsOn(mExpandButton.Get())) {
        mExpandButton->SetOn(false);
    } else {
        ShowEditorSections(false);
    }
    return S_OK;
}

ZEKRESULT LPartEditPanel::GetPart(ConstRCPtr<LVisualPartDescriptor>& part)
{
    const WString path = GetImagePath();
    const std::int32_t width = GetInt(mWidth.Get());
    const std::int32_t height = GetInt(mHeight.Get());
    const std::int32_t resizeType = mResizeType ? mResizeType->GetSelectedIndex() : kResizeStretch;
    ConstRCPtr<LColorizer> colorizer;
    // An image part without colorizer keeps the alpha modifier shown too.
    float alphaModifier = ShownAlphaModifier(mColorizerPanel.Get());
    if (mColorizerPanel) {
        mColorizerPanel->GetColorizer(colorizer, alphaModifier);
    }
    // Only an image part uses the position. A fill is described by colorizer, size, resize type
    // and alpha modifier alone.
    if (!path.IsEmpty()) {
        const LImageLocation image{path, GetInt(mX.Get()), GetInt(mY.Get()), width, height};
        part =
            LVisualPartDescriptor::GetGeneratedForImage(image, resizeType, colorizer, alphaModifier, LImageLocation());
    } else {
        part = LVisualPartDescriptor::GetGeneratedForFill(colorizer, width, height, resizeType, alphaModifier,
                                                          LImageLocation());
    }
    // Parts are told apart by name: while the shown part's values stand, it
    // stays the part, even where another part has the same values and the
    // look-up by values above gave that one.
    if (part && mNameBox) {
        const ConstRCPtr<LVisualPartDescriptor> shown = LVisualPartDescriptor::FindByName(mNameBox->GetText(), false);
        // If the name box shows "B" and a part "A" has the same values, "B" is returned. After an
        // edit the values of "B" no longer match, and the part found or generated above stands.
        if (shown && shown->HasEqualValues(part)) {
            part = shown;
        }
    }
    if (part && mNameBox) {
        // Writing the name must not look like a choice in the name box, which would make
        // OnValueChanged load a part in the middle of reading one.
        FlagScope updating(mIsUpdating);
        mNameBox->SetTextIfChanged(part->GetName());
    }
    return S_OK;
}

void LPartEditPanel::SendValueChange()
{
    Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
}

ZEKRESULT LPartEditPanel::OnValueChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                         const ConstRCPtr<LNotification>&)
{
    const RCPtr<LPartEditPanel> self(this);
    const LNotificationDistributor* sender = distributorRCPtr.Get();
    const auto is = [sender](const auto& child) {
        // A missing child never matches, so a null member cannot be mistaken for the sender.
        return child && static_cast<const LNotificationDistributor*>(child.Get()) == sender;
    };
    if (mColorizerPanel) {
        // Done on every notification, even during SetPart, so the colorizer's enable switch is
        // usable only while the part uses an image.
        mColorizerPanel->SetEnableButtonEnabled(IsOn(mUsesImageButton.Get()));
    }
    // The sections follow the switches even while mIsUpdating is set; changes to ranges and
    // colorizer are left to real edits, since SetPart sets those itself.
    if (is(mUsesImageButton) || is(mUsesMaskButton)) {
        ShowEditorSections(IsOn(mExpandButton.Get()));
        // The ranges follow the switch either way: the image's, or the
        // full ones of a colour fill.
        if (!mIsUpdating && is(mUsesImageButton)) {
            UpdateValueRanges();
        }
        if (!mIsUpdating && IsOn(mUsesImageButton.Get())) {
            // An image part starts without a colorizer.
            SwitchColorizerOffWhenUsable(mColorizerPanel.Get());
        }
    }
    if (mIsUpdating) {
        return 1;
    }
    if (is(mImageFile)) {
        // A new file replaces position and size with the whole image, whereas an edit of a number
        // only fits the existing values to the image.
        TakeWholeImage();
    } else if (is(mWidth) || is(mHeight) || is(mX) || is(mY)) {
        UpdateValueRanges();
    }
    if (is(mNameBox)) {
        // A name that finds no part gives null, which SetPart shows as its default fill. SetPart
        // clears its updating flag on return, and the owner is told only after that.
        SetPart(LVisualPartDescriptor::FindByName(mNameBox->GetText(), true));
    } else {
        ConstRCPtr<LVisualPartDescriptor> part;
        // The part itself is dropped here. The call is made for its side effect: it puts the name
        // that fits the edited values into the name box before the owner is told.
        GetPart(part);
    }
    SendValueChange();
    return 1;
}

ZEKRESULT LPartEditPanel::OnRenameComponent(const ConstRCPtr<LNotificationDistributor>&,
                                            const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!mNameBox || !EditPanel::IsRenameItem(notificationRCPtr)) {
        return 0;
    }
    const RCPtr<LPartEditPanel> self(this);
    WStringArray names;
    // This list includes the generated names, unlike the one FillNameBox puts into the box.
    LVisualPartDescriptor::GetAllNames(names, true);
    WString shownName;
    if (EditPanel::RenameItem(WString(u"Visual Part"), mNameBox->GetText(), names, &LVisualPartDescriptor::Rename,
                              shownName)) {
        // Refilling the box after a rename changes no value of the part, so the flag keeps it from
        // loading a part or sending a change to the owner.
        FlagScope updating(mIsUpdating);
        FillNameBox(shownName);
    }
    return 0;
}

} // namespace ZEK
