// The records, data files and simulation sets the fit tests start from: every
// test begins with the records at their program-start values in a scratch
// folder, builds the set and the channel it fits, and runs a fit to its end.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/msgbox_recorder.h"
#include "support/temp_dir.h"
#include "platform/types.h"

// The data channel and the simulation set of the tests.
constexpr short kChn = 1;
constexpr short kSet = 2;

// One line of a test set.
struct TestLine {
  double frq;
  float itn;
  float gau;
  float lor;
};

// Unit-area Voigt profile (libcerf) for FWHMs g and l at offset d.
double RefVoigt(double d, double g, double l);
// Peak-normalised Voigt line of intensity itn.
double RefLine(double d, double itn, double g, double l);

// Records back to their program-start values (arrays of earlier tests are
// left behind, not freed), the hooks and status capture cleared.
void FitResetRecords(void);

// Status texts sent while a test runs, as "part|text" (a copy: workers add
// to them while a fit runs).
std::vector<std::wstring> FitStatusTexts(void);
void FitStatusClear(void);

// Holds a fit's worker at a known point: once armed, the first status text
// starting with prefix ("part|text") that a thread other than the test's
// sends keeps that thread waiting until the gate is opened (or a minute has
// passed). Held() says whether a worker waits there now.
void FitStatusGateArm(const std::wstring &prefix);
BOOL FitStatusGateHeld(void);
void FitStatusGateOpen(void);

// Fills set kSet with the lines (individual widths when idv), allocates its
// fit arrays (answering the width question with YES) and associates it with
// channel kChn.
void FitMakeSet(const std::vector<TestLine> &lines, BOOL idv);

// Writes the float channel file "Chan.dat" of kChn with the values, on the
// axis Init_FrqAbs = x0, step stp, and sets the channel's size.
void FitWriteChannel(const std::vector<float> &values, double x0, double stp);
std::vector<float> FitReadFloats(const std::string &name);

// Starts a run of the set (RUN's steps) with fork and waits for it to end;
// FALSE when it did not end within the time limit.
BOOL FitRunVoigt(short sim_set);
BOOL FitRunRdf(short sim_set);

class FitTest : public ::testing::Test {
 protected:
  void SetUp() override { FitResetRecords(); }
  void TearDown() override { FitResetRecords(); }
  TempDir dir_;
  MsgBoxRecorder boxes_{IDYES};
};
