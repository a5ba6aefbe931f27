// Date-time values, the mask matcher and the file and folder filters.
#include "base/BKM_BaseFunctions.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

// ---------------------------------------------------------------- date-time values

namespace {

constexpr int64_t MsPerDay = 86400000;
// Days from 1601-01-01 (the FILETIME origin) to 1899-12-30.
constexpr int64_t DaysBefore1899 = 109205;

// Joins the two halves into one count of 100 ns ticks since 1601, so that file times can be
// compared as plain integers.
uint64_t FileTimeValue(const FILETIME& ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

// Goes through a FILETIME, so the calendar arithmetic is left to Windows. The fraction of a
// negative value still runs forward: -1.25 splits into day -1 and 0.25, which is 1899-12-29 06:00.
// A value that is not finite or out of range returns false with st zeroed.
bool DateTimeToSystemTime(double dateTime, SYSTEMTIME& st) {
    st = SYSTEMTIME{};
    // 1601-01-01 up to the end of year 9999.
    if (!std::isfinite(dateTime) || dateTime < -static_cast<double>(DaysBefore1899) || dateTime >= 2958466.0)
        return false;
    // Before 1899-12-30 the whole part still counts days and the fraction is the time of that day.
    double whole = std::trunc(dateTime);
    int64_t ms = std::llround(std::fabs(dateTime - whole) * MsPerDay);
    if (ms >= static_cast<int64_t>(MsPerDay)) {
        // A fraction that rounds up to a whole day is the next day's midnight.
        ms -= static_cast<int64_t>(MsPerDay);
        // Adding one is right before 1899 too, because the days still count forward: day -1 at
        // 24:00 is day 0 at midnight.
        whole += 1;
    }
    // For 0.5 this gives 109205 * 86400000 + 43200000 ms, noon on 1899-12-30.
    int64_t total = (static_cast<int64_t>(whole) + DaysBefore1899) * MsPerDay + ms;
    if (total < 0) return false;
    uint64_t ticks = static_cast<uint64_t>(total) * 10000;
    FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    return FileTimeToSystemTime(&ft, &st) != FALSE;
}

// The reverse of DateTimeToSystemTime. A time that Windows cannot convert gives 0, which is also
// the value of 1899-12-30 00:00.
double SystemTimeToDateTime(const SYSTEMTIME& st) {
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft)) return 0;
    int64_t ms = static_cast<int64_t>(FileTimeValue(ft) / 10000);
    int64_t day = ms / MsPerDay - DaysBefore1899;
    double frac = static_cast<double>(ms % MsPerDay) / MsPerDay;
    // Before day 0 the time of day is subtracted: day -1 at 06:00 becomes -1.25, the form that
    // DateTimeToSystemTime splits again.
    return day < 0 && frac > 0 ? day - frac : day + frac;
}

double NowDateTime() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return SystemTimeToDateTime(st);
}

// ---------------------------------------------------------------- mask matching

namespace {

// The token at the given place of the name; the caller has checked that it fits.
bool TryTokenRun(const wchar_t* at, const std::wstring& token) {
    // OneChar in the token accepts any character of the name; everything else is compared exactly,
    // so both sides must already be in upper case.
    for (size_t k = 0; k < token.size(); ++k)
        if (token[k] != TFileSpecProcessor::OneChar && token[k] != at[k]) return false;
    return true;
}

// First place in [from, to) of the name where the whole token fits; npos when none.
size_t FindTokenRun(std::wstring_view name, size_t from, size_t to, const std::wstring& token) {
    const size_t len = token.size();
    // The first test keeps the unsigned subtraction from wrapping. The token must not be empty,
    // since token[0] is read below; CompilePart stores no empty tokens.
    if (to < from || to - from < len) return std::wstring_view::npos;
    const size_t last = to - len;
    const wchar_t first = token[0];
    const wchar_t* s = name.data();
    for (size_t p = from; p <= last; ++p) {
        if (first != TFileSpecProcessor::OneChar) {
            // Jumps to the next place where the first character fits. The count stops at last, so
            // a hit leaves room for the whole token. A token that starts with OneChar has no such
            // character and is tried at each place.
            const wchar_t* hit = std::wmemchr(s + p, first, last - p + 1);
            if (!hit) break;
            p = static_cast<size_t>(hit - s);
        }
        if (TryTokenRun(s + p, token)) return p;
    }
    return std::wstring_view::npos;
}

// Runs f on an upper-cased copy of name: on the stack for the usual name lengths.
template <class F>
bool WithUpper(std::wstring_view name, F f) {
    wchar_t buf[520];
    // The copy has no terminator, so f gets a view with its length. That view dies with this call
    // and must not be kept.
    if (name.size() <= std::size(buf)) {
        std::wmemcpy(buf, name.data(), name.size());
        if (!name.empty()) CharUpperBuffW(buf, static_cast<DWORD>(name.size()));
        return f(std::wstring_view(buf, name.size()));
    }
    std::wstring big(name);
    CharUpperBuffW(big.data(), static_cast<DWORD>(big.size()));
    return f(std::wstring_view(big));
}

bool AnyMatchAll(const TMaskList& parts) {
    return std::any_of(parts.begin(), parts.end(), [](const TPartFilterItem& p) { return p.MatchAll; });
}

}  // namespace

// Cuts the mask at its stars into stretches of text. "A*B*.TXT" becomes "A" (Anchored), "B" and
// ".TXT" (AtEnd), with MinLength 1 + 1 + 4 = 6. A mask without a star becomes one token that is
// both Anchored and AtEnd.
void TFileSpecProcessor::CompilePart(const std::wstring& mask, TPartFilterItem& part) {
    part = TPartFilterItem{};
    part.Mask = mask;
    std::wstring run;
    bool afterStar = false;
    for (wchar_t c : mask) {
        if (c != AnyRun) {
            run += c;
            continue;
        }
        if (!run.empty()) {
            part.Tokens.push_back({std::move(run), !afterStar, false});
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // stretch is collected.
            run.clear();
        }
        // Set even when the star opens the mask and no token was stored: whatever follows is no
        // longer tied to the start of the name.
        afterStar = true;
    }
    if (!run.empty()) part.Tokens.push_back({std::move(run), !afterStar, true});
    for (const TSubPartItem& t : part.Tokens) part.MinLength += t.Text.size();
    const auto& tk = part.Tokens;
    // "*" leaves no tokens and "*.*" leaves a lone floating dot. Both count as matching
    // everything, so a name without a dot is not refused by "*.*".
    part.MatchAll = tk.empty() || (tk.size() == 1 && tk[0].Text == L"." && !tk[0].Anchored && !tk[0].AtEnd);
}

// Appends to parts without clearing it. The masks are put in upper case here, once, which is why
// the matching functions need an upper-case name.
void TFileSpecProcessor::CompileList(const std::wstring& maskList, TMaskList& parts) {
    const std::wstring upper = UpperCopy(maskList);
    size_t from = 0;
    // With <= an empty list or a trailing separator gives one more, empty piece, which is skipped;
    // from then passes the size and the loop ends.
    while (from <= upper.size()) {
        size_t to = upper.find(Separator, from);
        if (to == std::wstring::npos) to = upper.size();
        std::wstring mask = TrimText(upper.substr(from, to - from));
        if (!mask.empty()) {
            parts.emplace_back();
            CompilePart(mask, parts.back());
        }
        from = to + 1;
    }
}

// Settles the fixed head and tail first, then looks for the other tokens from left to right
// between them. For "A*B*.TXT" and "AXB.TXT" the head sets pos to 1, the tail sets end to 3, and
// "B" is found at 2.
bool TFileSpecProcessor::PartMatches(const TPartFilterItem& part, std::wstring_view name) {
    const size_t n = name.size();
    // Also keeps the head and tail comparisons, which do no range check of their own, inside the
    // name.
    if (n < part.MinLength) return false;
    const auto& tokens = part.Tokens;
    size_t first = 0, last = tokens.size();
    size_t pos = 0, end = n;
    if (last > 0 && tokens[0].Anchored) {
        const std::wstring& t = tokens[0].Text;
        if (!TryTokenRun(name.data(), t)) return false;
        // A single token covers the whole mask here, so the name may not be longer than it.
        if (tokens[0].AtEnd) return n == t.size();
        pos = t.size();
        first = 1;
    }
    if (last > first && tokens[last - 1].AtEnd) {
        // MinLength keeps the tail clear of the head.
        const std::wstring& t = tokens[last - 1].Text;
        end = n - t.size();
        if (!TryTokenRun(name.data() + end, t)) return false;
        --last;
    }
    // Between stars the leftmost place of each stretch leaves the most room for the rest.
    for (size_t i = first; i < last; ++i) {
        size_t at = FindTokenRun(name, pos, end, tokens[i].Text);
        if (at == std::wstring_view::npos) return false;
        pos = at + tokens[i].Text.size();
    }
    return true;
}

// An empty list or one with a match-all mask returns def, not true: with def false, even "*.*"
// yields false. Otherwise one fitting mask is enough.
bool TFileSpecProcessor::MatchListUpper(const TMaskList& parts, std::wstring_view upperName, bool def) {
    if (parts.empty() || AnyMatchAll(parts)) return def;
    for (const TPartFilterItem& p : parts)
        if (PartMatches(p, upperName)) return true;
    return false;
}

bool TFileSpecProcessor::MatchList(const TMaskList& parts, std::wstring_view name, bool def) {
    if (parts.empty() || AnyMatchAll(parts)) return def;
    return WithUpper(name, [&](std::wstring_view upper) { return MatchListUpper(parts, upper, def); });
}

void TFileSpecProcessor::SetSpec(const std::wstring& maskList) {
    FParts.clear();
    CompileList(maskList, FParts);
    // Kept in step with FParts, so Clear has to reset both.
    FMatchAll = AnyMatchAll(FParts);
}

void TFileSpecProcessor::Clear() {
    FParts.clear();
    FMatchAll = false;
}

bool TFileSpecProcessor::Matches(std::wstring_view name, bool def) const {
    // Tested before WithUpper, so that no copy of the name is made when the default decides.
    if (AnswersDefault()) return def;
    return WithUpper(name, [&](std::wstring_view upper) { return MatchesUpper(upper, def); });
}

bool TFileSpecProcessor::MatchesUpper(std::wstring_view upperName, bool def) const {
    if (AnswersDefault()) return def;
    for (const TPartFilterItem& p : FParts)
        if (PartMatches(p, upperName)) return true;
    return false;
}

// ---------------------------------------------------------------- folder filters

void TFolderFilter::DeleteMask(int index) {
    if (index >= 0 && index < MaskCount()) FMasks.erase(FMasks.begin() + index);
}

void TFolderFilter::Clear() {
    Name.clear();
    FMasks.clear();
}

std::wstring TFolderFilter::GetMask(int index) const {
    return index >= 0 && index < MaskCount() ? FMasks[index] : std::wstring();
}

int TFolderFilter::IndexOfMask(const std::wstring& text) const {
    const std::wstring key = UpperCopy(text);
    for (int i = 0; i < MaskCount(); ++i)
        if (UpperCopy(FMasks[i]) == key) return i;
    return -1;
}

// Drops blank masks, sorts the rest without regard to case, then removes equal neighbours.
void TFolderFilter::Normalize() {
    std::erase_if(FMasks, [](const std::wstring& m) { return TrimText(m).empty(); });
    if (FMasks.size() > 1) {
        std::vector<std::pair<std::wstring, std::wstring>> keyed;
        keyed.reserve(FMasks.size());
        // std::move is just a cast here; the mask is moved when the pair is built, after UpperCopy
        // has read it.
        for (std::wstring& m : FMasks) keyed.emplace_back(UpperCopy(m), std::move(m));
        // Stable, so equal masks keep the user's order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        FMasks.clear();
        for (auto& k : keyed) FMasks.push_back(std::move(k.second));
    }
    // Writing i + 1 on the left avoids the wrap of size() - 1 on an empty list. After an erase i
    // stays, so the mask that moved up is compared with its new neighbour.
    for (size_t i = 0; i + 1 < FMasks.size();) {
        if (TrimText(FMasks[i]) == TrimText(FMasks[i + 1]))
            FMasks.erase(FMasks.begin() + i);
        else
            ++i;
    }
}

// ---------------------------------------------------------------- file filter conditions

namespace {

// A date that cannot be converted becomes 0, the earliest file time.
uint64_t UtcFileTimeOf(double localDateTime) {
    SYSTEMTIME st;
    if (!DateTimeToSystemTime(localDateTime, st)) return 0;
    return FileTimeValue(LocalToUtcFileTime(st));
}

// Each degree is a factor of 1024: value 5 with degree 2 is 5 * 1048576 = 5242880. Widening before
// the multiplication matters, as the largest result is near 2^61.
int64_t SizeInBytes(int32_t value, int32_t degree) {
    degree = std::clamp(degree, 0, 3);
    return static_cast<int64_t>(value) * (int64_t{1} << (10 * degree));
}

// Just the range modes need a <= b. Modes 0 and 1 look at a alone, so a swap there would put the
// wrong bound to use.
template <class T>
void OrderBounds(int32_t mode, T& a, T& b) {
    if ((mode == 2 || mode == 3) && a > b) std::swap(a, b);
}

// Mode 0 is "v <= a" for dates and "v >= a" for sizes; mode 1 the other one.
template <class T>
bool ModeHolds(int32_t mode, T v, T a, T b, bool modeZeroIsUpperBound) {
    // Both range modes include their bounds: with 10 and 20, the value 10 passes mode 2 and mode
    // 3. An unknown mode lets the value pass.
    switch (mode) {
        case 0: return modeZeroIsUpperBound ? v <= a : v >= a;
        case 1: return modeZeroIsUpperBound ? v >= a : v <= a;
        case 2: return a <= v && v <= b;
        case 3: return v <= a || v >= b;
        default: return true;
    }
}

}  // namespace

void TFilterExtProcessor::LoadFrom(const TFileFilter& filter) {
    FUseDate = filter.bUseDate;
    FUseSize = filter.bUseSize;
    FUseAttr = filter.bUseAttr;
    FDatePos = filter.DatePos;
    FSizePos = filter.SizePos;
    FAttrInc = filter.Attr_IncMask;
    FAttrExc = filter.Attr_ExcMask;
    // Has to come after the copies above, because Prepare orders the bounds by FDatePos and
    // FSizePos.
    Prepare(filter);
}

void TFilterExtProcessor::Prepare(const TFileFilter& filter) {
    // Once per filter, not once per file: local dates become UTC file times.
    FDateA = UtcFileTimeOf(filter.DateTimeA);
    FDateB = UtcFileTimeOf(filter.DateTimeB);
    OrderBounds(FDatePos, FDateA, FDateB);
    FSizeA = SizeInBytes(filter.SizeA, filter.SizeDegreeA);
    FSizeB = SizeInBytes(filter.SizeB, filter.SizeDegreeB);
    OrderBounds(FSizePos, FSizeA, FSizeB);
}

bool TFilterExtProcessor::Matches(DWORD attributes, const FILETIME& lastWriteUtc, uint64_t size) const {
    // Every bit of FAttrInc must be set and none of FAttrExc: with FAttrInc 0x3, attributes 0x21
    // fail because 0x2 is absent.
    if (FUseAttr && ((attributes & FAttrInc) != FAttrInc || (attributes & FAttrExc) != 0)) return false;
    if (FUseSize) {
        // The bounds are signed, so a huge size is capped rather than turned negative by the cast.
        int64_t s = size > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(size);
        if (!ModeHolds(FSizePos, s, FSizeA, FSizeB, false)) return false;
    }
    if (FUseDate && !ModeHolds(FDatePos, FileTimeValue(lastWriteUtc), FDateA, FDateB, true)) return false;
    return true;
}
