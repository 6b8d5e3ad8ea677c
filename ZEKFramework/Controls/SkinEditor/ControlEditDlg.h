// The control editor: the window that edits one control's description (its
// class, skin and looks, layout, font, string table, create parameters and
// children) and re-applies every edit at once to the control on screen.
//
// Each edited control has at most one editor: all open editors are in one
// process-wide list, named by their editor key (the owner class text, or
// "ROOT|" for a top-level control, then the owner skin name, "|" and the
// control name), and asking again for a control brings its editor forward.
//
// The editor works on its own copy of the model's descriptor (the working
// descriptor, which shares the model's sub-control list). After every edit
// it writes the copy into every descriptor of the model that describes the
// same control, rebuilds the running control from it (and every other
// running control the edit reached, such as those wearing the same skin),
// marks its title "(*N) " (N: the model's descriptors the edit was written
// into) while the copy differs from the baseline (the state at load or at
// the last export) and posts "NID_CONTROL_EDIT_DLG_DESCRIPTOR_UPDATED", on
// which the other editors reload. An editor belongs to the application skin
// object it was opened through and follows its control and that skin by
// identity: a renamed control or skin keeps its editors, which take the new
// name; an editor whose control or skin leaves the model ends; an edit of a
// control the model no longer holds is refused.
#pragma once

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>
#include <vector>

namespace ZEK {

class LAppSkin;
class LButton;
class LComboBox;
class LControlEditStringPropertyPanel;
class LFontSelectionPanel;
class LLabel;
class LLookEditPanel;
class LMainMenu;
class LMenuDescriptor;
class LMenuItemDescriptor;
class LPanel;
class LScrollView;
class LSizeOrPositionPanel;
class LTabControl;
class LTextBox;

class LControlEditDlg : public LHandledControl<LControlEditDlg, LDialog> {
public:
    static constexpr const WChar* kClassName = u"Framework.Skinning.ControlEditorDialog";
    static constexpr const WChar* kDescriptorName = u"dialogControlEditor";

    LControlEditDlg(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LControlEditDlg() override;

    // --- Opening and closing --------------------------------------------------
    // The open editor of descriptor's control, shown and brought to the top,
    // or a new one loaded from descriptor with ancestorPath (the application
    // skin's name text, then the names from the top-level control down to
    // the parent). Empty for an empty descriptor or when no window is made.
    static ConstRCPtr<LControlEditDlg> OpenControlEditor(const ConstRCPtr<LControlDescriptor>& descriptor,
                                                         const WStringArray& ancestorPath);
    // The same for a descriptor of appSkin (an application skin object of
    // the loaded description; null: the skin that holds descriptor). Two
    // skins of one name have editors of their own.
    static ConstRCPtr<LControlEditDlg> OpenControlEditor(const ConstRCPtr<LControlDescriptor>& descriptor,
                                                         const WStringArray& ancestorPath,
                                                         const ConstRCPtr<LAppSkin>& appSkin);
    // The same for a running control: its editor edits the control on screen.
    static ConstRCPtr<LControlEditDlg> OpenControlEditorForControl(const ConstRCPtr<LControl>& control);
    // The open editor of the control's descriptor; empty when none.
    static ConstRCPtr<LControlEditDlg> FindControlEditor(const ConstRCPtr<LControl>& control);
    // Ends the open editors from the newest to the oldest; false, leaving
    // that editor and the older ones open, at the first one that runs a
    // modal sub-dialog (which comes to the top), has edits not yet exported
    // (unless discardEdits: the person agreed to lose them) or refuses to
    // end.
    static bool CloseAllControlEditors(bool discardEdits = false);
    // Ends, without asking, every open editor whose control the loaded
    // description no longer holds where the editor reached it: the person
    // removed the control, one of its ancestors or the application skin it
    // was opened through, and its edits went with it. A dialog such an
    // editor runs ends first, as cancelled.
    // The other editors follow their control and skin: a new name of either
    // becomes the editor's (title, key and ancestor path).
    static void CloseEditorsOfRemovedControls();
    // After a skin load: an editor whose running control now runs another
    // description (another skin's) forgets it and says so in its info line;
    // it goes on editing its description. Nothing is marked or written.
    static void ForgetControlsOfOtherSkins();
    // The open editors, oldest first.
    static std::uint32_t GetOpenEditorCount();
    static ConstRCPtr<LControlEditDlg> GetOpenEditor(std::uint32_t index);
    // The editor key of a descriptor ("" for an empty one).
    static WString MakeEditorKey(const ConstRCPtr<LControlDescriptor>& descriptor);
    // Takes key as the dialog's editor key (and, when the dialog has a
    // parent, as its name through the parent's child list: that result).
    ZEKRESULT SetEditorKey(const WString& key);
    const WString& GetEditorKey() const { return mEditorKey; }

    // --- Load and update --------------------------------------------------------
    // E_FAIL for an empty control; else shows it in the info label and edits it.
    ZEKRESULT SetRuntimeControl(const ConstRCPtr<LControl>& control);
    // Loads a fresh copy of the model's descriptor of the same control.
    // E_FAIL for an empty descriptor or one the model does not hold (the
    // dialog then ignores value changes until a later load succeeds).
    ZEKRESULT SetControlDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor);
    // The present working descriptor becomes the baseline; the title loses
    // its mark.
    void TakeBaseline();
    // Whether the loaded description holds the edited control: in the
    // editor's application skin object (the descriptor loaded last, or one
    // of its identifier), whatever either is called now; for an editor
    // without a skin, by identity and on the ancestor path it was opened
    // with. An editor without a loaded descriptor answers true.
    bool IsControlInDescription() const;
    // The title: "ROOT" or the skin identifier, " : " class " : " name, with
    // "(*count) " in front while the working descriptor differs from the
    // baseline. The window's result of setting it.
    ZEKRESULT UpdateTitle(std::uint32_t count);
    // Gathers the panels into the working descriptor and applies it (reload:
    // then loads it again). OnEditRequest's result.
    ZEKRESULT RequestUpdate(bool reload);
    // Writes the working descriptor into every other descriptor of the same
    // control (and its look list into every user of the same skin) on the
    // control's side: the edited description's, or the editor's own skin's;
    // the number of descriptors changed.
    std::uint32_t PropagateEdits();

    // Fonts: what the edited control's font inherits from.
    void GetInheritedFonts(ConstRCPtr<LFontDescriptor>& parentFont, ConstRCPtr<LFontDescriptor>& appFont) const;
    static void GetInheritedFontsFromPath(const WStringArray& path, ConstRCPtr<LFontDescriptor>& parentFont,
                                          ConstRCPtr<LFontDescriptor>& appFont);
    void GetEffectiveFont(ConstRCPtr<LFontDescriptor>& font) const;
    static ConstRCPtr<LFontDescriptor> FontDescriptorFromControl(const ConstRCPtr<LControl>& control);

    // --- Skin and looks -------------------------------------------------------
    // Fills the skin and looks page from the working descriptor. 0.
    ZEKRESULT FillLookListTab();

    // --- Navigation -------------------------------------------------------------
    // The editor of the direct child name: the running child when there is
    // one, else its descriptor. Empty when nothing could be opened.
    ConstRCPtr<LControlEditDlg> OpenChildEditor(const WString& name);
    // The editor of the descendant an item of the go-to-child submenu names.
    ConstRCPtr<LControlEditDlg> OpenChildEditorFromMenu(const ConstRCPtr<LMenuItemDescriptor>& item);
    // Appends one "NID_MENU_GOTO_CHILD" item per sub-control of descriptor's
    // skin to node, each holding its own sub-controls as a submenu.
    static void BuildChildMenu(const RCPtr<LMenuDescriptor>& node, const ConstRCPtr<LControlDescriptor>& descriptor);
    // path: the application skin's name text, then the names of control's
    // ancestors from the top-level control down to its parent.
    static void BuildAncestorPath(const ConstRCPtr<LControl>& control, WStringArray& path);

    // --- State ----------------------------------------------------------------
    const ConstRCPtr<LControl>& GetRuntimeControl() const { return mRuntimeControl; }
    const ConstRCPtr<LControlDescriptor>& GetWorkingDescriptor() const { return mWorkingDescriptor; }
    const ConstRCPtr<LControlDescriptor>& GetBaselineDescriptor() const { return mBaselineDescriptor; }
    const WStringArray& GetChildNames() const { return mChildNames; }
    const WStringArray& GetAncestorPath() const { return mAncestorPath; }
    // The application skin the editor was opened through; null when the
    // loaded description holds none.
    const ConstRCPtr<LAppSkin>& GetAppSkin() const { return mAppSkin; }
    bool IsLoading() const { return mLoading; }

    // --- Control hooks ----------------------------------------------------------
    // Finds the children, registers the handlers and the look name box's
    // "Rename Look..." menu. The base's failure unchanged; raises a failed
    // result when the rename id or the export registration fails.
    ZEKRESULT Initialize() override;
    // Registers the menu commands on the root window, then the base's.
    ZEKRESULT ProcessRootWindowAquired() override;
    // "NID_MENU_GOTO_CHILD" is enabled exactly when the control has children.
    ZEKRESULT UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>& menu, std::uint32_t index,
                             const WString& notificationId, MenuItemState& state) override;
    // Leaves the list of open editors.
    void OnDialogClosed() override;
    // Has the field with the keyboard take the text typed in it and not
    // taken yet, as Return would: false when the field refuses it (the
    // person is told, the editor comes to the front).
    bool TakeTypedText() const;
    // Gives up the menu receiver and the list's reference, then the teardown.
    ZEKRESULT ReleaseCircularReferences() override;

    // --- Handlers ---------------------------------------------------------------
    using LDialog::OnValueChanged;
    ZEKRESULT OnValueChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnEditRequest(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                            const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnAppEditsExported(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                 const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnLookListTabNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnCopyTextDescriptor(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnLookTabSelected(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnRenameLook(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                           const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnGotoMenu(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                         const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnExportMenu(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                           const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_DIALOG_CLOSING": the typed text taken first (TakeTypedText); a
    // refused one keeps the editor open.
    ZEKRESULT OnDialogClosing(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // A new dialog in a new root window of the editor skin; empty when none.
    static RCPtr<LControlEditDlg> CreateEditorWindow();
    // Key, list entry (counted as internal).
    void Register(const WString& key);
    // Takes the dialog out of the list; false when it was not in it.
    bool Unregister();
    void FindChildren();
    void RegisterHandlers();
    // The info label: the descriptor's name and class with typeText.
    void ShowControlInfo(const WString& typeText);
    // Child names and the go-to-child menu from the working descriptor.
    void RefreshChildren();
    void LoadLayout(bool topLevel, const WStringArray& siblings);
    void ReadLayout();
    // Selected-look handling while loading or after a choice.
    void LoadSelectedLook();
    void ShowLookName(const WString& name);
    // "labelNumLooks" from its format and the number of slots.
    void ShowLookCount(std::uint32_t slots);
    void OnSkinChosen();
    void OnEditLookList();
    void OnRenameSkin();
    void OnRenameClass();
    // The look list of the working skin; empty when none.
    ConstRCPtr<LSkinDescriptor::LookListType> WorkingLookList() const;
    // The row texts of "comboBoxSelectedLook" for count slots.
    WStringArray LookSlotTexts(std::uint32_t count) const;

    // Whether the working descriptor, or its children's order, differs from
    // the baseline: the edits not yet exported.
    bool HasEditsSinceBaseline() const;
    // The model's descriptor of the edited control: the one loaded last,
    // while the editor's application skin still holds it, else the one of
    // the working identifier in that skin; null when the skin is gone (or,
    // for an editor without a skin, FindCurrent's answer).
    ConstRCPtr<LControlDescriptor> FindModel(const LControlDescriptor* loaded) const;
    // Takes the model descriptor's present identifier (a renamed control or
    // skin), with the key, ancestor path, info line and title that follow.
    void FollowModel();
    // Whether control, which runs in a window, runs the edited description:
    // built from this editor's control of this editor's skin.
    bool RunsEdited(const LControl& control) const;
    // Ends this editor of a control that is no longer in the description
    // (a dialog it runs first, as cancelled); from then on it takes no edit.
    void CloseForRemovedControl();
    // Applies the description again to the running controls the last
    // propagation changed, outside the editor's windows: those wearing the
    // working skin and the other instances of the edited control (the
    // running control itself is applied already). A child a window cannot
    // build is named in failure.
    void ShowPropagatedEdits(WString& failure);

    // A child's name and its order values, as the child view edits them.
    struct ChildOrder {
        WString name;
        std::int32_t layoutOrder = 0;
        std::int32_t tabStop = 0;
        std::int32_t zOrder = 0;
        bool operator==(const ChildOrder&) const = default;
    };
    static std::vector<ChildOrder> ChildOrders(const ConstRCPtr<LControlDescriptor>& descriptor);

    ConstRCPtr<LControl> mRuntimeControl;
    // The application skin object the editor was opened through and the
    // model descriptor it loaded last (see FindModel).
    ConstRCPtr<LAppSkin> mAppSkin;
    ConstRCPtr<LControlDescriptor> mModel;
    // The count the title shows with its mark.
    std::uint32_t mTitleCount = 0;
    ConstRCPtr<LControlDescriptor> mBaselineDescriptor;
    // The children's order at the baseline: the baseline shares the model's
    // list of children with the working descriptor, so it cannot show a
    // change of their order.
    std::vector<ChildOrder> mBaselineChildOrders;
    ConstRCPtr<LControlDescriptor> mWorkingDescriptor;
    WStringArray mChildNames;

    RCPtr<LMainMenu> mMainMenu;
    RCPtr<LTabControl> mTabControl;
    RCPtr<LPanel> mChildPanel;
    RCPtr<LScrollView> mClassPage;
    RCPtr<LScrollView> mLayoutPage;
    RCPtr<LScrollView> mLookListPage;
    RCPtr<LButton> mClipButton;
    RCPtr<LButton> mVisibleButton;
    RCPtr<LButton> mEnabledButton;
    RCPtr<LButton> mScaledButton;
    RCPtr<LFontSelectionPanel> mFontPanel;
    RCPtr<LSizeOrPositionPanel> mXMinSize;
    RCPtr<LSizeOrPositionPanel> mXMaxSize;
    RCPtr<LSizeOrPositionPanel> mXSize;
    RCPtr<LSizeOrPositionPanel> mXPosition;
    RCPtr<LSizeOrPositionPanel> mYMinSize;
    RCPtr<LSizeOrPositionPanel> mYMaxSize;
    RCPtr<LSizeOrPositionPanel> mYSize;
    RCPtr<LSizeOrPositionPanel> mYPosition;
    RCPtr<LTextBox> mClassNameBox;
    RCPtr<LButton> mRenameClassButton;
    RCPtr<LControlEditStringPropertyPanel> mCreateParamsPanel;
    RCPtr<LControlEditStringPropertyPanel> mStringsPanel;
    RCPtr<LControlEditStringPropertyPanel> mChildViewPanel;
    RCPtr<LComboBox> mSkinBox;
    RCPtr<LComboBox> mSuffixBox;
    RCPtr<LButton> mExternalFileButton;
    RCPtr<LControl> mLookSelectionPanel;
    RCPtr<LLabel> mLookCountLabel;
    RCPtr<LComboBox> mSelectedLookBox;
    RCPtr<LComboBox> mLookNameBox;
    RCPtr<LButton> mEditLookListButton;
    RCPtr<LButton> mRenameSkinButton;
    RCPtr<LTabControl> mLookTabs;
    RCPtr<LLookEditPanel> mOriginalLook;
    RCPtr<LLookEditPanel> mOverrideLook;

    ConstRCPtr<LStringTable> mEditedStringTable;
    ConstRCPtr<LCreateParamTable> mEditedCreateParams;
    WStringArray mAncestorPath;
    WString mEditorKey;
    // The skins this editor made (branches, new names): the model keeps a
    // skin only while something holds it, so they stay choosable while the
    // editor is open (and afterwards while a control wears them).
    RCPtrArray<LSkinDescriptor, 1, 0> mCreatedSkins;
    bool mLoading = false;
    // Whether the look name box's menu receiver is this dialog (an internal
    // reference).
    bool mIsMenuReceiver = false;
    // Whether the list of open editors holds this dialog (an internal reference).
    bool mInOpenList = false;
    // The edited control left the description and the editor is ending.
    bool mControlRemoved = false;
};

} // namespace ZEK
