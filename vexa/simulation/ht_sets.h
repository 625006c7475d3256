// HITRAN line sets for the Voigt line-shape fit: the fit set (a simulation
// set of type "VIB") built from the HITRAN lines of one or more HITRAN sets
// between the marks, each line remembering its source set and line
// (Lsf.UpdHT_Sim_Idx, UpdHT_Lin_Idx); its refresh from the sources; and,
// during a sequence fit, the HITRAN conditions taken from averaged pressure,
// temperature and path series.
#pragma once

#include "platform/types.h"

// Builds the fit set from HITRAN set cur_set (the fit set is then set I) or,
// for a set that is not HITRAN, into cur_set itself from the HITRAN sets
// marked for summing, asking about the range, Doppler widths, co-adding and
// the fit flags (prompt_stat), and ends with the save dialog of the fit set.
// Without prompt_stat the marks are those of child window [win_set][win_type].
// TRUE when built; FALSE when refused, cancelled or failed (after a message).
BOOL SimHT2VXSSum(short cur_set, BOOL prompt_stat, short win_set, short win_type);

// Appends the HITRAN lines of set ht_set between the raw points mk0_lval and
// mk1_lval (and its search margin) with intensities at or above the set's
// cutoff to set wrt_set, which already holds *all_lines lines (0: it starts
// afresh). With prompt_stat it asks for the cutoff and reports the result.
// TRUE when lines were appended; FALSE after a message.
BOOL SimHT2VXS(short ht_set, short wrt_set, LONG *all_lines, LONG mk0_lval, LONG mk1_lval, BOOL prompt_stat);

// Recomputes every line of fit set sim_set from its source at the source's
// conditions (sidebands from their parents). FALSE when a line calculation fails.
BOOL SimHT2VXSUpd(short sim_set);

// Sets the HITRAN conditions of the fit set's source sets from pressure
// (Torr), temperature (degrees Celsius) and path (series units), each only
// while its series is in use, and recomputes the fit set's lines.
BOOL SimHT2LSF(short sim_set, double HT_Pres_dval, double HT_Temp_dval, double HT_Path_dval);

// One sequence step of the fit (fit worker): the next Lsf.UpdHT_PTPAve values
// of each series in use, averaged, into SimHT2LSF; status line and HITRAN
// dialog refreshes every Lsf.SeqCyc_Upd steps.
BOOL SimHT2LSFSum(short wrt_set);
