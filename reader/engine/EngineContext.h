// mupdf's contexts for the engine: one base context with the memory cap and the locks,
// and one clone of it per calling thread (mupdf's rule: a context is never used by two
// threads at once).
#pragma once

#include <cstdint>

extern "C" {
#include <mupdf/fitz.h>
}

namespace quillora::pdf::engine {

// The engine's memory limit: 512 MB in a 32-bit process, 1 GB in a 64-bit one. An
// allocation beyond it fails, and mupdf reports it as out of memory.
uint64_t memoryCap();
uint64_t memoryInUse();

// This thread's context, made on first use and dropped when the thread ends; null only
// when even the base context could not be made.
fz_context* threadContext();

// Drops this thread's context now; the next use makes a new one.
void releaseThreadContext();

}  // namespace quillora::pdf::engine
