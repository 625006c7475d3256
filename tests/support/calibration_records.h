// The records the calibration tools change, saved byte for byte and put back
// after a test, with the marker arrays and the ramp table the tools leave
// allocated freed first.
#pragma once

#include <cstring>
#include <memory>

#include "vexa/core/typed_arrays.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

class CalibrationRecords {
 public:
  // Frees what the records own and saves them.
  void Save() {
    FreeOwned();
    saved_ = std::make_unique<Copy>();
    std::memcpy(&saved_->cnl, &Cnl, sizeof Cnl);
    std::memcpy(&saved_->aom, &Aom, sizeof Aom);
    std::memcpy(&saved_->cnv, &Cnv, sizeof Cnv);
    std::memcpy(&saved_->dsp, &Dsp, sizeof Dsp);
    std::memcpy(&saved_->win, &Win, sizeof Win);
    std::memcpy(&saved_->debug, &Debug, sizeof Debug);
    saved_->msg_id = Msg_ID;
    std::memcpy(saved_->frq_flnm, Frq_TFlnm, sizeof Frq_TFlnm);
  }
  // Frees what a test left allocated and puts the saved records back.
  void Restore() {
    FreeOwned();
    if (Debug.fp != nullptr && Debug.fp != saved_->debug.fp) fclose(Debug.fp);
    std::memcpy(&Cnl, &saved_->cnl, sizeof Cnl);
    std::memcpy(&Aom, &saved_->aom, sizeof Aom);
    std::memcpy(&Cnv, &saved_->cnv, sizeof Cnv);
    std::memcpy(&Dsp, &saved_->dsp, sizeof Dsp);
    std::memcpy(&Win, &saved_->win, sizeof Win);
    std::memcpy(&Debug, &saved_->debug, sizeof Debug);
    Msg_ID = saved_->msg_id;
    std::memcpy(Frq_TFlnm, saved_->frq_flnm, sizeof Frq_TFlnm);
  }

 private:
  struct Copy {
    CNLDEF cnl;
    AOMDEF aom;
    CNVDEF cnv;
    DSPDEF dsp;
    WINDEF win;
    DEBUGDEF debug;
    int msg_id;
    TCHAR frq_flnm[200];
  };
  static void FreeOwned() {
    LFree1Dim(&Cnl.Mks_Pos);
    LFree1Dim(&Cnl.Mks_Dif);
    FFree1Dim(&Aom.RmpVolt_pt);
    FFree1Dim(&Aom.RmpFrq_pt);
    FFree1Dim(&Aom.RmpV2F_pt);
  }
  std::unique_ptr<Copy> saved_;
};
