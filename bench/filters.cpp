// Mask matching over many names: the cost of a typical mask list against the upper-casing that
// every name needs anyway, and how the cost grows with the name length.
#include "base/BKM_BaseFunctions.h"

#include "bench/BenchSupport.h"

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> MakeNames(size_t count, size_t stemLength) {
    const wchar_t* exts[] = {L".txt", L".cpp", L".H", L".tmp", L".Bak", L".obj", L".png", L""};
    std::vector<std::wstring> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::wstring stem = L"File_" + std::to_wstring(i * 7919 % 1000003);
        while (stem.size() < stemLength) stem += L"_part";
        stem.resize(stemLength);
        names.push_back(stem + exts[i % 8]);
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    const size_t count = quick ? 100000 : 1000000;
    const int reps = quick ? 3 : 7;
    const TFileSpecProcessor matcher(L"*.tmp;*.bak;~*;Thumbs.db;*.obj;*cache*;*.?~?");

    volatile long sink = 0;
    auto matchAll = [&](const std::vector<std::wstring>& names) {
        return [&] {
            long hits = 0;
            for (const std::wstring& n : names) hits += matcher.Matches(n, false);
            sink = sink + hits;
        };
    };
    auto upcaseAll = [&](const std::vector<std::wstring>& names) {
        return [&] {
            wchar_t buf[520];
            long sum = 0;
            for (const std::wstring& n : names) {
                size_t len = std::min(n.size(), std::size(buf));
                std::wmemcpy(buf, n.data(), len);
                CharUpperBuffW(buf, static_cast<DWORD>(len));
                sum += buf[0];
            }
            sink = sink + sum;
        };
    };

    const std::vector<std::wstring> shortNames = MakeNames(count, 12);
    PrintFigure("mask_match_vs_upcase", MedianRatio(matchAll(shortNames), upcaseAll(shortNames), reps));

    // Four times the name length should cost about four times as much, not more.
    const std::vector<std::wstring> longNames = MakeNames(count / 4, 48);
    const std::vector<std::wstring> shortQuarter(shortNames.begin(), shortNames.begin() + count / 4);
    PrintFigure("mask_match_long_name_ratio", MedianRatio(matchAll(longNames), matchAll(shortQuarter), reps));
    return 0;
}
