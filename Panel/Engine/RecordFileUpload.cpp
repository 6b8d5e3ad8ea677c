// The upload of LHIDUpdateEngine for boot loaders that take a text file of
// hexadecimal records: a header line identifies the device, every further
// ":" line carries data for one memory area, sent in framed commands over
// HID reports.
#include "Panel/Engine/HIDUpdateEngine.h"

#include "Platform/File.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

using ZEK::WString;

namespace {

// A frame is the start byte, a command character, the payload length low byte first, the payload,
// a two-byte check value and the end byte, so 7 bytes surround the payload. A 64-byte frame buffer
// therefore holds a payload of at most 57 bytes.
constexpr std::uint8_t kFrameStart = 0x01;
constexpr std::uint8_t kFrameEnd = 0x17;
constexpr std::uint32_t kExchangeTimeoutMs = 2000;
constexpr std::uint32_t kEndFrameTimeoutMs = 5000;
constexpr std::uint32_t kMaxFrame = 64;

// These lengths count the whole reply frame, its 7 framing bytes included: 15 carries 8 payload
// bytes, 11 carries 4, 7 carries none and 8 carries 1. The end byte is thus at the length minus 1,
// as in reply[10] of the limits reply.
constexpr std::uint32_t kIdentifyReplyLength = 15;
constexpr std::uint32_t kLimitsReplyLength = 11;
constexpr std::uint32_t kDataReplyLength = 7;
constexpr std::uint32_t kCommitReplyLength = 8;

// Letters of either case are taken: 'b' and 'B' both give 11.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

// CRC-16/X-25: reflected polynomial 0x8408, initial 0xFFFF, complemented.
std::uint16_t Crc16X25(const std::uint8_t* bytes, std::uint32_t count)
{
    // The ASCII digits 123456789 give 0x906E, a handy test after a change here. An empty input
    // gives 0, the complement of the initial value.
    std::uint16_t crc = 0xFFFF;
    for (std::uint32_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return static_cast<std::uint16_t>(~crc);
}

} // namespace

// Returns S_OK with a line, S_FALSE when none is left and E_FAIL when no file is open. S_FALSE
// also passes SUCCEEDED, so callers must compare the result itself. The buffer must hold
// kMaxRecordLine + 1 characters, the last for the terminating zero.
ZEKRESULT LHIDUpdateEngine::ReadRecordLine(std::uint32_t& length, char* buffer)
{
    length = 0;
    if (!mRecordFile) {
        return E_FAIL;
    }
    // A last line without a line break is a line like any other: the end of
    // the stream only means that no further line follows.
    if (std::feof(mRecordFile) || !std::fgets(buffer, static_cast<int>(kMaxRecordLine + 1), mRecordFile)) {
        return S_FALSE;
    }
    // Line feeds and carriage returns are both cut, so files with either line ending read alike. A
    // blank line comes back as S_OK with length 0, which UpdateFirmware then refuses as a header
    // or as a record.
    std::size_t n = std::strlen(buffer);
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) {
        buffer[--n] = 0;
    }
    length = static_cast<std::uint32_t>(n);
    return S_OK;
}

// Turns each pair of characters into one byte, high digit first: "1A" gives 1 * 16 + 10 = 26. The
// output needs room for count / 2 bytes. An odd count fails with byteCount 0, while a count of 0
// succeeds with no bytes.
ZEKRESULT LHIDUpdateEngine::DecodeHex(std::uint32_t count, const char* characters, std::uint32_t& byteCount,
                                      std::uint8_t* bytes)
{
    byteCount = 0;
    if (count % 2 != 0) {
        return E_FAIL;
    }
    for (std::uint32_t i = 0; i < count; i += 2) {
        bytes[byteCount++] = static_cast<std::uint8_t>(HexValue(characters[i]) * 16 + HexValue(characters[i + 1]));
    }
    return S_OK;
}

std::uint16_t LHIDUpdateEngine::ComputeCheckValue(const std::uint8_t* bytes, std::uint32_t count) const
{
    if (mCheckMode == 1) {
        return Crc16X25(bytes, count);
    }
    // The 16-bit sum is negated, so that sum and check value add up to 0 modulo 65536. The
    // identify frame starts 01 38 00 00, which sums to 0x39, so its check value is 0xFFC7.
    std::uint16_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        sum = static_cast<std::uint16_t>(sum + bytes[i]);
    }
    return static_cast<std::uint16_t>(0x10000 - sum);
}

// The frame buffer needs count + 7 bytes, which is not checked here. The payload may be null only
// when count is 0, and must not overlap the frame, since it is copied with memcpy.
void LHIDUpdateEngine::BuildFrame(char command, const std::uint8_t* payload, std::uint32_t count, std::uint8_t* frame,
                                  std::uint32_t& frameLength) const
{
    frame[0] = kFrameStart;
    frame[1] = static_cast<std::uint8_t>(command);
    frame[2] = static_cast<std::uint8_t>(count);
    frame[3] = static_cast<std::uint8_t>(count >> 8);
    if (count > 0) {
        std::memcpy(frame + 4, payload, count);
    }
    // The check value covers the start byte, command, length and payload, so it can be computed
    // only once these are in place. The end byte is left out.
    const std::uint16_t check = ComputeCheckValue(frame, 4 + count);
    // The byte order depends on the check mode: the CRC goes high byte first, the sum low byte
    // first. The identify frame with its sum is 01 38 00 00 C7 FF 17.
    if (mCheckMode == 1) {
        frame[4 + count] = static_cast<std::uint8_t>(check >> 8);
        frame[5 + count] = static_cast<std::uint8_t>(check);
    } else {
        frame[4 + count] = static_cast<std::uint8_t>(check);
        frame[5 + count] = static_cast<std::uint8_t>(check >> 8);
    }
    frame[6 + count] = kFrameEnd;
    frameLength = 7 + count;
}

// Command '7' carries data alone, without area or address. WriteBlock uses it for the leading
// pieces of a block that does not fit in one frame.
void LHIDUpdateEngine::BuildDataFrame(const std::uint8_t* data, std::uint32_t count, std::uint8_t* frame,
                                      std::uint32_t& frameLength, std::uint32_t& replyLength) const
{
    BuildFrame('7', data, std::min(count, kMaxFrameData), frame, frameLength);
    replyLength = kDataReplyLength;
}

// Command '9' carries the area, the address low byte first, and the last or only piece of a block.
// Those 3 extra bytes mean that kMaxFrameData + 10 must fit in the 64-byte frame buffers of the
// callers.
void LHIDUpdateEngine::BuildWriteFrame(std::uint32_t area, std::uint32_t address, const std::uint8_t* data,
                                       std::uint32_t count, std::uint8_t* frame, std::uint32_t& frameLength,
                                       std::uint32_t& replyLength) const
{
    std::array<std::uint8_t, 3 + kMaxFrameData> payload{};
    const std::uint32_t n = std::min(count, kMaxFrameData);
    payload[0] = static_cast<std::uint8_t>(area);
    payload[1] = static_cast<std::uint8_t>(address);
    payload[2] = static_cast<std::uint8_t>(address >> 8);
    if (n > 0) {
        std::memcpy(payload.data() + 3, data, n);
    }
    BuildFrame('9', payload.data(), 3 + n, frame, frameLength);
    replyLength = kDataReplyLength;
}

// Sends one frame and takes its reply within the common time-out of 2 seconds. Whether the reply's
// content is right is for the caller to judge.
ZEKRESULT LHIDUpdateEngine::ExchangeFrame(const std::uint8_t* frame, std::uint32_t frameLength, std::uint8_t* reply,
                                          std::uint32_t replyLength)
{
    return ExchangeReport(frame, frameLength, reply, replyLength, kExchangeTimeoutMs);
}

// Sends a request without reading a reply. UpdateFirmware uses it for the end frame.
ZEKRESULT LHIDUpdateEngine::WriteReportOnly(const std::uint8_t* request, std::uint32_t requestLength,
                                            std::uint32_t timeoutMs)
{
    if (requestLength > kMaxReportData || !mDevice) {
        return E_FAIL;
    }
    // The request starts at byte 1. Byte 0, where a HID report has its number, stays 0, and so
    // does the unused tail.
    std::array<std::uint8_t, ZEK::Platform::kHidOutputReportSize> out{};
    std::copy_n(request, requestLength, out.begin() + 1);
    return FAILED(mDevice->WriteOutputReport(out, static_cast<int>(timeoutMs))) ? E_FAIL : S_OK;
}

// Tells whether an address lies within the limits the device reports for an area, both ends
// included. The device is asked when no limits are stored, and the answer is kept for the records
// that follow.
ZEKRESULT LHIDUpdateEngine::CheckAddress(std::uint32_t area, std::uint32_t address)
{
    // There are four areas, 0 to 3. This test must come before the area is used as an index into
    // mAddressLimits.
    if (area >= 4) {
        return E_FAIL;
    }
    // 0 stands for limits not yet asked, so an area whose limits are both 0 is asked again on each
    // call.
    if (mAddressLimits[area] == 0) {
        const std::uint8_t payload = static_cast<std::uint8_t>(area);
        std::array<std::uint8_t, kMaxFrame> frame{};
        std::uint32_t frameLength = 0;
        BuildFrame('2', &payload, 1, frame.data(), frameLength);
        std::array<std::uint8_t, kLimitsReplyLength> reply{};
        if (FAILED(ExchangeFrame(frame.data(), frameLength, reply.data(), kLimitsReplyLength))) {
            return E_FAIL;
        }
        if (reply[0] != 0x01 || reply[1] != 0 || reply[2] != 0x04 || reply[3] != 0 || reply[10] != kFrameEnd) {
            return E_FAIL;
        }
        // Both limits arrive low byte first and are packed into one value, the lowest in the upper
        // 16 bits. Limits of 0x1000 and 0x7FFF are kept as 0x10007FFF.
        const std::uint32_t lowest = reply[4] | (reply[5] << 8);
        const std::uint32_t highest = reply[6] | (reply[7] << 8);
        mAddressLimits[area] = lowest * 65536 + highest;
    }
    const std::uint32_t lowest = mAddressLimits[area] >> 16;
    const std::uint32_t highest = mAddressLimits[area] & 0xFFFF;
    return lowest <= address && address <= highest ? S_OK : E_FAIL;
}

// Writes one block: full pieces go out as '7' frames while more than kMaxFrameData bytes are left,
// then the rest goes with the area and address in a '9' frame. The first failed exchange or wrong
// reply ends it. Pieces sent before that are not taken back.
ZEKRESULT LHIDUpdateEngine::WriteBlock(std::uint32_t area, std::uint32_t address, const std::uint8_t* data,
                                       std::uint32_t count)
{
    const ZEKRESULT checked = CheckAddress(area, address);
    if (FAILED(checked)) {
        return checked;
    }
    // An acknowledgement has status byte 0 and payload length 0, so its end byte is at index 6.
    const auto replyIsEmptyAck = [](const std::array<std::uint8_t, kDataReplyLength>& reply) {
        return reply[0] == 0x01 && reply[1] == 0 && reply[2] == 0 && reply[3] == 0 && reply[6] == kFrameEnd;
    };
    std::array<std::uint8_t, kMaxFrame> frame{};
    std::uint32_t frameLength = 0;
    std::uint32_t replyLength = 0;
    // The comparison is strict, so a block of exactly kMaxFrameData bytes goes out in the '9'
    // frame alone, and a longer one leaves at least one byte for it.
    while (count > kMaxFrameData) {
        BuildDataFrame(data, kMaxFrameData, frame.data(), frameLength, replyLength);
        std::array<std::uint8_t, kDataReplyLength> reply{};
        const ZEKRESULT r = ExchangeFrame(frame.data(), frameLength, reply.data(), replyLength);
        if (FAILED(r)) {
            return r;
        }
        if (!replyIsEmptyAck(reply)) {
            return E_FAIL;
        }
        data += kMaxFrameData;
        count -= kMaxFrameData;
    }
    // The address is still that of the block's start; it is not moved on by the pieces already
    // sent. With a count of 0 the frame carries the area and address only.
    BuildWriteFrame(area, address, data, count, frame.data(), frameLength, replyLength);
    std::array<std::uint8_t, kDataReplyLength> reply{};
    const ZEKRESULT r = ExchangeFrame(frame.data(), frameLength, reply.data(), replyLength);
    if (FAILED(r)) {
        return r;
    }
    return replyIsEmptyAck(reply) ? S_OK : E_FAIL;
}

void LHIDUpdateEngine::ReportLineProgress()
{
    // With 150 of 200 lines left this gives 100 - 75 = 25, hence 0.25. The test for zero also
    // keeps a file without line feeds from causing a division by zero.
    const double fraction =
        mLinesRemaining > 0 && mLinesTotal > 0 ? (100 - mLinesRemaining * 100 / mLinesTotal) * 0.01 : 1.0;
    OnUpdateProgress(0, fraction, true, -1, false, WString());
}

// May be called at any time: the pointer is cleared, so a second call does nothing. fclose also
// closes the descriptor beneath the stream.
void LHIDUpdateEngine::CloseRecordFile()
{
    if (mRecordFile) {
        std::fclose(mRecordFile);
        mRecordFile = nullptr;
    }
}

// The common end of a failed upload: it closes the file, records the result and the reason, and
// returns E_FAIL for the caller to pass on. An index of -1 means that no found device could be
// copied.
ZEKRESULT LHIDUpdateEngine::FailRecordUpload(std::int32_t index, std::int32_t reason)
{
    CloseRecordFile();
    SetUpdateResult(UpdateResultFailed);
    SetFoundDeviceCannotUpdateReason(index, reason);
    SetDeviceState(DeviceStateCannotUpdate);
    return E_FAIL;
}

// Finds the device, opens the file, compares the header with the device's identity, then writes
// and commits record after record until the file ends, a step fails or an abort is requested.
ZEKRESULT LHIDUpdateEngine::UpdateFirmware()
{
    SetUpdateResult(UpdateResultRunning);
    const std::int32_t index = GetSelectedDeviceIndex();
    DeviceDefinitionEx record;
    WString path;
    GetFirmwareFilePath(path);
    if (!CopyFoundDevice(index, record)) {
        return FailRecordUpload(-1);
    }

    if (FAILED(OpenDeviceWithRetries(record, mDevicePath))) {
        return FailRecordUpload(index);
    }

    CloseRecordFile();
    // Only a regular file is read: a pipe in its place is refused without
    // waiting for a writer. A file that cannot be opened is the file's
    // failure, not the device's.
    int descriptor = -1;
    if (ZEK::Platform::OpenRegularFile(std::string(path.ToNarrow().GetString()), descriptor) !=
        ZEK::Platform::OpenResult::Opened) {
        return FailRecordUpload(index, CannotUpdateFileAccessFailure);
    }
    // On success the stream owns the descriptor and CloseRecordFile ends both. On failure the
    // descriptor is still open and must be closed here.
    mRecordFile = ::fdopen(descriptor, "r");
    if (!mRecordFile) {
        ZEK::Platform::CloseFile(descriptor);
        return FailRecordUpload(index, CannotUpdateFileAccessFailure);
    }

    // Kept outside the block below, so that the device scope has ended before the result is
    // settled.
    bool aborted = false;
    {
        DeviceOpenScope scope(*this);
        if (!scope.IsOpen()) {
            return FailRecordUpload(index);
        }

        // Lines are counted by their line feeds; the position is restored.
        const long start = std::ftell(mRecordFile);
        std::uint32_t lineFeeds = 0;
        for (int c = std::fgetc(mRecordFile); c != EOF; c = std::fgetc(mRecordFile)) {
            lineFeeds += c == '\n' ? 1 : 0;
        }
        // Counting runs to the end of the file, and ReadRecordLine takes the end-of-file mark to
        // mean that no line is left. The mark and the position must both be reset before the
        // header is read.
        std::clearerr(mRecordFile);
        std::fseek(mRecordFile, start, SEEK_SET);
        mLinesTotal = mLinesRemaining = lineFeeds;

        std::array<char, kMaxRecordLine + 1> line{};
        std::array<std::uint8_t, (kMaxRecordLine + 1) / 2> bytes{};
        std::uint32_t length = 0;
        std::uint32_t byteCount = 0;
        // The header has no ":" and must decode to at least 5 bytes; bytes after the fifth are not
        // used.
        if (ReadRecordLine(length, line.data()) != S_OK ||
            FAILED(DecodeHex(length, line.data(), byteCount, bytes.data())) || byteCount < 5) {
            return FailRecordUpload(index);
        }
        std::array<std::uint8_t, 5> header{};
        std::copy_n(bytes.begin(), 5, header.begin());

        // Both must be reset before the first frame: BuildFrame depends on the check mode, and
        // limits kept from an earlier upload would be applied to this device.
        mCheckMode = 0;
        std::fill(std::begin(mAddressLimits), std::end(mAddressLimits), 0u);

        std::array<std::uint8_t, kMaxFrame> frame{};
        std::uint32_t frameLength = 0;
        BuildFrame('8', nullptr, 0, frame.data(), frameLength);
        std::array<std::uint8_t, kIdentifyReplyLength> identity{};
        if (FAILED(ExchangeFrame(frame.data(), frameLength, identity.data(), kIdentifyReplyLength))) {
            return FailRecordUpload(index);
        }
        // The header holds the four-byte identity high byte first, the reply low byte first. A
        // header starting 12345678 matches reply bytes 78 56 34 12, and its fifth byte must equal
        // reply byte 8.
        const std::uint32_t wanted = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                                     (std::uint32_t{header[2]} << 8) | header[3];
        const std::uint32_t reported = identity[4] | (std::uint32_t{identity[5]} << 8) |
                                       (std::uint32_t{identity[6]} << 16) | (std::uint32_t{identity[7]} << 24);
        if (identity[0] != 0x01 || identity[1] != 0 || identity[2] != 0x08 || identity[3] != 0 ||
            identity[14] != kFrameEnd || reported != wanted || identity[8] != header[4] || identity[11] != 1) {
            return FailRecordUpload(index);
        }

        ReportLineProgress();
        // From here on the records change the device's memory.
        SetUploadStage(UploadStage::Sending);

        for (;;) {
            // An abort is looked for between records only, so a record that was begun is written
            // and committed before the loop ends.
            if (IsAbortRequested()) {
                aborted = true;
                break;
            }
            const ZEKRESULT read = ReadRecordLine(length, line.data());
            if (read == S_FALSE) {
                ReportLineProgress();
                const std::uint8_t zero = 0;
                BuildFrame(';', &zero, 1, frame.data(), frameLength);
                WriteReportOnly(frame.data(), frameLength, kEndFrameTimeoutMs);
                break;
            }
            if (FAILED(read)) {
                return FailRecordUpload(index);
            }
            // The header's line feed was counted too. A header and 3 records give 4 line feeds, or
            // 3 when the last line has no break, so the count ends at 1 or 0.
            mLinesRemaining -= 1;
            // ":" and hexadecimal pairs, more than 6 characters, decoding to
            // exactly the data length plus 6 bytes.
            if (length <= 6 || line[0] != ':' ||
                FAILED(DecodeHex(length - 1, line.data() + 1, byteCount, bytes.data())) || byteCount < 6) {
                return FailRecordUpload(index);
            }
            // A record has its address and length high byte first, unlike the frames.
            // ":0110000002AABB00" is area 1, address 0x1000, length 2 and data AA BB: 8 bytes, 5
            // before the data and 1 after it.
            const std::uint32_t area = bytes[0];
            const std::uint32_t address = (std::uint32_t{bytes[1]} << 8) | bytes[2];
            const std::uint32_t dataLength = (std::uint32_t{bytes[3]} << 8) | bytes[4];
            // This also keeps WriteBlock within the decoded bytes, since it trusts dataLength.
            if (byteCount != dataLength + 6) {
                return FailRecordUpload(index);
            }
            if (FAILED(WriteBlock(area, address, bytes.data() + 5, dataLength))) {
                return FailRecordUpload(index);
            }
            // WriteBlock has already checked this address, so nonzero limits are stored by now and
            // no second query goes out. The commit frame then names the same area and address, low
            // byte first.
            if (SUCCEEDED(CheckAddress(area, address))) {
                const std::uint8_t commit[3] = {static_cast<std::uint8_t>(area), static_cast<std::uint8_t>(address),
                                                static_cast<std::uint8_t>(address >> 8)};
                BuildFrame(':', commit, 3, frame.data(), frameLength);
                std::array<std::uint8_t, kCommitReplyLength> ignored{};
                ExchangeFrame(frame.data(), frameLength, ignored.data(), kCommitReplyLength);
            }
            ReportLineProgress();
        }
    }
    CloseRecordFile();
    // An aborted upload leaves here, before the result is set to succeeded.
    if (aborted) {
        return EndAbortedUpload();
    }
    SetUpdateResult(UpdateResultSucceeded);
    return S_OK;
}
