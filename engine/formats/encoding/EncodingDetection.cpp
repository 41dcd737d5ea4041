// EncodingDetection: the sample is at most 64 KiB of whole lines, drawn from 64 places spread
// evenly over the buffer, each the line around the first non-ASCII byte at or after that place.
// Lines of plain ASCII say nothing about the encoding and would only dilute the detector's
// statistics, so they are left out. Text that reads mostly as UTF-8, or holds only a few odd
// bytes, is taken for damaged UTF-8 without asking the detector.
#include "engine/formats/encoding/EncodingDetection.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr std::size_t kPlaces = 64;
constexpr std::size_t kSampleBytes = 64u << 10;
constexpr std::size_t kLongestLine = 4096;
constexpr std::size_t kSearchReach = 1u << 20;  // how far from a place a non-ASCII byte is looked for
constexpr int kLeastConfidence = 20;            // of ICU's 0-100
constexpr std::size_t kLeastEvidence = 8;       // non-ASCII bytes a guess needs

// How the non-ASCII bytes of `sample` read as UTF-8: whole sequences, and bytes that fit none.
struct Utf8Evidence {
    std::size_t sequences = 0;
    std::size_t strayBytes = 0;
};

Utf8Evidence utf8Evidence(std::string_view sample) {
    Utf8Evidence evidence;
    for (std::size_t at = 0; at < sample.size();) {
        const auto lead = static_cast<unsigned char>(sample[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 0;
        if (lead >= 0xC2 && lead < 0xE0) length = 2;
        if (lead >= 0xE0 && lead < 0xF0) length = 3;
        if (lead >= 0xF0 && lead <= 0xF4) length = 4;
        bool whole = length > 0 && at + length <= sample.size();
        for (std::size_t next = 1; whole && next < length; ++next) {
            whole = (static_cast<unsigned char>(sample[at + next]) & 0xC0) == 0x80;
        }
        if (whole) {
            ++evidence.sequences;
            at += length;
        } else {
            ++evidence.strayBytes;
            ++at;
        }
    }
    return evidence;
}

std::size_t firstNonAscii(std::string_view bytes, std::size_t from, std::size_t end) {
    for (std::size_t at = from; at < end; ++at) {
        if (static_cast<unsigned char>(bytes[at]) >= 0x80) return at;
    }
    return end;
}

// The sample described above.
std::string nonAsciiLines(std::string_view bytes) {
    std::string sample;
    std::size_t coveredUpTo = 0;  // lines before this are in the sample already
    for (std::size_t place = 0; place < kPlaces && sample.size() < kSampleBytes; ++place) {
        const std::size_t from = std::max(coveredUpTo, bytes.size() / kPlaces * place);
        const std::size_t hit = firstNonAscii(bytes, from, std::min(bytes.size(), from + kSearchReach));
        if (hit >= bytes.size() || hit >= from + kSearchReach) continue;
        std::size_t start = hit;
        while (start > from && hit - start < kLongestLine && bytes[start - 1] != '\n') --start;
        std::size_t end = hit;
        while (end < bytes.size() && end - hit < kLongestLine && bytes[end] != '\n') ++end;
        sample.append(bytes.substr(start, end - start));
        sample.push_back('\n');
        coveredUpTo = end;
    }
    if (sample.size() > kSampleBytes) sample.resize(kSampleBytes);
    return sample;
}
}  // namespace

namespace EncodingDetection {

std::optional<std::string> fromByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32LE";
    if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return "UTF-32BE";
    if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
    if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
    return std::nullopt;
}

bool plainlyNotUtf8(std::string_view firstBytes) {
    const Utf8Evidence evidence = utf8Evidence(firstBytes);
    return evidence.strayBytes >= kLeastEvidence && evidence.strayBytes > evidence.sequences;
}

std::optional<std::string> detect(std::string_view bytes) {
    const std::string sample = nonAsciiLines(bytes);
    // UTF-8 with a few damaged bytes is still UTF-8, and a handful of odd bytes is no evidence of
    // an encoding: both keep UTF-8, with replacement characters where the bytes are invalid.
    const Utf8Evidence evidence = utf8Evidence(sample);
    if (evidence.sequences >= evidence.strayBytes || evidence.strayBytes < kLeastEvidence) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), &ucsdet_close);
    if (U_FAILURE(status)) return std::nullopt;
    ucsdet_setText(detector.get(), sample.data(), static_cast<std::int32_t>(sample.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || !match) return std::nullopt;
    const int confidence = ucsdet_getConfidence(match, &status);
    const char* name = ucsdet_getName(match, &status);
    if (U_FAILURE(status) || !name || confidence < kLeastConfidence) return std::nullopt;
    std::string found = name;
    if (isUtf8(found)) return std::nullopt;
    // ISO-8859-1 text never holds C1 controls; ICU names it so whenever 0x80-0x9F are absent, and
    // Windows-1252 reads the same bytes the same way, so the wider one is taken.
    if (found == "ISO-8859-1") found = "windows-1252";
    return found;
}

std::optional<std::string> canonicalName(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = ucnv_getCanonicalName(name.c_str(), "", &status);
    if (U_SUCCESS(status) && canonical && *canonical) return std::string(canonical);
    status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status) || !converter) return std::nullopt;
    std::string opened = ucnv_getName(converter, &status);
    ucnv_close(converter);
    return opened;
}

bool isUtf8(const std::string& name) {
    const std::optional<std::string> canonical = canonicalName(name);
    return canonical && (*canonical == "UTF-8" || *canonical == "utf-8");
}

}  // namespace EncodingDetection
