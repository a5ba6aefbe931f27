// The error log: unexpected failures that the program survives, written one line each to a file
// of its own per run, for the maker's support. Safe to call from any thread; never throws.
#pragma once

#include <string>

// "ZUZAvuvevi_<time stamp>.log": the name of this run's log, made once at start.
std::wstring CrashLogFileName();

// Chooses the folder of the log: documentsFolder\ZANT\ (made when missing), else programFolder
// (also when documentsFolder is empty). CrashLogPath stays empty when neither can be used.
// Always true.
bool SetCrashLogPath(const std::wstring& fileName, const std::wstring& documentsFolder,
                     const std::wstring& programFolder);
std::wstring CrashLogPath();

// Creates (or empties) the log and writes its header; true when the file could be made.
bool CreateCrashLog();

// Appends "<time stamp> - text", making the file with its header first when it does not exist.
// True when the line went to a file that existed already.
bool LogException(const std::wstring& text) noexcept;
