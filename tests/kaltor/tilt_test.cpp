// Axis tilting and moment projections.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <gtest/gtest.h>

#include <cmath>

// Each case gives the method, the input moment, the lower and upper tilts and the expected a, b, c
// components; method 0 takes the inputs as shares of the squared moment with their sign kept, e.g.
// {1, 1, 2} over 4 gives 0.5, 0.5 and sqrt(0.5), and method 1 takes a size whose root is the
// length plus two angles, e.g. {9, 90, 90} gives 3 along c.
TEST(KaltorTilt, TransitionMomentProjections)
{
    struct Case {
        int met;
        double in[3], tilt_lo[3], tilt_up[3], out[3];
    } cases[] = {
        {0, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        {0, {1, 1, 2}, {0, 0, 0}, {0, 0, 0}, {0.5, 0.5, sqrt(0.5)}},
        {0, {-1, 0, 3}, {10, 20, 30}, {0, 0, 0}, {-0.5, 0, sqrt(0.75)}},  // sign kept, never rotated
        {1, {4, 90, 0}, {0, 0, 0}, {0, 0, 0}, {0, 2, 0}},
        {1, {9, 90, 90}, {0, 0, 0}, {0, 0, 0}, {0, 0, 3}},
        // A tilt of THETA = 90 degrees turns a into b; method 2 follows the upper state only.
        {2, {1, 0, 0}, {0, 45, 0}, {0, 90, 0}, {0, -1, 0}},
        {1, {1, 0, 0}, {0, 0, 0}, {0, 90, 0}, {1, 0, 0}},
    };
    for (const auto &c : cases) {
        // Both arrays are 1-based: index 0 is set to zero and unused, and tilt holds the lower
        // state's angles at 1 to 3 and the upper state's at 4 to 6.
        double tm[4] = {0, c.in[0], c.in[1], c.in[2]};
        double tilt[7] = {0, c.tilt_lo[0], c.tilt_lo[1], c.tilt_lo[2], c.tilt_up[0], c.tilt_up[1], c.tilt_up[2]};
        tm_projections(c.met, tm, tilt);
        // Sizes and signs are checked apart, and the sign only where the expected component is not
        // zero, so a rounding rest near zero cannot fail the case.
        for (int i = 0; i < 3; i++) EXPECT_NEAR(fabs(tm[i + 1]), fabs(c.out[i]), 1e-12) << "method " << c.met;
        for (int i = 0; i < 3; i++)
            if (fabs(c.out[i]) > 1e-9) {
                EXPECT_EQ(tm[i + 1] > 0, c.out[i] > 0);
            }
    }
}

TEST(KaltorTilt, RotatedTensorKeepsInvariantsAndThetaMixesOnlyXZ)
{
    double par[30] = {};
    par[1] = 3000; par[2] = 1000; par[3] = 900;
    double tilt[7] = {0, 0, 25, 0, 0, 0, 0};
    rotate_state(0, par, tilt);
    EXPECT_NEAR(par[1] + par[2] + par[3], 4900, 1e-9);
    EXPECT_NEAR(par[3], 900, 1e-9);                      // y = c untouched
    EXPECT_NEAR(par[12], 0, 1e-12);
    EXPECT_NEAR(par[14], 0, 1e-12);
    EXPECT_GT(fabs(par[13]), 1.0);
    // Eigenvalues of the xz block are the principal B and A again.
    double tr = par[2] + par[1], det = par[2] * par[1] - par[13] * par[13];
    // The 2 x 2 block's eigenvalues are tr/2 plus or minus sqrt(tr^2/4 - det); with tr 4000 and
    // det 3e6 the root is 1000, giving 3000 and 1000.
    double disc = sqrt(tr * tr / 4 - det);
    EXPECT_NEAR(tr / 2 + disc, 3000, 1e-8);
    EXPECT_NEAR(tr / 2 - disc, 1000, 1e-8);

    double zero[7] = {};
    double p2[30] = {};
    p2[15] = 5; p2[16] = 4; p2[17] = 3;
    // With every tilt angle zero, state 1's entries must come back unchanged.
    rotate_state(1, p2, zero);
    EXPECT_DOUBLE_EQ(p2[15], 5);
    EXPECT_DOUBLE_EQ(p2[16], 4);
    EXPECT_DOUBLE_EQ(p2[17], 3);
    EXPECT_DOUBLE_EQ(p2[26], 0);
}

TEST(KaltorTilt, DipoleProjectionsInvertExactly)
{
    // The fitted dipole components go back into the form the method announces.
    struct Case {
        int met;
        double lo[3], up[3], tilt[6];
    } cases[] = {
        {0, {1.5, -0.3, 0.2}, {1.2, 0.1, 0}, {10, 20, 30, 5, 6, 7}},
        {1, {2.25, 30, 40}, {1.44, 60, 10}, {10, 20, 30, 5, 6, 7}},
        {2, {2.25, 30, 40}, {1.44, 60, 10}, {0, 0, 0, 15, 25, 35}},
    };
    for (const auto &c : cases) {
        // The lower state's dipole sits at 1 to 3, the upper's at 4 to 6, and index 7 holds the
        // field in V/cm.
        double dip[8] = {0, c.lo[0], c.lo[1], c.lo[2], c.up[0], c.up[1], c.up[2], 2000.0};
        double tilt[7] = {0, c.tilt[0], c.tilt[1], c.tilt[2], c.tilt[3], c.tilt[4], c.tilt[5]};
        dipole_projections(c.met, dip, tilt);
        double F = 2000.0 * KT_DEBYE_VCM_MHZ;
        for (int st = 0; st <= 1; st++) {
            // The projections come out as dipole times field times KT_DEBYE_VCM_MHZ, so dividing
            // by F gives Debye again.
            double abc[3] = {dip[st * 3 + 1] / F, dip[st * 3 + 2] / F, dip[st * 3 + 3] / F}, out[3];
            dipole_unproject(c.met, st, tilt, abc, out);
            const double *want = st == 0 ? c.lo : c.up;
            for (int i = 0; i < 3; i++) EXPECT_NEAR(out[i], want[i], 1e-10) << "method " << c.met << " state " << st;
        }
    }
}

TEST(KaltorTilt, UnknownMethodIsRefused)
{
    double tm[4] = {0, 1, 0, 0}, tilt[7] = {};
    testing::internal::CaptureStderr();
    EXPECT_THROW(tm_projections(3, tm, tilt), KtFatal);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("transiton moment method must be 0 or 1"), std::string::npos);
}
