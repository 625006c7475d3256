// The unit of a catalog set's level energies, told by the set's own lines.
//
// A catalog set with level energies (a Pickett or Kleiner import with the
// Boltzmann factor removed) keeps each line's lower level energy and, with
// one state, its upper level energy, beside the line frequencies in MHz.
// Builds before the layout was marked kept those energies in the rotor's
// energy unit of the time, so a file of that time may hold them in cm-1; the
// loader asks these two questions of the lines to find out:
// - the lower energies: where the upper level of one line (its quantum
//   numbers and F) is the lower level of another, the two lower energies
//   differ by the first line's frequency, in the unit of the energies;
// - one state: the upper energy minus the lower energy of each line is its
//   frequency in the unit in which the import formed it.
#pragma once

#include "platform/types.h"
#include "vexa/records/sim.h"

// MHz per cm-1 (the speed of light in cm/us).
constexpr double CATALOG_MHZ_PER_CM = 29979.2458;

enum CatalogLevelUnit {
  CATALOG_UNIT_UNKNOWN = 0,  // no line tells, or the lines disagree
  CATALOG_UNIT_MHZ,
  CATALOG_UNIT_CM
};

// The unit of the lower level energies of set s of sp, from the pairs of
// lines that share a level; UNKNOWN when no such pair tells (a set whose
// lines share no level) or the pairs disagree.
CatalogLevelUnit CatalogLowerUnit(const SIMDEF *sp, short s);

// One-state sets: the unit in which the upper minus the lower energy of each
// line is its frequency; UNKNOWN when the lines do not say one unit.
CatalogLevelUnit CatalogStepUnit(const SIMDEF *sp, short s);

// TRUE when every lower level energy of the set is 0 (the unit then changes
// nothing).
BOOL CatalogLowerEnergiesZero(const SIMDEF *sp, short s);
