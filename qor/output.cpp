// Simulation file and transition table of a qor run.
#include "qor/output.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "qor/qor_io.h"
#include "qor/run.h"
#include "qor/transitions.h"
#include "vexa/numerics/sorting.h"
#include "vexa/simfiles/vxs_header.h"
#include "vexa/core/line_print.h"

namespace {

// new[j] = old[idx[j]] for records of `per` elements (idx 0-based here).
template <class T> void Permute(T *a, const std::vector<LONG> &idx, size_t per)
{
    // A null array, such as an optional output that was not built, is left untouched.
    if (!a) return;
    const size_t n = idx.size();
    // The first n*per elements are copied before writing, so sources are read unchanged. idx must
    // be a permutation of 0..n-1. For example, idx = {2, 0, 1} turns {a, b, c} into {c, a, b}.
    std::vector<T> tmp(a, a + n * per);
    for (size_t j = 0; j < n; ++j)
        std::memcpy(a + j * per, tmp.data() + (size_t)idx[j] * per, per * sizeof(T));
}

template <class T> BOOL Put(FILE *fp, const T *a, size_t n)
{
    // fwrite returns 0 for n = 0, which would otherwise count as a failure; an empty write is
    // treated as success.
    return n == 0 || std::fwrite(a, sizeof(T), n, fp) == n;
}

void SetText(char *dst, size_t cap, const std::string &src)
{
    // The field is zeroed and at most cap-1 bytes are copied, so the text is always terminated and
    // longer text is cut.
    std::memset(dst, 0, cap);
    std::strncpy(dst, src.c_str(), cap - 1);
}

BOOL TdmGlobal(void)
{
    // The result is TRUE only when each of the three percentages is exactly 0 or 100. The header's
    // Amp_Stat follows this value.
    for (int i = 0; i < 3; ++i)
        if (Qor.TDM_Pc[i] != 0.0 && Qor.TDM_Pc[i] != 100.0) return FALSE;
    return TRUE;
}

} // namespace

void QorPrntLineset(void)
{
    QorConsole("PHASE  III - GENERATION OF LINESET\n");
    const char *eq = "========================================";
    QorLog("%s%s\n", eq, eq);
    QorLog(">>>>>>>>>>>>>>>>>>>>>>>>>>>> PHASE III - LINESET <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<\n");
    QorLog("%s%s\n", eq, eq);
    if (Qor.Amp_Stat == 1) {
        // A Band_Type outside 0..7 falls back to label 0.
        int bt = Qor.Band_Type >= 0 && Qor.Band_Type < 8 ? Qor.Band_Type : 0;
        QorLog("BAND LABEL         = %c\n", (char)Qor.Band_Chr[bt][0]);
    }
    QorLog("DELTA K ORDER      = %-3ld\n", (long)Qor.DK_Order);
    QorLog("TEMPERATURES(K) T1 = %-10.3lf T2 = %-10.3lf WT = %-10.3lf\n", Qor.RTemp[0], Qor.RTemp[1], Qor.RTemp_Wt);
    QorLog("INTENSITY CUT      = %.3lf\n\n", Qor.Itn_Cut);
    QorLog("LINESET %s\n", QorOutName(".VXS").c_str());
    // Lines per amplitude set: Trs_NoLvls is divided by Amp_No, or by 1 when Amp_No is 0.
    QorLog("NUMBER OF CALCULATED LINES        = %ld\n", (long)(Qor.Trs_NoLvls / (Qor.Amp_No ? Qor.Amp_No : 1)));
    QorLog("NUMBER OF ASSIGNED LINES          = %ld\n", (long)Qor.AsnAcp_NoLvls);
    QorLog("NUMBER OF REJECTED LINES          = %ld\n", (long)Qor.AsnRej_NoLvls);
}

BOOL TrsConvert(const TCHAR *base)
{
    QorTrace("TrsConvert", TRUE);
    (void)base;
    QorPrntPhase(3, 0);
    const LONG N = Qor.Trs_NoLvls;
    // nd is the record width of FI_Sim_Dev: the deviations of both states.
    const size_t nd = (size_t)Qor.St_NoDevs[0] + Qor.St_NoDevs[1];
    // T1 <= 0 selects the layout with the energy tables in the file and the ground-energy column
    // in the .asc table.
    const BOOL t1zero = Qor.RTemp[0] <= 0.0;
    // Each state's energy table holds (J_Max+1)^2 values; for J_Max = 2 that is 9.
    const LONG erg_sz = (Qor.J_Max + 1) * (Qor.J_Max + 1);
    FILE *fp = QorOutputOpen(".VXS", "wb");
    if (!fp) {
        QorBoth("FAILED TO CREATE BINARY FREQUENCY FILE [%s] FOR WRITING!\n", QorOutName(".VXS").c_str());
        return FALSE;
    }

    QORSIMDEF hdr;
    // Zeroing leaves every field not set below, and all text padding, at 0.
    std::memset(&hdr, 0, sizeof hdr);
    SetText(hdr.Version_CStr, sizeof hdr.Version_CStr, "VXS v1.6");
    // Constants 0..QOR_PZ5 are copied for both states; the QOR_ORI slot is copied for the excited
    // state only.
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k <= QOR_PZ5; ++k) {
            hdr.Dev_Stat[s][k] = Qor.RC_Stat[s][k];
            hdr.RC_Prm_A[s][k] = Qor.RC_Prm[s][k];
            hdr.RC_StdDev[s][k] = Qor.RC_StdDev[s][k];
        }
    hdr.Dev_Stat[1][QOR_ORI] = Qor.RC_Stat[1][QOR_ORI];
    hdr.RC_Prm_A[1][QOR_ORI] = Qor.RC_Prm[1][QOR_ORI];
    hdr.RC_StdDev[1][QOR_ORI] = Qor.RC_StdDev[1][QOR_ORI];
    hdr.TDM_Method = 0;
    for (int i = 0; i < 3; ++i) hdr.TDM_Ang[i] = Qor.TDM_Ang[i];
    hdr.RTemp[0] = Qor.RTemp[0];
    hdr.RTemp[1] = Qor.RTemp[1];
    hdr.RTemp_Wt = Qor.RTemp_Wt;
    hdr.T2Erg_Factor = Qor.T2Erg_Factor;
    hdr.RunExit_Code = 0;
    hdr.Qor_NoPrm = 22;
    for (int k = 0; k <= QOR_ORI; ++k) SetText(hdr.RC_CStr[k], 10, QorNarrow(Qor.RC_TStr[k]));
    hdr.OmC_StdDev = Qor.Omc_StdDev;
    hdr.Trs_NoLvls = N;
    hdr.Asn_NoLvls = Qor.Asn_NoLvls;
    hdr.AsnAcp_NoLvls = Qor.AsnAcp_NoLvls;
    hdr.AsnRej_NoLvls = Qor.AsnRej_NoLvls;
    hdr.Asn_Split = Qor.Asn_Split;
    hdr.Dvs_Stat = Qor.Dev_Stat == 1 ? 1 : 0;
    hdr.RTemp_Global_Stat = t1zero ? 1 : 0;
    hdr.Dvs_No = (LONG)nd;
    hdr.Lsf_No = Qor.Lsf_NoPrms;
    hdr.RC_CovSz = (LONG)Qor.Lsf_NoPrms * Qor.Lsf_NoPrms;
    hdr.Erg_Sz = erg_sz;
    hdr.TDM_Global_Stat = TdmGlobal();
    hdr.Amp_Stat = hdr.TDM_Global_Stat;
    hdr.Imag_Stat = Qor.Imag_Stat;
    // The fit state of the run and its one-state switch: vexa takes the fit
    // kind of a picked-up result from here.
    hdr.Fit_State = Qor.Fit_State;
    hdr.OneState_Stat = Qor.OneState_Stat == 1 ? 1 : 0;
    SetText(hdr.SimType_CStr, sizeof hdr.SimType_CStr, "QOR " + QorNarrow(Qor.VersionOut_TStr));

    std::vector<unsigned char> buf(VXS_HDR_PACKED_SIZE);
    VxsHeaderEncode(&hdr, TRUE, buf.data());
    // The header is encoded into its packed size and written first; the arrays follow in the order
    // below.
    BOOL ok = Put(fp, buf.data(), buf.size());

    // frequency order
    std::vector<LONG> idx(N);
    // DIndexx takes a 1-based view (the pointer minus one) and returns 1-based indices, which are
    // turned to 0-based. A single line keeps order 0, and N = 0 leaves idx empty.
    if (N >= 2) {
        std::vector<LONG> one(N + 1);
        DIndexx(N, Qor.FI_Sim_Erg - 1, one.data());
        for (LONG j = 0; j < N; ++j) idx[j] = one[j + 1] - 1;
    } else if (N == 1) {
        idx[0] = 0;
    }
    // Lines without a matched assignment keep 0 here. PrntTrsVXS reads a 0 as no observed value
    // and leaves its OmC blank.
    std::vector<double> obs(N, 0.0);
    std::vector<float> unc(N, 0.0f);
    for (LONG i = 0; i < QorAsnLn_Matched; ++i) {
        LONG line = Qor.FI_AsnLn_Idx[i], asn = QorAsnLn_Asn[i];
        // A match whose line or assignment index falls outside its range is skipped.
        if (line < 0 || line >= N || asn < 0 || asn >= Qor.Asn_NoLvls) continue;
        obs[line] = Qor.AsnErg_Vector[asn];
        unc[line] = (float)QorAsnUnc_Vector[asn];
    }
    // Every per-line array is permuted with the same idx, so the records stay aligned. The Qor
    // arrays are reordered in place and stay in that order after this call.
    Permute(Qor.FI_Sim_Erg, idx, 1);
    Permute(obs.data(), idx, 1);
    Permute(unc.data(), idx, 1);
    Permute(Qor.FI_Sim_Itn, idx, 1);
    ok = ok && Put(fp, Qor.FI_Sim_Erg, N) && Put(fp, obs.data(), N) && Put(fp, unc.data(), N) &&
         Put(fp, Qor.FI_Sim_Itn, N);
    if (hdr.Amp_Stat == 1) {
        Permute(Qor.FI_ABC_RealAmp, idx, 3);
        ok = ok && Put(fp, Qor.FI_ABC_RealAmp, 3 * (size_t)N);
        if (Qor.Imag_Stat == 1) {
            Permute(Qor.FI_ABC_ImagAmp, idx, 3);
            ok = ok && Put(fp, Qor.FI_ABC_ImagAmp, 3 * (size_t)N);
        }
    }
    Permute(Qor.FI_BT_Lbl, idx, 1);
    // Each line carries six quantum labels, J' Ka' Kc' J" Ka" Kc", moved as one record.
    Permute(Qor.FI_Jkk_Lbl, idx, 6);
    ok = ok && Put(fp, Qor.FI_BT_Lbl, N) && Put(fp, Qor.FI_Jkk_Lbl, 6 * (size_t)N);
    if (Qor.Dev_Stat == 1) {
        Permute(Qor.FI_Sim_Dev, idx, nd);
        ok = ok && Put(fp, Qor.FI_Sim_Dev, nd * (size_t)N);
    }
    // The energy indices are permuted even when not written, because PrntTrsVXS uses them, in the
    // new order, to look up the ground energy.
    Permute(Qor.FI_Erg_Idx[ST_GND], idx, 1);
    Permute(Qor.FI_Erg_Idx[ST_EXC], idx, 1);
    if (t1zero) {
        ok = ok && Put(fp, Qor.HamErg_Vector[ST_GND], erg_sz) && Put(fp, Qor.FI_Erg_Idx[ST_GND], N);
        // The excited-state energies are written only when OneState_Stat is 1.
        if (Qor.OneState_Stat == 1)
            ok = ok && Put(fp, Qor.HamErg_Vector[ST_EXC], erg_sz) && Put(fp, Qor.FI_Erg_Idx[ST_EXC], N);
    }
    // The covariance rows and columns are 1-based, so row i is written from column 1. The loop
    // does not run when the matrix is null.
    for (LONG i = 1; i <= Qor.Lsf_NoPrms && Qor.RC_CovarianceMat; ++i)
        ok = ok && Put(fp, Qor.RC_CovarianceMat[i] + 1, Qor.Lsf_NoPrms);
    // A failed flush also counts as a failed write.
    if (!QorOutputFlush(".VXS")) ok = FALSE;
    if (!ok) {
        QorBoth("FAILED TO WRITE BINARY FREQUENCY FILE [%s]!\n", QorOutName(".VXS").c_str());
        return FALSE;
    }
    // The .asc table is skipped only when both Asn_Ka_Max and Asn_Kc_Max are below -1. Its result
    // does not change the return value.
    if (!(Qor.Asn_Ka_Max < -1 && Qor.Asn_Kc_Max < -1)) PrntTrsVXS(base, obs.data());
    QorTrace("TrsConvert", FALSE);
    return TRUE;
}

BOOL PrntTrsVXS(const TCHAR *base, const double *observed)
{
    (void)base;
    QorTrace("PrntTrsVXS", TRUE);
    FILE *fp = QorOutputOpen(".asc", "w");
    if (!fp) {
        QorLog("FAILED TO CREATE ASCII FILE [%s] FOR WRITING!\n", QorOutName(".asc").c_str());
        return FALSE;
    }
    const BOOL t1zero = Qor.RTemp[0] <= 0.0;
    if (t1zero)
        FilePrintf(fp, "BT J'Ka'Kc'  J\"Ka\"Kc\" Sij*Mu**2       OBL        CALC         OmC     GND ERG (CM-1)\n");
    else
        FilePrintf(fp, "BT J'Ka'Kc'  J\"Ka\"Kc\"     ITN         OBL        CALC         OmC\n");
    const BOOL mhz = QorNarrow(Qor.Erg_Units_TStr) == "MHz";
    // Lines are written in the reverse of the stored order.
    for (LONG i = Qor.Trs_NoLvls - 1; i >= 0; --i) {
        const short *q = Qor.FI_Jkk_Lbl + 6 * (size_t)i;
        // The intensity spans decades: seven digits of the exponent form
        // (the fixed four decimals lost a weak line). The frequencies keep
        // their four decimals.
        FilePrintf(fp, "%c %2hd %2hd %2hd %3hd %2hd %2hd %12.6e %11.4lf %11.4lf", Qor.FI_BT_Lbl[i], q[0], q[1], q[2],
                   q[3], q[4], q[5], Qor.FI_Sim_Itn[i], observed[i], Qor.FI_Sim_Erg[i]);
        // OmC is printed only for lines with an observed value. Otherwise twelve blanks keep the
        // columns aligned.
        if (observed[i] != 0.0) FilePrintf(fp, " %11.4lf", observed[i] - Qor.FI_Sim_Erg[i]);
        else FilePrintf(fp, "            ");
        if (t1zero) {
            // FI_Erg_Idx picks this line's ground energy from the table, which is scaled by the
            // factor when the energy units are MHz.
            double e = Qor.HamErg_Vector[ST_GND][Qor.FI_Erg_Idx[ST_GND][i]];
            FilePrintf(fp, " %11.4lf", mhz ? e * 3.3356409519815205e-05 : e);
        }
        FilePrintf(fp, "\n");
    }
    // The flush result is not checked, so the function returns TRUE once the file is open.
    QorOutputFlush(".asc");
    QorTrace("PrntTrsVXS", FALSE);
    return TRUE;
}
