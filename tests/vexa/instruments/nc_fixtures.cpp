// netCDF fixtures.
#include "nc_fixtures.h"

#include <gtest/gtest.h>
#include <netcdf.h>

// On failure the assertion records it and returns from the enclosing function at once, so the
// later netCDF calls are skipped; this macro can only be used in functions that return void.
#define NC_CHECK(call)                         \
  do {                                         \
    ASSERT_EQ((call), NC_NOERR) << #call;      \
  } while (0)

namespace {

void WriteLidar(const std::string &file, const std::vector<double> &epoch, int bins,
                const std::function<double(int, int, int)> &value, bool with_ch2) {
  int nc = 0, rec = 0, bin = 0, t = 0, ch[2] = {0, 0};
  // NC_CLOBBER replaces any file already at that path.
  NC_CHECK(nc_create(file.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &nc));
  // The record dimension is unlimited, so each record is written into it one row at a time.
  NC_CHECK(nc_def_dim(nc, "record_number", NC_UNLIMITED, &rec));
  NC_CHECK(nc_def_dim(nc, "range_bin", (size_t)bins, &bin));
  NC_CHECK(nc_def_var(nc, "epoch_time", NC_DOUBLE, 1, &rec, &t));
  int dims[2] = {rec, bin};
  NC_CHECK(nc_def_var(nc, "ch1_data", NC_DOUBLE, 2, dims, &ch[0]));
  // Without the second channel, ch[1] keeps 0 and is never used, because the loop below then runs
  // only c = 0.
  if (with_ch2) NC_CHECK(nc_def_var(nc, "ch2_data", NC_DOUBLE, 2, dims, &ch[1]));
  NC_CHECK(nc_enddef(nc));
  std::vector<double> row((size_t)bins);
  for (size_t r = 0; r < epoch.size(); r++) {
    size_t s1[1] = {r}, c1[1] = {1};
    NC_CHECK(nc_put_vara_double(nc, t, s1, c1, &epoch[r]));
    for (int c = 0; c < (with_ch2 ? 2 : 1); c++) {
      // The one row buffer is refilled for each record and channel, with value(r, i, c) for every
      // bin i.
      for (int i = 0; i < bins; i++) row[(size_t)i] = value((int)r, i, c);
      // Start {r, 0} with count {1, bins} writes a single whole row; for example, with bins 5 and
      // r 2 it fills flat elements 10 to 14.
      size_t s2[2] = {r, 0}, c2[2] = {1, (size_t)bins};
      NC_CHECK(nc_put_vara_double(nc, ch[c], s2, c2, row.data()));
    }
  }
  NC_CHECK(nc_close(nc));
}

void WriteSensor(const std::string &file, const std::vector<double> &epoch,
                 const std::vector<std::pair<std::string, std::vector<double>>> &vars, int extra, bool record_dim) {
  int nc = 0, rec = 0, t = 0;
  NC_CHECK(nc_create(file.c_str(), NC_CLOBBER, &nc));
  // This dimension has the fixed length epoch.size() rather than an unlimited one; with record_dim
  // false it is named "sample".
  NC_CHECK(nc_def_dim(nc, record_dim ? "record_number" : "sample", epoch.size(), &rec));
  NC_CHECK(nc_def_var(nc, "epoch_time", NC_DOUBLE, 1, &rec, &t));
  std::vector<int> ids(vars.size());
  for (size_t v = 0; v < vars.size(); v++) NC_CHECK(nc_def_var(nc, vars[v].first.c_str(), NC_DOUBLE, 1, &rec, &ids[v]));
  std::vector<int> extra_ids((size_t)extra);
  for (int k = 0; k < extra; k++)
    NC_CHECK(nc_def_var(nc, ("extra_" + std::to_string(k)).c_str(), NC_DOUBLE, 1, &rec, &extra_ids[(size_t)k]));
  NC_CHECK(nc_enddef(nc));
  NC_CHECK(nc_put_var_double(nc, t, epoch.data()));
  // nc_put_var_double writes the whole variable, so each value vector must hold at least
  // epoch.size() numbers.
  for (size_t v = 0; v < vars.size(); v++) NC_CHECK(nc_put_var_double(nc, ids[v], vars[v].second.data()));
  // Every "extra_<k>" variable is filled with zeros of the record length.
  std::vector<double> zeros(epoch.size(), 0.0);
  for (int k = 0; k < extra; k++) NC_CHECK(nc_put_var_double(nc, extra_ids[(size_t)k], zeros.data()));
  NC_CHECK(nc_close(nc));
}

void WriteFile(const std::string &file, bool netcdf4, const std::vector<std::pair<std::string, size_t>> &dims,
               const std::vector<NcVar> &vars) {
  int nc = 0;
  NC_CHECK(nc_create(file.c_str(), NC_CLOBBER | (netcdf4 ? NC_NETCDF4 : NC_64BIT_OFFSET), &nc));
  // With NC_NOFILL, variables whose values stay empty are not pre-filled with fill values.
  NC_CHECK(nc_set_fill(nc, NC_NOFILL, nullptr));
  std::vector<int> dim_ids;
  for (const auto &d : dims) {
    int id = 0;
    // A length of 0 declares the unlimited dimension.
    NC_CHECK(nc_def_dim(nc, d.first.c_str(), d.second == 0 ? NC_UNLIMITED : d.second, &id));
    dim_ids.push_back(id);
  }
  // An unknown dimension name records a test failure and falls back to index 0, so the writing
  // continues.
  auto dim_index = [&](const std::string &name) {
    for (size_t k = 0; k < dims.size(); k++)
      if (dims[k].first == name) return k;
    ADD_FAILURE() << "no dimension " << name;
    return (size_t)0;
  };
  std::vector<int> var_ids;
  for (const NcVar &v : vars) {
    std::vector<int> ids;
    for (const std::string &d : v.dims) ids.push_back(dim_ids[dim_index(d)]);
    int id = 0;
    NC_CHECK(nc_def_var(nc, v.name.c_str(), (nc_type)v.type, (int)ids.size(), ids.data(), &id));
    var_ids.push_back(id);
  }
  NC_CHECK(nc_enddef(nc));
  for (size_t k = 0; k < vars.size(); k++) {
    const NcVar &v = vars[k];
    if (v.values.empty()) continue;
    std::vector<size_t> start(v.dims.size(), 0), count(v.dims.size(), 1);
    // Each count is the dimension's declared length, and fixed is the product of the fixed counts.
    // The unlimited count is then the number of values divided by fixed; for example, 6 values
    // over a range_bin of 3 give 2 records.
    size_t fixed = 1, unlimited = v.dims.size();
    for (size_t d = 0; d < v.dims.size(); d++) {
      count[d] = dims[dim_index(v.dims[d])].second;
      if (count[d] == 0)
        unlimited = d;
      else
        fixed *= count[d];
    }
    if (unlimited < v.dims.size()) count[unlimited] = v.values.size() / fixed;
    NC_CHECK(nc_put_vara_double(nc, var_ids[k], start.data(), count.data(), v.values.data()));
  }
  NC_CHECK(nc_close(nc));
}

}  // namespace

// These public wrappers expose the writers that are kept in the anonymous namespace.
void NcWriteFile(const std::string &file, bool netcdf4, const std::vector<std::pair<std::string, size_t>> &dims,
                 const std::vector<NcVar> &vars) {
  WriteFile(file, netcdf4, dims, vars);
}

void NcWriteLidar(const std::string &file, const std::vector<double> &epoch, int bins,
                  const std::function<double(int, int, int)> &value, bool with_ch2) {
  WriteLidar(file, epoch, bins, value, with_ch2);
}

void NcWriteSensor(const std::string &file, const std::vector<double> &epoch,
                   const std::vector<std::pair<std::string, std::vector<double>>> &vars, int extra, bool record_dim) {
  WriteSensor(file, epoch, vars, extra, record_dim);
}
