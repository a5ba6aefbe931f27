/*
 * Keeps an ordered list of left/right folder pairs and refuses a pair it already holds, in either
 * order. Each pair stores the paths as given plus expanded, upper-cased and last-folder forms that
 * UpdateForms derives from them; duplicate tests, sorting and existence checks read those forms,
 * so a changed path needs UpdateForms before any of them. The list owns its items, while Current
 * is a bare pointer to one of them that must be reset when that item goes. CheckAllExist handles
 * window messages as it runs, so the list can change beneath it.
 */
#include "engine/ZANT_unit_Basket.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Thread.h"

#include <algorithm>
#include <string_view>

namespace {

std::wstring NormalText(const std::wstring& text) { return StripPathDelim(UpperCopy(ExpandEnvText(text))); }

// CompareStringW answers 1, 2 or 3 for less, equal or greater; taking 2 off gives the usual -1, 0
// or 1.
int CompareText(const std::wstring& x, const std::wstring& y) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x.c_str(), static_cast<int>(x.size()), y.c_str(),
                          static_cast<int>(y.size())) - 2;
}

}  // namespace

// Gives "C:" for "C:\Data" and "\\srv\share" for "\\srv\share\dir"; a network path that ends at
// the server or share comes back whole, and a path of neither form gives an empty text.
std::wstring ExtractFileDrive(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        size_t server = path.find(L'\\', 2);
        if (server == std::wstring::npos) return path;
        size_t share = path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path : path.substr(0, share);
    }
    return {};
}

TBasket::TBasket()
    : FolderTest([](const std::wstring& p) { return FolderExists(p); }),
      ProcessMessages([] { PumpWaitingMessages(); }) {}

TBasket::~TBasket() = default;

TDirPairItem* TBasket::Item(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Items[index].get();
}

bool TBasket::PairEquals(const TDirPairItem* item, const std::wstring& left, const std::wstring& right) const {
    if (!item) return false;
    std::wstring a = NormalText(TrimText(left)), b = NormalText(TrimText(right));
    std::wstring l = StripPathDelim(item->LeftUpper), r = StripPathDelim(item->RightUpper);
    return (l == a && r == b) || (l == b && r == a);
}

bool TBasket::IsNewPair(const std::wstring& left, const std::wstring& right) const {
    const std::wstring a = NormalText(left), b = NormalText(right);
    // Each pair holds its forms with one trailing backslash: compared without it, and without
    // copies, as a load adds its pairs one by one.
    auto stripped = [](const std::wstring& s) {
        // The view points into the item's own string, hence the reference parameter: a copy would
        // be gone before the comparison.
        std::wstring_view v(s);
        if (!v.empty() && v.back() == L'\\') v.remove_suffix(1);
        return v;
    };
    for (const auto& item : Items) {
        const std::wstring_view l = stripped(item->LeftUpper), r = stripped(item->RightUpper);
        if ((l == a && r == b) || (l == b && r == a)) return false;
        if (a.empty() || b.empty()) return false;
    }
    return true;
}

bool TBasket::AddPair(const std::wstring& left, const std::wstring& right, int32_t subfolders) {
    if (!IsNewPair(left, right)) return false;
    auto item = std::make_unique<TDirPairItem>();
    item->LeftPath = left;
    item->RightPath = right;
    item->Subfolders = subfolders;
    UpdateForms(item.get());
    Items.push_back(std::move(item));
    return true;
}

void TBasket::Delete(int32_t index) {
    if (index < 0 || index >= Count()) return;
    // Must come before the erase, which frees the item Current points to.
    if (Current == Items[index].get()) Current = nullptr;
    Items.erase(Items.begin() + index);
}

void TBasket::CopyItem(TDirPairItem* target, const TDirPairItem* source) {
    if (target && source && target != source) *target = *source;
}

void TBasket::UpdateForms(TDirPairItem* item) {
    if (!item) return;
    item->LeftFull = AppendPathDelim(ExpandEnvText(item->LeftPath));
    item->LeftUpper = UpperCopy(item->LeftFull);
    item->LeftName = ExtractLastDirName(item->LeftUpper);
    item->RightFull = AppendPathDelim(ExpandEnvText(item->RightPath));
    item->RightUpper = UpperCopy(item->RightFull);
    item->RightName = ExtractLastDirName(item->RightUpper);
    // A pair counts as existing until a check says otherwise, so AssignExisting also takes pairs
    // never checked.
    item->Exists = 1;
}

void TBasket::Clear() {
    Items.clear();
    Current = nullptr;
}

void TBasket::SetCurrent(int32_t index) { Current = Item(index); }

// Compares addresses without reading through Current, so it also answers -1 for a pointer whose
// item was just removed; AssignExisting relies on this.
int32_t TBasket::CurrentIndex() const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items[i].get() == Current) return i;
    return -1;
}

// Bit 1 sorts ascending, bit 2 puts the left side first, bit 4 sorts by path instead of folder
// name: 3 means ascending by left name, then left path, right name, right path. Only the owning
// pointers move, so Current stays on its pair.
void TBasket::Sort(uint32_t flags) {
    SortAscending = (flags & 0x01) != 0;
    SortLeft = (flags & 0x02) != 0;
    SortKey = (flags & 0x04) ? 1 : 2;
    auto side = [&](const TDirPairItem& it, bool first, bool name) -> const std::wstring& {
        bool left = first == SortLeft;
        if (name) return left ? it.LeftName : it.RightName;
        return left ? it.LeftUpper : it.RightUpper;
    };
    auto compare = [&](const TDirPairItem& x, const TDirPairItem& y) {
        int r = 0;
        if (SortKey == 1) {
            r = CompareText(side(x, true, false), side(y, true, false));
            if (r == 0) r = CompareText(side(x, false, false), side(y, false, false));
        } else {
            r = CompareText(side(x, true, true), side(y, true, true));
            if (r == 0) r = CompareText(side(x, true, false), side(y, true, false));
            if (r == 0) r = CompareText(side(x, false, true), side(y, false, true));
            if (r == 0) r = CompareText(side(x, false, false), side(y, false, false));
        }
        return SortAscending ? r : -r;
    };
    std::stable_sort(Items.begin(), Items.end(),
                     [&](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
}

// Copying from another basket goes through AddPair, which derives the forms afresh. The basket
// itself needs its own branch, since Clear would empty the source first.
void TBasket::AssignExisting(const TBasket& other) {
    if (&other == this) {
        // Keep only the pairs found to exist, in order.
        std::erase_if(Items, [](const auto& it) { return it->Exists != 1; });
        if (CurrentIndex() < 0) Current = nullptr;
        return;
    }
    Clear();
    for (const auto& item : other.Items)
        if (item->Exists == 1) AddPair(item->LeftPath, item->RightPath, item->Subfolders);
}

void TBasket::CheckPairExists(TDirPairItem* item) const {
    if (!item) return;
    item->Exists = FolderTest(AppendPathDelim(item->LeftUpper)) && FolderTest(AppendPathDelim(item->RightUpper)) ? 1 : 0;
}

void TBasket::CheckAllExist() {
    // A message handled during the check may call this again; the inner call returns at once.
    if (FChecking) return;
    FChecking = true;
    std::vector<std::wstring> missingDrives;
    auto drivePasses = [&](const std::wstring& upperPath) {
        std::wstring drive = UpperCopy(ExtractFileDrive(upperPath));
        // A drive found missing is not probed again in this run: ten pairs on an absent Z: cost
        // one test. Drives that are present are tested each time.
        if (std::find(missingDrives.begin(), missingDrives.end(), drive) != missingDrives.end()) return false;
        bool ok = FolderTest(AppendPathDelim(drive));
        if (!ok) missingDrives.push_back(drive);
        ProcessMessages();
        return ok;
    };
    // Items may be deleted by a message handled in between: walk by index and re-check bounds.
    for (int32_t i = 0; i < Count(); ++i) {
        TDirPairItem* item = Items[i].get();
        // Set first, so that a pair skipped for a missing drive is left marked as not existing.
        item->Exists = 0;
        if (!drivePasses(item->LeftUpper)) continue;
        // Messages were just handled, so item may be freed: it is only compared by address here,
        // and this test must stand before the next read through it. Breaking off leaves the later
        // pairs with their earlier Exists.
        if (i >= Count() || Items[i].get() != item) break;
        if (!drivePasses(item->RightUpper)) continue;
        if (i >= Count() || Items[i].get() != item) break;
        bool left = FolderTest(AppendPathDelim(item->LeftFull));
        ProcessMessages();
        if (i >= Count() || Items[i].get() != item) break;
        bool right = FolderTest(AppendPathDelim(item->RightFull));
        ProcessMessages();
        if (i >= Count() || Items[i].get() != item) break;
        item->Exists = left && right ? 1 : 0;
    }
    FChecking = false;
}
