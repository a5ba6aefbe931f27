/*
 * Wraps shell and system calls for item ID lists, path texts, icons, names, times, window bounds
 * and program starts. TPidl owns an ID list and frees it through FreePidl; the functions that
 * measure, copy, join or cut lists all walk them by the byte count at the head of each item. Paths
 * are shortened by removing folders until a caller's width function is satisfied. Program starts
 * go to a hook if one is set, otherwise to entry points that LoadShellExecute must have bound
 * before.
 */
#include "base/BKM_unit_Functions.h"

#include "base/BKM_BaseFunctions.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------- owners

TPidl::~TPidl() { FreePidl(FPidl); }

// Takes the list out of o, so that it has one owner and is freed once.
TPidl& TPidl::operator=(TPidl&& o) noexcept {
    if (this != &o) Reset(std::exchange(o.FPidl, nullptr));
    return *this;
}

// Takes ownership of p, which must come from the COM task allocator. Without the first test,
// passing the list already held would free it and keep a dangling pointer.
void TPidl::Reset(LPITEMIDLIST p) {
    if (p == FPidl) return;
    FreePidl(FPidl);
    FPidl = p;
}

// ---------------------------------------------------------------- folders and browsing

bool HasSubfolders(const std::wstring& path) {
    TErrorModeGuard guard;
    std::wstring pattern = LongPathName(AppendPathDelim(path)) + L"*.*";
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchLimitToDirectories, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        // The directory limit given to the search is just a hint to the file system, so files can
        // still turn up and the attribute is tested. "." and ".." are no subfolders.
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcscmp(fd.cFileName, L".") != 0 &&
            wcscmp(fd.cFileName, L"..") != 0)
            found = true;
    } while (!found && FindNextFileW(h, &fd));
    FindClose(h);
    return found;
}

static int CALLBACK BrowseCallback(HWND window, UINT msg, LPARAM, LPARAM data) {
    const wchar_t* start = reinterpret_cast<const wchar_t*>(data);
    // The selection can be set once the dialog reports that it is ready. TRUE says that the last
    // argument is a path, not an ID list.
    if (msg == BFFM_INITIALIZED && start && *start)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start));
    return 0;
}

// folder is both the start selection and the result. It is cleared if it no longer exists; after a
// cancel it otherwise keeps its value.
bool BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& rootPath, std::wstring& folder) {
    if (!folder.empty() && !FolderExists(folder)) folder.clear();
    TPidl root;
    // Without a root path pidlRoot stays null, and the dialog then starts at the desktop.
    if (!rootPath.empty()) root = PathToPidl(rootPath);
    // Receives the display name first and the path afterwards.
    std::vector<wchar_t> buf(32767 / sizeof(wchar_t) + 1, L'\0');
    // bi.lParam points into this string, so it must live until the dialog has closed.
    const std::wstring start = folder;
    BROWSEINFOW bi{};
    bi.hwndOwner = owner;
    bi.pidlRoot = root.Get();
    bi.pszDisplayName = buf.data();
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_RETURNFSANCESTORS | BIF_RETURNONLYFSDIRS;
    bi.lpfn = BrowseCallback;
    bi.lParam = reinterpret_cast<LPARAM>(start.c_str());
    TPidl chosen(SHBrowseForFolderW(&bi));
    if (!chosen) return false;
    // Removes the display name that the dialog left here, so it cannot be taken for a path.
    buf[0] = L'\0';
    // An item without a file-system path is no folder to hand back.
    if (!SHGetPathFromIDListW(chosen.Get(), buf.data()) || buf[0] == L'\0') return false;
    folder = buf.data();
    return true;
}

std::wstring GetWindowsFolder() {
    wchar_t buf[1024] = {};
    UINT n = GetWindowsDirectoryW(buf, 1024);
    // On success n leaves out the terminator; if the buffer were too small it would be the size
    // needed, hence the upper test.
    return n > 0 && n < 1024 ? std::wstring(buf, n) : std::wstring();
}

// ---------------------------------------------------------------- path texts

TTextWidthFunc DCTextWidth(HDC dc) {
    // The returned function holds the bare handle: dc must stay valid, with the wanted font
    // selected, as long as the function is used. Empty text and a failed measurement count as
    // width 0.
    return [dc](const std::wstring& text) {
        SIZE size{};
        if (text.empty() || !GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size)) return 0;
        return static_cast<int>(size.cx);
    };
}

namespace {

const std::wstring kEllipsis = L"...\\";

// The pieces of a path being shortened, and the folder that the latest trim took out.
struct TShortening {
    // Folder keeps its closing backslash, so the three pieces can be joined without adding
    // anything.
    std::wstring Drive, Folder, File, Removed;
    std::wstring Text() const { return Drive + Folder + File; }
};

// Takes the first folder of the folder part off and puts "...\" in its place; returns that folder.
std::wstring TrimFolderPart(std::wstring& folder) {
    // One call turns "\A\B\" into "\...\B\" and returns "A"; the next gives "\...\" and returns
    // "B". When no folder name is left, the part shrinks to "\" or to nothing and the result is
    // empty.
    if (folder == L"\\") {
        folder.clear();
        return {};
    }
    const bool lead = !folder.empty() && folder[0] == L'\\';
    // The leading backslash is set aside so that the first folder name starts at position 0; it is
    // put back at the end.
    if (lead) folder.erase(0, 1);
    // Only a real "...\" from an earlier pass goes; a folder named ".git" is a component.
    if (folder.compare(0, kEllipsis.size(), kEllipsis) == 0) folder.erase(0, kEllipsis.size());
    std::wstring removed;
    size_t at = folder.find(L'\\');
    if (at == std::wstring::npos) {
        folder.clear();
    } else {
        removed = folder.substr(0, at);
        folder = kEllipsis + folder.substr(at + 1);
    }
    if (lead) folder.insert(0, 1, L'\\');
    return removed;
}

void SplitDrive(TShortening& s) {
    // Without a colon in second place, as in a network path, everything stays in Folder.
    if (s.Folder.size() >= 2 && s.Folder[1] == L':') {
        s.Drive = s.Folder.substr(0, 2);
        s.Folder.erase(0, 2);
    }
}

void ShrinkToWidth(TShortening& s, const TTextWidthFunc& width, int maxWidth) {
    // "C:\A\B\F.TXT" shrinks to "C:\...\B\F.TXT", "C:\...\F.TXT", "...\F.TXT" and at last "F.TXT".
    // The second test ends the loop when just the file name is left, so the result can still be
    // wider than maxWidth.
    while (width(s.Text()) > maxWidth && (!s.Drive.empty() || !s.Folder.empty())) {
        if (s.Folder == L"\\" + kEllipsis) {
            s.Drive.clear();
            s.Folder = kEllipsis;
        } else if (!s.Folder.empty()) {
            s.Removed = TrimFolderPart(s.Folder);
        } else {
            s.Drive.clear();
        }
    }
}

}  // namespace

// Cuts whole folders and leaves the file name intact. Texts of up to two characters, such as "C:",
// come back unchanged.
std::wstring ShortenPath(const std::wstring& path, const TTextWidthFunc& width, int maxWidth) {
    if (path.size() <= 2) return path;
    TShortening s;
    size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos) s.Folder = path.substr(0, slash + 1);
    s.File = slash == std::wstring::npos ? path : path.substr(slash + 1);
    SplitDrive(s);
    ShrinkToWidth(s, width, maxWidth);
    return s.Text();
}

// Treats the last component as a folder too and fills the spare width with the start of a removed
// folder. Counting one unit per character, "C:\Documents\Work\X" at 17 first becomes
// "C:\...\Work\X" and then "C:\Docu...\Work\X".
std::wstring ShortenPathSmart(const std::wstring& path, const TTextWidthFunc& width, int maxWidth) {
    if (path.size() <= 2) return path;
    std::wstring full = path;
    const bool added = full.back() != L'\\';
    if (added) {
        full += L'\\';
        // The added backslash is taken off at the end, so its width is granted on top.
        maxWidth += width(L"\\");
    }
    TShortening s;
    s.Folder = full;
    SplitDrive(s);
    ShrinkToWidth(s, width, maxWidth);
    std::wstring result = s.Text();

    if (!s.Removed.empty()) {
        // Put back as much of the beginning of the folder taken out last as fits.
        enum { Leading, AfterDrive, Inner } mode = Inner;
        // The place of the removed folder in the full path decides where its beginning goes: right
        // after the drive, at the very start, or behind the "...\" that stands for earlier
        // folders.
        size_t at = full.find(s.Removed);
        if (!s.Drive.empty() && at != std::wstring::npos && at < 4)
            mode = AfterDrive;
        else if (at == 0)
            mode = Leading;
        std::wstring prefix, folder = s.Folder;
        // Takes the leading backslash and the "...\" off the folder part, so that compose can set
        // them around the partial name.
        if (!folder.empty() && folder[0] == L'\\') {
            prefix = L"\\";
            folder.erase(0, 1);
        }
        size_t e = folder.find(kEllipsis);
        if (e != std::wstring::npos) {
            folder.erase(e, kEllipsis.size());
            prefix += kEllipsis;
        }
        auto compose = [&](const std::wstring& partial) {
            switch (mode) {
            case Leading: return partial + prefix + folder;
            case AfterDrive: return s.Drive + L"\\" + partial + kEllipsis + folder;
            // With nothing to put back a second "...\" would stand for no folder, so the plain
            // shortened form is built.
            default: return partial.empty() ? s.Drive + prefix + folder : s.Drive + prefix + partial + kEllipsis + folder;
            }
        };
        std::wstring partial;
        for (wchar_t c : s.Removed) {
            partial += c;
            result = compose(partial);
            // The character that went over the limit is taken back and the text is built again
            // without it.
            if (width(result) > maxWidth) {
                partial.pop_back();
                result = compose(partial);
                break;
            }
        }
    }
    if (added && !result.empty() && result.back() == L'\\') result.pop_back();
    return result;
}

// Shares the width between both paths: a path that needs less than half leaves the rest to the
// other. Counting characters with maxWidth 42, the brackets leave 40; a left path of 12 keeps 12
// and the right one gets 28.
std::wstring ShortenPathPair(const std::wstring& left, const std::wstring& right, const TTextWidthFunc& width,
                             int maxWidth) {
    const std::wstring r = AppendPathDelim(right);
    const int available = maxWidth - width(L"[]");
    const int half = available / 2;
    const int wL = width(left), wR = width(r);
    int widthL = half, widthR = half;
    if (wL < half) {
        widthL = wL;
        widthR = available - wL;
    } else if (half > wR) {
        widthR = wR;
        widthL = available - wR;
    }
    return ShortenPathSmart(left, width, widthL) + L"[" + ShortenPathSmart(r, width, widthR) + L"]";
}

// Keeps the closing backslash: "C:\A\B" gives "C:\A\". A text without a backslash is returned as
// its own parent.
std::wstring ExtractParentFolder(const std::wstring& path) {
    std::wstring p = StripPathDelim(path);
    size_t at = p.rfind(L'\\');
    return at == std::wstring::npos ? p : p.substr(0, at + 1);
}

std::wstring ExtractLastPart(const std::wstring& path) {
    std::wstring p = StripPathDelim(path);
    size_t at = p.rfind(L'\\');
    return at == std::wstring::npos ? p : p.substr(at + 1);
}

// Walks back over n backslashes: for "C:\A\B" and n = 2 it stops at the one behind the drive and
// returns "A\B". With n = 3 there are too few, and the result is empty.
std::wstring ExtractLastParts(const std::wstring& path, int n) {
    if (n < 1) return {};
    std::wstring p = StripPathDelim(path);
    size_t at = p.size();
    for (int i = 0; i < n; ++i) {
        // Here at - 1 would wrap to the largest value and start the search at the end again.
        if (at == 0) return {};
        at = p.rfind(L'\\', at - 1);
        if (at == std::wstring::npos) return {};
    }
    return p.substr(at + 1);
}

std::wstring ExtractExtNoDot(const std::wstring& name) {
    size_t at = name.rfind(L'.');
    // A dot in first place is part of the name, so ".git" has no extension.
    if (at == std::wstring::npos || at == 0) return {};
    return name.substr(at + 1);
}

// Turns "REPORT.TXT" into "Report.txt". A single character above code 96 leaves the name as it is;
// that covers lower-case letters and also letters outside ASCII.
std::wstring DisplayCase(const std::wstring& name) {
    for (wchar_t c : name)
        if (static_cast<unsigned>(c) > 96) return name;
    // Nothing at or above 'a' means no lower-case letter: only the tail needs lowering.
    std::wstring out = name;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] >= L'A' && out[i] <= L'Z') out[i] = static_cast<wchar_t>(out[i] + (L'a' - L'A'));
    return out;
}

std::wstring FolderDisplayName(const std::wstring& path) {
    std::wstring p = AppendPathDelim(path);
    // Starts the search before the closing backslash. For "C:\WORK\" it finds position 2, so four
    // characters from position 3 are shown as "Work". A root such as "C:\" has no earlier
    // backslash and is shown whole.
    size_t before = p.size() >= 2 ? p.rfind(L'\\', p.size() - 2) : std::wstring::npos;
    if (before == std::wstring::npos) return DisplayCase(p);
    return DisplayCase(p.substr(before + 1, p.size() - 2 - before));
}

// ---------------------------------------------------------------- shell icons and names

static DWORD_PTR FileInfo(const std::wstring& path, LPCITEMIDLIST pidl, UINT flags, SHFILEINFOW& sfi) {
    // Zeroed first, so that a failed call leaves a null icon and index 0. If pidl is given it is
    // used and path is ignored.
    sfi = SHFILEINFOW{};
    if (pidl) return SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &sfi, sizeof sfi, flags | SHGFI_PIDL);
    return SHGetFileInfoW(path.c_str(), 0, &sfi, sizeof sfi, flags);
}

static UINT SizeFlags(bool large) { return large ? 0 : SHGFI_SMALLICON | SHGFI_SHELLICONSIZE; }

// Returns an index into the system image list, which belongs to the shell, so the caller has no
// icon to destroy. A failure gives 0.
int GetShellIconIndex(const std::wstring& path, LPCITEMIDLIST pidl, bool open, bool large, bool selected) {
    SHFILEINFOW sfi;
    UINT flags = SHGFI_SYSICONINDEX;
    if (!pidl && path.size() >= 249) {
        // The shell is not given paths this long; such a folder looks like any folder.
        if (selected)
            flags |= SHGFI_OPENICON | SHGFI_SELECTED | SHGFI_SMALLICON | SHGFI_SHELLICONSIZE;
        else
            flags |= (open ? SHGFI_OPENICON : 0) | SizeFlags(large);
        return FileInfo(GetWindowsFolder(), nullptr, flags, sfi) ? sfi.iIcon : 0;
    }
    flags |= (open ? SHGFI_OPENICON : 0) | SizeFlags(large) | (selected ? SHGFI_SELECTED : 0);
    return FileInfo(path, pidl, flags, sfi) ? sfi.iIcon : 0;
}

TIconHandle GetShellIcon(const std::wstring& path, LPCITEMIDLIST pidl, bool large, bool open) {
    const UINT flags = SHGFI_ICON | (open ? SHGFI_OPENICON : 0) | SizeFlags(large);
    SHFILEINFOW sfi;
    FileInfo(path, pidl, flags, sfi);
    // SHGFI_ICON hands over an icon that must be destroyed. It goes to its owner here, before a
    // second FileInfo call clears sfi.
    TIconHandle icon(sfi.hIcon);
    // Index 0 is taken as no icon of its own, and the icon of the Windows folder is used instead.
    if (sfi.iIcon == 0) {
        FileInfo(GetWindowsFolder(), nullptr, flags, sfi);
        icon.Reset(sfi.hIcon);
    }
    return icon;
}

std::wstring ShellDisplayName(const std::wstring& path) {
    SHFILEINFOW sfi;
    if (!FileInfo(path, nullptr, SHGFI_DISPLAYNAME, sfi)) return {};
    sfi.szDisplayName[MAX_PATH - 1] = L'\0';
    return sfi.szDisplayName;
}

static TComPtr<IShellFolder> DesktopFolder() {
    TComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.Out()))) desktop.Reset();
    return desktop;
}

// The list is relative to the desktop and therefore complete. ParseDisplayName wants a writable
// text, hence the copy. Any failure gives an empty TPidl.
TPidl PathToPidl(const std::wstring& path) {
    TComPtr<IShellFolder> desktop = DesktopFolder();
    if (!desktop || path.empty()) return {};
    std::wstring buf = path;
    LPITEMIDLIST pidl = nullptr;
    if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, buf.data(), nullptr, &pidl, nullptr))) return {};
    return TPidl(pidl);
}

std::wstring PidlDisplayName(LPCITEMIDLIST pidl, bool forParsing) {
    if (!pidl) return {};
    TComPtr<IShellFolder> desktop = DesktopFolder();
    if (!desktop) return {};
    // A folder can name just its direct children, so the list is split into parent and last item.
    // The cut is made in place, so it needs a copy.
    TPidl parent = DuplicatePidl(pidl);
    RemoveLastPidlItem(parent.Get());
    const int count = PidlItemCount(pidl);
    TPidl last = PidlItemAt(pidl, count > 0 ? count - 1 : 0);
    // An empty parent means that the item lies directly on the desktop, which is already at hand
    // and needs no binding.
    if (PidlItemCount(parent.Get()) == 0) return ShellItemName(desktop.Get(), last.Get(), forParsing);
    TComPtr<IShellFolder> folder;
    if (FAILED(desktop->BindToObject(parent.Get(), nullptr, IID_IShellFolder, folder.OutVoid()))) return {};
    return ShellItemName(folder.Get(), last.Get(), forParsing);
}

std::wstring ShellItemName(IShellFolder* folder, LPCITEMIDLIST child, bool forParsing) {
    if (!folder || !child) return {};
    STRRET sr{};
    if (FAILED(folder->GetDisplayNameOf(child, forParsing ? SHGDN_FORPARSING : SHGDN_INFOLDER, &sr))) return {};
    switch (sr.uType) {
    case STRRET_WSTR: {
        std::wstring name = sr.pOleStr ? sr.pOleStr : L"";
        // The shell allocated this text and leaves freeing it to the caller.
        CoTaskMemFree(sr.pOleStr);
        return name;
    }
    case STRRET_OFFSET: {
        // The offset counts bytes from the start of the child's own item, so child must still be
        // the list that was passed in.
        const char* p = reinterpret_cast<const char*>(child) + sr.uOffset;
        return AnsiToWide(p);
    }
    case STRRET_CSTR: return AnsiBufToWide(sr.cStr, strnlen(sr.cStr, sizeof sr.cStr));
    default: return {};
    }
}

static bool HasAttributes(IShellFolder* folder, LPCITEMIDLIST child, SFGAOF bits) {
    if (!folder || !child) return false;
    // In: the bits asked about; out: the bits the item has. The shell may report others as well,
    // so the result is masked. One bit of several would be enough for true.
    SFGAOF attrs = bits;
    if (FAILED(folder->GetAttributesOf(1, &child, &attrs))) return false;
    return (attrs & bits) != 0;
}

bool ShellItemCanDelete(IShellFolder* f, LPCITEMIDLIST c) { return HasAttributes(f, c, SFGAO_CANDELETE); }
bool ShellItemCanRename(IShellFolder* f, LPCITEMIDLIST c) { return HasAttributes(f, c, SFGAO_CANRENAME); }
bool ShellItemIsFileSystem(IShellFolder* f, LPCITEMIDLIST c) { return HasAttributes(f, c, SFGAO_FILESYSTEM); }
bool ShellItemIsRemovable(IShellFolder* f, LPCITEMIDLIST c) { return HasAttributes(f, c, SFGAO_REMOVABLE); }

bool ShellItemIsFileSysAncestor(IShellFolder* f, LPCITEMIDLIST c) {
    // Asked one by one because both must be set; a single call with the two bits joined would
    // accept either.
    return HasAttributes(f, c, SFGAO_FOLDER) && HasAttributes(f, c, SFGAO_FILESYSANCESTOR);
}

bool ShellItemHasSubfolders(IShellFolder* f, LPCITEMIDLIST c) {
    return HasAttributes(f, c, SFGAO_FOLDER) && HasAttributes(f, c, SFGAO_HASSUBFOLDER);
}

// ---------------------------------------------------------------- PIDL memory and text

static uint16_t ItemBytes(const void* item) {
    // The count includes its own two bytes, and 0 marks the end of the list. memcpy is used
    // because items can start at odd addresses.
    uint16_t cb;
    std::memcpy(&cb, item, sizeof cb);
    return cb;
}

void* AllocPidlMem(size_t size) {
    if (size == 0) return nullptr;
    void* p = CoTaskMemAlloc(size);
    // CopyBytes, JoinPidls and PidlItemAt rely on these zeros for the terminator.
    if (p) std::memset(p, 0, size);
    return p;
}

void FreePidl(LPCITEMIDLIST pidl) {
    // The shell's lists and those made here both come from the COM task allocator, so one function
    // frees both.
    if (pidl) CoTaskMemFree(const_cast<LPITEMIDLIST>(pidl));
}

// Not to be called on the terminator: its count is 0, so the same place would come back and a loop
// would not end.
LPCITEMIDLIST NextPidlItem(LPCITEMIDLIST item) {
    return reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const BYTE*>(item) + ItemBytes(item));
}

// Includes the two bytes of the terminator: an empty list has size 2, a null pointer 0.
int PidlSize(LPCITEMIDLIST pidl) {
    if (!pidl) return 0;
    int size = 2;
    for (LPCITEMIDLIST p = pidl; ItemBytes(p) != 0; p = NextPidlItem(p)) size += ItemBytes(p);
    return size;
}

// blockSize must be at least count; what lies beyond the copied bytes stays zero.
static TPidl CopyBytes(const void* bytes, size_t count, size_t blockSize) {
    void* block = AllocPidlMem(blockSize);
    if (!block) return {};
    if (count) std::memcpy(block, bytes, count);
    return TPidl(static_cast<LPITEMIDLIST>(block));
}

TPidl DuplicatePidl(LPCITEMIDLIST pidl) {
    if (!pidl) return {};
    const int size = PidlSize(pidl);
    return CopyBytes(pidl, size, size);
}

// Puts relative over the terminator of parent: lists of 22 and 12 bytes give 20 + 12 = 32. Without
// relative the two spare zero bytes end the list. Neither input is changed.
TPidl JoinPidls(LPCITEMIDLIST parent, LPCITEMIDLIST relative) {
    const size_t head = parent ? PidlSize(parent) - 2 : 0;
    const size_t tail = relative ? PidlSize(relative) : 2;
    TPidl joined = CopyBytes(parent, head, head + tail);
    if (joined && relative) std::memcpy(reinterpret_cast<BYTE*>(joined.Get()) + head, relative, tail);
    return joined;
}

// Writes a terminator over the count of the last item. The block keeps its size, and an empty list
// stays as it is.
void RemoveLastPidlItem(LPITEMIDLIST pidl) {
    if (!pidl) return;
    BYTE* last = nullptr;
    for (BYTE* p = reinterpret_cast<BYTE*>(pidl); ItemBytes(p) != 0; p += ItemBytes(p)) last = p;
    if (last) std::memset(last, 0, 2);
}

int PidlItemCount(LPCITEMIDLIST pidl) {
    if (!pidl) return 0;
    int n = 0;
    for (LPCITEMIDLIST p = pidl; ItemBytes(p) != 0; p = NextPidlItem(p)) ++n;
    return n;
}

// Returns a copy of one item as a list of its own. An index past the end gives an empty list,
// while a null list or a negative index gives a null TPidl.
TPidl PidlItemAt(LPCITEMIDLIST pidl, int index) {
    if (!pidl || index < 0) return {};
    LPCITEMIDLIST p = pidl;
    for (int i = 0; i < index && ItemBytes(p) != 0; ++i) p = NextPidlItem(p);
    const uint16_t cb = ItemBytes(p);
    if (cb == 0) return CopyBytes(nullptr, 0, 2);
    // The zero bytes behind the item hold its terminator.
    return CopyBytes(p, cb, cb + 6);
}

// Compares bytes, so two different lists for one object count as different. Two null pointers are
// equal, but null and an empty list are not.
bool SamePidl(LPCITEMIDLIST a, LPCITEMIDLIST b) {
    const int size = PidlSize(a);
    if (size != PidlSize(b)) return false;
    return size == 0 || std::memcmp(a, b, size) == 0;
}

std::string PidlToText(LPCITEMIDLIST pidl) {
    // Written by the hundred in a settings save: the digits go straight into one text.
    const int size = PidlSize(pidl);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(pidl);
    // A byte needs at most three digits and a blank, so four characters each are enough; the
    // unused rest is cut off at the end. An empty list is written as "0 0 ".
    std::string text(static_cast<size_t>(size) * 4, '\0');
    char* out = text.data();
    for (int i = 0; i < size; ++i) {
        const unsigned v = bytes[i];
        if (v >= 100) *out++ = static_cast<char>('0' + v / 100);
        if (v >= 10) *out++ = static_cast<char>('0' + v / 10 % 10);
        *out++ = static_cast<char>('0' + v % 10);
        *out++ = ' ';
    }
    text.resize(static_cast<size_t>(out - text.data()));
    return text;
}

// Reads what PidlToText wrote and returns a null TPidl for anything that is not a well-formed
// list. "3 0 7 0 0" is one item of three bytes and a terminator; "9 0 7 0 0" fails because its
// item would run past the end.
TPidl TextToPidl(const std::string& text) {
    const char* start = text.data();
    // The blank that PidlToText leaves at the end has to go, or the last number would be empty and
    // the text refused.
    const size_t length = TrimByteRun(start, text.size());
    const std::string_view t(start, length);
    if (t.empty()) return {};
    std::vector<BYTE> bytes;
    bytes.reserve(t.size() / 2 + 1);
    size_t pos = 0;
    while (true) {
        size_t end = t.find(' ', pos);
        const bool last = end == std::string_view::npos;
        if (last) end = t.size();
        // Two blanks in a row mean a missing number, and the text is refused.
        if (end == pos) return {};
        unsigned value = 0;
        for (size_t i = pos; i < end; ++i) {
            if (t[i] < '0' || t[i] > '9') return {};
            value = (value * 10 + (t[i] - '0')) & 0xFF;  // only the low 8 bits are kept
        }
        // The last number is the terminator's second byte, which the block's zero fill provides.
        bytes.push_back(last ? 0 : static_cast<BYTE>(value));
        if (last) break;
        pos = end + 1;
    }
    // The bytes must be items that stay inside the block, ended by a terminator.
    size_t off = 0;
    while (true) {
        if (off + 2 > bytes.size()) return {};
        const uint16_t cb = ItemBytes(bytes.data() + off);
        if (cb == 0) break;
        // A count of 1 could not even hold itself. Checking the end before moving on keeps the
        // next ItemBytes inside the vector.
        if (cb < 2 || off + cb > bytes.size()) return {};
        off += cb;
    }
    return CopyBytes(bytes.data(), bytes.size(), bytes.size());
}

// ---------------------------------------------------------------- times, durations and files

static const double kMsPerDay = 86400000.0;

// duration is in days, and bits 0 to 3 of flags choose hours, minutes, seconds and milliseconds. A
// unit not chosen is left out, not carried over: 3725.5 seconds with bits 0 and 1 give "1 hour 2
// minutes". For 1.5 days DurationWholeHours yields 36 hours; without it the whole day is dropped
// and 12 remain.
std::wstring FormatDuration(int flags, double duration) {
    // Rounded, not cut, to the millisecond: 3725.5 seconds are not 499 milliseconds short.
    const bool wholeHours = (flags & DurationWholeHours) != 0;
    int64_t ms = std::llround(std::fabs(wholeHours ? duration : duration - std::trunc(duration)) * kMsPerDay);
    // A fraction that rounds up to a full day wraps to 0 and reads "none", not "24 hours".
    if (!wholeHours) ms %= 86400000;
    const int64_t parts[4] = {ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
    static const wchar_t* const one[4] = {L"1 hour ", L"1 minute ", L"1 second ", L"1 millisecond "};
    static const wchar_t* const many[4] = {L" hours ", L" minutes ", L" seconds ", L" milliseconds "};
    std::wstring text;
    for (int i = 0; i < 4; ++i) {
        if (!(flags & (1 << i)) || parts[i] == 0) continue;
        text += parts[i] == 1 ? std::wstring(one[i]) : std::to_wstring(parts[i]) + many[i];
    }
    if (text.empty()) return L"none";
    // Each part ends in a blank; the last one is dropped.
    text.pop_back();
    return text;
}

static bool UtcToLocalSystemTime(const FILETIME& utc, SYSTEMTIME& local) {
    // A zero file time stands for no time at all.
    if (utc.dwLowDateTime == 0 && utc.dwHighDateTime == 0) return false;
    SYSTEMTIME st;
    return FileTimeToSystemTime(&utc, &st) && SystemTimeToTzSpecificLocalTime(nullptr, &st, &local);
}

std::wstring FileTimeToText(const FILETIME& utc) {
    SYSTEMTIME st;
    if (!UtcToLocalSystemTime(utc, st)) return L"??";
    wchar_t date[128] = {}, time[128] = {};
    if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128)) return L"??";
    // Exactly midnight is shown as a date alone; LocalDateTimeText keeps the time in that case.
    if (st.wHour == 0 && st.wMinute == 0 && st.wSecond == 0 && st.wMilliseconds == 0) return date;
    if (!GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128)) return L"??";
    return std::wstring(date) + L" " + time;
}

std::wstring LocalDateTimeText(const SYSTEMTIME& local) {
    wchar_t date[128] = {}, time[128] = {};
    if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 128)) return L"??";
    if (!GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &local, nullptr, time, 128)) return L"??";
    return std::wstring(date) + L" " + time;
}

// Unlike FileTimeToText, this does not single out a zero time and shows midnight with its time.
std::wstring FileTimeCellText(const FILETIME& utc) {
    SYSTEMTIME st, local;
    if (!FileTimeToSystemTime(&utc, &st) || !SystemTimeToTzSpecificLocalTime(nullptr, &st, &local)) return L"??";
    return LocalDateTimeText(local);
}

double FileTimeToLocalDateTime(const FILETIME& utc) {
    SYSTEMTIME st;
    // A missing or unconvertible time becomes the current local time, so the result does not tell
    // that case apart.
    if (!UtcToLocalSystemTime(utc, st)) GetLocalTime(&st);
    return SystemTimeToDateTime(st);
}

// A null zone means the current time zone of the system. If a step fails, utc is zero.
void LocalDateTimeToFileTime(double local, FILETIME& utc, const TIME_ZONE_INFORMATION* zone) {
    utc = FILETIME{};
    SYSTEMTIME lst, st;
    if (!DateTimeToSystemTime(local, lst) || !TzSpecificLocalTimeToSystemTime(zone, &lst, &st) ||
        !SystemTimeToFileTime(&st, &utc))
        utc = FILETIME{};
}

std::wstring GetFileVersionText(const std::wstring& file) {
    const std::wstring path = LongPathName(file);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return {};
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {};
    void* value = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(block.data(), L"\\\\StringFileInfo\\\\040904E4\\FileVersion", &value, &len) || !value ||
        len == 0)
        return {};
    const wchar_t* text = static_cast<const wchar_t*>(value);
    // The text lies inside block, so it is copied before block goes. The length may count the
    // terminator, where wcsnlen stops.
    return std::wstring(text, wcsnlen(text, len));
}

// ---------------------------------------------------------------- fonts and windows

bool GetNormalBounds(HWND window, RECT& bounds) {
    WINDOWPLACEMENT wp{};
    // Windows refuses the structure if its length is not set.
    wp.length = sizeof wp;
    if (!GetWindowPlacement(window, &wp)) return false;
    // The bounds of the restored window, even while it is minimized or maximized. They are in
    // workspace coordinates, which SetNormalBounds expects as well.
    bounds = wp.rcNormalPosition;
    return true;
}

bool SetNormalBounds(HWND window, const RECT& bounds) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.flags = 0;
    // Besides setting the bounds, this shows the window and brings it back from a minimized or
    // maximized state.
    wp.showCmd = SW_SHOWNORMAL;
    wp.ptMaxPosition = POINT{0, 0};
    wp.rcNormalPosition = bounds;
    return SetWindowPlacement(window, &wp) != FALSE;
}

bool SetNormalPlacement(HWND window, int left, int top, int right, int bottom) {
    return SetNormalBounds(window, RECT{left, top, right, bottom});
}

// ---------------------------------------------------------------- shell execution

namespace {

using TShellExecuteW = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
using TShellExecuteExW = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

// Each entry point is bound through its own load of shell32.
struct TBoundEntry {
    HMODULE Module = nullptr;
    FARPROC Proc = nullptr;
};
TBoundEntry gExecute, gExecuteEx;
TShellExecuteHook gHook;
TShellExecuteExHook gHookEx;

// Can be called again: a module already loaded is not loaded twice, so one FreeLibrary in Unbind
// balances it.
void Bind(TBoundEntry& entry, const char* name) {
    if (!entry.Module) entry.Module = LoadLibraryW(L"shell32.dll");
    if (entry.Module && !entry.Proc) entry.Proc = GetProcAddress(entry.Module, name);
}

void Unbind(TBoundEntry& entry) {
    if (entry.Module) FreeLibrary(entry.Module);
    // Clears Proc together with Module, so that later calls find no entry point instead of jumping
    // into an unloaded library.
    entry = TBoundEntry{};
}

// The pointer belongs to text and is valid just as long as text is unchanged.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

bool LoadShellExecute() {
    Bind(gExecute, "ShellExecuteW");
    Bind(gExecuteEx, "ShellExecuteExW");
    // Tells whether the library was loaded, not whether its functions were found; the two Call
    // functions test Proc themselves.
    return gExecute.Module != nullptr;
}

void FreeShellExecute() {
    Unbind(gExecute);
    Unbind(gExecuteEx);
}

unsigned CallShellExecute(HWND window, const std::wstring& operation, const std::wstring& file,
                          const std::wstring& parameters, const std::wstring& folder, int showCommand) {
    if (gHook) return gHook(TShellExecuteCall{window, operation, file, parameters, folder, showCommand});
    // Not bound gives 0, which ShellExecuteErrorText reports as lack of memory or resources.
    if (!gExecute.Proc) return 0;
    auto execute = reinterpret_cast<TShellExecuteW>(reinterpret_cast<void*>(gExecute.Proc));
    HINSTANCE result = execute(window, OrNull(operation), file.c_str(), OrNull(parameters), OrNull(folder), showCommand);
    // The result is no real handle: a value above 32 means success, a smaller one is an error
    // code.
    return static_cast<unsigned>(reinterpret_cast<UINT_PTR>(result));
}

bool CallShellExecuteEx(SHELLEXECUTEINFOW& info) {
    if (gHookEx) return gHookEx(info);
    if (!gExecuteEx.Proc) return false;
    auto execute = reinterpret_cast<TShellExecuteExW>(reinterpret_cast<void*>(gExecuteEx.Proc));
    return execute(&info) != FALSE;
}

// The hooks in force are moved into the members before the new ones are installed, so captures can
// nest if they end in reverse order.
TShellExecuteCapture::TShellExecuteCapture(TShellExecuteHook hook, TShellExecuteExHook hookEx)
    : FOldHook(std::move(gHook)), FOldHookEx(std::move(gHookEx)) {
    // While a capture lives nothing reaches the shell, even through a hook left empty.
    gHook = hook ? std::move(hook) : TShellExecuteHook([](const TShellExecuteCall&) { return 0u; });
    gHookEx = hookEx ? std::move(hookEx) : TShellExecuteExHook([](SHELLEXECUTEINFOW&) { return false; });
}

TShellExecuteCapture::~TShellExecuteCapture() {
    gHook = std::move(FOldHook);
    gHookEx = std::move(FOldHookEx);
}

// Takes codes of two kinds: up to 32 they are results of ShellExecute, from 1155 on they are
// Windows error codes. An unknown code gives an empty text, so the caller needs wording of its
// own.
std::wstring ShellExecuteErrorText(unsigned code) {
    switch (code) {
    case 0: return L"The operating system is out of memory or resources.";
    case 2: return L"The specified file was not found.";
    case 3: return L"The specified path was not found.";
    case 5: return L"Access to the specified file is denied.";
    case 8: return L"There is not enough memory to perform the specified action.";
    case 11: return L"The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 26:
    case 32: return L"A sharing violation occurred.";
    case 27: return L"The filename association is incomplete or invalid.";
    case 28: return L"The DDE transaction could not be completed because the request timed out.";
    case 29: return L"The DDE transaction failed.";
    case 30: return L"The DDE transaction could not be completed because other DDE transactions were being processed.";
    case 31: return L"There is no application associated with the given filename extension.";
    case 1155: return L"There is no application associated with the given file name extension.";
    case 1156: return L"The Dynamic Data Exchange (DDE) transaction failed.";
    case 1157: return L"One of the library files necessary to run the application can't be found.";
    case 1223: return L"The function prompted the user for additional information, but the user canceled the request.";
    default: return {};
    }
}
