// The example working set on a real screen under a window manager
// (scripts/test-x11.sh: Xvfb and openbox, Qt's xcb platform), the whole
// program joined as in vexa, its spectrum's file named with 20 characters
// ("spectrum_run0042.bin"). What the plot shows is the data:
//   - at the first start the window manager fits the window to the screen
//     while the views are built; every view file of a view kind has one
//     length, each channel's views hold its own data at that geometry, and
//     the spectrum's peaks lie on the columns of set A's lines in LOW, MED1
//     and MED2;
//   - the window manager resizes the window while a pass builds the views:
//     the same;
//   - the spectrum's file cut while shown with its residual: the status bar
//     names the channel and the file first and keeps them in sight after
//     the repaints that follow (the rebuild's among them), at every screen
//     size (the tests named "AtThisScreen" run on a screen 1024 x 768 too);
//   - the spectrum's file turned into a FIFO and back: another channel
//     stands in as the active one while it is away, and then it is the
//     active channel again for the read-out, the cursor tools and the
//     simulation panel alike;
//   - the file rewritten with zeros: the RESIDUALS dialog's moments read
//     "NOT COMPUTED"; the same FIFO and return in RAW.
// The tests share one session (the program starts once); they run in order.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "example_session.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/x11_server.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/display/gui/status_parts.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/resources/display_ids.h"
#include "vexa/resources/resources.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/simfiles/gui/assignment_dialogs.h"

namespace {

namespace fs = std::filesystem;

const DWORD kWait = 20000;

TempDir &Scratch() {
  static TempDir dir("vexa_x11_views_");
  return dir;
}
fs::path Work() { return Scratch().Path() / "work"; }
// The spectrum's channel file: a name as long as a channel's name column.
const char *const kSpectrumFile = "spectrum_run0042.bin";
const std::wstring kSpectrumHead = L"[2] [spectrum_run0042.bin] ";

XServer &X() {
  static XServer x;
  return x;
}

// The page width at the start of each pass and when it ended, as the
// status bar tells them.
std::atomic<LONG> PassStartWidth{0}, PassEndWidth{0};
void (*ShownBy)(int, const TCHAR *) = nullptr;
// Called (on the thread that writes) with each status text.
void (*OnStatus)(const std::wstring &) = nullptr;

void WatchStatus(int part, const TCHAR *text) {
  const std::wstring t = text != nullptr ? text : L"";
  if (part == 0 && t == L"VIEW PROCESSING RUNNING") PassStartWidth = Win.X_Data_Sz;
  if (part == 0 && t == L"VIEW PROCESSING COMPLETE") PassEndWidth = Win.X_Data_Sz;
  if (OnStatus != nullptr) OnStatus(t);
  ShownBy(part, text);
}

// The program started on the example once, the window managed by the
// window manager and the first pass of the views done.
bool Started() {
  static bool started = false, tried = false;
  if (tried) return started;
  tried = true;
  ExampleProgramSetUp();
  if (!PlatformHasDisplay() || !X().Ok()) return false;
  if (!TestPumpUntil([] { return X().Item(X().Root(), "_NET_SUPPORTING_WM_CHECK") != 0; }, kWait)) return false;
  TestBoxResponderInstall(IDOK);
  ShownBy = ShellGui.StatusText;
  ShellGui.StatusText = WatchStatus;
  StartExampleSession(Scratch(), kSpectrumFile);
  if (::testing::Test::HasFatalFailure()) return false;
  const uint32_t native = (uint32_t)TestNativeWindow(Win.Parent_Hwnd);
  if (!TestPumpUntil([&] { return X().Managed(native); }, kWait)) return false;
  started = true;
  return true;
}

void Repaint() {
  InvalidateRect(Win.Parent_Hwnd, nullptr, TRUE);
  UpdateWindow(Win.Parent_Hwnd);
  TestPump();
}

// A pass under way has ended and the window has settled (its last resize
// painted).
void Settle() {
  TestPumpUntil([] { return false; }, 300);
  ASSERT_TRUE(TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, kWait));
  Repaint();
}

std::wstring Status(int part) { return ExampleStatusText(part); }

std::wstring Field(HWND dlg, int id) {
  TCHAR text[200] = {};
  GetDlgItemText(dlg, id, text, 200);
  return text;
}

// The lengths of every view file of view v, per channel shown.
std::vector<ULONG> ViewFileLengths(short v) {
  std::vector<ULONG> lengths;
  for (short c = 0; c < 9; c++) {
    if (Dsp.Dsp_Stat[c] != 1 || Win.View_Type[v][c] == 2) continue;
    TCHAR name[620];
    ViewFileName(c, v, Win.View_Type[v][c] == 1 ? L'a' : L'm', name, 620);
    lengths.push_back(ViewFilePoints(name));
  }
  return lengths;
}

// Every view kind has one length across the channels, on disk and in
// memory, and each channel's view files hold its own data at that geometry
// (view points worked out again from the channel, first, middle and last).
void ExpectOneGeometry(const char *when) {
  SCOPED_TRACE(when);
  for (short v = 0; v < 3; v++) {
    const std::vector<ULONG> lengths = ViewFileLengths(v);
    ASSERT_FALSE(lengths.empty()) << v;
    for (ULONG n : lengths) EXPECT_EQ(n, lengths[0]) << "view " << v;
    for (short c = 0; c < 9; c++) {
      if (Dsp.Dsp_Stat[c] != 1) continue;
      EXPECT_EQ(DisplayViewPoints[v][c], lengths[0]) << c << " " << v;
      // The build's geometry: every view's points, on any page width.
      VIEWGEOMETRY g;
      g.raw_pts = Dsp.Fl_Sz[3][c];
      g.page_pixels = 1000.0;
      g.raw_step = Dsp.Frq_Stp[3];
      for (short u = 0; u < 3; u++) g.pts[u] = ViewFileLengths(u)[0];
      TCHAR name[620];
      const BOOL is_max = Win.View_Type[v][c] == 0;
      ViewFileName(c, v, is_max ? L'm' : L'a', name, 620);
      EXPECT_EQ(ViewFileContentFault(c, v, name, is_max, &g), L"") << c << " " << v;
    }
    // The axis is the active channel's view.
    EXPECT_NEAR(Dsp.Pts_Pxl[v], (double)Dsp.Fl_Sz[3][Win.Act_ChnNo] / lengths[0], 1e-9) << v;
  }
}

// Set A's strongest lines with no other line within 0.02 cm-1, below the
// frequency `below`.
std::vector<double> LonelyLines(double below) {
  const LONG n = Sim.FI_Lines[0];
  std::vector<LONG> order(n);
  for (LONG i = 0; i < n; i++) order[i] = i;
  std::sort(order.begin(), order.end(), [](LONG a, LONG b) { return Sim.FI_Sim_Itn[0][a] > Sim.FI_Sim_Itn[0][b]; });
  std::vector<double> lines;
  for (LONG i : order) {
    const double f = Sim.FI_Sim_Erg[0][i];
    bool alone = f < below;
    for (LONG k = 0; k < n && alone; k++)
      if (k != i && std::fabs(Sim.FI_Sim_Erg[0][k] - f) < 0.02) alone = false;
    if (alone) lines.push_back(f);
    if (lines.size() == 3) break;
  }
  return lines;
}

// In the views LOW, MED1 and MED2, centred on each line: the spectrum's
// drawn peak (its highest pixel row within 0.01 cm-1 of the line, where no
// other line lies) is on the column of the line.
void ExpectPeaksOnTheirLines(double below, const char *when) {
  SCOPED_TRACE(when);
  const std::vector<double> lines = LonelyLines(below);
  ASSERT_EQ(lines.size(), 3u);
  for (short v : {0, 1, 2}) {
    for (double f : lines) {
      Win.X_View = v;
      ASSERT_TRUE(AbsFrq2ScreenCtr(v, 2, f, &Win.X_Data_Init, &Win.X_Cursor)) << f;
      Repaint();
      const LONG want = AbsFrq2ScreenPos(v, Win.X_Data_Init, f);
      const LONG reach = std::max(2L, std::lround(0.01 / std::fabs(Dsp.Frq_Stp[v])));
      LONG top = -1;
      float best = 1e30f;
      for (LONG x = want - reach; x <= want + reach; x++) {
        if (x < 0 || x >= Win.X_Data_Sz) continue;
        if (Win.P_DrawAry[2][x] < best) best = Win.P_DrawAry[2][x], top = x;
      }
      EXPECT_LE(std::labs(top - want), v == 2 ? 2L : 1L) << "view " << v << " line " << f << ": peak at " << top
                                                         << ", line at " << want;
    }
  }
  Win.X_View = 0;
  Win.X_Data_Init = 0;
  Repaint();
}

// The text stands whole in its part of the status bar.
void ExpectShownWhole(int part, const std::wstring &text) {
  int edges[4] = {};
  SendMessage(Win.StatusBar_Hwnd, SB_GETPARTS, 4, (LPARAM)edges);
  RECT bar;
  GetClientRect(Win.StatusBar_Hwnd, &bar);
  const int right = edges[part] < 0 ? bar.right : edges[part], left = part == 0 ? 0 : edges[part - 1];
  HDC dc = GetDC(Win.StatusBar_Hwnd);
  HGDIOBJ font = (HGDIOBJ)SendMessage(Win.StatusBar_Hwnd, WM_GETFONT, 0, 0);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE sz = {};
  GetTextExtentPoint32(dc, text.c_str(), (int)text.size(), &sz);
  if (old) SelectObject(dc, old);
  ReleaseDC(Win.StatusBar_Hwnd, dc);
  EXPECT_LE(sz.cx + 6, right - left) << "part " << part << " of " << right - left << " pixels; "
                                     << StatusBarTextWidth(Win.StatusBar_Hwnd, text.c_str()) << " "
                                     << PlatformToUtf8(text);
}

// Presses a key that repaints the plot (the cursor one column right).
void Key() {
  TestKey(Win.Parent_Hwnd, VK_RIGHT);
  TestPump();
}

// The RESIDUALS dialog of set A open, both moments averaged.
HWND ResidualsOpen() {
  Sim.Res_1Mom_Stat[0] = Sim.Res_1MomAve_Stat[0] = Sim.Res_2Mom_Stat[0] = Sim.Res_2MomAve_Stat[0] = 1;
  Sim.Res_Stat[0] = ResidualDialog(0, TRUE, Win.Parent_Hwnd);
  Repaint();
  return Sim.Res_Hwnd[0];
}

double Number(const std::wstring &text) {
  wchar_t *end = nullptr;
  const double v = wcstod(text.c_str(), &end);
  return end != text.c_str() && *end == 0 ? v : std::nan("");
}

class X11Views : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Started()) GTEST_SKIP() << "no display with a window manager (run scripts/test-x11.sh)";
  }
};

TEST_F(X11Views, FirstStartHasOneGeometryAndPeaksOnTheirLines) {
  Settle();
  std::printf("first start: page width %ld at the pass's start, %ld at its end, %ld now\n", (long)PassStartWidth.load(),
              (long)PassEndWidth.load(), (long)Win.X_Data_Sz);
  EXPECT_EQ(Status(2), L"TOTAL VIEWS=[4]: USE ANALYSIS MENU TO CHANGE");
  EXPECT_EQ(Win.Act_ChnNo, 2);
  ExpectOneGeometry("first start");
  // The example's zoom: its view files of 1, 5 and 25 widths of 1279 points.
  EXPECT_EQ(ViewFileLengths(0)[0], 1279u);
  EXPECT_EQ(ViewFileLengths(1)[0], 5u * 1279u);
  EXPECT_EQ(ViewFileLengths(2)[0], 25u * 1279u);
  ExpectPeaksOnTheirLines(1e9, "first start");
}

// The window manager resizes the window while a pass builds every channel's
// views anew: the pass builds them all at the width it started with.
TEST_F(X11Views, AResizeByTheWindowManagerDuringThePassKeepsOneGeometry) {
  Settle();
  const uint32_t native = (uint32_t)TestNativeWindow(Win.Parent_Hwnd);
  static std::atomic<bool> asked{false};
  static uint32_t target = 0;
  target = native;
  asked = false;
  // When the first channel's build starts (on the view thread), the window
  // manager is asked to make the window 1000 pixels wide, and the build
  // waits until the window has been painted at that size.
  OnStatus = [](const std::wstring &t) {
    if (asked || t.find(L"WRT VXM&VXI&VXO FILES") == std::wstring::npos) return;
    asked = true;
    const LONG before = Win.X_Data_Sz;
    XServer x;
    x.MoveResize(target, 1000, 700);
    for (int i = 0; i < 500 && Win.X_Data_Sz == before; i++) usleep(10000);
  };
  const LONG start = Win.X_Data_Sz;
  for (short c = 0; c < 3; c++) Dsp.VxiVxo_Upd_Stat[c] = 1;
  ASSERT_TRUE(DisplayViewBuildStart(FALSE, TRUE));
  Settle();
  OnStatus = nullptr;
  ASSERT_TRUE(asked.load());
  std::printf("resized during the pass: page width %ld at its start, %ld at its end\n", (long)start,
              (long)Win.X_Data_Sz);
  EXPECT_NE(Win.X_Data_Sz, start) << "the window manager did not resize the window";
  ExpectOneGeometry("resized during the pass");
  EXPECT_EQ(ViewFileLengths(0)[0], (ULONG)start);
  ExpectPeaksOnTheirLines(1e9, "resized during the pass");
  // The window as the first start left it, for the tests that follow.
  const LONG narrowed = Win.X_Data_Sz;
  X().MoveResize(native, (uint32_t)start + 1, 700);
  TestPumpUntil([&] { return Win.X_Data_Sz != narrowed; }, kWait);
  Settle();
}

// The moments of the intact example, as the RESIDUALS dialog shows them.
double Mean0 = 0.0, Rms0 = 0.0;

// The spectrum's file as make_example.py wrote it.
const std::vector<unsigned char> &Original() {
  static std::vector<unsigned char> bytes;
  return bytes;
}

void PutBackTheSpectrum() {
  const fs::path spectrum = Work() / kSpectrumFile;
  fs::remove(spectrum);
  std::ofstream(spectrum, std::ios::binary)
      .write((const char *)Original().data(), (std::streamsize)Original().size());
}

// A key, the rebuild it started and its repaint; then a second, as a user
// reads.
void SettledAfterKey() {
  Key();
  ASSERT_TRUE(TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, kWait));
  TestPumpUntil([] { return false; }, 1000);
}

// The whole text of the last part: its tool tip when the bar shows a notice
// shortened to its room.
std::wstring NoticeWhole() {
  TCHAR tip[2000] = {};
  SendMessage(Win.StatusBar_Hwnd, SB_GETTIPTEXT, MAKEWPARAM(3, 2000), (LPARAM)tip);
  return tip[0] != 0 ? std::wstring(tip) : Status(3);
}

// The notice `text` stands in the last part: whole among the held notices,
// and on the screen with the channel and the file first, the end of the
// notices last, inside its part, as the bar paints it.
void ExpectNotice(const std::wstring &text) {
  const std::wstring whole = NoticeWhole(), shown = Status(3);
  EXPECT_NE(whole.find(text), std::wstring::npos) << PlatformToUtf8(whole);
  EXPECT_EQ(TestStatusPartShown(Win.StatusBar_Hwnd, 3), shown) << "cut again by the bar";
  if (shown != whole) {
    EXPECT_NE(shown.find(L"\u2026"), std::wstring::npos) << PlatformToUtf8(shown);
  }
  if (whole.rfind(text, 0) == 0) {
    EXPECT_EQ(shown.rfind(kSpectrumHead, 0), 0u) << PlatformToUtf8(shown);
  }
  const std::wstring end = whole.substr(whole.size() - 12);
  EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), end.size())), end) << PlatformToUtf8(shown);
  ExpectShownWhole(3, shown);
}

// The active channel is `c` for the read-out of the cursor (status part 1),
// the cursor information and scalar/offset dialogs (their channel), and the
// simulation panel shows set A on the spectrum (EXP CHN 2).
void ExpectActive(short c, const char *when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(Win.Act_ChnNo, c);
  EXPECT_EQ(Status(1).rfind(L"[" + std::to_wstring(c) + L"] X(", 0), 0u) << PlatformToUtf8(Status(1));
  EXPECT_EQ(SendDlgItemMessage(Win.CursorInfo_Hwnd, IDC_CI_CHN, LB_GETTOPINDEX, 0, 0), c);
  EXPECT_EQ(SendDlgItemMessage(Win.CursorInfo_Hwnd, IDC_CI_CHN, LB_GETCURSEL, 0, 0), c);
  EXPECT_EQ(Field(Dsp.SO_TrackBar_Hwnd, IDC_SO_FLNM), std::wstring(Dsp.TFlnm[c]));
  EXPECT_EQ(SendDlgItemMessage(Sim.Control_Hwnd, IDC_SC_EXPCHN, LB_GETTOPINDEX, 0, 0), 2);
}

// The spectrum's file is cut while it is shown with its residual.
TEST_F(X11Views, TheSpectrumCutWhileShownIsNamedWithItsChannelFirstAtThisScreen) {
  Settle();
  RECT screen = X().Screen();
  std::printf("screen %ld x %ld, plot %ld columns\n", (long)screen.right, (long)screen.bottom, (long)Win.X_Data_Sz);
  Win.X_View = 0;
  HWND dlg = ResidualsOpen();
  ASSERT_NE(dlg, nullptr);
  Mean0 = Number(Field(dlg, IDC_RES_1MOM));
  Rms0 = Number(Field(dlg, IDC_RES_2MOM));
  ASSERT_LT(std::fabs(Mean0), 1e-3);
  ASSERT_NEAR(Rms0, 0.003, 0.0006);
  const fs::path spectrum = Work() / kSpectrumFile;
  const_cast<std::vector<unsigned char> &>(Original()) = TempDir::ReadBytes(spectrum);
  ASSERT_EQ(Original().size(), 4u * 125000u);

  // Cut to half.
  fs::resize_file(spectrum, 4 * 62500);
  SettledAfterKey();
  const std::wstring cut = kSpectrumHead +
                           L"HOLDS [62500] POINTS, ITS VIEWS WERE BUILT FROM [125000]: THE FILE CHANGED SINCE - "
                           L"RESIDUAL OF SET [A] NOT COMPUTED, VIEWS REBUILT";
  ExpectNotice(cut);
  EXPECT_EQ(Dsp.Fl_Sz[3][2], 62500u);
  EXPECT_TRUE(ResidualOutcome(0).withheld.empty());
  // The moments of the half that is left: simulation minus data is noise.
  EXPECT_LT(std::fabs(Number(Field(dlg, IDC_RES_1MOM))), 1e-3) << PlatformToUtf8(Field(dlg, IDC_RES_1MOM));
  EXPECT_NEAR(Number(Field(dlg, IDC_RES_2MOM)), 0.003, 0.0006);
  // The half channel's views as long as the others', its peaks on their
  // lines; the full etalon and power drawn on their own points: the
  // etalon's fringes (one every 0.05 cm-1, 500 raw points) at their places.
  ExpectOneGeometry("cut");
  ExpectPeaksOnTheirLines(Dsp.Init_FrqAbs + 60000 * Dsp.Frq_Stp[3], "cut");
  Win.X_View = 2;
  Win.X_Data_Init = 20000;
  Repaint();
  // A fringe's top: the highest run of equal rows (columns that take the
  // same view point) between higher rows on both sides; its middle column.
  // (The rows of every column: the residual pass after the drawing leaves
  // Win.Draw_TotPts at its last block.)
  int fringes = 0;
  const float *row = Win.P_DrawAry[1];
  const LONG columns = Win.X_Data_Sz;
  for (LONG x = 1; x + 1 < columns; x++) {
    LONG end = x;
    while (end + 1 < columns && row[end + 1] == row[x]) end++;
    const bool top = row[x - 1] > row[x] && end + 1 < columns && row[end + 1] > row[x];
    if (top) {
      const double raw = CurPos2FilePos(2, (x + end) / 2);
      const double off = std::fmod(raw, 500.0);
      EXPECT_LE(std::min(off, 500.0 - off), 3.0 * Dsp.Pts_Pxl[2]) << "fringe at column " << x;
      fringes++;
    }
    x = end;
  }
  // Every fringe of the window, but one cut by its edges.
  const int in_window = (int)(columns * Dsp.Pts_Pxl[2] / 500.0);
  EXPECT_GE(fringes, std::max(3, in_window - 1)) << in_window << " fringes in the window";
  Win.X_View = 0;
  Win.X_Data_Init = 0;
}

// In LOW with the residual, the spectrum (the active channel) turns into a
// FIFO and back, while the cursor tools and the simulation panel are open
// (opened from the right-click menu); the user moves the cursor left and
// right afterwards.
TEST_F(X11Views, TheSpectrumTakenOffComesBackAsTheActiveChannelAtThisScreen) {
  Settle();
  ASSERT_FALSE(Original().empty()) << "runs after the cut";
  Win.X_View = 0;
  HWND dlg = ResidualsOpen();
  ASSERT_NE(dlg, nullptr);
  for (int id : {IDM_RC_CURSOR_INFO, IDM_RC_SCALAR_OFFSET, IDM_RC_SIM_CONTROL})
    SendMessage(Win.Parent_Hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  TestPump();
  ASSERT_NE(Win.CursorInfo_Hwnd, nullptr);
  ASSERT_NE(Dsp.SO_TrackBar_Hwnd, nullptr);
  ASSERT_NE(Sim.Control_Hwnd, nullptr);
  Repaint();
  ExpectActive(2, "before");

  // Turned into a FIFO: taken off the display with a box; another channel
  // stands in; the dialog has no moments to show.
  const size_t boxes = TestBoxResponderRecords().size();
  const fs::path spectrum = Work() / kSpectrumFile;
  fs::remove(spectrum);
  ASSERT_EQ(mkfifo(spectrum.c_str(), 0600), 0);
  SettledAfterKey();
  const std::wstring fifo = kSpectrumHead + L"IS A FIFO (NAMED PIPE), NOT A REGULAR FILE";
  EXPECT_EQ(Dsp.Dsp_Stat[2], 0);
  ExpectNotice(fifo + L": NOT SHOWN UNTIL IT IS A CHANNEL FILE AGAIN");
  EXPECT_EQ(Field(dlg, IDC_RES_1MOM), L"NOT COMPUTED");
  EXPECT_EQ(Field(dlg, IDC_RES_2MOM), L"NOT COMPUTED");
  const std::vector<TestBoxRecord> shown = TestBoxResponderRecords();
  ASSERT_EQ(shown.size(), boxes + 1);
  EXPECT_EQ(shown.back().text, L"CHANNEL FILE NOT SHOWN\n\n" + fifo);
  ExpectActive(1, "away");

  // The file back: the channel comes back with its views and its moments,
  // and is the active channel again.
  PutBackTheSpectrum();
  SettledAfterKey();
  EXPECT_EQ(Dsp.Dsp_Stat[2], 1);
  ExpectNotice(kSpectrumHead + L"IS A CHANNEL FILE AGAIN: SHOWN, ITS VIEWS REBUILT");
  EXPECT_NEAR(Number(Field(dlg, IDC_RES_1MOM)), Mean0, 1e-12);
  EXPECT_NEAR(Number(Field(dlg, IDC_RES_2MOM)), Rms0, 1e-12);
  ExpectOneGeometry("back");
  ExpectActive(2, "back");
  for (UINT key : {VK_LEFT, VK_LEFT, VK_RIGHT, VK_RIGHT, VK_RIGHT}) {
    TestKey(Win.Parent_Hwnd, key);
    TestPump();
  }
  ExpectActive(2, "the cursor moved left and right");
}

// The spectrum rewritten with zeros (its length kept) has no point to
// compare: no moments. Then, in RAW, the file turned into a FIFO and put
// back as it was.
TEST_F(X11Views, TheSpectrumOfZerosHasNoMomentsAndComesBackInRaw) {
  Settle();
  ASSERT_FALSE(Original().empty()) << "runs after the cut";
  Win.X_View = 0;
  HWND dlg = ResidualsOpen();
  ASSERT_NE(dlg, nullptr);
  const fs::path spectrum = Work() / kSpectrumFile;
  const size_t n = Original().size();
  std::ofstream(spectrum, std::ios::binary | std::ios::trunc).write(std::string(n, '\0').data(), (std::streamsize)n);
  SettledAfterKey();
  const std::wstring zeros = kSpectrumHead + L"WAS WRITTEN AFTER ITS VIEWS WERE BUILT: THE FILE CHANGED SINCE - "
                                             L"RESIDUAL OF SET [A] NOT COMPUTED, VIEWS REBUILT";
  ExpectNotice(zeros);
  // Every point is 0: none compared, no moments.
  EXPECT_EQ(Field(dlg, IDC_RES_1MOM), L"NOT COMPUTED");
  EXPECT_EQ(Field(dlg, IDC_RES_2MOM), L"NOT COMPUTED");
  EXPECT_EQ(ResidualOutcome(0).compared, 0);
  EXPECT_TRUE(ResidualOutcome(0).ran);
  Key();
  TestPump();
  EXPECT_EQ(Status(3), L"ZERO POINTS REJECTED IN MOMENT CALC=[125000] - RESIDUAL OF SET [A] NOT COMPUTED: NO POINT "
                       L"COMPARED");

  // In RAW: a box, the notice, the channel back once the file is.
  Win.X_View = 3;
  Repaint();
  fs::remove(spectrum);
  ASSERT_EQ(mkfifo(spectrum.c_str(), 0600), 0);
  const size_t raw_boxes = TestBoxResponderRecords().size();
  Key();
  TestPumpUntil([] { return false; }, 1000);
  EXPECT_EQ(Dsp.Dsp_Stat[2], 0);
  ExpectNotice(kSpectrumHead + L"IS A FIFO (NAMED PIPE), NOT A REGULAR FILE");
  EXPECT_EQ(TestBoxResponderRecords().size(), raw_boxes + 1);
  EXPECT_EQ(Field(dlg, IDC_RES_1MOM), L"NOT COMPUTED");
  PutBackTheSpectrum();
  SettledAfterKey();
  EXPECT_EQ(Dsp.Dsp_Stat[2], 1);
  ExpectNotice(kSpectrumHead + L"IS A CHANNEL FILE AGAIN");
  EXPECT_NEAR(Number(Field(dlg, IDC_RES_1MOM)), Mean0, 1e-12);
  EXPECT_EQ(Win.Act_ChnNo, 2);
  Win.X_View = 0;
  Repaint();
}

}  // namespace
