// The lidar record writer: part files of 900 records in the netCDF-4 format,
// read back through the library and through the lidar import; and the
// weather station's log extract.
#include <netcdf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "instr_fixture.h"
#include "platform/msgbox.h"
#include "vexa/instruments/lidar_writer.h"
#include "vexa/instruments/netcdf_import.h"
#include "vexa/instruments/netcdf_record.h"
#include "vexa/instruments/vaisala_log.h"
#include "vexa/records/cnv.h"
#include "vexa/records/mti.h"

namespace {

// Fixture for the lidar writer. Each test first runs the opening step, which sets the array sizes
// and the part length, and then writes records through the same function.
class LidarWriterTest : public InstrTest {
protected:
  // The counts of record r: channel 1 r + 3 i, channel 2 the negative, sums r - i.
  static void Fill(int r) {
    // For r = 899, i = 2: channel 1 is 905 and channel 2 is -905; sum i = 2 is 897. The record's
    // time is r.
    for (LONG i = 0; i < NetCdf.Range_Tot; i++) {
      NetCdf.Chn1_LPt[i] = r + 3 * i;
      NetCdf.Chn2_LPt[i] = -(r + 3 * i);
    }
    for (LONG i = 0; i < NetCdf.Buf_Tot; i++) NetCdf.DataSum_LPt[i] = r - i;
    NetCdf.MSTime_DAry[0] = r;
  }
  // The writer's part name for k, zero-padded to four digits, e.g. k = 1 gives
  // "KELP_<base>_PART_0001.nc".
  static std::string Part(int k) {
    char tail[32];
    std::snprintf(tail, sizeof tail, "_PART_%04d.nc", k);
    return std::string("KELP_") + NetCdf.Base_TFlnm + tail;
  }
  static std::string Text(int nc, int var, const char *name) {
    size_t len = 0;
    if (nc_inq_attlen(nc, var, name, &len) != NC_NOERR) return "<none>";
    std::string s(len, '\0');
    nc_get_att_text(nc, var, name, s.data());
    return s;
  }
};

TEST_F(LidarWriterTest, PartsOf900RecordsReadBackThroughLibraryAndImport) {
  ASSERT_TRUE(NetCDFFileOpenWriteClose(TRUE, FALSE, FALSE));
  EXPECT_EQ(NetCdf.Range_Tot, 25000);
  EXPECT_EQ(NetCdf.Buf_Tot, 10000);
  EXPECT_EQ(NetCdf.DelTFlnm_LVal, 900);
  EXPECT_EQ(NetCdf.SeqSz_DVal, 25000.0);
  // Records of 12 bins and 5 sums keep the test small; the part length is
  // the writer's own.
  NetCdf.Range_Tot = 12;
  NetCdf.Buf_Tot = 5;
  for (LONG i = 0; i < 12; i++) NetCdf.Range_DPt[i] = 1.5 * i;
  // 901 records: the first 900 fill part 0 and the last opens part 1, whose name the status bar's
  // part 3 then reports.
  for (int r = 0; r < 901; r++) {
    Fill(r);
    ASSERT_TRUE(NetCDFFileOpenWriteClose(FALSE, TRUE, FALSE)) << r;
  }
  const std::string second = Part(1);
  EXPECT_EQ(Status(3), L"FILE [" + std::wstring(second.begin(), second.end()) + L"] CREATED");
  ASSERT_TRUE(NetCDFFileOpenWriteClose(FALSE, FALSE, TRUE));

  int nc = 0, format = 0;
  ASSERT_EQ(nc_open(Part(0).c_str(), NC_NOWRITE, &nc), NC_NOERR);
  nc_inq_format(nc, &format);
  EXPECT_EQ(format, NC_FORMAT_NETCDF4);
  int rec = 0, var = 0;
  size_t len = 0;
  ASSERT_EQ(nc_inq_dimid(nc, "record_number", &rec), NC_NOERR);
  nc_inq_dimlen(nc, rec, &len);
  EXPECT_EQ(len, 900u);
  // The counts go over unchanged.
  ASSERT_EQ(nc_inq_varid(nc, "ch2_data", &var), NC_NOERR);
  double row[12];
  // The last record of part 0, all 12 bins; with Fill's channel 2 this is -(899 + 3i).
  size_t start[2] = {899, 0}, count[2] = {1, 12};
  ASSERT_EQ(nc_get_vara_double(nc, var, start, count, row), NC_NOERR);
  for (int i = 0; i < 12; i++) EXPECT_EQ(row[i], -(899.0 + 3 * i));
  EXPECT_EQ(Text(nc, var, "UNITS"), "co-add");
  ASSERT_EQ(nc_inq_varid(nc, "ch1_sums", &var), NC_NOERR);
  EXPECT_EQ(Text(nc, var, "UNITS"), "ch1_sum");
  ASSERT_EQ(nc_inq_varid(nc, "discriminator_level_A_gage_daq", &var), NC_NOERR);
  double level = 0;
  nc_get_var_double(nc, var, &level);
  EXPECT_EQ(level, -4000.0);
  EXPECT_EQ(Text(nc, var, "UNITS"), "<none>");
  ASSERT_EQ(nc_inq_varid(nc, "years_gps", &var), NC_NOERR);
  EXPECT_EQ(Text(nc, var, "UNITS"), "year");
  ASSERT_EQ(nc_inq_varid(nc, "range_bin", &var), NC_NOERR);
  nc_get_var_double(nc, var, row);
  EXPECT_EQ(row[11], 16.5);
  EXPECT_EQ(Text(nc, NC_GLOBAL, "SOURCE").substr(0, 36), "Backscatter Lidar (Wavelength 1064 n");
  EXPECT_EQ(Text(nc, NC_GLOBAL, "COMMAND_LINE"), "v1.0");
  int nvars = 0;
  nc_inq_nvars(nc, &nvars);
  EXPECT_EQ(nvars, 10 + 21);
  nc_close(nc);
  // The 901st record alone makes up part 1.
  ASSERT_EQ(nc_open(Part(1).c_str(), NC_NOWRITE, &nc), NC_NOERR);
  nc_inq_dimid(nc, "record_number", &rec);
  nc_inq_dimlen(nc, rec, &len);
  EXPECT_EQ(len, 1u);
  nc_close(nc);

  // The first part through the lidar import.
  std::filesystem::copy_file(Part(0), "GaGe_written.nc");
  std::wcsncpy(Cnv.NetCdf_TFlnm, L"GaGe_written", 199);
  // The import asks two questions, answered in this order.
  Answer({IDYES, IDNO});
  EXPECT_EQ(NetCDFFileRead(), TRUE);
  std::vector<float> sg = ReadFloats("SG100F");
  ASSERT_EQ(sg.size(), 900u * 12);
  // Checks every 37th record (0, 37, ..., 888); channel 1 comes back as r + 3i in single
  // precision.
  for (int r = 0; r < 900; r += 37)
    for (int i = 0; i < 12; i++) ASSERT_EQ(sg[(size_t)(r * 12 + i)], (float)(r + 3 * i));
  EXPECT_EQ(ReadLongs("GaGe_EpochTime.dat").size(), 900u);
}

// With a part length of 2, the second record completes part 0 and Flnm_Ct becomes 1. The close
// that follows finds no open file and fails with one netCDF error box.
TEST_F(LidarWriterTest, CloseAfterACompletedPartFindsNoOpenFile) {
  ASSERT_TRUE(NetCDFFileOpenWriteClose(TRUE, FALSE, FALSE));
  NetCdf.Range_Tot = 3;
  NetCdf.Buf_Tot = 2;
  NetCdf.DelTFlnm_LVal = 2;
  Fill(0);
  ASSERT_TRUE(NetCDFFileOpenWriteClose(FALSE, TRUE, FALSE));
  ASSERT_TRUE(NetCDFFileOpenWriteClose(FALSE, TRUE, FALSE));
  EXPECT_EQ(NetCdf.Flnm_Ct, 1);
  EXPECT_FALSE(NetCDFFileOpenWriteClose(FALSE, FALSE, TRUE));
  EXPECT_EQ(CountBoxes(L"Error", L"NetCDF Error: "), 1);
  // A record larger than the arrays the open step made is refused.
  NetCdf.Range_Tot = 25001;
  // The opening step sized the arrays for 25000 bins, so 25001 is over that size.
  EXPECT_FALSE(NetCDFFileOpenWriteClose(FALSE, TRUE, FALSE));
}

class VaisalaLogTest : public InstrTest {
protected:
  // Written in binary so that "\r\n" line ends reach the log as given.
  static void WriteText(const std::string &name, const std::string &text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string ReadText(const std::string &name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
};

// Only the two 0R2 lines carrying Ta, Ua and Pa reach the table; the one at 12:38 is separated
// from its time by a space instead of a comma and still counts.
TEST_F(VaisalaLogTest, ZeroR2LinesBecomeTableLines) {
  WriteText("wx.log",
            "2015-06-01,12:34:56,0R2,Ta=23.6C,Ua=45.2P,Pa=999.9H\r\n"
            "2015-06-01,12:35:00,0R1,Dn=123D,Sn=2.5M\r\n"
            "\r\n"
            "no comma here\n"
            "2015-06-01,12:36\n"
            "2015-06-01,12:37:00,0R2,Ta=24.0C,Ua=40P\n"
            "2015-06-01,12:38:00 0R2,Ta=-1.5C,Ua=99.0P,Pa=1013.25H\n");
  TCHAR name[] = L"wx.log";
  EXPECT_TRUE(SimVaisalaExtract(name));
  EXPECT_TRUE(SawText(L"VAISALA LINES PROCESSED=[3] OF TOTAL LINES [7]\n\nSOME LINES SKIPPED - BLANK?"));
  std::string table = ReadText("_Vaisala.txt");
  char expect[300];
  // The expected table uses the same %lf formatting, so the comparison is byte for byte; PT is PH
  // divided by 1.3332237, e.g. 999.9 / 1.3332237 is about 749.98.
  std::snprintf(expect, sizeof expect, "12:34:56 0R2 T=%lf RH=%lf PH=%lf PT=%lf\n12:38:00 0R2 T=%lf RH=%lf PH=%lf PT=%lf\n",
                23.6, 45.2, 999.9, 999.9 / 1.3332237, -1.5, 99.0, 1013.25, 1013.25 / 1.3332237);
  EXPECT_EQ(table, expect);
  EXPECT_NE(table.find("PT=749.98"), std::string::npos);
  // With the companion file present the table stays empty.
  WriteText("wx.logGage", "");
  EXPECT_TRUE(SimVaisalaExtract(name));
  EXPECT_EQ(ReadText("_Vaisala.txt"), "");
}

// The 0R1 and 0R3 lines are both counted as processed but give no table lines. A missing log
// fails, and its box names the file.
TEST_F(VaisalaLogTest, OtherCodesOnlyAndMissingLog) {
  WriteText("other.log", "a,12:00:00,0R1,Dn=1D\na,12:00:01,0R3,Rc=0.0M\n");
  TCHAR name[] = L"other.log";
  EXPECT_TRUE(SimVaisalaExtract(name));
  EXPECT_TRUE(SawText(L"VAISALA LINES PROCESSED=[2]"));
  EXPECT_EQ(ReadText("_Vaisala.txt"), "");
  TCHAR missing[] = L"missing.log";
  EXPECT_FALSE(SimVaisalaExtract(missing));
  EXPECT_TRUE(SawText(L"FAILED TO OPEN ASCII FILE [missing.log] FOR READING\n\nTHE FILE DOES NOT EXIST\n\nABORTING"));
}

}  // namespace
