// The constant TIPS tables: total internal partition sums of the isotopologues
// of the HITRAN molecules 1 to 25 on one temperature grid. The source holding
// them is generated at build time from data/tips_q.csv (tips_tables.cmake);
// the tables are read-only and nothing is read from a file at run time.
#pragma once

#define TIPS_GRID_PTS 119  // 60 K to 3010 K in steps of 25 K
#define TIPS_MOLECULES 25

// The temperature grid in kelvin, shared by every row.
extern const double Tdat[TIPS_GRID_PTS];

// One molecule: rows[k - 1] holds Q of isotopologue k at the grid
// temperatures, k = 1 .. rows (1 = the most abundant).
struct TIPSTABLE {
  short rows;
  const double (*q)[TIPS_GRID_PTS];
};

// Index molecule number - 1.
extern const TIPSTABLE TipsTables[TIPS_MOLECULES];
