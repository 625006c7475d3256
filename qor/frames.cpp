// Axis frames of qor: tensor step of a rotated state, transition-moment projections.
#include "qor/frames.h"

#include <cmath>

#include "qor/hamiltonian.h"
#include "qor/qor_io.h"
#include "qor/run.h"
#include "vexa/rotor/frames.h"

static BOOL first_simtrans = TRUE;

void SimTransReset(void)
{
    first_simtrans = TRUE;
}

void SimTrans(short s)
{
    QorTrace("SimTrans", TRUE);
    double(*hp)[3] = Qor.HP_Matrix[s];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) hp[i][j] = 0.0;
    hp[0][0] = Qor.RC_Prm[s][QOR_B];
    hp[1][1] = Qor.RC_Prm[s][QOR_C];
    hp[2][2] = Qor.RC_Prm[s][QOR_A];
    EulerHamRot(hp, Qor.HamRot_Matrix[s]);
    Qor.RC_Prm[s][QOR_B] = hp[0][0];
    Qor.RC_Prm[s][QOR_C] = hp[1][1];
    Qor.RC_Prm[s][QOR_A] = hp[2][2];
    std::string st = QorNarrow(Qor.St_TStr[s]);
    struct { double v; int slot; const char *tag; BOOL imag; } el[] = {
        {hp[1][0], QOR_PXPY, "XY", TRUE}, {hp[2][0], QOR_PXPZ, "XZ", FALSE}, {hp[2][1], QOR_PYPZ, "ZY", TRUE}};
    for (auto &e : el) {
        if (std::fabs(e.v) > 1e-8) {
            if (Qor.Debug1_Stat == 1) QorLog("%s STATE %s TENSOR ELEMENTS NON-ZERO\n", st.c_str(), e.tag);
            if (first_simtrans && Qor.RC_Prm[s][e.slot] != 0.0)
                QorLog("WARNING - %s STATE %s TENSOR ELEMENT %lf IGNORED\n", st.c_str(), e.tag, Qor.RC_Prm[s][e.slot]);
            Qor.TP_Stat[s][e.slot] = 1;
            Qor.RC_Prm[s][e.slot] = e.v;
            if (e.imag) Qor.Imag_Stat = 1;
        } else {
            Qor.TP_Stat[s][e.slot] = 0;
        }
    }
    first_simtrans = FALSE;
    QorTrace("SimTrans", FALSE);
}

BOOL QorTransMoment(void)
{
    QorTrace("TransMomentOrient", TRUE);
    double prj[3] = {0.0, 0.0, 0.0}; // a, b, c
    if (Qor.TDM_Method == 0) {
        double mu = std::sqrt(std::fabs(Qor.TDM_Ang[0]));
        double th = Qor.TDM_Ang[1] * 0.0174532925199, ph = Qor.TDM_Ang[2] * 0.0174532925199;
        prj[0] = mu * std::cos(th);
        prj[1] = mu * std::sin(th) * std::cos(ph);
        prj[2] = mu * std::sin(th) * std::sin(ph);
    } else if (Qor.TDM_Method == 1) {
        for (int i = 0; i < 3; ++i) {
            double v = std::sqrt(std::fabs(0.01 * Qor.TDM_Pc[i]));
            prj[i] = Qor.TDM_Pc[i] < 0.0 ? -v : v;
        }
    } else {
        prj[0] = Qor.A_Prj;
        prj[1] = Qor.B_Prj;
        prj[2] = Qor.C_Prj;
    }
    Qor.A_Prj = prj[0];
    Qor.B_Prj = prj[1];
    Qor.C_Prj = prj[2];
    QorPrntPhase(2, 1);
    short fr = Qor.TDM_Frame;
    if (fr >= 0 && fr <= 1 && (Qor.AR_Phi_DC[fr] != 0.0 || Qor.AR_The_DC[fr] != 0.0 || Qor.AR_Chi_DC[fr] != 0.0)) {
        TransMomentOrient(Qor.TDM_Method, fr, Qor.TDM_Method == 0 ? Qor.TDM_Ang : Qor.TDM_Pc,
                          Qor.HamRot_Matrix[fr], prj);
        Qor.A_Prj = prj[0];
        Qor.B_Prj = prj[1];
        Qor.C_Prj = prj[2];
        QorPrntPhase(2, 2);
    }
    Qor.A_Type = std::fabs(Qor.A_Prj) > 1e-5;
    Qor.B_Type = std::fabs(Qor.B_Prj) > 1e-5;
    Qor.C_Type = std::fabs(Qor.C_Prj) > 1e-5;
    if (Qor.Amp_Stat == 1) Qor.Amp_No += (short)(Qor.A_Type + Qor.B_Type + Qor.C_Type);
    QorTrace("TransMomentOrient", FALSE);
    return TRUE;
}
