// Writing lidar records into netCDF-4 part files.
#include "vexa/instruments/lidar_writer.h"

#include <netcdf.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/views.h"
#include "vexa/instruments/netcdf_record.h"
#include "vexa/records/dsp.h"

namespace {

// Sizes the open step allocated; a write never reaches beyond them.
LONG alloc_range = 0;
LONG alloc_buf = 0;

// Shows the library's text for any status other than NC_NOERR. Returning FALSE lets callers chain
// calls with || so the first failure stops the step.
BOOL NcOk(int status) {
  if (status == NC_NOERR) return TRUE;
  ShellMessage(L"Error", L"NetCDF Error: %ls\n", Utf8ToWide(nc_strerror(status)).c_str());
  return FALSE;
}

// A scalar setting: its name, value, id and unit (null: no unit attribute).
struct SCALARDEF {
  // Member pointers let one loop in each stage define, label and write all 21 settings of NetCdf.
  char (NETCDFDEF::*name)[NETCDF_TEXT];
  double NETCDFDEF::*value;
  int NETCDFDEF::*id;
  char (NETCDFDEF::*unit)[NETCDF_TEXT];
};
const SCALARDEF kScalars[21] = {
    {&NETCDFDEF::DiscLvlA_Nm, &NETCDFDEF::DiscLvlA_DVal, &NETCDFDEF::DiscLvlA_VarID, nullptr},
    {&NETCDFDEF::DiscLvlB_Nm, &NETCDFDEF::DiscLvlB_DVal, &NETCDFDEF::DiscLvlB_VarID, nullptr},
    {&NETCDFDEF::AcqMode_Nm, &NETCDFDEF::AcqMode_DVal, &NETCDFDEF::AcqMode_VarID, nullptr},
    {&NETCDFDEF::SegSz_Nm, &NETCDFDEF::SeqSz_DVal, &NETCDFDEF::SeqSz_VarID, nullptr},
    {&NETCDFDEF::BufSz_Nm, &NETCDFDEF::BufSz_DVal, &NETCDFDEF::BufSz_VarID, nullptr},
    {&NETCDFDEF::MonMode_Nm, &NETCDFDEF::MonMode_DVal, &NETCDFDEF::MonMode_VarID, nullptr},
    {&NETCDFDEF::LatGPS_Nm, &NETCDFDEF::LatGPS_DVal, &NETCDFDEF::LatGPS_VarID, &NETCDFDEF::LatGPS_Unit},
    {&NETCDFDEF::LngGPS_Nm, &NETCDFDEF::LngGPS_DVal, &NETCDFDEF::LngGPS_VarID, &NETCDFDEF::LngGPS_Unit},
    {&NETCDFDEF::AltGPS_Nm, &NETCDFDEF::AltGPS_DVal, &NETCDFDEF::AltGPS_VarID, &NETCDFDEF::AltGPS_Unit},
    {&NETCDFDEF::HrsGPS_Nm, &NETCDFDEF::HrsGPS_DVal, &NETCDFDEF::HrsGPS_VarID, &NETCDFDEF::HrsGPS_Unit},
    {&NETCDFDEF::MinGPS_Nm, &NETCDFDEF::MinGPS_DVal, &NETCDFDEF::MinGPS_VarID, &NETCDFDEF::MinGPS_Unit},
    {&NETCDFDEF::SecGPS_Nm, &NETCDFDEF::SecGPS_DVal, &NETCDFDEF::SecGPS_VarID, &NETCDFDEF::SecGPS_Unit},
    {&NETCDFDEF::MonGPS_Nm, &NETCDFDEF::MonGPS_DVal, &NETCDFDEF::MonGPS_VarID, &NETCDFDEF::MonGPS_Unit},
    {&NETCDFDEF::DayGPS_Nm, &NETCDFDEF::DayGPS_DVal, &NETCDFDEF::DayGPS_VarID, &NETCDFDEF::DayGPS_Unit},
    {&NETCDFDEF::YrGPS_Nm, &NETCDFDEF::YrGPS_DVal, &NETCDFDEF::YrGPS_VarID, &NETCDFDEF::YrGPS_Unit},
    {&NETCDFDEF::SatVisible_Nm, &NETCDFDEF::SatVisible_DVal, &NETCDFDEF::SatVisible_VarID,
     &NETCDFDEF::SatVisible_Unit},
    {&NETCDFDEF::SatTracked_Nm, &NETCDFDEF::SatTracked_DVal, &NETCDFDEF::SatTracked_VarID,
     &NETCDFDEF::SatTracked_Unit},
    {&NETCDFDEF::LinkedGPS_Nm, &NETCDFDEF::LinkedGPS_DVal, &NETCDFDEF::LinkedGPS_VarID, &NETCDFDEF::LinkedGPS_Unit},
    {&NETCDFDEF::TimeValidGPS_Nm, &NETCDFDEF::TimeValidGPS_DVal, &NETCDFDEF::TimeValid_VarID,
     &NETCDFDEF::TimeValidGPS_Unit},
    {&NETCDFDEF::FrqCnvCtrWL_Nm, &NETCDFDEF::FrqCnvCtrWL_DVal, &NETCDFDEF::FrqCnvCtrWL_VarID,
     &NETCDFDEF::FrqCnvCtrWL_Unit},
    {&NETCDFDEF::FrqCnvNumWL_Nm, &NETCDFDEF::FrqCnvNumWL_DVal, &NETCDFDEF::FrqCnvNumWL_VarID,
     &NETCDFDEF::FrqCnvNumWL_Unit}};

// A text attribute of its text's length (without the terminator).
int PutText(int nc, int var, const char *name, const char *text) {
  // The length excludes the terminator, so the stored attribute has exactly strlen(text)
  // characters.
  return nc_put_att_text(nc, var, name, std::strlen(text), text);
}

// Resets the part and record counters and marks a new file, so the next write creates part 0. The
// base name is clipped to fit NETCDF_TEXT; if the clock string fails, the previous base is kept.
BOOL OpenStep() {
  NETCDFDEF &n = NetCdf;
  n.Flnm_Ct = 0;
  n.RecNum_Ct = 0;
  n.NewFile_Stat = 1;
  if (GetCurrentDateTimeStr()) {
    std::string base = WideToUtf8(Dsp.DateTime_TFlnm);
    if (base.size() > NETCDF_TEXT - 1) base.resize(NETCDF_TEXT - 1);
    std::snprintf(n.Base_TFlnm, NETCDF_TEXT, "%s", base.c_str());
  }
  // Each part holds 900 records of 25000 range points and 10000 buffer points, and these totals
  // are also written as the sequence and buffer settings.
  n.DelTFlnm_LVal = 900;
  n.Range_Tot = 25000;
  n.Buf_Tot = 10000;
  n.SeqSz_DVal = n.Range_Tot;
  n.BufSz_DVal = n.Buf_Tot;
  if (DReAlloc1Dim(&n.Chn1_DPt, n.Range_Tot) != 1 || LReAlloc1Dim(&n.Chn1_LPt, n.Range_Tot) != 1 ||
      DReAlloc1Dim(&n.Chn2_DPt, n.Range_Tot) != 1 || LReAlloc1Dim(&n.Chn2_LPt, n.Range_Tot) != 1 ||
      DReAlloc1Dim(&n.Range_DPt, n.Range_Tot) != 1 || DReAlloc1Dim(&n.DataSum_DPt, n.Buf_Tot) != 1 ||
      LReAlloc1Dim(&n.DataSum_LPt, n.Buf_Tot) != 1 || DReAlloc1Dim(&n.Buf_DPt, n.Buf_Tot) != 1) {
    // Zero sizes make WriteStep refuse every write until an open step succeeds.
    alloc_range = alloc_buf = 0;
    ShellMessage(L"Error", L"NetCDFFileOpenWriteClose()\n\nChn1_DPt, etc - CORE ALLOCATION ERROR");
    return FALSE;
  }
  alloc_range = n.Range_Tot;
  alloc_buf = n.Buf_Tot;
  return TRUE;
}

// Defines the dimensions, variables and attributes of a new part file and
// writes its coordinates and settings.
BOOL DefineNewFile() {
  NETCDFDEF &n = NetCdf;
  const int nc = n.NC_ID;
  // The unlimited record dimension lets records be appended one at a time to the variables built
  // on it.
  if (!NcOk(nc_def_dim(nc, n.RecNum_Nm, NC_UNLIMITED, &n.RecNum_DimID)) ||
      !NcOk(nc_def_dim(nc, n.Range_Nm, (size_t)n.Range_Tot, &n.Range_DimID)) ||
      !NcOk(nc_def_dim(nc, n.Buf_Nm, (size_t)n.Buf_Tot, &n.Buf_DimID)))
    return FALSE;
  // Channels 1 and 2 are laid out as record x range, and the sum as record x buffer; the time and
  // angle variables have only the record dimension.
  n.Chn_2DimID[0] = n.RecNum_DimID;
  n.Chn_2DimID[1] = n.Range_DimID;
  n.RecNum_1DimID[0] = n.RecNum_DimID;
  n.RecNum_1DimID[1] = n.Buf_DimID;
  for (int *d : {n.EpochT_1DimID, n.AZM_1DimID, n.ALT_1DimID, n.MSTime_1DimID, n.USTime_1DimID}) d[0] = n.RecNum_DimID;
  if (!NcOk(nc_def_var(nc, n.Range_Nm, NC_DOUBLE, 1, &n.Range_DimID, &n.Range_VarID)) ||
      !NcOk(nc_def_var(nc, n.Buf_Nm, NC_DOUBLE, 1, &n.Buf_DimID, &n.Buf_VarID)) ||
      !NcOk(nc_def_var(nc, n.Chn1_Nm, NC_DOUBLE, 2, n.Chn_2DimID, &n.Chn1_VarID)) ||
      !NcOk(nc_def_var(nc, n.Chn2_Nm, NC_DOUBLE, 2, n.Chn_2DimID, &n.Chn2_VarID)) ||
      !NcOk(nc_def_var(nc, n.Chn1Sum_Nm, NC_DOUBLE, 2, n.RecNum_1DimID, &n.Chn1Sum_VarID)) ||
      !NcOk(nc_def_var(nc, n.EpochT_Nm, NC_DOUBLE, 1, n.EpochT_1DimID, &n.EpochT_VarID)) ||
      !NcOk(nc_def_var(nc, n.MSTime_Nm, NC_DOUBLE, 1, n.MSTime_1DimID, &n.MSTime_VarID)) ||
      !NcOk(nc_def_var(nc, n.USTime_Nm, NC_DOUBLE, 1, n.USTime_1DimID, &n.USTime_VarID)) ||
      !NcOk(nc_def_var(nc, n.AZM_Nm, NC_DOUBLE, 1, n.AZM_1DimID, &n.AZM_VarID)) ||
      !NcOk(nc_def_var(nc, n.ALT_Nm, NC_DOUBLE, 1, n.ALT_1DimID, &n.ALT_VarID)))
    return FALSE;
  // Each setting is a scalar, a variable with no dimensions.
  for (const SCALARDEF &s : kScalars)
    if (!NcOk(nc_def_var(nc, n.*s.name, NC_DOUBLE, 0, nullptr, &(n.*s.id)))) return FALSE;

  struct UNITDEF {
    int id;
    const char *unit;
  };
  const UNITDEF units[] = {{n.EpochT_VarID, n.EpochT_Unit}, {n.MSTime_VarID, n.MSTime_Unit},
                           {n.USTime_VarID, n.USTime_Unit}, {n.Chn1_VarID, n.Chn1_Unit},
                           {n.Chn2_VarID, n.Chn2_Unit},     {n.Chn1Sum_VarID, n.Buf_Unit},
                           {n.AZM_VarID, n.AZM_Unit},       {n.ALT_VarID, n.ALT_Unit}};
  for (const UNITDEF &u : units)
    if (!NcOk(PutText(nc, u.id, n.Units_Nm, u.unit))) return FALSE;
  // Only settings that have a unit member receive a units attribute.
  for (const SCALARDEF &s : kScalars)
    if (s.unit && !NcOk(PutText(nc, n.*s.id, n.Units_Nm, n.*s.unit))) return FALSE;

  struct GLOBALDEF {
    const char *name;
    const char *text;
  };
  const GLOBALDEF globals[] = {{"SYSTEM", n.System_Nm},     {"LOCATION", n.Location_Nm},
                               {"TITLE", n.Title_Nm},       {"COMMAND_LINE", n.CmdLn_Nm},
                               {"HISTORY", n.History_Nm},   {"SOFTWARE_VERSION", n.SoftVer_Nm},
                               {"INSTITUTION", n.Instit_Nm}, {"SOURCE", n.Source_Nm},
                               {"SOURCE", n.Source_Nm},     {"CONVERTER", n.Converter_Nm},
                               {"REFERENCES", n.Refer_Nm},  {"COMMENT", n.Comment_Nm}};
  for (const GLOBALDEF &g : globals)
    if (!NcOk(PutText(nc, NC_GLOBAL, g.name, g.text))) return FALSE;
  // nc_enddef leaves define mode. The range and buffer coordinates and every setting are then
  // written once per part file.
  if (!NcOk(nc_enddef(nc)) || !NcOk(nc_put_var_double(nc, n.Range_VarID, n.Range_DPt)) ||
      !NcOk(nc_put_var_double(nc, n.Buf_VarID, n.Buf_DPt)))
    return FALSE;
  for (const SCALARDEF &s : kScalars)
    if (!NcOk(nc_put_var_double(nc, n.*s.id, &(n.*s.value)))) return FALSE;
  return TRUE;
}

// The epoch second from the clock, into the record members.
void ClockEpoch() {
  // If the clock cannot be read, the previous begin second is used again.
  if (GetCurrentEpochTime()) NetCdf.BegTFlnm_LVal = Dsp.EpochTime_LVal;
  NetCdf.EpochT_DAry[0] = NetCdf.BegTFlnm_LVal;
}

BOOL WriteStep() {
  NETCDFDEF &n = NetCdf;
  // A write is refused unless the arrays exist and the totals fit the sizes the open step
  // allocated.
  if (n.Chn1_LPt == nullptr || n.Range_Tot <= 0 || n.Buf_Tot <= 0 || n.Range_Tot > alloc_range ||
      n.Buf_Tot > alloc_buf) {
    ShellMessage(L"Warning", L"NetCDFFileOpenWriteClose()\n\nRECORD ARRAYS NOT PREPARED FOR RANGE [%ld] BUFFER [%ld]\n\n"
                             L"ABORTING",
                 (long)n.Range_Tot, (long)n.Buf_Tot);
    return FALSE;
  }
  // The counts go over as they were recorded.
  for (LONG i = 0; i < n.Range_Tot; i++) {
    n.Chn1_DPt[i] = n.Chn1_LPt[i];
    n.Chn2_DPt[i] = n.Chn2_LPt[i];
  }
  for (LONG i = 0; i < n.Buf_Tot; i++) n.DataSum_DPt[i] = n.DataSum_LPt[i];
  // A new part is created at the first write after an open or after a full part was closed.
  if (n.NewFile_Stat) {
    n.NewFile_Stat = 0;
    ClockEpoch();
    n.EndTFlnm_LVal = n.BegTFlnm_LVal + n.DelTFlnm_LVal;
    char part[24];
    // Flnm_Ct 3, for example, gives "_PART_0003.nc".
    std::snprintf(part, sizeof part, "_PART_%.4ld.nc", (long)n.Flnm_Ct);
    std::string name = std::string("KELP_") + n.Base_TFlnm + part;
    if (name.size() >= NETCDF_TEXT) {
      // NewFile_Stat is set back so the next write tries creating the part again.
      n.NewFile_Stat = 1;
      ShellMessage(L"Warning", L"NetCDFFileOpenWriteClose()\n\nPART FILE NAME [%ls] TOO LONG\n\nABORTING",
                   Utf8ToWide(name).c_str());
      return FALSE;
    }
    std::memcpy(n.Num_TFlnm, name.c_str(), name.size() + 1);
    // NC_CLOBBER overwrites a file of the same name.
    if (!NcOk(nc_create(n.Num_TFlnm, NC_NETCDF4 | NC_CLOBBER, &n.NC_ID))) {
      n.NewFile_Stat = 1;
      return FALSE;
    }
    ShellStatus(3, L"FILE [%ls] CREATED", Utf8ToWide(n.Num_TFlnm).c_str());
    if (!DefineNewFile()) {
      // The half-made part is given up; the next record starts it again.
      nc_close(n.NC_ID);
      n.NewFile_Stat = 1;
      return FALSE;
    }
  }
  ClockEpoch();
  // r is the record's index within the current part. Each channel write covers 1 x Range_Tot
  // values starting at (r, 0), and the sum write covers 1 x Buf_Tot values.
  const size_t r = (size_t)n.RecNum_Ct;
  n.Chn_BegIdx[0] = n.Chn1Sum_BegIdx[0] = r;
  n.Chn_BegIdx[1] = n.Chn1Sum_BegIdx[1] = 0;
  n.Chn_TotIdx[0] = n.Chn1Sum_TotIdx[0] = 1;
  n.Chn_TotIdx[1] = (size_t)n.Range_Tot;
  n.Chn1Sum_TotIdx[1] = (size_t)n.Buf_Tot;
  for (size_t *b : {n.EpochT_BegIdx, n.MSTime_BegIdx, n.USTime_BegIdx, n.AZM_BegIdx, n.ALT_BegIdx}) b[0] = r;
  for (size_t *t : {n.EpochT_TotIdx, n.MSTime_TotIdx, n.USTime_TotIdx, n.AZM_TotIdx, n.ALT_TotIdx}) t[0] = 1;
  const int nc = n.NC_ID;
  if (!NcOk(nc_put_vara_double(nc, n.Chn1_VarID, n.Chn_BegIdx, n.Chn_TotIdx, n.Chn1_DPt)) ||
      !NcOk(nc_put_vara_double(nc, n.Chn2_VarID, n.Chn_BegIdx, n.Chn_TotIdx, n.Chn2_DPt)) ||
      !NcOk(nc_put_vara_double(nc, n.Chn1Sum_VarID, n.Chn1Sum_BegIdx, n.Chn1Sum_TotIdx, n.DataSum_DPt)) ||
      !NcOk(nc_put_vara_double(nc, n.EpochT_VarID, n.EpochT_BegIdx, n.EpochT_TotIdx, n.EpochT_DAry)) ||
      !NcOk(nc_put_vara_double(nc, n.MSTime_VarID, n.MSTime_BegIdx, n.MSTime_TotIdx, n.MSTime_DAry)) ||
      !NcOk(nc_put_vara_double(nc, n.USTime_VarID, n.USTime_BegIdx, n.USTime_TotIdx, n.USTime_DAry)) ||
      !NcOk(nc_put_vara_double(nc, n.AZM_VarID, n.AZM_BegIdx, n.AZM_TotIdx, n.AZM_DAry)) ||
      !NcOk(nc_put_vara_double(nc, n.ALT_VarID, n.ALT_BegIdx, n.ALT_TotIdx, n.ALT_DAry)))
    return FALSE;
  n.RecNum_Ct += 1;
  // After DelTFlnm_LVal records the part is closed and the counters move on to the next part, even
  // if the close fails; the close result is returned.
  if (n.RecNum_Ct >= n.DelTFlnm_LVal) {
    // A full part file is on the disk, with its name, once it is closed.
    BOOL closed = NcOk(nc_close(nc)) && PlatformSyncFile(Utf8ToWide(n.Num_TFlnm).c_str());
    n.NewFile_Stat = 1;
    n.RecNum_Ct = 0;
    n.Flnm_Ct += 1;
    return closed;
  }
  return TRUE;
}

}  // namespace

// Runs the steps in the order open, write, close, and stops at the first one that fails.
BOOL NetCDFFileOpenWriteClose(BOOL open_stat, BOOL wt_stat, BOOL close_stat) {
  if (open_stat && !OpenStep()) return FALSE;
  if (wt_stat && !WriteStep()) return FALSE;
  // Closes whichever part is open under NC_ID and syncs its file to disk.
  if (close_stat && !(NcOk(nc_close(NetCdf.NC_ID)) && PlatformSyncFile(Utf8ToWide(NetCdf.Num_TFlnm).c_str()))) return FALSE;
  return TRUE;
}
