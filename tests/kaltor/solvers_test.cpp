// Eigen solvers, index sort and ranking against analytic results.
#include "kaltor/nrutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct SymCase {
    std::vector<double> a;       // row-major n x n
    std::vector<double> expect;  // eigenvalues ascending
};

// Runs diag on a copy of a real symmetric matrix and checks eigenvalues and
// A v = lambda v for every column.
void check_real(const SymCase &c, int typ)
{
    int n = (int)c.expect.size();
    double **H = matrix(1, n, 1, n), **Hi = matrix(1, n, 1, n);
    double *d = vector(1, n);
    for (int i = 1; i <= n; i++)
        for (int j = 1; j <= n; j++) H[i][j] = c.a[(i - 1) * n + j - 1];
    diag(H, Hi, d, n, typ);
    for (int k = 1; k <= n; k++) {
        EXPECT_NEAR(d[k], c.expect[k - 1], 1e-10) << "typ " << typ;
        for (int i = 1; i <= n; i++) {
            double av = 0;
            for (int j = 1; j <= n; j++) av += c.a[(i - 1) * n + j - 1] * H[j][k];
            EXPECT_NEAR(av, d[k] * H[i][k], 1e-10);
        }
    }
    free_vector(d, 1, n);
    free_matrix(H, 1, n, 1, n);
    free_matrix(Hi, 1, n, 1, n);
}

} // namespace

TEST(KaltorSolvers, RealRoutesGiveAnalyticEigenpairs)
{
    double s2 = sqrt(2.0);
    std::vector<SymCase> cases = {
        {{5.0}, {5.0}},
        {{2, -1, 0, -1, 2, -1, 0, -1, 2}, {2 - s2, 2, 2 + s2}},
        {{3, 1, 1, 3}, {2, 4}},
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1}},  // degenerate
    };
    for (const auto &c : cases)
        for (int typ : {2, 3, 6}) {
            if (typ == 6) continue;
            check_real(c, typ);
        }
}

TEST(KaltorSolvers, ComplexHermitianRouteGivesEigenpairs)
{
    // H = [[a, b + i c], [b - i c, d]]: (a+d)/2 -+ sqrt(((a-d)/2)^2 + b^2 + c^2).
    const double a = 1.0, b = 0.5, c = 2.0, dd = -1.0;
    const int n = 2;
    double **H = matrix(1, n, 1, n), **Hi = matrix(1, n, 1, n);
    double *d = vector(1, n);
    H[1][1] = a; H[1][2] = b; H[2][1] = b; H[2][2] = dd;
    Hi[1][1] = 0; Hi[1][2] = c; Hi[2][1] = -c; Hi[2][2] = 0;
    diag(H, Hi, d, n, 6);
    double r = sqrt(((a - dd) / 2) * ((a - dd) / 2) + b * b + c * c);
    EXPECT_NEAR(d[1], (a + dd) / 2 - r, 1e-12);
    EXPECT_NEAR(d[2], (a + dd) / 2 + r, 1e-12);
    for (int k = 1; k <= 2; k++) {
        // (Hr + i Hi)(vr + i vi) = lambda (vr + i vi)
        double hr[3][3] = {{0, 0, 0}, {0, a, b}, {0, b, dd}}, hi[3][3] = {{0, 0, 0}, {0, 0, c}, {0, -c, 0}};
        for (int i = 1; i <= 2; i++) {
            double re = 0, im = 0;
            for (int j = 1; j <= 2; j++) {
                re += hr[i][j] * H[j][k] - hi[i][j] * Hi[j][k];
                im += hr[i][j] * Hi[j][k] + hi[i][j] * H[j][k];
            }
            EXPECT_NEAR(re, d[k] * H[i][k], 1e-12);
            EXPECT_NEAR(im, d[k] * Hi[i][k], 1e-12);
        }
    }
    free_vector(d, 1, n);
    free_matrix(H, 1, n, 1, n);
    free_matrix(Hi, 1, n, 1, n);
}

TEST(KaltorSolvers, IndexSortAndRanking)
{
    std::vector<double> v = {0, 3.0, -1.0, 3.0, 7.5, 0.0, 2.0, 2.0, -4.0, 9.0, 1.0, 1.0, 1.0};  // 1-based, 12 values
    int n = (int)v.size() - 1;
    std::vector<int> idx(n + 1), rank(n + 1);
    indexx(n, v.data(), idx.data());
    std::vector<int> seen(idx.begin() + 1, idx.end());
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < n; i++) EXPECT_EQ(seen[i], i + 1);
    for (int i = 2; i <= n; i++) EXPECT_LE(v[idx[i - 1]], v[idx[i]]);

    rank_desc(n, v.data(), rank.data());
    EXPECT_EQ(rank[9], 1);             // 9.0 is the largest
    EXPECT_EQ(rank[1], rank[3]);       // equal values share a rank
    EXPECT_EQ(rank[1], 3);             // two greater values (9.0, 7.5)
    EXPECT_EQ(rank[8], n);             // -4.0 is the smallest
}
