// Console, run-log and allocation helpers of qor (see qor_io.h).
#include "qor/qor_io.h"
#include "platform/file.h"
#include "vexa/core/line_print.h"

#include <sys/mman.h>

std::string QorNarrow(const TCHAR *text)
{
    return text ? PlatformToUtf8(text) : std::string();
}

void QorWiden(TCHAR *dst, size_t cap, const char *src)
{
    // With no capacity nothing is written, not even the terminator.
    if (!cap) return;
    std::wstring w = PlatformFromUtf8(src ? src : "");
    // Keeps at most cap-1 wide characters so the terminator fits. For example, cap 4 and "abcdef"
    // store "abc".
    size_t n = w.size() < cap - 1 ? w.size() : cap - 1;
    wmemcpy(dst, w.data(), n);
    dst[n] = 0;
}

void QorConsole(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

BOOL QorLogOpen(void)
{
    return Qor.Log_Stat && Qor.Log_fp != nullptr;
}

void QorLog(const char *fmt, ...)
{
    if (!QorLogOpen()) return;
    va_list ap;
    va_start(ap, fmt);
    VFilePrintf(Qor.Log_fp, fmt, ap);
    va_end(ap);
    std::fflush(Qor.Log_fp);
}

void QorBoth(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list aq;
    // vprintf consumes ap, so the log gets its own copy of the arguments.
    va_copy(aq, ap);
    std::vprintf(fmt, ap);
    std::fflush(stdout);
    if (QorLogOpen()) {
        VFilePrintf(Qor.Log_fp, fmt, aq);
        std::fflush(Qor.Log_fp);
    }
    va_end(aq);
    va_end(ap);
}

void QorTrace(const char *name, BOOL enter)
{
    // Only the value 1 switches tracing on.
    if (Qor.Debug_Stat != 1) return;
    QorLog("%s %s()\n", enter ? "ENTER" : "EXIT", name);
}

void QorLogRule(char ch)
{
    // Eighty rule characters, a line end and the terminator make 82.
    char rule[82];
    std::memset(rule, ch, 80);
    rule[80] = '\n';
    rule[81] = 0;
    QorLog("%s", rule);
}

void *QorRawAlloc(size_t bytes, BOOL zero)
{
    // Blocks of 4 MiB and more are aligned to 2 MiB.
    const size_t large = (size_t)4 << 20, page = (size_t)2 << 20;
    // cleared blocks come from calloc, whose fresh pages cost nothing until used
    if (zero) return std::calloc(bytes, 1);
    if (bytes < large) return std::malloc(bytes);
    void *p = nullptr;
    // Rounds up to whole 2 MiB units. For example, 5 MiB becomes 6 MiB. The block is still
    // released with free.
    size_t rounded = (bytes + page - 1) / page * page;
    if (posix_memalign(&p, page, rounded) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    // The hint's result is ignored; without large pages the block is used as it is.
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}
