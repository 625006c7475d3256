// Shared set-up of the qor tests: the rotor record back at its defaults, a
// rigid or distorted rotor of chosen constants, and a solved state.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "qor/qor_io.h"
#include "qor/run.h"
#include "support/temp_dir.h"
#include "vexa/records/qor.h"

// Copy of the record's initial values, taken before any test changes it.
inline const QORDEF &QorDefaults()
{
    static QORDEF saved = Qor;
    return saved;
}

class QorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QorDefaults();
        Qor = QorDefaults();
        Qor.Log_Stat = 0;
        Qor.Log_fp = nullptr;
        Qor.Trs_MaxLvls = 100000;
        Qor.Lsf_Nrm_Stat = 1;
        std::memset(Qor.RC_Stat, 0, sizeof Qor.RC_Stat);
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 3; ++k) Qor.RC_Stat[s][k] = 1;
        Qor.RC_Stat[1][QOR_ORI] = 1;
        Qor.Asn_Ka_Max = Qor.Asn_Kc_Max = -1;
    }
    void TearDown() override
    {
        QorCoreFree();
    }
    // The run settings the tests share: J up to jmax, Delta K order 2, T1 0
    // (line strengths), the transition moment as percentages on a, b and c.
    static void BandSettings(LONG jmax, double pa, double pb, double pc)
    {
        Qor.J_Max = jmax;
        Qor.DK_Order = 2;
        Qor.RTemp[0] = 0.0;
        Qor.TDM_Method = 1;
        Qor.TDM_Pc[0] = pa;
        Qor.TDM_Pc[1] = pb;
        Qor.TDM_Pc[2] = pc;
    }
    // Sets A, B, C of state s.
    static void Rotor(int s, double A, double B, double C)
    {
        Qor.RC_Prm[s][QOR_A] = A;
        Qor.RC_Prm[s][QOR_B] = B;
        Qor.RC_Prm[s][QOR_C] = C;
    }
    // Switches term k of state s on with value v.
    static void Term(int s, int k, double v)
    {
        Qor.RC_Stat[s][k] = 1;
        Qor.RC_Prm[s][k] = v;
    }
    static double Level(int s, long J, long n)
    {
        return Qor.HamErg_Vector[s][J * J + n];
    }
};

// A fresh temporary folder that the test works in; removed at the end.
struct TempFolder : TempDir
{
    TempFolder() : TempDir("qor_test_") {}
    const std::filesystem::path &path() const { return Path(); }
};
