// The HITRAN isotopologue masses of the simulation record against the sums of
// the atomic masses of each isotopologue's atoms. The atoms of each
// isotopologue are written out here from HITRAN's isotopologue codes (each
// digit the last digit of an atom's mass number, in the order of the
// molecule's formula), the atomic masses taken from the Atomic Mass
// Evaluation AME2020 (M. Wang et al., Chinese Physics C 45, 030003 (2021)),
// rounded to 1e-8 u. The record's masses have six decimals.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "vexa/records/sim.h"

namespace {

const std::map<std::string, double> kAtomMass = {
    {"1H", 1.00782503},    {"2H", 2.01410178},    {"12C", 12.0},         {"13C", 13.00335484},
    {"14N", 14.00307401},  {"15N", 15.00010890},  {"16O", 15.99491462},  {"17O", 16.99913176},
    {"18O", 17.99915961},  {"19F", 18.99840316},  {"32S", 31.97207117},  {"33S", 32.97145891},
    {"34S", 33.96786700},  {"35Cl", 34.96885268}, {"37Cl", 36.96590260}, {"79Br", 78.9183376},
    {"81Br", 80.9162897},  {"127I", 126.9044719},
};

// Molecule, isotopologue and its atoms.
struct Isotopologue {
  int mol, iso;
  const char *atoms;
};

const Isotopologue kIsotopologues[] = {
    {1, 1, "1H 16O 1H"}, {1, 2, "1H 18O 1H"}, {1, 3, "1H 17O 1H"}, {1, 4, "1H 16O 2H"}, {1, 5, "1H 18O 2H"},
    {1, 6, "1H 17O 2H"},
    {2, 1, "16O 12C 16O"}, {2, 2, "16O 13C 16O"}, {2, 3, "16O 12C 18O"}, {2, 4, "16O 12C 17O"},
    {2, 5, "16O 13C 18O"}, {2, 6, "16O 13C 17O"}, {2, 7, "18O 12C 18O"}, {2, 8, "17O 12C 18O"},
    {2, 9, "17O 12C 17O"}, {2, 10, "18O 13C 18O"}, {2, 11, "18O 13C 17O"},
    {3, 1, "16O 16O 16O"}, {3, 2, "16O 16O 18O"}, {3, 3, "16O 18O 16O"}, {3, 4, "16O 16O 17O"},
    {3, 5, "16O 17O 16O"}, {3, 6, "18O 18O 16O"}, {3, 7, "18O 16O 18O"}, {3, 8, "16O 17O 18O"},
    {3, 9, "17O 16O 18O"}, {3, 10, "17O 18O 16O"}, {3, 11, "17O 17O 16O"}, {3, 12, "17O 16O 17O"},
    {3, 13, "18O 18O 18O"}, {3, 14, "18O 18O 17O"}, {3, 15, "18O 17O 18O"}, {3, 16, "17O 17O 18O"},
    {3, 17, "17O 18O 17O"}, {3, 18, "17O 17O 17O"},
    {4, 1, "14N 14N 16O"}, {4, 2, "14N 15N 16O"}, {4, 3, "15N 14N 16O"}, {4, 4, "14N 14N 18O"},
    {4, 5, "14N 14N 17O"},
    {5, 1, "12C 16O"}, {5, 2, "13C 16O"}, {5, 3, "12C 18O"}, {5, 4, "12C 17O"}, {5, 5, "13C 18O"},
    {5, 6, "13C 17O"},
    {6, 1, "12C 1H 1H 1H 1H"}, {6, 2, "13C 1H 1H 1H 1H"}, {6, 3, "12C 1H 1H 1H 2H"}, {6, 4, "13C 1H 1H 1H 2H"},
    {7, 1, "16O 16O"}, {7, 2, "16O 18O"}, {7, 3, "16O 17O"},
    {8, 1, "14N 16O"}, {8, 2, "15N 16O"}, {8, 3, "14N 18O"},
    {9, 1, "32S 16O 16O"}, {9, 2, "34S 16O 16O"},
    {10, 1, "14N 16O 16O"},
    {11, 1, "14N 1H 1H 1H"}, {11, 2, "15N 1H 1H 1H"},
    {12, 1, "1H 14N 16O 16O 16O"}, {12, 2, "1H 15N 16O 16O 16O"},
    {13, 1, "16O 1H"}, {13, 2, "18O 1H"}, {13, 3, "16O 2H"},
    {14, 1, "1H 19F"}, {14, 2, "2H 19F"},
    {15, 1, "1H 35Cl"}, {15, 2, "1H 37Cl"},
    {16, 1, "1H 79Br"}, {16, 2, "1H 81Br"},
    {17, 1, "1H 127I"},
    {18, 1, "35Cl 16O"}, {18, 2, "37Cl 16O"},
    {19, 1, "16O 12C 32S"}, {19, 2, "16O 12C 34S"}, {19, 3, "16O 13C 32S"}, {19, 4, "16O 12C 33S"},
    {19, 5, "18O 12C 32S"},
    {20, 1, "1H 1H 12C 16O"}, {20, 2, "1H 1H 13C 16O"}, {20, 3, "1H 1H 12C 18O"},
    {21, 1, "1H 16O 35Cl"}, {21, 2, "1H 16O 37Cl"},
    {22, 1, "14N 14N"},
    {23, 1, "1H 12C 14N"}, {23, 2, "1H 13C 14N"}, {23, 3, "1H 12C 15N"},
    {24, 1, "12C 1H 1H 1H 35Cl"}, {24, 2, "12C 1H 1H 1H 37Cl"},
    {25, 1, "1H 1H 16O 16O"},
};

double SumOfAtoms(const char *atoms) {
  std::istringstream in(atoms);
  std::string atom;
  double m = 0.0;
  while (in >> atom) m += kAtomMass.at(atom);
  return m;
}

// Every isotopologue of the table has its mass, and the table holds no other.
TEST(HitranIsotopologueMasses, AreTheSumsOfTheirAtomicMasses) {
  int listed[25] = {};
  for (const Isotopologue &i : kIsotopologues) {
    SCOPED_TRACE(testing::Message() << "molecule " << i.mol << " isotopologue " << i.iso << ": " << i.atoms);
    ASSERT_LE(i.iso, Sim.HT_Tip_IsoTot[i.mol - 1]);
    EXPECT_NEAR(Sim.HT_Tip_IsoMass[i.mol - 1][i.iso - 1], SumOfAtoms(i.atoms), 5e-6);
    listed[i.mol - 1]++;
  }
  for (int m = 0; m < 25; m++) EXPECT_EQ(listed[m], Sim.HT_Tip_IsoTot[m]) << "molecule " << m + 1;
}

}  // namespace
