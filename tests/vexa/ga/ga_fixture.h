// Shared set-up of the GA tests: a scratch working folder, the GA sets, the
// rotor record and the simulation members the GA unit touches saved and put
// back, message boxes answered and recorded, status texts recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/msgbox_recorder.h"
#include "tests/support/temp_dir.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/ga/ga_links.h"
#include "vexa/ga/ga_score.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/ga.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/simfiles/vxs_file.h"

namespace ga_test {

// Status texts as "part:text", in order.
inline std::vector<std::wstring> &Statuses() {
  static std::vector<std::wstring> texts;
  return texts;
}
inline std::mutex &StatusLock() {
  static std::mutex m;
  return m;
}
inline void RecordStatus(int part, const TCHAR *text) {
  std::lock_guard<std::mutex> lock(StatusLock());
  Statuses().push_back(std::to_wstring(part) + L":" + text);
}

// The last text of a status part ("" when none).
inline std::wstring LastStatus(int part) {
  std::lock_guard<std::mutex> lock(StatusLock());
  std::wstring prefix = std::to_wstring(part) + L":";
  for (auto it = Statuses().rbegin(); it != Statuses().rend(); ++it)
    if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
  return L"";
}

inline std::string ReadText(const std::filesystem::path &p) { return TempDir::ReadText(p); }
inline void WriteText(const std::filesystem::path &p, const std::string &text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Copies a fixture of tests/data/ga into the current folder.
inline void CopyFixture(const char *name, const char *as = nullptr) {
  std::filesystem::copy_file(std::filesystem::path(VEXA_TEST_DATA) / "ga" / name, as ? as : name,
                             std::filesystem::copy_options::overwrite_existing);
}

// qor's example molecule in the rotor record, its input and assignment files
// copied into the current folder: the file's constants as calculation values,
// both states, no Stark mode, prediction only, J up to j_max, the real qor.
// FALSE when the example cannot be read.
inline bool LoadExampleRotor(LONG j_max) {
  for (const char *f : {"Example.in", "Example.asn"})
    std::filesystem::copy_file(std::filesystem::path(QOR_EXAMPLES) / f, f,
                               std::filesystem::copy_options::overwrite_existing);
  wcscpy(Qor.Input_TFlnm, L"Example.in");
  if (!QorReadInputPrm(&Qor)) return false;
  for (int s = 0; s < 2; s++)
    for (int k = 0; k < 23; k++) Qor.RC_Prm_A[s][k] = Qor.RC_Prm[s][k];
  Qor.Stark_Stat = 0;
  Qor.Fit_State = 2;
  Qor.OneState_Stat = 0;
  Qor.Lsf_ECycs = 0;
  Qor.J_Max = j_max;
  wcscpy(Qor.Exe_Path, std::filesystem::path(QOR_EXE).wstring().c_str());
  return true;
}

inline void PutLe(std::string &out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out += (char)((v >> (8 * i)) & 0xFF);
}

// A binary population file as the optimizer writes it: 16 bytes of
// version, P (int32), G (int16), labels blank-padded to 8 bytes, the values.
inline std::string PopBinary(const std::string &version, int32_t P, int16_t G, const std::vector<std::string> &labels,
                             const std::vector<double> &values) {
  std::string out = version;
  out.resize(16, '\0');
  PutLe(out, (uint32_t)P, 4);
  PutLe(out, (uint16_t)G, 2);
  for (std::string l : labels) {
    l.resize(8, ' ');
    out += l;
  }
  for (double v : values) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutLe(out, bits, 8);
  }
  return out;
}

// The same as a text population file.
inline std::string PopText(const std::string &version, long P, long G, const std::vector<std::string> &labels,
                           const std::vector<double> &values) {
  std::string out = version + "\n" + std::to_string(P) + " " + std::to_string(G) + "\n";
  for (const std::string &l : labels) out += l + "\n";
  char num[40];
  for (double v : values) {
    std::snprintf(num, sizeof num, "%.10e ", v);
    out += num;
  }
  return out + "\n";
}

}  // namespace ga_test

class GaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static std::once_flag once;
    std::call_once(once, [] { InitializeCriticalSection(&SimRead_lpCritSect); });
  }
  void SetUp() override {
    for (int i = 0; i < GA_SETS; i++) saved_ga_[i] = Ga[i];
    saved_qor_ = std::make_unique<QORDEF>(Qor);
    std::memcpy(saved_gene_idx_, Gene_Idx, sizeof Gene_Idx);
    saved_mark_[0] = Win.Mark_LAry[0][0];
    saved_mark_[1] = Win.Mark_LAry[0][1];
    saved_links_ = GaLinks;
    saved_write_bin_ = OpsLinks.SimFIWriteBin;
    saved_scalar_ = std::make_unique<SimScalars>();
    CopySim(*saved_scalar_, false);
    ga_test::Statuses().clear();
    ShellGui.StatusText = ga_test::RecordStatus;
    Sine_Set = -1;
  }
  void TearDown() override {
    ShellGui.StatusText = nullptr;
    DFree1Dim(&Ga[0].Pop_DPt);
    for (int i = 0; i < GA_SETS; i++) Ga[i] = saved_ga_[i];
    Qor = *saved_qor_;
    std::memcpy(Gene_Idx, saved_gene_idx_, sizeof Gene_Idx);
    Win.Mark_LAry[0][0] = saved_mark_[0];
    Win.Mark_LAry[0][1] = saved_mark_[1];
    GaLinks = saved_links_;
    OpsLinks.SimFIWriteBin = saved_write_bin_;
    CopySim(*saved_scalar_, true);
  }

  // The simulation members the GA unit writes.
  struct SimScalars {
    double scalar[9], offset[9], slope[9], intercept[9];
    short assoc[9];
    BOOL sum[9], shown[9];
    TCHAR name[9][200];
    TCHAR bin[200];
  };
  // Copies the members between the record and the copy, either way.
  static void CopySim(SimScalars &c, bool to_record) {
    auto move = [to_record](void *rec, void *copy, size_t n) { std::memcpy(to_record ? rec : copy, to_record ? copy : rec, n); };
    move(Sim.Dsp_Scalar, c.scalar, sizeof c.scalar);
    move(Sim.Dsp_OffSet, c.offset, sizeof c.offset);
    move(Sim.Dsp_Slope, c.slope, sizeof c.slope);
    move(Sim.Dsp_Intercept, c.intercept, sizeof c.intercept);
    move(Sim.Dsp_Assoc_Chn, c.assoc, sizeof c.assoc);
    move(Sim.Sum_Stat, c.sum, sizeof c.sum);
    move(Sim.Dsp_Stat, c.shown, sizeof c.shown);
    move(Sim.Dsp_TFlnm, c.name, sizeof c.name);
    move(Sim.FI_BinFlnm, c.bin, sizeof c.bin);
  }

  // The texts of the recorded boxes.
  std::vector<std::wstring> Texts() {
    std::vector<std::wstring> t;
    for (const RecordedBox &b : boxes_.Boxes()) t.push_back(b.text);
    return t;
  }

  TempDir dir_;
  MsgBoxRecorder boxes_{IDYES};
  GADEF saved_ga_[GA_SETS];
  std::unique_ptr<QORDEF> saved_qor_;
  short saved_gene_idx_[GA_GENE_IDX_MAX + 1];
  LONG saved_mark_[2];
  GALINKSDEF saved_links_;
  BOOL (*saved_write_bin_)(TCHAR *, short, BOOL) = nullptr;
  std::unique_ptr<SimScalars> saved_scalar_;
};
