// Disks that fail, for tests: replaces the host calls under the text channels
// (common/host_file.h) with ones that fail on cue.
#pragma once
#include <cstdint>

// Once afterBytes more bytes have been read (Read) or written (Write,
// DiskFull) through the file layer (text channels, the swap file's
// transfers), every further read fails with 100 or
// write with 101. DiskFull writes up to the limit and then reports a full
// disk; Write fails the whole block that crosses it. Sync makes the flush to
// disk fail (101). Faults stay until ClearFileFaults.
// The crashes end the process at once (exit code CrashExitCode), as a kill
// or a power cut would, for tests that run the work in a child process:
// CrashWrite once afterBytes more bytes were written (the write that crosses
// the limit puts out the bytes before it), CrashSync at the afterBytes-th
// flush to disk from now (0: the next one), before it flushes.
enum class FileFault { Read, Write, DiskFull, Sync, CrashWrite, CrashSync };
constexpr int CrashExitCode = 86;
void InjectFileFault(FileFault kind, uint64_t afterBytes = 0);
// Puts the host's own calls back.
void ClearFileFaults();
