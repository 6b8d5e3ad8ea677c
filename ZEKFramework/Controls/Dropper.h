// Droppers: visible tokens the user picks up with the left button, drags
// anywhere over their parent (the control base's drag with drop targets,
// both axes) and lets go; at the end of that first drag the token goes back
// to its layout place and leaves its parent. LDropper carries a shared
// object, LFileDropper a path, for the owner that placed it; neither fills
// or reads its payload itself. A dropper never takes the focus and is shown
// even where its layout says hidden.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

// The behaviour both droppers share.
class LDropperBase : public LControl {
public:
    LDropperBase(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LDropperBase() override;

    // A left press arms the drag: arrange mode 1 on both axes, started by
    // the first movement (a drag threshold of one pixel; a press alone is
    // no drag).
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // Keeps the layout place, then the base's start of the drag.
    void DetachLayoutToAbsolute() override;
    // The base's (dropped on a drop target), back to the layout place, then
    // the parent hides the dropper and lets it go on its next idle pass.
    void RestoreDetachedLayout() override;
    // Not focusable, and shown. 0.
    ZEKRESULT OnCreated() override;

private:
    // The layout place at the drag's start, per axis.
    struct Place {
        LayoutAxisPosition position;
        LayoutAxisValue size;
        bool docked = false;
        bool kept = false;
    };
    Place mPlaces[2];
};

class LDropper : public LDropperBase {
public:
    static constexpr const WChar* kClassName = u"Framework.Dropper";

    LDropper(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LDropper(const WString& name = WString());
    ~LDropper() override;

    const ConstRCPtr<LRefCountedObject>& GetPayload() const { return mPayload; }
    void SetPayload(const ConstRCPtr<LRefCountedObject>& payload) { mPayload = payload; }

private:
    ConstRCPtr<LRefCountedObject> mPayload;
};

class LFileDropper : public LDropperBase {
public:
    static constexpr const WChar* kClassName = u"Framework.FileDropper";

    LFileDropper(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LFileDropper(const WString& name = WString());
    ~LFileDropper() override;

    const WString& GetPath() const { return mPath; }
    void SetPath(const WString& path) { mPath = path; }

private:
    WString mPath;
};

} // namespace ZEK
