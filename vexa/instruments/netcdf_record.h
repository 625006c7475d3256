// The netCDF record: the names, units, settings and work arrays of the netCDF
// instrument import and of the lidar record writer. One global instance,
// NetCdf, statically initialised; nothing outside this subsystem reads it.
//
// Text members are 8-bit, zero-terminated, 256 bytes, handed to the netCDF
// library as they stand. Integer members are 32-bit (LONG); the index arrays
// of the library's calls are size_t.
#pragma once

#include <cstddef>

#include "platform/types.h"

#define NETCDF_TEXT 256

struct NETCDFDEF {
  // Control.
  BOOL NewFile_Stat;               // writer: the next record opens a new part file
  BOOL Restart_Stat;               // not used
  int NC_ID;                       // id of the open netCDF file
  LONG Flnm_Ct;                    // writer: number of the current part file
  LONG RecNum_Ct;                  // writer: records written to the current part file
  LONG RecNum_Max;                 // import: length of the "record_number" dimension
  LONG BegTFlnm_LVal;              // writer: epoch second of the part's start, then of each record
  LONG EndTFlnm_LVal;              // writer: BegTFlnm_LVal + DelTFlnm_LVal
  LONG DelTFlnm_LVal;              // writer: records per part file
  char Base_TFlnm[NETCDF_TEXT];    // writer: base of the part-file names
  char Num_TFlnm[NETCDF_TEXT];     // the netCDF file in use (import: entered name + ".nc")

  // Attribute and variable names.
  char Units_Nm[NETCDF_TEXT];
  char System_Nm[NETCDF_TEXT];
  char Location_Nm[NETCDF_TEXT];
  char Title_Nm[NETCDF_TEXT];
  char CmdLn_Nm[NETCDF_TEXT];
  char History_Nm[NETCDF_TEXT];
  char SoftVer_Nm[NETCDF_TEXT];
  char Instit_Nm[NETCDF_TEXT];
  char Source_Nm[NETCDF_TEXT];
  char Converter_Nm[NETCDF_TEXT];
  char Refer_Nm[NETCDF_TEXT];
  char Comment_Nm[NETCDF_TEXT];
  char Chn1_Nm[NETCDF_TEXT];
  char Chn2_Nm[NETCDF_TEXT];
  char EpochT_Nm[NETCDF_TEXT];
  char MSTime_Nm[NETCDF_TEXT];
  char USTime_Nm[NETCDF_TEXT];
  char RecNum_Nm[NETCDF_TEXT];
  char Range_Nm[NETCDF_TEXT];
  char Buf_Nm[NETCDF_TEXT];
  char Chn1Sum_Nm[NETCDF_TEXT];
  char AZM_Nm[NETCDF_TEXT];
  char ALT_Nm[NETCDF_TEXT];
  char DiscLvlA_Nm[NETCDF_TEXT];
  char DiscLvlB_Nm[NETCDF_TEXT];
  char AcqMode_Nm[NETCDF_TEXT];
  char SegSz_Nm[NETCDF_TEXT];
  char BufSz_Nm[NETCDF_TEXT];
  char MonMode_Nm[NETCDF_TEXT];
  char LatGPS_Nm[NETCDF_TEXT];
  char LngGPS_Nm[NETCDF_TEXT];
  char AltGPS_Nm[NETCDF_TEXT];
  char HrsGPS_Nm[NETCDF_TEXT];
  char MinGPS_Nm[NETCDF_TEXT];
  char SecGPS_Nm[NETCDF_TEXT];
  char MonGPS_Nm[NETCDF_TEXT];
  char DayGPS_Nm[NETCDF_TEXT];
  char YrGPS_Nm[NETCDF_TEXT];
  char SatVisible_Nm[NETCDF_TEXT];
  char SatTracked_Nm[NETCDF_TEXT];
  char LinkedGPS_Nm[NETCDF_TEXT];
  char TimeValidGPS_Nm[NETCDF_TEXT];
  char FrqCnvCtrWL_Nm[NETCDF_TEXT];
  char FrqCnvNumWL_Nm[NETCDF_TEXT];

  // Units.
  char Chn1_Unit[NETCDF_TEXT];
  char Chn2_Unit[NETCDF_TEXT];
  char Buf_Unit[NETCDF_TEXT];
  char EpochT_Unit[NETCDF_TEXT];
  char MSTime_Unit[NETCDF_TEXT];
  char USTime_Unit[NETCDF_TEXT];
  char AZM_Unit[NETCDF_TEXT];
  char ALT_Unit[NETCDF_TEXT];
  char LatGPS_Unit[NETCDF_TEXT];
  char LngGPS_Unit[NETCDF_TEXT];
  char AltGPS_Unit[NETCDF_TEXT];
  char HrsGPS_Unit[NETCDF_TEXT];
  char MinGPS_Unit[NETCDF_TEXT];
  char SecGPS_Unit[NETCDF_TEXT];
  char MonGPS_Unit[NETCDF_TEXT];
  char DayGPS_Unit[NETCDF_TEXT];
  char YrGPS_Unit[NETCDF_TEXT];
  char SatVisible_Unit[NETCDF_TEXT];
  char SatTracked_Unit[NETCDF_TEXT];
  char LinkedGPS_Unit[NETCDF_TEXT];
  char TimeValidGPS_Unit[NETCDF_TEXT];
  char FrqCnvCtrWL_Unit[NETCDF_TEXT];
  char FrqCnvNumWL_Unit[NETCDF_TEXT];

  // Variable ids.
  int Chn1_VarID;
  int Chn2_VarID;
  int EpochT_VarID;
  int MSTime_VarID;
  int USTime_VarID;
  int Range_VarID;
  int Buf_VarID;
  int Chn1Sum_VarID;
  int AZM_VarID;
  int ALT_VarID;
  int DiscLvlA_VarID;
  int DiscLvlB_VarID;
  int AcqMode_VarID;
  int SeqSz_VarID;
  int BufSz_VarID;
  int MonMode_VarID;
  int LatGPS_VarID;
  int LngGPS_VarID;
  int AltGPS_VarID;
  int HrsGPS_VarID;
  int MinGPS_VarID;
  int SecGPS_VarID;
  int MonGPS_VarID;
  int DayGPS_VarID;
  int YrGPS_VarID;
  int SatVisible_VarID;
  int SatTracked_VarID;
  int LinkedGPS_VarID;
  int TimeValid_VarID;
  int FrqCnvCtrWL_VarID;
  int FrqCnvNumWL_VarID;

  // Values.
  LONG *EpochT_LPt;                // import: epoch second of every record (RecNum_Max)
  double EpochT_DAry[2];           // writer: [0] epoch time of the record being written
  double MSTime_DAry[2];           // writer: [0] millisecond part of the record time
  double USTime_DAry[2];           // writer: [0] microsecond part of the record time
  double AZM_DAry[2];              // writer: [0] telescope azimuth, degrees
  double ALT_DAry[2];              // writer: [0] telescope elevation, degrees
  double DiscLvlA_DVal;            // digitizer discriminator level A
  double DiscLvlB_DVal;            // digitizer discriminator level B
  double AcqMode_DVal;             // digitizer acquisition mode
  double SeqSz_DVal;               // digitizer segment size
  double BufSz_DVal;               // digitizer buffer size
  double MonMode_DVal;             // digitizer monitor record mode
  double LatGPS_DVal;              // GPS latitude, degrees
  double LngGPS_DVal;              // GPS longitude, degrees
  double AltGPS_DVal;              // GPS altitude, m
  double HrsGPS_DVal;
  double MinGPS_DVal;
  double SecGPS_DVal;
  double MonGPS_DVal;
  double DayGPS_DVal;
  double YrGPS_DVal;
  double SatVisible_DVal;
  double SatTracked_DVal;
  double LinkedGPS_DVal;           // 0 invalid, 1 valid
  double TimeValidGPS_DVal;        // 0 invalid, 1 valid
  double FrqCnvCtrWL_DVal;         // frequency converter centre wavelength, nm
  double FrqCnvNumWL_DVal;         // number of converter wavelengths

  // Dimension ids and index arrays of the writer.
  int RecNum_DimID;
  int Range_DimID;
  int Buf_DimID;
  int Chn_2DimID[2];
  int EpochT_1DimID[2];
  int RecNum_1DimID[2];
  int AZM_1DimID[2];
  int ALT_1DimID[2];
  int MSTime_1DimID[2];
  int USTime_1DimID[2];
  size_t Chn_BegIdx[2];
  size_t Chn_TotIdx[2];
  size_t Chn1Sum_BegIdx[2];
  size_t Chn1Sum_TotIdx[2];
  size_t EpochT_BegIdx[1];
  size_t EpochT_TotIdx[1];
  size_t AZM_BegIdx[1];
  size_t AZM_TotIdx[1];
  size_t ALT_BegIdx[1];
  size_t ALT_TotIdx[1];
  size_t MSTime_BegIdx[1];
  size_t MSTime_TotIdx[1];
  size_t USTime_BegIdx[1];
  size_t USTime_TotIdx[1];

  // Sizes and the writer's arrays.
  LONG Range_Tot;                  // range bins of a record (import: "range_bin" length)
  LONG Buf_Tot;                    // entries of the sum buffer
  double *Range_DPt;
  double *Buf_DPt;
  LONG *Chn1_LPt;
  LONG *Chn2_LPt;
  LONG *DataSum_LPt;
  double *Chn1_DPt;
  double *Chn2_DPt;
  double *DataSum_DPt;
};

extern NETCDFDEF NetCdf;
