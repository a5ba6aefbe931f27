// The compare scan against a bare FindFirstFileW/FindNextFileW walk of the same two trees, one
// after the other and with a thread per tree, and the content comparison against a plain loop
// that reads both files.
#include "bench/BareWalk.h"
#include "bench/BenchSupport.h"
#include "bench/ScanRun.h"
#include "bench/TreeGen.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reads both files of every pair in 1 MiB blocks, one block of each in turn.
uint64_t ReadBoth(const TTreePair& pair, uint32_t count, std::vector<char>& a, std::vector<char>& b) {
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::wstring name = L"blob_" + std::to_wstring(i) + L".bin";
        HANDLE h1 = CreateFileW((pair.Left + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        HANDLE h2 = CreateFileW((pair.Right + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        DWORD g1 = 1, g2 = 1;
        while (g1 && g2 && ReadFile(h1, a.data(), 1 << 20, &g1, nullptr) && ReadFile(h2, b.data(), 1 << 20, &g2, nullptr))
            bytes += g1 + g2;
        CloseHandle(h1);
        CloseHandle(h2);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = BenchQuick(argc, argv);
    std::wstring base;
    TTreePair trees;
    const uint32_t blobs = quick ? 8 : 32;
    TTreePair blobPair;
    if (FixtureRun(argc, argv))
        return MakeScanTreePair(quick, base, trees) && MakeContentPair(base, blobs, blobPair) ? 0 : 1;
    if (!MakeFixtureApart(quick) || !MakeScanTreePair(quick, base, trees)) {
        std::fprintf(stderr, "scan: the trees could not be made\n");
        return 1;
    }
    const int reps = quick ? 3 : 5;

    std::vector<double> walks, twoSideWalks, listings, compares;
    bool ok = true;
    const auto compare = [&] {
        auto store = std::make_unique<TScanData>();
        double listing = 0;
        compares.push_back(TimeOnce([&] {
            ok = RunCompareScan(trees.Left, trees.Right, store, &listing) && BuildGridRows(*store);
        }));
        listings.push_back(listing);
    };
    // One untimed round of each, so that the file system's caches and the first compare's
    // one-time costs are no part of a measured round.
    BareWalkBoth(trees.Left, trees.Right);
    BareWalkTwoSides(trees.Left, trees.Right);
    compare();
    compares.clear();
    listings.clear();
    // Every other round in the reverse order, so that no side always comes first.
    for (int i = 0; i < reps && ok; ++i) {
        if (i % 2) compare();
        walks.push_back(TimeOnce([&] { BareWalkBoth(trees.Left, trees.Right); }));
        twoSideWalks.push_back(TimeOnce([&] { BareWalkTwoSides(trees.Left, trees.Right); }));
        if (i % 2 == 0) compare();
    }
    if (!ok) {
        std::fprintf(stderr, "scan: the compare scan failed\n");
        return 1;
    }
    const double walk = Median(walks);
    PrintFigure("scan_vs_walk_ratio", Median(listings) / walk);
    PrintFigure("compare_vs_walk_ratio", Median(compares) / walk);
    PrintFigure("compare_vs_walk_two_sides_ratio", Median(compares) / Median(twoSideWalks));
    std::fprintf(stderr, "scan: compare %.3f s, walk %.3f s, walk with a thread per side %.3f s (medians of %d)\n",
                 Median(compares), walk, Median(twoSideWalks), reps);

    if (!MakeContentPair(base, blobs, blobPair)) {
        std::fprintf(stderr, "scan: the content files could not be made\n");
        return 1;
    }
    auto store = std::make_unique<TScanData>();
    if (!RunCompareScan(blobPair.Left, blobPair.Right, store)) return 1;
    std::vector<char> a(1 << 20), b(1 << 20);
    volatile uint64_t sink = 0;
    // The pass is timed inside the worker: starting a thread costs Wine as much as reading
    // several megabytes, and that is no part of the reading speed.
    // A pass takes tens of milliseconds, so a single stall of the machine moves a median of few
    // runs: this part runs more often, after an untimed round of each, in turns that swap order.
    const int contentReps = quick ? 15 : 31;
    std::vector<double> passes, reads;
    const auto read = [&] { reads.push_back(TimeOnce([&] { sink = sink + ReadBoth(blobPair, blobs, a, b); })); };
    const auto pass = [&] {
        double seconds = 0;
        ok = RunContentPass(*store, &seconds) && ok;
        passes.push_back(seconds);
    };
    read();
    pass();
    reads.clear();
    passes.clear();
    for (int i = 0; i < contentReps && ok; ++i) {
        if (i % 2) pass();
        read();
        if (i % 2 == 0) pass();
    }
    if (!ok) return 1;
    // Throughputs over the same bytes: the inverse of the time ratio.
    PrintFigure("content_vs_read_ratio", Median(reads) / Median(passes));
    return 0;
}
