// Console, run-log and allocation helpers of qor (see qor_io.h).
#include "qor/qor_io.h"

#include <sys/mman.h>

std::string QorNarrow(const TCHAR *text)
{
    std::string out;
    if (!text) return out;
    for (; *text; ++text) {
        uint32_t c = (uint32_t)*text;
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void QorWiden(TCHAR *dst, size_t cap, const char *src)
{
    size_t i = 0;
    const unsigned char *s = (const unsigned char *)src;
    while (*s && i + 1 < cap) {
        uint32_t c = *s++;
        int extra = 0;
        if (c >= 0xF0) { c &= 0x07; extra = 3; }
        else if (c >= 0xE0) { c &= 0x0F; extra = 2; }
        else if (c >= 0xC0) { c &= 0x1F; extra = 1; }
        while (extra-- > 0 && (*s & 0xC0) == 0x80) c = (c << 6) | (*s++ & 0x3F);
        dst[i++] = (TCHAR)c;
    }
    if (cap) dst[i] = 0;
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
    std::vfprintf(Qor.Log_fp, fmt, ap);
    va_end(ap);
    std::fflush(Qor.Log_fp);
}

void QorBoth(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list aq;
    va_copy(aq, ap);
    std::vprintf(fmt, ap);
    std::fflush(stdout);
    if (QorLogOpen()) {
        std::vfprintf(Qor.Log_fp, fmt, aq);
        std::fflush(Qor.Log_fp);
    }
    va_end(aq);
    va_end(ap);
}

void QorTrace(const char *name, BOOL enter)
{
    if (Qor.Debug_Stat != 1) return;
    QorLog("%s %s()\n", enter ? "ENTER" : "EXIT", name);
}

void QorLogRule(char ch)
{
    char rule[82];
    std::memset(rule, ch, 80);
    rule[80] = '\n';
    rule[81] = 0;
    QorLog("%s", rule);
}

void *QorRawAlloc(size_t bytes, BOOL zero)
{
    const size_t large = (size_t)4 << 20, page = (size_t)2 << 20;
    // cleared blocks come from calloc, whose fresh pages cost nothing until used
    if (zero) return std::calloc(bytes, 1);
    if (bytes < large) return std::malloc(bytes);
    void *p = nullptr;
    size_t rounded = (bytes + page - 1) / page * page;
    if (posix_memalign(&p, page, rounded) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}
