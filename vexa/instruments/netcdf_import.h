// netCDF import of field-instrument records: one record file of a lidar
// digitizer (GaGe), weather station (Vaisala), greenhouse-gas analyzer
// (Picarro) or humidity sensor (Thorlabs), its kind taken from the start of
// the entered name, written as sensor series files in the data folder.
#pragma once

#include "platform/types.h"

// What a netCDF file may declare, beyond any real measurement; a file that
// declares more is refused before anything is allocated or written:
// records of one file (two years of one record a second),
#define NETCDF_MAX_RECORDS (1L << 26)
// range bins of one lidar record,
#define NETCDF_MAX_RANGE_BINS (1L << 24)
// and records x range bins of one lidar channel (1 GiB of floats per part).
#define NETCDF_MAX_CHANNEL_POINTS (1LL << 28)

// Instrument kinds of an entered name: 1 lidar digitizer, 2 weather station,
// 3 gas analyzer, 4 humidity sensor, 0 any other name.
int NetCdfKind(const TCHAR *flnm);

// Body of the long-conversion thread (function-thread slot 1): imports the
// file Cnv.NetCdf_TFlnm + ".nc" of the current folder, asking the user
// through message boxes, the input dialog and the message window, and offers
// the matching of the sensor series to the lidar records after a lidar
// import. TRUE when it ended normally or the user declined a step, FALSE
// after a failure (with its message); after a matching run, that run's
// result. Clears Mti.FuncThread_Stat[1] on every way out, as its last step.
// A file that cannot be read changes nothing: dimensions beyond the limits
// above, variables that are missing or not over the record (and range bin)
// dimension, and epoch times that are no 32-bit second are refused before
// any series is written; the lidar series (epoch seconds, signal and
// background) are created or appended to together or not at all.
int NetCDFFileRead(void);
