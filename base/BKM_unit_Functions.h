// Shell helpers: folder picker and subfolder test, path shortening and display casing, shell icons,
// names and item-identifier lists (PIDLs) with their text form, file-time and duration texts, file
// versions, restored window bounds, and ShellExecute bound at run time behind a replaceable seam.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// ---- Owners ----

// Owns one interface pointer and releases it once.
template <class T>
class TComPtr {
public:
    TComPtr() = default;
    explicit TComPtr(T* p) : FPtr(p) {}
    ~TComPtr() { Reset(); }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    TComPtr(TComPtr&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
    TComPtr& operator=(TComPtr&& o) noexcept {
        if (this != &o) {
            Reset();
            FPtr = std::exchange(o.FPtr, nullptr);
        }
        return *this;
    }
    void Reset() {
        if (FPtr) FPtr->Release();
        FPtr = nullptr;
    }
    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    // For out-parameters of the shell: releases what is held first.
    T** Out() {
        Reset();
        return &FPtr;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }

private:
    T* FPtr = nullptr;
};

// Owns a PIDL from the shell allocator and frees it with FreePidl.
class TPidl {
public:
    TPidl() = default;
    explicit TPidl(LPITEMIDLIST p) : FPidl(p) {}
    ~TPidl();
    TPidl(const TPidl&) = delete;
    TPidl& operator=(const TPidl&) = delete;
    TPidl(TPidl&& o) noexcept : FPidl(std::exchange(o.FPidl, nullptr)) {}
    TPidl& operator=(TPidl&& o) noexcept;
    LPITEMIDLIST Get() const { return FPidl; }
    explicit operator bool() const { return FPidl != nullptr; }
    // Hands the PIDL to the caller, who frees it with FreePidl.
    LPITEMIDLIST Release() { return std::exchange(FPidl, nullptr); }
    void Reset(LPITEMIDLIST p = nullptr);

private:
    LPITEMIDLIST FPidl = nullptr;
};

// Owns an icon handle and destroys it.
class TIconHandle {
public:
    TIconHandle() = default;
    explicit TIconHandle(HICON h) : FIcon(h) {}
    ~TIconHandle() { Reset(); }
    TIconHandle(const TIconHandle&) = delete;
    TIconHandle& operator=(const TIconHandle&) = delete;
    TIconHandle(TIconHandle&& o) noexcept : FIcon(std::exchange(o.FIcon, nullptr)) {}
    TIconHandle& operator=(TIconHandle&& o) noexcept {
        if (this != &o) Reset(std::exchange(o.FIcon, nullptr));
        return *this;
    }
    HICON Get() const { return FIcon; }
    explicit operator bool() const { return FIcon != nullptr; }
    HICON Release() { return std::exchange(FIcon, nullptr); }
    void Reset(HICON h = nullptr) {
        if (FIcon) DestroyIcon(FIcon);
        FIcon = h;
    }

private:
    HICON FIcon = nullptr;
};

// ---- Folders and browsing ----

bool HasSubfolders(const std::wstring& path);
// The shell's folder picker. On OK the folder becomes the chosen path and the answer is true; on
// Cancel, or for a chosen item that has no file-system path, the folder keeps its value.
bool BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& rootPath, std::wstring& folder);
std::wstring GetWindowsFolder();

// ---- Path texts ----

// Width in pixels of a text in the font it will be drawn with.
using TTextWidthFunc = std::function<int(const std::wstring&)>;
// Measures with the font currently selected into dc.
TTextWidthFunc DCTextWidth(HDC dc);

// Shortens a file path to maxWidth by replacing leading folders with "...\"; the file name stays.
std::wstring ShortenPath(const std::wstring& path, const TTextWidthFunc& width, int maxWidth);
// Shortens a folder path and fills the room left with the beginning of the last folder taken out.
std::wstring ShortenPathSmart(const std::wstring& path, const TTextWidthFunc& width, int maxWidth);
// "left[right]" in the given width, the shorter path keeping its whole width.
std::wstring ShortenPathPair(const std::wstring& left, const std::wstring& right, const TTextWidthFunc& width,
                             int maxWidth);

std::wstring ExtractParentFolder(const std::wstring& path);
std::wstring ExtractLastPart(const std::wstring& path);
std::wstring ExtractLastParts(const std::wstring& path, int n);
std::wstring ExtractExtNoDot(const std::wstring& name);
// Names written all in capitals (PROGRAM FILES) read better as "Program files"; others stay.
std::wstring DisplayCase(const std::wstring& name);
std::wstring FolderDisplayName(const std::wstring& path);

// ---- Shell icons and names ----

int GetShellIconIndex(const std::wstring& path, LPCITEMIDLIST pidl, bool open, bool large, bool selected);
TIconHandle GetShellIcon(const std::wstring& path, LPCITEMIDLIST pidl, bool large, bool open);
std::wstring ShellDisplayName(const std::wstring& path);
TPidl PathToPidl(const std::wstring& path);
std::wstring PidlDisplayName(LPCITEMIDLIST pidl, bool forParsing);
std::wstring ShellItemName(IShellFolder* folder, LPCITEMIDLIST child, bool forParsing);
bool ShellItemCanDelete(IShellFolder* folder, LPCITEMIDLIST child);
bool ShellItemCanRename(IShellFolder* folder, LPCITEMIDLIST child);
bool ShellItemIsFileSystem(IShellFolder* folder, LPCITEMIDLIST child);
bool ShellItemIsRemovable(IShellFolder* folder, LPCITEMIDLIST child);
bool ShellItemIsFileSysAncestor(IShellFolder* folder, LPCITEMIDLIST child);
bool ShellItemHasSubfolders(IShellFolder* folder, LPCITEMIDLIST child);

// ---- PIDL memory and text ----

// Zero-filled block from the shell allocator; null for size 0.
void* AllocPidlMem(size_t size);
void FreePidl(LPCITEMIDLIST pidl);
LPCITEMIDLIST NextPidlItem(LPCITEMIDLIST item);
// Bytes of the items plus the 2-byte terminator; 0 for null.
int PidlSize(LPCITEMIDLIST pidl);
TPidl DuplicatePidl(LPCITEMIDLIST pidl);
TPidl JoinPidls(LPCITEMIDLIST parent, LPCITEMIDLIST relative);
// Turns the PIDL into its parent's, in place.
void RemoveLastPidlItem(LPITEMIDLIST pidl);
int PidlItemCount(LPCITEMIDLIST pidl);
// A one-item copy of the item at index; an empty PIDL past the last item; null for a negative index.
TPidl PidlItemAt(LPCITEMIDLIST pidl, int index);
bool SamePidl(LPCITEMIDLIST a, LPCITEMIDLIST b);
// Every byte, terminator included, as a decimal number followed by a blank.
std::string PidlToText(LPCITEMIDLIST pidl);
// The reverse of PidlToText; null for an empty text, a bad number or bytes that are no PIDL.
TPidl TextToPidl(const std::string& text);

// ---- Times, durations and files ----

enum : int {
    DurationHours = 1, DurationMinutes = 2, DurationSeconds = 4, DurationMilliseconds = 8,
    // The whole days are counted into the hours ("50 hours"), for durations that may pass a day.
    DurationWholeHours = 16
};
// "1 hour 2 minutes 5 seconds" from the time of day of the value; whole days are not shown
// (without DurationWholeHours).
std::wstring FormatDuration(int flags, double duration);
// Local short date and long time of a UTC file time, the time left out at midnight; "??" on failure.
std::wstring FileTimeToText(const FILETIME& utc);
// The comparison table's date cells: local short date and long time, midnight included, by the
// rules of the date itself; "??" when it cannot be shown.
std::wstring LocalDateTimeText(const SYSTEMTIME& local);
std::wstring FileTimeCellText(const FILETIME& utc);
double FileTimeToLocalDateTime(const FILETIME& utc);
// By the rules of the date itself (a summer date gets the summer offset whatever the date today);
// zone null: the system's time zone. A time that cannot be converted gives a zero FILETIME.
void LocalDateTimeToFileTime(double local, FILETIME& utc, const TIME_ZONE_INFORMATION* zone = nullptr);
std::wstring GetFileVersionText(const std::wstring& file);

// ---- Fonts and windows ----

// Whether two fonts look different: any font type with the accessors Charset, Color, Height,
// Name, Pitch, PixelsPerInch, Size and Style (the window layer's TFont among them).
template <class TFontLike>
bool FontsDiffer(const TFontLike& a, const TFontLike& b) {
    return a.Charset() != b.Charset() || a.Color() != b.Color() || a.Height() != b.Height() ||
           a.Name() != b.Name() || a.Pitch() != b.Pitch() || a.PixelsPerInch() != b.PixelsPerInch() ||
           a.Size() != b.Size() || a.Style() != b.Style();
}

bool GetNormalBounds(HWND window, RECT& bounds);
bool SetNormalBounds(HWND window, const RECT& bounds);
bool SetNormalPlacement(HWND window, int left, int top, int right, int bottom);

// ---- Shell execution ----

bool LoadShellExecute();
void FreeShellExecute();
// Empty texts are passed as null.
unsigned CallShellExecute(HWND window, const std::wstring& operation, const std::wstring& file,
                          const std::wstring& parameters, const std::wstring& folder, int showCommand);
bool CallShellExecuteEx(SHELLEXECUTEINFOW& info);
std::wstring ShellExecuteErrorText(unsigned code);

// The seam through which every shell execution passes; tests install hooks that record the calls.
struct TShellExecuteCall {
    HWND Window = nullptr;
    std::wstring Operation, File, Parameters, Folder;
    int ShowCommand = 0;
};
using TShellExecuteHook = std::function<unsigned(const TShellExecuteCall&)>;
using TShellExecuteExHook = std::function<bool(SHELLEXECUTEINFOW&)>;

// Routes CallShellExecute and CallShellExecuteEx to the hooks while it lives; not for use while
// other threads execute.
class TShellExecuteCapture {
public:
    TShellExecuteCapture(TShellExecuteHook hook, TShellExecuteExHook hookEx);
    ~TShellExecuteCapture();
    TShellExecuteCapture(const TShellExecuteCapture&) = delete;
    TShellExecuteCapture& operator=(const TShellExecuteCapture&) = delete;

private:
    TShellExecuteHook FOldHook;
    TShellExecuteExHook FOldHookEx;
};
