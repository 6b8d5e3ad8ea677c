// Splitters: a bar between two areas of a container that the user drags to
// share the space. The splitter is placed after a neighbouring sibling (its
// position refers to that sibling by name); dragging it resizes the
// neighbour, and the splitter follows because it stays placed after it.
// LSplitterV is a vertical bar dragged left and right (x), LSplitterH a
// horizontal bar dragged up and down (y); both are LSplitterBase.
//
// The drag is held so that the neighbour and the later siblings laid out
// against the splitter (sized to it, or placed after it with a size of
// their own kind) keep within their minimum and maximum sizes (a maximum of
// 0 or less: none). After the container is resized the splitter pulls
// itself back within those limits by resizing the neighbour.
//
// Looks: 0 normal, 1 hover, 2 dragged under the pointer, 3 to 5 the same
// with the focus, 6 disabled. The pointer shows the resize cursor of the
// splitter's axis.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LSplitterBase : public LControl {
public:
    static constexpr std::uint32_t kLookNormal = 0;
    static constexpr std::uint32_t kLookHover = 1;
    static constexpr std::uint32_t kLookDragged = 2;
    static constexpr std::uint32_t kLookFocused = 3;
    static constexpr std::uint32_t kLookDisabled = 6;

    // vertical 1: a vertical bar moving along x; 0: a horizontal bar moving along y.
    LSplitterBase(const ConstRCPtr<LControl>& parent, const WString& name, std::int32_t vertical);
    ~LSplitterBase() override;

    // The look of the conditions (disabled wins), the drag armed on the
    // splitter's axis (arrange mode 3) and the neighbour dropped at its end.
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // The drag's start: the limits, and the position made absolute at the
    // present place while the neighbour is resized.
    void DetachLayoutToAbsolute() override;
    // Holds the splitter's coordinate on its axis within the limits.
    void GetSplitRange(RectDouble& range) const override;
    // Each drag step resizes the neighbour by the displacement.
    void OnArranged() override;
    // The drag's end: placed after the neighbour again.
    void RestoreDetachedLayout() override;
    // The base's; then the splitter pulls itself back within its limits.
    ZEKRESULT OnParentResized(const PointLong& size) override;
    // The base's; then the resize cursor of the axis.
    ZEKRESULT Initialize() override;

    std::int32_t GetAxis() const { return mVertical ? 0 : 1; }
    double GetLowerLimit() const { return mLower; }
    double GetUpperLimit() const { return mUpper; }
    const ConstRCPtr<LControl>& GetNeighbour() const { return mNeighbour; }
    // The look of a set of conditions.
    static std::uint32_t LookIndexFor(std::uint32_t conditions, bool enabledWithAncestors);

private:
    struct Limits {
        double lower = 0.0;
        double upper = 0.0;
        ConstRCPtr<LControl> neighbour;
    };
    // The splitter's coordinate on its axis.
    double Coordinate() const;
    // The limits of the splitter's coordinate (parent coordinates) from the
    // neighbour and the dependent siblings; constrainedOnly counts only the
    // siblings that their minimum or maximum holds now, measured at the size
    // their layout asks for.
    Limits ComputeLimits(bool constrainedOnly) const;
    // Adds delta to the neighbour's size on the axis.
    static void ResizeBy(const ConstRCPtr<LControl>& neighbour, std::int32_t axis, double size);

    std::int32_t mVertical;
    double mLower = 0.0;
    double mUpper = 0.0;
    LayoutAxisPosition mSavedPosition;
    ConstRCPtr<LControl> mNeighbour;
    double mNeighbourStartSize = 0.0;
    // Where the drag range starts relative to the coordinate: the position's
    // absolute offset less the coordinate at the drag's start.
    double mOffsetToPlacement = 0.0;
    double mStartSize = 0.0;
};

class LSplitterH : public LSplitterBase {
public:
    static constexpr const WChar* kClassName = u"Framework.SplitterH";
    LSplitterH(const ConstRCPtr<LControl>& parent, const WString& name) : LSplitterBase(parent, name, 0) {}
    explicit LSplitterH(const WString& name = WString()) : LSplitterH(nullptr, name) {}
};

class LSplitterV : public LSplitterBase {
public:
    static constexpr const WChar* kClassName = u"Framework.SplitterV";
    LSplitterV(const ConstRCPtr<LControl>& parent, const WString& name) : LSplitterBase(parent, name, 1) {}
    explicit LSplitterV(const WString& name = WString()) : LSplitterV(nullptr, name) {}
};

} // namespace ZEK
