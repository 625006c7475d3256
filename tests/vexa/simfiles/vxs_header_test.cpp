// Byte layout of the simulation-file header: the offsets of every member in
// both layouts, decoding of hand-built images, round trips, the template copy,
// the packed-header reader of an open file and the header dump.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "tests/vexa/simfiles/sim_test_util.h"
#include "vexa/simfiles/vxs_header.h"

namespace {

struct OffsetRow {
  const char *name;
  size_t current;
  size_t packed;
};

// Offsets of the file format (current layout, packed layout).
const OffsetRow kOffsetTable[] = {
    {"Version_CStr", 0, 0},
    {"Comment_CStr", 16, 16},
    {"Input_CFlnm", 516, 516},
    {"Base_CFlnm", 716, 716},
    {"QorAsn_CFlnm", 916, 916},
    {"NextInput_CFlnm", 1116, 1116},
    {"Dev_Stat", 1316, 1316},
    {"RC_Prm", 1720, 1716},
    {"Lsf_Stat", 2520, 2516},
    {"AR_Phi_DC", 2920, 2916},
    {"AR_The_DC", 2936, 2932},
    {"AR_Chi_DC", 2952, 2948},
    {"OneState_Stat", 2968, 2964},
    {"AReduction_Stat", 2972, 2968},
    {"J_Max", 2976, 2972},
    {"DK_Order", 2980, 2976},
    {"Itn_Cut", 2984, 2980},
    {"NSpin_Wt", 2992, 2988},
    {"TDM_Method", 3008, 3004},
    {"TDM_Frame", 3010, 3006},
    {"TDM_Ang", 3016, 3008},
    {"RTemp", 3040, 3032},
    {"RTemp_Wt", 3056, 3048},
    {"T2Erg_Factor", 3064, 3056},
    {"Lsf_ECycs", 3072, 3064},
    {"Lsf_ACycs", 3074, 3066},
    {"Lsf_RejLvl", 3080, 3068},
    {"Prt_EigErg", 3088, 3076},
    {"Prt_EigVec", 3096, 3084},
    {"Parity_Stat", 3104, 3092},
    {"Ka_Parity", 3108, 3096},
    {"Kc_Parity", 3110, 3098},
    {"MC_Stat", 3112, 3100},
    {"MC_ItnFactor", 3120, 3104},
    {"MC_ErgFactor", 3128, 3112},
    {"MC_Fsr", 3136, 3120},
    {"Debug_Stat", 3144, 3128},
    {"Debug0_Stat", 3148, 3132},
    {"Debug1_Stat", 3152, 3136},
    {"Debug2_Stat", 3156, 3140},
    {"Debug3_Stat", 3160, 3144},
    {"Debug4_Stat", 3164, 3148},
    {"RunExit_Code", 3168, 3152},
    {"Qor_NoPrm", 3172, 3154},
    {"RC_CStr", 3176, 3158},
    {"RC_Prm_A", 3680, 3658},
    {"RC_StdDev", 4480, 4458},
    {"OmC_StdDev", 5280, 5258},
    {"Trs_NoLvls", 5284, 5262},
    {"Asn_NoLvls", 5288, 5266},
    {"AsnAcp_NoLvls", 5292, 5270},
    {"AsnRej_NoLvls", 5296, 5274},
    {"Asn_Split", 5300, 5278},
    {"Dvs_Stat", 5304, 5282},
    {"RTemp_Global_Stat", 5308, 5286},
    {"FM_Stat", 5312, 5290},
    {"Dvs_No", 5316, 5294},
    {"Lsf_No", 5320, 5298},
    {"RC_CovSz", 5324, 5302},
    {"Erg_Sz", 5328, 5306},
    {"LS_IdvWidth_Stat", 5332, 5310},
    {"LS_NLLsf_Stat", 5336, 5314},
    {"TDM_Global_Stat", 5340, 5318},
    {"Amp_Stat", 5344, 5322},
    {"Imag_Stat", 5348, 5326},
    {"DM_Global_Stat", 5352, 5330},
    {"HT_Global_Stat", 5356, 5334},
    {"Quad_Global_Stat", 5360, 5338},
    {"LS_Nrm_Stat", 5364, 5342},
    {"Tmp7_Stat", 5368, 5346},
    {"Slope", 5376, 5350},
    {"Intercept", 5384, 5358},
    {"SimType_CStr", 5392, 5366},
    {"Lsf_Nrm_Stat", 5444, 5416},
    {"Fit_State", 5448, 5420},
    {"DM_Stat", 5452, 5422},
    {"DM_Field_Stat", 5476, 5446},
    {"DM_MultiFit_Stat", 5480, 5450},
    {"DM_J_Span", 5484, 5454},
    {"DM_M_Max", 5488, 5458},
    {"DM_Dir", 5492, 5462},
    {"DM_db", 5496, 5466},
    {"DM_Field", 5544, 5514},
    {"QuadAsn_CFlnm", 5552, 5522},
    {"eQq_1st", 5752, 5722},
    {"NSpin_1st", 5800, 5770},
    {"Layout_No", 5808, 5778},
    {"tmp", 5812, 5782},
};

// The row count must equal VxsFieldCount() and the rows must follow the order of VxsFields(),
// because each row is matched to its field by index. The end check adds the last member's count
// without a type size, so it treats tmp's count as bytes. For example, tmp sits at 5782 in the
// packed layout and must end at 13310, so its count is 7528; in the current layout it ends at 5812
// + 7528 = 13340, and the four bytes of padding bring the total to 13344.
TEST(VxsHeaderLayout, EveryMemberSitsAtItsOffsetInBothLayouts) {
  ASSERT_EQ((int)(sizeof kOffsetTable / sizeof kOffsetTable[0]), VxsFieldCount());
  for (int i = 0; i < VxsFieldCount(); i++) {
    const OffsetRow &row = kOffsetTable[i];
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(VxsFields()[i].name, row.name);
    EXPECT_EQ(VxsFieldOffset(i, FALSE), row.current);
    EXPECT_EQ(VxsFieldOffset(i, TRUE), row.packed);
  }
  int last = VxsFieldCount() - 1;
  size_t end_packed = VxsFieldOffset(last, TRUE) + VxsFields()[last].count;
  size_t end_current = VxsFieldOffset(last, FALSE) + VxsFields()[last].count;
  EXPECT_EQ(end_packed, (size_t)VXS_HDR_PACKED_SIZE);
  EXPECT_EQ(end_current + 4, (size_t)VXS_HDR_SIZE);  // 4 bytes of padding close the record
}

// A header image built by hand from the offset table decodes to the values put
// into it, in both layouts.
TEST(VxsHeaderLayout, HandBuiltImageDecodes) {
  // Runs the same writes and checks twice: first with packed == 0 (current layout), then with
  // packed == 1. Each pass takes its offsets from the matching column of kOffsetTable.
  for (int packed = 0; packed < 2; packed++) {
    SCOPED_TRACE(packed ? "packed" : "current");
    // These literal image sizes are the packed and current header sizes that the first test ties
    // to VXS_HDR_PACKED_SIZE and VXS_HDR_SIZE.
    std::vector<unsigned char> img(packed ? 13310 : 13344, 0);
    // Looks a member name up in the table and returns its offset in the layout of this pass. An
    // unknown name records a failure and returns 0, so the test goes on and writes at the start of
    // the image.
    auto off = [&](const char *n) {
      for (const OffsetRow &r : kOffsetTable)
        if (std::strcmp(r.name, n) == 0) return packed ? r.packed : r.current;
      ADD_FAILURE() << n;
      return (size_t)0;
    };
    PutText(img, off("Version_CStr"), packed ? "VXS v1.6" : "VXS v6.0");
    PutText(img, off("SimType_CStr"), "QOR v5.6");
    PutText(img, off("QorAsn_CFlnm"), "Run7.asn");
    // Dev_Stat holds 4-byte ints in rows of 50, so element [1][3] is 53 ints in. In the current
    // layout that is 1316 + 212 = 1528.
    PutLE<int32_t>(img, off("Dev_Stat") + 4 * (50 + 3), 1);
    PutLE<double>(img, off("RC_Prm_A") + 8 * (50 + 22), 12345.678);
    PutLE<double>(img, off("RC_StdDev") + 8 * 2, 0.25);
    PutLE<int16_t>(img, off("TDM_Method"), 1);
    PutLE<double>(img, off("TDM_Ang") + 16, 33.5);
    PutLE<int32_t>(img, off("Qor_NoPrm"), 22);
    // RC_CStr is a run of 10-byte names, so name 22 starts 220 bytes in.
    PutText(img, off("RC_CStr") + 10 * 22, "ORI  ");
    PutLE<float>(img, off("OmC_StdDev"), 0.125f);
    PutLE<int32_t>(img, off("Trs_NoLvls"), 4711);
    PutLE<int32_t>(img, off("Erg_Sz"), -3);
    PutLE<int32_t>(img, off("Tmp7_Stat"), 1);
    PutLE<double>(img, off("Intercept"), -2.5e9);
    PutLE<int16_t>(img, off("Fit_State"), 2);
    PutLE<int32_t>(img, off("DM_Stat") + 4 * 5, 1);
    PutLE<double>(img, off("DM_Field"), 7.0);
    PutLE<double>(img, off("eQq_1st") + 8 * 4, -1.75);
    PutLE<double>(img, off("NSpin_1st"), 1.5);

    QORSIMDEF h{};
    // A return of 0 means the whole image was read. A non-zero return names the group where the
    // buffer ran out (see ShortBufferNamesTheGroup).
    EXPECT_EQ(VxsHeaderDecode(img.data(), img.size(), packed, &h), 0);
    EXPECT_STREQ(h.Version_CStr, packed ? "VXS v1.6" : "VXS v6.0");
    EXPECT_STREQ(h.SimType_CStr, "QOR v5.6");
    EXPECT_STREQ(h.QorAsn_CFlnm, "Run7.asn");
    EXPECT_EQ(h.Dev_Stat[1][3], 1);
    EXPECT_EQ(h.RC_Prm_A[1][22], 12345.678);
    EXPECT_EQ(h.RC_StdDev[0][2], 0.25);
    EXPECT_EQ(h.TDM_Method, 1);
    EXPECT_EQ(h.TDM_Ang[2], 33.5);
    EXPECT_EQ(h.Qor_NoPrm, 22);
    EXPECT_STREQ(h.RC_CStr[22], "ORI  ");
    EXPECT_EQ(h.OmC_StdDev, 0.125f);
    EXPECT_EQ(h.Trs_NoLvls, 4711);
    EXPECT_EQ(h.Erg_Sz, -3);
    EXPECT_EQ(h.Tmp7_Stat, 1);
    EXPECT_EQ(h.Intercept, -2.5e9);
    EXPECT_EQ(h.Fit_State, 2);
    EXPECT_EQ(h.DM_Stat[1][2], 1);
    EXPECT_EQ(h.DM_Field, 7.0);
    EXPECT_EQ(h.eQq_1st[1][1], -1.75);
    EXPECT_EQ(h.NSpin_1st, 1.5);
  }
}

// Fills every byte of every member with a distinct pattern (texts terminated).
QORSIMDEF PatternHeader() {
  // Only the bytes of members are written; padding in the struct stays zero from the
  // value-initialisation. Each byte gets 1 + (i * 7 + b * 13) % 250, which always lies in 1..250
  // and is never zero. For example, member 0 gets 1, 14, 27 and so on, so a dropped or shifted
  // byte shows up as a mismatch.
  QORSIMDEF h{};
  unsigned char *p = (unsigned char *)&h;
  for (int i = 0; i < VxsFieldCount(); i++) {
    const VxsField &f = VxsFields()[i];
    size_t n = VxsFieldTypeSize(f.type) * f.count;
    for (size_t b = 0; b < n; b++) p[f.mem_offset + b] = (unsigned char)(1 + (i * 7 + b * 13) % 250);
  }
  // Each text member gets a NUL in its last byte (index 15, 499, 199, 9 or 49), so string reads of
  // the pattern stay inside the member.
  h.Version_CStr[15] = 0;
  h.Comment_CStr[499] = 0;
  h.Input_CFlnm[199] = h.Base_CFlnm[199] = h.QorAsn_CFlnm[199] = h.NextInput_CFlnm[199] = 0;
  for (auto &n : h.RC_CStr) n[9] = 0;
  h.SimType_CStr[49] = 0;
  h.QuadAsn_CFlnm[199] = 0;
  return h;
}

// Compares only the bytes of each member, found through mem_offset, and never the padding between
// members. It reports the first member that differs and stops there.
bool SameMembers(const QORSIMDEF &a, const QORSIMDEF &b) {
  for (int i = 0; i < VxsFieldCount(); i++) {
    const VxsField &f = VxsFields()[i];
    size_t n = VxsFieldTypeSize(f.type) * f.count;
    if (std::memcmp((const char *)&a + f.mem_offset, (const char *)&b + f.mem_offset, n) != 0) {
      ADD_FAILURE() << "member " << f.name << " differs";
      return false;
    }
  }
  return true;
}

TEST(VxsHeaderLayout, EncodeDecodeRoundTripKeepsEveryMember) {
  QORSIMDEF h = PatternHeader();
  for (int packed = 0; packed < 2; packed++) {
    // The buffer is pre-filled with 0xEE rather than zero. The zero checks on padding below
    // therefore prove that the encoder writes those bytes itself.
    std::vector<unsigned char> img(packed ? VXS_HDR_PACKED_SIZE : VXS_HDR_SIZE, 0xEE);
    VxsHeaderEncode(&h, packed, img.data());
    QORSIMDEF back{};
    EXPECT_EQ(VxsHeaderDecode(img.data(), img.size(), packed, &back), 0);
    EXPECT_TRUE(SameMembers(h, back));
    // Each listed offset lies in a gap between two members of the current layout. For example,
    // 1716–1719 fall between the end of Dev_Stat (1316 + 400) and RC_Prm at 1720, and 3676 falls
    // after the 500 bytes of RC_CStr. Offsets 13340 and 13343 are the first and last of the four
    // closing bytes.
    if (!packed) {
      // Padding of the current layout is written as zero bytes.
      for (size_t pad : {1716u, 1717u, 1718u, 1719u, 3012u, 3076u, 3116u, 3170u, 3171u, 3676u, 5372u, 5442u,
                         5450u, 13340u, 13343u})
        EXPECT_EQ(img[pad], 0) << pad;
    }
  }
}

TEST(VxsHeaderLayout, TemplateEncodesItsStartValues) {
  std::vector<unsigned char> img(VXS_HDR_SIZE);
  VxsHeaderEncode(&QorSim, FALSE, img.data());
  EXPECT_EQ(std::string((const char *)&img[0]), "VXS v6.0");
  EXPECT_EQ(std::string((const char *)&img[16]), "NO COMMENT\n");
  EXPECT_EQ(std::string((const char *)&img[516]), "Qor.in");
  EXPECT_EQ(std::string((const char *)&img[1116]), "NextInput.in");
  EXPECT_EQ(img[2972], 1);   // AReduction_Stat
  EXPECT_EQ(img[2976], 30);  // J_Max
  EXPECT_EQ(img[3092] + 256 * img[3093], 0xFFFF);  // Prt_EigErg[1] = -1
  // 3176 is where RC_CStr starts in the current layout, and 220 bytes in is name 22 (10 bytes per
  // name).
  EXPECT_EQ(std::string((const char *)&img[3176 + 220]), "ORI  ");
  EXPECT_EQ(img[3176 + 230], 0);  // name 23 is empty
  EXPECT_EQ(std::string((const char *)&img[5392]), "QOR v5.1");
  EXPECT_EQ(img[5448], 1);  // Fit_State
  EXPECT_EQ(std::string((const char *)&img[5552]), "Quad.asn");
  double fsr;
  // memcpy reads the double MC_Fsr at 3136 byte by byte, without needing the buffer address to be
  // aligned for a double.
  std::memcpy(&fsr, &img[3136], 8);
  EXPECT_EQ(fsr, 599.504);
  EXPECT_EQ(QorSim.Trs_NoLvls, 0);
}

// A buffer that ends inside a member fills the members before it and names the
// checked group of the member it ends in.
TEST(VxsHeaderLayout, ShortBufferNamesTheGroup) {
  struct Case {
    size_t len;
    int group;
  } cases[] = {{0, 1}, {1315, 1}, {1316, 2}, {3200, 12}, {3658, 13}, {5300, 15}, {13309, 21}, {13310, 0}};
  QORSIMDEF h = PatternHeader();
  std::vector<unsigned char> img(VXS_HDR_PACKED_SIZE);
  // The image is encoded in the packed layout, so the case lengths above are packed offsets.
  VxsHeaderEncode(&h, TRUE, img.data());
  for (const Case &c : cases) {
    QORSIMDEF back{};
    EXPECT_EQ(VxsHeaderDecode(img.data(), c.len, TRUE, &back), c.group) << c.len;
  }
}

TEST(VxsHeaderLayout, DecodedTextsAreTerminated) {
  // Every byte of the image is 'A', so none of its texts has a terminator. Each expected length is
  // the member size minus one, which shows the decoder puts a NUL in the last byte.
  std::vector<unsigned char> img(VXS_HDR_SIZE, 'A');
  QORSIMDEF h{};
  VxsHeaderDecode(img.data(), img.size(), FALSE, &h);
  EXPECT_EQ(std::strlen(h.Version_CStr), 15u);
  EXPECT_EQ(std::strlen(h.Comment_CStr), 499u);
  EXPECT_EQ(std::strlen(h.SimType_CStr), 49u);
  EXPECT_EQ(std::strlen(h.QuadAsn_CFlnm), 199u);
  EXPECT_EQ(std::strlen(h.RC_CStr[5]), 9u);
}

TEST(VxsHeaderLayout, PackedVersionsAreRecognised) {
  struct Case {
    const char *v;
    BOOL packed;
  } cases[] = {{"VXS v1.0", TRUE}, {"VXS v1.6", TRUE}, {"VXS v1.9", TRUE}, {"VXS v6.0", FALSE},
               {"VXS v1.10", FALSE}, {"VXS 6.0", FALSE}, {"v5.1", FALSE}, {"VXS v1.", FALSE}};
  for (const Case &c : cases) EXPECT_EQ(VxsVersionPacked(c.v), c.packed) << c.v;
}

// The values preset in dst (QuadAsn_CFlnm, eQq_1st, NSpin_1st, tmp and RC_CStr[30]) must survive
// QorSimInit. Every member checked with a comparison against src must come from src.
TEST(QorSimInitTest, CopiesRunMembersAndKeepsQuadrupoleAndReserve) {
  QORSIMDEF src = PatternHeader();
  QORSIMDEF dst{};
  std::strcpy(dst.QuadAsn_CFlnm, "Keep.asn");
  dst.eQq_1st[1][2] = 3.25;
  dst.NSpin_1st = 2.5;
  dst.tmp[100] = 'x';
  std::strcpy(dst.RC_CStr[30], "KEEP");
  QorSimInit(&dst, &src);
  EXPECT_STREQ(dst.QuadAsn_CFlnm, "Keep.asn");
  EXPECT_EQ(dst.eQq_1st[1][2], 3.25);
  EXPECT_EQ(dst.NSpin_1st, 2.5);
  EXPECT_EQ(dst.tmp[100], 'x');
  EXPECT_STREQ(dst.RC_CStr[30], "KEEP");
  EXPECT_EQ(std::memcmp(dst.RC_CStr[22], src.RC_CStr[22], 10), 0);
  EXPECT_STREQ(dst.Comment_CStr, src.Comment_CStr);
  EXPECT_EQ(std::memcmp(dst.RC_Prm_A, src.RC_Prm_A, sizeof src.RC_Prm_A), 0);
  EXPECT_EQ(dst.Trs_NoLvls, src.Trs_NoLvls);
  EXPECT_EQ(dst.Fit_State, src.Fit_State);
  EXPECT_EQ(std::memcmp(dst.DM_db, src.DM_db, sizeof src.DM_db), 0);
  EXPECT_EQ(dst.DM_Field, src.DM_Field);
}

TEST(SimFIWinCnvVXSTest, ReadsAPackedFileAndStopsAtTheLineBlocks) {
  TempWorkDir dir;
  BoxRecorder boxes;
  QORSIMDEF h = PatternHeader();
  // Gives the file a version string that VxsVersionPacked treats as packed.
  std::strcpy(h.Version_CStr, "VXS v1.6");
  std::vector<unsigned char> img(VXS_HDR_PACKED_SIZE);
  VxsHeaderEncode(&h, TRUE, img.data());
  // One extra byte follows the packed header. Reading it afterwards shows the reader stops exactly
  // at the end of the header.
  img.push_back(0x5A);  // first byte of the line blocks
  WriteAll("QOR.VXS", img);
  int fd = open("QOR.VXS", O_RDONLY);
  ASSERT_GE(fd, 0);
  // The descriptor starts at offset 100, yet the full header still comes back, so the reader does
  // not depend on the position the caller leaves.
  lseek(fd, 100, SEEK_SET);
  QORSIMDEF back{};
  EXPECT_TRUE(SimFIWinCnvVXS((TCHAR *)L"QOR.VXS", fd, &back, FALSE));
  unsigned char next = 0;
  EXPECT_EQ(read(fd, &next, 1), 1);
  EXPECT_EQ(next, 0x5A);
  close(fd);
  EXPECT_TRUE(SameMembers(h, back));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(SimFIWinCnvVXSTest, ShortFileReportsTheGroupItEndsIn) {
  TempWorkDir dir;
  struct Case {
    size_t len;
    const wchar_t *text;
  } cases[] = {{3300, L"SIM [QOR.VXS]\n\nQORSIM STRUCTURE CORRUPTED [12]\n\nABORTING"},
               {100, L"SIM [QOR.VXS]\n\nQORSIM STRUCTURE CORRUPTED [1]\n\nABORTING"},
               {13309, L"SIM [QOR.VXS]\n\nQORSIM STRUCTURE CORRUPTED [21]\n\nABORTING"}};
  QORSIMDEF h = PatternHeader();
  std::vector<unsigned char> img(VXS_HDR_PACKED_SIZE);
  VxsHeaderEncode(&h, TRUE, img.data());
  for (const Case &c : cases) {
    BoxRecorder boxes;
    WriteAll("QOR.VXS", std::vector<unsigned char>(img.begin(), img.begin() + c.len));
    int fd = open("QOR.VXS", O_RDONLY);
    QORSIMDEF back{};
    EXPECT_FALSE(SimFIWinCnvVXS((TCHAR *)L"QOR.VXS", fd, &back, FALSE));
    close(fd);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Warning");
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
  }
}

TEST(SimFIPrntHeaderVXSTest, DumpOfTheTemplate) {
  TempWorkDir dir;
  QORSIMDEF h{};
  QorSimInit(&h, &QorSim);
  // The dump goes to the given name with .VXS replaced by .TXT, here QOR.TXT in the work folder.
  EXPECT_TRUE(SimFIPrntHeaderVXS((TCHAR *)L"QOR.VXS", &h));
  // z14 is fourteen values in groups of three, three, three and five, set apart by three spaces.
  // The EXC lines add a fifteenth value after another three-space gap.
  std::string z14 = "0 0 0   0 0 0   0 0 0   0 0 0 0 0";
  std::string f14 =
      "0.000000 0.000000 0.000000   0.000000 0.000000 0.000000   0.000000 0.000000 0.000000   "
      "0.000000 0.000000 0.000000 0.000000 0.000000";
  // The STRUCT SIZE line shows 13344, the size of the current layout.
  std::string expect = "# VERSION\nVXS v6.0\n# STRUCT SIZE\n13344\n# COMMENT STR\nNO COMMENT\n\n"
                       "# INPUT FLNM\nQor.in\n# BASE FLNM\nQor\n# ASN FLNM\nQor.asn\n# NEXT INPUT\nNextInput.in\n"
                       "# RC DEV STAT GND\n" + z14 + "\n# RC DEV STAT EXC\n" + z14 + "   0\n"
                       "# RC GND\n" + f14 + "\n# RC EXC\n" + f14 + "   0.000000\n"
                       "# LSF STAT GND\n" + z14 + "\n# LSF STAT EXC\n" + z14 + "   0\n"
                       "# INERTIAL FRAME ANGLES\n0.000000 0.000000  0.000000 0.000000  0.000000 0.000000\n"
                       "# ONE STATE STAT\n0\n# A REDUCTION STAT\n1\n"
                       "# J MAX\n30\n# K ORDER\n2\n# ITN CUT\n0.010000\n"
                       "# N SPIN WTS\n1 1 1 1\n# TDM METHOD\n0\n# TDM FRAME\n0\n"
                       "# TDM ANGLE\n0.000000 0.000000 0.000000\n"
                       "# ROT TEMP\n1.000000 0.000000\n# ROT TEMP WT\n0.000000\n# TEMP2ERG FACTOR\n20836.738127\n"
                       "# LSF ECYCS: ACYCS\n0 1\n# RC STRS\n"
                       "   A    \n   B    \n   C    \n   PX   \n   PY   \n   PZ   \n   PXPY \n   PXPZ \n   PYPZ \n"
                       "   DK   \n   DJK  \n   DJ   \n   dK   \n   dJ   \n   PZ3  \n   PX3  \n   PY3  \n   PZ2PX\n"
                       "   PZ2PY\n   PX2PZ\n   PY2PZ\n   PZ5  \n   ORI  \n"
                       "# QUAD ASN FLNM\n\n";
  EXPECT_EQ(ReadText(dir.Work() / "QOR.TXT"), expect);
}

// Only the final extension is replaced, so Run.v2.VXS becomes Run.v2.TXT, and a name with no dot
// gets .TXT appended. A target in a folder that does not exist returns FALSE and shows one Warning
// box naming the .TXT path.
TEST(SimFIPrntHeaderVXSTest, DumpNameAndUnwritableTarget) {
  TempWorkDir dir;
  QORSIMDEF h{};
  QorSimInit(&h, &QorSim);
  EXPECT_TRUE(SimFIPrntHeaderVXS((TCHAR *)L"Run.v2.VXS", &h));
  EXPECT_TRUE(std::filesystem::exists(dir.Work() / "Run.v2.TXT"));
  EXPECT_TRUE(SimFIPrntHeaderVXS((TCHAR *)L"plain", &h));
  EXPECT_TRUE(std::filesystem::exists(dir.Work() / "plain.TXT"));
  BoxRecorder boxes;
  EXPECT_FALSE(SimFIPrntHeaderVXS((TCHAR *)L"missing_folder/QOR.VXS", &h));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, L"Warning");
  EXPECT_NE(boxes.Boxes()[0].text.find(L"missing_folder/QOR.TXT"), std::wstring::npos);
}

}  // namespace
