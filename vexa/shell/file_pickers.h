// The eight file pickers of the program, each named after its file kind: it
// proposes a name from the record that holds it, runs the open or save picker
// with the kind's filter list, stores the answer back (a bare file name, or a
// full path for the two import files) and runs the reader or writer of the
// kind. Painting is suspended from the picker to the end of the reader; a
// reader or writer runs with the picked file's folder current, and the
// working folder is current again afterwards.
#pragma once

#include "platform/types.h"

// Readers and writers of later subsystems that the pickers run; the program
// fills them when the subsystem is linked. An empty member makes its picker
// say "... NOT AVAILABLE IN THIS BUILD" in status part 3 and return FALSE.
struct PICKERSERVICESDEF {
  BOOL (*QuadReadInputPrm)(short st);                                    // Quad.Input_TFlnm, state st
  BOOL (*QuadWriteInputPrm)(short set, short st, TCHAR *in_flnm);
  BOOL (*GaMultiReadInputPrm)(void);                                     // chain from Ga[0].Input_TFlnm
  BOOL (*GaWriteInputPrm)(TCHAR *out_flnm);                              // GA set 0
  BOOL (*FgReadInputPrm)(void);                                          // Fg.Input_TFlnm
  BOOL (*FgWriteInputPrm)(TCHAR *out_flnm);
  BOOL (*QuadWriteAsnFile)(short set, TCHAR *asn_flnm);
  BOOL (*VoigtIOLogFile)(TCHAR *io_str, TCHAR *log_flnm, short sim_set); // "INPUT" / "OUTPUT"
  BOOL (*SimFIWriteBin)(TCHAR *out_flnm, short sim_set, BOOL sine_stat);
};

extern PICKERSERVICESDEF PickerServices;

// io_cmd 0 open, 1 save. filetype "QOR", "QUAD", "GA" or "FG".
BOOL InputFileWin95(short io_cmd, const TCHAR *filetype, HWND hwnd);
// filetype "QOR", "QUAD", "NLF" or "FORMAT"; asn_flnm (200 characters) is the
// proposed name and receives the picked file part.
BOOL AsnFileWin95(short io_cmd, short sim_set, const TCHAR *filetype, TCHAR *asn_flnm, HWND hwnd);
// form 0 a simulation file, 1 an outside line list.
BOOL SimFIReadWin95(HWND hwnd, short form, short sim_set);
// form 2 the simulation file, 1 the synthesised spectrum, 0 the residual file
// name. FALSE when the writer fails, and for form 0 also when cancelled.
BOOL SimFIWriteWin95(HWND hwnd, short form, short sim_set);
BOOL CnvA2BReadWin95(HWND hwnd);
BOOL CnvFTMWReadWin95(HWND hwnd);
BOOL DspFileWin95(short io_cmd, TCHAR *dsp_flnm, HWND hwnd);
BOOL WordPadFileWin95(HWND hwnd);

// Puts the pickers into FilePickerLink and the assignment picker into SimHooks.
void FilePickersConnect(void);
