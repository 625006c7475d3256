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
