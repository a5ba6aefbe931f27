// The basket of folder pairs: the user's list of pairs to compare together, and the list of pairs
// that one comparison scans.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TDirPairItem {
    std::wstring LeftPath;   // as entered, may hold %VARIABLE% references
    std::wstring LeftFull;   // expanded, one trailing backslash: the root the scan uses
    std::wstring LeftUpper;
    std::wstring LeftName;   // last folder name, upper-case
    std::wstring RightPath;
    std::wstring RightFull;
    std::wstring RightUpper;
    std::wstring RightName;
    int32_t Subfolders = 0;
    int32_t Exists = 0;
};

class TBasket {
public:
    TBasket();
    virtual ~TBasket();
    TBasket(const TBasket&) = delete;
    TBasket& operator=(const TBasket&) = delete;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    TDirPairItem* Item(int32_t index) const;
    bool PairEquals(const TDirPairItem* item, const std::wstring& left, const std::wstring& right) const;
    bool IsNewPair(const std::wstring& left, const std::wstring& right) const;
    bool AddPair(const std::wstring& left, const std::wstring& right, int32_t subfolders);
    void Delete(int32_t index);
    static void CopyItem(TDirPairItem* target, const TDirPairItem* source);
    static void UpdateForms(TDirPairItem* item);
    void Clear();
    void SetCurrent(int32_t index);
    int32_t CurrentIndex() const;
    // Bits: 0x01 ascending, 0x02 by the left side first, 0x04 by path (else by folder name).
    void Sort(uint32_t flags);
    void AssignExisting(const TBasket& other);
    void CheckPairExists(TDirPairItem* item) const;
    // Checks every pair; a missing drive is probed once however many pairs use it. Pending
    // messages are handled between the probes; a call made meanwhile does nothing.
    void CheckAllExist();

    std::vector<std::unique_ptr<TDirPairItem>> Items;
    int32_t SortKey = 1;  // 1 by path, 2 by folder name
    bool SortLeft = true;
    bool SortAscending = true;
    TDirPairItem* Current = nullptr;

    // Seams: the folder test and the message pump used by CheckAllExist.
    std::function<bool(const std::wstring&)> FolderTest;
    std::function<void()> ProcessMessages;

private:
    bool FChecking = false;
};

// The drive part of a path: "C:" or "\\server\share"; empty when there is none.
std::wstring ExtractFileDrive(const std::wstring& path);
