// Synthesis of one simulation set on the grid of one view of the data window:
// the set's lines summed with their intensities and line shapes (rotor lines,
// quadrupole components, hot-band sequences, HITRAN lines), its baselines,
// and, for a screen or page, the labels, sticks, search list and selection
// marks that tie the lines to the assignment tools.
//
// This unit computes; it draws nothing itself. Whoever draws hands in a
// SIMPAINTER, and the synthesis calls it in drawing order with device
// coordinates (vexa/simulation/gui draws into a device context with it).
#pragma once

#include "platform/thread.h"
#include "platform/types.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/simulation/ht2sim.h"
#include "vexa/simulation/ht_line.h"

// Held for one whole synthesis of one set (re-entrant); initialised at
// start-up. A caller that reads a shared result buffer after the synthesis
// holds it across the call and the reading.
extern CRITICAL_SECTION SimPlot_lpCritSect;

// Size of the shared synthesis buffer Win.PM_DrawAry.
#define SIM_DRAW_PTS 20000

// The pens and text colours the decorations use: the set's own colour
// (Sim.Pen_Colors[Sim.Color_No[s]]) or the border colour of the plot
// (Sim.Pen_Colors / Dsp.RGB entry Win.BRDLinePen_Color_No).
#define SIM_PEN_SET 0
#define SIM_PEN_BORDER 1

// Draws the decorations. Coordinates are device units of the target.
struct SIMPAINTER {
  void *dc;    // the painter's own data
  int char_w;  // average character width of the target's font
  int char_h;  // character height
  void (*Pen)(void *dc, int pen);          // selects the pen for the lines that follow
  void (*TextColor)(void *dc, int pen);    // text colour for the letters that follow
  void (*Line)(void *dc, LONG x1, LONG y1, LONG x2, LONG y2);
  void (*Letter)(void *dc, LONG x, LONG y, TCHAR letter);
};

// The vertical scale a synthesis takes: the main plot (or no device at all),
// a child plot window, or a printed page.
#define SIM_TARGET_MAIN 0
#define SIM_TARGET_CHILD 1
#define SIM_TARGET_PRINT 2

// One synthesis request.
struct SIMSYNTHCALL {
  short paint_id;    // 0 compute only; 2 screen; 3 printed page (above 1: decorations and search list)
  short sim_set;     // set 0..8
  short win_view;    // view 0..3 of the grid
  LONG init_xdsp;    // raw file position of the window's first point
  LONG x_data_sz;    // points of the window
  BOOL sine_stat;    // the sine baselines may be added
  short win_set;     // child window set 0..9 and kind 0..2 (child targets, ringdown marks)
  short win_type;
  int target;        // SIM_TARGET_...
  float *buf;        // receives x_data_sz values
  const SIMPAINTER *painter; // null: nothing is drawn
};

// The state of one synthesis as the line treatments see it.
struct SIMSYNTHCTX {
  SIMSYNTHCALL call;
  short s, v;        // set and view
  short pow_chn;     // channel of the power normalisation, -1 when off
  double mx, bx;     // X = x mx + bx
  double my, by;     // Y = y my + by
  double bso;        // constant baseline of the set in data units (0 for child windows)
  double frq_beg;    // frequency window of the lines: frq_beg <= f < frq_end
  double frq_end;
  HTPASSDEF ht;      // per-call constants kept by the HITRAN treatment
};

// Treatments owned by other units, called at their places in the synthesis.
// The program fills them in vexa/app/connect.cpp; an empty slot is skipped.
struct SIMSYNTHLINKDEF {
  // HITRAN sets (Sim.HT_Global_Stat): per-call constants at set-up, the
  // treatment of each line that passed the filters and the window (FALSE ends
  // the synthesis with FALSE), and the transmission step and absorption probe
  // after the line pass. Empty: a HITRAN set's lines add nothing.
  void (*HTSetUp)(SIMSYNTHCTX *ctx);
  BOOL (*HTLine)(SIMSYNTHCTX *ctx, LONG line, double frq);
  void (*HTFinish)(SIMSYNTHCTX *ctx);
  // The hot-band sequences of a set (Sim.Vib_Stat), filling Vib.We, Vib.Itn
  // and Vib.Seq_Lns for the lines Sim.FI_Idx_Beg .. FI_Idx_End. Empty: the
  // hot-band pass is skipped.
  BOOL (*VibAnharmCalc)(short sim_set);
  // First-order quadrupole components of line sim_ln into Quad.Sim_Frq_1st,
  // Quad.Sim_Itn_1st and Quad.Lns_tot; the assignment of component quad_ln.
  // Empty: quadrupole sets add nothing and show no assignments.
  BOOL (*QuadCalc)(short sim_set, LONG sim_ln, SIMDEF *simpt, QUADDEF *quadpt);
  BOOL (*QuadGetAsn)(short sim_set, LONG sim_ln, LONG quad_ln, QUADDEF *quadpt);
};

extern SIMSYNTHLINKDEF SimSynthLink;

// Synthesises set call->sim_set into call->buf[0 .. x_data_sz - 1] in the
// data units of the set's associated channel: the lines (each at frequency x
// Sim.FI_Scalar + Sim.FI_Shift_New + Sim.FI_Truncate, height from
// SimFIItnCalc x Sim.Dsp_Scalar, shape from the set's widths), then the
// baselines. With paint_id above 1 it also calls the painter for the labels,
// sticks and marks and builds the search list of a pending line search.
// Holds SimPlot_lpCritSect throughout and clears Sim.Busy_Stat of the set on
// return. TRUE when synthesized; FALSE when a line shape, the hot-band model
// or an allocation failed (after its message), the buffer then holding the
// sum reached so far. A set that a load on another thread is replacing is
// skipped (zero buffer, status text "... - BUSY", TRUE).
BOOL SimFISynthesize(const SIMSYNTHCALL *call);

// Services of one synthesis for the line treatments.
// Power factor of a line at f into *factor: the power channel's mean around
// f divided by Sim.PowNrm_Mult (0 counts as 1); 1 without power
// normalisation. FALSE, after a message, when the power channel cannot be
// measured as it stands (the synthesis then ends).
BOOL SimSynthPowerFactor(SIMSYNTHCTX *ctx, double frq, double *factor);
// Decay factor of a chirped excitation for line `line` at f (1 when the
// exponent is out of range, with a status text).
double SimSynthChirpFactor(SIMSYNTHCTX *ctx, LONG line, double frq);
// One normalised profile request for line `line` at f, centred on point x,
// with the given widths, into the set's halves of the view. On success the
// set's widths, the line's intensity, frequency, area and peak (and with
// idv_back its individual widths) are taken from the record, which is left
// in *rec; on failure the set's widths are zeroed and FALSE returned.
BOOL SimSynthLineProfile(SIMSYNTHCTX *ctx, LONG line, double frq, LONG x, double gau, double lor, BOOL idv_back,
                         HT2SIMDEF *rec);
// Adds h at point x: a single point, the set's template of the view, or the
// set's normalised profile of the view. Only points of the window are written.
void SimSynthAddPoint(SIMSYNTHCTX *ctx, LONG x, double h);
void SimSynthAddTemplate(SIMSYNTHCTX *ctx, LONG x, double h);
void SimSynthAddProfile(SIMSYNTHCTX *ctx, LONG x, double h);

// Kinds of drawn line for SimSynthLineMarks.
#define SIM_LINE_ROTOR 0
#define SIM_LINE_HITRAN 1
#define SIM_LINE_QUAD 2
#define SIM_LINE_HOTBAND 3
// The search range, label, stick and 'R' mark of a line drawn at point x with
// height h (quadrupole: component `comp` of line `line`). Only for paint_id
// above 1.
void SimSynthLineMarks(SIMSYNTHCTX *ctx, int kind, LONG line, LONG comp, double frq, LONG x, double h);

// The baselines of the set (offset, slope, sine family, ringdown decay)
// added to ctx->call.buf.
void SimFIBaselines(SIMSYNTHCTX *ctx);
// After the baselines, for paint_id above 1: the search list of a pending
// line search and the selection marks. FALSE after an allocation failure.
BOOL SimFISearchListMarks(SIMSYNTHCTX *ctx);
