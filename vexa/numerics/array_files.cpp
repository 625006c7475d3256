// Reading and writing headerless array files of 32-bit integers, floats and
// doubles, with conversion between the caller's arrays and the file's type.
#include "vexa/numerics/array_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/input_files.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/win.h"

static void ArrayFileMsg(const TCHAR *caption, UINT modal, const TCHAR *fmt, ...) {
  TCHAR text[1200];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(text, 1200, fmt, ap);
  va_end(ap);
  MessageBox(Win.Parent_Hwnd, text, caption, MessageBoxTypeForCaption(caption) | modal);
}

static size_t ElementSize(short cnv_cmd) { return cnv_cmd == ARRAY_FILE_DOUBLE ? 8 : 4; }

// Truncation toward zero into 32 bits; values beyond the range are held at
// its ends and NaN becomes 0.
static LONG ToLong(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (LONG)v;
}

// Element i of a little-endian byte buffer of the given type, as a double;
// integers and floats convert exactly.
static double ElementAt(const unsigned char *buf, short cnv_cmd, size_t i) {
  if (cnv_cmd == ARRAY_FILE_DOUBLE) {
    uint64_t u = 0;
    for (int b = 7; b >= 0; b--) u = (u << 8) | buf[i * 8 + b];
    double d;
    memcpy(&d, &u, 8);
    return d;
  }
  uint32_t u = 0;
  for (int b = 3; b >= 0; b--) u = (u << 8) | buf[i * 4 + b];
  if (cnv_cmd == ARRAY_FILE_LONG) {
    int32_t l;
    memcpy(&l, &u, 4);
    return l;
  }
  float f;
  memcpy(&f, &u, 4);
  return f;
}

static const TCHAR *WorkName(short cnv_cmd) {
  return cnv_cmd == ARRAY_FILE_LONG ? L"tmp_lpt" : cnv_cmd == ARRAY_FILE_FLOAT ? L"tmp_fpt" : L"tmp_dpt";
}

// Opens flnm and settles the range [lolim_lval, hi) of elements to read, with
// the messages of a file that cannot be opened (msg_stat), is empty or whose
// range starts beyond its end (null) or reaches beyond it (reset, going on).
static FILE *OpenRange(const TCHAR *flnm, short cnv_cmd, ULONG lolim_lval, ULONG hilim_lval, BOOL msg_stat,
                       ULONG *count, PLATFORMINPUT *info) {
  FILE *fp = PlatformFOpenInput(flnm, info);
  if (fp == nullptr) {
    if (msg_stat)
      ArrayFileMsg(L"Warning", MB_SYSTEMMODAL, L"ManBinFileRead()\n\nFAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nABORTING",
                   flnm);
    return nullptr;
  }
  struct stat st;
  if (fstat(fileno(fp), &st) != 0 || st.st_size == 0) {
    fclose(fp);
    ArrayFileMsg(L"Warning", MB_SYSTEMMODAL, L"ManBinFileRead()\n\nBINARY INPUT FILE [%ls] HAS ZERO LENGTH\n\nABORTING",
                 flnm);
    return nullptr;
  }
  size_t esz = ElementSize(cnv_cmd);
  unsigned long long n = (unsigned long long)st.st_size / esz;
  unsigned long long hi = hilim_lval;
  if (hilim_lval == 0) {
    hi = n;
  } else if (hi > n) {
    ArrayFileMsg(L"Warning", MB_SYSTEMMODAL,
                 L"ManBinFileRead()\n\nRANGE [%lu]-[%lu] EXCEEDS\nBINARY FILE=[%ls] SIZE=[%lu]\n\nRESET TO [%lu] & CONTINUING",
                 (unsigned long)lolim_lval, (unsigned long)hilim_lval, flnm, (unsigned long)n, (unsigned long)n);
    hi = n;
  }
  // The values read end at the end of the range or of the file, never with
  // made-up zeros; a range that starts at or beyond its end reads nothing.
  if ((unsigned long long)lolim_lval >= hi) {
    fclose(fp);
    ArrayFileMsg(L"Warning", MB_SYSTEMMODAL,
                 L"ManBinFileRead()\n\nRANGE [%lu]-[%lu] EXCEEDS\nBINARY FILE=[%ls] SIZE=[%lu]\n\nABORTING",
                 (unsigned long)lolim_lval, (unsigned long)hilim_lval, flnm, (unsigned long)n);
    return nullptr;
  }
  *count = (ULONG)(hi - lolim_lval);
  if (ManBinFileReadHook) ManBinFileReadHook(flnm);
  return fp;
}

void (*ManBinFileReadHook)(const TCHAR *flnm) = nullptr;

// Closes the file and says whether what was read of it may be used: TRUE
// when all `count` values of the range settled at the open were read and the
// file still has the size and time it had at the open. Fewer values mean it
// was cut (or a read failed), another size or time that it was written to
// while it was read: the values are not used, and a message says so.
static BOOL ReadStands(FILE *fp, const PLATFORMINPUT *info, const TCHAR *flnm, size_t got, ULONG count) {
  const BOOL same = PlatformInputUnchanged(fileno(fp), info);
  fclose(fp);
  if (got < count) {
    ArrayFileMsg(L"Warning", MB_SYSTEMMODAL,
                 L"ManBinFileRead()\n\nBINARY FILE [%ls] ENDED AFTER [%lu] OF ITS [%lu] VALUES WHILE IT WAS READ\n\nABORTING",
                 flnm, (unsigned long)got, (unsigned long)count);
    return FALSE;
  }
  if (!same) {
    ArrayFileMsg(L"Warning", MB_SYSTEMMODAL, L"ManBinFileRead()\n\nBINARY FILE [%ls] CHANGED WHILE IT WAS READ\n\nABORTING",
                 flnm);
    return FALSE;
  }
  return TRUE;
}

BOOL ManBinFileRead(const TCHAR *flnm, LONG **io_lptpt, float **io_fptpt, double **io_dptpt, short cnv_cmd,
                    ULONG lolim_lval, ULONG hilim_lval, ULONG *sz_ulpt, BOOL msg_stat) {
  if (cnv_cmd < ARRAY_FILE_LONG || cnv_cmd > ARRAY_FILE_DOUBLE) cnv_cmd = ARRAY_FILE_FLOAT;
  ULONG count = 0;
  PLATFORMINPUT info;
  FILE *fp = OpenRange(flnm, cnv_cmd, lolim_lval, hilim_lval, msg_stat, &count, &info);
  if (fp == nullptr) return FALSE;
  size_t esz = ElementSize(cnv_cmd);

  char *work = nullptr;
  if (count > 0x7fffffffu / esz || CAlloc1Dim(&work, (LONG)(count * esz)) != 1) {
    fclose(fp);
    ArrayFileMsg(L"Error", MB_APPLMODAL, L"ManBinFileRead()/%ls - CORE ALLOCATION ERROR", WorkName(cnv_cmd));
    return FALSE;
  }
  size_t got = 0;
  if (fseeko(fp, (off_t)lolim_lval * (off_t)esz, SEEK_SET) == 0) got = fread(work, esz, (size_t)count, fp);
  if (!ReadStands(fp, &info, flnm, got, count)) {
    CFree1Dim(&work);
    return FALSE;
  }
  const unsigned char *buf = (const unsigned char *)work;

  BOOL ok = TRUE;
  // Size check of one output array: a caller that expected more values than
  // the file gives is told so; the count always becomes the number read.
  auto size_check = [&](bool had_array, const TCHAR *caption) {
    if (had_array && sz_ulpt != nullptr && *sz_ulpt > count)
      ArrayFileMsg(caption, MB_APPLMODAL, L"ManBinFileRead()\n\nREQUEST SIZE=[%lu] > FILE SIZE=[%lu]\n\nSET TO FILE SZ",
                   (unsigned long)*sz_ulpt, (unsigned long)count);
    if (sz_ulpt != nullptr) *sz_ulpt = count;
  };
  if (io_lptpt != nullptr) {
    size_check(*io_lptpt != nullptr, L"Warning");
    if (LReAlloc1Dim(io_lptpt, (LONG)count) != 1) {
      ArrayFileMsg(L"Error", MB_SYSTEMMODAL, L"ManBinFileRead()/io_lptpt - CORE ALLOCATION ERROR");
      ok = FALSE;
    } else {
      for (ULONG i = 0; i < count; i++) (*io_lptpt)[i] = ToLong(ElementAt(buf, cnv_cmd, i));
    }
  }
  if (ok && io_fptpt != nullptr) {
    size_check(*io_fptpt != nullptr, L"Error");
    if (FReAlloc1Dim(io_fptpt, (LONG)count) != 1) {
      ArrayFileMsg(L"Error", MB_SYSTEMMODAL, L"ManBinFileRead()/io_fptpt - CORE ALLOCATION ERROR");
      ok = FALSE;
    } else {
      for (ULONG i = 0; i < count; i++) (*io_fptpt)[i] = (float)ElementAt(buf, cnv_cmd, i);
    }
  }
  if (ok && io_dptpt != nullptr) {
    size_check(*io_dptpt != nullptr, L"Error");
    if (DReAlloc1Dim(io_dptpt, (LONG)count) != 1) {
      ArrayFileMsg(L"Error", MB_SYSTEMMODAL, L"ManBinFileRead()/io_dptpt - CORE ALLOCATION ERROR");
      ok = FALSE;
    } else {
      for (ULONG i = 0; i < count; i++) (*io_dptpt)[i] = ElementAt(buf, cnv_cmd, i);
    }
  }
  CFree1Dim(&work);
  return ok;
}

BOOL ManBinFileReadKept(const TCHAR *flnm, WorkArray<float> *buf, float **data, ULONG lolim_lval, ULONG hilim_lval,
                        ULONG *sz_ulpt, BOOL msg_stat) {
  ULONG count = 0;
  PLATFORMINPUT info;
  FILE *fp = OpenRange(flnm, ARRAY_FILE_FLOAT, lolim_lval, hilim_lval, msg_stat, &count, &info);
  if (fp == nullptr) return FALSE;
  float *v = count > 0x7fffffffu / 4 ? nullptr : buf->Size(count);
  if (v == nullptr) {
    fclose(fp);
    ArrayFileMsg(L"Error", MB_APPLMODAL, L"ManBinFileRead()/%ls - CORE ALLOCATION ERROR", WorkName(ARRAY_FILE_FLOAT));
    return FALSE;
  }
  // The file's little-endian floats are the host's: read in place.
  size_t got = 0;
  if (fseeko(fp, (off_t)lolim_lval * 4, SEEK_SET) == 0) got = fread(v, 4, (size_t)count, fp);
  if (!ReadStands(fp, &info, flnm, got, count)) return FALSE;
  if (sz_ulpt != nullptr && *sz_ulpt > count)
    ArrayFileMsg(L"Error", MB_APPLMODAL, L"ManBinFileRead()\n\nREQUEST SIZE=[%lu] > FILE SIZE=[%lu]\n\nSET TO FILE SZ",
                 (unsigned long)*sz_ulpt, (unsigned long)count);
  if (sz_ulpt != nullptr) *sz_ulpt = count;
  *data = v;
  return TRUE;
}

// Stores value v as element i of a little-endian byte buffer of the given type.
static void PutElement(unsigned char *buf, short cnv_cmd, size_t i, double v_d, LONG v_l, bool is_long) {
  if (cnv_cmd == ARRAY_FILE_DOUBLE) {
    double d = is_long ? (double)v_l : v_d;
    uint64_t u;
    memcpy(&u, &d, 8);
    for (int b = 0; b < 8; b++) buf[i * 8 + b] = (unsigned char)(u >> (8 * b));
    return;
  }
  uint32_t u;
  if (cnv_cmd == ARRAY_FILE_LONG) {
    int32_t l = is_long ? v_l : ToLong(v_d);
    memcpy(&u, &l, 4);
  } else {
    float f = is_long ? (float)v_l : (float)v_d;
    memcpy(&u, &f, 4);
  }
  for (int b = 0; b < 4; b++) buf[i * 4 + b] = (unsigned char)(u >> (8 * b));
}

static bool WriteAll(int fd, const char *data, size_t len) {
  while (len > 0) {
    ssize_t w = write(fd, data, len);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    len -= (size_t)w;
  }
  return true;
}

// Writes data under a unique temporary name in the folder of path and renames
// it over path; on any failure the temporary file is removed and path is left
// as it was. An existing target's permission bits are kept.
static bool ReplaceFile(const std::string &path, const char *data, size_t len) {
  std::wstring target = PlatformFromUtf8(path);
  std::wstring base = target.substr(target.find_last_of(L"\\/") + 1);
  PLATFORMREPLACE out;
  if (!PlatformReplaceOpen(&out, target.c_str(), (L"." + base + L".").c_str(), L"wb")) return false;
  if (len > 0 && fwrite(data, 1, len, out.fp) != len) {
    PlatformReplaceAbandon(&out);
    return false;
  }
  return PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS) == TRUE;
}

// Appends data to path in place: the file keeps its older contents and
// grows; what was appended is on the disk, with the file's name, before the
// write reports success.
static bool AppendFile(const std::string &path, const char *data, size_t len) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, len) && PlatformSyncWritten(fd);
  if (close(fd) != 0) ok = false;
  return ok && PlatformSyncFolderOf(PlatformFromUtf8(path).c_str());
}

BOOL ManBinFileWrite(const TCHAR *flnm, const LONG *io_lpt, const float *io_fpt, const double *io_dpt,
                     short cnv_cmd, LONG lo, LONG hi, BOOL append_stat, BOOL msg_stat) {
  return ManBinFileWriteWith(flnm, io_lpt, io_fpt, io_dpt, cnv_cmd, lo, hi, append_stat, msg_stat, nullptr);
}

BOOL ManBinFileWriteWith(const TCHAR *flnm, const LONG *io_lpt, const float *io_fpt, const double *io_dpt,
                         short cnv_cmd, LONG lo, LONG hi, BOOL append_stat, BOOL msg_stat, WorkBlock *kept) {
  if (io_lpt == nullptr && io_fpt == nullptr && io_dpt == nullptr) {
    ArrayFileMsg(L"Warning", MB_SYSTEMMODAL, L"ManBinFileWrite()\n\nALL POINTERS ARE NULL\n\nABORTING");
    return FALSE;
  }
  if (cnv_cmd < ARRAY_FILE_LONG || cnv_cmd > ARRAY_FILE_DOUBLE) cnv_cmd = ARRAY_FILE_FLOAT;
  if (lo < 0 || hi <= lo) {
    ArrayFileMsg(L"Warning", MB_SYSTEMMODAL, L"ManBinFileWrite()\n\nOUTPUT BINARY FILE=[%ls] HAS ZERO LENGTH\n\nABORTING",
                 flnm);
    return FALSE;
  }
  std::string path = WideToUtf8(flnm);
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (msg_stat && exists) {
    TCHAR text[1200];
    TStrPrintf(text, 1200, L"OUTPUT FILE [%ls] EXISTS\n\nOVERWRITE [YES] | ABORT [NO]?", flnm);
    if (MessageBox(Win.Parent_Hwnd, text, L"Question", MessageBoxTypeForCaption(L"Question") | MB_SYSTEMMODAL) != IDYES)
      return TRUE;
  }

  // The bytes of the file are made in full before it is opened.
  size_t esz = ElementSize(cnv_cmd);
  ULONG count = (ULONG)(hi - lo);
  char *work = nullptr;
  const bool fits = count <= 0x7fffffffu / esz;
  if (fits && kept) work = (char *)kept->Reserve((size_t)count * esz);
  if (!fits || (kept ? work == nullptr : CAlloc1Dim(&work, (LONG)(count * esz)) != 1)) {
    ArrayFileMsg(L"Warning", MB_SYSTEMMODAL, L"ManBinFileWrite()/%ls - CORE ALLOCATION ERROR", WorkName(cnv_cmd));
    return FALSE;
  }
  unsigned char *buf = (unsigned char *)work;
  for (ULONG i = 0; i < count; i++) {
    LONG k = lo + (LONG)i;
    if (io_lpt != nullptr)
      PutElement(buf, cnv_cmd, i, 0.0, io_lpt[k], true);
    else if (io_fpt != nullptr)
      PutElement(buf, cnv_cmd, i, io_fpt[k], 0, false);
    else
      PutElement(buf, cnv_cmd, i, io_dpt[k], 0, false);
  }

  errno = 0;
  bool ok = (append_stat && exists) ? AppendFile(path, work, (size_t)count * esz)
                                    : ReplaceFile(path, work, (size_t)count * esz);
  const int why = errno;
  if (!kept) CFree1Dim(&work);
  if (!ok) {
    ArrayFileMsg(L"Warning", MB_SYSTEMMODAL,
                 L"ManBinFileWrite()\n\nFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\n%s\n\nABORTING", flnm,
                 FileReason(why));
    return FALSE;
  }
  return TRUE;
}

void SwapBytes(void *object, size_t size) {
  unsigned char *p = (unsigned char *)object;
  for (size_t i = 0, j = size; i + 1 < j; i++, j--) {
    unsigned char t = p[i];
    p[i] = p[j - 1];
    p[j - 1] = t;
  }
}
