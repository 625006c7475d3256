// The transform parameters dialog 1270 driven through its messages: showing
// and hiding per channel, the colour swatch, the slider ranges and their
// formats, the switches with their refusals, and the fields that run the
// transform and the phase correction.
#include <cmath>
#include <cwchar>

#include "instr_gui_fixture.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "vexa/display/display_links.h"
#include "vexa/instruments/gui/transform_dialog.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/exp.h"
#include "vexa/records/win.h"
#include "vexa/resources/instruments_dialogs.h"

namespace {

class TransformDialogTest : public InstrDialogTest {
protected:
  HWND Show(short c) {
    Exp.Trans_TrackBar_Stat[c] = ExpTransformPrmDialog(c, TRUE, Win.Parent_Hwnd);
    EXPECT_TRUE(Exp.Trans_TrackBar_Stat[c]);
    return Exp.Trans_TrackBar_Hwnd[c];
  }
  static LONG Pos(HWND dlg, int k) { return (LONG)SendDlgItemMessage(dlg, IDC_TF_SLIDER0 + k, TBM_GETPOS, 0, 0); }
  static BOOL Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
  // A time record of n samples at dt seconds for channel c.
  void TimeRecord(short c, int n, double dt) {
    std::vector<float> v((size_t)n);
    for (int i = 0; i < n; i++) v[(size_t)i] = (float)(0.01 + std::cos(2 * M_PI * 50 * i / (double)n + 0.4));
    WriteFloats("time" + std::to_string(c), v);
    std::wstring name = L"time" + std::to_wstring(c);
    std::wcsncpy(Exp.Trans_Time_TFlnm[c], name.c_str(), 199);
    Exp.Trans_Time_USz[c] = (ULONG)n;
    Cnl.C_Tot_UPts[c][0] = (ULONG)n;
    Cnl.C_Dsp_Horz_Intv[c][0] = dt;
    Win.Child_FFTMark_LAry[c][0] = Win.Child_FFTMark_LAry[c][1] = 0;
  }
};

TEST_F(TransformDialogTest, ShownPerChannelWithItsColourAndHiddenByTheCloseBox) {
  const short c = 3;
  HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
  Dsp.Color_No[c] = 4;
  Dsp.Brush_Colors[4] = brush;
  HWND dlg = Show(c);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(dlg));
  TCHAR caption[64] = {};
  GetWindowText(dlg, caption, 64);
  EXPECT_STREQ(caption, L"TIME/FREQ TRANSFORM PRMS");
  // Its fields show the channel's settings in their formats.
  EXPECT_EQ(Text(dlg, IDC_TF_RATE), L"2.00000000e+05");
  EXPECT_EQ(Text(dlg, IDC_TF_DELAY), L"1.00000000e-03");
  EXPECT_EQ(Text(dlg, IDC_TF_FRQSZ), L"200000");
  EXPECT_EQ(Text(dlg, IDC_TF_TUKEYPRM), L"0.010000");
  EXPECT_EQ(Text(dlg, IDC_TF_CYCS), L"3");
  EXPECT_EQ(SendDlgItemMessage(dlg, IDC_TF_ASSOC, LB_GETCOUNT, 0, 0), 9);
  EXPECT_EQ(SendDlgItemMessage(dlg, IDC_TF_ASSOC, LB_GETCURSEL, 0, 0), c);
  // The swatch is painted with the channel's brush (the PNG holds the
  // dialog with its controls).
  TestPump();
  SavePng(dlg, "transform_dialog.png");
  RECT r = {};
  GetWindowRect(GetDlgItem(dlg, IDC_TF_SWATCH), &r);
  POINT mid = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(dlg, &mid);
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(TestReadPng((dir_ / "transform_dialog.png").wstring(), &w, &h, &px));
  ASSERT_LT(mid.y * w + mid.x, (int)px.size());
  EXPECT_EQ(px[(size_t)(mid.y * w + mid.x)] & 0xFFFFFFu, 0x0AC81Eu);
  // A second channel gets its own window.
  HWND other = Show(4);
  EXPECT_NE(other, dlg);
  // The close box hides the dialog; showing it again reuses the window.
  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindowVisible(dlg));
  EXPECT_FALSE(Exp.Trans_TrackBar_Stat[c]);
  EXPECT_EQ(Show(c), dlg);
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_FALSE(ExpTransformPrmDialog(c, FALSE, Win.Parent_Hwnd));
  EXPECT_TRUE(IsWindow(dlg));
  DeleteObject(brush);
}

// Half width 360 around 0: the slider stands in the middle; its top is the
// upper end. x2 on a value of 10 gives -710 to 730; small ranges switch the
// row to the exponent form.
TEST_F(TransformDialogTest, SliderRangesFollowTheHalfWidths) {
  const short c = 0;
  HWND dlg = Show(c);
  EXPECT_EQ(Text(dlg, IDC_TF_UPPER0), L"360.00000");
  EXPECT_EQ(Text(dlg, IDC_TF_LOWER0), L"-360.00000");
  EXPECT_EQ(Text(dlg, IDC_TF_VALUE0), L"0.000000");
  EXPECT_EQ(Pos(dlg, 0), -5000);
  TestDrag(dlg, IDC_TF_SLIDER0, -10000);
  TestPump();
  EXPECT_DOUBLE_EQ(Exp.Trans_Phase_Prm[c][0], 360.0);
  EXPECT_EQ(Text(dlg, IDC_TF_VALUE0), L"360.000000");
  // Leaving the value field reads back the value the slider set.
  TestType(dlg, IDC_TF_VALUE0, L"10");
  EXPECT_DOUBLE_EQ(Exp.Trans_Phase_Prm[c][0], 10.0);
  TestClick(dlg, IDC_TF_TIMES2_0);
  EXPECT_DOUBLE_EQ(Exp.Trans_Phase_Range[c][0][0], -710.0);
  EXPECT_DOUBLE_EQ(Exp.Trans_Phase_Range[c][1][0], 730.0);
  EXPECT_EQ(Pos(dlg, 0), -5000);
  // A value typed outside the range widens it at the next refill; CENTER
  // centres it on the value again.
  TestType(dlg, IDC_TF_VALUE0 + 1, L"500");
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  EXPECT_DOUBLE_EQ(Exp.Trans_Phase_Range[c][1][1], 500.0);
  EXPECT_DOUBLE_EQ(Exp.Trans_Phase_Range[c][0][1], -360.0);
  EXPECT_EQ(Pos(dlg, 1), -10000);
  TestClick(dlg, IDC_TF_CENTER);
  EXPECT_DOUBLE_EQ(Exp.Trans_Phase_Range[c][0][1], 140.0);
  EXPECT_DOUBLE_EQ(Exp.Trans_Phase_Range[c][1][1], 860.0);
  // Row 2: value 0.001 and a half width halved 20 times.
  TestType(dlg, IDC_TF_VALUE0 + 2, L"0.001");
  for (int i = 0; i < 20; i++) TestClick(dlg, IDC_TF_HALF0 + 4);
  const double hw = 360.0 / (1 << 20);
  EXPECT_DOUBLE_EQ(Exp.Trans_Phase_Range[c][1][2], 0.001 + hw);
  wchar_t want[32];
  std::swprintf(want, 32, L"%.3le", 0.001 + hw);
  EXPECT_EQ(Text(dlg, IDC_TF_UPPER0 + 2), want);
  EXPECT_EQ(Text(dlg, IDC_TF_VALUE0 + 2), L"1.0000e-03");
  EXPECT_EQ(Text(dlg, IDC_TF_UPPER0 + 1), L"860.00000");
  // The slider's middle is the value.
  EXPECT_EQ(Pos(dlg, 2), -5000);
}

TEST_F(TransformDialogTest, SwitchesRefuseWhatTheirStateForbids) {
  const short c = 5;
  HWND dlg = Show(c);
  // TUKEY needs a transform.
  TestClick(dlg, IDC_TF_TUKEY);
  EXPECT_EQ(Exp.Trans_FFTFilter_Stat[c], 0);
  EXPECT_FALSE(Checked(dlg, IDC_TF_TUKEY));
  EXPECT_EQ(Boxes(L"Warning", L"SPECTRAL LEAKAGE FILTER USES FFT LIMITS IN TIME DOMAIN\n\nENABLE FFT STAT & MARK TIME "
                              L"LIMITS\n\nABORTING"),
            1);
  // RES needs lines of a phase fit.
  TestClick(dlg, IDC_TF_RES);
  EXPECT_EQ(Exp.Trans_PhaseRes_Stat[c], 0);
  EXPECT_FALSE(Checked(dlg, IDC_TF_RES));
  // STAT sets up and opens the time window.
  TestClick(dlg, IDC_TF_STAT);
  EXPECT_EQ(Cnl.C_Child_Data_Type[c][0], 4);
  EXPECT_TRUE(Cnl.C_Child_BinDsp_Stat[c][0]);
  EXPECT_TRUE(Exp.Trans_Time_Stat[c]);
  EXPECT_TRUE(Win.Child_Stat[c][0]);
  ASSERT_FALSE(child_calls_.empty());
  EXPECT_EQ(child_calls_.back(), std::make_tuple(TRUE, c, (short)0));
  EXPECT_TRUE(Checked(dlg, IDC_TF_STAT));
  TestClick(dlg, IDC_TF_STAT);
  EXPECT_EQ(child_calls_.back(), std::make_tuple(FALSE, c, (short)0));
  EXPECT_FALSE(Exp.Trans_Time_Stat[c]);
}

// FFT transforms the time record with the padding of FRQ SZ and opens the
// frequency window; RE+IM+PH brings the parts and the data window; a phase
// typed into PHASE^0 rotates them; the ASSOC list and the fields in their
// units.
TEST_F(TransformDialogTest, FieldsRunTheTransformAndTheCorrection) {
  const short c = 6;
  TimeRecord(c, 1000, 1e-9);
  Exp.Trans_FFTZPad_USz[c] = 1000;
  HWND dlg = Show(c);
  TestClick(dlg, IDC_TF_FFT);
  EXPECT_DOUBLE_EQ(Exp.Trans_FFTZPad_Scalar[c], 2.0);
  EXPECT_TRUE(Exp.Trans_Freq_Stat[c]);
  EXPECT_EQ(Exp.Trans_Freq_USz[c], 1000u);
  EXPECT_TRUE(Win.Child_Stat[c][1]);
  EXPECT_EQ(child_calls_.back(), std::make_tuple(TRUE, c, (short)1));
  bool saw = false;
  for (auto &t : child_texts_)
    saw |= t == std::make_tuple(c, (short)0, 2, std::wstring(L"TIME SZ=[1000] FREQ SZ=[1000]"));
  EXPECT_TRUE(saw);
  TestClick(dlg, IDC_TF_REIMPH);
  EXPECT_TRUE(Exp.Trans_FFTMChn_Stat[c]);
  EXPECT_TRUE(Win.Child_Stat[c][2]);
  ASSERT_NE(Exp.Trans_Freq_FAry[1][c], nullptr);
  std::vector<float> re = ReadFloats("time6Re"), im = ReadFloats("time6Im");
  ASSERT_EQ(re.size(), 1000u);
  TestType(dlg, IDC_TF_VALUE0, L"90");
  ASSERT_NE(Exp.Trans_Phase_DAry[c], nullptr);
  // 90 degrees: the imaginary part becomes -im, the real part re.
  for (int i : {0, 100, 333, 999}) {
    EXPECT_NEAR(Exp.Trans_Freq_FAry[2][c][i], -im[(size_t)i], 1e-3 * (1 + std::fabs(im[(size_t)i]))) << i;
    EXPECT_NEAR(Exp.Trans_Freq_FAry[1][c][i], re[(size_t)i], 1e-3 * (1 + std::fabs(re[(size_t)i]))) << i;
  }
  // TUKEY may now be switched on.
  TestClick(dlg, IDC_TF_TUKEY);
  EXPECT_TRUE(Exp.Trans_FFTFilter_Stat[c]);
  EXPECT_TRUE(Cnl.C_Child_DataUpd_Stat[c][0]);
  // Fields in their display units.
  TestType(dlg, IDC_TF_HORZINTV, L"0.002");
  EXPECT_DOUBLE_EQ(Cnl.C_Dsp_Horz_Intv[c][0], 2e-9);
  EXPECT_EQ(Text(dlg, IDC_TF_HORZINTV), L"0.002");
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  EXPECT_EQ(Text(dlg, IDC_TF_HORZINTV), L"2.0000000000e-03");
  TestType(dlg, IDC_TF_RATE, L"0.5");
  EXPECT_DOUBLE_EQ(Exp.Trans_Chirp_Rate[c], 5e11);
  TestType(dlg, IDC_TF_DELAY, L"2");
  EXPECT_DOUBLE_EQ(Exp.Trans_Chirp_Delay[c], 2e-6);
  TestType(dlg, IDC_TF_FRQSZ, L"abc");
  EXPECT_EQ(Exp.Trans_FFTZPad_USz[c], 1000u);
  TestSelect(dlg, IDC_TF_ASSOC, 2);
  EXPECT_EQ(Exp.Trans_Assoc_Set[c], 2);
  // A new time file clears the switches.
  TestType(dlg, IDC_TF_TIMEFLNM, L"other.bin  tail");
  EXPECT_STREQ(Exp.Trans_Time_TFlnm[c], L"other.bin");
  EXPECT_FALSE(Exp.Trans_Freq_Stat[c]);
  EXPECT_FALSE(Exp.Trans_FFTMChn_Stat[c]);
  EXPECT_FALSE(Checked(dlg, IDC_TF_FFT));
}

// The analysis dialog and the child windows reach the dialog through the
// display's slot.
TEST_F(TransformDialogTest, ReachedThroughTheDisplaySlot) {
  DisplayLink.ExpTransformPrmDialog = ExpTransformPrmDialog;
  EXPECT_TRUE(DisplayLink.ExpTransformPrmDialog(7, TRUE, Win.Parent_Hwnd));
  EXPECT_TRUE(IsWindowVisible(Exp.Trans_TrackBar_Hwnd[7]));
  EXPECT_FALSE(DisplayLink.ExpTransformPrmDialog(7, FALSE, Win.Parent_Hwnd));
  // Channels 0 to 8 have a dialog; window set 9 has none.
  EXPECT_FALSE(DisplayLink.ExpTransformPrmDialog(9, TRUE, Win.Parent_Hwnd));
  EXPECT_EQ(Exp.Trans_TrackBar_Hwnd[9], nullptr);
  DisplayLink.ExpTransformPrmDialog = nullptr;
}

}  // namespace
