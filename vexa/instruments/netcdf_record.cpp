// Defaults of the netCDF record: the variable and attribute names and units of
// the lidar record files, the digitizer, GPS and frequency-converter settings,
// and the site texts of this workstation's installation.
#include "vexa/instruments/netcdf_record.h"

namespace {

// Copies src into the fixed buffer, cut to NETCDF_TEXT - 1 bytes and zero-filled to the end, so
// each name stays terminated; "abc" gives 'a','b','c' followed only by zeros. Being constexpr, it
// can run during constant initialization.
constexpr void Text(char (&dst)[NETCDF_TEXT], const char *src) {
  size_t i = 0;
  for (; src[i] != 0 && i + 1 < NETCDF_TEXT; i++) dst[i] = src[i];
  for (; i < NETCDF_TEXT; i++) dst[i] = 0;
}

// The record is built at compile time; n{} zeroes every field that is not set below.
constexpr NETCDFDEF NetCdfInitial() {
  NETCDFDEF n{};
  n.NewFile_Stat = 1;
  // The import sets RecNum_Max to 0 and then to the length of the "record_number" dimension, so
  // this default does not carry into an import.
  n.RecNum_Max = 3;
  n.DelTFlnm_LVal = 900;
  Text(n.Base_TFlnm, "Base_Flnm");
  // The import overwrites this with the entered name plus ".nc" before opening the file.
  Text(n.Num_TFlnm, "Base_Flnm_00");

  Text(n.Units_Nm, "UNITS");
  Text(n.System_Nm, "Backscatter lidar with two-channel photon-counting digitizer");
  Text(n.Location_Nm, "Field station");
  Text(n.Title_Nm, "Lidar backscatter records");
  Text(n.CmdLn_Nm, "v1.0");
  Text(n.History_Nm, "Written by the vexa lidar record writer");
  Text(n.SoftVer_Nm, "N/A");
  Text(n.Instit_Nm, "Operating institution");
  // This text is longer than most; Text cuts it if it does not fit NETCDF_TEXT.
  Text(n.Source_Nm,
       "Backscatter Lidar (Wavelength 1064 nm; Repetition Rate 2.5 kHz; Pulse Energy 40e-6 J; Pulse Length 10 ns; "
       "Divergence #.## mrad; Field of View #.## mrad)");
  Text(n.Converter_Nm, "Frequency converter: LASER (Nd:YAG at 1064 nm)");
  Text(n.Refer_Nm, "N/A");
  Text(n.Comment_Nm, "Research data; ask the operating institution before use");
  // The import looks these names up in the file: Chn1_Nm and Chn2_Nm for the lidar channels,
  // EpochT_Nm for the epoch times, and RecNum_Nm and Range_Nm against the dimension names by exact
  // comparison. Renaming any of them changes which files the import accepts.
  Text(n.Chn1_Nm, "ch1_data");
  Text(n.Chn2_Nm, "ch2_data");
  Text(n.EpochT_Nm, "epoch_time");
  Text(n.MSTime_Nm, "ms_time");
  Text(n.USTime_Nm, "mus_time");
  Text(n.RecNum_Nm, "record_number");
  Text(n.Range_Nm, "range_bin");
  Text(n.Buf_Nm, "buffer");
  Text(n.Chn1Sum_Nm, "ch1_sums");
  Text(n.AZM_Nm, "azm_telescope");
  Text(n.ALT_Nm, "alt_telescope");
  Text(n.DiscLvlA_Nm, "discriminator_level_A_gage_daq");
  Text(n.DiscLvlB_Nm, "discriminator_level_B_gage_daq");
  Text(n.AcqMode_Nm, "acquisition_mode_gage_daq");
  Text(n.SegSz_Nm, "segment_size_logic_gage_daq");
  Text(n.BufSz_Nm, "buffer_write_total_gage_daq");
  Text(n.MonMode_Nm, "monitor_record_mode_gage_daq");
  Text(n.LatGPS_Nm, "latitude_gps");
  Text(n.LngGPS_Nm, "longitude_gps");
  Text(n.AltGPS_Nm, "altitude_gps");
  Text(n.HrsGPS_Nm, "hours_gps");
  Text(n.MinGPS_Nm, "minutes_gps");
  Text(n.SecGPS_Nm, "second_gps");
  Text(n.MonGPS_Nm, "months_gps");
  Text(n.DayGPS_Nm, "days_gps");
  Text(n.YrGPS_Nm, "years_gps");
  Text(n.SatVisible_Nm, "sat_visible_gps");
  Text(n.SatTracked_Nm, "sat_tracked_gps");
  Text(n.LinkedGPS_Nm, "linked_valid_gps");
  Text(n.TimeValidGPS_Nm, "time_valid_gps");
  Text(n.FrqCnvCtrWL_Nm, "center_wavelength_frequency_converter");
  Text(n.FrqCnvNumWL_Nm, "number_wavelengths_frequency_converter");

  Text(n.Chn1_Unit, "photon_count");
  Text(n.Chn2_Unit, "co-add");
  Text(n.Buf_Unit, "ch1_sum");
  Text(n.EpochT_Unit, "epoch_time");
  Text(n.MSTime_Unit, "milli-seconds");
  Text(n.USTime_Unit, "micro-seconds");
  Text(n.AZM_Unit, "degree");
  Text(n.ALT_Unit, "degree");
  Text(n.LatGPS_Unit, "degree_north");
  Text(n.LngGPS_Unit, "degree_east");
  Text(n.AltGPS_Unit, "meter_above_sea_level");
  Text(n.HrsGPS_Unit, "hour");
  Text(n.MinGPS_Unit, "minute");
  Text(n.SecGPS_Unit, "second");
  Text(n.MonGPS_Unit, "month");
  Text(n.DayGPS_Unit, "day");
  Text(n.YrGPS_Unit, "year");
  Text(n.SatVisible_Unit, "absolute_number");
  Text(n.SatTracked_Unit, "absolute_number");
  Text(n.LinkedGPS_Unit, "0:invalid,1:valid");
  Text(n.TimeValidGPS_Unit, "0:invalid,1:valid");
  Text(n.FrqCnvCtrWL_Unit, "nano-meter");
  Text(n.FrqCnvNumWL_Unit, "absolute_number");

  // The writer records the [0] elements of these arrays with each record.
  n.USTime_DAry[0] = n.USTime_DAry[1] = 999.0;
  n.AZM_DAry[0] = n.AZM_DAry[1] = 90.0;
  n.ALT_DAry[0] = n.ALT_DAry[1] = 90.0;
  n.DiscLvlA_DVal = -4000.0;
  n.DiscLvlB_DVal = -5300.0;
  n.AcqMode_DVal = 1.0;
  n.SeqSz_DVal = 25000.0;
  n.BufSz_DVal = 10000.0;
  n.MonMode_DVal = 2.0;
  // The site position is set by the operator; until then the writer records
  // the null point with zero altitude.
  n.LatGPS_DVal = 0.0;
  n.LngGPS_DVal = 0.0;
  n.AltGPS_DVal = 0.0;
  n.MonGPS_DVal = 1.0;
  n.DayGPS_DVal = 1.0;
  n.YrGPS_DVal = 2015.0;
  n.FrqCnvCtrWL_DVal = 1064.0;
  n.FrqCnvNumWL_DVal = 1.0;

  // The import resets Range_Tot to 0 and then takes the length of the "range_bin" dimension.
  n.Range_Tot = 25000;
  n.Buf_Tot = 10000;
  return n;
}

}  // namespace

// constinit requires constant initialization, so NetCdf holds these defaults before any dynamic
// initializer runs. NetCdfInitial and Text must therefore stay constexpr.
constinit NETCDFDEF NetCdf = NetCdfInitial();
