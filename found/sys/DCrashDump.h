// Crash reports: the writer and the crash dumper a host installs for fatal signals.
#pragma once

// Writes a crash report of the current process into the file. exceptionInfo is a
// DCrashInfo of the crash, or null. False when the file cannot be created or written.
bool WriteCrashMiniDump(void* exceptionInfo, const char* fileName);

// Remembers both texts (not copied: they must stay in place), creates the folder
// "dump" in the application-data folder and installs the fatal-signal handlers.
// A crash then writes "<appdata>dump/<prefix><pid>.dmp", prints the message and
// ends the process with the fatal exit code.
bool InstallCrashDumper(const char* filePrefix, const char* message);
