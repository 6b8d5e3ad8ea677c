// Scrolling a long multi-column list: a table of two list-box columns with
// 100,000 rows, 19 of them shown, in a headless window whose frames are drawn
// by the Cairo renderer into an in-memory surface.
//
// BM_PageScroll/first: one page down from row `first` or back up, in turn
// (the table's vertical bar moves by the shown rows, as a click in its
// channel does), the idle pass, and the repaint of the window's invalid
// region. In the same run, beside it: the same row controls, showing the
// same rows, painted directly, without the list logic (no scrolling, no
// records pushed into the row controls, no table, header or bar).
// "ratio_vs_rows_only" is the first time over the second (aim: 2 or below).
// The runs near the top, in the middle and at the end show what the scroll
// position costs: a list finds the first row it shows by walking the rows
// above it (hidden rows are skipped), so a page deep in the list costs more.
//
// BM_RowMemory: the memory a row takes. The table is filled with 10,000 and
// with 100,000 rows; "bytes_per_row_10k" and "bytes_per_row_100k" are the
// bytes the rows keep allocated (live after filling, less live before) over
// the row count, which stays flat when the list keeps records and not
// controls per row; "row_controls_10k" and "row_controls_100k" are the row
// controls the columns made for each.
#include "Platform/Graphics/Surface.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderContextInfo.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "tests/Support/FakeWindowServices.h"
#include "tests/ZEKFramework/Controls/SkinText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

// Every allocation of the program carries its size in front of it, so that
// the bytes still allocated can be counted.
namespace {

std::atomic<std::size_t> gLiveBytes{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (!block) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    gLiveBytes.fetch_add(size, std::memory_order_relaxed);
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) noexcept
{
    if (!pointer) {
        return;
    }
    void* block = static_cast<char*>(pointer) - kHeader;
    gLiveBytes.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* pointer) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer) noexcept
{
    Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    Release(pointer);
}

namespace {

using namespace ZEK;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kWidth = 440;
constexpr std::int32_t kHeight = 440;
constexpr int kRowHeight = 20;
constexpr int kShownRows = 19;
constexpr int kColumnWidth = 200;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

namespace Skin = Testing::SkinText;

// One axis of a layout: at position from the client area's start, size long.
std::string Placement(int position, int size)
{
    return Skin::Span(position, size, "client");
}

// A child, out of the focus unless tabStop says otherwise.
std::string Child(const std::string& name, const std::string& className, const std::string& x, const std::string& y,
                  int tabStop = -1)
{
    return Skin::Child(name, className, x, y, tabStop);
}

// The skin: a window holding the table; the rows are a light look with their
// text, the rest solid.
std::string Description()
{
    const std::string columns =
        Child("buttonColumnHeader1", "Framework.Button", Placement(0, kColumnWidth), Placement(0, kRowHeight)) + ", " +
        Child("buttonColumnHeader2", "Framework.Button", Placement(kColumnWidth, kColumnWidth),
              Placement(0, kRowHeight)) +
        ", " +
        Child("listboxNoScroll1", "Framework.listboxNoScroll", Placement(0, kColumnWidth),
              Placement(kRowHeight, kShownRows * kRowHeight), 0) +
        ", " +
        Child("listboxNoScroll2", "Framework.listboxNoScroll", Placement(kColumnWidth, kColumnWidth),
              Placement(kRowHeight, kShownRows * kRowHeight), 0) +
        ", " +
        Child("vBar", "Framework.ScrollBar", Skin::Axis(Skin::Ref("parent", 1, 0, 1), Skin::Ref("self", 0, 15), true),
              Skin::Axis(Skin::Ref("parent", 0, 0, 0), Skin::Ref("self", 0, 400), true));
    const std::string templateRow =
        Child("templateItem", "Framework.ListBoxItem", Placement(0, kColumnWidth), Placement(0, kRowHeight));
    const std::string table = Child("table", "Framework.listbox2ColumnSortable", Placement(10, 2 * kColumnWidth + 15),
                                    Placement(10, (kShownRows + 1) * kRowHeight));
    return R"({"name": "ListBench", "locales": [9],
        "colorizers": [{"name": "C.grey", "color": "#808080FF", "type": "solid"},
                       {"name": "C.row", "color": "#EEF1F5FF", "type": "solid"},
                       {"name": "C.text", "color": "#1F3A5FFF", "type": "solid"}],
        "parts": [{"name": "P.grey", "width": 1, "height": 1, "resize": "stretch", "colorizer": "C.grey"},
                  {"name": "P.row", "width": 1, "height": 1, "resize": "stretch", "colorizer": "C.row"},
                  {"name": "P.text", "width": 1, "height": 1, "resize": "stretch", "colorizer": "C.text"}],
        "looks": [{"name": "L.grey", "clientPart": {"name": "P.grey", "offsetLeft": 0, "offsetTop": 0,
                   "offsetRight": 0, "offsetBottom": 0}},
                  {"name": "L.row", "clientPart": {"name": "P.row", "offsetLeft": 0, "offsetTop": 0,
                   "offsetRight": 0, "offsetBottom": 0},
                   "text": {"xAlignment": 0.0, "xRelOffset": [0.0, 1.0], "xAbsOffset": [4, -4],
                            "yAlignment": 0.5, "yRelOffset": [0.0, 1.0], "yAbsOffset": [0, 0], "part": "P.text"}}],
        "controls": [{"class": "Bench.Window", "skin": "Std", "lookList": ["L.grey"], "subControls": [)" +
           table + R"(]},
            {"class": "Framework.listbox2ColumnSortable", "skin": "Std", )" +
           Skin::Looks(1, "L.grey") + R"(, "subControls": [)" + columns + R"(]},
            {"class": "Framework.listboxNoScroll", "skin": "Std", )" +
           Skin::Looks(1, "L.grey") + R"(, "subControls": [)" + templateRow + R"(]},
            {"class": "Framework.ListBoxItem", "skin": "Std", )" +
           Skin::Looks(14, "L.row") + R"(},
            {"class": "Framework.Button", "skin": "Std", )" +
           Skin::Looks(14, "L.row") + R"(},
            {"class": "Framework.ScrollBar", "skin": "Std", )" +
           Skin::Looks(1, "L.grey") + R"(}],
        "skins": [{"name": "Skin1", "subControls": [)" +
           Child("main", "Bench.Window", Placement(0, kWidth), Placement(0, kHeight)) + "]}]}";
}

// Window services that keep nothing: the frames are drawn by the benchmark.
class QuietServices : public Testing::FakeWindowServices {
public:
    ZEKRESULT InvalidateRect(const RectT<std::int32_t>&) override { return S_OK; }
};

// The skin's folder, removed at the end.
class SkinFolder {
public:
    SkinFolder()
    {
        std::random_device random;
        mPath = std::filesystem::temp_directory_path() / ("zek-listbench-" + std::to_string(random()));
        std::filesystem::create_directories(mPath);
        std::ofstream(mPath / "Application.dsc") << Description();
    }
    ~SkinFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;
    WString Folder() const { return WString(mPath.string().c_str()); }

private:
    std::filesystem::path mPath;
};

// The window with the table, filled with rows, and its in-memory frame.
class Scene {
public:
    explicit Scene(int rows)
    {
        mFactory = RCPtr<LControlFactory>(new LControlFactory(WString(u"ListBench")));
        if (FAILED(mFactory->LoadApplication(mFolder.Folder(), 9)) ||
            FAILED(mFactory->RegisterControlClass(WString(u"Bench.Window"), &LControl::Create<LControl>)) ||
            FAILED(RegisterControlsLibrary(*mFactory))) {
            return;
        }
        mApp = RCPtr<LFrameworkApp>(new LFrameworkApp(mFactory));
        mServices = RCPtr<QuietServices>(new QuietServices());
        mServices->clientSize = PointT<std::int32_t>(kWidth, kHeight);
        renderer = LRenderer::Create(kRendererGdiplus, RectLong(0, 0, kWidth, kHeight), 0);
        window = ConstCastRCPtr(LRootWindow::Create(renderer, ConstRCPtr<IWindowOSServices>(mServices.Get())));
        mApp->AddRootWindow(window);
        if (FAILED(window->CreateRootControl(WString(u"main"))) || !window->GetRootControl()) {
            return;
        }
        table = RCPtr<LMultiColumnListBox>(dynamic_cast<LMultiColumnListBox*>(
            ConstCastRawPointer(window->GetRootControl())->GetChild(WString(u"table")).Get()));
        if (!table || table->GetColumnCount() != 2 ||
            FAILED(renderer->InitRenderContextInfo(RectLong(0, 0, kWidth, kHeight), nullptr, true, context))) {
            return;
        }
        window->ProcessIdle(true);
        Paint();
        // The rows are made at once and their records filled in: inserting
        // them one by one would recount the rows' height at each insert.
        const std::size_t before = gLiveBytes.load();
        if (table->SetRowCount(rows) != rows) {
            return;
        }
        for (int row = 0; row < rows; ++row) {
            LListBox::ItemInfo record;
            record.data = LStringableString::Create(WString(("Firmware file " + std::to_string(row)).c_str()));
            table->GetColumn(0)->SetItemRecord(row, record);
            record.data = LStringableString::Create(WString(std::to_string(row * 37 % 100000).c_str()));
            table->GetColumn(1)->SetItemRecord(row, record);
        }
        window->ProcessIdle(true);
        bytesPerRow = rows > 0 ? static_cast<double>(gLiveBytes.load() - before) / rows : 0;
        bar = table->GetVerticalBar();
        ready = bar && table->GetRowCount() == rows;
    }

    ~Scene()
    {
        table = nullptr;
        bar = nullptr;
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        if (window) {
            mApp->RemoveRootWindow(window);
            window->ReleaseCircularReferences();
        }
        window = nullptr;
        context = nullptr;
        renderer = nullptr;
        mServices = nullptr;
        mApp = nullptr;
        mFactory = nullptr;
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Repaints what the window has invalidated.
    void Paint()
    {
        const RectList region = window->TakeInvalidRegion();
        if (region.IsEmpty()) {
            return;
        }
        renderer->RenderStart(context);
        window->Paint(region);
        renderer->RenderFinish(context);
    }

    // Scrolls to the page starting at row first (through the table's bar,
    // as a click in its channel does) and runs the idle pass.
    void ScrollTo(std::int32_t first)
    {
        bar->SetNormalizedValue(bar->ValueToNormalized(first));
        window->ProcessIdle(true);
    }

    // The columns' row controls, drawn where they stand, over the table's
    // area, as the window's paint would draw them.
    void PaintRowsOnly()
    {
        std::vector<RCPtr<LControl>> deferred;
        const PointDouble origin = table->GetPositionInRoot();
        const RectDouble& area = table->GetRect();
        RectList region;
        region.AddRect({static_cast<std::int32_t>(origin.x), static_cast<std::int32_t>(origin.y),
                        static_cast<std::int32_t>(origin.x + area.width),
                        static_cast<std::int32_t>(origin.y + area.height)});
        renderer->RenderStart(context);
        renderer->PushClip(RectDouble(0, 0, kWidth, kHeight), RectDouble(0, 0, kWidth, kHeight), nullptr, false);
        for (std::int32_t c = 0; c < table->GetColumnCount(); ++c) {
            const RCPtr<LListBox> column = table->GetColumn(c);
            for (std::int32_t k = 0; k < column->GetItemControlCount(); ++k) {
                const RCPtr<LListBoxItem> row = column->GetItemControl(k);
                const PointDouble at = row->GetPositionInRoot();
                renderer->PushTranslation(PointDouble(at.x - row->GetRect().x, at.y - row->GetRect().y));
                row->Paint(RCPtr<LRenderer>(renderer), region, deferred, false);
                renderer->PopState();
            }
        }
        renderer->PopState();
        renderer->RenderFinish(context);
    }

    // Whether the rows-only drawing gives the row controls' area the pixels
    // the window's own repaint gives it (drawn over black).
    bool RowsOnlyDrawsTheRows()
    {
        window->InvalidateRect(RectT<std::int32_t>(0, 0, kWidth, kHeight));
        Paint();
        const std::uint64_t painted = RowPixels();
        renderer->RenderStart(context);
        renderer->FillRect(RectLong(0, 0, kWidth, kHeight), ColorT<float>(0, 0, 0, 1), false);
        renderer->RenderFinish(context);
        PaintRowsOnly();
        return RowPixels() == painted && painted != 0;
    }

    std::int32_t RowControls() const
    {
        std::int32_t count = 0;
        for (std::int32_t c = 0; c < table->GetColumnCount(); ++c) {
            count += table->GetColumn(c)->GetItemControlCount();
        }
        return count;
    }

    // A hash of the pixels under the row controls.
    std::uint64_t RowPixels() const
    {
        const Platform::Gdi::Surface* surface = dynamic_cast<LGDIRenderContextInfo&>(*context).GetBitmap();
        if (!surface) {
            return 0;
        }
        surface->Flush();
        std::uint64_t hash = 1469598103934665603ULL;
        for (std::int32_t c = 0; c < table->GetColumnCount(); ++c) {
            const RCPtr<LListBox> column = table->GetColumn(c);
            for (std::int32_t k = 0; k < column->GetItemControlCount(); ++k) {
                const RCPtr<LListBoxItem> row = column->GetItemControl(k);
                const PointDouble at = row->GetPositionInRoot();
                const auto x0 = static_cast<std::int32_t>(at.x);
                const auto y0 = static_cast<std::int32_t>(at.y);
                const std::int32_t x1 = std::min(kWidth, x0 + static_cast<std::int32_t>(row->GetRect().width));
                const std::int32_t y1 =
                    std::min(static_cast<std::int32_t>(table->GetPositionInRoot().y + table->GetRect().height),
                             y0 + static_cast<std::int32_t>(row->GetRect().height));
                for (std::int32_t y = std::max(0, y0); y < y1; ++y) {
                    const auto* pixels =
                        reinterpret_cast<const std::uint32_t*>(surface->GetData() + y * surface->GetStride());
                    for (std::int32_t x = std::max(0, x0); x < x1; ++x) {
                        hash = (hash ^ pixels[x]) * 1099511628211ULL;
                    }
                }
            }
        }
        return hash;
    }

    bool ready = false;
    double bytesPerRow = 0;
    RCPtr<LRenderer> renderer;
    RCPtr<LRenderContextInfo> context;
    RCPtr<LRootWindow> window;
    RCPtr<LMultiColumnListBox> table;
    RCPtr<LScrollbar> bar;

private:
    SkinFolder mFolder;
    RCPtr<LControlFactory> mFactory;
    RCPtr<LFrameworkApp> mApp;
    RCPtr<QuietServices> mServices;
};

// Runs first: the page benchmark keeps its table (and with it the one
// application object) to the end of the program.
void BM_RowMemory(benchmark::State& state)
{
    double small = 0;
    double large = 0;
    std::int32_t smallControls = 0;
    std::int32_t largeControls = 0;
    for (auto _ : state) {
        {
            Scene scene(10000);
            if (!scene.ready) {
                state.SkipWithError("the table could not be built");
                return;
            }
            small = scene.bytesPerRow;
            smallControls = scene.RowControls();
        }
        {
            Scene scene(100000);
            if (!scene.ready) {
                state.SkipWithError("the table could not be built");
                return;
            }
            large = scene.bytesPerRow;
            largeControls = scene.RowControls();
        }
    }
    state.counters["bytes_per_row_10k"] = small;
    state.counters["bytes_per_row_100k"] = large;
    state.counters["row_controls_10k"] = smallControls;
    state.counters["row_controls_100k"] = largeControls;
    state.counters["ratio_100k_vs_10k"] = small > 0 ? large / small : 0;
}
BENCHMARK(BM_RowMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PageScroll(benchmark::State& state)
{
    static Scene* scene = nullptr;
    if (!scene) {
        // One table for every position, kept to the end of the program:
        // filling it takes longer than the runs.
        scene = new Scene(100000);
    }
    if (!scene->ready) {
        state.SkipWithError("the table could not be built");
        return;
    }
    // A page down from the first row and back up, turn about.
    const auto first = static_cast<std::int32_t>(state.range(0));
    const std::int32_t pages[2] = {first + kShownRows, first};
    scene->ScrollTo(first);
    scene->Paint();
    scene->ScrollTo(pages[0]);
    scene->Paint();
    if (!scene->RowsOnlyDrawsTheRows()) {
        state.SkipWithError("the rows-only drawing does not draw what the window draws");
        return;
    }

    double ours = 0;
    double baseline = 0;
    std::size_t turn = 1;
    for (auto _ : state) {
        const auto start = Clock::now();
        scene->ScrollTo(pages[turn]);
        scene->Paint();
        const auto middle = Clock::now();
        scene->PaintRowsOnly();
        const auto end = Clock::now();
        turn ^= 1;
        ours += Seconds(start, middle);
        baseline += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    state.counters["rows"] = scene->table->GetRowCount();
    state.counters["row_controls"] = scene->RowControls();
    state.counters["rows_only_us"] = baseline / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio_vs_rows_only"] = ours / baseline;
}
BENCHMARK(BM_PageScroll)
    ->Arg(0)
    ->Arg(50000)
    ->Arg(100000 - 2 * kShownRows)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
