// Publication table of the assignments of a simulation set.
#include "vexa/simfiles/pub_table.h"

#include <cwchar>

#include "platform/file.h"
#include "vexa/core/line_print.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/sim_links.h"
#include "vexa/simfiles/sim_text.h"

BOOL QorPubFormattedAsn(short s, TCHAR *out_flnm) {
  // The table replaces an older one only when whole.
  PlatformReplaceFile out;
  FILE *fp = out.Open(out_flnm, L"__vxaso", L"w") ? out.Fp() : nullptr;
  if (!fp) {
    ShellMessage(L"Warning", L"FAILED TO CREATE ASCII OUTPUT FILE [%ls]\n\nABORTING", out_flnm);
    return FALSE;
  }
  BOOL asn_only = ShellMessage(L"Question", L"WRITE ASN LINES ONLY [YES] | FULL LINE LIST [NO]?") == IDYES;
  BOOL quad = Sim.Quad_Global_Stat[s] != 0;
  BOOL fjkk = !quad && Sim.FI_FM_Stat[s];
  BOOL result = TRUE;
  if (asn_only && (quad ? SimQuadAsnLns(s) == 0 : Sim.FI_AsnLns[s] == 0)) {
    ShellMessage(L"Warning", quad ? L"QUADRUPOLE ASN LINES NOT FOUND IN [%ls] SIM [%ls]\n\nABORTING"
                           : fjkk ? L"FJKK ASN LINES NOT FOUND IN [%ls] SIM [%ls]\n\nABORTING"
                                  : L"JKK ASN LINES NOT FOUND IN [%ls] SIM [%ls]\n\nABORTING",
               SimLbl(s), SimName(s));
    result = FALSE;
  }
  if (quad)
    std::fprintf(fp, asn_only ? "BT J' Ka' Kc' - J\" Ka\" Kc\"     F'   F\"      Expt Frq   O-C\n"
                              : "BT J' Ka' Kc' - J\" Ka\" Kc\"     F'   F\"   Sim Itn      Sim Frq     Expt Frq   O-C\n");
  else if (fjkk)
    std::fprintf(fp, asn_only ? "BT F'   J' Ka' Kc' - F\"   J\" Ka\" Kc\"    Expt Frq    O-C\n"
                              : "BT F'   J' Ka' Kc' - F\"   J\" Ka\" Kc\"  Sim Itn      Sim Frq     Expt Frq   O-C\n");
  else
    std::fprintf(fp, asn_only ? "BT J' Ka' Kc' - J\" Ka\" Kc\"      Expt Frq   O-C\n"
                              : "BT J' Ka' Kc' - J\" Ka\" Kc\"   Sim Itn      Sim Frq     Expt Frq   O-C\n");
  double half = 0.0;
  if (fjkk && result && wcscmp(Sim.SimType_TStr[s], L"PICKETT_8QN") == 0 &&
      ShellMessage(L"Question", L"PICKETT SIMULATION\nHALF INTEGRAL SPIN [YES] | INTEGRAL [NO]?") == IDYES)
    half = 0.51;

  // Rows of the JKK and FJKK tables; the hyperfine components of a
  // quadrupole set come from the quadrupole unit and are not listed here.
  LONG asn_rows = 0;
  for (LONG i = 0; result && !quad && i < Sim.FI_Lines[s]; i++) {
    double obs = Sim.FI_Exp_Erg[s][i], calc = Sim.FI_Sim_Erg[s][i];
    BOOL assigned = obs != 0.0;
    if (asn_only && !assigned) continue;
    const short *q = Sim.FI_Jkk_Lbl[s] + 6 * i;
    char bt = Sim.FI_BT_Lbl[s][i];
    if (fjkk)
      FilePrintf(fp, "%-2c %4.1f %2hd %3hd %3hd - %4.1f %2hd %3hd %3hd", bt, Sim.FI_FM_Lbl[s][2 * i] + half, q[0], q[1],
                 q[2], Sim.FI_FM_Lbl[s][2 * i + 1] + half, q[3], q[4], q[5]);
    else
      FilePrintf(fp, "%-2c %2hd %3hd %3hd - %2hd %3hd %3hd", bt, q[0], q[1], q[2], q[3], q[4], q[5]);
    double omc = (obs - calc) * 1000.0;
    double itn = Sim.FI_Sim_Itn[s][i];
    // The intensity spans decades (a catalog's or HITRAN's 1e-20 beside a
    // scaled 1): seven digits of the exponent form in every row. The
    // frequencies and O-C keep their decimals.
    if (asn_only) FilePrintf(fp, "  %12.3lf %5.1lf\n", obs, omc);
    else if (assigned) FilePrintf(fp, "  %12.6e %12.3lf %12.3lf %5.1lf\n", itn, calc, obs, omc);
    else FilePrintf(fp, "  %12.6e %12.3lf\n", itn, calc);
    if (assigned) asn_rows++;
  }
  if (asn_rows == 0) {
    out.Abandon();
    _wremove(out_flnm);
    // A table without one assigned row is not kept; say so rather than report success.
    if (result)
      ShellMessage(L"Warning", L"NO ASN LINES IN [%ls] SIM [%ls]\n\nTABLE [%ls] NOT WRITTEN", SimLbl(s), SimName(s),
                 out_flnm);
    return FALSE;
  }
  if (!out.Commit()) {
    ShellMessage(L"Warning", L"FAILED TO CREATE ASCII OUTPUT FILE [%ls]\n\nABORTING", out_flnm);
    return FALSE;
  }
  return result;
}
