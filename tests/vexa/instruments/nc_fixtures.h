// netCDF fixtures written by the tests with the library itself: lidar record
// files of the digitizer and the files of the three station sensors.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A lidar file: "epoch_time" over "record_number", "ch1_data" and "ch2_data"
// over ("record_number", "range_bin"); value(r, i, ch) fills them. With
// with_ch2 false the background channel is left out.
void NcWriteLidar(const std::string &file, const std::vector<double> &epoch, int bins,
                  const std::function<double(int, int, int)> &value, bool with_ch2 = true);

// A sensor file: "epoch_time" and each named variable over "record_number"
// (without record_dim the dimension is called otherwise), and `extra`
// further variables "extra_<k>" beside them.
void NcWriteSensor(const std::string &file, const std::vector<double> &epoch,
                   const std::vector<std::pair<std::string, std::vector<double>>> &vars, int extra = 0,
                   bool record_dim = true);

// One variable of NcWriteFile: its type, dimensions by name, and the values
// written from the start over every dimension's whole length (the unlimited
// one: as many records as the values fill; none: nothing is written).
struct NcVar {
  std::string name;
  std::vector<std::string> dims;
  std::vector<double> values;
  int type = 6;  // NC_DOUBLE
};

// Any file: dimensions with their lengths (0: the unlimited one) and
// variables over them; netcdf4 picks the HDF5-based format, where data never
// written take no room.
void NcWriteFile(const std::string &file, bool netcdf4, const std::vector<std::pair<std::string, size_t>> &dims,
                 const std::vector<NcVar> &vars);
