// bench/run --compare LEFT RIGHT: the outcome counts of one comparison of two folders (with
// subfolders, default comparison rules), so that a comparison can be checked against other tools
// on the same trees. Without --compare it does nothing.
#include "bench/ScanRun.h"

#include "base/BKM_BaseFunctions.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The same value BuildGridRows hands to BuildRows first; the counts here and the grid rows follow
// the same rules only while the two agree.
constexpr uint32_t kDefaultRules = 0x5B;

// The pair figures overlap: a pair of different size and different time adds to SizeDiffers and to
// one of the newer counts, so they do not sum to the number of pairs.
struct TOutcomes {
    uint64_t PairsEqual = 0, LeftNewer = 0, RightNewer = 0, SizeDiffers = 0, SingleLeft = 0, SingleRight = 0;
    uint64_t FoldersLeft = 0, FoldersRight = 0, UnreadFolders = 0;
};

TOutcomes Count(const TScanData& s) {
    TOutcomes o;
    for (uint32_t d = 0; d < s.lstDir.Count(); ++d) {
        const TCmpDirItem& r = s.lstDir[d];
        // A negative Parent marks a root, which is left out of the folder counts.
        if (r.Parent >= 0) ++(r.Side ? o.FoldersRight : o.FoldersLeft);
        if (r.Unread) ++o.UnreadFolders;
    }
    const uint32_t n = s.lstFile.Count();
    for (uint32_t k = 0; k < n; ++k) {
        const TCmpFileItem& a = s.lstFile[k];
        // Partners must be neighbours in lstFile. The bound is tested before record k + 1 is read,
        // so a last record without a partner counts as single.
        const bool pair = (a.Flags & cfPaired) && k + 1 < n && (s.lstFile[k + 1].Flags & cfPaired) &&
                          s.lstFile[k + 1].DirPairId == a.DirPairId && s.lstFile[k + 1].Side != a.Side;
        if (!pair) {
            ++(a.Side ? o.SingleRight : o.SingleLeft);
            continue;
        }
        // Steps over the partner, or the next round would count it again: a pair at 0 and 1 leaves
        // the loop going on at 2.
        const TCmpFileItem& b = s.lstFile[++k];
        // Either side may come first, and Age is read from the left record.
        const TCmpFileItem& left = a.Side ? b : a;
        if (!(a.Flags & cfSameSize)) ++o.SizeDiffers;
        if (PairIsEqual(a.Flags, kDefaultRules))
            ++o.PairsEqual;
        else if (!PairTimesEqual(a.Flags, kDefaultRules))
            ++(left.Age == agNewer ? o.LeftNewer : o.RightNewer);
    }
    return o;
}

// A host path (/home/...) is reached through Wine's drive Z:.
std::wstring Arg(const char* text) {
    std::wstring path = AnsiToWide(text);
    // For example, /home/a becomes Z:\home\a before the delimiter is added; other paths keep their
    // slashes.
    if (!path.empty() && path[0] == L'/') {
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        path = L"Z:" + path;
    }
    return AppendPathDelim(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--compare") != 0) return 0;
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_compare --compare LEFT RIGHT\n");
        return 2;
    }
    auto store = std::make_unique<TScanData>();
    // Also false for a scan that did not complete, so partial counts are not printed.
    if (!RunCompareScan(Arg(argv[2]), Arg(argv[3]), store)) {
        std::fprintf(stderr, "compare: the scan failed\n");
        return 1;
    }
    const TOutcomes o = Count(*store);
    const std::pair<const char*, uint64_t> figures[] = {
        {"pairs_equal", o.PairsEqual},     {"left_newer", o.LeftNewer},       {"right_newer", o.RightNewer},
        {"size_differs", o.SizeDiffers},   {"single_left", o.SingleLeft},     {"single_right", o.SingleRight},
        {"folders_left", o.FoldersLeft},   {"folders_right", o.FoldersRight}, {"unread_folders", o.UnreadFolders},
    };
    for (const auto& f : figures) std::printf("%s: %llu\n", f.first, static_cast<unsigned long long>(f.second));
    return 0;
}
