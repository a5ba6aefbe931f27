// The disk-usage tables: flat tables of the folders and files found below one folder, a pool of
// their UTF-16 names, and a node table that turns the folders into a sorted tree with totals.
//
// The worker of the disk-usage scan fills the folders, files and names; BuildTree then runs on
// the main thread and makes the node table. Nothing reads the tables while a scan fills them.
//
// Indices are 32-bit signed and name offsets 32-bit, so a table that would outgrow them refuses
// the record (ERROR_NOT_ENOUGH_MEMORY) as a failed growth does.
#pragma once

#include "base/BKM_unit_Memory.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct TPieDirItem {
    int32_t Parent;         // -1 for the scanned root
    int32_t Depth;          // -1 for the root
    int32_t NodePos;        // entry in lstPieNode
    int32_t FirstChildPos;  // entry in lstPieNode of the first child by name; -1 when none
    int32_t FirstFile;      // the largest file in lstPieFile; -1 when none
    uint32_t Attributes;
    uint64_t FilesBytes;    // the folder's own files
    uint64_t SubtreeBytes;  // FilesBytes and those of every folder below
    int32_t FileCount;
    int32_t SubtreeFileCount;
    int32_t ChildCount;
    uint16_t NameLength;    // bytes, without the terminator
    uint32_t NameOffset;    // bytes into PieNames
};

struct TPieFileItem {
    int32_t Dir;
    int32_t Next;  // the next file of the folder by size, largest first; -1 at the end
    uint64_t Size;
    uint32_t Attributes;
    uint16_t NameLength;
    uint32_t NameOffset;
};
#pragma pack(pop)

struct TPieNodeItem {
    int32_t Dir;  // index in lstPieDir
    int32_t ParentPos;
    int32_t NextSibling;
    int32_t FirstChild;
    int32_t FirstFile;  // index in lstPieFile
};

// A folder the scan could not list, or a link it did not enter because it leads back into the
// folders above it. What it holds is unknown, not empty.
struct TPieUnreadDir {
    int32_t Dir;
    DWORD Code;
};

// UTF-16 names, each followed by a 16-bit zero, in one block grown in steps.
class TPieNamePool {
public:
    // Empties the pool and gives it `capacity` bytes.
    DWORD Reset(uint32_t capacity);
    // Copies the name (bytes, even) to the end; offset receives where it starts.
    DWORD Add(const wchar_t* name, uint32_t bytes, uint32_t step, uint32_t& offset);
    const wchar_t* At(uint32_t offset) const { return reinterpret_cast<const wchar_t*>(FBlock.Data() + offset); }
    uint32_t Used() const { return FUsed; }
    uint32_t Capacity() const { return FCapacity; }
    const uint8_t* Data() const { return FBlock.Data(); }

private:
    TGrowBlock FBlock;
    uint32_t FCapacity = 0;
    uint32_t FUsed = 0;
};

class TFileSystem;

class TPieTables {
public:
    // Capacities a reset gives the tables, and the steps they grow by.
    struct TSteps {
        uint32_t Dirs = 2048;
        uint32_t Files = 0x4000;
        uint32_t NameBytes = 2359296;
    };
    // Tests use small steps to reach the growth with small trees.
    TSteps Steps;

    TRecordList<TPieDirItem> lstPieDir;
    TRecordList<TPieFileItem> lstPieFile;
    TPieNamePool PieNames;
    // Upper-case copy of the used part of PieNames, made by BuildTree.
    TGrowBlock PieNamesUpper;
    TRecordList<TPieNodeItem> lstPieNode;
    TRecordList<TPieNodeItem> lstPieChildren;
    std::vector<TPieUnreadDir> UnreadDirs;

    // Every block with room for one record or byte, all counts 0.
    DWORD CreateTables();
    // Before a scan: folders, files and names at their first capacities and empty; no nodes.
    DWORD ResetTables();

    // Appends a folder (directory attribute forced) or a file, growing the table first when full.
    DWORD AddDir(const std::wstring& name, DWORD attributes, int32_t parent, int32_t depth);
    DWORD AddDir(const WIN32_FIND_DATAW& fd, int32_t parent, int32_t depth);
    DWORD AddFile(const WIN32_FIND_DATAW& fd, int32_t dir);
    // Lists folder (its full path with the trailing backslash) into folder record dir: folders
    // go to AddDir at childDepth, everything else to AddFile. listError receives why the folder
    // could not be listed to its end (0 when it was); the result is a failed growth.
    DWORD ReadDir(TFileSystem& fs, const std::wstring& folder, int32_t dir, int32_t childDepth, DWORD& listError);
    // The folder's full path, walking Parent links, with the trailing backslash.
    std::wstring DirPath(int32_t dir) const;

    // After a complete scan: upper-case names, the node index sorted by parent and name, files
    // sorted by folder and size, the links and the totals. With no folders it makes an empty index.
    DWORD BuildTree();

    // -- accessors of the frame; a position out of range gives -1, 0 or an empty text.
    int32_t NodeCount() const { return static_cast<int32_t>(lstPieNode.Count()); }
    // The folder's name in display case.
    std::wstring NodeName(int32_t pos) const;
    // The names from the root down to the node, each followed by "\".
    std::wstring NodePath(int32_t pos) const;
    int32_t FirstChild(int32_t pos) const { return NodeOf(pos).FirstChild; }
    int32_t NextSibling(int32_t pos) const { return NodeOf(pos).NextSibling; }
    bool HasChildren(int32_t pos) const { return FirstChild(pos) >= 0; }
    int32_t FirstFile(int32_t pos) const { return NodeOf(pos).FirstFile; }
    // The node's folder record; null out of range.
    const TPieDirItem* NodeDir(int32_t pos) const;
    uint64_t SubtreeBytes(int32_t pos) const { return DirOf(pos).SubtreeBytes; }
    uint64_t FilesBytes(int32_t pos) const { return DirOf(pos).FilesBytes; }
    int32_t SubtreeFileCount(int32_t pos) const { return DirOf(pos).SubtreeFileCount; }
    int32_t FileCount(int32_t pos) const { return DirOf(pos).FileCount; }
    uint32_t DirAttributes(int32_t pos) const { return DirOf(pos).Attributes; }
    int32_t FileNext(int32_t file) const { return FileOf(file).Next; }
    uint64_t FileSize(int32_t file) const { return FileOf(file).Size; }
    uint32_t FileAttributes(int32_t file) const { return FileOf(file).Attributes; }
    std::wstring FileName(int32_t file) const;
    // lstPieChildren := the node's children, largest subtree first.
    DWORD SortChildren(int32_t pos);
    // The i-th child of the last SortChildren, with a copy of its folder record.
    bool GetSortedChild(int32_t i, TPieNodeItem& node, TPieDirItem& dir) const;

private:
    bool ValidNode(int32_t pos) const { return pos >= 0 && pos < NodeCount(); }
    bool ValidFile(int32_t file) const { return file >= 0 && static_cast<uint32_t>(file) < lstPieFile.Count(); }
    // The record, or one of nothing (links -1, sizes 0) out of range.
    const TPieNodeItem& NodeOf(int32_t pos) const;
    const TPieDirItem& DirOf(int32_t pos) const;
    const TPieFileItem& FileOf(int32_t file) const;
    std::wstring DirName(int32_t dir) const;
    DWORD PrepareUpperNames();
    void SortNodes();
    void SortFiles();
    void LinkTables();
    void SumSubtree();
};
