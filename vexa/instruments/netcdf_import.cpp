// The netCDF import: listing of the file's dimensions and variables, the epoch
// times of its records, and the branch of each instrument kind.
#include "vexa/instruments/netcdf_import.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/instruments/netcdf_record.h"
#include "vexa/instruments/sensor_files.h"
#include "vexa/instruments/sensor_match.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"

namespace {

// Variables listed and names kept, and the longest UTF-8 name handed over.
constexpr int kMaxVars = 50;
constexpr int kListedVars = 25;
constexpr size_t kMaxNameBytes = 198;
// Read buffer of the older netCDF formats.
constexpr size_t kReadBuffer = 4u << 20;

struct KINDDEF {
  const TCHAR *upper;
  const TCHAR *lower;
  const TCHAR *word;
};
const KINDDEF kKinds[5] = {{nullptr, nullptr, L"UNKNOWN"},
                           {L"GaGe", L"gage", L"GAGE"},
                           {L"VAISALA", L"vaisala", L"VAISALA"},
                           {L"PICARRO", L"picarro", L"PICARRO"},
                           {L"THORLABS", L"thorlabs", L"THORLABS"}};

// One variable of a sensor kind and its series file.
struct SERIESDEF {
  const char *var;
  const char *file;
  const TCHAR *written;
  const TCHAR *fail;
};
const TCHAR kReadFail[] = L"NETCDF READ\n\nFAILED TO CREATE BINARY FILE [%ls]";
const TCHAR kFuncFail[] = L"NetCDFFileRead()\n\nFAILED TO CREATE BINARY FILE [%ls]";
const SERIESDEF kVaisala[] = {
    {"Ta_air_temperature", "Vaisala_Ta_deg_cel_float.dat", L"VAISALA: TEMPERATURE FILE WRITTEN - SZ=[%ld]\n", kReadFail},
    {"Pa_air_pressure_Torr", "Vaisala_Pa_Torr_float.dat", L"VAISALA: PRESSURE FILE WRITTEN - SZ=[%ld]\n", kReadFail},
    {"mixing_ratio_h2o_pcm", "Vaisala_h2o_PCM_float.dat", L"VAISALA: H2O MIXING RATIO FILE WRITTEN - SZ=[%ld]\n",
     kReadFail}};
const SERIESDEF kPicarro[] = {
    {"co2_data", "Picarro_co2_ppm_float.dat", L"PICARRO: WET CO2 FILE WRITTEN - SZ=[%ld]\n", kReadFail},
    {"ch4_data", "Picarro_ch4_ppm_float.dat", L"PICARRO: WET CH4 FILE WRITTEN - SZ=[%ld]\n", kFuncFail},
    {"h2o_data", "Picarro_h2o_PCM_float.dat", L"PICARRO: H2O FILE WRITTEN - SZ=[%ld]\n", kFuncFail},
    {"co2dry_data", "Picarro_co2dry_ppm_float.dat", L"PICARRO: DRY CO2 FILE WRITTEN - SZ=[%ld]\n", kReadFail},
    {"ch4dry_data", "Picarro_ch4dry_ppm_float.dat", L"PICARRO: DRY CH4 FILE WRITTEN - SZ=[%ld]\n", kFuncFail}};
const SERIESDEF kThorlabs[] = {
    {"temperature_int", "Thorlabs_temperature_int.dat", L"THORLABS: INTERNAL TEMPERATURE FILE WRITTEN - Sz=[%ld]\n",
     kReadFail},
    {"thorlabs_partial_pressure_h2o_magnus", "Thorlabs_partial_pressure_h2o_magnus.dat",
     L"THORLABS: H2O PARTIAL PRESSURE FILE WRITTEN - SZ=[%ld]\n", kReadFail}};

struct SENSORKINDDEF {
  const char *epoch_file;
  const TCHAR *read_question;
  const SERIESDEF *series;
  int count;
};
const SENSORKINDDEF kSensorKinds[5] = {
    {},
    {},
    {"Vaisala_EpochTime.dat", L"VAISALA READ DATA [YES] | ABORT [NO] ?", kVaisala, 3},
    {"Picarro_EpochTime.dat", L"PICARRO READ DATA [YES] | ABORT [NO] ?", kPicarro, 5},
    {"Thorlabs_EpochTime.dat", L"THORLABS READ DATA [YES] | ABORT [NO] ?", kThorlabs, 2}};

const char kGageEpoch[] = "GaGe_EpochTime.dat";
const char kGageSignal[] = "SG100F";
const char kGageBackground[] = "BG100F";

// Dry-air constants of the gas analyzer: CO2 a, b; CH4 c, d; water e, f.
constexpr double kA = -0.012, kB = -0.0002674, kC = -0.00982, kD = -0.0002393, kE = 0.772, kF = 0.02525;

std::wstring W(const char *s) { return Utf8ToWide(s); }

int AskYesNo(const TCHAR *text) { return ShellMessage(L"Question", L"%ls", text); }

// The netCDF library's status: FALSE after the "NetCDF Error" box.
BOOL NcOk(int status) {
  if (status == NC_NOERR) return TRUE;
  ShellMessage(L"Error", L"NetCDF Error: %ls\n", W(nc_strerror(status)).c_str());
  return FALSE;
}

// A refusal of the file: the Warning, FALSE.
BOOL Refuse(const TCHAR *fmt, ...) {
  TCHAR text[1000];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(text, 1000, fmt, ap);
  va_end(ap);
  ShellMessage(L"Warning", L"NetCDFFileRead()\n\n%ls\n\nABORTING", text);
  return FALSE;
}

// Epoch seconds: the double cut toward zero to 32 bits. FALSE for a value
// that is not finite or whose second lies beyond the 32-bit range.
BOOL EpochSecond(double t, LONG *second) {
  if (!(t > -2147483649.0 && t < 2147483648.0)) return FALSE;
  *second = (LONG)t;
  return TRUE;
}

// One run of the import: what it holds is released, the open file closed and
// the slot flag cleared when the run object goes, so every way out ends the
// same.
struct NCRUN {
  // The file as it was when it was handed to the library: checked after the
  // library has read it, before a series made from it replaces an old one.
  CheckedInput input;
  BOOL nc_open = FALSE;
  int rec_dim = -1, range_dim = -1;  // ids of "record_number" and "range_bin"
  double *data_dpt = nullptr;
  float *data_fpt = nullptr;
  double *gas_dpt[5] = {};

  ~NCRUN() {
    DFree1Dim(&data_dpt);
    FFree1Dim(&data_fpt);
    for (double *&p : gas_dpt) DFree1Dim(&p);
    if (nc_open) nc_close(NetCdf.NC_ID);
    Mti.FuncThread_Stat[1] = FALSE;
  }
  // Closes the netCDF file; FALSE after the library's error.
  BOOL CloseNc() {
    if (!nc_open) return TRUE;
    nc_open = FALSE;
    return NcOk(nc_close(NetCdf.NC_ID));
  }
  // Closes the netCDF file and checks that it did not change while the
  // library read it (cut, grown or rewritten); FALSE after the library's
  // error or the Warning that names the file and the cause.
  BOOL CloseChecked();
};

BOOL NCRUN::CloseChecked() {
  if (!CloseNc()) return FALSE;
  const std::wstring cause = input.Fault();
  if (cause.empty()) return TRUE;
  return Refuse(L"INPUT FILE [%ls] %ls\n\nSERIES NOT REPLACED", input.Name(), cause.c_str());
}

// The normal end: the FINISH question (either answer goes on), the message
// window hidden; the run object clears the slot flag.
int Finish(int result) {
  AskYesNo(L"FINISH [YES] | [NO] ?");
  ShellMsgWindowShow(FALSE);
  return result;
}

// Sizes a work array of n elements; FALSE after the Error naming it.
template <typename T>
BOOL WorkArray(T **p, LONG n, short (*realloc1)(T **, LONG), const TCHAR *name) {
  if (realloc1(p, n) == 1) return TRUE;
  ShellMessage(L"Error", L"NetCDFFileRead()\n\n%ls [%ld] - CORE ALLOCATION ERROR", name, (long)n);
  return FALSE;
}

// The id of variable `var`, which must be a numeric variable over exactly
// the given dimensions; FALSE after the library's error or the refusal that
// names the variable.
BOOL VariableOver(const char *var, const int *dims, int ndims, int *id) {
  if (!NcOk(nc_inq_varid(NetCdf.NC_ID, var, id))) return FALSE;
  int got_ndims = 0;
  nc_type type = NC_NAT;
  if (!NcOk(nc_inq_vartype(NetCdf.NC_ID, *id, &type)) || !NcOk(nc_inq_varndims(NetCdf.NC_ID, *id, &got_ndims)))
    return FALSE;
  int got[NC_MAX_VAR_DIMS] = {};
  BOOL same = got_ndims == ndims && NcOk(nc_inq_vardimid(NetCdf.NC_ID, *id, got));
  for (int d = 0; same && d < ndims; d++) same = got[d] == dims[d];
  if (!same)
    return Refuse(ndims == 1 ? L"VARIABLE [%ls] IS NOT OVER THE DIMENSION [record_number] ALONE"
                             : L"VARIABLE [%ls] IS NOT OVER THE DIMENSIONS [record_number, range_bin]",
                  W(var).c_str());
  if (type == NC_CHAR || type == NC_STRING || type > NC_STRING)
    return Refuse(L"VARIABLE [%ls] DOES NOT HOLD NUMBERS", W(var).c_str());
  return TRUE;
}

// Reads a whole variable over the records into data_dpt.
BOOL ReadVariable(int id, double *data_dpt) {
  size_t start[1] = {0}, count[1] = {(size_t)NetCdf.RecNum_Max};
  return NcOk(nc_get_vara_double(NetCdf.NC_ID, id, start, count, data_dpt));
}

// Steps 2 to 7: open the file, list it and read the epoch times. FALSE
// after a message (the caller ends the run with FALSE).
BOOL OpenAndList(NCRUN &run, int kind) {
  std::string name = WideToUtf8(Cnv.NetCdf_TFlnm);
  if (name.size() > kMaxNameBytes) {
    ShellMessage(L"Warning", L"NetCDFFileRead()\n\nFILE NAME [%ls] IS LONGER THAN [%ld] BYTES\n\nABORTING",
                 Cnv.NetCdf_TFlnm, (long)kMaxNameBytes);
    return FALSE;
  }
  std::snprintf(NetCdf.Num_TFlnm, NETCDF_TEXT, "%s.nc", name.c_str());
  // A buffer that takes a whole lidar record in one read (the library's
  // default reads the older formats a disk block at a time).
  size_t buffer = kReadBuffer;
  // The library opens by name and would wait on a FIFO until some writer
  // came, or read a device without end: only a regular file is handed to it.
  // It opens the very file that was checked, by the name of the open
  // descriptor (a file renamed or replaced under the name meanwhile is not
  // read); its size and time are recorded here and checked once the library
  // is done.
  if (!run.input.OpenNative(NetCdf.Num_TFlnm))
    return Refuse(L"FAILED TO OPEN NETCDF FILE [%ls] FOR READING\n\nTHE FILE %ls", W(NetCdf.Num_TFlnm).c_str(),
                  run.input.OpenFault().c_str());
  if (!NcOk(nc__open(run.input.FdPath().c_str(), NC_NOWRITE, &buffer, &NetCdf.NC_ID))) return FALSE;
  run.nc_open = TRUE;
  int ndims = 0, nvars = 0, natts = 0, unlim = -1;
  if (!NcOk(nc_inq(NetCdf.NC_ID, &ndims, &nvars, &natts, &unlim))) return FALSE;
  OpsMsgWindow(L"TYPE=[%ls]\n   FILE=[%ls]\n      NUM DIM=[%d]\n      NUM VAR=[%d]\n      NUM ATT=[%d]\n      NUM "
               L"UNLIMITED DIM=[%d]\n",
               kKinds[kind].word, W(NetCdf.Num_TFlnm).c_str(), ndims, nvars, natts, unlim);

  NetCdf.Range_Tot = 0;
  NetCdf.RecNum_Max = 0;
  for (int d = 0; d < ndims; d++) {
    char dim_name[NC_MAX_NAME + 1] = {};
    size_t len = 0;
    if (!NcOk(nc_inq_dim(NetCdf.NC_ID, d, dim_name, &len))) return FALSE;
    BOOL range = std::strcmp(dim_name, NetCdf.Range_Nm) == 0, records = std::strcmp(dim_name, NetCdf.RecNum_Nm) == 0;
    // The counts size the work arrays and the series: checked before either.
    const long long limit = records ? NETCDF_MAX_RECORDS : NETCDF_MAX_RANGE_BINS;
    if ((range || records) && len > (size_t)limit)
      return Refuse(L"DIMENSION [%ls] OF LENGTH [%llu] IS ABOVE THE LIMIT OF [%lld]", W(dim_name).c_str(),
                    (unsigned long long)len, limit);
    if (range) {
      NetCdf.Range_Tot = (LONG)len;
      run.range_dim = d;
    }
    if (records) {
      NetCdf.RecNum_Max = (LONG)len;
      run.rec_dim = d;
    }
    OpsMsgWindow(L"      [%d] DIM NM=[%ls]\n      [%d] DIM SZ=[%lld]\n", d, W(dim_name).c_str(), d, (long long)len);
  }

  char var_names[kMaxVars][NC_MAX_NAME + 1];
  int v = 0;
  for (; v < nvars && v < kMaxVars; v++) {
    if (!NcOk(nc_inq_varname(NetCdf.NC_ID, v, var_names[v]))) return FALSE;
    if (v < kListedVars) OpsMsgWindow(L"      [%d] VAR NM=[%ls]\n", v, W(var_names[v]).c_str());
  }
  if (v == kMaxVars) ShellMessage(L"Warning", L"NetCDFFileRead()\n\nMAX VARIABLES REACHED [%ld]", (long)kMaxVars);

  if (NetCdf.RecNum_Max == 0) {
    ShellMessage(L"Warning", L"NetCDFFileRead()\n\nRECORD LENGTH ZERO\n\nABORTING");
    return FALSE;
  }
  if (!VariableOver(NetCdf.EpochT_Nm, &run.rec_dim, 1, &NetCdf.EpochT_VarID)) return FALSE;
  double *epoch_dpt = nullptr;
  if (!WorkArray(&epoch_dpt, NetCdf.RecNum_Max, DReAlloc1Dim, L"EpochT_DAry") ||
      !WorkArray(&NetCdf.EpochT_LPt, NetCdf.RecNum_Max, LReAlloc1Dim, L"EpochT_LPt")) {
    DFree1Dim(&epoch_dpt);
    return FALSE;
  }
  BOOL ok = ReadVariable(NetCdf.EpochT_VarID, epoch_dpt);
  for (LONG r = 0; ok && r < NetCdf.RecNum_Max; r++) {
    if (!EpochSecond(epoch_dpt[r], &NetCdf.EpochT_LPt[r]))
      ok = Refuse(L"EPOCH TIME [%lg] OF RECORD [%ld] IS NO SECOND OF THE 32-BIT RANGE", epoch_dpt[r], (long)r);
  }
  DFree1Dim(&epoch_dpt);
  return ok;
}

// The lidar series: epoch seconds, signal and background, kept or dropped
// together.
enum { LIDAR_EPOCH, LIDAR_SIGNAL, LIDAR_BACKGROUND, LIDAR_FILES };
const char *const kLidarFiles[LIDAR_FILES] = {kGageEpoch, kGageSignal, kGageBackground};

// One lidar channel (variable id), record after record, into its float
// series. FALSE after the library's error.
BOOL LidarChannel(NCRUN &run, int id, SENSOROUT *out) {
  for (LONG r = 0; r < NetCdf.RecNum_Max; r++) {
    size_t start[2] = {(size_t)r, 0}, count[2] = {1, (size_t)NetCdf.Range_Tot};
    if (!NcOk(nc_get_vara_double(NetCdf.NC_ID, id, start, count, run.data_dpt))) return FALSE;
    for (LONG i = 0; i < NetCdf.Range_Tot; i++) run.data_fpt[i] = (float)run.data_dpt[i];
    SensorOutFloats(out, run.data_fpt, (size_t)NetCdf.Range_Tot);
  }
  return TRUE;
}

// Lidar digitizer: epoch times, signal "SG100F" and background "BG100F",
// created anew or appended to, all three or none; then the matching is
// offered.
int LidarBranch(NCRUN &run) {
  if (AskYesNo(L"GAGE: READ DATA [YES] | ABORT [NO] ?") != IDYES) {
    if (!run.CloseNc()) return FALSE;
    int result = TRUE;
    if (AskYesNo(L"POST PROCESS DATA [YES] | ABORT [NO] ?") == IDYES)
      result = NetCDFFilePostProc();
    else
      ShellMsgWindowShow(FALSE);
    return result;
  }
  if (NetCdf.Range_Tot <= 0) {
    ShellMessage(L"Warning", L"NetCDFFileRead()\n\nRANGE BIN LENGTH ZERO\n\nABORTING");
    return FALSE;
  }
  const long long points = (long long)NetCdf.RecNum_Max * NetCdf.Range_Tot;
  if (points > NETCDF_MAX_CHANNEL_POINTS)
    return Refuse(L"RECORDS [%ld] x RANGE BINS [%ld] = [%lld] POINTS PER CHANNEL ARE ABOVE THE LIMIT OF [%lld]",
                  (long)NetCdf.RecNum_Max, (long)NetCdf.Range_Tot, points, NETCDF_MAX_CHANNEL_POINTS);
  const int dims[2] = {run.rec_dim, run.range_dim};
  int ch_id[2] = {0, 0};
  if (!VariableOver(NetCdf.Chn1_Nm, dims, 2, &ch_id[0]) || !VariableOver(NetCdf.Chn2_Nm, dims, 2, &ch_id[1]))
    return FALSE;
  BOOL append = FALSE;
  unsigned long long bytes = 0;
  if (SensorFileBytes(kGageEpoch, &bytes))
    append = AskYesNo(L"NETCDF READ\n\nOLD FILES EXIST\n\nOVERWRITE DATA [YES] | APPEND DATA [NO] ?") != IDYES;
  if (append) {
    // All three series grow together or none does.
    for (const char *f : kLidarFiles) {
      if (!SensorFileBytes(f, &bytes)) {
        ShellMessage(L"Error", L"NetCDFFileRead()\n\nFAILED TO APPEND TO BINARY FILE [%ls]", W(f).c_str());
        return FALSE;
      }
    }
  }
  if (!WorkArray(&run.data_dpt, NetCdf.Range_Tot, DReAlloc1Dim, L"data_dpt") ||
      !WorkArray(&run.data_fpt, NetCdf.Range_Tot, FReAlloc1Dim, L"data_fpt"))
    return FALSE;

  SENSOROUT out[LIDAR_FILES];
  int opened = 0;
  for (; opened < LIDAR_FILES; opened++)
    if (!SensorOutOpen(&out[opened], kLidarFiles[opened], append)) break;
  if (opened < LIDAR_FILES) {
    for (int k = 0; k < opened; k++) {
      out[k].ok = FALSE;
      SensorOutClose(&out[k]);
    }
    ShellMessage(L"Error",
                 append ? L"NetCDFFileRead()\n\nFAILED TO APPEND TO BINARY FILE [%ls]"
                        : L"NetCDFFileRead()\n\nFAILED TO CREATE BINARY FILE [%ls]",
                 W(kLidarFiles[opened]).c_str());
    return FALSE;
  }
  OpsMsgWindow(append ? L"GAGE: EPOCH TIME FILE=[%ls] APPENDED\n" : L"GAGE: EPOCH TIME FILE=[%ls] CREATED\n",
               W(kGageEpoch).c_str());
  SensorOutLongs(&out[LIDAR_EPOCH], NetCdf.EpochT_LPt, (size_t)NetCdf.RecNum_Max);
  OpsMsgWindow(append ? L"GAGE: SIG FILE=[%ls] APPENDED\n" : L"GAGE: SIG FILE=[%ls] CREATED\n", W(kGageSignal).c_str());
  BOOL ok = LidarChannel(run, ch_id[0], &out[LIDAR_SIGNAL]);
  if (ok) {
    OpsMsgWindow(L"GAGE: SIG FILE WRITTEN - SZ=[%lld]\n", points);
    OpsMsgWindow(append ? L"GAGE: BKG FILE [%ls] APPENDING\n" : L"GAGE: BKG FILE=[%ls] CREATED\n",
                 W(kGageBackground).c_str());
    ok = LidarChannel(run, ch_id[1], &out[LIDAR_BACKGROUND]);
  }
  // The library has read all it needs: the file must have stood meanwhile.
  if (ok) ok = run.CloseChecked();
  if (!ok) {
    // The library's error or the changed file was named: the series stay as
    // they were.
    for (SENSOROUT &o : out) o.ok = FALSE;
  }
  int failed = -1;
  if (!SensorOutCloseAll(out, LIDAR_FILES, &failed)) {
    if (ok)
      ShellMessage(L"Error", L"NetCDFFileRead()\n\nFAILED TO WRITE BINARY FILE [%ls]", W(kLidarFiles[failed]).c_str());
    return FALSE;
  }
  OpsMsgWindow(L"GAGE: BGK FILE WRITTEN - SZ=[%lld]\n", points);
  DFree1Dim(&run.data_dpt);
  FFree1Dim(&run.data_fpt);
  if (!run.CloseNc()) return FALSE;
  if (AskYesNo(L"POST PROCESS DATA [YES] | ABORT [NO] ?") == IDYES) return Finish(NetCDFFilePostProc());
  return TRUE;
}

// Asks for the gas analyzer's delay in whole seconds; FALSE when the user
// cancelled or gave no whole number (the import then ends).
BOOL AskDelayShift(LONG *shift) {
  if (OpsLinks.DspEditPostKillDialog == nullptr) return OpsNotAvailable(L"PICARRO: DELAY TIME SHIFT INPUT");
  TStrCopyCut(Dsp.EditPostKill_DspStr, 500, L"PICARRO: DELAY TIME SHIFT: ENTER (SEC) ?");
  TStrCopyCut(Dsp.EditPostKill_InputStr, 500, L"-325");
  if (!OpsLinks.DspEditPostKillDialog()) return FALSE;
  long value = 0;
  TCHAR rest[2] = {};
  if (std::swscanf(Dsp.EditPostKill_InputStr, L"%ld %1ls", &value, rest) != 1 || value < INT32_MIN ||
      value > INT32_MAX) {
    ShellMessage(L"Warning", L"PICARRO: DELAY TIME SHIFT [%ls] IS NOT A WHOLE NUMBER OF SECONDS\n\nABORTING",
                 Dsp.EditPostKill_InputStr);
    return FALSE;
  }
  *shift = (LONG)value;
  return TRUE;
}

// The gas analyzer's check of its dry-air values: for every record the water
// value x that solves e (x + f x^2) = h, and the dry CO2 and CH4 it gives,
// shown beside the recorded ones; asked for every tenth record.
void DryAirCheck(NCRUN &run) {
  double *co2 = run.gas_dpt[0], *ch4 = run.gas_dpt[1], *h2o = run.gas_dpt[2], *co2dry = run.gas_dpt[3],
         *ch4dry = run.gas_dpt[4];
  for (LONG i = 0; i < NetCdf.RecNum_Max; i++) {
    if (i % 10 == 0) {
      if (AskYesNo(L"PICARRO DRY AIR CALCULATION\n\nCONTINUE [YES] | CANCEL [NO] ?") != IDYES) return;
      ShellMsgWindowShow(FALSE);
    }
    double h = h2o[i];
    double x = (-kE + std::sqrt(kE * kE + 4.0 * kE * kF * h)) / (2.0 * kE * kF);
    double h_rep = kE * (x + kF * x * x);
    OpsMsgWindow(L"[%2ld] H2O:ORIG CALC=[%10.6lf] [%10.6lf]  REP=[%10.6lf]\n", (long)i, h, h_rep, x);
    h2o[i] = x;
    double co2_cor = co2[i] / (1.0 + kA * x + kB * x * x);
    double ch4_cor = ch4[i] / (1.0 + kC * x + kD * x * x);
    OpsMsgWindow(L"[%2ld] DRY:CALC  CO2=[%10.6lf] [%10.6lf]  CH4=[%10.6lf] [%10.6lf]\n", (long)i, co2dry[i], co2_cor,
                 ch4dry[i], ch4_cor);
    OpsMsgWindow(L"[%2ld] WET:DIFF  CO2=[%10.6lf] [%10.6lf]  CH4=[%10.6lf] [%10.6lf]\n", (long)i, co2[i],
                 100.0 * (co2dry[i] - co2[i]) / co2[i], ch4[i], 100.0 * (ch4dry[i] - ch4[i]) / ch4[i]);
    double co2_self = co2_cor / (1.0 - ch4_cor * 1e-6);
    double ch4_self = ch4_cor / (1.0 - co2_cor * 1e-6);
    OpsMsgWindow(L"[%2ld] DRY:SELF  CO2=[%10.6lf] [%10.6lf]  CH4=[%10.6lf] [%10.6lf]\n\n", (long)i, co2dry[i],
                 co2_self, ch4dry[i], ch4_self);
  }
}

// The outputs of a sensor kind, written under temporary names and committed
// at the end, so that a variable that cannot be read leaves every series of
// the kind as it was.
struct SENSORSET {
  SENSOROUT out[7];
  const char *file[7] = {};
  const TCHAR *written[7] = {};
  BOOL open[7] = {};
  int n = 0;

  // Opens the next output; FALSE (nothing to write to) after the Error `fail`.
  SENSOROUT *Open(const char *name, const TCHAR *fail, const TCHAR *written_fmt) {
    const int k = n++;
    file[k] = name;
    written[k] = written_fmt;
    open[k] = SensorOutOpen(&out[k], name, FALSE);
    if (!open[k]) {
      ShellMessage(L"Error", fail, W(name).c_str());
      return nullptr;
    }
    return &out[k];
  }
  // Drops every output not committed yet.
  void Abandon() {
    for (int k = 0; k < n; k++)
      if (open[k]) {
        out[k].ok = FALSE;
        SensorOutClose(&out[k]);
        open[k] = FALSE;
      }
  }
  // Commits the outputs one by one; each written text follows its commit.
  void Commit(size_t records) {
    for (int k = 0; k < n; k++) {
      if (!open[k]) continue;
      open[k] = FALSE;
      if (!SensorOutClose(&out[k]))
        ShellMessage(L"Error", L"NETCDF READ\n\nFAILED TO WRITE BINARY FILE [%ls]", W(file[k]).c_str());
      else if (written[k])
        OpsMsgWindow(written[k], (long)records);
    }
  }
  ~SENSORSET() { Abandon(); }
};

// Writes the epoch seconds plus `shift` in blocks (the shift is known to keep
// them within 32 bits).
void WriteShifted(SENSOROUT *out, const LONG *v, size_t n, LONG shift) {
  LONG block[4096];
  for (size_t at = 0; at < n;) {
    const size_t k = std::min(n - at, sizeof block / sizeof block[0]);
    for (size_t i = 0; i < k; i++) block[i] = v[at + i] + shift;
    SensorOutLongs(out, block, k);
    at += k;
  }
}

// Weather station, gas analyzer and humidity sensor: their epoch times and
// one float series per variable, each created anew.
int SensorBranch(NCRUN &run, int kind) {
  const SENSORKINDDEF &k = kSensorKinds[kind];
  if (AskYesNo(k.read_question) != IDYES) {
    run.CloseNc();
    return TRUE;
  }
  const size_t n = (size_t)NetCdf.RecNum_Max;
  // Every variable is found, and the arrays are made, before a file is touched.
  int ids[5] = {};
  for (int s = 0; s < k.count; s++)
    if (!VariableOver(k.series[s].var, &run.rec_dim, 1, &ids[s])) return FALSE;
  if (!WorkArray(&run.data_dpt, NetCdf.RecNum_Max, DReAlloc1Dim, L"data_dpt") ||
      !WorkArray(&run.data_fpt, NetCdf.RecNum_Max, FReAlloc1Dim, L"data_fpt"))
    return FALSE;
  static const TCHAR *const kGasNames[5] = {L"co2_dpt", L"ch4_dpt", L"h2o_dpt", L"co2dry_dpt", L"ch4dry_dpt"};
  for (int g = 0; kind == 3 && g < 5; g++)
    if (!WorkArray(&run.gas_dpt[g], NetCdf.RecNum_Max, DReAlloc1Dim, kGasNames[g])) return FALSE;

  SENSORSET set;
  if (SENSOROUT *o = set.Open(k.epoch_file, kReadFail, nullptr)) SensorOutLongs(o, NetCdf.EpochT_LPt, n);
  if (kind == 3) {
    LONG shift = 0;
    if (!AskDelayShift(&shift)) {
      // The recorded seconds are kept; nothing else is written.
      if (!run.CloseChecked()) return FALSE;
      set.Commit(n);
      return Finish(TRUE);
    }
    for (size_t r = 0; r < n; r++) {
      const long long t = (long long)NetCdf.EpochT_LPt[r] + shift;
      if (t < INT32_MIN || t > INT32_MAX) {
        Refuse(L"PICARRO: DELAY TIME SHIFT [%ld] MOVES EPOCH TIME [%ld] OF RECORD [%ld] BEYOND THE 32-BIT RANGE",
               (long)shift, (long)NetCdf.EpochT_LPt[r], (long)r);
        return FALSE;
      }
    }
    if (SENSOROUT *o = set.Open("Picarro_EpochTimeS.dat", kReadFail, nullptr))
      WriteShifted(o, NetCdf.EpochT_LPt, n, shift);
  }
  for (int s = 0; s < k.count; s++) {
    const SERIESDEF &d = k.series[s];
    if (!ReadVariable(ids[s], run.data_dpt)) return FALSE;
    for (size_t r = 0; r < n; r++) run.data_fpt[r] = (float)run.data_dpt[r];
    if (kind == 3) std::memcpy(run.gas_dpt[s], run.data_dpt, n * sizeof(double));
    if (SENSOROUT *o = set.Open(d.file, d.fail, d.written)) SensorOutFloats(o, run.data_fpt, n);
  }
  if (!run.CloseChecked()) return FALSE;
  set.Commit(n);
  if (kind == 3) DryAirCheck(run);
  return Finish(TRUE);
}

}  // namespace

int NetCdfKind(const TCHAR *flnm) {
  for (int k = 1; k <= 4; k++) {
    size_t len = std::wcslen(kKinds[k].upper);
    if (std::wcsncmp(flnm, kKinds[k].upper, len) == 0 || std::wcsncmp(flnm, kKinds[k].lower, len) == 0) return k;
  }
  return 0;
}

int NetCDFFileRead(void) {
  NCRUN run;
  const int kind = NetCdfKind(Cnv.NetCdf_TFlnm);
  if (kind == 0 && AskYesNo(L"POST PROCESS DATA [YES] | ABORT [NO] ?") == IDYES) return NetCDFFilePostProc();
  if (!OpenAndList(run, kind)) return FALSE;
  switch (kind) {
    case 1:
      return LidarBranch(run);
    case 2:
    case 3:
    case 4:
      return SensorBranch(run, kind);
    default:
      ShellMessage(L"Warning", L"UNKNOWN TYPE FOR FILE=[%ls]", W(NetCdf.Num_TFlnm).c_str());
      if (!run.CloseNc()) return FALSE;
      return Finish(TRUE);
  }
}
