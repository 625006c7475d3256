// The exciton engine against independent results: the Hamiltonian built
// here from ladder operators and diagonalised by LAPACK, the Poisson
// progression of a displaced oscillator, sum rules, the matrix file layout,
// and the input file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "tests/support/msgbox_recorder.h"
#include "tests/support/temp_dir.h"
#include "vexa/models/fg_engine.h"
#include "vexa/models/fg_model.h"
#include "support/kept_records.h"
#include "tests/vexa/models/fg_work_arrays.h"

extern "C" void dsyev_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                       double *work, const int *lwork, int *info, size_t, size_t);

namespace {

using Mat = std::vector<double>;  // square, row-major

Mat Kron(const Mat &a, int na, const Mat &b, int nb) {
  Mat c((size_t)na * nb * na * nb);
  for (int i = 0; i < na; i++)
    for (int j = 0; j < na; j++)
      for (int k = 0; k < nb; k++)
        for (int l = 0; l < nb; l++) c[(size_t)(i * nb + k) * na * nb + j * nb + l] = a[i * na + j] * b[k * nb + l];
  return c;
}
Mat Eye(int n) {
  Mat m((size_t)n * n);
  for (int i = 0; i < n; i++) m[i * n + i] = 1.0;
  return m;
}

// One vibration's operators on its b^2 states (index u b + w).
struct VibOps {
  Mat nu, nw, xu, xw;  // number operators and a + a^dagger of Q+ and Q-
};
VibOps Ops(int b) {
  Mat n1(b * b), x1(b * b);
  for (int i = 0; i < b; i++) {
    n1[i * b + i] = i;
    if (i + 1 < b) x1[i * b + i + 1] = x1[(i + 1) * b + i] = std::sqrt(i + 1.0);
  }
  return {Kron(n1, b, Eye(b), b), Kron(Eye(b), b, n1, b), Kron(x1, b, Eye(b), b), Kron(Eye(b), b, x1, b)};
}

// The operator op of vibration v embedded in the half basis (vibration 0
// fastest).
Mat Embed(const Mat &op, const std::vector<int> &bs, int v) {
  Mat m = Eye(1);
  int n = 1;
  for (int k = (int)bs.size() - 1; k >= 0; k--) {
    int d = bs[k] * bs[k];
    m = Kron(m, n, k == v ? op : Eye(d), d);
    n *= d;
  }
  return m;
}

double Ratio(double a, double b) { return a == 0.0 || b == 0.0 ? 1.0 : a / b; }

// H = |+><+| H+ + |-><-| H- + sigma_x W in units of the first S1 Q+ frequency.
Mat OracleHamiltonian(const FGDEF &f, int *order) {
  std::vector<int> bs;
  for (int v = 0; v < f.Vib_Act; v++) bs.push_back(f.HO_Bssz[v]);
  int H = 1;
  for (int b : bs) H *= b * b;
  Mat hp((size_t)H * H), hm((size_t)H * H), w((size_t)H * H);
  for (int v = 0; v < (int)bs.size(); v++) {
    VibOps o = Ops(bs[v]);
    double r = v == 0 ? 1.0 : Ratio(f.Qp_Prm[0][v], f.Qp_Prm[0][0]);
    double s = Ratio(f.Qp_Prm[1][v], f.Qp_Prm[0][v]), q1 = Ratio(f.Qm_Prm[0][v], f.Qp_Prm[0][v]),
           q2 = Ratio(f.Qm_Prm[1][v], f.Qp_Prm[1][v]);
    Mat nu = Embed(o.nu, bs, v), nw = Embed(o.nw, bs, v), xu = Embed(o.xu, bs, v), xw = Embed(o.xw, bs, v);
    for (size_t i = 0; i < hp.size(); i++) {
      double id = (i % (H + 1) == 0) ? 1.0 : 0.0;
      hp[i] += s * r * ((f.C_Prm[v] + 0.5) * id + nu[i] + q2 * (nw[i] + 0.5 * id)) +
               s * r * f.b_Prm[1][v] / std::sqrt(2.0) * xu[i];
      hm[i] += r * ((-f.C_Prm[v] + 0.5) * id + nu[i] + q1 * (nw[i] + 0.5 * id)) +
               r * f.b_Prm[0][v] / std::sqrt(2.0) * xu[i];
      w[i] += r * f.b_Prm[2][v] / std::sqrt(2.0) * xw[i];
    }
  }
  int R = 2 * H;
  Mat h((size_t)R * R);
  for (int i = 0; i < H; i++)
    for (int j = 0; j < H; j++) {
      h[(size_t)i * R + j] = hp[(size_t)i * H + j];
      h[(size_t)(H + i) * R + H + j] = hm[(size_t)i * H + j];
      h[(size_t)i * R + H + j] = h[(size_t)(H + i) * R + j] = w[(size_t)i * H + j];
    }
  *order = R;
  return h;
}

// Eigenvalues ascending and eigenvectors (column k = vector k) by LAPACK.
void Lapack(Mat a, int n, std::vector<double> *val, Mat *vec) {
  val->assign(n, 0.0);
  int lwork = -1, info = 0;
  double q;
  dsyev_("V", "U", &n, a.data(), &n, val->data(), &q, &lwork, &info, 1, 1);
  lwork = (int)q;
  std::vector<double> work(lwork);
  dsyev_("V", "U", &n, a.data(), &n, val->data(), work.data(), &lwork, &info, 1, 1);
  ASSERT_EQ(info, 0);
  *vec = a;  // column-major: vector k at k n .. k n + n - 1
}

class FgEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fg_saved_ = std::make_unique<FGDEF>(Fg);
    f_ = FgSettingsCopy(Fg);
    f_->Err_Stat[0] = f_->Err_Stat[1] = 0;
    f_->O_Fp = nullptr;
    wcscpy(f_->Mat_TFlnm, L"t.fgm");
  }
  void TearDown() override {
    TestKeepRecord(std::move(f_));
    FgPutBack(*fg_saved_);
  }
  // One active vibration per entry: basis size, C, b S1, S2, S12, frequencies.
  void Model(std::vector<std::vector<double>> vibs) {
    f_->Vib_Act = (LONG)vibs.size();
    for (size_t v = 0; v < vibs.size(); v++) {
      const auto &p = vibs[v];
      f_->HO_Bssz[v] = (LONG)p[0];
      f_->C_Prm[v] = p[1];
      for (int k = 0; k < 3; k++) f_->b_Prm[k][v] = p[2 + k];
      for (int k = 0; k < 3; k++) f_->Qp_Prm[k][v] = p[5 + 2 * k], f_->Qm_Prm[k][v] = p[6 + 2 * k];
    }
  }
  LONG Run() {
    LONG N = FgHalfBasis(f_.get());
    EXPECT_TRUE(FgMatFull(f_.get(), N));
    EXPECT_TRUE(FgCharacterize(f_.get(), N));
    return N;
  }
  std::unique_ptr<FGDEF> f_;
  std::unique_ptr<FGDEF> fg_saved_;  // the global record, put back after the test
  TempDir dir_;
};

// Two vibrations with every coupling on: eigenvalues as LAPACK's of the
// oracle Hamiltonian (1e-10) and the same eigenvectors up to sign.
TEST_F(FgEngineTest, MatchesLadderOperatorHamiltonian) {
  Model({{3, 0.7, 0.9, 0.6, 0.45, 100, 80, 120, 95, 110, 90}, {2, -0.3, 0.5, 0.8, 0.3, 150, 140, 160, 130, 155, 145}});
  LONG N = Run();
  int R = 0;
  Mat h = OracleHamiltonian(*f_, &R);
  ASSERT_EQ(R, 2 * N * N);
  std::vector<double> val;
  Mat vec;
  Lapack(h, R, &val, &vec);
  for (int n = 0; n < R; n++) EXPECT_NEAR(f_->Erg[n], val[n], 1e-10) << n;
  for (int n = 0; n < R; n++) {
    bool single = (n == 0 || val[n] - val[n - 1] > 1e-8) && (n == R - 1 || val[n + 1] - val[n] > 1e-8);
    if (!single) continue;
    double dot = 0.0;
    for (int i = 0; i < R; i++) dot += f_->Matrix[(size_t)n * R + i] * vec[(size_t)n * R + i];
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9) << n;
  }
  // Parity classes are exact: every weight 0 or 1; the sum rules hold.
  for (int n = 0; n < R; n++) {
    EXPECT_TRUE(f_->PSIp_Nrm[n] < 1e-12 || f_->PSIp_Nrm[n] > 1 - 1e-12) << n;
    EXPECT_NEAR(f_->PSIp_Nrm[n] + f_->PSIm_Nrm[n], f_->Sp_Nrm[n] + f_->Sm_Nrm[n], 1e-12);
  }
  double sm = 0, sp = 0;
  FgAbsorptionItn(f_.get(), f_->Matrix, N, 0, 0, &sm, &sp);
  EXPECT_NEAR(sm, f_->Mmp_TDM[0] * f_->Mmp_TDM[0] / 2, 1e-12);
  EXPECT_NEAR(sp, f_->Mmp_TDM[1] * f_->Mmp_TDM[1] / 2, 1e-12);
}

// No off-diagonal coupling: the [-] absorption is the Poisson progression
// of a displaced oscillator, e^-S S^n / n! M-^2 / 2 at n omega with S = b^2/2;
// the emission from the lowest S- level mirrors it.
TEST_F(FgEngineTest, DisplacedOscillatorProgression) {
  f_->Mmp_TDM[0] = f_->Mmp_TDM[1] = 1.0;
  Model({{12, 4.0, 1.0, 0.0, 0.0, 100, 100, 100, 100, 100, 100}});
  LONG N = Run();
  double sm, sp;
  FgAbsorptionItn(f_.get(), f_->Matrix, N, 0, 0, &sm, &sp);
  const double want[4] = {0.3032653, 0.1516327, 0.0379082, 0.0063180};
  std::vector<double> itn, pos;
  for (LONG i = 0, k = 0; i < 2 * N * N; i++) {
    if (f_->PSIm_Nrm[i] <= 0.5) continue;
    if (f_->Abs_Itn[0][k] > 1e-12) itn.push_back(f_->Abs_Itn[0][k]), pos.push_back(f_->Erg[i] * 100.0);
    k++;
  }
  ASSERT_GE(itn.size(), 4u);
  for (int n = 0; n < 4; n++) {
    EXPECT_NEAR(itn[n], want[n], 5e-7) << n;
    EXPECT_NEAR(pos[n] - pos[0], 100.0 * n, 1e-3) << n;  // the 12-state basis shifts high levels slightly
  }
  FgEmissionItn(f_.get(), f_->Matrix, N, f_->Sm1st_Ele);
  for (int u = 0; u < 4; u++) EXPECT_NEAR(f_->EmsM_Itn[u * N + 0], want[u], 5e-7) << u;
}

// One vibration, basis 2, no couplings: eigenvalues 1,1,2,2,2,2,3,3; the
// file holds 36 + 84 V + 8 R + 8 R^2 bytes and reads back; with no active
// vibration R = 2 and eigenvalues 0, 0.
TEST_F(FgEngineTest, MatrixFileAndSmallestModels) {
  Model({{2, 0, 0, 0, 0, 100, 100, 100, 100, 100, 100}});
  Run();
  const double want[8] = {1, 1, 2, 2, 2, 2, 3, 3};
  for (int n = 0; n < 8; n++) EXPECT_NEAR(f_->Erg[n], want[n], 1e-12);
  EXPECT_EQ(std::filesystem::file_size("t.fgm"), 36u + 84 + 8 * 8 + 8 * 64);
  Model({});
  Run();
  EXPECT_EQ(f_->Erg[0], 0.0);
  EXPECT_EQ(f_->Erg[1], 0.0);
  EXPECT_EQ(std::filesystem::file_size("t.fgm"), 36u + 16 + 32);
}

// vexa reads the file back (its parameters, eigenvalues, characterisation);
// a short file, a vibration count outside 0..5 and a missing file are
// refused with Mat_Stat 0; the record's own output version stays.
TEST_F(FgEngineTest, ReadMatrixBackAndRefusals) {
  Model({{3, 0.5, 0.4, 0.3, 0.2, 100, 90, 110, 95, 100, 100}});
  LONG N = Run();
  std::vector<double> erg(f_->Erg, f_->Erg + 2 * N * N);
  wcscpy(Fg.Mat_Path, L"t.fgm");
  Fg.Vib_Act = 0;
  MsgBoxRecorder boxes;
  ASSERT_TRUE(FgReadMatrix());
  EXPECT_EQ(Fg.Mat_Stat, 1);
  EXPECT_EQ(Fg.Vib_Act, 1);
  EXPECT_EQ(Fg.HO_BsszD[0], 3);
  EXPECT_EQ(Fg.FG_Bssz, 18);
  for (size_t n = 0; n < erg.size(); n++) EXPECT_EQ(Fg.Erg[n], erg[n]);
  EXPECT_STREQ(Fg.VersionOut_TStr, L"v2.0");
  auto bytes = TempDir::ReadBytes("t.fgm");
  TempDir::WriteBytes("short.fgm", std::vector<unsigned char>(bytes.begin(), bytes.end() - 8));
  auto bad = bytes;
  bad[16] = 9;
  TempDir::WriteBytes("vibs.fgm", bad);
  for (const wchar_t *name : {L"short.fgm", L"vibs.fgm", L"none.fgm"}) {
    wcscpy(Fg.Mat_Path, name);
    EXPECT_FALSE(FgReadMatrix()) << name;
    EXPECT_EQ(Fg.Mat_Stat, 0);
  }
  auto b = boxes.Boxes();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_NE(b[0].text.find(L"WRONG SZ"), std::wstring::npos);
  EXPECT_NE(b[1].text.find(L"HAS [9] VIBRATIONS"), std::wstring::npos);
  EXPECT_EQ(b[2].text, L"FG MATRIX [none.fgm] NOT FOUND");
}

// nembo's reader takes both layouts: its own files (version text first) and
// the older one without the version, the S2 and off-diagonal b and the S0
// frequencies (the record keeps its values of those). The version text stays
// out of the record's own output version.
TEST_F(FgEngineTest, ConsoleReadsBothLayouts) {
  Model({{3, 0.5, 0.4, 0.3, 0.2, 100, 90, 110, 95, 120, 80}});
  LONG N = Run();
  auto bytes = TempDir::ReadBytes("t.fgm");
  std::vector<unsigned char> old(bytes.begin() + 16, bytes.begin() + 36);  // V and the two moments
  const unsigned char *v = bytes.data() + 36;
  old.insert(old.end(), v, v + 20);                 // basis size, C, b S1
  old.insert(old.end(), v + 36, v + 36 + 32);       // Q+ Q- of S1 and S2
  old.insert(old.end(), bytes.begin() + 36 + 84, bytes.end());
  TempDir::WriteBytes("old.fgm", old);
  for (const char *name : {"t.fgm", "old.fgm"}) {
    auto c = std::make_unique<FGCDEF>(FgConsoleInitial());
    c->b_Prm[2][0] = 9.0;
    std::string version;
    BOOL older = FALSE;
    ASSERT_TRUE(FgLoadMatrix(c.get(), name, &version, &older)) << name;
    EXPECT_EQ(older, std::string(name) == "old.fgm");
    EXPECT_EQ(version, older ? "" : "v2.0");
    EXPECT_STREQ(c->VersionOut_TStr, "v2.0");
    EXPECT_EQ(c->Vib_Act, 1);
    EXPECT_EQ(c->Qm_Prm[1][0], 95.0);
    EXPECT_EQ(c->b_Prm[2][0], older ? 9.0 : 0.2);
    for (LONG n = 0; n < 2 * N * N; n++) EXPECT_EQ(c->Erg[n], f_->Erg[n]);
    TestKeepRecord(std::move(c));
  }
}

}  // namespace
