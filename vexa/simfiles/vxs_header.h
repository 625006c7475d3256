// Byte layout of the simulation-file header (QORSIMDEF): the current layout of
// 13,344 bytes (every member at a multiple of its own size, at most 8) and the
// packed layout of the versions "VXS v1.0" to "VXS v1.9" (13,310 bytes, no gaps).
// Headers are encoded and decoded field by field, little-endian, from one field
// table; the text dump of a header; the packed-header reader of an open file;
// and the template copy QorSimInit.
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "vexa/records/qorsim.h"

class CheckedInput;

#define VXS_HDR_SIZE 13344
#define VXS_HDR_PACKED_SIZE 13310

// The layout of a file's line data (Layout_No, the first four bytes of the
// former reserve, so 0 in every file written before it was marked):
// 0  level energies of a catalog set in the rotor's energy unit of the time
//    (cm-1 under CM-1; the reader tells the unit from the lines and converts
//    or refuses the set, see VxsLoad::CatalogLevels); HITRAN labels molecule
//    x 10 + isotopologue digit, the digit 0 standing for isotopologue 10; no
//    exact HITRAN strengths.
// 1  level energies of a catalog set in MHz; HITRAN labels of isotopologues
//    10 and above 1000 + molecule x 100 + isotopologue; a HITRAN set ends with
//    the block of its exact 296 K strengths (doubles, one a line).
#define VXS_LAYOUT_OLD 0
#define VXS_LAYOUT_CURRENT 1

enum VxsFieldType { VXS_CHAR = 0, VXS_I16, VXS_I32, VXS_F32, VXS_F64 };

// One member of the header: its name, element type and count, its place in the
// in-memory record and the checked group (1 to 21) of the packed reader.
struct VxsField {
  const char *name;
  VxsFieldType type;
  int count;
  size_t mem_offset;
  short group;
};

// The members in file order; VxsFieldCount() entries.
const VxsField *VxsFields(void);
int VxsFieldCount(void);
// Size in bytes of one element of a field type.
size_t VxsFieldTypeSize(VxsFieldType type);
// Byte offset of field i in the current (packed FALSE) or packed layout.
size_t VxsFieldOffset(int i, BOOL packed);
// Index of the field with this name, -1 when there is none.
int VxsFieldIndex(const char *name);

// TRUE when the version text names the packed layout ("VXS v1.0" .. "VXS v1.9").
BOOL VxsVersionPacked(const char *version);

// Writes the header into buf (VXS_HDR_SIZE or VXS_HDR_PACKED_SIZE bytes); padding
// is written as zero bytes.
void VxsHeaderEncode(const QORSIMDEF *hdr, BOOL packed, unsigned char *buf);
// Reads a header from buf of len bytes. Members are filled up to the first one
// that the buffer does not hold whole; the result is the checked group (1 to 21)
// of that member, or 0 when the whole header was read. Every text member read is
// NUL-terminated within its width.
int VxsHeaderDecode(const unsigned char *buf, size_t len, BOOL packed, QORSIMDEF *hdr);

// Copies the run and result members of is2 into is1 (the texts, constants and
// flags; not the constant names 23 to 49, the quadrupole members or the reserve).
// Returns TRUE.
BOOL QorSimInit(QORSIMDEF *is1, QORSIMDEF *is2);

// Re-reads a packed header from the open file vxs_fd from byte 0, group by group.
// TRUE when all 13,310 bytes were read (the file is then at byte 13,310); FALSE
// after the Warning "SIM [%s]\n\nQORSIM STRUCTURE CORRUPTED [n]\n\nABORTING" on a
// short read (the record is partly filled). With prnt_stat TRUE the header is
// also dumped as text (SimFIPrntHeaderVXS); that result is not passed on.
BOOL SimFIWinCnvVXS(TCHAR *in_tflnm, int vxs_fd, QORSIMDEF *qorsim, BOOL prnt_stat);

// Writes the text dump of a header to in_tflnm cut at its last "." plus ".TXT".
// FALSE with a Warning when the file cannot be created. With `from`, the
// file the header was read from: the dump replaces an older one only while
// that file is as it was at its open (else FALSE after the warning naming it).
BOOL SimFIPrntHeaderVXS(TCHAR *in_tflnm, QORSIMDEF *qorsim, const CheckedInput *from = nullptr);
