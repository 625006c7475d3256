// The quantum-chemistry frequency extraction: the hand-written output of
// seven modes (tests/data/simfiles/gaussian_7modes.out), whose displacement
// lengths were worked out by hand, a Raman row before an atom table, the atom
// limit, the failures, and the import of the table it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/vexa/simfiles/import_test_util.h"
#include "vexa/simfiles/gaussian_frq.h"

namespace {

using GaussianFrq = ImportTest;

// The expected table: one row per mode, in five columns each 10 characters wide with four decimals
// and one space between them, so each row is 55 characters. The first column is the frequency, the
// second the infrared intensity that the import reads, and the last the displacement length.
const char *kSevenModes =
    "  101.2500    10.0000     0.0100     1.1000     1.0000\n"
    "  202.5000    20.0000     0.0200     2.2000     0.5000\n"
    "  303.7500    30.0000     0.0300     3.3000     0.3000\n"
    "  404.0000    40.0000     0.0400     4.4000     1.3000\n"
    "  505.0000    50.0000     0.0500     5.5000     1.0000\n"
    "  606.0000    60.0000     0.0600     6.6000     0.2000\n"
    " 3707.7000    70.0000     0.0700     7.7000     0.9950\n";

// The output sits in a subfolder, so the table must be written beside it as calc/_Gaussian.txt and
// not in the working folder. The working folder must be the same afterwards, and no message box
// may appear.
TEST_F(GaussianFrq, SevenModesInThreeBlocksBesideThePickedFile) {
  std::filesystem::create_directories(dir.Work() / "calc");
  std::filesystem::copy_file(DataFile("gaussian_7modes.out"), dir.Work() / "calc" / "mol.out");
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_TRUE(SimGaussianFrqExtract(L"calc/mol.out"));
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_FALSE(std::filesystem::exists(dir.Work() / "_Gaussian.txt"));
  EXPECT_EQ(ReadText(dir.Work() / "calc" / "_Gaussian.txt"), kSevenModes);
  EXPECT_TRUE(boxes.Boxes().empty());
  // The table name takes the input's folder, and a bare file name gives a bare table name.
  EXPECT_EQ(SimGaussianTableName(L"calc/mol.out"), L"calc/_Gaussian.txt");
  EXPECT_EQ(SimGaussianTableName(L"mol.out"), L"_Gaussian.txt");

  // The chooser then imports the table: frequencies and infrared intensities.
  ASSERT_TRUE(Import(0, SimGaussianTableName(L"calc/mol.out"), L"ASCII_FRQITN"));
  ASSERT_EQ(Sim.FI_Lines[0], 7);
  // The import sorts by frequency, so the 3707.7 mode, which is the largest, ends up at index 6.
  EXPECT_EQ(Sim.FI_Sim_Erg[0][6], 3707.7);
  // Intensities are stored as float, and 70.0 is exactly representable.
  EXPECT_EQ(Sim.FI_Sim_Itn[0][6], 70.0f);
}

// The output prints every value of the section with four decimals: the
// table's columns of four decimals give each frequency and infrared
// intensity back as the output printed it, whatever its size (weak and
// strong bands, imaginary modes), through the table and its import.
TEST_F(GaussianFrq, FrequenciesAndIntensitiesOfEverySizeComeBackAsPrinted) {
  // The frequencies run from imaginary (negative) through tiny values to 99999.9999. That last
  // value fills all ten characters of a %10.4f field, as -1234.5678 does. They are listed in
  // ascending order, so the import's sort leaves index k in place.
  const std::vector<double> frq = {-1234.5678, -0.0001, 0.0001, 12.3456, 3707.7001, 99999.9999};
  // Each intensity pairs with the frequency at the same index.
  const std::vector<double> ir = {0.0001, 0.0123, 1.5, 4567.8901, 99999.9999, 0.0002};
  std::string text = " Harmonic frequencies\n a\n b\n c\n";
  // Builds one output row: the title, then each value printed as " %10.4f".
  auto row = [](const char *title, const std::vector<double> &v) {
    std::string r = title;
    char num[40];
    for (double x : v) {
      snprintf(num, sizeof num, " %10.4f", x);
      r += num;
    }
    return r + "\n";
  };
  // Six modes make two blocks of three, the way the output groups them.
  for (size_t m = 0; m < frq.size(); m += 3) {
    std::vector<double> f, i, one;
    for (size_t k = m; k < frq.size() && k < m + 3; k++) {
      f.push_back(frq[k]);
      i.push_back(ir[k]);
      one.push_back(1.0);
    }
    // The mode-number row and the symmetry row come before the Frequencies row in each block.
    text += " 1 2 3\n A A A\n";
    text += row(" Frequencies --", f) + row(" Red. masses --", one) + row(" Frc consts  --", one) +
            row(" IR Inten    --", i);
    // A one-atom table with a displacement of 0.1 along X for every mode; the lengths are not
    // checked here.
    text += "  Atom  AN      X      Y      Z        X      Y      Z        X      Y      Z\n";
    text += "1   6" + std::string(f.size(), ' ');
    for (size_t k = 0; k < f.size(); k++) text += "  0.1 0.0 0.0";
    text += "\n";
  }
  // The closing rule ends the section. Without it the output counts as cut off (see
  // EndsInsideTheSection).
  text += " -----\n";
  WriteText(dir.Work() / "hp.out", text);
  ASSERT_TRUE(SimGaussianFrqExtract(L"hp.out"));
  ASSERT_TRUE(Import(0, L"_Gaussian.txt", L"ASCII_FRQITN"));
  ASSERT_EQ(Sim.FI_Lines[0], (LONG)frq.size());
  // The import sorts by frequency, as the list is.
  for (size_t k = 0; k < frq.size(); k++) {
    SCOPED_TRACE(frq[k]);
    char f[40], i[40];
    // The reference value is the number rounded to four decimals and read back. This is what the
    // table's columns carry, so an exact comparison holds.
    snprintf(f, sizeof f, "%.4f", frq[k]);
    snprintf(i, sizeof i, "%.4f", ir[k]);
    EXPECT_EQ(Sim.FI_Sim_Erg[0][k], std::strtod(f, nullptr));
    // strtof, because the imported intensities are floats.
    EXPECT_EQ(Sim.FI_Sim_Itn[0][k], std::strtof(i, nullptr));
  }
}

TEST_F(GaussianFrq, RamanRowBeforeTheAtomTableGivesZeroLength) {
  std::string text = ReadText(DataFile("gaussian_7modes.out"));
  // The first block's IR row, copied from the data file. The Raman row is inserted directly after
  // it, between that row and the block's atom table.
  const std::string ir = " IR Inten    --     10.0000                20.0000                30.0000\n";
  text.insert(text.find(ir) + ir.size(), " Raman Activ --      1.0000                 2.0000                 3.0000\n");
  WriteText(dir.Work() / "raman.out", text);
  ASSERT_TRUE(SimGaussianFrqExtract(L"raman.out"));
  std::string table = ReadText(dir.Work() / "_Gaussian.txt");
  // 55 * 3 characters cover the first block's three rows. Their lengths come out 0.0000 while
  // every other column is unchanged.
  EXPECT_EQ(table.substr(0, 55 * 3),
            "  101.2500    10.0000     0.0100     1.1000     0.0000\n"
            "  202.5000    20.0000     0.0200     2.2000     0.0000\n"
            "  303.7500    30.0000     0.0300     3.3000     0.0000\n");
  // The later blocks have no Raman row and keep their hand-worked lengths.
  EXPECT_EQ(table.substr(55 * 3), std::string(kSevenModes).substr(55 * 3));
}

TEST_F(GaussianFrq, AtomLimitKeepsTheFirstBlock) {
  std::string text = " Harmonic frequencies\n a\n b\n c\n 1 2 3\n A A A\n"
                     " Frequencies --    100.0000               200.0000               300.0000\n"
                     " Red. masses --      1.0000                 1.0000                 1.0000\n"
                     " Frc consts  --      1.0000                 1.0000                 1.0000\n"
                     " IR Inten    --      1.0000                 1.0000                 1.0000\n"
                     "  Atom  AN      X      Y      Z        X      Y      Z        X      Y      Z\n";
  // 501 atom rows, one more than the limit of 500 named in the warning.
  for (int a = 1; a <= 501; a++)
    text += std::to_string(a) + "   6     0.01   0.00   0.00     0.00   0.02   0.00     0.00   0.00   0.03\n";
  // A fourth mode after the oversized block. The expected table below holds only the first three
  // modes, so it never reaches the table.
  text += " Frequencies --    400.0000\n -----\n";
  WriteText(dir.Work() / "big.out", text);
  ASSERT_TRUE(SimGaussianFrqExtract(L"big.out"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, L"Warning");
  // Only the start of the warning text is checked.
  EXPECT_EQ(boxes.Boxes()[0].text.substr(0, 25), L"MAX ATOMS EXCEEDED [500]\n");
  // 500 rows of 0.01, 0.02 and 0.03: lengths sqrt(500) times those.
  EXPECT_EQ(ReadText(dir.Work() / "_Gaussian.txt"),
            "  100.0000     1.0000     1.0000     1.0000     0.2236\n"
            "  200.0000     1.0000     1.0000     1.0000     0.4472\n"
            "  300.0000     1.0000     1.0000     1.0000     0.6708\n");
}

// name becomes the test's suffix; text is the whole output; warning is the exact text the single
// box must show.
struct FailCase {
  const char *name;
  std::string text;
  const wchar_t *warning;
};

class GaussianFail : public ImportTest, public testing::WithParamInterface<FailCase> {};

// Each failure returns false, shows exactly one box, and leaves an existing _Gaussian.txt as it
// was.
TEST_P(GaussianFail, WarnsAndKeepsTheOlderTable) {
  WriteText(dir.Work() / "_Gaussian.txt", "old table\n");
  WriteText(dir.Work() / "bad.out", GetParam().text);
  EXPECT_FALSE(SimGaussianFrqExtract(L"bad.out"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, GetParam().warning);
  EXPECT_EQ(ReadText(dir.Work() / "_Gaussian.txt"), "old table\n");
}

// The Harmonic label, three filler lines, and the number and symmetry rows of a two-mode block.
const std::string kHead = " Harmonic frequencies\n a\n b\n c\n 1 2\n A A\n";

// One case per failure: the label is missing, a row has no numbers or fewer numbers than there are
// frequencies (a non-number "x" included), or the output stops after an atom table without the
// closing rule.
INSTANTIATE_TEST_SUITE_P(
    Outputs, GaussianFail,
    testing::Values(FailCase{"NoHarmonicLabel", " Frequencies --  1.0\n", L"LABEL 'Harmonic' NOT FOUND IN GAUSSIAN FRQ FILE\n\nABORTING"},
                    FailCase{"FrequencyRowWithoutNumbers", kHead + " Frequencies --\n", L"GAUSSIAN FRQ FILE READ ERROR\n\nABORTING"},
                    FailCase{"ReducedMassCount",
                             kHead + " Frequencies --    1.0  2.0\n Red. masses --    1.0\n",
                             L"GAUSSIAN REDUCED MASS FILE READ ERROR\n\nABORTING"},
                    FailCase{"ForceConstantCount",
                             kHead + " Frequencies --    1.0  2.0\n Red. masses --    1.0  2.0\n Frc consts  --\n",
                             L"GAUSSIAN FORCE CONSTANT FILE READ ERROR\n\nABORTING"},
                    FailCase{"IntensityCount",
                             kHead + " Frequencies --    1.0  2.0\n Red. masses --    1.0  2.0\n"
                                     " Frc consts  --    1.0  2.0\n IR Inten    --    x\n",
                             L"GAUSSIAN IR ITN FILE READ ERROR\n\nABORTING"},
                    // An output still being written: its first block is
                    // there, the others and the closing rule are not yet.
                    FailCase{"EndsInsideTheSection",
                             kHead + " Frequencies --    1.0  2.0\n Red. masses --    1.0  2.0\n"
                                     " Frc consts  --    1.0  2.0\n IR Inten    --    1.0  2.0\n"
                                     "  Atom  AN      X      Y      Z        X      Y      Z\n"
                                     "     1   6     0.30   0.40   0.00     1.00   0.00   0.00\n",
                             L"GAUSSIAN FRQ FILE [bad.out] ENDS INSIDE ITS FREQUENCY SECTION\n\nFILE [_Gaussian.txt] "
                             L"NOT REPLACED\n\nABORTING"}),
    [](const testing::TestParamInfo<FailCase> &i) { return std::string(i.param.name); });

// A row too long for the line buffer may have lost numbers at its cut: a
// frequency row is a read error, an atom row ends the atom table.
TEST_F(GaussianFrq, RowsTooLongAreNotRead) {
  // 600 spaces push 3.0 past the line buffer. The row is a read error even though its first two
  // numbers fit.
  const std::string freq = " Frequencies --    1.0  2.0" + std::string(600, ' ') + "3.0\n";
  WriteText(dir.Work() / "long.out", kHead + freq);
  EXPECT_FALSE(SimGaussianFrqExtract(L"long.out"));
  EXPECT_TRUE(boxes.Saw(L"GAUSSIAN FRQ FILE READ ERROR\n\nABORTING"));
  const std::string block = kHead + " Frequencies --    1.0\n Red. masses --    1.0\n Frc consts  --    1.0\n"
                                    " IR Inten    --    1.0\n  Atom  AN      X      Y      Z\n";
  // Atom row 2 is too long, so the atom table ends after row 1. The length is then sqrt(0.3² +
  // 0.4²) = 0.5. Counting row 3 as well would give sqrt(0.25 + 1.0) ≈ 1.118.
  WriteText(dir.Work() / "atoms.out", block + "1 6 0.3 0.0 0.4\n2 6 1.0" + std::string(600, ' ') + "0.0 0.0\n"
                                          "3 6 1.0 0.0 0.0\n -----\n");
  // A shortened atom table is not a failure, since the closing rule is present.
  ASSERT_TRUE(SimGaussianFrqExtract(L"atoms.out"));
  EXPECT_EQ(ReadText(dir.Work() / "_Gaussian.txt"), "    1.0000     1.0000     1.0000     1.0000     0.5000\n");
}

TEST_F(GaussianFrq, MissingInputFile) {
  // A missing input gives one box naming the file, and no table is written.
  EXPECT_FALSE(SimGaussianFrqExtract(L"none.out"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"FAILED TO OPEN ASCII FILE [none.out] FOR READING\n\nTHE FILE DOES NOT EXIST\n\nABORTING");
}

} // namespace
