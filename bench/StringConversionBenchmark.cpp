// UTF-8 to UTF-16 and back over 1 MiB of mixed text (ASCII, Latin, CJK, emoji),
// measured beside glibc's iconv on the same text in the same run. Each
// iteration runs both conversions; the reported time is the framework's, and
// "ratio_vs_iconv" is iconv's time divided by it (above 1: the framework is faster).
#include "ZEKFramework/Utilities/Storage/String.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// About 1 MiB of UTF-8 text mixing the four kinds of characters, cut at a character boundary.
const std::string& MixedUtf8()
{
    // Built once, on the first call, which both benchmarks make before their timed loops; the
    // returned reference stays valid for later calls.
    static const std::string text = [] {
        const std::string fields[] = {
            "The firmware update finished without errors; the device restarts now. ",
            "Mise \xc3\xa0 jour termin\xc3\xa9"
            "e, l'appareil red\xc3\xa9marre. Gr\xc3\xb6\xc3\x9f"
            "e \xc3\xa4ndern. ",
            "\xe6\x9b\xb4\xe6\x96\xb0\xe5\xb7\xb2\xe5\xae\x8c\xe6\x88\x90\xef\xbc\x8c\xe8\xae\xbe\xe5\xa4\x87\xe6\xad"
            "\xa3"
            "\xe5\x9c\xa8\xe9\x87\x8d\xe6\x96\xb0\xe5\x90\xaf\xe5\x8a\xa8\xe3\x80\x82",
            " \xf0\x9f\x98\x80\xf0\x9f\x8e\xb9\xf0\x9f\x94\x8c ok ",
        };
        std::string out;
        const std::size_t target = 1u << 20;
        while (out.size() < target) {
            for (const std::string& field : fields) {
                out += field;
            }
        }
        // out[cut] is the first byte to be dropped. While it is a continuation byte (10xxxxxx),
        // the cut would split a character, so it moves back to the lead byte. With F0 9F 98 80 and
        // the cut on 98, it steps over 9F and stops on F0, and the whole emoji goes.
        std::size_t cut = target;
        while ((static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        out.resize(cut);
        return out;
    }();
    return text;
}

const ZEK::WString& MixedUtf16()
{
    static const ZEK::WString text(MixedUtf8().c_str());
    return text;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : mHandle(iconv_open(to, from))
    {
        // iconv_open reports failure as -1, not null. Throwing here also keeps the destructor from
        // running, so iconv_close never gets the invalid handle.
        if (mHandle == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("iconv_open failed");
        }
    }
    ~Iconv() { iconv_close(mHandle); }
    // A copy would close the same descriptor a second time.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts all of in into out; returns the bytes written.
    std::size_t Convert(const void* in, std::size_t inBytes, std::vector<char>& out)
    {
        // Puts the descriptor back in its initial state, as it is reused in every iteration.
        iconv(mHandle, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(static_cast<const char*>(in));
        char* dst = out.data();
        std::size_t left = inBytes;
        std::size_t room = out.size();
        // iconv advances both pointers and lowers left and room as it goes. An output that is too
        // small is an error too, so the caller must size out for the worst case.
        if (iconv(mHandle, &src, &left, &dst, &room) == static_cast<std::size_t>(-1)) {
            throw std::runtime_error("iconv failed");
        }
        return out.size() - room;
    }

private:
    iconv_t mHandle;
};

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// ours must be the sum of the times given to SetIterationTime, because the rescaling cancels it
// out. With ours 2 s and baseline 4 s, iconv's rate is half the framework's and the ratio is 2.
void Report(benchmark::State& state, std::size_t bytes, double ours, double baseline)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["iconv_bytes_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * bytes), benchmark::Counter::kIsRate);
    // kIsRate divides by the reported (framework) time; rescale to iconv's own time.
    state.counters["iconv_bytes_per_second"].value *= ours / baseline;
    state.counters["ratio_vs_iconv"] = baseline / ours;
}

void BM_Utf8ToUtf16(benchmark::State& state)
{
    const std::string& utf8 = MixedUtf8();
    // Naming the byte order keeps iconv from writing a byte order mark, which would upset the size
    // comparison below.
    Iconv iconv("UTF-16LE", "UTF-8");
    // An ASCII byte grows to two bytes, the worst case; longer sequences grow less.
    std::vector<char> out(utf8.size() * 2 + 16);
    ZEK::ConstRCPtr<ZEK::LIBuffer> buffer;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const ZEKRESULT result = ZEK::WString::AssignFromNarrow(buffer, utf8.data(), static_cast<int>(utf8.size()));
        const auto t1 = Clock::now();
        const std::size_t written = iconv.Convert(utf8.data(), utf8.size(), out);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(written);
        // The framework's buffer must be one UTF-16 unit larger than iconv's output.
        if (buffer->GetSize() != written + 2) {
            state.SkipWithError("conversions disagree");
        }
        // Released after t2, so the cost falls in neither measured span and the next conversion
        // starts from an empty pointer.
        buffer = nullptr;
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    Report(state, utf8.size(), ours, baseline);
}
BENCHMARK(BM_Utf8ToUtf16)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Utf16ToUtf8(benchmark::State& state)
{
    const ZEK::WString& utf16 = MixedUtf16();
    const std::size_t bytes = static_cast<std::size_t>(utf16.GetLength()) * 2;
    Iconv iconv("UTF-8", "UTF-16LE");
    // A two-byte unit gives at most three bytes of UTF-8 and a four-byte surrogate pair gives
    // four, so twice the input is enough.
    std::vector<char> out(bytes * 2 + 16);
    ZEK::ConstRCPtr<ZEK::LIBuffer> buffer;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // This call takes the length in UTF-16 units, iconv below in bytes.
        const ZEKRESULT result = ZEK::AString::AssignFromWide(buffer, utf16.GetString(), utf16.GetLength());
        const auto t1 = Clock::now();
        const std::size_t written = iconv.Convert(utf16.GetString(), bytes, out);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(written);
        if (buffer->GetSize() != written + 1) {
            state.SkipWithError("conversions disagree");
        }
        buffer = nullptr;
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    Report(state, bytes, ours, baseline);
}
BENCHMARK(BM_Utf16ToUtf8)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
