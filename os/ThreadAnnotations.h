// Lock rules the compiler checks: clang's thread-safety analysis reads these attributes
// (built with -Wthread-safety, see quillora_thread_safety_checks); other compilers see
// nothing. A capability is a lock type; a field GUARDED_BY a lock is read or written
// only while that lock is held; a function that REQUIRES a lock is called with it held.
#pragma once

#if defined(__clang__)
#define QUILLORA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QUILLORA_THREAD_ANNOTATION(x)
#endif

// On a class: its objects are locks. name shows in the compiler's messages ("mutex").
#define CAPABILITY(name) QUILLORA_THREAD_ANNOTATION(capability(name))
// On a class: its objects hold a lock for their lifetime (a guard).
#define SCOPED_CAPABILITY QUILLORA_THREAD_ANNOTATION(scoped_lockable)

// On a field: read and written only with the lock held.
#define GUARDED_BY(lock) QUILLORA_THREAD_ANNOTATION(guarded_by(lock))
// On a pointer field: what it points to is read and written only with the lock held.
#define PT_GUARDED_BY(lock) QUILLORA_THREAD_ANNOTATION(pt_guarded_by(lock))
// On a lock field: taken before (or after) the locks named when both are held.
#define ACQUIRED_BEFORE(...) QUILLORA_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) QUILLORA_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))

// On a function: called with the locks held, and still held on return.
#define REQUIRES(...) QUILLORA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// On a function: called without the locks (it takes them itself).
#define EXCLUDES(...) QUILLORA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// On a function: takes the locks (this object when none is named) and returns holding them.
#define ACQUIRE(...) QUILLORA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// On a function: gives back locks held on entry.
#define RELEASE(...) QUILLORA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// On a function: takes the locks when it returns result (true, say).
#define TRY_ACQUIRE(...) QUILLORA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// On a function: the analysis takes the locks as held after the call (checked at run time,
// or known by a rule the compiler cannot see).
#define ASSERT_CAPABILITY(lock) QUILLORA_THREAD_ANNOTATION(assert_capability(lock))
// On a function: it returns (a reference to) this lock.
#define RETURN_CAPABILITY(lock) QUILLORA_THREAD_ANNOTATION(lock_returned(lock))

// On a function: not checked. Each use says why.
#define NO_THREAD_SAFETY_ANALYSIS QUILLORA_THREAD_ANNOTATION(no_thread_safety_analysis)
