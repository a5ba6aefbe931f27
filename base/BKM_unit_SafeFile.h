// The end of every safe write of the program: a new file written beside the target takes the
// target's place only when it is complete and on the disk.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The name of the program's own temporary file beside a file it writes: "~tmp~<process>_<n>.tmp".
// It does not grow with the target's name, so a target whose name fits its folder has one too.
std::wstring ProgramTempName();

// The calls of one safe write, through whatever layer the writer uses.
struct TSafeReplaceCalls {
    std::function<bool()> Flush;
    std::function<bool(const std::wstring& target)> Rename;  // through the open handle; may be empty
    std::function<bool()> Close;
    std::function<bool(const std::wstring& from, const std::wstring& to)> Move;
    std::function<void(const std::wstring& path)> Delete;
};

// The new file, complete under the name `temp` beside `target` (`result` 0), is flushed to the
// disk, then takes the target's place: through its own handle when Rename is given and the file
// system can, else by a move once it is closed. On any failure, also one that came before
// (`result` not 0), the new file is removed and the target stays as it was. Returns 0 or the
// first failure's Windows error code.
DWORD SafeReplace(const TSafeReplaceCalls& calls, const std::wstring& temp, const std::wstring& target, DWORD result);

// Gives an open file (opened with DELETE access) the full path `target`, replacing a file there.
bool RenameOpenFile(HANDLE file, const std::wstring& target);
