// MappingFaultGuard: keeps a read-only file mapping from crashing the process when another
// program truncates the file under it.
//
// Reading a mapped page that now lies past the end of the file raises SIGBUS. One process-wide
// handler looks the faulting address up among the registered ranges; inside one, it maps fresh
// zero pages from the faulting page to the end of the range and marks the range as having lost
// its file, so the scan in flight reads zeros and runs on harmlessly. Whoever owns the range
// asks lostFile() after its work and reports the change. Faults outside every range go to the
// handler that was installed before (the default one ends the process as usual).
//
//     const int slot = MappingFaultGuard::watch(begin, length);   // -1 when every slot is taken
//     ... scan ...
//     if (MappingFaultGuard::lostFile(slot)) throw ResourceError::changedWhileReading();
//     MappingFaultGuard::unwatch(slot);                           // before munmap
#pragma once

#include <cstddef>

namespace MappingFaultGuard {

// Registers [begin, begin + length), page-aligned, and installs the handler on first use.
// Returns the range's slot, or -1 when all slots are in use (the caller then does not map).
int watch(void* begin, std::size_t length);
// True once a read in the slot's range faulted because the file had become shorter.
bool lostFile(int slot);
// Forgets the range; call it before the range is unmapped.
void unwatch(int slot);
// True once any watched range of this process lost its file, or a mapped file was found written
// to (noteFileChanged), even one unwatched since: a one-shot program checks it before it reports
// success.
bool anyFileLost();
// Records that a mapped file was written to while mapped (ByteBuffer::fileChanged).
void noteFileChanged();

}  // namespace MappingFaultGuard
