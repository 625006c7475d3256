// Console, run-log and allocation helpers of the rotor program qor. qor keeps
// its state in the global rotor record Qor; these helpers write the console
// lines (flushed at once), the run-log lines (only while the log is open) and
// the trace lines of the debug switch, and size the record's work arrays.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/types.h"
#include "vexa/records/qor.h"

// State indices of every per-state array.
#define ST_GND 0
#define ST_EXC 1

// UTF-8 form of a wide text of the record (names, units, file names).
std::string QorNarrow(const TCHAR *text);
// Stores an 8-bit text into a wide member of the record (capacity in characters).
void QorWiden(TCHAR *dst, size_t cap, const char *src);

// printf to the console, flushed.
void QorConsole(const char *fmt, ...);
// printf to the run log while it is open (Qor.Log_Stat and Qor.Log_fp); flushed.
void QorLog(const char *fmt, ...);
// The same text to the console and to the log.
void QorBoth(const char *fmt, ...);
// "ENTER name()" / "EXIT name()" trace lines while Qor.Debug_Stat is set.
void QorTrace(const char *name, BOOL enter);
// TRUE while the run log can take lines.
BOOL QorLogOpen(void);
// The equals rule (eighty '=' and a line end) and the dash rule.
void QorLogRule(char ch);

// Sizing of work arrays. Each returns TRUE, or FALSE with the pointer null when
// memory runs out; the caller prints its own allocation message.
// Raw block of `bytes`, cleared when `zero`; uncleared blocks of several
// megabytes (the eigenvector stores) are placed on large pages where the
// system offers them, which spares most of the page faults of their first use.
void *QorRawAlloc(size_t bytes, BOOL zero);

template <class T> BOOL QorAlloc(T **p, size_t n)
{
    std::free(*p);
    *p = (T *)QorRawAlloc((n ? n : 1) * sizeof(T), FALSE);
    return *p != nullptr;
}
template <class T> BOOL QorCalloc(T **p, size_t n)
{
    std::free(*p);
    *p = (T *)QorRawAlloc((n ? n : 1) * sizeof(T), TRUE);
    return *p != nullptr;
}
template <class T> BOOL QorReAlloc(T **p, size_t n)
{
    T *q = (T *)std::realloc(*p, (n ? n : 1) * sizeof(T));
    if (!q) {
        std::free(*p);
        *p = nullptr;
        return FALSE;
    }
    *p = q;
    return TRUE;
}
template <class T> void QorFree(T **p)
{
    std::free(*p);
    *p = nullptr;
}
