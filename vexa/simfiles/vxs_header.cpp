// The simulation-file header in bytes: one table of the members in file order
// drives the encoder and decoder of both layouts, the packed-header reader of
// an open file and the text dump. Nothing is written or read as a memory image.
#include "vexa/simfiles/vxs_header.h"

#include <unistd.h>

#include <cstring>

#include "platform/file.h"
#include "vexa/core/line_print.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/simfiles/sim_text.h"

// Each entry takes the member's name as text and its offset in the in-memory record from offsetof,
// so the table follows QORSIMDEF without a second list of positions.
#define F(member, type, count, group) {#member, type, count, offsetof(QORSIMDEF, member), group}

// The order is file order, and group numbers never decrease, so each group is one contiguous run
// of entries; SimFIWinCnvVXS depends on that when it reads group by group. RC_CStr holds 50 names
// of 10 bytes, and the 100-element arrays hold two states of 50.
static constexpr VxsField kFields[] = {
    F(Version_CStr, VXS_CHAR, 16, 1),
    F(Comment_CStr, VXS_CHAR, 500, 1),
    F(Input_CFlnm, VXS_CHAR, 200, 1),
    F(Base_CFlnm, VXS_CHAR, 200, 1),
    F(QorAsn_CFlnm, VXS_CHAR, 200, 1),
    F(NextInput_CFlnm, VXS_CHAR, 200, 1),
    F(Dev_Stat, VXS_I32, 100, 2),
    F(RC_Prm, VXS_F64, 100, 3),
    F(Lsf_Stat, VXS_I32, 100, 4),
    F(AR_Phi_DC, VXS_F64, 2, 5),
    F(AR_The_DC, VXS_F64, 2, 6),
    F(AR_Chi_DC, VXS_F64, 2, 7),
    F(OneState_Stat, VXS_I32, 1, 8),
    F(AReduction_Stat, VXS_I32, 1, 8),
    F(J_Max, VXS_I32, 1, 8),
    F(DK_Order, VXS_I32, 1, 8),
    F(Itn_Cut, VXS_F64, 1, 8),
    F(NSpin_Wt, VXS_I32, 4, 9),
    F(TDM_Method, VXS_I16, 1, 10),
    F(TDM_Frame, VXS_I16, 1, 10),
    F(TDM_Ang, VXS_F64, 3, 10),
    F(RTemp, VXS_F64, 2, 10),
    F(RTemp_Wt, VXS_F64, 1, 10),
    F(T2Erg_Factor, VXS_F64, 1, 10),
    F(Lsf_ECycs, VXS_I16, 1, 10),
    F(Lsf_ACycs, VXS_I16, 1, 10),
    F(Lsf_RejLvl, VXS_F64, 1, 11),
    F(Prt_EigErg, VXS_I32, 2, 11),
    F(Prt_EigVec, VXS_I32, 2, 11),
    F(Parity_Stat, VXS_I32, 1, 11),
    F(Ka_Parity, VXS_I16, 1, 11),
    F(Kc_Parity, VXS_I16, 1, 11),
    F(MC_Stat, VXS_I32, 1, 11),
    F(MC_ItnFactor, VXS_F64, 1, 11),
    F(MC_ErgFactor, VXS_F64, 1, 11),
    F(MC_Fsr, VXS_F64, 1, 11),
    F(Debug_Stat, VXS_I32, 1, 11),
    F(Debug0_Stat, VXS_I32, 1, 11),
    F(Debug1_Stat, VXS_I32, 1, 11),
    F(Debug2_Stat, VXS_I32, 1, 11),
    F(Debug3_Stat, VXS_I32, 1, 11),
    F(Debug4_Stat, VXS_I32, 1, 11),
    F(RunExit_Code, VXS_I16, 1, 11),
    F(Qor_NoPrm, VXS_I32, 1, 11),
    F(RC_CStr, VXS_CHAR, 500, 12),
    F(RC_Prm_A, VXS_F64, 100, 13),
    F(RC_StdDev, VXS_F64, 100, 14),
    F(OmC_StdDev, VXS_F32, 1, 15),
    F(Trs_NoLvls, VXS_I32, 1, 15),
    F(Asn_NoLvls, VXS_I32, 1, 15),
    F(AsnAcp_NoLvls, VXS_I32, 1, 15),
    F(AsnRej_NoLvls, VXS_I32, 1, 15),
    F(Asn_Split, VXS_I32, 1, 15),
    F(Dvs_Stat, VXS_I32, 1, 15),
    F(RTemp_Global_Stat, VXS_I32, 1, 15),
    F(FM_Stat, VXS_I32, 1, 15),
    F(Dvs_No, VXS_I32, 1, 15),
    F(Lsf_No, VXS_I32, 1, 15),
    F(RC_CovSz, VXS_I32, 1, 15),
    F(Erg_Sz, VXS_I32, 1, 15),
    F(LS_IdvWidth_Stat, VXS_I32, 1, 15),
    F(LS_NLLsf_Stat, VXS_I32, 1, 15),
    F(TDM_Global_Stat, VXS_I32, 1, 15),
    F(Amp_Stat, VXS_I32, 1, 15),
    F(Imag_Stat, VXS_I32, 1, 15),
    F(DM_Global_Stat, VXS_I32, 1, 15),
    F(HT_Global_Stat, VXS_I32, 1, 15),
    F(Quad_Global_Stat, VXS_I32, 1, 15),
    F(LS_Nrm_Stat, VXS_I32, 1, 15),
    F(Tmp7_Stat, VXS_I32, 1, 15),
    F(Slope, VXS_F64, 1, 15),
    F(Intercept, VXS_F64, 1, 15),
    F(SimType_CStr, VXS_CHAR, 50, 15),
    F(Lsf_Nrm_Stat, VXS_I32, 1, 15),
    F(Fit_State, VXS_I16, 1, 15),
    F(DM_Stat, VXS_I32, 6, 16),
    F(DM_Field_Stat, VXS_I32, 1, 17),
    F(DM_MultiFit_Stat, VXS_I32, 1, 17),
    F(DM_J_Span, VXS_I32, 1, 17),
    F(DM_M_Max, VXS_I32, 1, 17),
    F(DM_Dir, VXS_I32, 1, 17),
    F(DM_db, VXS_F64, 6, 18),
    F(DM_Field, VXS_F64, 1, 19),
    F(QuadAsn_CFlnm, VXS_CHAR, 200, 19),
    F(eQq_1st, VXS_F64, 6, 20),
    F(NSpin_1st, VXS_F64, 1, 21),
    F(Layout_No, VXS_I32, 1, 21),
    F(tmp, VXS_CHAR, 7528, 21),
};
#undef F

static constexpr int kFieldCount = (int)(sizeof kFields / sizeof kFields[0]);

const VxsField *VxsFields(void) { return kFields; }
int VxsFieldCount(void) { return kFieldCount; }

// Any value outside the enum is treated as one byte.
size_t VxsFieldTypeSize(VxsFieldType type) {
  switch (type) {
    case VXS_CHAR: return 1;
    case VXS_I16: return 2;
    case VXS_I32: return 4;
    case VXS_F32: return 4;
    case VXS_F64: return 8;
  }
  return 1;
}

// Offsets of every field in both layouts, computed once from the table: the
// current layout aligns each member to its element size, the packed one not.
struct VxsOffsets {
  size_t cur[sizeof kFields / sizeof kFields[0]];
  size_t packed[sizeof kFields / sizeof kFields[0]];
  // Each element size is worked out inline here because VxsFieldTypeSize is not constexpr. The
  // current offset c is rounded up to a multiple of the element size, while p is never rounded.
  // Example: Dev_Stat ends at 1716; RC_Prm (8-byte elements) then starts at 1720 in the current
  // layout and at 1716 in the packed one.
  constexpr VxsOffsets() : cur(), packed() {
    size_t c = 0, p = 0;
    for (int i = 0; i < (int)(sizeof kFields / sizeof kFields[0]); i++) {
      size_t es = kFields[i].type == VXS_CHAR ? 1 : kFields[i].type == VXS_I16 ? 2 : kFields[i].type == VXS_F64 ? 8 : 4;
      c = (c + es - 1) / es * es;
      cur[i] = c;
      packed[i] = p;
      c += es * kFields[i].count;
      p += es * kFields[i].count;
    }
  }
};
// Built at compile time, so no offset is ever computed while a file is being read.
static constexpr VxsOffsets kOffsets;

// An index outside the table gives offset 0 rather than failing.
size_t VxsFieldOffset(int i, BOOL packed) {
  if (i < 0 || i >= kFieldCount) return 0;
  return packed ? kOffsets.packed[i] : kOffsets.cur[i];
}

int VxsFieldIndex(const char *name) {
  for (int i = 0; i < kFieldCount; i++)
    if (std::strcmp(kFields[i].name, name) == 0) return i;
  return -1;
}

// The text must be exactly "VXS v1." plus one digit and its NUL. "VXS v1.10" fails because byte 8
// is not NUL, and "VXS v6.0" fails on the prefix.
BOOL VxsVersionPacked(const char *version) {
  return std::strncmp(version, "VXS v1.", 7) == 0 && version[7] >= '0' && version[7] <= '9' && version[8] == 0;
}

// Little-endian element copy between the record and the file bytes.
static void PutElem(unsigned char *dst, const unsigned char *src, size_t es) {
  // The value is loaded in host order through memcpy, which avoids alignment issues, and written
  // low byte first, so the file is little-endian on any host.
  uint64_t v = 0;
  switch (es) {
    case 1: dst[0] = src[0]; return;
    case 2: { uint16_t x; std::memcpy(&x, src, 2); v = x; break; }
    case 4: { uint32_t x; std::memcpy(&x, src, 4); v = x; break; }
    case 8: std::memcpy(&v, src, 8); break;
  }
  for (size_t b = 0; b < es; b++) dst[b] = (unsigned char)(v >> (8 * b));
}

// The inverse of PutElem: file bytes are put together low byte first and stored in host order.
static void GetElem(unsigned char *dst, const unsigned char *src, size_t es) {
  uint64_t v = 0;
  for (size_t b = 0; b < es; b++) v |= (uint64_t)src[b] << (8 * b);
  switch (es) {
    case 1: dst[0] = src[0]; return;
    case 2: { uint16_t x = (uint16_t)v; std::memcpy(dst, &x, 2); return; }
    case 4: { uint32_t x = (uint32_t)v; std::memcpy(dst, &x, 4); return; }
    case 8: std::memcpy(dst, &v, 8); return;
  }
}

// The record is walked from mem_offset and dst from the field's layout offset, element by element,
// so padding in the record never reaches the file.
static void EncodeField(const QORSIMDEF *hdr, int i, unsigned char *dst) {
  const VxsField &f = kFields[i];
  size_t es = VxsFieldTypeSize(f.type);
  const unsigned char *src = (const unsigned char *)hdr + f.mem_offset;
  for (int k = 0; k < f.count; k++) PutElem(dst + k * es, src + k * es, es);
}

static void DecodeField(QORSIMDEF *hdr, int i, const unsigned char *src) {
  const VxsField &f = kFields[i];
  size_t es = VxsFieldTypeSize(f.type);
  unsigned char *dst = (unsigned char *)hdr + f.mem_offset;
  for (int k = 0; k < f.count; k++) GetElem(dst + k * es, src + k * es, es);
}

// Every text of the record ends inside its width: the last byte of each text
// field (each name of RC_CStr) is forced to NUL.
static void TerminateTexts(QORSIMDEF *hdr, int i) {
  const VxsField &f = kFields[i];
  // The reserve "tmp" is raw bytes and is left as read.
  if (f.type != VXS_CHAR || std::strcmp(f.name, "tmp") == 0) return;
  char *p = (char *)hdr + f.mem_offset;
  // A name of RC_CStr ends at byte 9 of its 10, e.g. name 3 at bytes 39 and the next starting at
  // 40.
  if (std::strcmp(f.name, "RC_CStr") == 0) {
    for (int k = 0; k < 50; k++) p[k * 10 + 9] = 0;
  } else {
    p[f.count - 1] = 0;
  }
}

void VxsHeaderEncode(const QORSIMDEF *hdr, BOOL packed, unsigned char *buf) {
  // Zeroing first makes the alignment gaps of the current layout zero bytes, since fields only
  // overwrite their own spans.
  std::memset(buf, 0, packed ? VXS_HDR_PACKED_SIZE : VXS_HDR_SIZE);
  for (int i = 0; i < kFieldCount; i++) EncodeField(hdr, i, buf + VxsFieldOffset(i, packed));
}

int VxsHeaderDecode(const unsigned char *buf, size_t len, BOOL packed, QORSIMDEF *hdr) {
  for (int i = 0; i < kFieldCount; i++) {
    size_t off = VxsFieldOffset(i, packed);
    size_t n = VxsFieldTypeSize(kFields[i].type) * kFields[i].count;
    // The check runs before each field, so fields before the first one that does not fit are
    // filled and the rest of hdr is left as it was. Example: with packed and len 1716, RC_Prm
    // (offset 1716, 800 bytes) does not fit, so group 3 is returned.
    if (off + n > len) return kFields[i].group;
    DecodeField(hdr, i, buf + off);
    TerminateTexts(hdr, i);
  }
  return 0;
}

BOOL QorSimInit(QORSIMDEF *is1, QORSIMDEF *is2) {
  // Copying a record onto itself would change nothing, so it returns at once.
  if (is1 == is2) return TRUE;
  // Every member in file order from Version_CStr to DM_Field, except the names
  // 23 to 49 of RC_CStr; the quadrupole members and the reserve keep is1's.
  for (int i = 0; i < kFieldCount; i++) {
    const VxsField &f = kFields[i];
    // In table order QuadAsn_CFlnm follows DM_Field, so stopping here leaves the quadrupole
    // members, Layout_No and the reserve untouched.
    if (std::strcmp(f.name, "QuadAsn_CFlnm") == 0) break;
    size_t n = VxsFieldTypeSize(f.type) * f.count;
    // Only the first 23 names of 10 bytes (230 bytes) are copied.
    if (std::strcmp(f.name, "RC_CStr") == 0) n = 23 * 10;
    std::memcpy((char *)is1 + f.mem_offset, (const char *)is2 + f.mem_offset, n);
  }
  return TRUE;
}

BOOL SimFIWinCnvVXS(TCHAR *in_tflnm, int vxs_fd, QORSIMDEF *qorsim, BOOL prnt_stat) {
  unsigned char buf[VXS_HDR_PACKED_SIZE];
  // The header is read again from byte 0 because the caller may already have read past it in the
  // current layout.
  if (lseek(vxs_fd, 0, SEEK_SET) != 0) {
    ShellMessage(L"Warning", L"SIM [%ls]\n\nQORSIM STRUCTURE CORRUPTED [%d]\n\nABORTING", in_tflnm, 1);
    return FALSE;
  }
  // Groups are read in order; a group is taken only when all its bytes arrived.
  int i = 0;
  while (i < kFieldCount) {
    short g = kFields[i].group;
    int j = i;
    while (j < kFieldCount && kFields[j].group == g) j++;
    size_t beg = VxsFieldOffset(i, TRUE);
    // Because the packed layout has no gaps, consecutive groups are adjacent and the reads follow
    // each other in the file; each group is stored in buf at its own packed offset.
    size_t end = VxsFieldOffset(j - 1, TRUE) + VxsFieldTypeSize(kFields[j - 1].type) * kFields[j - 1].count;
    size_t got = 0;
    while (got < end - beg) {
      ssize_t r = read(vxs_fd, buf + beg + got, end - beg - got);
      // read may return fewer bytes than asked, so the loop keeps reading. A zero or negative
      // result (end of file or error) ends it.
      if (r <= 0) break;
      got += (size_t)r;
    }
    if (got < end - beg) {
      // What arrived is decoded so the record holds every field that was read whole, and the
      // warning shows the group that was cut short.
      VxsHeaderDecode(buf, beg + got, TRUE, qorsim);
      ShellMessage(L"Warning", L"SIM [%ls]\n\nQORSIM STRUCTURE CORRUPTED [%d]\n\nABORTING", in_tflnm, (int)g);
      return FALSE;
    }
    i = j;
  }
  VxsHeaderDecode(buf, VXS_HDR_PACKED_SIZE, TRUE, qorsim);
  // Whether the dump succeeded does not change the result.
  if (prnt_stat) SimFIPrntHeaderVXS(in_tflnm, qorsim);
  return TRUE;
}

// Prints a row of 14 constants of state 0, or of state 1 followed by [1][49].
static void PrintRow(FILE *fp, const char *title, const LONG *l, const double *d, BOOL exc) {
  std::fprintf(fp, "%s\n", title);
  for (int k = 0; k < 14; k++) {
    if (l) FilePrintf(fp, "%ld", (long)l[k]);
    else FilePrintf(fp, "%lf", d[k]);
    if (k == 2 || k == 5 || k == 8) std::fprintf(fp, "   ");
    else if (k < 13) std::fprintf(fp, " ");
  }
  if (exc) {
    if (l) FilePrintf(fp, "   %ld", (long)l[49]);
    else FilePrintf(fp, "   %lf", d[49]);
  }
  std::fprintf(fp, "\n");
}

BOOL SimFIPrntHeaderVXS(TCHAR *in_tflnm, QORSIMDEF *h, const CheckedInput *from) {
  // "RUN.VXS" becomes "RUN.TXT", and a name without a dot gets ".TXT" appended.
  std::wstring name(in_tflnm);
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  name += L".TXT";
  // The dump replaces an older one only when whole.
  PlatformReplaceFile out;
  FILE *fp = out.Open(name.c_str(), L"__vxhdr", L"w") ? out.Fp() : nullptr;
  if (!fp) {
    ShellMessage(L"Warning", L"FAILED TO CREATE HEADER TEXT FILE [%ls]\n\nABORTING", name.c_str());
    return FALSE;
  }
  // The size printed is that of the current layout, even for a header read in the packed one.
  FilePrintf(fp, "# VERSION\n%s\n# STRUCT SIZE\n%ld\n", h->Version_CStr, (long)VXS_HDR_SIZE);
  std::fprintf(fp, "# COMMENT STR\n%s\n", h->Comment_CStr);
  std::fprintf(fp, "# INPUT FLNM\n%s\n# BASE FLNM\n%s\n# ASN FLNM\n%s\n# NEXT INPUT\n%s\n", h->Input_CFlnm,
               h->Base_CFlnm, h->QorAsn_CFlnm, h->NextInput_CFlnm);
  PrintRow(fp, "# RC DEV STAT GND", h->Dev_Stat[0], nullptr, FALSE);
  PrintRow(fp, "# RC DEV STAT EXC", h->Dev_Stat[1], nullptr, TRUE);
  PrintRow(fp, "# RC GND", nullptr, h->RC_Prm[0], FALSE);
  PrintRow(fp, "# RC EXC", nullptr, h->RC_Prm[1], TRUE);
  PrintRow(fp, "# LSF STAT GND", h->Lsf_Stat[0], nullptr, FALSE);
  PrintRow(fp, "# LSF STAT EXC", h->Lsf_Stat[1], nullptr, TRUE);
  FilePrintf(fp, "# INERTIAL FRAME ANGLES\n%lf %lf  %lf %lf  %lf %lf\n", h->AR_Phi_DC[0], h->AR_Phi_DC[1],
               h->AR_The_DC[0], h->AR_The_DC[1], h->AR_Chi_DC[0], h->AR_Chi_DC[1]);
  FilePrintf(fp, "# ONE STATE STAT\n%ld\n# A REDUCTION STAT\n%ld\n", (long)h->OneState_Stat,
               (long)h->AReduction_Stat);
  FilePrintf(fp, "# J MAX\n%ld\n# K ORDER\n%ld\n# ITN CUT\n%lf\n", (long)h->J_Max, (long)h->DK_Order, h->Itn_Cut);
  FilePrintf(fp, "# N SPIN WTS\n%ld %ld %ld %ld\n", (long)h->NSpin_Wt[0], (long)h->NSpin_Wt[1],
               (long)h->NSpin_Wt[2], (long)h->NSpin_Wt[3]);
  FilePrintf(fp, "# TDM METHOD\n%d\n# TDM FRAME\n%d\n", h->TDM_Method, h->TDM_Frame);
  FilePrintf(fp, "# TDM ANGLE\n%lf %lf %lf\n", h->TDM_Ang[0], h->TDM_Ang[1], h->TDM_Ang[2]);
  FilePrintf(fp, "# ROT TEMP\n%lf %lf\n# ROT TEMP WT\n%lf\n# TEMP2ERG FACTOR\n%lf\n", h->RTemp[0], h->RTemp[1],
               h->RTemp_Wt, h->T2Erg_Factor);
  FilePrintf(fp, "# LSF ECYCS: ACYCS\n%d %d\n", h->Lsf_ECycs, h->Lsf_ACycs);
  std::fprintf(fp, "# RC STRS\n");
  // Only names 0 to 22 are listed. Each is copied into 11 bytes so that one filling all 10 bytes
  // still ends with a NUL.
  for (int k = 0; k < 23; k++) {
    char n[11];
    std::memcpy(n, h->RC_CStr[k], 10);
    n[10] = 0;
    std::fprintf(fp, "   %s\n", n);
  }
  std::fprintf(fp, "# QUAD ASN FLNM\n%s\n", h->QuadAsn_CFlnm);
  // The source check comes before Commit, so a source that changed leaves any older dump as it
  // was.
  if (from != nullptr && !CheckedInputsStand(L"SimFIPrntHeaderVXS()", {from}, name.c_str())) return FALSE;
  if (!out.Commit()) {
    ShellMessage(L"Warning", L"FAILED TO WRITE HEADER TEXT FILE [%ls]\n\nABORTING", name.c_str());
    return FALSE;
  }
  return TRUE;
}
